#pragma once
// The text tiles of the chat text box: 3 x 5 textures of 256 x 256 pixels (A4R4G4B4, managed pool)
// covering a text area of 768 x 1280 pixels; tile (column c, row r) holds x from 256c and y from 256r,
// y counted upward from the box's bottom edge. A layout locks a tile when it first writes to it and
// clears it then; at the layout's end the tiles that lost their text are cleared and every locked tile
// is unlocked. The tiles keep what the last layout wrote until the next one.

#include "platform/d3d8/d3d8.h"

class TextTileGrid {
public:
    static constexpr int kColumns = 3;
    static constexpr int kRows = 5;
    static constexpr int kTileSize = 256;
    static constexpr int kWidth = kColumns * kTileSize;
    static constexpr int kHeight = kRows * kTileSize;

    TextTileGrid() = default;
    TextTileGrid(const TextTileGrid&) = delete;
    TextTileGrid& operator=(const TextTileGrid&) = delete;
    ~TextTileGrid();

    // Creates the textures on the first call with a device, in row order; the first that fails stays
    // missing with all after it.
    void Create(IDirect3DDevice8* device);
    bool Created() const { return m_bCreated; }
    // Unlocks and releases every texture; the next Create makes them again.
    void Release();

    // Null for a missing tile or one outside the grid.
    IDirect3DTexture8* Texture(int column, int row) const;
    bool HasText(int column, int row) const;

    // The texel row (0 the top row of the tile's texture) of a tile to write in this layout: the tile
    // is locked and cleared on its first use and marked as having text. Null for a missing tile, a
    // tile outside the grid or a lock that failed.
    WORD* Row(int column, int row, int textureRow);
    // The end of a layout: tiles that had text before but got none are cleared and lose the mark, then
    // every locked tile is unlocked. False when a row asked for in the grid had no tile to write to (a
    // missing tile or a failed lock): the tiles do not hold the whole layout.
    bool EndLayout();

private:
    struct Tile {
        IDirect3DTexture8* texture = nullptr;
        BYTE* bits = nullptr;
        int pitch = 0;
        bool hasText = false;
        bool written = false;
        bool lockFailed = false;
    };

    // The tile's index, or -1 outside the grid.
    static int Index(int column, int row);
    bool Lock(Tile& tile);
    static void Clear(Tile& tile);

    Tile m_Tiles[kColumns * kRows];
    bool m_bCreated = false;
    bool m_bMissedRow = false;
};
