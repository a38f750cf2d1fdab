// "config.ini" lines with sound values far outside 0 to 100, read by the client's start-up step before
// the music starts: the settings keep what the file says and are written back so, while the sound
// manager's levels and the music (started, faded, changed to battle music and back) use them limited to
// 0 to 100.

#include "client/ShellStartup.h"
#include "engine/GameDirectory.h"
#include "platform/sys/SysClock.h"
#include "sound/BackgroundMusic.h"
#include "sound/SoundItem.h"
#include "sound/SoundSettings.h"
#include "tests/sound/FakeAudioLibrary.h"
#include "tests/sound/SoundTestSupport.h"
#include "ui/ConfigIni.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

struct SoundLine {
    const char* line;
    SoundSetting setting;
    int32_t stored;
    int music; // the music volume used
    int sound; // the sound manager's sound level
    int effects;
};

constexpr SoundLine kLines[] = {
    {"MusicVolume= -2147483648", SOUND_SETTING_MUSIC_VOLUME, INT32_MIN, 0, 100, 100},
    {"MusicVolume= -1", SOUND_SETTING_MUSIC_VOLUME, -1, 0, 100, 100},
    {"MusicVolume= 101", SOUND_SETTING_MUSIC_VOLUME, 101, 100, 100, 100},
    {"MusicVolume= 2147483647", SOUND_SETTING_MUSIC_VOLUME, INT32_MAX, 100, 100, 100},
    {"SoundVolume= -2147483648", SOUND_SETTING_SOUND_VOLUME, INT32_MIN, 100, 0, 100},
    {"SoundVolume= -1", SOUND_SETTING_SOUND_VOLUME, -1, 100, 0, 100},
    {"SoundVolume= 101", SOUND_SETTING_SOUND_VOLUME, 101, 100, 100, 100},
    {"SoundVolume= 2147483647", SOUND_SETTING_SOUND_VOLUME, INT32_MAX, 100, 100, 100},
    {"SoundFXVolume= -2147483648", SOUND_SETTING_FX_VOLUME, INT32_MIN, 100, 100, 0},
    {"SoundFXVolume= -1", SOUND_SETTING_FX_VOLUME, -1, 100, 100, 0},
    {"SoundFXVolume= 101", SOUND_SETTING_FX_VOLUME, 101, 100, 100, 100},
    {"SoundFXVolume= 2147483647", SOUND_SETTING_FX_VOLUME, INT32_MAX, 100, 100, 100},
    {"3DSound= -2147483648", SOUND_SETTING_3D_SOUND, INT32_MIN, 100, 100, 100},
    {"3DSound= -1", SOUND_SETTING_3D_SOUND, -1, 100, 100, 100},
    {"3DSound= 101", SOUND_SETTING_3D_SOUND, 101, 100, 100, 100},
    {"3DSound= 2147483647", SOUND_SETTING_3D_SOUND, INT32_MAX, 100, 100, 100},
    {"Sensitive= -2147483648", SOUND_SETTING_SENSITIVE, INT32_MIN, 100, 100, 100},
    {"Sensitive= -1", SOUND_SETTING_SENSITIVE, -1, 100, 100, 100},
    {"Sensitive= 101", SOUND_SETTING_SENSITIVE, 101, 100, 100, 100},
    {"Sensitive= 2147483647", SOUND_SETTING_SENSITIVE, INT32_MAX, 100, 100, 100},
};

// At full fade level a track plays at the music volume times its list's volume, 1 for ambient and 0.5
// for battle music, and times 0.01 in single precision: 99 and 49 at 100.
int fullAmbient(int music) {
    return music == 100 ? 99 : music;
}

int fullBattle(int music) {
    return music == 100 ? 49 : music;
}

class SoundConfigStart : public testing::Test {
protected:
    void SetUp() override {
        std::snprintf(m_savedGameDir, sizeof m_savedGameDir, "%s", g_szGameDir);
        std::snprintf(g_szGameDir, sizeof g_szGameDir, "%s", dir.path().c_str());
        std::copy(std::begin(g_aSoundVolumes), std::end(g_aSoundVolumes), std::begin(m_savedVolumes));
        resetSoundSettings();
    }

