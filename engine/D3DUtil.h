#pragma once
// Colour, light and format helpers that go with the device wrapper.

#include "platform/d3d8/d3d8.h"

// a when a equals b; else each 8-bit channel is t * a + (1 - t) * b, truncated toward zero.
D3DCOLOR lerpColor(D3DCOLOR a, D3DCOLOR b, float t);
// r, g, b and a are the channels divided by 255.
void argbToColorValue(D3DCOLORVALUE& value, D3DCOLOR argb);
// The format's name without "D3DFMT_" ("A8R8G8B8", "DXT1" ...), "???" for an unknown value.
const char* d3dFormatName(D3DFORMAT format);
// A white directional light with direction (0, 0, -1), maximum range and no attenuation.
void initDirectionalLight(D3DLIGHT8& light);

// Returns once the device has finished drawing its frame (a read-back of one back-buffer pixel);
// timings of a software rasteriser are wrong without it. A null device returns at once.
void waitForFrame(IDirect3DDevice8* device);

// Logs a failed Direct3D call: "HRESULT failed: %08Xh - %s" with the code's name and, when a message
// is given, "Message: %s" on the next line.
void logHResult(HRESULT result, const char* message = nullptr);

// The identity matrix that renderers pass as a world transform.
extern D3DMATRIX g_matIdentity;
