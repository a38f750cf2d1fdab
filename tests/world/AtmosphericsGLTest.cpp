// The atmospherics' sky on the GL back end (Mesa's software rasteriser) with the demo's day: cleared to
// the weather's fog colour, the dome and the sun drawn as the frame draws them. At noon the sun stands
// bright where the light comes from; at midnight the moon stands there in a darker picture; near the
// horizon the sky is the fog colour.

#include "engine/DefaultStateBlock.h"
#include "platform/sys/SysClock.h"
#include "tests/world/SkyTestDevice.h"
#include "tools/weatherwriter/WeatherWriter.h"
#include "world/Atmospherics.h"

#include <cstring>
#include <numbers>

namespace {

constexpr UINT kSize = 256;
// Farther from the sun's centre than the half edge of its square (50 pixels at noon).
constexpr int kBeside = 70;

int brightness(D3DCOLOR colour) {
    return static_cast<int>(((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF));
}

struct SkyPicture {
    std::vector<D3DCOLOR> pixels;
    D3DCOLOR fog = 0;
    int sunX = 0;
    int sunY = 0;

    D3DCOLOR at(int x, int y) const { return pixels[static_cast<size_t>(y) * kSize + x]; }
    // The brightest pixel of the top quarter (the dome, high above the fogged horizon) away from the sun
    // or moon.
    int brightestHigh() const {
        int brightest = 0;
        for (int y = 0; y < static_cast<int>(kSize) / 4; ++y) {
            for (int x = 0; x < static_cast<int>(kSize); ++x) {
                if (std::abs(x - sunX) > kBeside || std::abs(y - sunY) > kBeside) {
                    brightest = std::max(brightest, brightness(at(x, y)));
                }
            }
        }
        return brightest;
    }
    double meanBrightness() const {
        double sum = 0.0;
        for (D3DCOLOR p : pixels) {
            sum += brightness(p);
        }
        return sum / static_cast<double>(pixels.size());
    }
};

class AtmosphericsGLTest : public SkyDeviceTest {
protected:
    void SetUp() override {
        openGL(kSize, kSize);
        CArchiveFile* file = writeArchive();
        atm.skyNoise.Init(&g_D3DWrapper, 32);
        ASSERT_TRUE(atm.sun.LoadTextures(file, &g_D3DWrapper));
        ASSERT_TRUE(atm.skyDome.Create(file, &g_D3DWrapper));
        Weather& weather = atm.weather;
        ASSERT_TRUE(weather.Init());
        setDemoWeather(weather);
        weather.worldSizeX = weather.worldSizeZ = 100.0f;
        weather.mapWidth = weather.mapHeight = 1;
        weather.mapPixels = {0xFF8CA0B4};
        weather.SetFogLimits(250.0f, 200.0f);
        recordDefaultStateBlock();
    }

    void TearDown() override {
        atm.Destroy();
        releaseDefaultStateBlock();
        SkyDeviceTest::TearDown();
    }

    // The frame at the hour, the camera at the player looking level towards where the light comes from;
    // the dome with the clouds of the sky noise, or with the texture given.
    SkyPicture Draw(int hour, IDirect3DTexture8* clouds = nullptr) {
        Weather& weather = atm.weather;
        weather.clock.SetTime(hour, 0, 0);
        weather.mapFade = WeatherMapFade();
        for (int frame = 0; frame < 3; ++frame) {
            weather.Update(50.0f, 50.0f);
            clock.advance(WeatherMapFade::kPeriod);
        }
        atm.Update(&g_D3DWrapper);
        const D3DXVECTOR3 eye(50.0f, 2.0f, 50.0f);
        const D3DXVECTOR3 toLight = -D3DXVECTOR3(atm.sun.light.Direction);
        D3DXVECTOR3 level(toLight.x, 0.0f, toLight.z);
        D3DXVec3Normalize(&level, &level);
        D3DXMATRIX view, projection;
        const D3DXVECTOR3 at = eye + level;
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, std::numbers::pi_v<float> / 2.0f, 1.0f, 1.0f, 1000.0f);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        g_D3DWrapper.m_matView = view;
        g_D3DWrapper.m_matProj = projection;
        device->GetViewport(&g_D3DWrapper.viewport);
        applyDefaultStateBlock();
        device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        device->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
        beginScene();
        SkyPicture picture;
        picture.fog = weather.output.fogColor | 0xFF000000;
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, picture.fog, 1.0f, 0),
                  D3D_OK);
        atm.skyDome.Render(&g_D3DWrapper, eye, clouds ? clouds : atm.skyNoise.GetTexture(6, 0));
        atm.sun.Render(&g_D3DWrapper, eye, level, weather.IsNight());
        device->EndScene();
        inScene = false;
        D3DXVECTOR3 screen;
        const D3DXVECTOR3 sun = eye + toLight * 100.0f;
        const D3DXMATRIX world(g_matIdentity);
        D3DXVec3Project(&screen, &sun, &g_D3DWrapper.viewport, &projection, &view, &world);
        picture.sunX = static_cast<int>(screen.x);
        picture.sunY = static_cast<int>(screen.y);
        picture.pixels = readBack(kSize, kSize);
        return picture;
    }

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

    // The colours of the dome's vertices, the same for all; 0 when they differ.
    D3DCOLOR DomeColour() {
        BYTE* data = nullptr;
        EXPECT_EQ(atm.skyDome.vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        const auto* vertices = reinterpret_cast<const SkyDomeVertex*>(data);
        D3DCOLOR colour = vertices[0].color;
        for (int i = 0; i < atm.skyDome.triangleCount * 3; ++i) {
            colour = vertices[i].color == colour ? colour : 0;
        }
        atm.skyDome.vertexBuffer->Unlock();
        return colour;
    }

    ManualClock clock;
    Atmospherics atm;
};

