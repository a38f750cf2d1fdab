// The graphics page's windows, its buttons and the listed display modes.

#include "screens/VideoOptionsModule.h"

#include "engine/D3DWrapper.h"
#include "engine/Frame.h"
#include "engine/MainWindow.h"
#include "screens/OptionPageWindows.h"
#include "screens/WidgetSteps.h"
#include "ui/Frame.h"
#include "ui/ProgressBar.h"
#include "ui/ScreenSteps.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

#include <cstdio>

namespace {

// Record r has its buttons' top at 50 + 22r and its label 5 lower. The last button row, record 6,
// runs from 182 to 199 and so just clears the gamma line at 204; a larger step or one more row
// means moving the gamma line, the frame and the reset button as well.
constexpr float kVideoRowStep = 22.0f;
// The page is laid out for its texts in our fonts: the frame takes the page's width, the labels are wide
// enough for "Game resolution" and the value buttons for their captions ("1280x1024", "Very High"), the
// resolutions' a little wider than the detail levels'; the depth button only holds "16Bit".
constexpr PageRect kVideoFrame{15, 40, 412, 215};
constexpr float kVideoLabelLeft = 22.0f;
constexpr float kVideoLabelWidth = 93.0f;
constexpr float kVideoButtonsLeft = 118.0f;
constexpr float kVideoButtonGap = 2.0f;
constexpr float kResolutionWidth = 66.0f;
constexpr float kDepthWidth = 34.0f;
constexpr float kValueWidth = 59.0f;
constexpr PageRect kVideoResetRect{343, 260, 84, 20};
constexpr int kGammaEnd = 200;
// The fall-back display mode.
constexpr int kFallbackWidth = 800;
constexpr int kFallbackHeight = 600;
// Display formats of 16 and of 32 bits per pixel.
constexpr D3DFORMAT kFirst16BitFormat = D3DFMT_R5G6B5;
constexpr D3DFORMAT kLast16BitFormat = D3DFMT_A4R4G4B4;
constexpr D3DFORMAT kFirst32BitFormat = D3DFMT_A8R8G8B8;
constexpr D3DFORMAT kLast32BitFormat = D3DFMT_X8R8G8B8;

// Returns a reference into the global table, so assigning through it changes the setting itself.
// Callers must pass a valid record.
GfxOption& videoOption(int record) {
    return g_aGfxOptions[record];
}

// Relies on the numeric order of Direct3D's formats: 23 to 26 are the 16-bit ones from R5G6B5 to
// A4R4G4B4, 21 and 22 the two 32-bit ones. Both ends count as inside.
bool listedFormat(D3DFORMAT format, bool sixteenBits) {
    return sixteenBits ? format >= kFirst16BitFormat && format <= kLast16BitFormat
                       : format >= kFirst32BitFormat && format <= kLast32BitFormat;
}

// A value button's left edge and width on its row.
PageRect valueButtonRect(int record, int button, float top) {
    const float width = record == GFX_OPTION_RESOLUTION ? kResolutionWidth : kValueWidth;
    // The third detail button (2) starts at 118 + 61 * 2 = 240. The depth button (4) starts at 118
    // + 68 * 4 = 390 and, 34 wide, ends at 424, inside the frame's right edge at 427.
    const float left = kVideoButtonsLeft + (width + kVideoButtonGap) * static_cast<float>(button);
    const bool depth = record == GFX_OPTION_RESOLUTION && button == CVideoOptionsModule::kDepthButton;
    return {left, top, depth ? kDepthWidth : width, 17};
}

// The colour-depth button and the panel colours' two are push buttons, the others toggle buttons.
int buttonMode(int record, int button) {
    // These buttons are commands: one flips the depth, the others step to a neighbouring scheme.
    // None of them stands for a value that could stay marked as chosen.
    const bool push = (record == GFX_OPTION_RESOLUTION && button == CVideoOptionsModule::kDepthButton) ||
                      record == GFX_OPTION_PANEL_COLORS;
    return push ? CButton::kPushButton : CButton::kToggleButton;
}

} // namespace

CVideoOptionsModule::CVideoOptionsModule(CinWnd* menuRoot, float depth) {
    m_bVisible = false;
    CreateWindows(menuRoot, depth);
}

