// A creature's shadow on the GL back end: a 12 x 4 x 12 box standing on flat generated ground, seen
// from above (five units a pixel), with the client's terrain side of the shadows. Its silhouette under
// the best quality and the circle under the lower one darken the ground beneath it and nowhere else;
// at night the best quality casts nothing.

#include "client/ShadowWiring.h"
#include "emf_tools/EMFShadowPasses.h"
#include "engine/D3DWrapper.h"
#include "engine/EngineGlobals.h"
#include "engine/GameDirectory.h"
#include "engine/InputStep.h"
#include "engine/shadows/ProjectiveShadow.h"
#include "engine/shadows/ShadowProjector.h"
#include "engine/shadows/ShadowResources.h"
#include "tests/emf_tools/EMFRenderGLFixture.h"
#include "world/EmfInterface.h"
#include "world/GameMap.h"

namespace {

constexpr float kHalf = 6.0f;
constexpr float kTop = 4.0f;

// The box's top face, white, drawn as it is (the shadow pass's states hold).
class BoxCaster : public ShadowCaster {
public:
    void GetBoundsWithAttachments(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) override {
        minimum = D3DXVECTOR3(-kHalf, 0.0f, -kHalf);
        maximum = D3DXVECTOR3(kHalf, kTop, kHalf);
    }
    void RenderGeometry() override {
        struct Vertex {
            float x, y, z;
            D3DCOLOR colour;
        };
        const Vertex quad[6] = {{-kHalf, kTop, -kHalf, 0xFFFFFFFF}, {kHalf, kTop, -kHalf, 0xFFFFFFFF},
                                {kHalf, kTop, kHalf, 0xFFFFFFFF},   {-kHalf, kTop, -kHalf, 0xFFFFFFFF},
                                {kHalf, kTop, kHalf, 0xFFFFFFFF},   {-kHalf, kTop, kHalf, 0xFFFFFFFF}};
        g_pD3DDevice->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(Vertex));
    }
};

class ShadowGL : public RenderGL {
protected:
    void SetUp() override {
        RenderGL::SetUp();
        g_pD3DDevice = device;
        // The start-up log goes beside the map.
        std::snprintf(g_szGameDir, sizeof(g_szGameDir), "%s", m_Dir.file("").c_str());
        g_D3DWrapper.m_pD3D = d3d;
        g_D3DWrapper.m_pDevice = device;
        g_D3DWrapper.m_DeviceType = D3DDEVTYPE_HAL;
        g_D3DWrapper.m_PresentParams.AutoDepthStencilFormat = D3DFMT_D24S8;
        device->GetDisplayMode(&g_D3DWrapper.m_DisplayMode);
        g_ShadowProjector.SetDevice(&g_D3DWrapper);
        g_ShadowProjector.SetLight(D3DXVECTOR3(0.0f, -1.0f, 0.0f));
        StartupHooks startup;
        wireShadowsStartup(startup);
        createShadowStateBlocks(device);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(createProjectiveShadowResources());
        testing::internal::GetCapturedStderr();
        ASSERT_NE(g_ShadowResources.pRenderTexture, nullptr);
        // The circle: white in its middle half, black to its edges.
        std::vector<D3DCOLOR> circle(64, 0xFF000000);
        for (int y = 2; y < 6; ++y) {
            for (int x = 2; x < 6; ++x) {
                circle[static_cast<size_t>(y * 8 + x)] = 0xFFFFFFFF;
            }
        }
        g_ShadowResources.pCircleTexture = texture(8, 8, circle);
        g_ShadowResources.pCircleTexture->AddRef(); // the fixture releases its own reference
        g_vPlayerPosition = D3DXVECTOR3(25.0f, 0.0f, 25.0f);
        initModelShadow(m_Shadow);

        EMFSegmentBuilder builder(0, 1);
        builder.BeginBatch(EMFFaceKind::Opaque, kGreen);
        builder.Floor(0, 0, 50, 50, 0.0f);
        OpenAll(1, 1, {builder});
        testing::internal::CaptureStderr();
        ASSERT_EQ(m_Game.Open(m_Base.c_str()), EMF_OK);
        ASSERT_NE(m_Game.LoadSegment(0), nullptr);
        testing::internal::GetCapturedStderr();
        g_pGameMap = &m_Game;
        View(25.0f, 25.0f);
    }
    void TearDown() override {
        releaseModelShadow(m_Shadow);
        releaseShadows();
        releaseShadowStateBlocks(device);
        setShadowTerrainHooks({});
        emfSetLightValue(0);
        g_iShadowQuality = 2;
        g_pGameMap = nullptr;
        m_Game.Close();
        g_ShadowProjector.SetDevice(nullptr);
        g_D3DWrapper.m_pD3D = nullptr;
        g_D3DWrapper.m_pDevice = nullptr;
        g_pD3DDevice = nullptr;
        g_szGameDir[0] = '\0';
        RenderGL::TearDown();
    }

