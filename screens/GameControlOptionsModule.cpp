/*
 * Runs the key-binding page on the state of its own toggle buttons: a button in texture state 1 is
 * the chosen category or the command waiting for a key, and no member records either separately.
 * OnPress switches the table, resets, flips the mouse switch or starts a key capture; the captured
 * key then arrives in OnKey, which writes g_aKeyBindings and saves. FillTable redraws the rows
 * from that global table and releases their key buttons, so code that still needs the waiting
 * command must read it first.
 */
#include "screens/GameControlOptionsModule.h"

#include "engine/InputStep.h"
#include "screens/OptionPageWindows.h"
#include "screens/WidgetSteps.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/ScreenSteps.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"
#include "ui/UI.h"

#include <string>

namespace {

constexpr const char* kClickHint = "Click on the field right to a command.";
constexpr const char* kSelectKeyHint = "Please select a key you want to assign to the command.";
constexpr const char* kRefusedHint = "This key can't be assigned.";
constexpr const char* kStartHint = "Please click left mouse button and select key.";
constexpr const char* kEmptyKey = "[EMPTY]";
// Nine rows a column, rows 20 pixels apart. The page is laid out for its texts in our fonts: the frame
// takes the page's width, the labels hold "Nearest Target" and "Camera view 9" on one line, the key
// buttons "RIGHT ARROW", the hint the longest of its texts and the reset button its caption.
constexpr int kRowsPerColumn = 9;
constexpr float kControlRowStep = 20.0f;
constexpr float kColumnStep = 198.0f;
constexpr float kCategoryStep = 80.0f;
constexpr PageRect kControlFrame{15, 65, 412, 190};
constexpr float kControlLabelLeft = 22.0f;
constexpr float kControlLabelWidth = 95.0f;
constexpr float kControlKeyLeft = 120.0f;
constexpr float kControlKeyWidth = 92.0f;
constexpr PageRect kControlHintRect{15, 260, 325, 20};
// The hint ends at x 340 (15 + 325), 3 pixels before this button, whose right edge at 427 (343 +
// 84) lines up with the frame's (15 + 412).
constexpr PageRect kControlResetRect{343, 260, 84, 20};
// A key's name beginning with this is no display name.
constexpr char kNoName = '?';

// The key's display name; empty when it has none.
std::string keyName(int virtualKey) {
    // A null name and one starting with '?' both become empty, which FillTable shows as "[EMPTY]"
    // and OnKey takes as a refusal.
    const char* name = virtualKeyName(virtualKey);
    return name && name[0] != kNoName ? std::string(name) : std::string();
}

// Rows fill the first column downwards, then the second: row 11 gives 11 / 9 = 1, so x moves by
// 198, while controlRowOffset gives 11 % 9 = 2, so y moves by 40.
float controlColumnOffset(int row) {
    return kColumnStep * static_cast<float>(row / kRowsPerColumn);
}

float controlRowOffset(int row) {
    return kControlRowStep * static_cast<float>(row % kRowsPerColumn);
}

KeyBindingGroup& group(int category) {
    return g_aKeyBindings[category];
}

} // namespace

// Changes the globals only; Reset adds the redraw and the saving. The second bound caps the entry
// index whatever a group's count says.
void resetKeyBindings() {
    for (int category = 0; category < KEY_GROUP_COUNT; ++category) {
        for (int entry = 0; entry < group(category).count && entry < kMaxKeyBindingsInGroup; ++entry) {
            group(category).entries[entry].virtualKey =
                g_aDefaultKeyBindings[category].entries[entry].virtualKey;
        }
    }
    g_bMouseInvert = 0;
}

CGameControlOptionsModule::CGameControlOptionsModule(CinWnd* menuRoot, float depth) {
    m_bVisible = false;
    CreateWindows(menuRoot, depth);
}

void CGameControlOptionsModule::CreateWindows(CinWnd* menuRoot, float depth) {
    m_pRootWnd = makePageRoot("GameControlOptionsMainWnd", menuRoot, depth, this);
    // Without a root no child window is made and the pointers stay null, hence the null tests in
    // FillTable and SetHint.
    if (!m_pRootWnd) {
        return;
    }
    addPageFrame(m_pRootWnd, "ControlSettingsFrame", kControlFrame, "Game control settings");
    for (int category = 0; category < kCategories; ++category) {
        m_apCategoryButtons[category] = addPageButton(
            m_pRootWnd, "ControlType", {35 + kCategoryStep * static_cast<float>(category), 40, 70, 18},
            group(category).name, CButton::kToggleButton);
    }
    for (int row = 0; row < kRows; ++row) {
        const float x = controlColumnOffset(row);
        const float y = controlRowOffset(row);
        m_apLabels[row] = addPageLabel(m_pRootWnd, "ItemsToControl",
                                       {kControlLabelLeft + x, 77 + y, kControlLabelWidth, 15}, "");
        m_apKeyButtons[row] =
            addPageButton(m_pRootWnd, "ControlKeysButton",
                          {kControlKeyLeft + x, 75 + y, kControlKeyWidth, 15}, "", CButton::kToggleButton);
    }
    m_pHint = addPageLabel(m_pRootWnd, "WhatToDo", kControlHintRect, kStartHint);
    m_pResetButton =
        addPageButton(m_pRootWnd, "ResetSettings", kControlResetRect, "ResetSettings", CButton::kPushButton);
}

