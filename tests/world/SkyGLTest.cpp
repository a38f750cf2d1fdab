// The sky's pictures on the GL back end (Mesa's software rasteriser): the cloud texture against a
// composition of the layers computed here, the cross-fade, the dome over a cleared background, the
// sun and moon squares with their blends, fog in the frame's states, and the sun's light.

#include "engine/DefaultStateBlock.h"
#include "tests/world/SkyTestDevice.h"
#include "tools/demogen/DemoImages.h"
#include "world/AtmSkyDome.h"
#include "world/AtmSkyNoise.h"
#include "world/AtmSun.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A picture of one colour in the writers' TGA form.
std::vector<uint8_t> plainPicture(int width, int height, int channels, uint8_t r, uint8_t g, uint8_t b,
                                  uint8_t a = 255) {
    DemoImage image;
    image.width = width;
    image.height = height;
    image.channels = channels;
    for (int i = 0; i < width * height; ++i) {
        image.pixels.insert(image.pixels.end(), {b, g, r});
        if (channels == 4) {
            image.pixels.push_back(a);
        }
    }
    return encodeTga(image);
}

int channel(D3DCOLOR color, int shift) {
    return static_cast<int>((color >> shift) & 0xFF);
}

// The clouds as the steps make them, computed on the CPU: each layer's noise picture sampled
// bilinearly (wrapping) where the size x size quad's pixel centres fall, summed from layer 2 to
// layer 0 with sum = layer + sum x layer (each step kept at 8 bits, clamped at 1), less the grey 170.
std::vector<int> cpuClouds(int size) {
    std::vector<double> sum(static_cast<size_t>(size) * size, 0.0);
    for (int layer = kSkyLayers - 1; layer >= 0; --layer) {
        const int edge = size >> (kSkyLayers - 1 - layer);
        auto texel = [edge, size](int x, int y) {
            x = (x % edge + edge) % edge;
            y = (y % edge + edge) % edge;
            const int k = y * edge + x;
            return skyNoiseValue(k % size + 57 * (k / size)) / 255.0;
        };
        for (int j = 0; j < size; ++j) {
            for (int i = 0; i < size; ++i) {
                const double tx = (i + 0.5) * edge / size - 0.5;
                const double ty = (j + 0.5) * edge / size - 0.5;
                const int x0 = static_cast<int>(std::floor(tx));
                const int y0 = static_cast<int>(std::floor(ty));
                const double fx = tx - x0;
                const double fy = ty - y0;
                const double s = (1 - fy) * ((1 - fx) * texel(x0, y0) + fx * texel(x0 + 1, y0)) +
                                 fy * ((1 - fx) * texel(x0, y0 + 1) + fx * texel(x0 + 1, y0 + 1));
                double& d = sum[static_cast<size_t>(j) * size + i];
                d = std::round(std::min(1.0, s + d * s) * 255.0) / 255.0;
            }
        }
    }
    std::vector<int> clouds(sum.size());
    std::transform(sum.begin(), sum.end(), clouds.begin(),
                   [](double s) { return std::max(0, static_cast<int>(std::lround(s * 255.0)) - 170); });
    return clouds;
}

class SkyGLTest : public SkyDeviceTest {
protected:
    void TearDown() override {
        releaseDefaultStateBlock();
        SkyDeviceTest::TearDown();
    }

