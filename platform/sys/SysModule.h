#pragma once
// Libraries loaded at run time and their entry points taken by name (the client's audio library).

#include "platform/sys/WinTypes.h"

using FARPROC = void (*)();

// Loads a shared library; the path is resolved like every game path (backslashes, any case).
// Null with a debugger-output line when it cannot be loaded.
HMODULE LoadLibrary(const char* path);
// LoadLibrary without the line: for a load ahead of time, whose failure the real load reports.
HMODULE sysLoadLibraryQuietly(const char* path);
// The entry point of that name, or null.
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
// One more reference on the loaded library that holds the address (given back with FreeLibrary), so
// that it stays loaded meanwhile; null when the address lies in no library that can be held.
HMODULE sysHoldModuleOf(const void* address);
