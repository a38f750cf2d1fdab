// A client area shown scaled in a window: where its picture lies, and pixels mapped between the window
// and the client area both ways.

#include "platform/win/ClientArea.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct FitCase {
    SIZE window;
    SIZE client;
    RECT picture;
};

// Display sizes against the client's modes: the same aspect, wider and taller displays, a mode larger
// than the display.
const FitCase kFitCases[] = {
    {{1024, 768}, {800, 600}, {0, 0, 1024, 768}},      {{1024, 768}, {1024, 768}, {0, 0, 1024, 768}},
    {{1024, 768}, {1280, 1024}, {32, 0, 992, 768}},    {{1280, 720}, {800, 600}, {160, 0, 1120, 720}},
    {{1920, 1080}, {1024, 768}, {240, 0, 1680, 1080}}, {{1366, 768}, {800, 600}, {171, 0, 1195, 768}},
    {{1280, 1024}, {800, 600}, {0, 32, 1280, 992}},    {{800, 600}, {1600, 1200}, {0, 0, 800, 600}},
};

std::string caseName(const FitCase& c) {
    return std::to_string(c.client.cx) + "x" + std::to_string(c.client.cy) + " on " +
           std::to_string(c.window.cx) + "x" + std::to_string(c.window.cy);
}

TEST(ClientArea, ThePictureIsAsLargeAsTheWindowAllowsAndCentred) {
    for (const FitCase& c : kFitCases) {
        const RECT picture = fitCentred(c.window, c.client);
        EXPECT_EQ(picture.left, c.picture.left) << caseName(c);
        EXPECT_EQ(picture.top, c.picture.top) << caseName(c);
        EXPECT_EQ(picture.right, c.picture.right) << caseName(c);
        EXPECT_EQ(picture.bottom, c.picture.bottom) << caseName(c);
    }
    const RECT none = fitCentred({0, 768}, {800, 600});
    EXPECT_EQ(none.right - none.left, 0);
}

// A button of the client area clicked at the centre of where it is drawn is hit.
TEST(ClientArea, AClickWhereAButtonIsDrawnHitsIt) {
    for (const FitCase& c : kFitCases) {
        const ClientArea area = scaledClientArea(c.window, c.client);
        const LONG w = c.client.cx;
        const LONG h = c.client.cy;
        const RECT buttons[] = {{182, 10, 282, 36},
                                {0, 0, 8, 8},
                                {w - 30, h - 20, w, h},
                                {w / 2 - 3, h / 2 - 3, w / 2 + 3, h / 2 + 3}};
        for (const RECT& button : buttons) {
            const POINT drawnFrom = windowPixelOf(area, {button.left, button.top});
            const POINT drawnTo = windowPixelOf(area, {button.right - 1, button.bottom - 1});
            const POINT centre = {(drawnFrom.x + drawnTo.x) / 2, (drawnFrom.y + drawnTo.y) / 2};
            const POINT hit = clientPixelAt(area, centre);
            EXPECT_TRUE(hit.x >= button.left && hit.x < button.right && hit.y >= button.top &&
                        hit.y < button.bottom)
                << caseName(c) << ": button at " << button.left << "," << button.top << " hit at " << hit.x
                << "," << hit.y;
        }
        // A pixel on a bar beside or above the picture gives the nearest edge.
        if (area.picture.left > 0) {
            const POINT onBar = clampToClient(area, clientPixelAt(area, {0, c.window.cy - 1}));
            EXPECT_EQ(onBar.x, 0) << caseName(c);
            EXPECT_EQ(onBar.y, h - 1) << caseName(c);
        }
        if (area.picture.top > 0) {
            const POINT onBar = clampToClient(area, clientPixelAt(area, {c.window.cx - 1, 0}));
            EXPECT_EQ(onBar.x, w - 1) << caseName(c);
            EXPECT_EQ(onBar.y, 0) << caseName(c);
        }
        // Where the picture is at least the client's size, its corner pixels are the client area's and
        // every client pixel has a window pixel of its own.
        if (area.picture.right - area.picture.left >= w) {
            const POINT first = clientPixelAt(area, {area.picture.left, area.picture.top});
            const POINT last = clientPixelAt(area, {area.picture.right - 1, area.picture.bottom - 1});
            EXPECT_EQ(first.x, 0) << caseName(c);
            EXPECT_EQ(first.y, 0) << caseName(c);
            EXPECT_EQ(last.x, w - 1) << caseName(c);
            EXPECT_EQ(last.y, h - 1) << caseName(c);
            for (const POINT p :
                 {POINT{0, 0}, POINT{w - 1, h - 1}, POINT{w / 3, 2 * h / 3}, POINT{401, 299}}) {
                const POINT back = clientPixelAt(area, windowPixelOf(area, p));
                EXPECT_EQ(back.x, p.x) << caseName(c);
                EXPECT_EQ(back.y, p.y) << caseName(c);
            }
        }
    }
}

} // namespace
