// The sound page: its sliders drag the volumes (the sound volume reaches the playing sounds at once on
// OpenAL Soft's loopback device, the effects volume at the next showing of the page), the situation-
// sensitive switch, the values shown as stored, and "config.ini" written when the page closes.

#include "tests/screens/OptionPagesFixture.h"

#include "screens/AudioOptionsModule.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"
#include "sound/SoundSettings.h"
#include "tests/sound/SoundTestSupport.h"
#include "ui/ProgressBar.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

#include <climits>
#include <string>

namespace {

// Volume control, no 3D.
constexpr DWORD kFlatSound = 0x82;
// A tenth of a second of the loopback device's output.
constexpr uint32_t kRenderFrames = 2205;

class AudioOptionsTest : public OptionPagesTest {
protected:
    // The peak of the output after a change has settled (the device eases gains in).
    float peak() {
        sound.render(kRenderFrames);
        return sound.render(kRenderFrames);
    }

    void SetUp() override {
        OptionPagesTest::SetUp();
        ASSERT_TRUE(sound.ok());
        WaveParams params;
        params.frames = 22050 * 4;
        scratch.write("hum.wav", makeWave(params));
    }

    // A sound of the category playing in a loop at full volume.
    CSoundItem* playing(int category) {
        CSoundItem* item =
            g_SoundManager.addSoundFile(scratch.file("hum.wav").c_str(), 0, kFlatSound, DS3DALG_DEFAULT);
        EXPECT_NE(item, nullptr);
        if (!item) {
            return nullptr;
        }
        item->m_iVolumeCategory = category;
        item->m_iLevel = 100;
        EXPECT_TRUE(item->playLooped());
        return item;
    }

    // The page closed by its tab, as the player leaves the options.
    void closeOptions() {
        click("Options");
        settle();
    }

