// The sky dome, the clouds and the sun on the null back end: the noise, the layer sizes, the format
// choices, a creation that fails half-way, the cloud steps, the recorded states and draws, the light,
// the messages and the release and re-creation on device loss.

#include "engine/MemFile.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "tests/world/SkyTestDevice.h"
#include "tools/demogen/DemoImages.h"
#include "world/AtmSkyDome.h"
#include "world/AtmSkyNoise.h"
#include "world/AtmSun.h"
#include "world/TriMesh.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Checks the cloud noise, the sky dome and the sun from outside: a typical test opens a device,
// runs one operation and reads the outcome from the device, the object's fields, the captured
// debug output or the back end's log of draws. The fixture gives short access to that log and to
// the bound surfaces, while failures are provoked through the adapter settings, altered archive
// entries or a counter of granted textures. Order matters: adapter settings go in before openNull,
// draws count only after beginScene, and sky objects are released before closeDevice, which fails
// the test if anything still holds the device.
constexpr float kPi = std::numbers::pi_v<float>;

// A null back end whose texture creation fails from the n-th texture on (counting from 0).
class FailingBackend : public D3D8NullBackend {
public:
    // The counter stays with the factory and is only pointed to, so a test can change the
    // allowance after the device is open. The factory must therefore outlive the back end.
    explicit FailingBackend(int* left) : m_left(left) {}
    D3D8Handle createTexture(const D3D8TextureDesc& desc) override {
        // Handle 0 reports the failure. The counter stays at 0, so later requests fail too until
        // the test sets it again.
        if (*m_left == 0) {
            return 0;
        }
        // With left = 2 two creations pass and the third fails. A negative count is not touched
        // and so never runs out.
        if (*m_left > 0) {
            --*m_left;
        }
        return D3D8NullBackend::createTexture(desc);
    }

private:
    int* m_left;
};

// Hands each back end it creates the address of the same counter, which links the test to a back
// end it does not create itself.
class FailingFactory : public D3D8NullBackendFactory {
public:
    std::unique_ptr<D3D8Backend> createBackend() override { return std::make_unique<FailingBackend>(&left); }
    int left = -1; // textures still granted; -1 for all
};

class SkyTest : public SkyDeviceTest {
protected:
    // The cast is to a reference, so on a device with another back end it throws std::bad_cast
    // instead of yielding null.
    D3D8NullBackend& backend() { return dynamic_cast<D3D8NullBackend&>(device->backend()); }

    // The pointers lead to recorded calls in the back end's log, so a test asks again after each
    // clearLog instead of keeping an older list.
    std::vector<const D3D8NullCall*> draws() { return backend().callsOf(D3D8NullCall::Kind::Draw); }

    // GetRenderTarget adds a reference, which is dropped at once so that the count stays as it
    // was. The result is borrowed and serves for comparing addresses only. A target must be bound,
    // since the pointer is used without a null test.
    IDirect3DSurface8* currentTarget() {
        IDirect3DSurface8* target = nullptr;
        device->GetRenderTarget(&target);
        target->Release();
        return target;
    }

    // Borrowed in the same way as in currentTarget; the two addresses are equal when the back
    // buffer is the bound target.
    IDirect3DSurface8* backBuffer() {
        IDirect3DSurface8* back = nullptr;
        device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
        back->Release();
        return back;
    }

    // Turns a missing texture into handle 0, so an expectation against a null texture compares
    // numbers and does not crash.
    static D3D8Handle handleOf(IDirect3DTexture8* texture) { return texture ? texture->backendTexture() : 0; }

    // Every texture and surface pointer of the clouds.
    static std::vector<const void*> cloudObjects(const SkyNoise& noise) {
        // Nine single pointers and eight for each layer, 33 with three layers. The saved target
        // and depth surface are among them because they too must be null again after a failure or
        // a release.
        std::vector<const void*> objects = {
            noise.sumTexture,   noise.spareTexture,      noise.cloudTexture,
            noise.sumSurface,   noise.spareSurface,      noise.cloudSurface,
            noise.depthSurface, noise.savedRenderTarget, noise.savedDepthSurface};
        for (int layer = 0; layer < kSkyLayers; ++layer) {
            // The casts give textures and surfaces one common type, which the braced list needs
            // for its element type to be deduced.
            for (const void* object : {static_cast<const void*>(noise.systemNoise[layer]),
                                       static_cast<const void*>(noise.noiseTexture[layer]),
                                       static_cast<const void*>(noise.currentTarget[layer]),
                                       static_cast<const void*>(noise.previousTarget[layer]),
                                       static_cast<const void*>(noise.fadeTarget[layer]),
                                       static_cast<const void*>(noise.currentSurface[layer]),
                                       static_cast<const void*>(noise.previousSurface[layer]),
                                       static_cast<const void*>(noise.fadeSurface[layer])}) {
                objects.push_back(object);
            }
        }
        return objects;
    }
};

// The expected direction in which the light travels, so the sun stands on the opposite side. Angle
// pi/2 without tilt gives (0, 0, -1): light coming from +z. Angle pi/3 with tilt pi/4 gives about
// (-0.5, 0.612, -0.866). The vector is not normalised, and its length exceeds 1 when both sines
// differ from 0.
D3DXVECTOR3 lightDirection(float angle, float tilt) {
    return {-std::cos(angle), std::sin(tilt) * std::sin(angle), -std::sin(angle)};
}

