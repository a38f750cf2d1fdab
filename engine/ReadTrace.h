#pragma once
// A process-wide observer of the game's data reads, for measuring what a stretch of the program reads:
// every archive entry inflated (the archive's path and the entry's name) and every file mapped whole
// (its path, with an empty entry name). Off (null) unless a tool sets it; called on the reading thread.

using ReadTraceHook = void (*)(const char* path, const char* entry);

void setReadTrace(ReadTraceHook hook);
void traceRead(const char* path, const char* entry);
