#pragma once
// The program's command line: the launch token first, then switches such as "/nosound".

// Keeps the arguments as the program received them (argv[0] is the program's path). The strings must
// outlive the program's use of them, as main's arguments do.
void setCommandLine(int argc, char** argv);

int commandLineCount();
// The argument at index (0 is the program's path); null when there is none.
const char* commandLineArgument(int index);

// True when one of the arguments after the program's path equals the switch, case-blind.
bool hasCommandLineSwitch(const char* switchText);

// The path of the running program: the first argument when it names a path, else the path the
// system reports for the process; empty when neither is known.
const char* executablePath();
