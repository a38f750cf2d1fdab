/*
 * Drives the screenshot code against a real Direct3D 8 device and reads the written files back.
 * The fixture points the global directory and the notify callback at test-owned state, then a test
 * paints the back buffer with Clear, captures it and compares decoded pixels with the painted
 * colours. JPEG captures are compared within a tolerance because the format is lossy, while TGA
 * captures must match exactly. Both 32-bit and 16-bit back buffers are covered, along with failing
 * paths and a damaged JPEG. The painted rectangles and pixel offsets assume an 800 x 600 back
 * buffer.
 */
#include "engine/Screenshot.h"
#include "EngineTestDevice.h"
#include "engine/JpegImage.h"
#include "engine/TgaImage.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// Global because recordNote is a plain function with no context argument through which it could
// reach the fixture. SetUp empties it, so the notes of one test do not count in the next.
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
        // The trailing slash is needed because the file name is appended straight to the directory
        // text: with an empty directory, screenshotFileName gives the bare name.
        dir = scratch.path("shots") + "/";
        std::filesystem::create_directories(dir);
        std::snprintf(g_szScreenshotDir, sizeof(g_szScreenshotDir), "%s", dir.c_str());
    }
    // Undoes the two globals set in SetUp before the base class tears down, so no later test
    // reports into g_notes or writes to this scratch directory.
    void TearDown() override {
        setScreenshotNotify(nullptr);
        std::snprintf(g_szScreenshotDir, sizeof(g_szScreenshotDir), "\\");
        EngineDeviceTest::TearDown();
    }

    // Clears the back buffer: left half colour a, right half colour b (ARGB).
    void paintBackBuffer(uint32_t a, uint32_t b) {
        // D3DRECT holds x1, y1, x2, y2 with the right and bottom edges excluded, so column 399
        // belongs to the left half and column 400 to the right, without overlap.
        const D3DRECT left = {0, 0, 400, 600};
        const D3DRECT right = {400, 0, 800, 600};
        // A failed ASSERT returns from this helper alone; the calling test carries on with
        // whatever the back buffer then holds.
        ASSERT_EQ(device->Clear(1, &left, D3DCLEAR_TARGET, a, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->Clear(1, &right, D3DCLEAR_TARGET, b, 1.0f, 0), D3D_OK);
    }

    // Directory iteration has no defined order, so callers may rely on the count, or on files[0]
    // once the count is known to be 1.
    std::vector<std::string> shots() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            names.push_back(entry.path().string());
        }
        return names;
    }

    std::string dir;
};

// Takes three bytes in the order the caller names. For DIB rows the callers pass the expected
// values as B, G, R.
void expectNear(const uint8_t* rgb, int r, int g, int b, int tolerance, const char* what) {
    EXPECT_NEAR(rgb[0], r, tolerance) << what;
    EXPECT_NEAR(rgb[1], g, tolerance) << what;
    EXPECT_NEAR(rgb[2], b, tolerance) << what;
}

} // namespace

