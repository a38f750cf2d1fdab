// The shared shadow resources and one creature's shadow on the null back end: the start-up steps and
// their log lines, the pass blocks, the failures that leave the client without projective shadows, the
// card limits, device loss, the quality rules, the rebuild distance and the calls of one silhouette
// pass.

#include "engine/shadows/ProjectiveShadow.h"
#include "EngineTestDevice.h"
#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/GameDirectory.h"
#include "engine/InputStep.h"
#include "engine/shadows/ShadowProjector.h"
#include "engine/shadows/ShadowResources.h"
#include "platform/d3d8/D3D8NullBackend.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Some light that is not zero. Under quality 2 a light value of 0 means no shadow at all.
constexpr D3DCOLOR kDayLight = 0xFF808080;
// The vertex format the device is left with after a shadow. It has two texture coordinate sets
// where FakeTerrain::render sets one, so finding it afterwards shows that it was set after the
// terrain's draw.
constexpr DWORD kFinalFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// A 1 x 2 x 1 box standing on its origin, drawn as one white triangle.
class BoxCaster : public ShadowCaster {
public:
    void GetBoundsWithAttachments(D3DXVECTOR3& minimum, D3DXVECTOR3& maximum) override {
        minimum = boxMin;
        maximum = boxMax;
    }
    void RenderGeometry() override {
        struct Vertex {
            float x, y, z;
            D3DCOLOR colour;
        };
        const Vertex triangle[3] = {
            {-0.5f, 0, 0, 0xFFFFFFFF}, {0.5f, 0, 0, 0xFFFFFFFF}, {0, 2, 0, 0xFFFFFFFF}};
        // The caster sets only its vertex format and leaves transforms and render states alone, so
        // the recorded draw shows what the silhouette pass had set. The format has to match
        // Vertex: 12 bytes of position and 4 of colour.
        g_pD3DDevice->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        g_pD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex));
        ++draws;
    }

    // The bounds and the triangle are separate, so a test can empty the box while the geometry
    // could still be drawn. The middle of the box is at height 1.
    D3DXVECTOR3 boxMin{-0.5f, 0.0f, -0.5f};
    D3DXVECTOR3 boxMax{0.5f, 2.0f, 0.5f};
    int draws = 0;
};

// The terrain's side: counts the collections with what they were given, and records the shadow draws
// (one triangle each) with the light value each was given.
struct FakeTerrain {
    // The hooks are static functions without an object, so everything they record is static too
    // and outlives a test. SetUp calls reset for that reason.
    static inline int collects = 0;
    static inline int faces = 4;
    static inline float radius = 0.0f;
    static inline D3DXVECTOR3 point{};
    static inline float scales[2] = {};
    static inline int hint = 0;
    static inline D3DCOLOR light = kDayLight;
    static inline std::vector<IDirect3DTexture8*> drawn;
    static inline std::vector<int32_t> drawnLight;

    static void reset() {
        collects = 0;
        faces = 4;
        radius = 0.0f;
        hint = 0;
        light = kDayLight;
        drawn.clear();
        drawnLight.clear();
    }
    // Stands in for the terrain's search for ground faces. It writes no vertices and returns the
    // number set in faces, where -1 plays a search without a result. The buffer is checked here
    // because a real collection would write into it up to its full size.
    static int collect(const D3DXVECTOR3&, float r, const D3DXVECTOR3& ground, IDirect3DVertexBuffer8* buffer,
                       const D3DXVECTOR3&, float scaleX, float scaleZ, int faceHint) {
        ++collects;
        radius = r;
        point = ground;
        scales[0] = scaleX;
        scales[1] = scaleZ;
        hint = faceHint;
        D3DVERTEXBUFFER_DESC desc{};
        buffer->GetDesc(&desc);
        EXPECT_EQ(desc.Size, kShadowBufferVertices * 36u) << "3072 vertices of 36 bytes";
        return faces;
    }
    // Draws count triangles from the buffer, so the null back end records the ground pass with the
    // states in force at that moment. The texture pointer is stored without a reference and serves
    // only to be compared.
    static HRESULT render(IDirect3DDevice8* device, IDirect3DTexture8* texture,
                          IDirect3DVertexBuffer8* buffer, int count, int32_t lightValue) {
        drawn.push_back(texture);
        drawnLight.push_back(lightValue);
        device->SetStreamSource(0, buffer, 36);
        device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(count));
    }
    static D3DCOLOR lightValue() { return light; }
};

