/*
 * Keeps a fixed grid of lockable textures that a layout pass writes text into row by row. Create
 * makes the textures once; after that a layout is a run of Row calls closed by one EndLayout. Row
 * locks and clears a tile the first time it is asked for, and EndLayout settles the untouched
 * tiles and unlocks. The flags in each Tile and m_bMissedRow carry the state between those calls,
 * so pointers from Row are good only until EndLayout or Release.
 */
#include "ui/TextTileGrid.h"

#include "engine/Log.h"

#include <cstring>

TextTileGrid::~TextTileGrid() {
    Release();
}

void TextTileGrid::Create(IDirect3DDevice8* device) {
    if (m_bCreated || !device) {
        return;
    }
    // Set before the loop, so a failed texture is not tried again by later calls; only Release
    // clears the flag and lets Create start over.
    m_bCreated = true;
    for (Tile& tile : m_Tiles) {
        const HRESULT result = device->CreateTexture(kTileSize, kTileSize, 1, 0, D3DFMT_A4R4G4B4,
                                                     D3DPOOL_MANAGED, &tile.texture);
        if (FAILED(result) || !tile.texture) {
            tile.texture = nullptr;
            logDebug("Text box: text tile not created: %s\n", DXGetErrorString8(result));
            return;
        }
    }
}

void TextTileGrid::Release() {
    for (Tile& tile : m_Tiles) {
        if (tile.texture) {
            // A non-null bits pointer is the mark that the tile is locked, so a Release in the
            // middle of a layout still unlocks before letting the texture go.
            if (tile.bits) {
                tile.texture->UnlockRect(0);
            }
            tile.texture->Release();
        }
        tile = Tile{};
    }
    m_bCreated = false;
    m_bMissedRow = false;
}

int TextTileGrid::Index(int column, int row) {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) {
        return -1;
    }
    // Row-major: column 2 of row 3 is 3 * 3 + 2 = 11, and the last tile is 14.
    return row * kColumns + column;
}

IDirect3DTexture8* TextTileGrid::Texture(int column, int row) const {
    const int index = Index(column, row);
    return index < 0 ? nullptr : m_Tiles[index].texture;
}

bool TextTileGrid::HasText(int column, int row) const {
    const int index = Index(column, row);
    return index >= 0 && m_Tiles[index].hasText;
}

bool TextTileGrid::Lock(Tile& tile) {
    if (tile.bits) {
        return true;
    }
    // After a failed lock the tile is left alone until EndLayout resets lockFailed, so a layout
    // writing many rows neither retries nor logs for each of them.
    if (!tile.texture || tile.lockFailed) {
        return false;
    }
    D3DLOCKED_RECT locked{};
    const HRESULT result = tile.texture->LockRect(0, &locked, nullptr, D3DLOCK_NOSYSLOCK);
    // A texel takes 2 bytes, so a row needs a pitch of at least 512. A lock that succeeded with
    // unusable data is undone here, because bits stays null and EndLayout would not unlock it.
    if (FAILED(result) || !locked.pBits || locked.Pitch < kTileSize * 2) {
        if (SUCCEEDED(result)) {
            tile.texture->UnlockRect(0);
        }
        // Not written in this layout; tried again in the next.
        tile.lockFailed = true;
        logDebug("Text box: text tile not locked: %s\n", DXGetErrorString8(result));
        return false;
    }
    tile.bits = static_cast<BYTE*>(locked.pBits);
    tile.pitch = locked.Pitch;
    return true;
}

void TextTileGrid::Clear(Tile& tile) {
    for (int y = 0; y < kTileSize; ++y) {
        // Cleared row by row because the pitch may exceed the 512 bytes of texels. Zero is
        // transparent black in A4R4G4B4. The tile must be locked.
        std::memset(tile.bits + static_cast<size_t>(y) * static_cast<size_t>(tile.pitch), 0, kTileSize * 2);
    }
}

WORD* TextTileGrid::Row(int column, int row, int textureRow) {
    const int index = Index(column, row);
    if (index < 0 || textureRow < 0 || textureRow >= kTileSize) {
        return nullptr;
    }
    Tile* tile = &m_Tiles[index];
    // While written is set the tile is still locked, so later rows of the same layout go straight
    // to the address below.
    if (!tile->written) {
        if (!Lock(*tile)) {
            m_bMissedRow = true;
            return nullptr;
        }
        Clear(*tile);
        tile->written = true;
        tile->hasText = true;
    }
    // The pitch counts bytes, so the offset is added before the cast: with a pitch of 512, row 10
    // starts 5120 bytes in.
    return reinterpret_cast<WORD*>(tile->bits +
                                   static_cast<size_t>(textureRow) * static_cast<size_t>(tile->pitch));
}

bool TextTileGrid::EndLayout() {
    bool whole = !m_bMissedRow;
    m_bMissedRow = false;
    for (Tile& tile : m_Tiles) {
        // Text left from an earlier layout. If the lock fails, hasText stays set, so the next
        // layout's end tries the clearing again.
        if (tile.hasText && !tile.written) {
            if (Lock(tile)) {
                Clear(tile);
                tile.hasText = false;
            } else {
                whole = false;
            }
        }
    }
    // A separate pass, since the loop above may itself have locked tiles. Resetting written makes
    // the next layout clear each tile before writing to it.
    for (Tile& tile : m_Tiles) {
        if (tile.bits) {
            tile.texture->UnlockRect(0);
            tile.bits = nullptr;
        }
        tile.written = false;
        tile.lockFailed = false;
    }
    return whole;
}
