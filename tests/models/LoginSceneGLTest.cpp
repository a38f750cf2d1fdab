// The log-in scene on the GL back end (Mesa, read back) on an 800 x 600 screen: the creature's pixels
// lie inside the character viewport (465, 165, 138 x 287), cleared black around it, and nothing outside
// the viewport changes; the name screen's camera shows the head.

#include "CreatureFixtures.h"
#include "engine/D3DWrapper.h"
#include "models/LoginScene.h"
#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"

#include <gtest/gtest.h>

namespace {

CCreatureObject* g_pSceneCreature = nullptr;
// The creation screen whose main window is shown (its fade long over), or none.
bool g_bStartScreenShown = false;

// The scene of creation screen 2 drawn once over a magenta screen: the picture read back.
std::vector<D3DCOLOR> drawScene(bool startScreenShown) {
    std::vector<D3DCOLOR> pixels(800 * 600);
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    createGLTestDevice(800, 600, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, &d3d, &device);
    if (device == nullptr) {
        ADD_FAILURE() << "no device";
        return pixels;
    }
    g_D3DWrapper.m_DisplayMode.Width = 800;
    g_D3DWrapper.m_DisplayMode.Height = 600;
    {
        ModelSetArchive archive(true);
        EXPECT_TRUE(archive.ok());
        CCreatureObject hirudon(0);
        hirudon.SetDevice(device);
        EXPECT_TRUE(hirudon.LoadProject("hirudon.prj", 1));
        bindGeneratedTextures(hirudon, "hirudon_skin.tga", "hirudon_cloth.tga");
        g_pSceneCreature = &hirudon;
        g_bStartScreenShown = startScreenShown;
        LoginSceneHooks hooks;
        hooks.localCreature = [] { return g_pSceneCreature; };
        hooks.creationScreen = [] { return 2; };
        hooks.takeModelChanged = [] { return true; };
        hooks.screenShown = [](LoginSceneScreen screen, DWORD* start) {
            *start = 0;
            return g_bStartScreenShown && screen == LoginSceneScreen::CustomizeStart;
        };
        setLoginSceneHooks(hooks);
        resetSelectionColorFade();
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF00FF, 1.0f, 0), D3D_OK);
        device->BeginScene();
        renderLoginScene();
        device->EndScene();
        IDirect3DSurface8* back = nullptr;
        device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < 600; ++y) {
            std::memcpy(&pixels[static_cast<size_t>(y) * 800],
                        static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, 800 * 4);
        }
        back->UnlockRect();
        back->Release();
        setLoginSceneHooks({});
        g_pSceneCreature = nullptr;
    }
    g_D3DWrapper.m_DisplayMode = {};
    releaseGLTestDevice(d3d, device);
    return pixels;
}

// The full body (the statistics screen before) and the face (the name screen shown): the creature's
// pixels inside the viewport, cleared black around it, nothing outside it touched. The whole body stands
// in the viewport with its head in the upper half; the head seen close fills much of it.
TEST(LoginScenePixels, TheBodyAndTheFaceLieInsideTheViewport) {
    const struct {
        bool startScreen;
        int least;
        int leastInUpperHalf;
    } cases[] = {{false, 6000, 3000}, {true, 15000, 6000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startScreen ? "face" : "body");
        const std::vector<D3DCOLOR> pixels = drawScene(c.startScreen);
        int creature = 0;
        int upper = 0;
        int black = 0;
        int outside = 0;
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                const D3DCOLOR colour =
                    pixels[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)] & 0x00FFFFFF;
                const bool inside = x >= 465 && x < 465 + 138 && y >= 165 && y < 165 + 287;
                if (!inside) {
                    outside += colour != 0x00FF00FF ? 1 : 0;
                } else if (colour == 0) {
                    ++black;
                } else {
                    ++creature;
                    upper += y < 165 + 287 / 2 ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(creature, c.least);
        EXPECT_GT(upper, c.leastInUpperHalf);
        EXPECT_GT(black, 2000); // the cleared background around it
    }
}

} // namespace
