// The music module as the client meets it: copied into a game directory's "profiles/ext", loaded and
// bound by name, checked by version, then streaming MP3 made here with lame.

#include "platform/music/Bass.h"
#include "platform/sys/SysModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr DWORD kRate = 44100;
// 88323 samples, a bit over two seconds. The odd 123 keeps the length off a multiple of the 1152
// samples in an MP3 frame, so an exact length can be reported only if the encoder's delay and
// padding are trimmed.
constexpr DWORD kSamples = 2 * kRate + 123;
// The value BASS_StreamGetLength gives for a handle it does not know; as a length is unsigned,
// there is no negative value to signal failure.
constexpr DWORD kBadLength = 0xFFFFFFFF;

// The module's entry points as function pointers, filled by bindAll. The tests call the module
// through this table alone, so they depend on the exported names and not on linking against it.
struct Bass {
    BASS_GetVersion_t GetVersion;
    BASS_ErrorGetCode_t ErrorGetCode;
    BASS_Init_t Init;
    BASS_Start_t Start;
    BASS_Free_t Free;
    BASS_SetVolume_t SetVolume;
    BASS_GetVolume_t GetVolume;
    BASS_StreamCreateFile_t StreamCreateFile;
    BASS_StreamFree_t StreamFree;
    BASS_StreamGetLength_t StreamGetLength;
    BASS_ChannelBytes2Seconds_t ChannelBytes2Seconds;
    BASS_StreamPlay_t StreamPlay;
    BASS_ChannelPause_t ChannelPause;
    BASS_ChannelSetAttributes_t ChannelSetAttributes;
    BASS_ChannelGetAttributes_t ChannelGetAttributes;
    BASS_ChannelGetPosition_t ChannelGetPosition;
    BASS_ChannelIsActive_t ChannelIsActive;
    BASS_ChannelSetFX_t ChannelSetFX;
    BASS_ChannelRemoveFX_t ChannelRemoveFX;
    BASS_RenderLoopback_t RenderLoopback;
};

// A missing name stores null in *function and returns false, so the caller can both test the
// result and see which pointer stayed empty.
template <typename F> bool bind(HMODULE module, const char* name, F* function) {
    *function = reinterpret_cast<F>(GetProcAddress(module, name));
    return *function != nullptr;
}

// The && chain stops at the first name that is missing and leaves the later pointers as they were.
// Callers therefore pass a zeroed table and use it only after a true result.
bool bindAll(HMODULE module, Bass* b) {
    return bind(module, "BASS_GetVersion", &b->GetVersion) &&
           bind(module, "BASS_ErrorGetCode", &b->ErrorGetCode) && bind(module, "BASS_Init", &b->Init) &&
           bind(module, "BASS_Start", &b->Start) && bind(module, "BASS_Free", &b->Free) &&
           bind(module, "BASS_SetVolume", &b->SetVolume) && bind(module, "BASS_GetVolume", &b->GetVolume) &&
           bind(module, "BASS_StreamCreateFile", &b->StreamCreateFile) &&
           bind(module, "BASS_StreamFree", &b->StreamFree) &&
           bind(module, "BASS_StreamGetLength", &b->StreamGetLength) &&
           bind(module, "BASS_ChannelBytes2Seconds", &b->ChannelBytes2Seconds) &&
           bind(module, "BASS_StreamPlay", &b->StreamPlay) &&
           bind(module, "BASS_ChannelPause", &b->ChannelPause) &&
           bind(module, "BASS_ChannelSetAttributes", &b->ChannelSetAttributes) &&
           bind(module, "BASS_ChannelGetAttributes", &b->ChannelGetAttributes) &&
           bind(module, "BASS_ChannelGetPosition", &b->ChannelGetPosition) &&
           bind(module, "BASS_ChannelIsActive", &b->ChannelIsActive) &&
           bind(module, "BASS_ChannelSetFX", &b->ChannelSetFX) &&
           bind(module, "BASS_ChannelRemoveFX", &b->ChannelRemoveFX) &&
           bind(module, "BASS_RenderLoopback", &b->RenderLoopback);
}

