// The splash pictures reach the screen through the window's OpenGL device while the main thread keeps
// using that device, and the device is the main thread's alone again once the splash has stopped.

#include "SplashPictures.h"
#include "TestFiles.h"
#include "engine/MainWindow.h"
#include "engine/Splash.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/gl/D3D8GLSelect.h"
#include "platform/sys/SysClock.h"
#include "platform/win/WinSurfacePresenter.h"
#include "platform/win/WinTestInput.h"
#include "tests/platform/d3d8/TestPresentParams.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The splash thread moves the manual clock itself as it waits, so it would soon reach its second
// picture: from its third picture on it waits in the report until the test has looked at the window.
constexpr int kDrawsBeforeHold = 3;
std::mutex g_drawsLock;
std::condition_variable g_drawsChanged;
int g_drawn = 0;
bool g_holding = true;

void countDraw(int, DWORD) {
    std::unique_lock<std::mutex> lock(g_drawsLock);
    ++g_drawn;
    g_drawsChanged.wait(lock, [] { return g_drawn < kDrawsBeforeHold || !g_holding; });
}

int drawn() {
    std::lock_guard<std::mutex> lock(g_drawsLock);
    return g_drawn;
}

void holdDraws(bool hold) {
    {
        std::lock_guard<std::mutex> lock(g_drawsLock);
        g_holding = hold;
        g_drawn = 0;
    }
    g_drawsChanged.notify_all();
}

struct Pixel {
    uint8_t blue;
    uint8_t red;
};

Pixel windowPixel(HWND window, int x, int y) {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    EXPECT_TRUE(winReadWindowPixels(window, &pixels, &width, &height));
    if (x >= width || y >= height) {
        ADD_FAILURE() << "window of " << width << " x " << height;
        return {};
    }
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[2]};
}

} // namespace

TEST(SplashOnTheDevice, PicturesReachTheWindowWhileTheMainThreadUsesTheDevice) {
    ScratchDir dir{"splash_gl"};
    writeSplashPicture(dir.path("copyrights.jpg"), 255, 0);
    writeSplashPicture(dir.path("velkari.jpg"), 0, 255);
    d3d8SelectGLBackend();
    ASSERT_TRUE(registerWindowClass("splashgl", mainWndProc, nullptr, 136));
    HWND window =
        CreateWindowEx(0, "splashgl", "", WS_POPUP, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = testPresentParams(200, 150);
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
              D3D_OK);

    holdDraws(true);
    setSplashDrawObserver(countDraw);
    {
        ManualClock clock;
        startSplash(window, dir.path("copyrights.jpg").c_str(), dir.path("velkari.jpg").c_str());
        EXPECT_TRUE(winSurfacePresentationOn(window));
        // The main thread keeps loading through the device while the splash thread presents.
        const bool presented = eventually([&] {
            EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
            return drawn() >= kDrawsBeforeHold;
        });
        EXPECT_TRUE(presented);
        if (presented) {
            Pixel centre = windowPixel(window, 100, 75);
            EXPECT_GT(centre.red, 200);
            EXPECT_LT(centre.blue, 60);
            Pixel corner = windowPixel(window, 2, 2); // outside the centred picture: black
            EXPECT_LT(corner.red, 20);
        }
        holdDraws(false);
        stopSplash();
    }
    setSplashDrawObserver(nullptr);
    EXPECT_FALSE(winSurfacePresentationOn(window));

    // The device's own picture replaces the splash at its next present.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    Pixel presented = windowPixel(window, 100, 75);
    EXPECT_GT(presented.blue, 200);
    EXPECT_LT(presented.red, 20);

    EXPECT_EQ(device->Release(), 0u);
    d3d->Release();
    d3d8SetBackendFactory(nullptr);
    DestroyWindow(window);
    winShutdown();
}