// A camera at eye looking along +z, with a 90-degree view.
void lookAlongZ(const D3DXVECTOR3& eye) {
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 at(eye.x, eye.y, eye.z + 1.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // The 90 degrees are the vertical angle; the ratio 4/3 matches the 800 x 600 device that
    // openNull makes.
    D3DXMatrixPerspectiveFovLH(&projection, kPi / 2.0f, 4.0f / 3.0f, 1.0f, 1000.0f);
    // Only the wrapper's copies are set, not the transforms of the device. openNull resets both to
    // identity, so this call has to come after it.
    g_D3DWrapper.m_matView = view;
    g_D3DWrapper.m_matProj = projection;
}

} // namespace

// By hand for n = 0: m is 0, so 0 - 771171059 becomes 3523796237 modulo 2^32. Bit 30 of that is
// set and the result is 255. The cases 57 and 58 are also the numbers that texels 128 and 129 of a
// layer use.
TEST(SkyNoiseValue, MatchesHandComputedValues) {
    struct Case {
        int n;
        int expected;
    };
    // m = n ^ (n << 13); bit 30 of m * (m * m * 15731 + 789221) - 771171059, all modulo 2^32.
    const Case cases[] = {{0, 255}, {1, 255}, {2, 0},       {3, 255}, {57, 0},
                          {58, 0},  {100, 0}, {12345, 255}, {-1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(skyNoiseValue(c.n), c.expected) << "n = " << c.n;
    }
}

// Init gets only the largest edge, 128; the smaller layers are a half and a quarter of it. The
// test goes through GetTexture for the kinds and then reads the texels back from the system-memory
// copy.
TEST_F(SkyTest, CreateMakesThreeLayersAndFillsTheirNoise) {
    openNull();
    SkyNoise noise;
    ASSERT_TRUE(noise.Init(&g_D3DWrapper, 128));
    ASSERT_EQ(noise.ready, 1);
    const int edges[] = {32, 64, 128};
    for (int layer = 0; layer < kSkyLayers; ++layer) {
        EXPECT_EQ(noise.layerWidth[layer], edges[layer]);
        EXPECT_EQ(noise.layerHeight[layer], edges[layer]);
        // Kinds 0 to 3 exist once for each layer. Kind 0 is a plain texture holding the noise; the
        // other three are drawn into and therefore need the render-target usage.
        for (int kind = 0; kind < 4; ++kind) {
            IDirect3DTexture8* texture = noise.GetTexture(kind, layer);
            ASSERT_NE(texture, nullptr) << "kind " << kind << " layer " << layer;
            D3DSURFACE_DESC desc{};
            texture->GetLevelDesc(0, &desc);
            EXPECT_EQ(desc.Width, static_cast<UINT>(edges[layer]));
            EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
            EXPECT_EQ(desc.Usage, kind == 0 ? 0u : D3DUSAGE_RENDERTARGET);
        }
        // Texel k of the layer holds the noise of (k mod 128) + 57 (k div 128).
        D3DLOCKED_RECT locked{};
        // The textures of the default pool made here are not lockable, so the noise is read from
        // systemNoise.
        ASSERT_EQ(noise.systemNoise[layer]->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        int wrong = 0;
        // In the layer of 32 texels, x = 0 and y = 4 give k = 128, hence the noise of 57, which is
        // 0: the texel must be 0. Texel 1 uses the noise of 1, which is 255, and must be
        // 0x00FFFFFF.
        for (int k = 0; k < edges[layer] * edges[layer]; ++k) {
            const int y = k / edges[layer];
            const int x = k % edges[layer];
            uint32_t texel = 0;
            // Rows are found through Pitch, which may be larger than four bytes times the width.
            // Copying the bytes avoids reading them through a pointer of another type.
            std::memcpy(&texel, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
            // Mismatches are counted, so a wrong layer gives one failure message instead of up to
            // 16384.
            wrong += texel != (skyNoiseValue(k % 128 + 57 * (k / 128)) ? 0x00FFFFFFu : 0u);
        }
        noise.systemNoise[layer]->UnlockRect(0);
        EXPECT_EQ(wrong, 0) << "layer " << layer;
    }
    // Kinds 4 to 6 exist once for all layers, so the layer argument is not looked at and even 99
    // is accepted.
    for (int kind = 4; kind <= 6; ++kind) {
        ASSERT_NE(noise.GetTexture(kind, 99), nullptr);
    }
    EXPECT_EQ(noise.GetTexture(6, 0), noise.cloudTexture);
    // For the kinds that belong to a layer the index does count: layer 3 is one past the end and
    // yields null, as does a kind outside 0 to 6.
    EXPECT_EQ(noise.GetTexture(7, 0), nullptr);
    EXPECT_EQ(noise.GetTexture(2, 3), nullptr);
    EXPECT_EQ(noise.GetTexture(-1, 0), nullptr);
    EXPECT_EQ(noise.cloudDesc.Width, 128u);
    // Creation must leave the caller's render target bound.
    EXPECT_EQ(currentTarget(), backBuffer());
    noise.Release();
}

// Walks down the order of preference: each pass expects the first format not yet refused, then
// refuses it for the next pass. With a 32-bit display the first pass gets X8R8G8B8, the second
// A8R8G8B8, and so on until none is left.
TEST_F(SkyTest, CloudFormatFollowsTheDisplayDepthDownToNone) {
    struct Case {
        D3DFORMAT display;
        std::vector<D3DFORMAT> order;
    };
    // A4R4G4B4 is never a render target of the stand-in, so it is refused in both orders.
    const Case cases[] = {
        {D3DFMT_X8R8G8B8, {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5}},
        {D3DFMT_R5G6B5, {D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5}},
    };
    for (const Case& c : cases) {
        // The refusals add up within one display format, so the list has to be emptied before the
        // next one starts.
        d3d8AdapterSettings() = savedSettings;
        // The bound is inclusive: the pass after the last format is the one in which nothing is
        // left to choose.
        for (size_t refused = 0; refused <= c.order.size(); ++refused) {
            SCOPED_TRACE(::testing::Message() << "display " << c.display << ", " << refused << " refused");
            openNull(c.display);
            SkyNoise noise;
            const std::string log = capturedLog([&] { noise.Init(&g_D3DWrapper, 128); });
            if (refused < c.order.size()) {
                EXPECT_EQ(noise.ready, 1);
                EXPECT_EQ(noise.cloudDesc.Format, c.order[refused]);
                D3DSURFACE_DESC desc{};
                // The noise textures must share the format of the cloud target, not just the
                // display's depth.
                noise.noiseTexture[0]->GetLevelDesc(0, &desc);
                EXPECT_EQ(desc.Format, c.order[refused]);
                d3d8AdapterSettings().refusedRenderTargetFormats.push_back(c.order[refused]);
            } else {
                // No format: no clouds, and the sky dome then draws nothing.
                EXPECT_EQ(noise.ready, 0);
                EXPECT_EQ(noise.GetTexture(6, 0), nullptr);
                EXPECT_NE(log.find("HRESULT failed: "), std::string::npos) << log;
                SkyDome dome;
                // The archive is complete, so the dome itself is fit to draw and the empty log can
                // only come from the missing cloud texture.
                ASSERT_TRUE(dome.Create(writeArchive(), &g_D3DWrapper));
                // Without an open scene no draw would count, and the expectation below would hold
                // for the wrong reason.
                beginScene();
                backend().clearLog();
                dome.Render(&g_D3DWrapper, {0, 0, 0}, noise.GetTexture(6, 0));
                EXPECT_TRUE(draws().empty());
                dome.Release();
            }
            noise.Release();
            closeDevice();
        }
    }
}

// Repeats Init with 0, 1, 2 and more textures granted, so that each creation in turn is the one
// that fails. The loop has no upper bound and ends at the first Init that succeeds.
TEST_F(SkyTest, CreateFailingHalfWayReleasesEverythingItMade) {
    auto factory = std::make_shared<FailingFactory>();
    d3d8SetBackendFactory(factory);
    for (int granted = 0;; ++granted) {
        SCOPED_TRACE(::testing::Message() << granted << " textures granted");
        // The device is opened with unlimited textures; the limit is set only afterwards, so the
        // failure falls inside Init.
        factory->left = -1;
        openNull();
        factory->left = granted;
        SkyNoise noise;
        const std::string log = capturedLog([&] { noise.Init(&g_D3DWrapper, 128); });
        if (noise.ready) {
            // Grants 0 to 10 at least must have failed before. A lower number would mean that the
            // loop had tested fewer points of failure than intended.
            EXPECT_GT(granted, 10); // every earlier grant failed somewhere inside
            noise.Release();
            closeDevice();
            break;
        }
        EXPECT_NE(log.find("HRESULT failed: "), std::string::npos) << log;
        for (const void* object : cloudObjects(noise)) {
            EXPECT_EQ(object, nullptr);
        }
        // A failure in the middle must also give back the render target, not just the memory.
        EXPECT_EQ(currentTarget(), backBuffer());
        noise.Animate(0.1f); // nothing happens without the textures
        noise.Release();
        closeDevice(); // fails the test when a resource is left alive
    }
}

// Layer 0 gets a short period so that it swaps on the fourth step while the others go on. The test
// follows the drift, the swap and the times, and ends by reading back the states set at the start.
TEST_F(SkyTest, AnimateDriftsSwapsAfterThePeriodAndRestoresTheCallersState) {
    openNull();
    beginScene();
    SkyNoise noise;
    noise.Init(&g_D3DWrapper, 128);
    ASSERT_EQ(noise.ready, 1);
    noise.period[0] = 0.25f;
    IDirect3DTexture8* first = noise.currentTarget[0];
    IDirect3DTexture8* second = noise.previousTarget[0];
    // These three values differ from the defaults of Direct3D, so finding them again at the end
    // shows that Animate restored the caller's states and did not merely reset them.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    for (int step = 1; step <= 3; ++step) {
        backend().clearLog();
        noise.Animate(0.1f);
        // Three cross-fades of two quads, the sum of three and the final quad.
        EXPECT_EQ(draws().size(), 10u);
        for (int layer = 0; layer < kSkyLayers; ++layer) {
            // At the starting wind angle each of these steps moves u by the layer's speed and
            // leaves v alone. Corners 0 and 3 move together, so the quad goes on spanning exactly
            // one texture width.
            EXPECT_NEAR(noise.composeQuad[layer][0].u, step * noise.speed[layer], 1e-6f);
            EXPECT_NEAR(noise.composeQuad[layer][3].u, 1.0f + step * noise.speed[layer], 1e-6f);
            EXPECT_FLOAT_EQ(noise.composeQuad[layer][3].v, 1.0f);
        }
    }
    // The third step ended at 0.3 but began at 0.2, below the period. The swap is decided on the
    // time reached before the step, so it has not happened yet.
    EXPECT_EQ(noise.currentTarget[0], first);
    backend().clearLog();
    noise.Animate(0.1f); // time 0.3 has passed the period 0.25: the layer swaps and is drawn again
    // The ten usual draws and one more, which fills the target of the swapped layer anew.
    EXPECT_EQ(draws().size(), 11u);
    EXPECT_EQ(noise.currentTarget[0], second);
    EXPECT_EQ(noise.previousTarget[0], first);
    // The swap sets the time back to 0 before the step of 0.1 is added. Layer 1 did not swap and
    // has gathered all four steps.
    EXPECT_FLOAT_EQ(noise.time[0], 0.1f);
    EXPECT_FLOAT_EQ(noise.time[1], 0.4f);

    // A quarter turn of the wind moves the whole speed from u to v. The old v is kept because only
    // the difference of this one step is wanted.
    noise.windAngle = kPi / 2.0f;
    const float before = noise.composeQuad[2][0].v;
    noise.Animate(0.1f);
    EXPECT_NEAR(noise.composeQuad[2][0].v - before, noise.speed[2], 1e-6f);

    DWORD value = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE));
    device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CW));
    device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_ADD));
    EXPECT_EQ(currentTarget(), backBuffer());
    noise.Release();
}