int CGameControlOptionsModule::Find(CTextButton* const* buttons, int count, const CinWnd* widget) const {
    for (int i = 0; i < count; ++i) {
        // A null widget must match nothing, since the array itself may hold null buttons.
        if (widget && buttons[i] == widget) {
            return i;
        }
    }
    return kNone;
}

int CGameControlOptionsModule::GetChosenCategory() const {
    for (int category = 0; category < kCategories; ++category) {
        if (m_apCategoryButtons[category] && m_apCategoryButtons[category]->GetTextureState() == 1) {
            return category;
        }
    }
    return kNone;
}

// The chosen category's command whose key button is pressed; the mouse-invert row is no command.
int CGameControlOptionsModule::GetChosenCommand() const {
    const int category = GetChosenCategory();
    if (category == kNone) {
        return kNone;
    }
    // Stopping at the group's count keeps rows without a command, the mouse switch among them,
    // from being taken for one.
    for (int row = 0; row < group(category).count && row < kRows; ++row) {
        if (m_apKeyButtons[row] && m_apKeyButtons[row]->GetTextureState() == 1) {
            return row;
        }
    }
    return kNone;
}

CTextButton* CGameControlOptionsModule::GetCategoryButton(int category) const {
    return category >= 0 && category < kCategories ? m_apCategoryButtons[category] : nullptr;
}

CTextButton* CGameControlOptionsModule::GetKeyButton(int row) const {
    return row >= 0 && row < kRows ? m_apKeyButtons[row] : nullptr;
}

CStaticText* CGameControlOptionsModule::GetCommandLabel(int row) const {
    return row >= 0 && row < kRows ? m_apLabels[row] : nullptr;
}

bool CGameControlOptionsModule::IsMouseInvertRow(int category, int row) const {
    return category == KEY_GROUP_CAMERA && row == kMouseInvertRow;
}

void CGameControlOptionsModule::SetHint(const char* text) {
    if (m_pHint) {
        m_pHint->SetText(text, g_dwPanelTextColor);
    }
}

void CGameControlOptionsModule::SetKeyCapture(bool capture) {
    if (g_pUI) {
        g_pUI->m_bKeyCapture = capture;
    }
}

// Setting the state of each category button makes the choice exclusive, and a click on the chosen
// category leaves it chosen even though its toggle was pressed out. The states must be set before
// FillTable, which finds the category through them.
void CGameControlOptionsModule::SelectCategory(int category) {
    SetKeyCapture(false);
    for (int i = 0; i < kCategories; ++i) {
        setTextureState(m_apCategoryButtons[i], i == category ? 1 : 0);
    }
    FillTable();
}

void CGameControlOptionsModule::FillTable() {
    const int category = GetChosenCategory();
    if (category == kNone) {
        return;
    }
    const KeyBindingGroup& commands = group(category);
    for (int row = 0; row < kRows; ++row) {
        CTextButton* key = m_apKeyButtons[row];
        // Releases the row's button, so after a redraw GetChosenCommand finds no waiting command.
        setTextureState(key, 0);
        // Tested before the count: in the camera table row 9 lies just past commands 0 to 8 and
        // would otherwise be faded out as unused.
        if (IsMouseInvertRow(category, row)) {
            ShowMouseInvertRow();
            continue;
        }
        if (row >= commands.count) {
            fadeOut(m_apLabels[row]);
            fadeOut(key);
            continue;
        }
        const std::string name = keyName(commands.entries[row].virtualKey);
        if (m_apLabels[row]) {
            m_apLabels[row]->SetText(commands.entries[row].name, g_dwPanelTextColor);
        }
        if (key) {
            // The camera table turns the button of row 9 into a push button, so another table that
            // uses this row has to make it a toggle again.
            key->SetMode(CButton::kToggleButton);
            key->SetText(name.empty() ? kEmptyKey : name.c_str());
        }
        fadeIn(m_apLabels[row]);
        fadeIn(key);
    }
}

