#pragma once
// The game model's entries that the network serves: the known characters, the per-creature
// introductions and enemies, the party's member test and deleter, the display name and the "introduced
// yourself" line. client/ adds them to the table it installs.

struct LogicServices;

void addNetLogicServices(LogicServices& services);
