#include "engine/Screenshot.h"
#include "EngineTestDevice.h"
#include "engine/JpegImage.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

std::vector<std::string> g_notes;
void recordNote(const char* text) {
    g_notes.push_back(text);
}

class ScreenshotTest : public EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        g_notes.clear();
        setScreenshotNotify(recordNote);
        dir = scratch.path("shots") + "/";
        std::filesystem::create_directories(dir);
        std::snprintf(g_szScreenshotDir, sizeof(g_szScreenshotDir), "%s", dir.c_str());
    }
    void TearDown() override {
        setScreenshotNotify(nullptr);
        std::snprintf(g_szScreenshotDir, sizeof(g_szScreenshotDir), "\\");
        EngineDeviceTest::TearDown();
    }

    // Clears the back buffer: left half colour a, right half colour b (ARGB).
    void paintBackBuffer(uint32_t a, uint32_t b) {
        const D3DRECT left = {0, 0, 400, 600};
        const D3DRECT right = {400, 0, 800, 600};
        ASSERT_EQ(device->Clear(1, &left, D3DCLEAR_TARGET, a, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->Clear(1, &right, D3DCLEAR_TARGET, b, 1.0f, 0), D3D_OK);
    }

    std::vector<std::string> shots() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            names.push_back(entry.path().string());
        }
        return names;
    }

    std::string dir;
};

void expectNear(const uint8_t* rgb, int r, int g, int b, int tolerance, const char* what) {
    EXPECT_NEAR(rgb[0], r, tolerance) << what;
    EXPECT_NEAR(rgb[1], g, tolerance) << what;
    EXPECT_NEAR(rgb[2], b, tolerance) << what;
}

} // namespace

TEST(ScreenshotNameTest, MonthDayHourMinuteSecond) {
    std::tm time{};
    time.tm_year = 126;
    time.tm_mon = 11;
    time.tm_mday = 31;
    time.tm_hour = 23;
    time.tm_min = 59;
    time.tm_sec = 7;
    EXPECT_EQ(screenshotFileName("C:\\game\\screenshots\\", time),
              "C:\\game\\screenshots\\12_31_23_59_07.jpg");
    time.tm_mon = 0;
    time.tm_mday = 2;
    time.tm_hour = 3;
    time.tm_min = 4;
    time.tm_sec = 5;
    EXPECT_EQ(screenshotFileName("", time), "01_02_03_04_05.jpg");
}

TEST_F(ScreenshotTest, ThirtyTwoBitBackBufferRoundTripsAtQualityHundred) {
    paintBackBuffer(0x00FF8040, 0xFF2080C0); // the fourth byte has no effect
    takeScreenshot();
    ASSERT_EQ(g_notes, std::vector<std::string>{"Screenshot taken\n"});
    const std::vector<std::string> files = shots();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].size(), dir.size() + std::strlen("12_31_23_59_07.jpg"));
    uint8_t* rgb = nullptr;
    int width = 0, height = 0;
    ASSERT_TRUE(LoadJpegRgb(files[0].c_str(), &rgb, &width, &height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    expectNear(rgb + (300 * 800 + 100) * 3, 0xFF, 0x80, 0x40, 3, "left half");
    expectNear(rgb + (300 * 800 + 700) * 3, 0x20, 0x80, 0xC0, 3, "right half");
    delete[] rgb;

    // A second press in the same second finds the file and writes nothing; no temporary is left.
    takeScreenshot();
    EXPECT_LE(shots().size(), 2u);
    for (const std::string& file : shots()) {
        EXPECT_EQ(file.find(".part"), std::string::npos);
    }
}

TEST_F(ScreenshotTest, SixteenBitBackBufferUsesPlainShifts) {
    createDevice(2048, D3DFMT_R5G6B5);
    paintBackBuffer(0xFFFFFFFF, 0xFFFF0000);
    takeScreenshot();
    ASSERT_EQ(g_notes.size(), 1u);
    const std::vector<std::string> files = shots();
    ASSERT_EQ(files.size(), 1u);
    uint8_t* rgb = nullptr;
    int width = 0, height = 0;
    ASSERT_TRUE(LoadJpegRgb(files[0].c_str(), &rgb, &width, &height));
    expectNear(rgb + (10 * 800 + 10) * 3, 248, 252, 248, 4, "white");
    expectNear(rgb + (10 * 800 + 790) * 3, 248, 0, 0, 6, "red");
    delete[] rgb;
}

TEST_F(ScreenshotTest, FailuresWriteNothingAndSayNothingTaken) {
    std::snprintf(g_szScreenshotDir, sizeof(g_szScreenshotDir), "%s", scratch.path("no/such/dir/").c_str());
    takeScreenshot();
    EXPECT_TRUE(g_notes.empty()) << "the file could not be created";

    g_pD3DDevice = nullptr;
    takeScreenshot();
    EXPECT_TRUE(g_notes.empty());
    g_pD3DDevice = device;
}

TEST_F(ScreenshotTest, JpegDecoderSurvivesDamageAndKeepsDibRowsStraight) {
    // 6 x 2 picture (18 bytes a row, padded to 20 in a DIB): left half red, right half blue.
    std::vector<uint8_t> pixels(6 * 2 * 4, 0);
    for (int i = 0; i < 12; ++i) {
        pixels[i * 4 + (i % 6 < 3 ? 2 : 0)] = 255;
    }
    const std::string path = scratch.path("splash.jpg");
    ASSERT_TRUE(SaveJpegFrom32(path.c_str(), 6, 2, pixels.data(), 24, 100));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = LoadJpegToDib(path.c_str(), dc);
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_GT(GetObjectA(bitmap, sizeof(info), &info), 0);
    EXPECT_EQ(info.bmWidth, 6);
    EXPECT_EQ(info.bmWidthBytes, 20);
    const auto* bits = static_cast<const uint8_t*>(info.bmBits);
    for (int y = 0; y < 2; ++y) {
        expectNear(bits + y * 20, 0, 0, 255, 40, "B, G, R of red");
        expectNear(bits + y * 20 + 15, 255, 0, 0, 40, "B, G, R of blue");
    }
    DeleteObject(bitmap);
    DeleteDC(dc);

    std::vector<uint8_t> damaged = readBytes(path);
    damaged.resize(damaged.size() / 2);
    writeBytes(path, damaged);
    uint8_t* rgb = nullptr;
    int width = 0, height = 0;
    EXPECT_FALSE(LoadJpegRgb(path.c_str(), &rgb, &width, &height));
    EXPECT_EQ(rgb, nullptr);
    writeBytes(path, bytesOf("not a jpeg"));
    EXPECT_FALSE(LoadJpegRgb(path.c_str(), &rgb, &width, &height));
    EXPECT_FALSE(LoadJpegRgb(scratch.path("none.jpg").c_str(), &rgb, &width, &height));
    EXPECT_EQ(LoadJpegToDib(path.c_str(), nullptr), nullptr);
}