class Shadows : public EngineDeviceTest {
public:
    // The base makes the device first, since the wrapper, the archive and the resources need it.
    // The game directory points into the scratch directory, so startup.log is written where
    // startupLog reads it.
    void SetUp() override {
        EngineDeviceTest::SetUp();
        std::snprintf(g_szGameDir, sizeof(g_szGameDir), "%s/", scratch.root().c_str());
        useDevice(d3d);
        useArchive({{"util_textures\\shadow_circle", makeTga(8, 8, 0xFFFFFFFF)}});
        FakeTerrain::reset();
        setShadowTerrainHooks({FakeTerrain::collect, FakeTerrain::render, FakeTerrain::lightValue});
        g_vPlayerPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        initModelShadow(shadow);
    }
    // The creature's buffer and the shared resources go before the base takes the device down, as
    // they belong to it. Quality, card flags and wrapper pointers are globals and are put back, or
    // the next test would start with them.
    void TearDown() override {
        releaseModelShadow(shadow);
        releaseShadows();
        setShadowTerrainHooks({});
        g_iShadowQuality = 2;
        g_bOld3dfxCard = FALSE;
        g_bKyroCard = FALSE;
        g_ShadowProjector.SetDevice(nullptr);
        g_D3DWrapper.m_pD3D = nullptr;
        g_D3DWrapper.m_pDevice = nullptr;
        if (probe) {
            probe->Release();
        }
        EngineDeviceTest::TearDown();
    }

    // The wrapper as the start-up leaves it, asking the adapter object given about formats.
    void useDevice(IDirect3D8* adapter) {
        // The pointers are stored without a reference. They must be set again whenever the device
        // or the adapter object is replaced, and cleared before these are gone.
        g_D3DWrapper.m_pD3D = adapter;
        g_D3DWrapper.m_pDevice = device;
        g_D3DWrapper.m_DeviceType = D3DDEVTYPE_HAL;
        g_D3DWrapper.m_PresentParams = testPresentParams(800, 600);
        device->GetDisplayMode(&g_D3DWrapper.m_DisplayMode);
    }

    // A second adapter object with other refusals, which the wrapper asks from now on.
    void askAdapterRefusing(std::vector<D3DFORMAT> renderTargets) {
        // The refusals are in force only while the adapter object is created and are then put
        // back, so the new object refuses the formats and later ones do not. The fixture owns the
        // object through probe; one from an earlier call has to be released first, because the
        // pointer is overwritten.
        D3D8AdapterSettings settings = d3d8AdapterSettings();
        d3d8AdapterSettings().refusedRenderTargetFormats = std::move(renderTargets);
        probe = Direct3DCreate8(D3D_SDK_VERSION);
        d3d8AdapterSettings() = settings;
        g_D3DWrapper.m_pD3D = probe;
    }

    // A new device whose adapter refuses these render-target formats, while the wrapper still asks an
    // adapter that takes them all.
    void recreateDeviceRefusing(std::vector<D3DFORMAT> renderTargets) {
        // The order matters: the accepting adapter is made before the refusals are set, the device
        // after. This gives the one case where the format query succeeds and the creation still
        // fails.
        askAdapterRefusing({});
        d3d8AdapterSettings().refusedRenderTargetFormats = std::move(renderTargets);
        createDevice(2048);
        d3d8AdapterSettings().refusedRenderTargetFormats.clear();
        // createDevice replaced the device, and the wrapper still held the old one.
        g_D3DWrapper.m_pDevice = device;
    }

    // The cast to a reference throws if the device runs on another back end, so a wrong set-up
    // fails at once.
    D3D8NullBackend& backend() { return dynamic_cast<D3D8NullBackend&>(device->backend()); }

    // Reads the whole log again on each call, so the checks look for a part of it and not for an
    // exact text.
    std::string startupLog() {
        const std::vector<uint8_t> bytes = readBytes(scratch.path("startup.log"));
        return std::string(bytes.begin(), bytes.end());
    }

    // The creature at distance units along x from the player.
    void render(float distance) {
        placement.position = D3DXVECTOR3(distance, 0.0f, 0.0f);
        renderProjectiveShadow(caster, shadow, placement);
    }

