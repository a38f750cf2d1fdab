// Rectangles, float arrays, texture tiling and the viewport clip.

#include "UITestDevice.h"

#include "engine/FloatArray.h"
#include "platform/d3dx/d3dx8.h"
#include "ui/FRect.h"
#include "ui/TextureTiles.h"
#include "ui/ViewportClip.h"

#include <gtest/gtest.h>

namespace {

// Both the edges and the point lose their fraction before an inclusive comparison. In the first
// case the right edge 10.2 and x 10.9 both become 10, so the point is inside although 10.9 is
// greater than 10.2. In the last case 4.9 becomes 4, which lies left of the edge at 5.
TEST(FRectTest, ContainsTruncatesEveryValueAndIncludesTheEdges) {
    const struct {
        FRect rect;
        FPoint point;
        bool inside;
    } cases[] = {
        {{0, 0, 10.2f, 10}, {10.9f, 5}, true}, {{0, 0, 10, 10}, {10, 10}, true},
        {{0, 0, 10, 10}, {0, 0}, true},        {{0, 0, 10, 10}, {11, 5}, false},
        {{0, 0, 10, 10}, {5, -1}, false},      {{5, 5, 10, 10}, {4.9f, 5}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.rect.Contains(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
}

// The two-pixel band is inclusive: x 2 still belongs to the left edge (8) and x 98 to the right
// edge (9). A point that is in two bands at once gets a corner value instead, so (99, 2) gives 4
// and not the 2 of the top edge. Zone 1 is the interior and zone 0 means outside.
TEST(FRectTest, BorderZoneNamesTheEdgeWithinTwoPixels) {
    const FRect rect{0, 0, 100, 100};
    const struct {
        FPoint point;
        int zone;
    } cases[] = {
        {{0, 0}, 3},   {{50, 50}, 1}, {{101, 50}, 0},  {{50, 1}, 2}, {{99, 2}, 4},
        {{50, 99}, 5}, {{1, 98}, 6},  {{100, 100}, 7}, {{2, 50}, 8}, {{98, 50}, 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rect.BorderZone(c.point), c.zone) << c.point.x << "," << c.point.y;
    }
}

// The four values are edges, not a position and a size, so the width is 40 - 10 = 30 and the
// height 80 - 20 = 60. Offset has to shift both opposite edges by the same amount to keep that
// size.
TEST(FRectTest, SizesAndOffset) {
    FRect rect{10, 20, 40, 80};
    EXPECT_FLOAT_EQ(rect.Width(), 30.0f);
    EXPECT_FLOAT_EQ(rect.Height(), 60.0f);
    EXPECT_FLOAT_EQ(rect.Area(), 1800.0f);
    rect.Offset(FPoint{5, -5});
    // Exact comparison works here because small whole numbers have no rounding in a float.
    EXPECT_EQ(rect, (FRect{15, 15, 45, 75}));
}

// Append returns the new element count, hence i + 1. The seventeenth value no longer fits in 16
// slots and doubles the capacity to 32.
TEST(FloatArrayTest, GrowsFromSixteenByDoublingAndCountsEqualValues) {
    FloatArray array;
    array.Reserve(16);
    EXPECT_EQ(array.Capacity(), 16);
    EXPECT_EQ(array.Count(), 0);
    FloatArray grown;
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(grown.Append(static_cast<float>(i % 3)), i + 1);
    }
    EXPECT_EQ(grown.Capacity(), 32);
    // The values run 0, 1, 2, 0, 1, 2 and so on; 2 appears at i = 2, 5, 8, 11 and 14, which makes
    // five. This overload counts matches, while Count() without an argument gives the length.
    EXPECT_EQ(grown.Count(2.0f), 5);
    EXPECT_EQ(FloatArray().Count(0.0f), 0);
    // An explicit Reserve takes the size asked for, 40, and does not round up to the next
    // doubling, 64. The stored values must survive the move: slot 16 still holds 16 % 3 = 1.
    grown.Reserve(40);
    EXPECT_EQ(grown.Capacity(), 40);
    EXPECT_EQ(grown.Count(), 17);
    EXPECT_FLOAT_EQ(grown[16], 1.0f);
}

// Reserve changes the capacity and not the count, so the slots behind the first one are reached
// through Items(). Slot 19 is the last of the 20 reserved.
TEST(FRectArrayTest, ReserveZeroesNewSlots) {
    FRectArray rects;
    rects.Append(FRect{1, 2, 3, 4});
    rects.Reserve(20);
    EXPECT_EQ(rects.Count(), 1);
    EXPECT_EQ(rects[0], (FRect{1, 2, 3, 4}));
    EXPECT_EQ(rects.Items()[19], FRect{});
}

// One call and its expected result. The three lists run in parallel: entry i of each describes the
// same piece, with its place in the window, its texels inside a 256-pixel texture piece and the
// number of that piece.
struct TileCase {
    const char* name;
    FRect home;
    FRect pixels;
    float textureWidth;
    float textureHeight;
    std::vector<FRect> tiles;
    std::vector<FRect> coords;
    std::vector<int> indexes;
};

// Cuts fall where the texture crosses a multiple of 256, not every 256 window pixels. Starting at
// texel 200, only 56 pixels remain before the boundary, so the first tile is 56 wide and the
// second takes the other 44 from texel 0 of the next piece. A width of exactly 512 must end after
// two tiles, without an empty third.
TEST(TextureTilesTest, CutsWindowsIntoPiecesOfTheTexture) {
    const TileCase cases[] = {
        {"300 px from texel 0",
         {10, 0, 310, 100},
         {0, 0, 300, 100},
         512,
         256,
         {{10, 0, 266, 100}, {266, 0, 310, 100}},
         {{0, 0, 256, 100}, {0, 0, 44, 100}},
         {0, 1}},
        {"100 px from texel 200",
         {0, 0, 100, 50},
         {200, 0, 300, 50},
         512,
         256,
         {{0, 0, 56, 50}, {56, 0, 100, 50}},
         {{200, 0, 256, 50}, {0, 0, 44, 50}},
         {0, 1}},
        {"512 px from texel 0",
         {0, 0, 512, 10},
         {0, 0, 512, 10},
         512,
         256,
         {{0, 0, 256, 10}, {256, 0, 512, 10}},
         {{0, 0, 256, 10}, {0, 0, 256, 10}},
         {0, 1}},
        // Two pieces across and one down: the third column and the second row wrap to the pieces there are.
        {"600 x 300 picture",
         {0, 0, 600, 300},
         {0, 0, 600, 300},
         600,
         300,
         {{0, 0, 256, 256},
          {256, 0, 512, 256},
          {512, 0, 600, 256},
          {0, 256, 256, 300},
          {256, 256, 512, 300},
          {512, 256, 600, 300}},
         {{0, 0, 256, 256},
          {0, 0, 256, 256},
          {0, 0, 88, 256},
          {0, 0, 256, 44},
          {0, 0, 256, 44},
          {0, 0, 88, 44}},
         {0, 1, 0, 0, 1, 0}},
        // A side below one piece counts as one piece (no division by zero).
        {"600 x 100 picture",
         {0, 0, 600, 100},
         {0, 0, 600, 100},
         600,
         100,
         {{0, 0, 256, 100}, {256, 0, 512, 100}, {512, 0, 600, 100}},
         {{0, 0, 256, 100}, {0, 0, 256, 100}, {0, 0, 88, 100}},
         {0, 1, 0}},
    };
    for (const TileCase& c : cases) {
        FRectArray tiles;
        FRectArray coords;
        IntArray indexes;
        // This stale entry must be gone after the call. If the function only appended, the count
        // would be one too high and every tile would be shifted by one.
        tiles.Append(FRect{9, 9, 9, 9});
        buildTextureTiles(c.home, c.pixels, c.textureWidth, c.textureHeight, tiles, coords, indexes);
        // The counts are asserted before the loop because it indexes the expected vectors by the
        // actual count; a surplus tile would otherwise read past their end.
        ASSERT_EQ(tiles.Count(), static_cast<int>(c.tiles.size())) << c.name;
        ASSERT_EQ(coords.Count(), static_cast<int>(c.coords.size())) << c.name;
        ASSERT_EQ(indexes.Count(), static_cast<int>(c.indexes.size())) << c.name;
        EXPECT_GE(indexes.Capacity(), 16);
        for (int i = 0; i < tiles.Count(); ++i) {
            EXPECT_EQ(tiles[i], c.tiles[static_cast<size_t>(i)]) << c.name << " tile " << i;
            EXPECT_EQ(coords[i], c.coords[static_cast<size_t>(i)]) << c.name << " coords " << i;
            EXPECT_EQ(indexes[i], c.indexes[static_cast<size_t>(i)]) << c.name << " index " << i;
        }
    }
}

class ViewportClipTest : public EngineDeviceTest {};

// The window spans x 700 to 900 on a screen 800 wide, so its width is cut to 100, while its height
// of 50 fits. The view scale follows from the cut size: 800 / 100 = 8 across and 600 / 50 = 12
// down.
TEST_F(ViewportClipTest, NarrowsTheViewportToTheWindowAndRestoresIt) {
    D3DXMATRIX view;
    // A view that is not the identity lets the end of the test tell a restored matrix from one
    // that was merely reset.
    D3DXMatrixTranslation(&view, 3.0f, 4.0f, 0.0f);
    device->SetTransform(D3DTS_VIEW, &view);

    ASSERT_TRUE(clipViewportToWindow(device, 700.0f, 100.0f, 200.0f, 50.0f));
    D3DVIEWPORT8 clipped{};
    device->GetViewport(&clipped);
    EXPECT_EQ(clipped.X, 700u);
    EXPECT_EQ(clipped.Y, 100u);
    EXPECT_EQ(clipped.Width, 100u);
    EXPECT_EQ(clipped.Height, 50u);
    D3DXMATRIX scaled;
    device->GetTransform(D3DTS_VIEW, &scaled);
    // Translation by (-x, -y), then the scale of the screen over the clipped size.
    EXPECT_FLOAT_EQ(scaled._11, 8.0f);
    EXPECT_FLOAT_EQ(scaled._22, 12.0f);
    // Moving first and scaling second multiplies the offset by the scale, giving -5600; the other
    // order would leave -700. The earlier translation by 3 plays no part, or the result would be
    // (3 - 700) * 8.
    EXPECT_FLOAT_EQ(scaled._41, -700.0f * 8.0f);
    EXPECT_FLOAT_EQ(scaled._42, -100.0f * 12.0f);

    // Only the device is passed in, so the view that comes back must have been kept by the
    // preceding clip call. The two calls belong together as a pair.
    restoreViewport(device);
    D3DVIEWPORT8 restored{};
    device->GetViewport(&restored);
    EXPECT_EQ(restored.X, 0u);
    EXPECT_EQ(restored.Width, 800u);
    EXPECT_EQ(restored.Height, 600u);
    D3DXMATRIX back;
    device->GetTransform(D3DTS_VIEW, &back);
    EXPECT_FLOAT_EQ(back._41, 3.0f);
    EXPECT_FLOAT_EQ(back._42, 4.0f);
}

// A negative start is refused rather than clipped, unlike an overhang on the right. Starts at 800
// and 600 lie just past the last pixel, and a width of 0.5 does not cover one whole pixel.
TEST_F(ViewportClipTest, RefusesWindowsBeyondTheLeftTopRightOrBottomEdge) {
    D3DXMATRIX view;
    D3DXMatrixTranslation(&view, 3.0f, 4.0f, 0.0f);
    device->SetTransform(D3DTS_VIEW, &view);
    const struct {
        float x, y, w, h;
    } refused[] = {
        {-10, 10, 50, 50}, {10, -1, 50, 50}, {800, 10, 50, 50}, {10, 600, 50, 50}, {10, 10, 0.5f, 50}};
    // No restore follows a refusal, so a refused call must leave the viewport and the view as they
    // were; a change would also carry over into the next case.
    for (const auto& r : refused) {
        EXPECT_FALSE(clipViewportToWindow(device, r.x, r.y, r.w, r.h)) << r.x << "," << r.y;
        D3DVIEWPORT8 viewport{};
        device->GetViewport(&viewport);
        EXPECT_EQ(viewport.X, 0u);
        EXPECT_EQ(viewport.Width, 800u);
        D3DXMATRIX unchanged;
        device->GetTransform(D3DTS_VIEW, &unchanged);
        EXPECT_FLOAT_EQ(unchanged._41, 3.0f);
    }
}

} // namespace