TEST_F(AtmosphericsGLTest, NoonShowsTheSunAndMidnightTheMoonInADarkerSky) {
    const SkyPicture noon = Draw(12);
    const SkyPicture night = Draw(0);
    for (const SkyPicture* p : {&noon, &night}) {
        ASSERT_GT(p->sunY, 0);
        ASSERT_LT(p->sunY, static_cast<int>(kSize) / 2 - kBeside) << "well above the horizon";
        ASSERT_LT(p->sunX + kBeside, static_cast<int>(kSize));
        const D3DCOLOR centre = p->at(p->sunX, p->sunY);
        const D3DCOLOR beside = p->at(p->sunX + kBeside, p->sunY);
        EXPECT_GT(brightness(centre), brightness(beside) + 60) << std::hex << centre << " " << beside;
        // Near the horizon, away from the sun, the sky is the fog colour.
        EXPECT_TRUE(colorNear(p->at(8, kSize / 2 - 2), p->fog, 16)) << std::hex << p->at(8, kSize / 2 - 2);
    }
    EXPECT_GE(brightness(noon.at(noon.sunX, noon.sunY)), 3 * 250);
    // The moon's picture in the night's bluish moon colour.
    const D3DCOLOR moon = night.at(night.sunX, night.sunY);
    EXPECT_GT(moon & 0xFF, (moon >> 16) & 0xFF);
    EXPECT_LT(night.meanBrightness(), 0.75 * noon.meanBrightness());
}

// The dome takes the sky colour of the hour (the fog colour, dimmed at night by the hour's fog
// percentage): under an overcast of white clouds its top, high above the fogged horizon, darkens at
// midnight with the rest of the sky.
TEST_F(AtmosphericsGLTest, TheDomeTakesTheSkyColourOfTheHour) {
    IDirect3DTexture8* overcast = createTexelTexture(device, 4, 4, std::vector<D3DCOLOR>(16, 0xFFFFFFFF));
    ASSERT_NE(overcast, nullptr);
    const SkyPicture noon = Draw(12, overcast);
    const D3DCOLOR noonSky = atm.weather.output.skyColor;
    EXPECT_EQ(DomeColour(), noonSky);
    const SkyPicture night = Draw(0, overcast);
    const D3DCOLOR nightSky = atm.weather.output.skyColor;
    EXPECT_EQ(DomeColour(), nightSky);
    overcast->Release();
    EXPECT_LT(brightness(nightSky), brightness(noonSky) / 2) << std::hex << nightSky << " " << noonSky;
    EXPECT_LT(night.brightestHigh(), noon.brightestHigh() * 2 / 3);
}

} // namespace