    IDirect3D8* probe = nullptr;
    BoxCaster caster;
    ModelShadow shadow;
    ShadowPlacement placement;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// initShadows connects the projector to the wrapper and makes circle texture, state blocks, target
// and depth surface in the order in which the log names them. The target takes the display format
// and the depth surface the device's own depth format, at the same 256 by 256.
TEST_F(Shadows, StartUpMakesTheSharedResourcesStepByStep) {
    EXPECT_TRUE(initShadows());
    const ShadowResources& r = g_ShadowResources;
    EXPECT_EQ(g_ShadowProjector.device, &g_D3DWrapper);
    ASSERT_NE(r.pCircleTexture, nullptr);
    ASSERT_NE(r.pRenderTexture, nullptr);
    D3DSURFACE_DESC desc{};
    r.pRenderTexture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Height, 256u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8) << "the display format";
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
    EXPECT_EQ(r.pRenderTexture->GetLevelCount(), 1u);
    ASSERT_NE(r.pDepthSurface, nullptr);
    r.pDepthSurface->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Format, D3DFMT_D24S8) << "the device's depth format";
    EXPECT_NE(r.dwPassBlock, 0u);
    EXPECT_NE(r.dwSavedBlock, 0u);
    EXPECT_TRUE(contains(startupLog(),
                         "\t\tShadows\n\t\t. circle texture\n\t\t. state-blocks\n"
                         "\t\t. projective texture rt\n\t\t. projective texture ds\n\t\t. done!\n"));
    // r refers to the global record, so the checks below see it after the release. The pointers
    // must be null and the block handles 0, since a later release or creation goes by them.
    releaseShadows();
    EXPECT_EQ(r.pCircleTexture, nullptr);
    EXPECT_EQ(r.pRenderTexture, nullptr);
    EXPECT_EQ(r.pDepthSurface, nullptr);
    EXPECT_EQ(r.dwPassBlock, 0u);
}

TEST_F(Shadows, WithoutTheCircleTextureNoCircleShadows) {
    // Replaces the archive from SetUp by one without the circle texture. initShadows still
    // succeeds; only the circle range, here distance 40, stays empty.
    useArchive({{"util_textures\\selection", makeTga(8, 8, 0xFFFFFFFF)}});
    EXPECT_TRUE(initShadows());
    EXPECT_EQ(g_ShadowResources.pCircleTexture, nullptr);
    EXPECT_NE(g_ShadowResources.pRenderTexture, nullptr);
    EXPECT_TRUE(contains(startupLog(),
                         "File \"util_textures\\shadow_circle\" could not be found in archive.dat "
                         "file !\nNo circle shadows will be visible !"));
    render(40.0f);
    EXPECT_TRUE(FakeTerrain::drawn.empty());
    render(20.0f);
    EXPECT_EQ(FakeTerrain::drawn.size(), 1u) << "the silhouette needs no circle";
}

TEST_F(Shadows, BothBlocksHoldThePassStates) {
    ASSERT_TRUE(initShadows());
    // A matrix unlike the identity in every row. All the states are first set to values other than
    // the expected ones, so a state that the block does not contain keeps its wrong value and is
    // found.
    const D3DXMATRIX junk(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1);
    // Both blocks must cover the same states. In Direct3D 8, capturing into a block refreshes only
    // the states it was made with, so one missing from the saved block could not be brought back
    // through it.
    for (DWORD block : {g_ShadowResources.dwPassBlock, g_ShadowResources.dwSavedBlock}) {
        for (D3DTRANSFORMSTATETYPE t : {D3DTS_PROJECTION, D3DTS_VIEW, D3DTS_WORLD}) {
            device->SetTransform(t, &junk);
        }
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        device->SetRenderState(D3DRS_AMBIENT, 0x123456);
        device->SetTexture(0, g_ShadowResources.pCircleTexture);
        device->SetTexture(1, g_ShadowResources.pCircleTexture);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        ASSERT_EQ(device->ApplyStateBlock(block), D3D_OK);
        for (D3DTRANSFORMSTATETYPE t : {D3DTS_PROJECTION, D3DTS_VIEW, D3DTS_WORLD}) {
            D3DMATRIX m{};
            device->GetTransform(t, &m);
            EXPECT_EQ(std::memcmp(&m, &g_matIdentity, sizeof(m)), 0) << t;
        }
        const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {{D3DRS_ALPHABLENDENABLE, 0},
                                                               {D3DRS_ZENABLE, 0},
                                                               {D3DRS_LIGHTING, 0},
                                                               {D3DRS_FOGENABLE, 0},
                                                               {D3DRS_AMBIENT, 0xFFFFFFFF}};
        for (const auto& [state, value] : states) {
            // Starts at 1, so a query that failed would not pass for the expected 0.
            DWORD now = 1;
            device->GetRenderState(state, &now);
            EXPECT_EQ(now, value) << state;
        }
        for (DWORD stage : {0u, 1u}) {
            IDirect3DBaseTexture8* bound = nullptr;
            device->GetTexture(stage, &bound);
            EXPECT_EQ(bound, nullptr);
            DWORD op = 0;
            device->GetTextureStageState(stage, D3DTSS_COLOROP, &op);
            EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_DISABLE));
        }
    }
}