    // The ground, then the box's shadow under the quality and the terrain light.
    void DrawWithShadow(int quality, D3DCOLOR light, float size) {
        Draw();
        m_Ground = pixel(4, 4) | 0xFF000000;
        g_iShadowQuality = quality;
        emfSetLightValue(light);
        releaseModelShadow(m_Shadow);
        initModelShadow(m_Shadow);
        m_Shadow.fSize = size;
        BoxCaster caster;
        testing::internal::CaptureStderr();
        renderProjectiveShadow(caster, m_Shadow, {D3DXVECTOR3(25.0f, 0.0f, 25.0f), 0.0f, 1.0f});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }

    // Each channel at most a quarter of the ground's.
    bool Dark(D3DCOLOR colour) const {
        for (int shift : {0, 8, 16}) {
            if (((colour >> shift) & 0xFF) * 4 > ((m_Ground >> shift) & 0xFF) + 4) {
                return false;
            }
        }
        return true;
    }

    CGameMap m_Game;
    ModelShadow m_Shadow;
    D3DCOLOR m_Ground = 0;
};

TEST_F(ShadowGL, TheSilhouetteDarkensTheGroundUnderTheCreatureByDay) {
    DrawWithShadow(2, 0xFFFFFFFF, 2.0f);
    EXPECT_TRUE(Dark(pixel(4, 4) | 0xFF000000)) << std::hex << pixel(4, 4) << " on " << m_Ground;
    EXPECT_TRUE(Dark(pixel(3, 3) | 0xFF000000)) << std::hex << pixel(3, 3);
    EXPECT_TRUE(colorNear(pixel(0, 0) | 0xFF000000, m_Ground, 3)) << std::hex << pixel(0, 0);
    EXPECT_TRUE(colorNear(pixel(7, 7) | 0xFF000000, m_Ground, 3)) << std::hex << pixel(7, 7);
    EXPECT_GT(m_Shadow.iFaceCount, 0);
    // The screen is drawn into again afterwards.
    Draw();
    EXPECT_TRUE(colorNear(pixel(4, 4) | 0xFF000000, m_Ground, 3));
}

TEST_F(ShadowGL, TheCircleDarkensTheGroundUnderTheCreature) {
    DrawWithShadow(1, 0xFFFFFFFF, 20.0f);
    EXPECT_TRUE(Dark(pixel(4, 4) | 0xFF000000)) << std::hex << pixel(4, 4) << " on " << m_Ground;
    EXPECT_TRUE(colorNear(pixel(0, 0) | 0xFF000000, m_Ground, 3)) << std::hex << pixel(0, 0);
    // At night the lower quality still lays the circle, but the faces' light is 0: nothing darkens.
    DrawWithShadow(1, 0, 20.0f);
    EXPECT_TRUE(colorNear(pixel(4, 4) | 0xFF000000, m_Ground, 3)) << std::hex << pixel(4, 4);
}

TEST_F(ShadowGL, NoSilhouetteAtNight) {
    DrawWithShadow(2, 0, 2.0f);
    EXPECT_TRUE(colorNear(pixel(4, 4) | 0xFF000000, m_Ground, 3)) << std::hex << pixel(4, 4);
    EXPECT_EQ(m_Shadow.pVertexBuffer, nullptr) << "nothing collected";
}

} // namespace
