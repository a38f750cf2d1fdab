#pragma once
// The game model's shadow services over the engine's shadow record: a creature's record made with the
// creature and released before it goes, its size from the name of its creature mesh, and its shadow
// drawn after it.

struct LogicServices;

void addShadowServices(LogicServices& services);