// What fails, the line it logs and whether a depth format was still found.
struct Failure {
    const char* name;
    // Runs after the wrapper has been put back to its normal state and before initShadows, so it
    // only has to make its own change.
    std::function<void(Shadows&)> arrange;
    const char* line;
};

TEST_F(Shadows, FailuresLeaveTheClientRunningWithCircleShadows) {
    // Three steps that can fail one after the other: choosing a target format, choosing a depth
    // format for it, and creating the texture. Each stops the projective part, while the circle
    // texture must be there all the same.
    const Failure failures[] = {
        {"no render-target format",
         [](Shadows& t) {
             t.askAdapterRefusing({D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5});
         },
         "There is no texture format supported by video card that can be used as render target for current "
         "display mode !\n"},
        {"no depth format",
         [](Shadows&) {
             // Not the display format: the chosen format has no depth format to go with it.
             g_D3DWrapper.m_DeviceType = D3DDEVTYPE_REF;
             g_D3DWrapper.m_PresentParams.AutoDepthStencilFormat = D3DFMT_UNKNOWN;
         },
         "There is no depth/stencil format supported by video card for current display mode !\n"},
        {"the texture refused by the device",
         [](Shadows& t) {
             // The adapter says yes to the display format, the device then refuses to make it.
             t.recreateDeviceRefusing({D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5});
         },
         "Failed to create projective shadow texture (rt) - projective shadows will not be available !\n"},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        // Each case starts from nothing, or the target made or refused in the case before would
        // decide the checks below.
        releaseShadows();
        releaseModelShadow(shadow);
        initModelShadow(shadow);
        if (probe) {
            probe->Release();
            probe = nullptr;
        }
        // Undoes what the case before changed in the wrapper, including the device type and the
        // depth format. It also replaces the pointer to the probe, which has just been released.
        useDevice(d3d);
        failure.arrange(*this);
        // A missing target is not an error of the start-up: the result is true and the failure is
        // found only in the log and in the null pointers.
        EXPECT_TRUE(initShadows());
        EXPECT_TRUE(contains(startupLog(), failure.line));
        EXPECT_EQ(g_ShadowResources.pRenderTexture, nullptr);
        EXPECT_EQ(g_ShadowResources.pRenderSurface, nullptr);
        EXPECT_EQ(g_ShadowResources.pDepthSurface, nullptr);
        EXPECT_NE(g_ShadowResources.pCircleTexture, nullptr);
        // The quality is not lowered to 1. This is why a creature at distance 20 casts nothing, as
        // it still falls in the silhouette range, while one at 40 gets its circle.
        EXPECT_EQ(g_iShadowQuality, 2);
        FakeTerrain::drawn.clear();
        render(20.0f);
        EXPECT_TRUE(FakeTerrain::drawn.empty()) << "near creatures cast nothing";
        EXPECT_EQ(caster.draws, 0);
        render(40.0f);
        ASSERT_EQ(FakeTerrain::drawn.size(), 1u);
        EXPECT_EQ(FakeTerrain::drawn[0], g_ShadowResources.pCircleTexture);
    }
}

TEST_F(Shadows, OldCardsKeepTheirQualityLimitAfterEveryRestore) {
    struct Row {
        BOOL voodoo;
        BOOL kyro;
        int before;
        int after;
        const char* line;
    };
    // A Voodoo card goes to 0 from either setting. A Kyro card is only capped at 1: from 2 it is
    // lowered and logged, from 1 it stays and nothing is logged.
    const Row rows[] = {{TRUE, FALSE, 2, 0, "Voodoo shadows quality applied - no shadows.\n"},
                        {TRUE, FALSE, 1, 0, "Voodoo shadows quality applied - no shadows.\n"},
                        {FALSE, TRUE, 2, 1, "Kyro shadows quality applied - circle shadows.\n"},
                        {FALSE, TRUE, 1, 1, nullptr},
                        {FALSE, FALSE, 2, 2, nullptr}};
    for (const Row& row : rows) {
        g_bOld3dfxCard = row.voodoo;
        g_bKyroCard = row.kyro;
        // Two rounds, with the quality raised again before each, as if the setting had been
        // changed in between. The limit must be applied on every creation and not only on the
        // first.
        for (int restore = 0; restore < 2; ++restore) {
            g_iShadowQuality = row.before;
            testing::internal::CaptureStderr();
            releaseProjectiveShadowResources();
            EXPECT_TRUE(createProjectiveShadowResources());
            const std::string log = testing::internal::GetCapturedStderr();
            EXPECT_EQ(g_iShadowQuality, row.after) << row.voodoo << row.kyro << row.before;
            EXPECT_EQ(contains(log, "shadows quality applied"), row.line != nullptr) << log;
            if (row.line) {
                EXPECT_TRUE(contains(log, row.line)) << log;
            }
        }
    }
}