TEST(ScreenshotNameTest, MonthDayHourMinuteSecond) {
    std::tm time{};
    // The year is set but leaves no trace in the expected name.
    time.tm_year = 126;
    // tm_mon counts from 0, so 11 becomes "12" here and 0 becomes "01" below. The second set of
    // values also shows each part padded to two digits.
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
    // The name depends on the clock, so its length is checked instead: two-digit fields make it 18
    // characters at any time.
    EXPECT_EQ(files[0].size(), dir.size() + std::strlen("12_31_23_59_07.jpg"));
    // The loader allocates the pixels with new[]; the caller frees them with delete[].
    uint8_t* rgb = nullptr;
    int width = 0, height = 0;
    ASSERT_TRUE(LoadJpegRgb(files[0].c_str(), &rgb, &width, &height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // Row 300, column 100, three bytes a pixel: (300 * 800 + 100) * 3 = 720300. Both samples lie
    // far from the edge at column 400, where JPEG compression would mix the two colours.
    expectNear(rgb + (300 * 800 + 100) * 3, 0xFF, 0x80, 0x40, 3, "left half");
    expectNear(rgb + (300 * 800 + 700) * 3, 0x20, 0x80, 0xC0, 3, "right half");
    delete[] rgb;

    // A second press in the same second finds the file and writes nothing; no temporary is left.
    takeScreenshot();
    // Two files are allowed because the clock may pass into the next second between the calls,
    // which gives the second picture a name of its own.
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
    // The channels are shifted up with their low bits left at zero: 31 << 3 = 248 for red and
    // blue, 63 << 2 = 252 for green. White therefore comes out slightly below 255.
    expectNear(rgb + (10 * 800 + 10) * 3, 248, 252, 248, 4, "white");
    expectNear(rgb + (10 * 800 + 790) * 3, 248, 0, 0, 6, "red");
    delete[] rgb;
}

// In a window the display keeps the desktop's 32-bit mode while the back buffer holds 16 bits a pixel:
// the picture is read in the back buffer's own format (read as 32-bit pixels, its rows would end past
// the buffer).
TEST_F(ScreenshotTest, AWindowedSixteenBitBackBufferIsReadInItsOwnFormat) {
    // The device made by the base fixture goes first, since this test needs a windowed one and
    // stores it in the same members.
    releaseDevice();
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = testPresentParams(800, 600, D3DFMT_R5G6B5);
    pp.Windowed = TRUE;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                &device),
              D3D_OK);
    // takeScreenshot has no device parameter and works through this global, so it has to name the
    // new device before the call.
    g_pD3DDevice = device;
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(device->GetDisplayMode(&mode), D3D_OK);
    // A precondition of the test: were the desktop 16-bit as well, reading in the display's format
    // would give the same picture and prove nothing.
    ASSERT_NE(mode.Format, D3DFMT_R5G6B5) << "the desktop's mode";
    paintBackBuffer(0xFFFFFFFF, 0xFFFF0000);
    takeScreenshot();
    ASSERT_EQ(g_notes.size(), 1u);
    const std::vector<std::string> files = shots();
    ASSERT_EQ(files.size(), 1u);
    uint8_t* rgb = nullptr;
    int width = 0, height = 0;
    ASSERT_TRUE(LoadJpegRgb(files[0].c_str(), &rgb, &width, &height));
    expectNear(rgb + (10 * width + 10) * 3, 248, 252, 248, 4, "white");
    expectNear(rgb + (10 * width + 790) * 3, 248, 0, 0, 6, "red");
    delete[] rgb;
    const std::string path = scratch.path("windowed.tga");
    ASSERT_TRUE(writeBackBufferTga(device, path.c_str()));
    TgaImage image{};
    ASSERT_TRUE(readTgaFile(path.c_str(), &image));
    // The first pixel is the top left one, painted white. The TGA widens it to the full 255, where
    // the JPEG above holds about 248.
    EXPECT_EQ((std::array<uint8_t, 3>{image.pixels[0], image.pixels[1], image.pixels[2]}),
              (std::array<uint8_t, 3>{255, 255, 255}));
    delete[] image.pixels;
}

TEST_F(ScreenshotTest, FailuresWriteNothingAndSayNothingTaken) {
    std::snprintf(g_szScreenshotDir, sizeof(g_szScreenshotDir), "%s", scratch.path("no/such/dir/").c_str());
    takeScreenshot();
    EXPECT_TRUE(g_notes.empty()) << "the file could not be created";

    g_pD3DDevice = nullptr;
    takeScreenshot();
    EXPECT_TRUE(g_notes.empty());
    // Puts the fixture's device back before teardown runs.
    g_pD3DDevice = device;
}

// Clears the back buffer's top `height` rows in blocks of the size, each in its colour (ARGB) of
// colour(column, row).
template <typename Colour> void paintBlocks(IDirect3DDevice8* device, int size, int height, Colour colour) {
    for (int top = 0; top < height; top += size) {
        for (int left = 0; left < 800; left += size) {
            // The clip matters when the size does not divide 800 or the height; otherwise the last
            // block would reach beyond the area asked for.
            const D3DRECT rect = {left, top, std::min(left + size, 800), std::min(top + size, height)};
            ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, colour(left / size, top / size), 1.0f, 0),
                      D3D_OK);
        }
    }
}