// Appends the low bytes of value, lowest first, whatever the byte order of the machine. For
// example 44100 is 0xAC44, so four bytes come out as 44 AC 00 00 and two bytes as 44 AC.
void putLe(std::vector<BYTE>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<BYTE>((value >> (8 * i)) & 0xFF));
    }
}

// A mono 16-bit WAVE file of a 441 Hz tone.
std::vector<BYTE> toneWave(DWORD samples) {
    std::vector<BYTE> w;
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and
    // 8 of the data chunk's header make 36, then two bytes for each sample.
    putLe(w, 36 + samples * 2, 4);
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(w, 16, 4);
    // The format chunk in order: PCM, one channel, samples per second, bytes per second (88200),
    // bytes per sample frame and bits per sample. The order and widths are fixed by the format.
    putLe(w, 1, 2);
    putLe(w, 1, 2);
    putLe(w, kRate, 4);
    putLe(w, kRate * 2, 4);
    putLe(w, 2, 2);
    putLe(w, 16, 2);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    putLe(w, samples * 2, 4);
    for (DWORD i = 0; i < samples; ++i) {
        // At 44100 Hz one period of 441 Hz is exactly 100 samples. The peak of 12000 out of 32768
        // gives an RMS near 0.26, well above the 0.1 that the tests take as audible.
        auto s = static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * 441.0 * i / kRate));
        putLe(w, static_cast<uint16_t>(s), 2);
    }
    return w;
}

void writeFile(const fs::path& path, const std::vector<BYTE>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector and no error, which is why the suite's setup
// checks the size of what it read.
std::vector<BYTE> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Root mean square of one channel of interleaved stereo: it starts at the channel's index, 0 for
// left and 1 for right, and steps over the other one. The sum is divided by the number of frames,
// so the input needs at least one frame.
double rms(const std::vector<float>& stereo, int channel) {
    double sum = 0.0;
    for (size_t i = channel; i < stereo.size(); i += 2) {
        sum += double(stereo[i]) * stereo[i];
    }
    return std::sqrt(sum / (stereo.size() / 2));
}

// A game directory with the module in "profiles/ext", and the MP3 fixture made once with lame.
class MusicModule : public ::testing::Test {
protected:
    // Runs once for the suite, and each step needs the one before: the directories, the module's
    // copy, the wave, the MP3 made from it, then loading and binding. A failed ASSERT returns from
    // here at once, leaving s_module null when it comes before the load.
    static void SetUpTestSuite() {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        s_dir = fs::temp_directory_path() / ("vr-music-" + std::to_string(::getpid()));
        fs::create_directories(s_dir / "profiles" / "ext");
        fs::create_directories(s_dir / "music");
        fs::copy_file(VR_MUSIC_MODULE, s_dir / "profiles" / "ext" / BASS_MODULE_FILE,
                      fs::copy_options::overwrite_existing);
        writeFile(s_dir / "tone.wav", toneWave(kSamples));
        std::string command = "lame --quiet -b 96 '" + (s_dir / "tone.wav").string() + "' '" +
                              (s_dir / "music" / "Velkari_music_1.mp3").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << "lame is needed to make the MP3 fixture";
        s_mp3 = readFile(s_dir / "music" / "Velkari_music_1.mp3");
        ASSERT_GT(s_mp3.size(), 1000u);
        // The path has backslashes and an upper-case "PROFILES", while the directory was made as
        // "profiles". LoadLibrary has to resolve both differences to find the file on a
        // case-sensitive file system.
        std::string path = s_dir.string() + "\\PROFILES\\ext\\" + BASS_MODULE_FILE;
        s_module = LoadLibrary(path.c_str());
        ASSERT_NE(s_module, nullptr);
        ASSERT_TRUE(bindAll(s_module, &s_bass));
    }
    // The module is unloaded before its directory is deleted. The handle is null when setup ended
    // early, and the directory is removed in either case.
    static void TearDownTestSuite() {
        if (s_module) {
            FreeLibrary(s_module);
            s_module = nullptr;
        }
        fs::remove_all(s_dir);
    }
    // Each test starts with a fresh, started loopback output, so volume, streams and play state do
    // not carry over from the test before.
    void SetUp() override {
        ASSERT_TRUE(s_module);
        ASSERT_TRUE(s_bass.Init(BASS_DEVICE_LOOPBACK, kRate, 0x00320030, nullptr));
        ASSERT_TRUE(s_bass.Start());
    }
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the module may not be
    // loaded here. The result of Free is ignored because a test may have freed the output already.
    void TearDown() override {
        if (s_module) {
            s_bass.Free();
        }
    }

    // Opens a stream on bytes in memory, from offset 0 over their full size, and returns 0 on
    // failure. Each caller keeps its vector alive for as long as it uses the stream.
    HSTREAM fromMemory(const std::vector<BYTE>& bytes) {
        return s_bass.StreamCreateFile(TRUE, bytes.data(), 0, static_cast<DWORD>(bytes.size()), 0x20000);
    }
    // Pulls the given number of stereo frames, two floats each, from the loopback output. The
    // tests move playback on by rendering, so kRate / 2 frames stand for half a second of sound
    // without any waiting.
    std::vector<float> render(DWORD frames) {
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_TRUE(s_bass.RenderLoopback(out.data(), frames));
        return out;
    }

    // Shared by all tests of the suite, so that encoding the MP3 and loading the module happen
    // once; only the output is made anew for each test.
    static fs::path s_dir;
    static std::vector<BYTE> s_mp3;
    static HMODULE s_module;
    static Bass s_bass;
};

fs::path MusicModule::s_dir;
std::vector<BYTE> MusicModule::s_mp3;
HMODULE MusicModule::s_module = nullptr;
Bass MusicModule::s_bass{};

} // namespace

