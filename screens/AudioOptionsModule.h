#pragma once
// CAudioOptionsModule: the main menu's sound page (menu mode 3). Sliders for the music, sound and effect
// volumes and a switch for the situation-sensitive music edit the "[SoundSettings]" values
// (g_aSoundSettings) in place; the sound volume reaches the playing sounds at once, the effects volume
// at the next showing of the page, the music volume through the music player, which reads it itself.
// "3D sound" has no control here and keeps its value. A volume outside 0 to 100 is shown and applied
// limited to that range and stays stored as it was until its slider moves. "config.ini" is written when
// the page closes and after a slider's drag.

#include "ui/UIModule.h"

class CProgressBar;
class CStaticText;
class CTextButton;

class CAudioOptionsModule : public CUIModule {
public:
    static constexpr int kOptions = 5;
    static constexpr int kMusicVolume = 0;
    static constexpr int kSoundVolume = 1;
    static constexpr int kEffectsVolume = 2;
    static constexpr int kSound3D = 3;
    static constexpr int kSituationSensitive = 4;

    // The page's windows on the menu's root at that depth, hidden; the settings applied.
    CAudioOptionsModule(CinWnd* menuRoot, float depth);

    // The situation-sensitive switch.
    void OnPress(CinWnd* widget) override;
    // Fades the page in (the settings applied again) or out; closing the shown page writes "config.ini".
    void Show(bool show) override;
    // A volume slider moved.
    bool OnValueChanged(CinWnd* widget) override;
    // Writes "config.ini" (a slider's drag ended, the page closed).
    void Update() override;

    // The volumes shown and their sliders placed; the sound volume to the sounds, the effects volume to
    // the effect sounds; the situation-sensitive flag taken.
    void Apply();

    CProgressBar* GetSlider(int option) const;
    CStaticText* GetValueText(int option) const;
    CTextButton* GetSensitiveButton() const { return m_pSensitiveButton; }
    bool IsSituationSensitive() const { return m_bSituationSensitive; }

private:
    void CreateWindows(CinWnd* menuRoot, float depth);
    // The option whose slider this is; -1 for none.
    int SliderOption(const CinWnd* widget) const;

    CStaticText* m_apLabels[kOptions] = {};
    CProgressBar* m_apSliders[kOptions] = {};
    CStaticText* m_apValueTexts[kOptions] = {};
    CTextButton* m_pSensitiveButton = nullptr;
    bool m_bSituationSensitive = true;
};