void CVideoOptionsModule::CreateWindows(CinWnd* menuRoot, float depth) {
    m_pRootWnd = makePageRoot("VideoOptionsMainWnd", menuRoot, depth, this);
    // Without a root the button, slider and text pointers keep their null initial values.
    if (!m_pRootWnd) {
        return;
    }
    addPageFrame(m_pRootWnd, "VideoOptionsFrame", kVideoFrame, "Graphics settings");
    m_pResetButton =
        addPageButton(m_pRootWnd, "ResetSettings", kVideoResetRect, "ResetSettings", CButton::kPushButton);
    for (int record = 0; record < kButtonRecords; ++record) {
        const float y = kVideoRowStep * static_cast<float>(record);
        addPageLabel(m_pRootWnd, "VideOptionsButton", {kVideoLabelLeft, 55 + y, kVideoLabelWidth, 17},
                     videoOption(record).label);
        // The second bound protects the array's five columns should a record name more values.
        // Slots past a record's count stay null.
        for (int button = 0; button < videoOption(record).buttonCount && button < kMostButtons; ++button) {
            m_apButtons[record][button] =
                addPageButton(m_pRootWnd, "VideoSelectButton", valueButtonRect(record, button, 50 + y),
                              videoOption(record).valueNames[button], buttonMode(record, button));
        }
    }
    // The setting is stored around 0 while the slider starts at 0, so a stored 25 puts the slider
    // at 125 and the text shows 25 again.
    const int gamma = videoOption(GFX_OPTION_GAMMA).current + kGammaMiddle;
    m_pGammaSlider =
        addPageSlider(m_pRootWnd, "GammaProgressBar", {kVideoButtonsLeft, 204, 270, 17}, 0, kGammaEnd, gamma);
    m_pGammaText = addPageLabel(m_pRootWnd, "GammaProgressEdit", {kVideoButtonsLeft + 274, 204, 30, 15}, "");
    setNumberText(m_pGammaText, gamma - kGammaMiddle);
    addPageLabel(m_pRootWnd, "Gamma", {kVideoLabelLeft, 204, 45, 15}, "Gamma");
}

CTextButton* CVideoOptionsModule::GetValueButton(int record, int button) const {
    const bool inside = record >= 0 && record < kButtonRecords && button >= 0 && button < kMostButtons;
    return inside ? m_apButtons[record][button] : nullptr;
}

// Searches the whole button table by address. The null test on the widget matters because unused
// slots are null and would otherwise match; on false the two outputs are left untouched.
bool CVideoOptionsModule::FindValueButton(const CinWnd* widget, int* record, int* button) const {
    for (int r = 0; r < kButtonRecords; ++r) {
        for (int b = 0; b < kMostButtons; ++b) {
            if (widget && widget == m_apButtons[r][b]) {
                *record = r;
                *button = b;
                return true;
            }
        }
    }
    return false;
}

void CVideoOptionsModule::OnPress(CinWnd* widget) {
    if (!widget) {
        return;
    }
    if (widget == m_pResetButton) {
        ResetSettings();
        return;
    }
    int record = 0;
    int button = 0;
    if (!FindValueButton(widget, &record, &button)) {
        return;
    }
    if (record == GFX_OPTION_RESOLUTION) {
        if (button == kDepthButton) {
            PressDepthButton();
        } else {
            PressResolutionButton(button);
        }
    } else if (record == GFX_OPTION_PANEL_COLORS) {
        PressPanelColors(button);
    } else {
        // Apply compares the new value with the old one, so the old value has to be saved before
        // the record is overwritten.
        const int old = videoOption(record).current;
        videoOption(record).current = button;
        Apply(record, old);
    }
}

// The other colour depth at 800 x 600; the frame changes the display mode. Nothing is applied or
// written. A device in a window keeps the desktop's depth.
void CVideoOptionsModule::PressDepthButton() {
    if (g_D3DWrapper.m_PresentParams.Windowed) {
        return;
    }
    g_iGfxWidth = kFallbackWidth;
    g_iGfxHeight = kFallbackHeight;
    // Must precede FillResolutions, which picks the modes by this depth and may set it back to 16
    // when no 32-bit mode exists. A depth other than 16 turns into 16.
    g_iGfxBpp = g_iGfxBpp == 16 ? 32 : 16;
    videoOption(GFX_OPTION_RESOLUTION).current = 0;
    FillResolutions();
    g_iDeviceResetState = 1;
}

void CVideoOptionsModule::PressResolutionButton(int button) {
    // Entries of m_aListedModes from the count on may be left over from an earlier listing and
    // must not be used.
    if (button >= m_iListedModes) {
        return;
    }
    const int old = videoOption(GFX_OPTION_RESOLUTION).current;
    videoOption(GFX_OPTION_RESOLUTION).current = button;
    g_iDeviceResetState = 1;
    // The button number isn't a mode table index, since the table also holds modes of other
    // formats: if entries 3, 5 and 8 are the first that fit the depth, button 1 means entry 5.
    const D3DModeEntry& mode = g_D3DWrapper.m_Modes[m_aListedModes[button]];
    g_iGfxWidth = static_cast<int>(mode.width);
    g_iGfxHeight = static_cast<int>(mode.height);
    for (int listed = 0; listed < m_iListedModes; ++listed) {
        setTextureState(m_apButtons[GFX_OPTION_RESOLUTION][listed], listed == button ? 1 : 0);
    }
    Apply(GFX_OPTION_RESOLUTION, old);
}