TEST_F(MusicModule, ReportsTheVersionTheClientRequires) {
    EXPECT_EQ(s_bass.GetVersion(), BASS_VERSION);
    // The literal pins the number itself, so a change to BASS_VERSION that both sides would follow
    // is still noticed.
    EXPECT_EQ(s_bass.GetVersion(), 0x00030001u);
}

// Does not use the fixture, as it loads a module of its own and needs neither the MP3 nor an
// output.
TEST(MusicModuleLoading, AnotherVersionIsFoundAndRefusedAndAMissingModuleLeavesMusicOff) {
    HMODULE other = LoadLibrary(VR_MUSIC_OTHER_MODULE);
    ASSERT_NE(other, nullptr);
    BASS_GetVersion_t getVersion = nullptr;
    ASSERT_TRUE(bind(other, "BASS_GetVersion", &getVersion));
    EXPECT_NE(getVersion(), BASS_VERSION) << "the client refuses this module";
    EXPECT_EQ(GetProcAddress(other, "BASS_NoSuchEntry"), nullptr);
    EXPECT_EQ(GetProcAddress(other, "bassModuleVersion"), nullptr)
        << "only the BASS_ entry points are exported";
    EXPECT_TRUE(FreeLibrary(other));

    // A missing file, a null module and freeing a null handle each answer with an ordinary failure
    // value, so a client without the module can go on without music.
    EXPECT_EQ(LoadLibrary("/nonexistent/profiles\\ext\\libbass.so"), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "BASS_GetVersion"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST_F(MusicModule, Mp3FromMemoryAndFromFileDecodesToItsExactLength) {
    HSTREAM memory = fromMemory(s_mp3);
    ASSERT_NE(memory, 0u) << s_bass.ErrorGetCode();
    // Lengths are in bytes of decoded 16-bit mono: 88323 samples give 176646 bytes, which the next
    // check turns into about 2.0028 seconds.
    EXPECT_EQ(s_bass.StreamGetLength(memory), kSamples * 2);
    EXPECT_NEAR(s_bass.ChannelBytes2Seconds(memory, s_bass.StreamGetLength(memory)), double(kSamples) / kRate,
                1e-4);

    std::string path = (s_dir / "music" / "Velkari_music_1.mp3").string();
    // With FALSE the second argument is a path, and a length of 0 takes the whole file. For memory
    // a length of 0 is refused instead, as BadDataFailsCleanly checks.
    HSTREAM file = s_bass.StreamCreateFile(FALSE, path.c_str(), 0, 0, 0x20000);
    ASSERT_NE(file, 0u) << s_bass.ErrorGetCode();
    // Both streams are open at this point, so their handles must differ.
    EXPECT_NE(file, memory);
    EXPECT_EQ(s_bass.StreamGetLength(file), kSamples * 2);
    EXPECT_TRUE(s_bass.StreamFree(file));
    EXPECT_TRUE(s_bass.StreamFree(memory));
}

TEST_F(MusicModule, PlaysPausesResumesAndLoops) {
    HSTREAM stream = fromMemory(s_mp3);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(s_bass.ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
    EXPECT_FALSE(s_bass.ChannelPause(stream)) << "nothing plays yet";
    ASSERT_TRUE(s_bass.StreamPlay(stream, TRUE, BASS_SAMPLE_LOOP));
    std::vector<float> out = render(kRate / 2);
    EXPECT_GT(rms(out, 0), 0.1);
    // Positions count bytes of the mono source, not of the stereo output: 22050 frames are 44100
    // bytes. The margin of 600 bytes allows for 300 samples of buffering.
    EXPECT_NEAR(double(s_bass.ChannelGetPosition(stream)), kRate / 2 * 2.0, 600.0);

    ASSERT_TRUE(s_bass.ChannelPause(stream));
    EXPECT_EQ(s_bass.ChannelIsActive(stream), BASS_ACTIVE_PAUSED);
    DWORD paused = s_bass.ChannelGetPosition(stream);
    out = render(kRate / 4);
    EXPECT_EQ(s_bass.ChannelGetPosition(stream), paused);
    // The first 2000 floats, 1000 frames, are left out so that a short tail after the pause does
    // not count. The offset must stay even, or rms would measure the other channel.
    EXPECT_LT(rms(std::vector<float>(out.begin() + 2000, out.end()), 0), 1e-4);

    // FALSE asks for no flush, so play goes on from the paused position; the same call with TRUE
    // further down starts over.
    ASSERT_TRUE(s_bass.StreamPlay(stream, FALSE, BASS_SAMPLE_LOOP));
    render(kRate / 4);
    EXPECT_NEAR(double(s_bass.ChannelGetPosition(stream)), paused + kRate / 4 * 2.0, 600.0)
        << "resumed in place";

    // Past the end the stream loops and keeps playing.
    render(2 * kRate);
    EXPECT_EQ(s_bass.ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    // So far 22050 + 11025 + 88200 = 121275 frames were played, which is kRate * 11 / 4. The
    // frames rendered while paused do not count. Less one full length of 88323 that leaves 32952
    // samples, or 65904 bytes, into the second pass.
    EXPECT_NEAR(double(s_bass.ChannelGetPosition(stream)), (kRate * 11 / 4 - kSamples) * 2.0, 600.0);
    EXPECT_GT(rms(render(4000), 0), 0.1);

    ASSERT_TRUE(s_bass.StreamPlay(stream, TRUE, 0));
    render(1000);
    // 1000 frames are about 2000 bytes, while going on from the old position would give more than
    // 65000, so the limit of 6000 tells the two apart.
    EXPECT_LT(s_bass.ChannelGetPosition(stream), 6000u) << "flush starts from the beginning";
    // 132300 frames are more than the whole stream, so without looping the end must be reached.
    render(3 * kRate);
    EXPECT_EQ(s_bass.ChannelIsActive(stream), BASS_ACTIVE_STOPPED) << "without the loop flag it ends";
    EXPECT_TRUE(s_bass.StreamFree(stream));
}

TEST_F(MusicModule, AttributesAndOutputVolumeScaleTheSound) {
    HSTREAM stream = fromMemory(s_mp3);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(s_bass.StreamPlay(stream, TRUE, BASS_SAMPLE_LOOP));
    // Rendered and thrown away, here and after each change below, so that the start of the sound
    // or a gradual change of gain does not enter the measurement.
    render(4000);
    // 8000 frames are 80 whole periods of the tone, so the RMS does not depend on where in a
    // period the block begins. This level is the reference for the ratios below.
    double full = rms(render(8000), 0);
    ASSERT_GT(full, 0.1);

    // Only the volume changes here. Volume is linear in amplitude, so 50 out of 100 must halve the
    // RMS.
    ASSERT_TRUE(s_bass.ChannelSetAttributes(stream, 0, 50, -101));
    render(4000);
    EXPECT_NEAR(rms(render(8000), 0) / full, 0.5, 0.03);
    DWORD frequency = 0;
    DWORD volume = 0;
    // Starts at 7, outside what is expected, so that reading 0 proves the call wrote it.
    int pan = 7;
    ASSERT_TRUE(s_bass.ChannelGetAttributes(stream, &frequency, &volume, &pan));
    EXPECT_EQ(frequency, kRate) << "0 leaves the rate";
    EXPECT_EQ(volume, 50u);
    EXPECT_EQ(pan, 0) << "-101 leaves the pan";

    // Full left keeps the left channel at the level it had when centred and silences the right
    // one: panning takes away from one side and does not boost the other.
    ASSERT_TRUE(s_bass.ChannelSetAttributes(stream, 0, 100, -100));
    render(20000);
    std::vector<float> left = render(8000);
    EXPECT_NEAR(rms(left, 0) / full, 1.0, 0.03);
    EXPECT_LT(rms(left, 1), 1e-4);

    // Channel volume and pan go back to full and centre first, so the silence that follows can
    // come only from the output volume.
    ASSERT_TRUE(s_bass.ChannelSetAttributes(stream, 0, 100, 0));
    ASSERT_TRUE(s_bass.SetVolume(0));
    EXPECT_EQ(s_bass.GetVolume(), 0);
    render(20000);
    EXPECT_LT(rms(render(8000), 0), 1e-4);
    EXPECT_FALSE(s_bass.SetVolume(101));
    EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_ILLPARAM);

    struct Case {
        int frequency;
        int volume;
        int pan;
    };
    // Each row has one value out of range, next to values that leave their setting alone (0, -1
    // and -101), so each limit is tested by itself.
    const Case bad[] = {{50, -1, -101}, {200000, -1, -101}, {0, 101, -101},
                        {0, -2, -101},  {0, -1, 101},       {0, -1, -102}};
    for (const Case& c : bad) {
        EXPECT_FALSE(s_bass.ChannelSetAttributes(stream, c.frequency, c.volume, c.pan));
        EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_ILLPARAM);
    }
    EXPECT_EQ(s_bass.ChannelSetFX(stream, 0), 0u);
    EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_NOFX);
    EXPECT_TRUE(s_bass.StreamFree(stream));
}

// The freed handle is checked call by call, since each entry point looks the handle up for itself
// and has its own failure value: false, kBadLength or a negative number of seconds.
TEST_F(MusicModule, CallsOnAFreedHandleReturnTheHandleError) {
    HSTREAM stream = fromMemory(s_mp3);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(s_bass.StreamFree(stream));
    EXPECT_EQ(s_bass.StreamGetLength(stream), kBadLength);
    EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_FALSE(s_bass.StreamPlay(stream, TRUE, BASS_SAMPLE_LOOP));
    EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_FALSE(s_bass.ChannelPause(stream));
    EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_FALSE(s_bass.ChannelSetAttributes(stream, 0, 50, -101));
    EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_LT(s_bass.ChannelBytes2Seconds(stream, 1000), 0.0f);
    EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_FALSE(s_bass.StreamFree(stream));
    EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_HANDLE);
    // A new stream right after the free must get another number, or an old handle still held by
    // the client would act on the new stream.
    HSTREAM next = fromMemory(s_mp3);
    EXPECT_NE(next, stream) << "handles are not handed out again at once";
    EXPECT_TRUE(s_bass.StreamFree(next));
}