// Looks at the states recorded with each draw. The first six draws are the cross-fades, draws 6 to
// 8 build the sum and draw 9 subtracts a grey from it.
TEST_F(SkyTest, StepsBlendTheSumAndSubtractTheChosenGrey) {
    openNull();
    beginScene();
    SkyNoise noise;
    noise.Init(&g_D3DWrapper, 128);
    // The run without a chosen colour comes first, since SetCloudColor switches the final step
    // from the texture factor to the vertex colour.
    for (bool cloudValue : {false, true}) {
        SCOPED_TRACE(cloudValue);
        if (cloudValue) {
            // Only the lowest byte counts: 0xAA is spread over red, green and blue with full
            // alpha, while 0x12 and 0x34 are dropped.
            noise.SetCloudColor(0x1234AA);
            EXPECT_EQ(noise.cloudColor, 0xFFAAAAAAu);
            EXPECT_EQ(noise.finalQuad[2].color, 0xFFAAAAAAu);
        }
        backend().clearLog();
        // A step of zero length still draws everything, but no time passes and no layer swaps, so
        // the indices below are fixed.
        noise.Animate(0.0f);
        const auto calls = draws();
        ASSERT_EQ(calls.size(), 10u);
        // The blend gives source + target x source: 0.5 drawn over 0.5 becomes 0.75. The index 8 -
        // i turns draws 6, 7 and 8 into layers 2, 1 and 0.
        for (size_t i = 6; i < 9; ++i) { // the sum: layers 2, 1, 0 over the cleared kind-4 target
            const D3D8DrawState& s = calls[i]->state;
            EXPECT_EQ(s.renderStates[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(TRUE));
            EXPECT_EQ(s.renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
            EXPECT_EQ(s.renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_SRCCOLOR));
            EXPECT_EQ(s.textures[0].texture, handleOf(noise.fadeTarget[8 - i]));
            EXPECT_EQ(s.renderTargetWidth, 128u);
        }
        const D3D8DrawState& last = calls[9]->state;
        EXPECT_EQ(last.renderStates[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(FALSE));
        // The operation takes argument 2 from argument 1 and stops at 0. With the grey 0xAA, which
        // is 170, a channel of 200 becomes 30 and one of 100 becomes 0.
        EXPECT_EQ(last.stageStates[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_SUBTRACT));
        EXPECT_EQ(last.stageStates[0][D3DTSS_COLORARG2],
                  static_cast<DWORD>(cloudValue ? D3DTA_DIFFUSE : D3DTA_TFACTOR));
        if (!cloudValue) {
            EXPECT_EQ(last.renderStates[D3DRS_TEXTUREFACTOR], 0x00AAAAAAu);
        }
        EXPECT_EQ(last.textures[0].texture, handleOf(noise.sumTexture));
        EXPECT_EQ(last.renderTarget.texture, handleOf(noise.cloudTexture));
    }
    // Going back to a subtract colour must clear the flag and turn the quad white again, or the
    // earlier cloud colour would stay in its vertices.
    noise.SetSubtractColor(0x00101010);
    EXPECT_EQ(noise.cloudColorSet, 0);
    EXPECT_EQ(noise.subtractColor, 0x00101010u);
    EXPECT_EQ(noise.finalQuad[0].color, 0xFFFFFFFFu);
    noise.Release();
}

// Create reports a bad or missing entry in the log and still returns true; only a missing archive
// makes it return false. What was built must therefore be read from the members.
TEST_F(SkyTest, SkyDomeCreationMessages) {
    openNull();
    TriMesh oneSet;
    // This mesh is well formed and encodes without trouble. It is refused because the dome needs
    // two coordinate sets, one for the clouds and one for the gradient.
    oneSet.flags = TRIMESH_POSITIONS | TRIMESH_TEXCOORDS;
    oneSet.uvSetCount = 1;
    oneSet.triangleCount = 1;
    oneSet.positions.resize(3);
    oneSet.uvSets.resize(1, std::vector<D3DXVECTOR2>(3));
    CMemFile encoded;
    ASSERT_TRUE(oneSet.Encode(encoded));
    const std::vector<uint8_t> oneSetBytes(encoded.GetData(), encoded.GetData() + encoded.GetSize());
    const std::vector<uint8_t> refusedCount = {0x05, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::vector<uint8_t> notAPicture = {1, 2, 3, 4, 5};
    struct Case {
        const char* what;
        ArchiveEntries entries;
        const char* message;
        bool dome;
        bool gradient;
    };
    // The last two cases differ: without a gradient entry the vertex buffer is still built, but an
    // entry that is no picture leaves neither buffer nor texture.
    const Case cases[] = {
        {"everything there", skyArchiveEntries(), nullptr, true, true},
        {"no mesh", entriesWith("util_objects\\sky_mesh", nullptr),
         ":: error :: SKYDOME: mesh file not found !\n", false, false},
        {"a refused mesh", entriesWith("util_objects\\sky_mesh", &refusedCount),
         ":: error :: SKYDOME: failed to load sky mesh from archive !\n", false, false},
        {"a mesh of one coordinate set", entriesWith("util_objects\\sky_mesh", &oneSetBytes),
         ":: error :: SKYDOME: failed to load sky mesh from archive !\n", false, false},
        {"no gradient", entriesWith("util_textures\\sky_gradient", nullptr),
         ":: error :: SKYDOME: failed to load sky-gradient texture in archive !\n", true, false},
        {"a gradient that is no picture", entriesWith("util_textures\\sky_gradient", &notAPicture),
         "\nMessage: :: error :: SKYDOME: failed to create gradient texture !\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkyDome dome;
        // The fixture owns the archive and replaces it on each call, so this pointer holds only
        // until the next writeArchive.
        CArchiveFile* file = writeArchive(c.entries);
        std::string log = capturedLog([&] { EXPECT_TRUE(dome.Create(file, &g_D3DWrapper)); });
        if (c.message) {
            EXPECT_NE(log.find(c.message), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find(":: error ::"), std::string::npos) << log;
        }
        EXPECT_EQ(dome.vertexBuffer != nullptr, c.dome);
        EXPECT_EQ(dome.gradientTexture != nullptr, c.gradient);
        // The state blocks are recorded even when the mesh or the gradient fails.
        EXPECT_NE(dome.applyBlock, 0u);
        EXPECT_NE(dome.saveBlock, 0u);
        dome.Release();
    }
    SkyDome dome;
    EXPECT_FALSE(dome.Create(nullptr, &g_D3DWrapper));
}

TEST_F(SkyTest, SkyDomeDrawsAroundTheCentreWithBothTexturesAndGivesTheStatesBack) {
    openNull();
    beginScene();
    SkyDome dome;
    ASSERT_TRUE(dome.Create(writeArchive(), &g_D3DWrapper));
    ASSERT_EQ(dome.triangleCount, 360);
    IDirect3DTexture8* cloud = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cloud), D3D_OK);
    // Depth test and fog are set to the opposite of what the dome uses, so the values read back
    // afterwards show a real restoring.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    backend().clearLog();
    dome.Render(&g_D3DWrapper, {10.0f, 100.0f, -20.0f}, cloud);
    auto calls = draws();
    ASSERT_EQ(calls.size(), 1u);
    const D3D8DrawState& s = calls[0]->state;
    EXPECT_EQ(calls[0]->primitiveCount, 360u);
    EXPECT_EQ(calls[0]->fvf, kSkyDomeFvf);
    // The dome follows the centre fully in x and z, but of the height 100 only 25 reaches the
    // world matrix.
    EXPECT_FLOAT_EQ(s.transforms[D3DTS_WORLD].m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(s.transforms[D3DTS_WORLD].m[3][1], 25.0f);
    EXPECT_FLOAT_EQ(s.transforms[D3DTS_WORLD].m[3][2], -20.0f);
    EXPECT_EQ(s.textures[0].texture, handleOf(cloud));
    EXPECT_EQ(s.textures[1].texture, handleOf(dome.gradientTexture));
    EXPECT_EQ(s.renderStates[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_FALSE));
    EXPECT_EQ(s.renderStates[D3DRS_FOGENABLE], static_cast<DWORD>(TRUE));
    EXPECT_EQ(s.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CW));
    // Source + target x (1 - source) brightens without passing 1: 0.5 over 0.5 gives 0.75.
    EXPECT_EQ(s.renderStates[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(s.renderStates[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCCOLOR));
    EXPECT_EQ(s.stageStates[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE));
    // Clamping keeps the gradient from wrapping round and mixing its opposite edges.
    EXPECT_EQ(s.stageStates[1][D3DTSS_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_CLAMP));
    // The gradient reads the second coordinate set, which is why a mesh with a single set is
    // turned down.
    EXPECT_EQ(s.stageStates[1][D3DTSS_TEXCOORDINDEX], 1u);
    D3DMATRIX world{};
    device->GetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(std::memcmp(&world, &g_matIdentity, sizeof world), 0);
    DWORD value = 0;
    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DZB_TRUE));
    device->GetRenderState(D3DRS_FOGENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(FALSE));

    // Without a cloud texture nothing is drawn; without a gradient stage 1 is off.
    backend().clearLog();
    dome.Render(&g_D3DWrapper, {0, 0, 0}, nullptr);
    EXPECT_TRUE(draws().empty());
    // The pointer is cleared along with the reference, so that dome.Release does not drop the same
    // texture twice.
    dome.gradientTexture->Release();
    dome.gradientTexture = nullptr;
    dome.Render(&g_D3DWrapper, {0, 0, 0}, cloud);
    calls = draws();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->state.stageStates[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_DISABLE));

    // The vertices keep the colour of their building until SetColor rewrites them.
    BYTE* data = nullptr;
    ASSERT_EQ(dome.vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(reinterpret_cast<SkyDomeVertex*>(data)[7].color, 0xFFFFFFFFu);
    dome.vertexBuffer->Unlock();
    dome.SetColor(0xFF204060);
    ASSERT_EQ(dome.vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    // 1079 is 360 x 3 - 1, the last vertex with three to a triangle, so SetColor must have reached
    // the end of the buffer.
    EXPECT_EQ(reinterpret_cast<SkyDomeVertex*>(data)[1079].color, 0xFF204060u);
    dome.vertexBuffer->Unlock();
    EXPECT_EQ(dome.skyColor, 0xFF204060u);
    cloud->Release();
    dome.Release();
}

// The order is 32-bit ARGB, 16-bit ARGB, then the format of the picture itself. D3DFMT_UNKNOWN in
// a case means that no texture is expected. The sun is loaded first, and its failure ends the
// loading before the moon.
TEST_F(SkyTest, SunTexturesTakeTheFirstFormatTheAdapterTakes) {
    DemoImage opaque = skyGradientPicture(); // 24 bits: the adapter takes its own format
    const std::vector<uint8_t> opaqueSun = encodeTga(opaque);
    const std::vector<uint8_t> garbage = {9, 9, 9};
    struct Case {
        const char* what;
        std::vector<D3DFORMAT> refused;
        ArchiveEntries entries;
        D3DFORMAT sun;
        D3DFORMAT moon;
        const char* message;
    };
    // In the third case both ARGB formats are refused. The 24-bit sun still fits as X8R8G8B8,
    // while the moon keeps its usual picture and finds no format.
    const Case cases[] = {
        {"32-bit ARGB", {}, skyArchiveEntries(), D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, nullptr},
        {"16-bit ARGB", {D3DFMT_A8R8G8B8}, skyArchiveEntries(), D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4, nullptr},
        {"the picture's own format",
         {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4},
         entriesWith("util_textures\\sun", &opaqueSun),
         D3DFMT_X8R8G8B8,
         D3DFMT_UNKNOWN,
         ":: error :: MOON: failed to create texture !\n"},
        {"no sun: the moon is not tried",
         {},
         entriesWith("util_textures\\sun", nullptr),
         D3DFMT_UNKNOWN,
         D3DFMT_UNKNOWN,
         ":: error :: SUN: failed to load sun texture from archive !\n"},
        {"a sun that is no picture",
         {},
         entriesWith("util_textures\\sun", &garbage),
         D3DFMT_UNKNOWN,
         D3DFMT_UNKNOWN,
         ":: error :: SUN: failed to create texture !\n"},
        {"no moon",
         {},
         entriesWith("util_textures\\moon", nullptr),
         D3DFMT_A8R8G8B8,
         D3DFMT_UNKNOWN,
         ":: error :: MOON: failed to load moon texture from archive !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings are put back first, so that only the refusals of the present case apply.
        d3d8AdapterSettings() = savedSettings;
        d3d8AdapterSettings().refusedTextureFormats = c.refused;
        openNull();
        Sun sun;
        CArchiveFile* file = writeArchive(c.entries);
        const std::string log = capturedLog([&] { EXPECT_TRUE(sun.LoadTextures(file, &g_D3DWrapper)); });
        for (auto [texture, format] :
             {std::pair{sun.sunTexture, c.sun}, std::pair{sun.moonTexture, c.moon}}) {
            if (format == D3DFMT_UNKNOWN) {
                EXPECT_EQ(texture, nullptr);
                continue;
            }
            ASSERT_NE(texture, nullptr);
            D3DSURFACE_DESC desc{};
            texture->GetLevelDesc(0, &desc);
            EXPECT_EQ(desc.Format, format);
            EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
            // The edges 64, 32, 16, 8, 4, 2 and 1 make seven levels.
            EXPECT_EQ(texture->GetLevelCount(), 7u); // a full chain down from 64
        }
        if (c.message) {
            EXPECT_NE(log.find(c.message), std::string::npos) << log;
        }
        // A log with no moon message shows that the moon was skipped, not that it was tried and
        // failed.
        if (std::string(c.what) == "no sun: the moon is not tried") {
            EXPECT_EQ(log.find("MOON"), std::string::npos);
        }
        sun.Release();
        closeDevice();
    }
    openNull();
    Sun sun;
    // A missing archive or wrapper makes the call return false, unlike a missing picture, which is
    // only logged.
    EXPECT_FALSE(sun.LoadTextures(nullptr, &g_D3DWrapper));
    EXPECT_FALSE(sun.LoadTextures(writeArchive(), nullptr));
}

// Reads light 0 back from the device, so the values are checked where rendering would take them
// from. The angles include a negative one, for which the sine terms change sign.
TEST_F(SkyTest, UpdateLightSetsLightZeroFromBothAngles) {
    openNull();
    Sun sun;
    const float angles[][2] = {
        {0.0f, 0.0f}, {kPi / 2.0f, 0.0f}, {kPi / 3.0f, kPi / 4.0f}, {-kPi / 6.0f, 1.0f}};
    for (const auto& [angle, tilt] : angles) {
        sun.lightAngle = angle;
        sun.lightTilt = tilt;
        sun.UpdateLight(&g_D3DWrapper);
        D3DLIGHT8 light{};
        ASSERT_EQ(device->GetLight(0, &light), D3D_OK);
        const D3DXVECTOR3 expected = lightDirection(angle, tilt);
        EXPECT_FLOAT_EQ(light.Direction.x, expected.x);
        EXPECT_FLOAT_EQ(light.Direction.y, expected.y);
        EXPECT_FLOAT_EQ(light.Direction.z, expected.z);
        EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
        EXPECT_FLOAT_EQ(light.Diffuse.r, 1.0f);
        EXPECT_FLOAT_EQ(light.Range, D3DLIGHT_RANGE_MAX);
    }
}

// Runs the same view under different adapter abilities. Day and night differ in the texture alone;
// a missing source-colour blend changes both factors, and the old adapter loses stage 1.
TEST_F(SkyTest, SunDrawsWhereTheLightComesFromUnlessBehindTheView) {
    struct Case {
        const char* what;
        DWORD srcCaps;
        BOOL quirk;
        bool night;
        DWORD src;
        DWORD dest;
        DWORD stage1;
    };
    const Case cases[] = {
        {"by day", 0x1FFF, FALSE, false, D3DBLEND_SRCCOLOR, D3DBLEND_ONE, D3DTOP_MODULATE},
        {"at night", 0x1FFF, FALSE, true, D3DBLEND_SRCCOLOR, D3DBLEND_ONE, D3DTOP_MODULATE},
        {"without the source-colour blend", 0x1FFF & ~D3DPBLENDCAPS_SRCCOLOR, FALSE, false, D3DBLEND_ONE,
         D3DBLEND_INVSRCCOLOR, D3DTOP_MODULATE},
        {"on the old adapter", 0x1FFF, TRUE, false, D3DBLEND_SRCCOLOR, D3DBLEND_ONE, D3DTOP_DISABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both switches are set before the device and the state blocks exist. The caps are written
        // anew for each case, so they need no reset inside the loop.
        d3d8AdapterSettings().srcBlendCaps = c.srcCaps;
        g_bOld3dfxCard = c.quirk;
        openNull();
        beginScene();
        const D3DXVECTOR3 eye(0.0f, 5.0f, 0.0f);
        lookAlongZ(eye);
        Sun sun;
        ASSERT_TRUE(sun.LoadTextures(writeArchive(), &g_D3DWrapper));
        sun.lightAngle = kPi / 2.0f; // the light comes from +z: straight ahead
        sun.sunColor = 0x80FFEEDD;
        sun.UpdateLight(&g_D3DWrapper);
        // A value the sun does not use, placed here so that its return after the draw can be
        // recognised.
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678);
        backend().clearLog();
        sun.Render(&g_D3DWrapper, eye, {0.0f, 0.0f, 1.0f}, c.night);
        auto calls = draws();
        ASSERT_EQ(calls.size(), 1u);
        const D3D8DrawState& s = calls[0]->state;
        EXPECT_EQ(calls[0]->type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(calls[0]->primitiveCount, 2u);
        EXPECT_EQ(s.textures[0].texture, handleOf(c.night ? sun.moonTexture : sun.sunTexture));
        EXPECT_EQ(s.renderStates[D3DRS_SRCBLEND], c.src);
        EXPECT_EQ(s.renderStates[D3DRS_DESTBLEND], c.dest);
        // The alpha 0x80 of the sun colour is spread over red, green and blue. Stage 1 multiplies
        // by this factor, so 0x80 of 0xFF gives about half brightness, in a blend that uses no
        // alpha.
        EXPECT_EQ(s.renderStates[D3DRS_TEXTUREFACTOR], 0xFF808080u);
        EXPECT_EQ(s.renderStates[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_FALSE));
        EXPECT_EQ(s.stageStates[1][D3DTSS_COLOROP], c.stage1);
        EXPECT_EQ(s.stageStates[1][D3DTSS_COLORARG1], static_cast<DWORD>(D3DTA_TFACTOR));
        // Straight ahead is the middle of the 800 x 600 view; the square reaches 100 pixels each way.
        EXPECT_NEAR(sun.vertices[0].x, 300.0f, 0.01f);
        EXPECT_NEAR(sun.vertices[0].y, 200.0f, 0.01f);
        EXPECT_NEAR(sun.vertices[3].x, 500.0f, 0.01f);
        EXPECT_NEAR(sun.vertices[3].y, 400.0f, 0.01f);
        // The depth is compared bit by bit because it lies only 17 float steps below 1.0, too
        // close for a tolerance to tell apart.
        EXPECT_EQ(std::bit_cast<uint32_t>(sun.vertices[1].z), 0x3F7FFFEFu);
        EXPECT_EQ(sun.vertices[2].color, 0x80FFEEDDu);
        EXPECT_FLOAT_EQ(sun.vertices[2].v, 1.0f);
        DWORD value = 0;
        device->GetRenderState(D3DRS_TEXTUREFACTOR, &value);
        EXPECT_EQ(value, 0x12345678u); // the saved block gave the caller's value back

        // A light from behind the view hides the sun.
        sun.lightAngle = -kPi / 2.0f;
        sun.UpdateLight(&g_D3DWrapper);
        backend().clearLog();
        sun.Render(&g_D3DWrapper, eye, {0.0f, 0.0f, 1.0f}, c.night);
        EXPECT_TRUE(draws().empty());
        sun.Release();
        closeDevice();
    }
}

// Follows the order a device reset demands: state blocks and default-pool resources go first, then
// Reset, then both are made again. The vertex buffer and the pictures are in the managed pool and
// survive with their contents.
TEST_F(SkyTest, DeviceLossReleasesBlocksAndCloudTargetsAndKeepsManagedResources) {
    openNull();
    CArchiveFile* file = writeArchive();
    SkyNoise noise;
    Sun sun;
    SkyDome dome;
    noise.Init(&g_D3DWrapper, 128);
    ASSERT_TRUE(sun.LoadTextures(file, &g_D3DWrapper));
    ASSERT_TRUE(dome.Create(file, &g_D3DWrapper));
    // The addresses are kept to show afterwards that these are the same objects and not new ones.
    IDirect3DVertexBuffer8* buffer = dome.vertexBuffer;
    IDirect3DTexture8* gradient = dome.gradientTexture;
    IDirect3DTexture8* sunTexture = sun.sunTexture;

    dome.ReleaseStateBlocks();
    sun.ReleaseStateBlocks();
    noise.Release();
    EXPECT_EQ(dome.applyBlock + dome.saveBlock + sun.applyBlock + sun.saveBlock + noise.applyBlock +
                  noise.saveBlock,
              0u);
    for (const void* object : cloudObjects(noise)) {
        EXPECT_EQ(object, nullptr);
    }
    D3DPRESENT_PARAMETERS pp = testPresentParams();
    ASSERT_EQ(device->Reset(&pp), D3D_OK); // refused while default-pool resources are alive

    noise.Create();
    // The scene is opened only after Reset, and it is needed for the one draw that is counted at
    // the end.
    beginScene();
    dome.InitStateBlocks();
    sun.InitStateBlocks();
    EXPECT_EQ(noise.ready, 1);
    EXPECT_NE(noise.GetTexture(6, 0), nullptr);
    EXPECT_NE(dome.applyBlock, 0u);
    EXPECT_NE(sun.saveBlock, 0u);
    EXPECT_EQ(dome.vertexBuffer, buffer);
    EXPECT_EQ(dome.gradientTexture, gradient);
    EXPECT_EQ(sun.sunTexture, sunTexture);
    backend().clearLog();
    // The draw proves that the kept buffer and gradient work together with the new cloud texture
    // and state blocks.
    dome.Render(&g_D3DWrapper, {0, 0, 0}, noise.GetTexture(6, 0));
    EXPECT_EQ(draws().size(), 1u);
    dome.Release();
    sun.Release();
    noise.Release();
}

TEST_F(SkyTest, StateBlockRecordingFailuresAreLoggedWithTheirSource) {
    openNull();
    // Recording inside a recording fails to begin; the block that was open then ends normally.
    ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
    SkyDome dome;
    const std::string log = capturedLog([&] { dome.Create(writeArchive(), &g_D3DWrapper); });
    DWORD open = 0;
    // The outer recording is ended by the test, which then owns the block and has to delete it.
    ASSERT_EQ(device->EndStateBlock(&open), D3D_OK);
    device->DeleteStateBlock(open);
    EXPECT_NE(log.find("Failed to begin state block recording !\n"), std::string::npos) << log;
    // The failed recording must leave 0, the same value that stands for a released block.
    EXPECT_EQ(dome.applyBlock, 0u);
    dome.Release();
}