    void TearDown() override {
        closeAmbientMusic();
        resetSoundSettings();
        std::copy(std::begin(m_savedVolumes), std::end(m_savedVolumes), std::begin(g_aSoundVolumes));
        std::snprintf(g_szGameDir, sizeof g_szGameDir, "%s", m_savedGameDir);
    }

    void writeConfig(const std::string& line) {
        std::ofstream(dir.file("config.ini"), std::ios::binary) << "[SoundSettings]\r\n" << line << "\r\n";
    }

    // Frames every 100 ms for the given time.
    void frames(uint64_t milliseconds) {
        for (uint64_t t = 0; t < milliseconds; t += 100) {
            clock.advance(100);
            g_pBgMusic->Update();
        }
    }

    // Handles in the order the tracks are registered: battle 1-3, ambient 4-6.
    FakeAudioStream& ambient() { return fake->streams[3]; }
    int battleVolume() {
        for (int i = 0; i < 3; ++i) {
            if (fake->streams[i].playing) {
                return fake->streams[i].volume;
            }
        }
        return -1;
    }

    // Every stream the music opened was given volumes of 0 to 100 only.
    testing::AssertionResult streamVolumesInRange() {
        for (int i = 0; i < 6; ++i) {
            const int volume = fake->streams[i].volume;
            if (volume < 0 || volume > 100) {
                return testing::AssertionFailure() << "stream " << i + 1 << " at volume " << volume;
            }
        }
        return testing::AssertionSuccess();
    }

    SoundScratchDir dir{"sound_config_start"};
    ManualClock clock;
    FakeAudioState* fake = nullptr;
    char m_savedGameDir[kGamePathSize] = {};
    int32_t m_savedVolumes[4] = {};
};

} // namespace

TEST_F(SoundConfigStart, SoundValuesOutsideTheirRangeAreStoredAsWrittenAndUsedLimited) {
    FakeAudioInstall install(dir, FAKE_AUDIO_LIBRARY);
    fake = install.state();
    ASSERT_NE(fake, nullptr);
    ASSERT_TRUE(writeFakeMusicArchive(dir));
    const StartupHooks hooks = clientStartupHooks();
    ASSERT_NE(hooks.readSoundConfig, nullptr);
    ASSERT_NE(hooks.initAmbientMusic, nullptr);
    for (const SoundLine& c : kLines) {
        SCOPED_TRACE(c.line);
        resetSoundSettings();
        writeConfig(c.line);
        hooks.readSoundConfig();
        EXPECT_EQ(g_aSoundSettings[c.setting], c.stored);
        EXPECT_EQ(g_aSoundVolumes[0], c.sound);
        EXPECT_EQ(g_aSoundVolumes[3], c.effects);

        hooks.initAmbientMusic(nullptr);
        ASSERT_NE(g_pBgMusic, nullptr);
        EXPECT_TRUE(ambient().playing);
        EXPECT_EQ(ambient().volume, c.music) << "started at once at full level";
        EXPECT_TRUE(streamVolumesInRange());
        frames(1000);
        EXPECT_EQ(ambient().volume, fullAmbient(c.music));

        // Battle music fades in (each line leaves it allowed), then ambient music comes back.
        g_pBgMusic->RequestPlay(MUSIC_TYPE_BATTLE, kDefaultMusicFade);
        frames(kDefaultMusicFade);
        EXPECT_EQ(battleVolume(), fullBattle(c.music));
        EXPECT_FALSE(ambient().playing);
        g_pBgMusic->Play(MUSIC_TYPE_AMBIENT, kDefaultMusicFade, 0, 0);
        frames(kDefaultMusicFade);
        EXPECT_TRUE(ambient().playing);
        EXPECT_EQ(ambient().volume, fullAmbient(c.music));
        EXPECT_TRUE(streamVolumesInRange());
        closeAmbientMusic();

        // Written back as the file said.
        EXPECT_NE(configIniText().find(std::string(c.line) + "\r\n"), std::string::npos);
    }
}
