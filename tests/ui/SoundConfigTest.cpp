/*
 * Feeds configuration text to the sound-settings reader and compares the whole global settings
 * array with the expected one, so a key that disturbs a neighbouring setting fails as well. The
 * table cases hand the text over directly, while the last test goes through a real file in the
 * game directory. As the settings are global, they are put back to their defaults before each case
 * and afterwards.
 */
#include "ui/SoundConfig.h"

#include "engine/GameDirectory.h"
#include "sound/SoundSettings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

using Settings = std::array<int32_t, SOUND_SETTING_COUNT>;

Settings current() {
    Settings settings;
    std::copy(std::begin(g_aSoundSettings), std::end(g_aSoundSettings), settings.begin());
    return settings;
}

struct ConfigCase {
    const char* name;
    const char* text;
    Settings expected;
};

class SoundConfigTest : public testing::TestWithParam<ConfigCase> {
protected:
    void SetUp() override { resetSoundSettings(); }
    void TearDown() override { resetSoundSettings(); }
};

TEST_P(SoundConfigTest, ReadsTheKeysItFinds) {
    readSoundConfigText(GetParam().text);
    EXPECT_EQ(current(), GetParam().expected);
}

// Expected values stand in the order music, sound, effects, 3D sound, sensitivity. A key missing
// from the text keeps its default: with only "SoundVolume= 40" the second value alone changes.
const ConfigCase kCases[] = {
    {"all_in_order",
     "[SoundSettings]\nMusicVolume= 10\nSoundVolume= 20\nSoundFXVolume= 30\n3DSound= 0\nSensitive= 0\n",
     {10, 20, 30, 0, 0}},
    {"any_order_and_other_sections",
     "[Video]\nWidth= 800\n[SoundSettings]\nSensitive= 0\nSoundFXVolume= 5\r\nMusicVolume= 70\r\n",
     {70, 100, 5, 1, 0}},
    {"missing_keys_keep_defaults", "[SoundSettings]\nSoundVolume= 40\n", {100, 40, 100, 1, 1}},
    {"garbage_values_keep_defaults",
     "MusicVolume= loud\nSoundVolume= \nSoundFXVolume= 99999999999999999999\n3DSound= -\n",
     {100, 100, 100, 1, 1}},
    {"volumes_kept_in_range", "MusicVolume= 250\nSoundVolume= -7\nSensitive= 3\n", {100, 0, 100, 1, 3}},
    {"key_without_blank_is_not_the_key", "MusicVolume=20\nSoundVolume =30\n", {100, 100, 100, 1, 1}},
    {"empty_file", "", {100, 100, 100, 1, 1}},
    {"value_at_end_without_line_feed", "3DSound= 0", {100, 100, 100, 0, 1}},
};

INSTANTIATE_TEST_SUITE_P(Texts, SoundConfigTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ConfigCase>& info) { return info.param.name; });

TEST(SoundConfigFile, MissingFileIsFalseAndKeepsDefaults) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("vr_soundconfig_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string gameDir = dir.string() + "/";
    std::snprintf(g_szGameDir, sizeof(g_szGameDir), "%s", gameDir.c_str());
    resetSoundSettings();

    EXPECT_FALSE(readSoundConfig());
    EXPECT_EQ(current(), (Settings{100, 100, 100, 1, 1}));

    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(dir / "config.ini") << "[SoundSettings]\nMusicVolume= 55\nSensitive= 0\n";
    EXPECT_TRUE(readSoundConfig());
    EXPECT_EQ(current(), (Settings{55, 100, 100, 1, 0}));

    // Later tests must not find the global directory pointing at the folder removed here.
    resetSoundSettings();
    g_szGameDir[0] = 0;
    fs::remove_all(dir);
}

} // namespace
