#pragma once
// A window texture larger than the device allows is drawn as a grid of tiles, each showing part of
// one 256 x 256 piece of the texture (the texture manager cuts such a texture into pieces, row by
// row).

#include "ui/FRect.h"

using IntArray = ValueArray<int>;

constexpr int kTexturePieceSize = 256;

// From the window's home rectangle, the current state's pixel texture rectangle and texture size:
// the tile rectangles (row by row), each tile's rectangle in pixels of its piece, and each tile's
// piece index. The three outputs are emptied first. A side below one piece counts as one piece.
void buildTextureTiles(const FRect& home, const FRect& pixelCoords, float textureWidth, float textureHeight,
                       FRectArray& tiles, FRectArray& tileCoords, IntArray& tileIndexes);