    void clear(D3DCOLOR color) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0), D3D_OK);
    }

    // The top left width x height pixels of the back buffer.
    std::vector<D3DCOLOR> readBack(UINT width, UINT height) {
        std::vector<D3DCOLOR> pixels(width * height);
        IDirect3DSurface8* back = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (UINT y = 0; y < height; ++y) {
            std::memcpy(pixels.data() + y * width, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch,
                        width * 4);
        }
        back->UnlockRect();
        back->Release();
        return pixels;
    }

    D3DCOLOR pixel(UINT x, UINT y, UINT width) { return readBack(width, y + 1)[y * width + x]; }

    // Draws the texture texel for texel over the back buffer's top left corner and reads it back.
    std::vector<D3DCOLOR> showTexture(IDirect3DTexture8* texture) {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_FOGENABLE, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTexture(0, texture);
        ScreenVertex quad[4];
        setScreenQuad(quad, -0.5f, -0.5f, desc.Width - 0.5f, desc.Height - 0.5f, 0.5f, 0xFFFFFFFF);
        device->SetVertexShader(kScreenVertexFvf);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
        device->SetTexture(0, nullptr);
        return readBack(desc.Width, desc.Height);
    }

    void clearSurface(SkyNoise& noise, IDirect3DSurface8* surface, D3DCOLOR color) {
        ASSERT_EQ(device->SetRenderTarget(surface, noise.depthSurface), D3D_OK);
        clear(color);
        ASSERT_EQ(device->SetRenderTarget(noise.savedRenderTarget, noise.savedDepthSurface), D3D_OK);
    }

    // The camera as the frame sets it, and the wrapper's copy for the sun's projection.
    void setCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& direction, const D3DXVECTOR3& up) {
        D3DXMATRIX view, projection;
        const D3DXVECTOR3 at = eye + direction;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, kPi / 2.0f, 1.0f, 1.0f, 1000.0f);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        g_D3DWrapper.m_matView = view;
        g_D3DWrapper.m_matProj = projection;
        device->GetViewport(&g_D3DWrapper.viewport);
    }

    // Range fog that starts far beyond the sky, in the given colour.
    void farFog(D3DCOLOR color) {
        const float start = 1000.0f;
        const float end = 2000.0f;
        device->SetRenderState(D3DRS_FOGCOLOR, color);
        device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        device->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
        device->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(start));
        device->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(end));
    }
};

} // namespace

TEST_F(SkyGLTest, CloudTextureIsTheSumOfTheLayersLessTheGrey) {
    openGL(128, 128);
    // In the frame's states fog is off while the clouds are drawn, whatever its colour.
    recordDefaultStateBlock();
    applyDefaultStateBlock();
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFF00FF00);
    SkyNoise noise;
    noise.Init(&g_D3DWrapper, 128);
    ASSERT_EQ(noise.ready, 1);
    std::fill(std::begin(noise.speed), std::end(noise.speed), 0.0f);
    beginScene();
    noise.Animate(0.0f);
    const std::vector<D3DCOLOR> builtIn = showTexture(noise.GetTexture(6, 0));
    const std::vector<int> expected = cpuClouds(128);
    int off = 0;
    int clouded = 0;
    int worst = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const int difference = std::abs(channel(builtIn[i], 16) - expected[i]);
        worst = std::max(worst, difference);
        off += difference > 2;
        clouded += expected[i] > 0;
        EXPECT_EQ(channel(builtIn[i], 16), channel(builtIn[i], 0));
    }
    EXPECT_EQ(off, 0) << "largest difference " << worst;
    EXPECT_GT(clouded, 128 * 128 / 4);
    EXPECT_LT(clouded, 128 * 128);

    // The cloud value 170 subtracts the same grey through the vertex colours.
    noise.SetCloudColor(170);
    noise.Animate(0.0f);
    const std::vector<D3DCOLOR> fromValue = showTexture(noise.GetTexture(6, 0));
    int unequal = 0;
    for (size_t i = 0; i < builtIn.size(); ++i) {
        unequal += std::abs(channel(fromValue[i], 8) - channel(builtIn[i], 8)) > 1;
    }
    EXPECT_EQ(unequal, 0);
    noise.Release();
}