TEST_F(MusicModule, BadDataFailsCleanly) {
    std::vector<BYTE> noise(5000);
    uint32_t state = 12345;
    for (BYTE& b : noise) {
        // A linear congruential generator with a fixed seed, so the noise is the same on every
        // run. The arithmetic wraps at 32 bits, and the top byte is taken because the low bits of
        // such a generator repeat quickly.
        state = state * 1103515245 + 12345;
        b = static_cast<BYTE>(state >> 24);
    }
    std::vector<BYTE> text(4000, 'a');
    std::vector<BYTE> wave = toneWave(4000);
    std::vector<BYTE> headerOnly(s_mp3.begin(), s_mp3.begin() + 100);
    struct Case {
        const char* name;
        const std::vector<BYTE>* bytes;
    };
    const Case cases[] = {{"text", &text}, {"a WAVE file", &wave}, {"the first 100 bytes", &headerOnly}};
    for (const Case& c : cases) {
        EXPECT_EQ(fromMemory(*c.bytes), 0u) << c.name;
        EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_FORMAT) << c.name;
    }
    HSTREAM fromNoise = fromMemory(noise);
    // Random bytes may happen to look like an MP3 frame, so either result is accepted. If a stream
    // opens, it still has to play and be freed without trouble.
    if (fromNoise != 0) {
        ASSERT_TRUE(s_bass.StreamPlay(fromNoise, TRUE, 0));
        render(4000);
        EXPECT_TRUE(s_bass.StreamFree(fromNoise));
    } else {
        EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_FORMAT);
    }

    // Truncated: the header still promises the whole length; the stream reports what is there and
    // plays it to its end.
    std::vector<BYTE> half(s_mp3.begin(), s_mp3.begin() + s_mp3.size() / 2);
    HSTREAM truncated = fromMemory(half);
    ASSERT_NE(truncated, 0u);
    DWORD length = s_bass.StreamGetLength(truncated);
    // The bounds are one third and two thirds of the full 176646 bytes, 58882 and 117764. Half the
    // file falls between them, and a length taken from the header would not.
    EXPECT_GT(length, kSamples / 3 * 2);
    EXPECT_LT(length, kSamples * 2 * 2 / 3);
    ASSERT_TRUE(s_bass.StreamPlay(truncated, TRUE, 0));
    // 88200 frames are more than the longest length accepted above, 58882 samples, so the
    // truncated stream must have ended.
    render(2 * kRate);
    EXPECT_EQ(s_bass.ChannelIsActive(truncated), BASS_ACTIVE_STOPPED);
    EXPECT_TRUE(s_bass.StreamFree(truncated));

    EXPECT_EQ(s_bass.StreamCreateFile(TRUE, s_mp3.data(), 0, 0, 0), 0u);
    EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_ILLPARAM);
    EXPECT_EQ(s_bass.StreamCreateFile(FALSE, "/nonexistent/music//none.mp3", 0, 0, 0), 0u);
    EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_FILEOPEN);
}