// The TGA's B, G, R at a pixel, rows top-down.
const uint8_t* tgaPixel(const TgaImage& image, int x, int y) {
    // Valid for 24-bit images alone, hence the checks of bitsPerPixel before the pixel loops. The
    // cast makes the offset arithmetic run in size_t.
    return image.pixels + (static_cast<size_t>(y) * image.width + x) * 3;
}

TEST_F(ScreenshotTest, TheTgaHoldsTheBackBuffersExactColours) {
    // A colour of its own in each 10 x 10 block, the alpha varying too (the screen does not show it).
    const auto colour = [](int column, int row) {
        // There are 80 columns and 60 rows, so red reaches 237, green 236, and blue runs from 255
        // down to 117, all within a byte. Red alone tells the column and green the row, so a
        // shifted or flipped picture cannot match. The alpha can pass 255 and is masked.
        return static_cast<uint32_t>((column * 7 + row) & 0xFF) << 24 |
               static_cast<uint32_t>(column * 3) << 16 | static_cast<uint32_t>(row * 4) << 8 |
               static_cast<uint32_t>(255 - column - row);
    };
    paintBlocks(device, 10, 600, colour);
    const std::string path = scratch.path("shot.tga");
    ASSERT_TRUE(writeBackBufferTga(device, path.c_str()));
    TgaImage image{};
    ASSERT_TRUE(readTgaFile(path.c_str(), &image));
    EXPECT_EQ(image.width, 800);
    EXPECT_EQ(image.height, 600);
    ASSERT_EQ(image.bitsPerPixel, 24);
    const std::vector<uint8_t> file = readBytes(path);
    // A TGA header is 18 bytes long and its last byte, at index 17, is the image descriptor, where
    // bit 0x20 marks the top row as stored first.
    ASSERT_GE(file.size(), 18u);
    EXPECT_EQ(file[17], 0x20) << "rows top-down";
    // Mismatches are counted rather than expected one by one, so a broken writer gives one failure
    // instead of up to 480000.
    int wrong = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const uint32_t expected = colour(x / 10, y / 10);
            const uint8_t* bgr = tgaPixel(image, x, y);
            wrong += bgr[0] != (expected & 0xFF) || bgr[1] != ((expected >> 8) & 0xFF) ||
                     bgr[2] != ((expected >> 16) & 0xFF);
        }
    }
    EXPECT_EQ(wrong, 0);
    delete[] image.pixels;

    // Written again over the same name, with no temporary left beside it.
    paintBackBuffer(0xFF102030, 0xFF102030);
    ASSERT_TRUE(writeBackBufferTga(device, path.c_str()));
    ASSERT_TRUE(readTgaFile(path.c_str(), &image));
    // The last pixel's red was 79 * 3 = 237 in the first picture, so 0x10 shows that the new
    // picture reached the end of the file.
    EXPECT_EQ(tgaPixel(image, 799, 599)[2], 0x10);
    delete[] image.pixels;
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(ScreenshotTest, ASixteenBitBackBufferWidensEachChannelWithoutLoss) {
    createDevice(2048, D3DFMT_R5G6B5);
    // Every 16-bit value, one a pixel from the top left: the colour whose top bits it keeps.
    const auto colour = [](int x, int y) {
        // Moves the 5, 6 and 5 bits to the top of their bytes. For 0x8410 the parts are 16, 32 and
        // 16, which gives 0xFF808080.
        const uint32_t value = static_cast<uint32_t>(y * 800 + x) & 0xFFFF;
        return 0xFF000000u | (value >> 11) << 19 | ((value >> 5) & 0x3F) << 10 | (value & 0x1F) << 3;
    };
    // 65536 / 800 is 81 with a remainder, so 82 rows are needed. They hold 65600 pixels, and the
    // mask in colour makes the last 64 start again from 0.
    paintBlocks(device, 1, 65536 / 800 + 1, colour);
    const std::string path = scratch.path("shot16.tga");
    ASSERT_TRUE(writeBackBufferTga(device, path.c_str()));
    TgaImage image{};
    ASSERT_TRUE(readTgaFile(path.c_str(), &image));
    ASSERT_EQ(image.bitsPerPixel, 24);
    // One bit for each possible 24-bit colour, 2 MiB in all.
    std::vector<bool> seen(1 << 24);
    int distinct = 0;
    for (int at = 0; at < 65536; ++at) {
        const uint8_t* bgr = tgaPixel(image, at % 800, at / 800);
        const uint32_t value = bgr[0] | bgr[1] << 8 | bgr[2] << 16;
        distinct += seen[value] ? 0 : 1;
        seen[value] = true;
    }
    EXPECT_EQ(distinct, 65536) << "no two 16-bit colours become one";
    // White stays white, black black; pure red, green and blue reach full strength.
    const struct {
        // The 16-bit value, which is also the pixel's index, since the values were painted in
        // order from the top left.
        int x;
        std::array<uint8_t, 3> bgr;
    } rows[] = {{0xFFFF, {255, 255, 255}}, {0, {0, 0, 0}},        {0xF800, {0, 0, 255}},
                {0x07E0, {0, 255, 0}},     {0x001F, {255, 0, 0}}, {0x8410, {132, 130, 132}}};
    // The middle grey 0x8410 shows the rule: the top bits are repeated below. 16 becomes 16 << 3 |
    // 16 >> 2 = 132, and 32 becomes 32 << 2 | 32 >> 4 = 130.
    for (const auto& row : rows) {
        const uint8_t* bgr = tgaPixel(image, row.x % 800, row.x / 800);
        EXPECT_EQ((std::array<uint8_t, 3>{bgr[0], bgr[1], bgr[2]}), row.bgr) << std::hex << row.x;
    }
    delete[] image.pixels;
}

