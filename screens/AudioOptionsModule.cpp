#include "screens/AudioOptionsModule.h"

#include "screens/OptionPageWindows.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"
#include "sound/SoundSettings.h"
#include "ui/Button.h"
#include "ui/ConfigIni.h"
#include "ui/Frame.h"
#include "ui/ProgressBar.h"
#include "ui/ScreenSteps.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

namespace {

enum OptionKind { kNotShown = 0, kSlider = 1, kOnOffButton = 2 };

struct SoundOption {
    const char* label;
    OptionKind kind;
};

constexpr SoundOption kSoundOptions[CAudioOptionsModule::kOptions] = {
    {"Music volume", kSlider},
    {"Sound volume", kSlider},
    {"Sound fx volume", kSlider},
    {"3D sound", kNotShown},
    {"Situation Sensitive", kOnOffButton},
};

// Rows 27 pixels apart.
constexpr float kAudioRowStep = 27.0f;
// The page is laid out for its texts in our fonts: the frame takes the page's width and the labels hold
// "Situation Sensitive" on one line.
constexpr PageRect kAudioFrame{15, 70, 412, 175};
constexpr float kAudioLabelLeft = 22.0f;
constexpr float kAudioLabelWidth = 110.0f;
constexpr float kAudioControlLeft = 136.0f;
constexpr int kVolumeEnd = 100;
// A slider's place until the settings are applied.
constexpr int kSliderStart = 50;

float audioRowOffset(int option) {
    return kAudioRowStep * static_cast<float>(option);
}

// Every sound item of the manager whose buffer exists and whose volume category is given.
template <typename Step> void forEachLoadedSound(int category, Step step) {
    const auto& sounds = g_SoundManager.m_Sounds;
    for (uint32_t i = 0; i < sounds.Count(); ++i) {
        CSoundItem* item = sounds[i];
        if (item && item->m_pSound && item->m_iVolumeCategory == category) {
            step(item);
        }
    }
}

// The sounds of category 0 take the sound volume.
void setSoundVolume(int volume) {
    g_aSoundVolumes[0] = volume;
    forEachLoadedSound(SOUND_CATEGORY_SOUNDS, [volume](CSoundItem* item) { item->setVolume(volume); });
}

const char* sensitiveCaption(int value) {
    return value != 0 ? "Enabled" : "Disabled";
}

} // namespace

CAudioOptionsModule::CAudioOptionsModule(CinWnd* menuRoot, float depth) {
    m_bVisible = false;
    CreateWindows(menuRoot, depth);
    Apply();
}

void CAudioOptionsModule::CreateWindows(CinWnd* menuRoot, float depth) {
    m_pRootWnd = makePageRoot("AudioOptionsMainWnd", menuRoot, depth, this);
    if (!m_pRootWnd) {
        return;
    }
    addPageFrame(m_pRootWnd, "SoundSettingsFrame", kAudioFrame, "Sound settings");
    for (int option = 0; option < kOptions; ++option) {
        const SoundOption& row = kSoundOptions[option];
        const float y = audioRowOffset(option);
        if (row.kind == kNotShown) {
            continue;
        }
        m_apLabels[option] = addPageLabel(m_pRootWnd, "SoundSettingsEdit",
                                          {kAudioLabelLeft, 85 + y, kAudioLabelWidth, 15}, row.label);
        if (row.kind == kSlider) {
            m_apSliders[option] =
                addPageSlider(m_pRootWnd, "SoundSettingsProgressBar", {kAudioControlLeft, 83 + y, 240, 15}, 0,
                              kVolumeEnd, kSliderStart);
            m_apValueTexts[option] =
                addPageLabel(m_pRootWnd, "ProgressBarEdit", {kAudioControlLeft + 246, 85 + y, 40, 15}, "");
        } else {
            m_pSensitiveButton =
                addPageButton(m_pRootWnd, "SoundButton", {kAudioControlLeft, 80 + y, 60, 20},
                              sensitiveCaption(g_aSoundSettings[option]), CButton::kPushButton);
        }
    }
}

void CAudioOptionsModule::Apply() {
    // The volumes shown and applied are limited to the sliders' range; the settings keep what the file
    // said until a slider moves.
    for (int option = kMusicVolume; option <= kEffectsVolume; ++option) {
        const int value = soundSettingVolume(static_cast<SoundSetting>(option));
        setNumberText(m_apValueTexts[option], value);
        if (m_apSliders[option]) {
            m_apSliders[option]->SetPosition(value);
        }
    }
    setSoundVolume(soundSettingVolume(SOUND_SETTING_SOUND_VOLUME));
    // The effect sounds set again to their own volumes take the new effects volume.
    g_aSoundVolumes[3] = soundSettingVolume(SOUND_SETTING_FX_VOLUME);
    forEachLoadedSound(SOUND_CATEGORY_EFFECTS, [](CSoundItem* item) { item->setVolume(item->getVolume()); });
    m_bSituationSensitive = g_aSoundSettings[kSituationSensitive] != 0;
}

CProgressBar* CAudioOptionsModule::GetSlider(int option) const {
    return option >= 0 && option < kOptions ? m_apSliders[option] : nullptr;
}

CStaticText* CAudioOptionsModule::GetValueText(int option) const {
    return option >= 0 && option < kOptions ? m_apValueTexts[option] : nullptr;
}

int CAudioOptionsModule::SliderOption(const CinWnd* widget) const {
    for (int option = 0; option < kOptions; ++option) {
        if (widget && widget == m_apSliders[option]) {
            return option;
        }
    }
    return -1;
}

bool CAudioOptionsModule::OnValueChanged(CinWnd* widget) {
    const int option = SliderOption(widget);
    if (option < 0) {
        return false;
    }
    const int position = m_apSliders[option]->GetPosition();
    setNumberText(m_apValueTexts[option], position);
    g_aSoundSettings[option] = position;
    if (option == kSoundVolume) {
        setSoundVolume(position);
    } else if (option == kEffectsVolume) {
        g_aSoundVolumes[3] = position;
    }
    return true;
}

// The caption tells what the press did: "Disable" after switching off, "Enable" after switching on.
void CAudioOptionsModule::OnPress(CinWnd* widget) {
    if (!widget || widget != m_pSensitiveButton) {
        return;
    }
    int32_t& value = g_aSoundSettings[kSituationSensitive];
    const bool wasSet = value != 0;
    value = wasSet ? 0 : 1;
    m_pSensitiveButton->SetText(wasSet ? "Disable" : "Enable");
}

void CAudioOptionsModule::Show(bool show) {
    const bool wasShown = m_bVisible;
    m_bVisible = show;
    if (show) {
        fadeIn(m_pRootWnd);
        Apply();
    } else {
        fadeOut(m_pRootWnd);
        if (wasShown) {
            Update();
        }
    }
}

void CAudioOptionsModule::Update() {
    writeConfigIni();
}