TEST_F(Shadows, TwoDeviceLossesReleaseNothingTwice) {
    ASSERT_TRUE(initShadows());
    // Makes the creature's own vertex buffer before the loss, so the last part of the test draws
    // with a record that lived through it.
    render(20.0f);
    ASSERT_NE(shadow.pVertexBuffer, nullptr);
    // Taken while everything exists. Two fewer after the releases and the same number after each
    // creation mean that nothing was released twice or left behind.
    const size_t textures = backend().liveTextures();
    releaseProjectiveShadowResources();
    // The second call finds null pointers and zero handles and must leave it at that.
    releaseProjectiveShadowResources();
    EXPECT_EQ(g_ShadowResources.pRenderTexture, nullptr);
    EXPECT_EQ(g_ShadowResources.dwSavedBlock, 0u);
    EXPECT_EQ(backend().liveTextures(), textures - 2) << "the target and its depth surface";
    EXPECT_NE(g_ShadowResources.pCircleTexture, nullptr) << "a managed texture outlives the loss";
    createProjectiveShadowResources();
    EXPECT_EQ(backend().liveTextures(), textures);
    createProjectiveShadowResources(); // made again without a loss: nothing kept twice
    EXPECT_EQ(backend().liveTextures(), textures);
    FakeTerrain::drawn.clear();
    render(20.0f);
    ASSERT_EQ(FakeTerrain::drawn.size(), 1u);
    EXPECT_EQ(FakeTerrain::drawn[0], g_ShadowResources.pRenderTexture);
}

enum class Cast { None, Circle, Projective };

TEST_F(Shadows, QualityLightAndDistanceChooseTheShadow) {
    struct Row {
        int quality;
        D3DCOLOR light;
        float distance;
        Cast cast;
    };
    // Quality 1 draws a circle up to 50 units inclusive and ignores the light. Quality 2 draws a
    // silhouette below 30 units and a circle from 30 on, with nothing left at 60, and needs light
    // for both. The rows at 29.9 and 30, and at 50 and 50.5, hold the edges.
    const Row rows[] = {
        {0, kDayLight, 10, Cast::None},
        {1, kDayLight, 10, Cast::Circle},
        {1, 0, 10, Cast::Circle},
        {1, kDayLight, 50, Cast::Circle},
        {1, kDayLight, 50.5f, Cast::None},
        {2, kDayLight, 20, Cast::Projective},
        {2, kDayLight, 29.9f, Cast::Projective},
        {2, kDayLight, 30, Cast::Circle},
        {2, kDayLight, 40, Cast::Circle},
        {2, kDayLight, 60, Cast::None},
        {2, 0, 20, Cast::None},
        {2, 0, 40, Cast::None},
    };
    ASSERT_TRUE(initShadows());
    for (const Row& row : rows) {
        g_iShadowQuality = row.quality;
        FakeTerrain::light = row.light;
        FakeTerrain::drawn.clear();
        FakeTerrain::drawnLight.clear();
        caster.draws = 0;
        // A fresh record for each row. Otherwise the faces and the ground point of the row before
        // could be used again, and the result would depend on the order of the rows.
        releaseModelShadow(shadow);
        initModelShadow(shadow);
        render(row.distance);
        Cast cast = Cast::None;
        // The texture given to the terrain tells the kinds apart: the render target for a
        // silhouette, anything else counts as a circle. No draw means no shadow.
        if (!FakeTerrain::drawn.empty()) {
            cast =
                FakeTerrain::drawn[0] == g_ShadowResources.pRenderTexture ? Cast::Projective : Cast::Circle;
            // The shadow pass gets the terrain light value under projective quality, else -1.
            EXPECT_EQ(FakeTerrain::drawnLight[0], row.quality == 2 ? static_cast<int32_t>(row.light) : -1)
                << row.quality << " " << row.distance;
        }
        EXPECT_EQ(cast, row.cast) << row.quality << " " << std::hex << row.light << " " << row.distance;
        EXPECT_EQ(caster.draws, row.cast == Cast::Projective ? 1 : 0);
    }
}

