/*
 * Tests a point against a rectangle and classifies it by the edges it lies near; BorderZone lets
 * only points accepted by Contains go further.
 */
#include "ui/FRect.h"

namespace {

constexpr float kBorderMargin = 2.0f;

bool within(float value, float low, float high) {
    return low <= value && value <= high;
}

} // namespace

bool FRect::Contains(const FPoint& p) const {
    const int x = static_cast<int>(p.x);
    const int y = static_cast<int>(p.y);
    return static_cast<int>(left) <= x && x <= static_cast<int>(right) && static_cast<int>(top) <= y &&
           y <= static_cast<int>(bottom);
}

int FRect::BorderZone(const FPoint& p) const {
    if (!Contains(p)) {
        return 0;
    }
    const bool nearLeft = within(p.x, left, left + kBorderMargin);
    const bool nearRight = within(p.x, right - kBorderMargin, right);
    int zone = 0;
    if (within(p.y, top, top + kBorderMargin)) {
        zone = 2;
    } else if (within(p.y, bottom - kBorderMargin, bottom)) {
        zone = 5;
    } else {
        return nearLeft ? 8 : (nearRight ? 9 : 1);
    }
    // The side is added to the row's base: 2 + 1 = 3 is top-left, 5 + 2 = 7 bottom-right. Left
    // wins when both sides are near.
    return nearLeft ? zone + 1 : (nearRight ? zone + 2 : zone);
}
