#pragma once
// CVideoOptionsModule: the main menu's graphics page (menu mode 2). The display mode (four of the
// adapter's modes of the current colour depth, and the depth), the five detail levels (effects, plants,
// weather, terrain, creature shadows), the panel colour scheme and the gamma, each applied at once to its
// subsystem and written to "config.ini" (g_aGfxOptions and the display-mode globals). A display-mode
// change goes to the frame through g_iDeviceResetState. The screen loading applies every setting once
// after reading "config.ini" (Apply (-1, 0)) and lists the modes (FillResolutions).

#include "platform/d3d8/d3d8.h"
#include "ui/ConfigIni.h"
#include "ui/UIModule.h"

class CProgressBar;
class CStaticText;
class CTextButton;

// The gamma ramp of a slider position 0 to 200 (100 is the identity), the same for red, green and blue.
void makeGammaRamp(int position, D3DGAMMARAMP* ramp);

class CVideoOptionsModule : public CUIModule {
public:
    // Records 0 to 6 have value buttons, at most five each.
    static constexpr int kButtonRecords = GFX_OPTION_PANEL_COLORS + 1;
    static constexpr int kMostButtons = 5;
    // Record 0: four resolution buttons, then the colour depth's.
    static constexpr int kResolutionButtons = 4;
    static constexpr int kDepthButton = 4;
    // Record 6's buttons.
    static constexpr int kPrevButton = 0;
    static constexpr int kNextButton = 1;
    // Apply's record for every setting.
    static constexpr int kAllRecords = -1;
    // The gamma slider's position for a gamma of 0 (its range is 0 to 200).
    static constexpr int kGammaMiddle = 100;

    // The page's windows on the menu's root at that depth, hidden.
    CVideoOptionsModule(CinWnd* menuRoot, float depth);

    // The value buttons and the reset button.
    void OnPress(CinWnd* widget) override;
    // Fades the page in (the modes listed again) or out.
    void Show(bool show) override;
    // The gamma slider moved: the ramp at once (back to the middle without the capability).
    bool OnValueChanged(CinWnd* widget) override;

    // The record's value (or every record's, -1) to its subsystem: for one record only when it differs
    // from the old value. Then the value buttons, the gamma and "config.ini" are brought up to date.
    void Apply(int record, int oldValue);
    // The resolution buttons for the current colour depth's modes (at most four) and the depth button's
    // caption; without any 32-bit mode, 800 x 600 in 16 bits.
    void FillResolutions();
    // Every setting but the display mode's back to its default on the page (and the gamma on the
    // device); the display mode to 800 x 600 in 16 bits. Nothing else is applied and nothing written.
    void ResetSettings();
    // The five panel colours take the scheme's, and every window of the UI manager is recoloured.
    void SetColorScheme(int scheme);
    // The gamma ramp of the slider position on the device; false without the full-screen gamma
    // capability (as last read by Apply).
    bool SetGammaRamp(int position);

    CTextButton* GetValueButton(int record, int button) const;
    CTextButton* GetResetButton() const { return m_pResetButton; }
    CProgressBar* GetGammaSlider() const { return m_pGammaSlider; }
    CStaticText* GetGammaText() const { return m_pGammaText; }
    int GetListedModes() const { return m_iListedModes; }
    // The mode table entry of a resolution button, -1 for a button without a mode.
    int GetListedMode(int button) const {
        return button >= 0 && button < m_iListedModes ? m_aListedModes[button] : -1;
    }
    bool Is16Bit() const { return m_b16Bit; }

private:
    void CreateWindows(CinWnd* menuRoot, float depth);
    // The record and button number of a value button; false for another window.
    bool FindValueButton(const CinWnd* widget, int* record, int* button) const;
    void PressDepthButton();
    void PressResolutionButton(int button);
    void PressPanelColors(int button);
    // Records 1 to 5 (all for -1): the current value's button in state 1, the others in state 0.
    void MarkValueButtons(int record);
    void ApplyRecord(int record, int value);
    void ApplyAll();
    // The slider at gamma + 100 with its text, the capability read and the ramp set (the slider back to
    // the middle when that fails).
    void ApplyGamma();
    void ShowGamma(int position);

    CTextButton* m_apButtons[kButtonRecords][kMostButtons] = {};
    CTextButton* m_pResetButton = nullptr;
    CProgressBar* m_pGammaSlider = nullptr;
    CStaticText* m_pGammaText = nullptr;
    // The mode table entry shown on each resolution button.
    int m_aListedModes[kResolutionButtons] = {};
    int m_iListedModes = 0;
    bool m_b16Bit = true;
    bool m_bGammaRamp = false;
};