TEST_F(Shadows, FacesAreCollectedAgainOnlyPastTheRootOfFive) {
    ASSERT_TRUE(initShadows());
    g_iShadowQuality = 1;
    render(10.0f);
    EXPECT_EQ(FakeTerrain::collects, 1);
    EXPECT_EQ(FakeTerrain::hint, 64) << "no faces before";
    EXPECT_FLOAT_EQ(FakeTerrain::scales[0], 0.5f) << "1 / size under circle quality";
    EXPECT_FLOAT_EQ(FakeTerrain::scales[1], 0.5f);
    EXPECT_FLOAT_EQ(FakeTerrain::radius, 5.0f) << "at least 5";
    EXPECT_FLOAT_EQ(FakeTerrain::point.x, 10.0f);
    EXPECT_FLOAT_EQ(FakeTerrain::point.y, 1.0f) << "the box's middle";
    IDirect3DVertexBuffer8* buffer = shadow.pVertexBuffer;
    render(10.0f);
    EXPECT_EQ(FakeTerrain::collects, 1) << "standing still";
    // One unit on: the same faces, the texture moved by half its width (scale 1 / size 2).
    render(11.0f);
    EXPECT_EQ(FakeTerrain::collects, 1);
    D3DMATRIX texture{};
    device->GetTransform(D3DTS_TEXTURE0, &texture);
    EXPECT_FLOAT_EQ(texture._11, 0.5f);
    // The 0.5 centres the texture on the collection point. One unit along x takes off 1 * 0.5, so
    // _31 goes from 0.5 to 0; z did not change and _32 stays at 0.5.
    EXPECT_FLOAT_EQ(texture._31, 0.0f);
    EXPECT_FLOAT_EQ(texture._32, 0.5f);
    placement.position = D3DXVECTOR3(12.0f, 0.0f, 1.0f); // exactly sqrt(5) away
    renderProjectiveShadow(caster, shadow, placement);
    // From (10, 0) the creature is 2 and 1 units away, squared 4 + 1 = 5. The limit itself still
    // keeps the old faces.
    EXPECT_EQ(FakeTerrain::collects, 1);
    FakeTerrain::faces = 7;
    // 2.3 squared is 5.29, past 5. The distance counts from the last collection at x = 10 and not
    // from the previous frame: from (12, 1) the step is barely more than one unit.
    render(12.3f);
    EXPECT_EQ(FakeTerrain::collects, 2) << "2.3 units on";
    EXPECT_EQ(FakeTerrain::hint, 4) << "the faces of the collection before";
    EXPECT_EQ(shadow.pVertexBuffer, buffer) << "the buffer is kept";
    EXPECT_FLOAT_EQ(shadow.vGroundPoint.x, 12.3f);
    device->GetTransform(D3DTS_TEXTURE0, &texture);
    // After a new collection the offset starts again from the centre.
    EXPECT_FLOAT_EQ(texture._31, 0.5f);
    // Landing where it stands: 2.3 units down collects again, 2 units do not.
    placement.position = D3DXVECTOR3(12.3f, -2.0f, 0.0f);
    // Height counts as well: 2 squared is 4 and keeps the faces, while 2.3 squared is 5.29 and
    // collects again.
    renderProjectiveShadow(caster, shadow, placement);
    EXPECT_EQ(FakeTerrain::collects, 2);
    placement.position.y = -2.3f;
    renderProjectiveShadow(caster, shadow, placement);
    EXPECT_EQ(FakeTerrain::collects, 3);
    // No faces: nothing drawn.
    FakeTerrain::faces = -1;
    // The jump from 12.3 to 20 forces a new collection, which now reports -1. The old faces must
    // not be drawn in its place.
    FakeTerrain::drawn.clear();
    render(20.0f);
    EXPECT_TRUE(FakeTerrain::drawn.empty());
}