void CGameControlOptionsModule::ShowMouseInvertRow() {
    CTextButton* button = m_apKeyButtons[kMouseInvertRow];
    if (m_apLabels[kMouseInvertRow]) {
        m_apLabels[kMouseInvertRow]->SetText("Mouse invert", g_dwPanelTextColor);
    }
    if (button) {
        // A push button, because the row shows its setting as text and must not look pressed like
        // a command that waits for a key.
        button->SetMode(CButton::kPushButton);
        button->SetText(g_bMouseInvert ? "Yes" : "No");
    }
    fadeIn(m_apLabels[kMouseInvertRow]);
    fadeIn(button);
}

void CGameControlOptionsModule::OnPress(CinWnd* widget) {
    if (!widget) {
        return;
    }
    if (const int category = Find(m_apCategoryButtons, kCategories, widget); category != kNone) {
        SelectCategory(category);
        return;
    }
    if (widget == m_pResetButton) {
        Reset();
        return;
    }
    // A match also proves the button is not null, so the two press handlers use it without a test.
    const int row = Find(m_apKeyButtons, kRows, widget);
    const int category = GetChosenCategory();
    if (row == kNone || category == kNone) {
        return;
    }
    if (IsMouseInvertRow(category, row)) {
        PressMouseInvert();
    } else if (row < group(category).count) {
        // Rows past the group's count hold no binding to change, so a press there does nothing.
        PressKeyButton(row);
    }
}

// Pressed in: the page waits for a key; pressed out: it no longer does. Only one command waits.
void CGameControlOptionsModule::PressKeyButton(int row) {
    // The state read here is the one after the press, so a second click on a waiting command
    // cancels the wait.
    const bool waits = m_apKeyButtons[row]->GetTextureState() == 1;
    SetHint(waits ? kSelectKeyHint : kClickHint);
    SetKeyCapture(waits);
    for (int other = 0; other < kRows; ++other) {
        if (other != row) {
            setTextureState(m_apKeyButtons[other], 0);
        }
    }
}

void CGameControlOptionsModule::PressMouseInvert() {
    const bool wasInverted = g_bMouseInvert != 0;
    g_bMouseInvert = wasInverted ? 0 : 1;
    m_apKeyButtons[kMouseInvertRow]->SetText(wasInverted ? "No" : "Yes");
    writeConfigIni();
}

void CGameControlOptionsModule::Reset() {
    resetKeyBindings();
    FillTable();
    SetHint(kClickHint);
    writeConfigIni();
}

// Searches all groups, not just the shown one, so a key serves one command in the whole program.
// If category 0, entry 2 holds the key now given to category 1, entry 4, the former becomes -1 and
// the result is true; the target entry itself is skipped, so giving a command its own key again
// unbinds nothing.
bool CGameControlOptionsModule::UnbindElsewhere(int virtualKey, int category, int command) {
    bool unbound = false;
    for (int c = 0; c < KEY_GROUP_COUNT; ++c) {
        for (int entry = 0; entry < group(c).count && entry < kMaxKeyBindingsInGroup; ++entry) {
            int32_t& key = group(c).entries[entry].virtualKey;
            if ((c != category || entry != command) && key == virtualKey) {
                key = -1;
                unbound = true;
            }
        }
    }
    return unbound;
}

void CGameControlOptionsModule::OnKey(int virtualKey) {
    const int category = GetChosenCategory();
    // Kept in a local because the FillTable call below releases the button that marks the command.
    const int command = GetChosenCommand();
    if (category == kNone || command == kNone) {
        return;
    }
    const std::string name = keyName(virtualKey);
    if (name.empty()) {
        SetHint(kRefusedHint);
    } else {
        if (UnbindElsewhere(virtualKey, category, command)) {
            // The command that lost its key may be in the table on screen. This redraw still shows
            // the old key for the chosen command; the SetText below replaces it.
            FillTable();
        }
        group(category).entries[command].virtualKey = virtualKey;
        m_apKeyButtons[command]->SetText(name.c_str());
        SetHint(kClickHint);
    }
    // A refused key ends the wait as well: the binding stays as it was, and the command must be
    // clicked again for another try.
    SetKeyCapture(false);
    setTextureState(m_apKeyButtons[command], 0);
    writeConfigIni();
}

// Leaving the page ends a capture: the key typed next belongs to another screen.
void CGameControlOptionsModule::Show(bool show) {
    m_bVisible = show;
    if (!show) {
        fadeOut(m_pRootWnd);
        // Released here so that the command doesn't still count as waiting while the page is
        // hidden.
        if (const int command = GetChosenCommand(); command != kNone) {
            setTextureState(m_apKeyButtons[command], 0);
        }
        SetKeyCapture(false);
        return;
    }
    fadeIn(m_pRootWnd);
    // Rows are hidden at once before the first table is filled, so that those left from the table
    // shown last don't linger while the new ones fade in.
    for (int row = 0; row < kRows; ++row) {
        showAtOnce(m_apLabels[row], false);
        showAtOnce(m_apKeyButtons[row], false);
    }
    SelectCategory(0);
    SetHint(kClickHint);
}
