// A creature's shadow on the GL back end, over flat generated ground seen from above, with the client's
// terrain side of the shadows: a 12 x 4 x 12 box (five units a pixel), whose silhouette under the best
// quality and circle under the lower one darken the ground beneath it and nowhere else, and the
// generated humanoid, whose silhouette lies under its feet; at night the best quality casts nothing.

#include "client/ShadowWiring.h"
#include "emf_tools/EMFShadowPasses.h"
#include "engine/D3DWrapper.h"
#include "engine/EngineGlobals.h"
#include "engine/GameDirectory.h"
#include "engine/InputStep.h"
#include "engine/shadows/ProjectiveShadow.h"
#include "engine/shadows/ShadowProjector.h"
#include "engine/shadows/ShadowResources.h"
#include "models/CreatureShadowCaster.h"
#include "tests/emf_tools/EMFRenderGLFixture.h"
#include "tests/models/CreatureFixtures.h"
#include "tools/gamedata/DemoContent.h"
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

    // The ground, then the caster's shadow under the quality and the terrain light.
    void DrawWithShadow(int quality, D3DCOLOR light, float size) {
        BoxCaster box;
        DrawWithShadow(box, quality, light, size, 1.0f);
    }
    void DrawWithShadow(ShadowCaster& caster, int quality, D3DCOLOR light, float size, float scale) {
        Draw();
        m_Ground = pixel(4, 4) | 0xFF000000;
        g_iShadowQuality = quality;
        emfSetLightValue(light);
        releaseModelShadow(m_Shadow);
        initModelShadow(m_Shadow);
        m_Shadow.fSize = size;
        testing::internal::CaptureStderr();
        renderProjectiveShadow(caster, m_Shadow, {D3DXVECTOR3(25.0f, 0.0f, 25.0f), 0.0f, scale});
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

    // Each channel at most three quarters of the ground's.
    bool Darker(D3DCOLOR colour) const {
        for (int shift : {0, 8, 16}) {
            if (((colour >> shift) & 0xFF) * 4 > ((m_Ground >> shift) & 0xFF) * 3 + 4) {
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

// The generated humanoid, walking, three times its size (1.3 x 0.6 units seen from above), under a
// camera that sees 4 x 4 units (half a unit a pixel): its silhouette darkens the ground around its
// feet only.
TEST_F(ShadowGL, AGeneratedCreaturesSilhouetteUnderItsFeet) {
    ModelSetArchive models;
    ASSERT_TRUE(models.ok());
    std::unique_ptr<CCreatureObject> humanoid = assembleHumanoid(device);
    ASSERT_NE(humanoid, nullptr);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    humanoid->SetTransform(identity, 1.0f);
    humanoid->SetDrawOptions(0, 0);
    humanoid->PlayAnimation(demo::kAnimWalk, 0);
    humanoid->SetCurrentFrame(0);
    uint8_t blending = 0;
    int32_t counter = 0;
    humanoid->AdvanceAnimation(&blending, &counter, 0, 1);
    D3DXMATRIX close;
    D3DXMatrixOrthoLH(&close, 4.0f, 4.0f, 1.0f, 500.0f);
    device->SetTransform(D3DTS_PROJECTION, &close);
    CreatureShadowCaster caster(*humanoid);
    DrawWithShadow(caster, 2, 0xFFFFFFFF, 2.0f, 3.0f);
    int dark = 0;
    for (UINT y = 0; y < 8; ++y) {
        for (UINT x = 0; x < 8; ++x) {
            const bool under = x >= 2 && x <= 5 && y >= 2 && y <= 5;
            if (Darker(pixel(x, y) | 0xFF000000)) {
                ++dark;
                EXPECT_TRUE(under) << x << ", " << y;
            } else if (!under) {
                EXPECT_TRUE(colorNear(pixel(x, y) | 0xFF000000, m_Ground, 3)) << x << ", " << y;
            }
        }
    }
    EXPECT_GE(dark, 2);
    // At night nothing.
    DrawWithShadow(caster, 2, 0, 2.0f, 3.0f);
    EXPECT_TRUE(colorNear(pixel(4, 4) | 0xFF000000, m_Ground, 3));
}

TEST_F(ShadowGL, NoSilhouetteAtNight) {
    DrawWithShadow(2, 0, 2.0f);
    EXPECT_TRUE(colorNear(pixel(4, 4) | 0xFF000000, m_Ground, 3)) << std::hex << pixel(4, 4);
    EXPECT_EQ(m_Shadow.pVertexBuffer, nullptr) << "nothing collected";
}

} // namespace