    SoundScratchDir scratch{"audio_options"};
    LoopbackSound sound{false};
};

TEST_F(AudioOptionsTest, TheSoundSliderTurnsThePlayingSoundsDownAtOnce) {
    CSoundItem* hum = playing(SOUND_CATEGORY_SOUNDS);
    ASSERT_NE(hum, nullptr);
    openPage("Audio");
    const float loud = peak();
    ASSERT_GT(loud, 0.3f);
    drag(audio->GetSlider(CAudioOptionsModule::kSoundVolume), 0.2f);
    const int volume = audio->GetSlider(CAudioOptionsModule::kSoundVolume)->GetPosition();
    EXPECT_NEAR(volume, 20, 1);
    EXPECT_EQ(g_aSoundSettings[SOUND_SETTING_SOUND_VOLUME], volume);
    EXPECT_EQ(g_aSoundVolumes[0], volume);
    EXPECT_EQ(textOf(audio->GetValueText(CAudioOptionsModule::kSoundVolume)), std::to_string(volume));
    // 32 dB down.
    const float quiet = peak();
    EXPECT_LT(quiet, loud * 0.05f);
    EXPECT_GT(quiet, 0.0f);
    // The drag's end wrote the file.
    EXPECT_NE(configText().find("SoundVolume= " + std::to_string(volume) + "\r\n"), std::string::npos);
}

TEST_F(AudioOptionsTest, TheEffectsSliderReachesTheEffectSoundsAtTheNextShowing) {
    CSoundItem* rain = playing(SOUND_CATEGORY_EFFECTS);
    ASSERT_NE(rain, nullptr);
    openPage("Audio");
    const float loud = peak();
    ASSERT_GT(loud, 0.3f);
    drag(audio->GetSlider(CAudioOptionsModule::kEffectsVolume), 0.0f);
    EXPECT_EQ(g_aSoundSettings[SOUND_SETTING_FX_VOLUME], 0);
    EXPECT_EQ(g_aSoundVolumes[3], 0);
    EXPECT_NEAR(peak(), loud, loud * 0.05f);
    openPage("Video");
    openPage("Audio");
    EXPECT_LT(peak(), loud * 0.01f);
    EXPECT_EQ(rain->getVolume(), 100) << "the sound keeps its own level";
}

// Closing the page writes the file, also unchanged; "3D sound", which has no control, keeps its value.
TEST_F(AudioOptionsTest, ClosingThePageWritesTheFileWithTheValuesAsStored) {
    g_aSoundSettings[SOUND_SETTING_3D_SOUND] = 0;
    g_aSoundSettings[SOUND_SETTING_MUSIC_VOLUME] = 250;
    openPage("Audio");
    // Shown limited to the slider's range, the slider at its end; the setting keeps its value.
    EXPECT_EQ(textOf(audio->GetValueText(CAudioOptionsModule::kMusicVolume)), "100");
    EXPECT_EQ(audio->GetSlider(CAudioOptionsModule::kMusicVolume)->GetPosition(), 100);
    EXPECT_EQ(g_aSoundSettings[SOUND_SETTING_MUSIC_VOLUME], 250);
    EXPECT_EQ(audio->GetSlider(CAudioOptionsModule::kSound3D), nullptr);
    // Four labels: "3D sound" has none.
    EXPECT_EQ(textOf(findWindowAs<CStaticText>("SoundSettingsEdit", 3)), "Sound fx volume");
    EXPECT_EQ(textOf(findWindowAs<CStaticText>("SoundSettingsEdit", 4)), "Situation Sensitive");
    EXPECT_EQ(findWindow("SoundSettingsEdit", 5), nullptr);
    removeConfig();
    closeOptions();
    EXPECT_FALSE(audio->IsVisible());
    const std::string config = configText();
    EXPECT_NE(config.find("[SoundSettings]\r\nMusicVolume= 250\r\nSoundVolume= 100\r\nSoundFXVolume= 100\r\n"
                          "3DSound= 0\r\nSensitive= 1\r\n"),
              std::string::npos)
        << config;
    // Hiding a page that is not shown writes nothing.
    removeConfig();
    openPage("Video");
    EXPECT_EQ(configText(), "");
}

// Volumes far outside 0 to 100 (as a hand-written "config.ini" may give them) are shown, placed and
// applied limited to the sliders' range; the settings keep them, and closing the page writes them back
// as they were.
TEST_F(AudioOptionsTest, VolumesOutsideTheirRangeAreShownAndAppliedLimited) {
    const struct {
        int option;
        const char* key;
        int32_t stored;
        int shown;
    } cases[] = {
        {CAudioOptionsModule::kMusicVolume, "MusicVolume", INT32_MIN, 0},
        {CAudioOptionsModule::kMusicVolume, "MusicVolume", -1, 0},
        {CAudioOptionsModule::kMusicVolume, "MusicVolume", 101, 100},
        {CAudioOptionsModule::kMusicVolume, "MusicVolume", INT32_MAX, 100},
        {CAudioOptionsModule::kSoundVolume, "SoundVolume", INT32_MIN, 0},
        {CAudioOptionsModule::kSoundVolume, "SoundVolume", -1, 0},
        {CAudioOptionsModule::kSoundVolume, "SoundVolume", 101, 100},
        {CAudioOptionsModule::kSoundVolume, "SoundVolume", INT32_MAX, 100},
        {CAudioOptionsModule::kEffectsVolume, "SoundFXVolume", INT32_MIN, 0},
        {CAudioOptionsModule::kEffectsVolume, "SoundFXVolume", -1, 0},
        {CAudioOptionsModule::kEffectsVolume, "SoundFXVolume", 101, 100},
        {CAudioOptionsModule::kEffectsVolume, "SoundFXVolume", INT32_MAX, 100},
    };
    for (const auto& c : cases) {
        const std::string line = std::string(c.key) + "= " + std::to_string(c.stored);
        SCOPED_TRACE(line);
        resetSoundSettings();
        g_aSoundSettings[c.option] = c.stored;
        openPage("Audio");
        EXPECT_EQ(textOf(audio->GetValueText(c.option)), std::to_string(c.shown));
        EXPECT_EQ(audio->GetSlider(c.option)->GetPosition(), c.shown);
        EXPECT_EQ(g_aSoundVolumes[0], c.option == CAudioOptionsModule::kSoundVolume ? c.shown : 100);
        EXPECT_EQ(g_aSoundVolumes[3], c.option == CAudioOptionsModule::kEffectsVolume ? c.shown : 100);
        EXPECT_EQ(g_aSoundSettings[c.option], c.stored);
        openPage("Video");
        EXPECT_NE(configText().find("\r\n" + line + "\r\n"), std::string::npos) << configText();
    }
}

TEST_F(AudioOptionsTest, TheSituationSensitiveSwitchTellsWhatItDid) {
    openPage("Audio");
    CTextButton* button = audio->GetSensitiveButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(captionOf(button), "Enabled");
    EXPECT_EQ(findWindow("SoundButton"), button);
    click(button);
    EXPECT_EQ(g_aSoundSettings[SOUND_SETTING_SENSITIVE], 0);
    EXPECT_EQ(captionOf(button), "Disable");
    EXPECT_EQ(button->GetTextureState(), 0);
    // The page's flag follows at the next showing.
    EXPECT_TRUE(audio->IsSituationSensitive());
    click(button);
    EXPECT_EQ(g_aSoundSettings[SOUND_SETTING_SENSITIVE], 1);
    EXPECT_EQ(captionOf(button), "Enable");
    click(button);
    openPage("Video");
    openPage("Audio");
    EXPECT_FALSE(audio->IsSituationSensitive());
    EXPECT_NE(configText().find("Sensitive= 0\r\n"), std::string::npos);
}

} // namespace