TEST_F(SkyGLTest, CrossFadeWeighsThePreviousPictureByTheTimeLeft) {
    openGL(128, 128);
    SkyNoise noise;
    noise.Init(&g_D3DWrapper, 128);
    ASSERT_EQ(noise.ready, 1);
    beginScene();
    struct Case {
        D3DCOLOR previous;
        D3DCOLOR current;
        float time;
        int expected;
    };
    // Grey c = truncate((1 - time / period) x 255) for the previous picture, 255 - c for the current.
    const Case cases[] = {{0xFFFFFFFF, 0xFF000000, 2.5f, 127},
                          {0xFF000000, 0xFFFFFFFF, 2.5f, 128},
                          {0xFFFFFFFF, 0xFF000000, 0.0f, 255},
                          {0xFFFFFFFF, 0xFF000000, 4.0f, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        noise.time[0] = c.time;
        clearSurface(noise, noise.previousSurface[0], c.previous);
        clearSurface(noise, noise.currentSurface[0], c.current);
        noise.Animate(0.0f);
        const std::vector<D3DCOLOR> fade = showTexture(noise.GetTexture(3, 0));
        ASSERT_EQ(fade.size(), 32u * 32u);
        for (D3DCOLOR color : {fade.front(), fade[500], fade.back()}) {
            EXPECT_NEAR(channel(color, 8), c.expected, 2);
        }
    }
    noise.Release();
}

TEST_F(SkyGLTest, DomeAddsCloudTimesGradientOverTheBackground) {
    openGL(64, 64);
    const std::vector<uint8_t> gradient = plainPicture(8, 8, 3, 255, 128, 64);
    SkyDome dome;
    ASSERT_TRUE(
        dome.Create(writeArchive(entriesWith("util_textures\\sky_gradient", &gradient)), &g_D3DWrapper));
    IDirect3DTexture8* cloud = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(
                  device, plainPicture(4, 4, 4, 128, 128, 128).data(),
                  static_cast<UINT>(plainPicture(4, 4, 4, 128, 128, 128).size()), &cloud),
              D3D_OK);
    beginScene();
    farFog(0xFFFF0000);
    const D3DXVECTOR3 centre(5.0f, 50.0f, -3.0f);
    const D3DCOLOR background = 0xFF0000C8;

    // Looking up from the centre the dome fills the view: cloud x gradient + background x (1 - that).
    setCamera(centre, {0, 1, 0}, {0, 0, 1});
    clear(background);
    dome.Render(&g_D3DWrapper, centre, cloud);
    for (D3DCOLOR color : {pixel(32, 32, 64), pixel(2, 2, 64), pixel(61, 60, 64)}) {
        EXPECT_TRUE(colorNear(color, 0xFF8040CF, 3));
    }

    // Looking along the ground the wall stands from 75 below the centre: the view's lowest rows pass
    // under its rim.
    setCamera(centre, {1, 0, 0}, {0, 1, 0});
    clear(background);
    dome.Render(&g_D3DWrapper, centre, cloud);
    EXPECT_TRUE(colorNear(pixel(32, 32, 64), 0xFF8040CF, 3));
    EXPECT_TRUE(colorNear(pixel(32, 50, 64), 0xFF8040CF, 3));
    EXPECT_TRUE(colorNear(pixel(32, 62, 64), background, 0));

    // Without a cloud texture nothing is drawn.
    setCamera(centre, {0, 1, 0}, {0, 0, 1});
    clear(background);
    dome.Render(&g_D3DWrapper, centre, nullptr);
    EXPECT_TRUE(colorNear(pixel(32, 32, 64), background, 0));
    cloud->Release();
    dome.Release();
}