TEST_F(MusicModule, LifecycleErrors) {
    EXPECT_FALSE(s_bass.Init(BASS_DEVICE_LOOPBACK, kRate, 0, nullptr));
    EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_ALREADY);
    // Frees the output that SetUp opened; until the next Init each call below must fail with
    // BASS_ERROR_INIT or its own failure value.
    ASSERT_TRUE(s_bass.Free());
    EXPECT_EQ(fromMemory(s_mp3), 0u);
    EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_INIT);
    EXPECT_EQ(s_bass.GetVolume(), -1);
    EXPECT_FALSE(s_bass.Start());
    EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_INIT);

    ASSERT_TRUE(s_bass.Init(BASS_DEVICE_LOOPBACK, kRate, 0x00320030, nullptr));
    // A new Init starts at full output volume.
    EXPECT_EQ(s_bass.GetVolume(), 100);
    HSTREAM stream = fromMemory(s_mp3);
    ASSERT_NE(stream, 0u);
    // A stream can be created between Init and Start, but not played; the same call succeeds once
    // Start has run.
    EXPECT_FALSE(s_bass.StreamPlay(stream, TRUE, BASS_SAMPLE_LOOP));
    EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_START);
    ASSERT_TRUE(s_bass.Start());
    EXPECT_TRUE(s_bass.StreamPlay(stream, TRUE, BASS_SAMPLE_LOOP));
    // Device 7 is not the error reported: that an output is already open is checked before the
    // device number.
    EXPECT_FALSE(s_bass.Init(7, kRate, 0, nullptr));
    EXPECT_EQ(s_bass.ErrorGetCode(), BASS_ERROR_ALREADY);
}

