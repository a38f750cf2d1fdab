/*
 * Fits a client area into a window and converts pixels between the two. scaledClientArea stores
 * the fitted rectangle, and the two conversions run the same span mapping in opposite directions.
 * Their results are not limited to the target, which is why clampToClient exists.
 */
#include "platform/win/ClientArea.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Rounds halves up for a non-negative numerator and a positive denominator: 5 over 2 gives (10 +
// 2) / 4 = 3.
LONG rounded(int64_t numerator, int64_t denominator) {
    return static_cast<LONG>((2 * numerator + denominator) / (2 * denominator));
}

// Where a position (in pixels, pixel centres at .5) of one span lands in another.
LONG mapped(LONG pixel, LONG fromOrigin, LONG fromSize, LONG toOrigin, LONG toSize) {
    const double centre = pixel - fromOrigin + 0.5;
    // floor, not truncation: with 800 client pixels shown over 1440 from 240, window pixel 239
    // gives -0.28 and must become -1, not the valid pixel 0.
    return toOrigin + static_cast<LONG>(std::floor(centre * toSize / fromSize));
}

} // namespace

RECT fitCentred(SIZE outer, SIZE inner) {
    if (outer.cx <= 0 || outer.cy <= 0 || inner.cx <= 0 || inner.cy <= 0) {
        return {0, 0, 0, 0};
    }
    LONG width = outer.cx;
    LONG height = outer.cy;
    // Cross products decide which side limits: the width where the inner shape is the wider one.
    if (static_cast<int64_t>(inner.cx) * outer.cy >= static_cast<int64_t>(inner.cy) * outer.cx) {
        height = std::max<LONG>(1, rounded(static_cast<int64_t>(inner.cy) * outer.cx, inner.cx));
    } else {
        // An 800 by 600 client in a 1920 by 1080 window is limited by the height: 800 * 1080 / 600
        // = 1440 wide, leaving bars of 240. The minimum of 1 keeps very thin shapes visible.
        width = std::max<LONG>(1, rounded(static_cast<int64_t>(inner.cx) * outer.cy, inner.cy));
    }
    const LONG left = (outer.cx - width) / 2;
    const LONG top = (outer.cy - height) / 2;
    return {left, top, left + width, top + height};
}

ClientArea scaledClientArea(SIZE window, SIZE client) {
    return {client, fitCentred(window, client)};
}

POINT clientPixelAt(const ClientArea& area, POINT windowPixel) {
    const RECT& picture = area.picture;
    // An empty picture would mean a division by zero, so the point is passed through unchanged.
    if (picture.right <= picture.left || picture.bottom <= picture.top) {
        return windowPixel;
    }
    return {mapped(windowPixel.x, picture.left, picture.right - picture.left, 0, area.client.cx),
            mapped(windowPixel.y, picture.top, picture.bottom - picture.top, 0, area.client.cy)};
}

POINT windowPixelOf(const ClientArea& area, POINT clientPixel) {
    const RECT& picture = area.picture;
    if (area.client.cx <= 0 || area.client.cy <= 0) {
        return clientPixel;
    }
    return {mapped(clientPixel.x, 0, area.client.cx, picture.left, picture.right - picture.left),
            mapped(clientPixel.y, 0, area.client.cy, picture.top, picture.bottom - picture.top)};
}

POINT clampToClient(const ClientArea& area, POINT clientPixel) {
    if (area.client.cx <= 0 || area.client.cy <= 0) {
        return clientPixel;
    }
    return {std::clamp<LONG>(clientPixel.x, 0, area.client.cx - 1),
            std::clamp<LONG>(clientPixel.y, 0, area.client.cy - 1)};
}
