// The client's music streams through the real music module: a track from "music.dat", played by the
// client's track and stream code, rendered through the module's loopback output, is heard.

#include "engine/ArchiveFile.h"
#include "platform/music/Bass.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysModule.h"
#include "sound/AudioLibrary.h"
#include "sound/BackgroundMusic.h"
#include "sound/MusicTrack.h"
#include "sound/SoundSettings.h"
#include "tests/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// A file that cannot be opened gives an empty vector rather than an error, so the caller checks
// for that.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The largest distance from zero in either direction, so a negative swing counts as much as a
// positive one; no samples give 0.
float peakOf(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float v : samples) {
        peak = std::fmax(peak, std::fabs(v));
    }
    return peak;
}

} // namespace

TEST(MusicOutput, AnArchivedTrackIsAudible) {
    SoundScratchDir dir("music_output");
    WaveParams params;
    params.channels = 2;
    params.rate = 44100;
    params.frames = 44100;
    dir.write("tone.wav", makeWave(params));
    // Needs the lame encoder on the search path; without it the test fails here.
    std::string command = "lame --quiet -b 96 '" + dir.file("tone.wav") + "' '" + dir.file("tone.mp3") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<uint8_t> mp3 = readFile(dir.file("tone.mp3"));
    ASSERT_FALSE(mp3.empty());
    {
        // The block ends the writer's life before the archive is opened for reading further down.
        CArchiveFile writer;
        ASSERT_TRUE(writer.Create(dir.file("music.dat").c_str(), 0));
        writer.Append("Velkari_music_1.mp3", mp3.data(), static_cast<uint32_t>(mp3.size()));
        ASSERT_TRUE(writer.Finish());
    }
    std::filesystem::create_directories(dir.file("profiles/ext"));
    std::filesystem::copy_file(REAL_AUDIO_LIBRARY, dir.file("profiles/ext/libbass.so"));

    resetSoundSettings();
    ManualClock clock;
    ASSERT_TRUE(BindAudioLibrary(dir.path().c_str()));
    // The client opens the default output; the test opens the module's loopback output to listen.
    ASSERT_TRUE(g_AudioLibrary.BASS_Init(BASS_DEVICE_LOOPBACK, 44100, kMusicInitFlags, nullptr));
    ASSERT_TRUE(g_AudioLibrary.BASS_Start());
    // Loads the same path that was bound above, to reach a function the test looks up by name.
    // FreeLibrary at the end gives this extra handle back.
    HMODULE module = LoadLibrary(dir.file("profiles/ext/libbass.so").c_str());
    auto render = reinterpret_cast<BASS_RenderLoopback_t>(GetProcAddress(module, "BASS_RenderLoopback"));
    ASSERT_NE(render, nullptr);
    g_bMusicFromFiles = false;
    ASSERT_GE(g_MusicArchive.Open(dir.file("music.dat").c_str()), 0);
    {
        // Lives in its own block so that the track is gone before the archive is closed and the
        // library unbound.
        MusicTrack track;
        ASSERT_TRUE(track.Load("Velkari_music_1.mp3"));
        track.Start(0);
        clock.advance(10);
        EXPECT_GT(track.Update(), 900);
        // 4410 stereo frames, two floats each: a tenth of a second at 44100 Hz.
        std::vector<float> out(2 * 4410);
        ASSERT_TRUE(render(out.data(), 4410));
        EXPECT_GT(peakOf(out), 0.2f);

        track.Pause(true, 0); // paused: silence
        clock.advance(10);
        // With a fade time of 0 one Update after the pause has to be enough, so the very next
        // block rendered is already silent.
        track.Update();
        ASSERT_TRUE(render(out.data(), 4410));
        EXPECT_LT(peakOf(out), 0.01f);
    }
    g_MusicArchive.Close();
    FreeLibrary(module);
    // Stopping comes before unbinding, while the library's functions can still be called.
    stopAudioLibrary();
    UnbindAudioLibrary();
}