// Follows one silhouette shadow through the back end's call log. Exactly three calls may reach it:
// the clear of the target, the caster into the target, and the ground faces onto the screen.
// States are compared as they were at each draw, not as they are at the end.
TEST_F(Shadows, OneSilhouettePassDrawsIntoTheTargetAndGivesEverythingBack) {
    ASSERT_TRUE(initShadows());
    // A view that cannot be taken for the identity or for the view from above, so finding it in
    // the ground draw proves that the pass gave it back. Lighting and depth test are switched on
    // for the same reason, since the pass turns both off.
    const D3DXMATRIX view(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    IDirect3DSurface8* backBuffer = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    const D3D8SurfaceRef screen = backBuffer->backendRef();
    const D3D8SurfaceRef target = g_ShadowResources.pRenderSurface->backendRef();
    placement.heading = 0.5f;
    // Drops the calls of the start-up, so the count of three below covers this shadow alone.
    backend().clearLog();
    testing::internal::CaptureStderr();
    // The scene is open before the shadow is drawn, as in a frame, so the change of render target
    // takes place inside it.
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    render(20.0f);
    device->EndScene();
    // An empty capture means that no call on the way reported an error.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::vector<const D3D8NullCall*> calls;
    // Clears and draws are kept in one list in their order. The pointers refer to the back end's
    // log, so it must not be cleared while they are in use.
    for (const D3D8NullCall& call : backend().calls()) {
        if (call.kind == D3D8NullCall::Kind::Clear || call.kind == D3D8NullCall::Kind::Draw) {
            calls.push_back(&call);
        }
    }
    ASSERT_EQ(calls.size(), 3u);
    // The target cleared to black with depth 1.
    EXPECT_EQ(calls[0]->kind, D3D8NullCall::Kind::Clear);
    EXPECT_EQ(calls[0]->clearFlags, static_cast<DWORD>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
    EXPECT_EQ(calls[0]->color, 0u);
    EXPECT_EQ(calls[0]->z, 1.0f);
    ASSERT_EQ(calls[0]->rects.size(), 1u);
    EXPECT_EQ(calls[0]->rects[0].right, 256);
    // The silhouette: into the target, unlit, untextured, seen from above, turned by the heading.
    const D3D8DrawState& pass = calls[1]->state;
    EXPECT_EQ(pass.renderTarget, target);
    EXPECT_EQ(pass.renderStates[D3DRS_LIGHTING], 0u);
    EXPECT_EQ(pass.renderStates[D3DRS_ZENABLE], 0u);
    EXPECT_EQ(pass.stageStates[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_DISABLE));
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, 0.5f);
    // Compared bit by bit, so the world matrix has to be the plain rotation by the heading,
    // without the creature's position in it.
    EXPECT_EQ(std::memcmp(&pass.transforms[D3DTS_WORLD], &turn, sizeof(D3DMATRIX)), 0);
    const D3DMATRIX& top = pass.transforms[D3DTS_VIEW];
    // With row vectors, _22 is what world height adds to the vertical of the picture and _32 what
    // world z adds. 0 and 1 mean that height vanishes and z points up in the texture.
    EXPECT_FLOAT_EQ(top._22, 0.0f) << "looking straight down";
    EXPECT_FLOAT_EQ(top._32, 1.0f);
    // The ground faces: on the screen again, with the caller's states and the texture matrix.
    const D3D8DrawState& ground = calls[2]->state;
    EXPECT_EQ(ground.renderTarget, screen);
    EXPECT_EQ(ground.renderStates[D3DRS_LIGHTING], 1u);
    EXPECT_EQ(std::memcmp(&ground.transforms[D3DTS_VIEW], &view, sizeof(D3DMATRIX)), 0);
    EXPECT_EQ(std::memcmp(&ground.transforms[D3DTS_WORLD], &g_matIdentity, sizeof(D3DMATRIX)), 0);
    EXPECT_FLOAT_EQ(ground.transforms[D3DTS_TEXTURE0]._31, 0.5f);
    // For a silhouette the texture spans the projected bounds times the shadow size, where a
    // circle goes by the size alone.
    EXPECT_FLOAT_EQ(ground.transforms[D3DTS_TEXTURE0]._11,
                    1.0f / (g_ShadowProjector.boundsSize.x * shadow.fSize));
    // The receivers were asked with the same two scales.
    EXPECT_FLOAT_EQ(FakeTerrain::scales[0], ground.transforms[D3DTS_TEXTURE0]._11);
    // Collection and drawing must agree on the scales, or the faces gathered would not match the
    // area the texture covers.
    EXPECT_FLOAT_EQ(FakeTerrain::scales[1], ground.transforms[D3DTS_TEXTURE0]._22);
    DWORD fvf = 0;
    device->GetVertexShader(&fvf);
    // The terrain hook set a format with one texture set, so this one was set after its draw.
    EXPECT_EQ(fvf, kFinalFvf);
    // GetBackBuffer added a reference, which has to go before the device is torn down.
    backBuffer->Release();
}

TEST_F(Shadows, ACircleShadowDrawsOnlyTheGround) {
    ASSERT_TRUE(initShadows());
    g_iShadowQuality = 1;
    IDirect3DSurface8* backBuffer = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    const D3D8SurfaceRef screen = backBuffer->backendRef();
    // Only the back end's own reference value is needed for the comparison, so the surface can be
    // released before drawing.
    backBuffer->Release();
    backend().clearLog();
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    render(10.0f);
    device->EndScene();
    // No clear and a single draw: a circle needs no change of render target, and the caster's
    // geometry is not asked for.
    EXPECT_TRUE(backend().callsOf(D3D8NullCall::Kind::Clear).empty());
    const std::vector<const D3D8NullCall*> draws = backend().callsOf(D3D8NullCall::Kind::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->state.renderTarget, screen);
    EXPECT_FLOAT_EQ(draws[0]->state.transforms[D3DTS_TEXTURE0]._11, 0.5f) << "one over the size";
    EXPECT_FLOAT_EQ(draws[0]->state.transforms[D3DTS_TEXTURE0]._22, 0.5f);
    EXPECT_EQ(std::memcmp(&draws[0]->state.transforms[D3DTS_WORLD], &g_matIdentity, sizeof(D3DMATRIX)), 0);
    EXPECT_EQ(caster.draws, 0);
    ASSERT_EQ(FakeTerrain::drawn.size(), 1u);
    EXPECT_EQ(FakeTerrain::drawn[0], g_ShadowResources.pCircleTexture);
}

TEST_F(Shadows, AFailedSwitchDrawsNoSilhouetteAndKeepsTheScreen) {
    ASSERT_TRUE(initShadows());
    // A depth surface smaller than the target: the device refuses the pair.
    g_ShadowResources.pDepthSurface->Release();
    // The small surface takes the place of the real one in the shared record, so releaseShadows
    // frees it in TearDown. Direct3D 8 wants a depth surface at least as large as the target, and
    // 64 is less than 256.
    g_ShadowResources.pDepthSurface = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(64, 64, D3DFMT_D24S8, D3DMULTISAMPLE_NONE,
                                                &g_ShadowResources.pDepthSurface),
              D3D_OK);
    IDirect3DSurface8* backBuffer = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    // AddRef returns the count with the new reference, so one less is the count before the call.
    // The reference from GetBackBuffer is still held and is part of the number.
    const ULONG references = backBuffer->AddRef() - 1;
    backBuffer->Release();
    backend().clearLog();
    testing::internal::CaptureStderr();
    render(20.0f);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(log, "HRESULT failed: 8876086Ch - D3DERR_INVALIDCALL\nMessage: RSUC: SRT\n")) << log;
    EXPECT_EQ(caster.draws, 0);
    // A clear after the failed switch would have wiped the screen, which is still the current
    // target.
    EXPECT_TRUE(backend().callsOf(D3D8NullCall::Kind::Clear).empty());
    IDirect3DSurface8* current = nullptr;
    device->GetRenderTarget(&current);
    EXPECT_EQ(current, backBuffer);
    current->Release();
    // The count is the same as before, so the surfaces fetched for switching back were released on
    // the failing path too. The two releases below match this AddRef and the GetBackBuffer above.
    EXPECT_EQ(backBuffer->AddRef() - 1, references) << "the kept surfaces were released";
    backBuffer->Release();
    backBuffer->Release();
}

TEST_F(Shadows, NothingWithoutTheTerrainOrASize) {
    ASSERT_TRUE(initShadows());
    // Without hooks the shadow ends before a vertex buffer is made for the creature, so the record
    // stays untouched.
    setShadowTerrainHooks({});
    render(20.0f);
    EXPECT_EQ(shadow.pVertexBuffer, nullptr);
    setShadowTerrainHooks({FakeTerrain::collect, FakeTerrain::render, FakeTerrain::lightValue});
    // The silhouette's scale is one over the bounds times the size. With an extent of 0 there is
    // no such number, so nothing may be drawn.
    caster.boxMax = caster.boxMin; // an empty box
    render(20.0f);
    EXPECT_TRUE(FakeTerrain::drawn.empty());
    // The other factor of that product. It is also the size releaseModelShadow leaves, so a
    // released record casts nothing until it is initialised again.
    shadow.fSize = 0.0f;
    // The box is made whole again, so the size alone is the reason that nothing is drawn.
    caster.boxMax = D3DXVECTOR3(0.5f, 2.0f, 0.5f);
    render(20.0f);
    EXPECT_TRUE(FakeTerrain::drawn.empty());
}

} // namespace