TEST_F(SkyGLTest, SunAndMoonAreSquaresAroundTheProjectedPoint) {
    struct Case {
        const char* what;
        DWORD srcCaps;
        bool night;
        D3DCOLOR sunColor;
        D3DCOLOR inside;
    };
    // Over a blue background: a white sun adds its square; the grey moon (128) adds 128 x 128 / 255;
    // without the source-colour blend the moon replaces half the background; the sun colour's alpha
    // darkens through the texture factor.
    const Case cases[] = {
        {"sun", 0x1FFF, false, 0xFFFFFFFF, 0xFFFFFFFF},
        {"moon", 0x1FFF, true, 0xFFFFFFFF, 0xFF4040FF},
        {"moon without the source-colour blend", 0x1FFF & ~D3DPBLENDCAPS_SRCCOLOR, true, 0xFFFFFFFF,
         0xFF8080FF},
        {"half-bright sun", 0x1FFF, false, 0x80FFFFFF, 0xFF4040FF},
    };
    const std::vector<uint8_t> sunBytes = plainPicture(8, 8, 4, 255, 255, 255);
    const std::vector<uint8_t> moonBytes = plainPicture(8, 8, 4, 128, 128, 128);
    ArchiveEntries entries = entriesWith("util_textures\\sun", &sunBytes);
    for (auto& [name, bytes] : entries) {
        if (name == "util_textures\\moon") {
            bytes = moonBytes;
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d3d8AdapterSettings().srcBlendCaps = c.srcCaps;
        openGL(64, 64);
        Sun sun;
        ASSERT_TRUE(sun.LoadTextures(writeArchive(entries), &g_D3DWrapper));
        beginScene();
        const D3DXVECTOR3 eye(0.0f, 2.0f, 0.0f);
        setCamera(eye, {0, 0, 1}, {0, 1, 0});
        sun.sunSize = 8.0f;
        sun.sunColor = c.sunColor;
        sun.lightAngle = kPi / 2.0f; // light from +z, straight ahead: the view's middle
        sun.UpdateLight(&g_D3DWrapper);
        clear(0xFF0000FF);
        sun.Render(&g_D3DWrapper, eye, {0, 0, 1}, c.night);
        for (UINT at : {25u, 32u, 38u}) {
            EXPECT_TRUE(colorNear(pixel(at, at, 64), c.inside, 2)) << at;
        }
        for (UINT at : {21u, 42u}) {
            EXPECT_TRUE(colorNear(pixel(at, at, 64), 0xFF0000FF, 0)) << at;
        }
        sun.Release();
        closeDevice();
    }
}

TEST_F(SkyGLTest, SunBehindTheViewAndFogInTheFramesStates) {
    openGL(64, 64);
    Sun sun;
    const std::vector<uint8_t> white = plainPicture(8, 8, 4, 255, 255, 255);
    ASSERT_TRUE(sun.LoadTextures(writeArchive(entriesWith("util_textures\\sun", &white)), &g_D3DWrapper));
    recordDefaultStateBlock();
    beginScene();
    const D3DXVECTOR3 eye(0.0f, 2.0f, 0.0f);
    setCamera(eye, {0, 0, 1}, {0, 1, 0});
    sun.sunSize = 8.0f;

    sun.lightAngle = -kPi / 2.0f; // the light comes from behind
    sun.UpdateLight(&g_D3DWrapper);
    clear(0xFF000000);
    sun.Render(&g_D3DWrapper, eye, {0, 0, 1}, false);
    EXPECT_TRUE(colorNear(pixel(32, 32, 64), 0xFF000000, 0));

    // The frame's states leave fog off when the sun draws: no fog colour on it.
    sun.lightAngle = kPi / 2.0f;
    sun.UpdateLight(&g_D3DWrapper);
    applyDefaultStateBlock();
    farFog(0xFF00FF00);
    clear(0xFF000000);
    sun.Render(&g_D3DWrapper, eye, {0, 0, 1}, false);
    EXPECT_TRUE(colorNear(pixel(32, 32, 64), 0xFFFFFFFF, 2));

    // A pretransformed vertex takes its fog factor from its specular alpha, as Direct3D does: the sun
    // has none, so with fog left on it would come out in the fog colour.
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    clear(0xFF000000);
    sun.Render(&g_D3DWrapper, eye, {0, 0, 1}, false);
    EXPECT_TRUE(colorNear(pixel(32, 32, 64), 0xFF00FF00, 2));
    sun.Release();
}

TEST_F(SkyGLTest, LightingNormalisesTheSunsLightDirection) {
    openGL(16, 16);
    Sun sun;
    sun.lightAngle = kPi / 2.0f;
    sun.lightTilt = kPi / 2.0f; // direction (0, 1, -1), of length sqrt 2
    sun.UpdateLight(&g_D3DWrapper);
    beginScene();
    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(&material);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0);
    device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTransform(D3DTS_WORLD, &g_matIdentity);
    device->SetTransform(D3DTS_VIEW, &g_matIdentity);
    device->SetTransform(D3DTS_PROJECTION, &g_matIdentity);
    clear(0xFF000000);
    // A quad over the whole view whose normal (0, 0, 1) meets the light at 45 degrees.
    const LitVertex quad[4] = {{-1, 1, 0.5f, 0, 0, 1, 0},
                               {1, 1, 0.5f, 0, 0, 1, 0},
                               {-1, -1, 0.5f, 0, 0, 1, 0},
                               {1, -1, 0.5f, 0, 0, 1, 0}};
    device->SetVertexShader(kLitVertexFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)), D3D_OK);
    const int lit = channel(pixel(8, 8, 16), 8);
    EXPECT_NEAR(lit, 180, 3); // cos 45 degrees of white; without normalising it would be 255
}
