/*
 * Splits a rectangle into tiles that each lie within one piece of a large texture. cutSide works
 * out the cuts of one side on its own, and buildTextureTiles crosses the horizontal and vertical
 * cuts into tiles, then finds the piece behind each tile from its distance to the first one. The
 * three output arrays run in parallel: entry i of each describes the same tile.
 */
#include "ui/TextureTiles.h"

namespace {

constexpr float kPiece = static_cast<float>(kTexturePieceSize);

// The cuts along one side from `low` to `high` and the texture offset of each span: the first span
// starts at the pixel offset within its piece, every later one at the start of a piece.
void cutSide(float low, float high, float pixelStart, FloatArray& cuts, FloatArray& offsets) {
    // Only the offset within a piece matters here: a start of 300 gives 44.
    const float first = static_cast<float>(static_cast<int>(pixelStart) % kTexturePieceSize);
    const int pieces = static_cast<int>((high - low) / kPiece);
    cuts.Append(low);
    offsets.Append(first);
    for (int i = 0;; ++i) {
        const float last = cuts[cuts.Count() - 1];
        // From 0 to 600 with a start of 100, the cuts are 0, 156, 412 and 600 with offsets 100, 0,
        // 0 and 0. The round after the whole pieces is needed because a start inside a piece can
        // add one more cut.
        if (i > pieces && last >= high) {
            break;
        }
        float next = last + kPiece - (i == 0 ? first : 0.0f);
        if (next > high) {
            next = high;
        }
        // A side that ends exactly on a cut gets clamped to the same value again; skipping it
        // avoids a tile of no width.
        if (cuts.Count(next) == 0) {
            cuts.Append(next);
            offsets.Append(0.0f);
        }
    }
}

int piecesPerSide(float size) {
    const int pieces = static_cast<int>(size / kPiece);
    // At least 1, because the result is used as a divisor for the remainder below.
    return pieces > 0 ? pieces : 1;
}

} // namespace

void buildTextureTiles(const FRect& home, const FRect& pixelCoords, float textureWidth, float textureHeight,
                       FRectArray& tiles, FRectArray& tileCoords, IntArray& tileIndexes) {
    FloatArray x;
    FloatArray u;
    FloatArray y;
    FloatArray v;
    cutSide(home.left, home.right, pixelCoords.left, x, u);
    cutSide(home.top, home.bottom, pixelCoords.top, y, v);

    tiles.Clear();
    tileCoords.Clear();
    // One cut fewer makes the spans, so a side of no length, which has a single cut, yields no
    // tiles.
    for (int k = 0; k + 1 < y.Count(); ++k) {
        for (int l = 0; l + 1 < x.Count(); ++l) {
            tiles.Append(FRect{x[l], y[k], x[l + 1], y[k + 1]});
            // The piece rectangle is as large as the tile, so texels are not scaled: the tile from
            // 0 to 156 with offset 100 shows 100 to 256.
            tileCoords.Append(FRect{u[l], v[k], u[l] + x[l + 1] - x[l], v[k] + y[k + 1] - y[k]});
        }
    }

    const float columnsPerRow = textureWidth / kPiece;
    const int columns = piecesPerSide(textureWidth);
    const int rows = piecesPerSide(textureHeight);
    tileIndexes.Clear();
    if (tileIndexes.Capacity() < 16) {
        tileIndexes.Reserve(16);
    }
    for (int i = 0; i < tiles.Count(); ++i) {
        const float px = tiles[i].left - tiles[0].left + pixelCoords.left;
        const float py = tiles[i].top - tiles[0].top + pixelCoords.top;
        // With a start of 100, tiles at 0, 156 and 412 give 100, 256 and 512, so columns 0, 1 and
        // 2. The remainder wraps past the texture's edge: with two columns, 512 is column 0 again.
        const int column = static_cast<int>(px / kPiece) % columns;
        const int row = static_cast<int>(py / kPiece) % rows;
        tileIndexes.Append(
            static_cast<int>(static_cast<float>(row) * columnsPerRow + static_cast<float>(column)));
    }
}
