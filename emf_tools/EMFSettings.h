#pragma once
// Settings of the terrain library that the map's loads read: the device the map draws with, the
// texture detail divisor, the largest texture the device takes, the water texture size and how often
// the procedural water is rewritten. The map interface and the device caps change them.

#include "platform/d3d8/d3d8.h"

// The device taken when the map is opened; null while there is none.
extern IDirect3DDevice8* g_pEMFDevice;
// 1, 2 or 4: map textures load at their size divided by it.
extern int g_iEMFTextureDetail;
// Largest texture width and height of the device (2048 until its caps are read).
extern int g_iEMFMaxTextureWidth;
extern int g_iEMFMaxTextureHeight;
// Edge of the square water textures: 128, lowered to the device's largest texture.
extern int g_iEMFWaterSize;
// Seconds between two procedural water updates of one texture.
extern double g_dEMFWaterInterval;
// The device can offset depth (decals use it).
extern bool g_bEMFZBias;
// The terrain light value (a grey ARGB colour, 0 at night), which the shadow receivers take as their
// colour; the map interface's emfSetLightValue writes it every frame.
extern D3DCOLOR g_dwEMFLightValue;