// Loads the module itself and feeds it a wave made in memory, so it needs neither lame nor the
// fixture's directory.
TEST(MusicModuleOutput, DefaultDeviceStreamsOnTheNullBackEnd) {
    HMODULE module = LoadLibrary(VR_MUSIC_MODULE);
    ASSERT_NE(module, nullptr);
    Bass bass{};
    ASSERT_TRUE(bindAll(module, &bass));
    // No output is open yet, so here the bad device number is what gets reported.
    EXPECT_FALSE(bass.Init(5, kRate, 0, nullptr));
    EXPECT_EQ(bass.ErrorGetCode(), BASS_ERROR_DEVICE);
    ASSERT_TRUE(bass.Init(BASS_DEVICE_DEFAULT, kRate, 0x00320030, nullptr));
    ASSERT_TRUE(bass.Start());
    std::vector<BYTE> wave = toneWave(100);
    EXPECT_EQ(bass.StreamCreateFile(TRUE, wave.data(), 0, static_cast<DWORD>(wave.size()), 0), 0u);
    EXPECT_EQ(bass.ErrorGetCode(), BASS_ERROR_FORMAT);
    EXPECT_TRUE(bass.Free());
    EXPECT_TRUE(FreeLibrary(module));
}

// BASS_PrepareInit refuses what BASS_Init refuses, prepares what BASS_Init then opens, and a prepared
// output that is never taken closes with the module.
TEST(MusicModuleOutput, PreparedOutputIsOpenedByInitOrClosedWithTheModule) {
    HMODULE module = LoadLibrary(VR_MUSIC_MODULE);
    ASSERT_NE(module, nullptr);
    Bass bass{};
    ASSERT_TRUE(bindAll(module, &bass));
    BASS_PrepareInit_t prepare = nullptr;
    ASSERT_TRUE(bind(module, "BASS_PrepareInit", &prepare));
    EXPECT_FALSE(prepare(5, kRate));
    EXPECT_EQ(bass.ErrorGetCode(), BASS_ERROR_DEVICE);
    EXPECT_FALSE(prepare(BASS_DEVICE_DEFAULT, 100));
    EXPECT_EQ(bass.ErrorGetCode(), BASS_ERROR_ILLPARAM);
    ASSERT_TRUE(prepare(BASS_DEVICE_DEFAULT, kRate));
    // Success also resets the error left by the two refusals above.
    EXPECT_EQ(bass.ErrorGetCode(), BASS_OK);
    ASSERT_TRUE(bass.Init(BASS_DEVICE_DEFAULT, kRate, 0x00320030, nullptr));
    ASSERT_TRUE(bass.Start());
    // While an output is open there is nothing to prepare for, so the call is refused, with the
    // same error as a second Init.
    EXPECT_FALSE(prepare(BASS_DEVICE_DEFAULT, kRate));
    EXPECT_EQ(bass.ErrorGetCode(), BASS_ERROR_ALREADY);
    EXPECT_TRUE(bass.Free());
    // Nothing takes this output, so FreeLibrary has to finish and close it by itself.
    ASSERT_TRUE(prepare(BASS_DEVICE_LOOPBACK, kRate));
    EXPECT_TRUE(FreeLibrary(module));
}

