// The music library's output opened ahead: the next open with the same device and rate takes it;
// another one closes it and opens its own.

#include "platform/music/MusicLibrary.h"
#include "platform/music/Bass.h"
#include "platform/openal/OpenALOutput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// This is the rate of every open that is meant to succeed here; a row with another rate tests what
// happens when the prepared output does not fit.
constexpr DWORD kLibraryRate = 44100;

} // namespace

TEST(MusicLibraryPrepare, OpenTakesTheOutputPreparedForItsDeviceAndRate) {
    // Only the first row matches the open below. The second differs in rate and the third in
    // device, so their prepared output has to be closed and a new one opened.
    struct Case {
        int preparedDevice;
        DWORD preparedRate;
    } cases[] = {{BASS_DEVICE_LOOPBACK, kLibraryRate},
                 {BASS_DEVICE_LOOPBACK, 22050},
                 {BASS_DEVICE_DEFAULT, kLibraryRate}};
    for (const Case& c : cases) {
        // Starting at -1 proves that a successful prepare writes BASS_OK itself.
        int error = -1;
        ASSERT_TRUE(CMusicLibrary::prepare(c.preparedDevice, c.preparedRate, &error));
        EXPECT_EQ(error, BASS_OK);
        EXPECT_TRUE(COpenALOutput::prepared());
        std::unique_ptr<CMusicLibrary> library =
            CMusicLibrary::open(BASS_DEVICE_LOOPBACK, kLibraryRate, &error);
        ASSERT_NE(library, nullptr);
        EXPECT_FALSE(COpenALOutput::prepared()) << "taken, or closed when it was prepared for another output";
        library->start();
        // 512 floats hold 256 stereo frames, the count passed to renderLoopback.
        std::vector<float> out(512);
        EXPECT_TRUE(library->renderLoopback(out.data(), 256));
    }
}

TEST(MusicLibraryPrepare, RefusesWhatOpenRefusesAndPreparesNothing) {
    struct Case {
        int device;
        DWORD rate;
        int error;
    } cases[] = {{5, kLibraryRate, BASS_ERROR_DEVICE},
                 {BASS_DEVICE_DEFAULT, 7999, BASS_ERROR_ILLPARAM},
                 {BASS_DEVICE_LOOPBACK, 192001, BASS_ERROR_ILLPARAM}};
    for (const Case& c : cases) {
        // Starting at BASS_OK makes a refusal that forgets to set the error fail the test.
        int error = BASS_OK;
        EXPECT_FALSE(CMusicLibrary::prepare(c.device, c.rate, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(COpenALOutput::prepared());
        EXPECT_EQ(CMusicLibrary::open(c.device, c.rate, &error), nullptr);
        EXPECT_EQ(error, c.error);
    }
}