TEST_F(ScreenshotTest, ATgaThatCannotBeWrittenLeavesNothing) {
    const std::string path = scratch.path("no/such/dir/shot.tga");
    EXPECT_FALSE(writeBackBufferTga(device, path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    // A null device makes the call fail without leaving a file, even though this directory exists.
    EXPECT_FALSE(writeBackBufferTga(nullptr, scratch.path("none.tga").c_str()));
    EXPECT_FALSE(std::filesystem::exists(scratch.path("none.tga")));
    EXPECT_FALSE(writeBackBufferTga(device, ""));
}

TEST_F(ScreenshotTest, JpegDecoderSurvivesDamageAndKeepsDibRowsStraight) {
    // 6 x 2 picture (18 bytes a row, padded to 20 in a DIB): left half red, right half blue.
    std::vector<uint8_t> pixels(6 * 2 * 4, 0);
    // Bytes run B, G, R and one unused: pixel 2 sets byte 10, its red, and pixel 3 sets byte 12,
    // its blue.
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
        // The tolerance is wide because the whole picture fits inside one 8 x 8 JPEG block, where
        // the hard edge between red and blue disturbs its neighbours. Both rows have the same
        // colours, so their vertical order does not matter, but a row step of 18 instead of 20
        // would show in the second.
        expectNear(bits + y * 20, 0, 0, 255, 40, "B, G, R of red");
        expectNear(bits + y * 20 + 15, 255, 0, 0, 40, "B, G, R of blue");
    }
    DeleteObject(bitmap);
    DeleteDC(dc);

    std::vector<uint8_t> damaged = readBytes(path);
    // Half a file still starts like a JPEG, so decoding begins and fails midway. The output
    // pointer must then be null, leaving the caller nothing to free.
    damaged.resize(damaged.size() / 2);
    writeBytes(path, damaged);
    uint8_t* rgb = nullptr;
    int width = 0, height = 0;
    EXPECT_FALSE(LoadJpegRgb(path.c_str(), &rgb, &width, &height));
    EXPECT_EQ(rgb, nullptr);
    writeBytes(path, bytesOf("not a jpeg"));
    EXPECT_FALSE(LoadJpegRgb(path.c_str(), &rgb, &width, &height));
    EXPECT_FALSE(LoadJpegRgb(scratch.path("none.jpg").c_str(), &rgb, &width, &height));
    // The file at this path still holds the plain text written above, so there is no picture to
    // turn into a bitmap.
    EXPECT_EQ(LoadJpegToDib(path.c_str(), nullptr), nullptr);
}
