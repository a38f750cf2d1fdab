#pragma once
// The game names files the Windows way: backslashes, any case, sometimes a drive letter.
// These calls turn such a name into a path of this file system.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Backslashes become slashes, repeated separators collapse, a leading drive letter ("c:\") is dropped
// so that the name is relative to the current directory (the game directory), and every component
// that does not exist as written is matched case-blind (A to Z) in its directory. Components that
// match nothing are kept as written, so the result can name a file still to be created.
std::string sysResolvePath(const char* path);

// fopen over sysResolvePath; the mode is passed as given ("t" is accepted and ignored).
FILE* sysFopen(const char* path, const char* mode);

// The whole file through sysFopen; false when it cannot be opened or read.
bool sysReadFile(const char* path, std::vector<uint8_t>& bytes);

// Replaces the file with the bytes: they go to "<path>.tmp" beside it, are flushed to the disk and
// the temporary file is renamed over the path, so a crash or a full disk never leaves a half-written
// file. False (the old file untouched, the temporary file removed) when any step fails.
bool sysReplaceFile(const char* path, const std::string& bytes);

bool sysFileExists(const char* path);
bool sysIsDirectory(const char* path);
// Creates one directory; true when it exists afterwards.
bool sysCreateDirectory(const char* path);
bool sysDeleteFile(const char* path);

// Case-blind comparison of A to Z only; every other byte compares exactly.
int sysCompareNoCase(const char* a, const char* b);
int sysCompareNoCaseN(const char* a, const char* b, size_t n);

// Debugger output: written to standard error.
void OutputDebugString(const char* text);