namespace {

// Prepares the output and unloads the module at once, again and again, in a process that holds no
// other handle on it (so that OpenAL is loaded and started afresh each time, on the preparing thread);
// exits 0, or 2 when the module does not load. The alarm ends a hung child.
void unloadWhilePreparing() {
    alarm(60);
    // OpenAL's own back ends, as a player's OpenAL loads them on its first use.
    unsetenv("ALSOFT_DRIVERS");
    // Unloading may catch the preparation at a different point in each round, so many rounds are
    // run to cover more of the possible timings.
    for (int i = 0; i < 50; ++i) {
        HMODULE module = LoadLibrary(VR_MUSIC_MODULE);
        BASS_PrepareInit_t prepare = nullptr;
        if (module == nullptr || !bind(module, "BASS_PrepareInit", &prepare)) {
            std::_Exit(2);
        }
        // The result does not matter here, only that the unload on the next line can meet a
        // preparation still under way.
        prepare(BASS_DEVICE_LOOPBACK, kRate);
        FreeLibrary(module);
    }
    std::_Exit(0);
}

} // namespace

// Unloading the module while its output is being prepared waits for the preparation without holding
// up the loader, which the preparing thread may need (OpenAL's first use on a thread registers it).
TEST(MusicModuleOutput, UnloadingTheModuleWhileItPreparesEnds) {
    // The threadsafe style runs the test binary again for the child, so the module and OpenAL
    // loaded by earlier tests in this process are not already there. A child ended by the alarm
    // dies from a signal and so does not count as exit code 0.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(unloadWhilePreparing(), ::testing::ExitedWithCode(0), "");
}
