// The splash thread's timing on the manual clock (its waits advance that clock), what reaches the
// window's surface, and stopping it at any moment.

#include "engine/Splash.h"
#include "SplashPictures.h"
#include "TestFiles.h"
#include "engine/JpegImage.h"
#include "engine/MainWindow.h"
#include "platform/gdi/GdiWindowSurface.h"
#include "platform/sys/SysClock.h"
#include "platform/win/SdlWindow.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Draw {
    int picture;
    DWORD tick;
};

std::mutex g_drawsLock;
std::vector<Draw> g_draws;

void recordDraw(int picture, DWORD tick) {
    std::lock_guard<std::mutex> guard(g_drawsLock);
    g_draws.push_back({picture, tick});
}

std::vector<Draw> draws() {
    std::lock_guard<std::mutex> guard(g_drawsLock);
    return g_draws;
}

class SplashTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        sdlSetWindowFlags(0);
        ASSERT_TRUE(registerWindowClass("splash", mainWndProc, nullptr, 136));
        s_window =
            CreateWindowEx(0, "splash", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(s_window, nullptr);
    }
    void SetUp() override {
        g_draws.clear();
        setSplashDrawObserver(recordDraw);
        writeSplashPicture(m_dir.path("copyrights.jpg"), 255, 0);
        writeSplashPicture(m_dir.path("velkari.jpg"), 0, 255);
    }
    void TearDown() override {
        stopSplash();
        setSplashDrawObserver(nullptr);
    }

    static HWND s_window;
    ScratchDir m_dir{"splash"};
};

HWND SplashTest::s_window = nullptr;

TEST_F(SplashTest, FirstPictureAfterOneSecondSecondAfterFiveMore) {
    ManualClock clock;
    DWORD start = GetTickCount();
    startSplash(s_window, m_dir.path("copyrights.jpg").c_str(), m_dir.path("velkari.jpg").c_str());
    ASSERT_TRUE(eventually([] {
        std::vector<Draw> d = draws();
        return !d.empty() && d.back().picture == 1;
    }));
    stopSplash();
    EXPECT_FALSE(splashRunning());

    std::vector<Draw> d = draws();
    ASSERT_GE(d.size(), 12u);
    // Every 500 ms from 1000 ms on; the first picture while no more than 5000 ms have passed since then.
    for (size_t i = 0; i < d.size(); ++i) {
        EXPECT_EQ(d[i].tick - start, 1000 + 500 * i) << i;
        EXPECT_EQ(d[i].picture, i < 11 ? 0 : 1) << i;
    }

    // The second picture stays on the window's surface, centred on black.
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(copyWindowSurface(s_window, &pixels, &width, &height));
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600);
    auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; };
    EXPECT_GT(at(400, 300)[0], 200); // blue
    EXPECT_LT(at(400, 300)[2], 60);
    EXPECT_GT(at(368, 276)[0], 200); // the picture's first pixel
    EXPECT_EQ(at(367, 276)[0], 0);   // just outside it
    EXPECT_EQ(at(0, 0)[0], 0);
}

TEST_F(SplashTest, MissingPicturesDrawNothing) {
    ManualClock clock;
    DWORD start = GetTickCount();
    startSplash(s_window, m_dir.path("none.jpg").c_str(), m_dir.path("nothing.jpg").c_str());
    ASSERT_TRUE(eventually([start] { return GetTickCount() - start > 7000; }));
    stopSplash();
    EXPECT_TRUE(draws().empty());
}

TEST_F(SplashTest, StopsDuringItsFirstWaitWithoutDrawing) {
    // Real clock: the stop is seen within a wait slice, long before the first picture is due.
    auto before = std::chrono::steady_clock::now();
    startSplash(s_window, m_dir.path("copyrights.jpg").c_str(), m_dir.path("velkari.jpg").c_str());
    EXPECT_TRUE(splashRunning());
    stopSplash();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(900));
    EXPECT_TRUE(draws().empty());
    EXPECT_FALSE(splashRunning());
}

TEST_F(SplashTest, StopsRightAfterAPicture) {
    ManualClock clock;
    startSplash(s_window, m_dir.path("copyrights.jpg").c_str(), m_dir.path("velkari.jpg").c_str());
    ASSERT_TRUE(eventually([] { return !draws().empty(); }));
    stopSplash();
    size_t drawn = draws().size();
    EXPECT_GE(drawn, 1u);
    // Nothing draws after the stop returned; a second stop does nothing.
    clock.advance(5000);
    stopSplash();
    EXPECT_EQ(draws().size(), drawn);
}

} // namespace
