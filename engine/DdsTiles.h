#pragma once
// The tiling loader for cards whose textures cannot be larger than 256 x 256: a DDS image of the
// game archive's "Textures" directory decoded in software and cut into 256 x 256 textures.

#include "platform/d3d8/d3d8.h"

#include <cstdint>
#include <vector>

// 1 when tiles were made, 0 for an image of 256 x 256 or less (nothing made), -1 when the device
// takes none of the tile formats, -2 when the image cannot be read, -3 when a tile cannot be created
// (the tiles made so far stay in the list). Uses g_pGameArchive and g_pD3DDevice.
int LoadDDS(const char* path, std::vector<IDirect3DTexture8*>& tiles);

// Fills level 0 of a 256 x 256 tile from the decoded pixels (bytes red, green, blue, alpha) starting
// at pixel (256 x column, 256 x row) of an image imageWidth pixels wide.
void copyDdsTile(IDirect3DTexture8* texture, const uint32_t* pixels, D3DFORMAT format, uint32_t column,
                 uint32_t row, uint32_t imageWidth);

// The device can texture from the format in its current display format.
bool checkTextureFormat(IDirect3DDevice8* device, D3DFORMAT format);