// "Prev" and "Next" step through the schemes, wrapping at both ends.
void CVideoOptionsModule::PressPanelColors(int button) {
    GfxOption& colors = videoOption(GFX_OPTION_PANEL_COLORS);
    const int old = colors.current;
    // With bounds 0 to 4, Next at 4 gives 5 and wraps to 0, and Prev at 0 gives -1 and wraps to 4.
    int scheme = old + (button == kPrevButton ? -1 : 1);
    if (scheme < colors.lower) {
        scheme = colors.upper;
    } else if (scheme > colors.upper) {
        scheme = colors.lower;
    }
    colors.current = scheme;
    Apply(GFX_OPTION_PANEL_COLORS, old);
}

void CVideoOptionsModule::FillResolutions() {
    m_iListedModes = 0;
    // Any other depth value leaves the previous choice of 16 or 32 bits in force.
    if (g_iGfxBpp == 16 || g_iGfxBpp == 32) {
        m_b16Bit = g_iGfxBpp == 16;
    }
    CTextButton* const* buttons = m_apButtons[GFX_OPTION_RESOLUTION];
    // The new list may be shorter than the last one, so the four buttons are hidden first and
    // those that receive a mode are shown again below.
    for (int button = 0; button < kResolutionButtons; ++button) {
        showAtOnce(buttons[button], false);
    }
    for (int mode = 0; mode < g_D3DWrapper.m_nModes && m_iListedModes < kResolutionButtons; ++mode) {
        const D3DModeEntry& entry = g_D3DWrapper.m_Modes[mode];
        if (!listedFormat(entry.format, m_b16Bit)) {
            continue;
        }
        CTextButton* button = buttons[m_iListedModes];
        // The slot is taken even when its button is missing, so that button numbers and list
        // entries stay in step.
        m_aListedModes[m_iListedModes++] = mode;
        if (!button) {
            continue;
        }
        char caption[32];
        std::snprintf(caption, sizeof caption, "%dx%d", static_cast<int>(entry.width),
                      static_cast<int>(entry.height));
        button->SetText(caption);
        fadeIn(button);
        const bool current =
            static_cast<int>(entry.width) == g_iGfxWidth && static_cast<int>(entry.height) == g_iGfxHeight;
        // The mark follows the global width and height, not the record's current value; if the
        // current size isn't among the listed modes, no button is marked.
        button->SetTextureState(current ? 1 : 0);
    }
    if (CTextButton* depth = buttons[kDepthButton]) {
        depth->SetText(m_b16Bit ? "16Bit" : "32Bit");
    }
    // The nested call runs with 16 bits set, so this condition fails there and the recursion ends
    // after one level, even if no 16-bit mode is found either.
    if (!m_b16Bit && m_iListedModes == 0) {
        m_b16Bit = true;
        g_iGfxWidth = kFallbackWidth;
        g_iGfxHeight = kFallbackHeight;
        g_iGfxBpp = 16;
        videoOption(GFX_OPTION_RESOLUTION).current = 0;
        FillResolutions();
    }
}

void CVideoOptionsModule::ResetSettings() {
    // Depends on the order of the record numbers: the loop runs from the effects details through
    // the gamma and leaves out the resolution, which is handled below.
    for (int record = GFX_OPTION_FX_DETAILS; record <= GFX_OPTION_GAMMA; ++record) {
        videoOption(record).current = videoOption(record).defaultValue;
    }
    // Reads the gamma record, so it has to follow the loop that restores the defaults.
    ApplyGamma();
    MarkValueButtons(kAllRecords);
    m_b16Bit = true;
    // Size and depth are set before FillResolutions, which filters by the depth and marks the
    // button by the size.
    g_iGfxWidth = kFallbackWidth;
    g_iGfxHeight = kFallbackHeight;
    g_iGfxBpp = 16;
    FillResolutions();
    // Skips the device reset when the display already runs in the fall-back mode.
    if (!g_D3DWrapper.isCurrentMode(kFallbackWidth, kFallbackHeight, 16)) {
        g_iDeviceResetState = 1;
    }
}

void CVideoOptionsModule::Show(bool show) {
    m_bVisible = show;
    if (!show) {
        fadeOut(m_pRootWnd);
        return;
    }
    fadeIn(m_pRootWnd);
    // Starts from the count of the previous listing. FillResolutions then rebuilds the list, so a
    // size or depth changed since the page was last open shows up.
    for (int button = m_iListedModes; button < kResolutionButtons; ++button) {
        showAtOnce(m_apButtons[GFX_OPTION_RESOLUTION][button], false);
    }
    FillResolutions();
}
