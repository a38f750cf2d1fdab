#pragma once
// Resources built into the executable: byte blocks found by type and id. The list of what is built in
// is data/resources.list (type, id, file); the build turns it into a table linked into the program.

#include "platform/win/WinWindow.h"

#include <cstddef>

struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;

// Resource types of the pictures; other types are named by text ("BIN").
inline LPCSTR RT_CURSOR_PICTURE = "CURSOR";
inline LPCSTR RT_ICON_PICTURE = "ICON";

// Type and name are each a text or a MAKEINTRESOURCE id; texts compare case-blind, and a text of the
// form "#123" means the id 123. Null when nothing matches.
HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The bytes stay valid for the life of the program; they are not zero-terminated.
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);

// One built-in resource; the generated table of the program is an array of these.
struct EmbeddedResource {
    const char* type;
    WORD id;
    const unsigned char* data;
    size_t size;
};
extern const EmbeddedResource g_embeddedResources[];
extern const size_t g_embeddedResourceCount;
