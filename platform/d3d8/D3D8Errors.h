#pragma once
// Symbolic names of result codes, for the game's "HRESULT failed: %08Xh - %s" log lines.

#include "platform/sys/WinTypes.h"

// The name of every code the Direct3D 8 and D3DX stand-ins return ("D3D_OK", "D3DERR_INVALIDCALL",
// "E_OUTOFMEMORY" ...); "Unknown" for anything else. The text is static.
const char* DXGetErrorString8(HRESULT result);
