#pragma once
// CGameControlOptionsModule: the main menu's key-binding page (menu mode 4). Four category buttons choose
// a table of commands ("Movement", "Interface", "Camera", "Others"); clicking the field right of a command
// waits for a key (the UI manager's key capture hands the next key press to OnKey), which is bound to it
// and taken from any other command that had it. The camera table ends with the mouse-invert switch.
// Every change is written to "config.ini" at once (g_aKeyBindings, g_bMouseInvert).

#include "ui/ConfigIni.h"
#include "ui/UIModuleBases.h"

class CStaticText;
class CTextButton;

// Every binding back to its default key; mouse inversion off.
void resetKeyBindings();

class CGameControlOptionsModule : public CGameControlOptionsModuleBase {
public:
    static constexpr int kCategories = KEY_GROUP_COUNT;
    static constexpr int kRows = 18;
    // The camera table's mouse-invert switch lies in the row after its nine commands.
    static constexpr int kMouseInvertRow = 9;
    static constexpr int kNone = -1;

    // The page's windows on the menu's root at that depth, hidden.
    CGameControlOptionsModule(CinWnd* menuRoot, float depth);

    // The category, key, mouse-invert and reset buttons.
    void OnPress(CinWnd* widget) override;
    // Fades the page in (the first table chosen) or out (a key capture ends).
    void Show(bool show) override;
    // The key for the chosen command: bound unless it has no name.
    void OnKey(int virtualKey) override;

    // The category's button chosen and its table shown; no key is awaited.
    void SelectCategory(int category);

    // The chosen category and command (the buttons in texture state 1); kNone for none.
    int GetChosenCategory() const;
    int GetChosenCommand() const;
    CTextButton* GetCategoryButton(int category) const;
    CTextButton* GetKeyButton(int row) const;
    CStaticText* GetCommandLabel(int row) const;
    CStaticText* GetHint() const { return m_pHint; }
    CTextButton* GetResetButton() const { return m_pResetButton; }

private:
    void CreateWindows(CinWnd* menuRoot, float depth);
    // The chosen category's rows: commands with their keys, the camera's mouse-invert row, the rest hidden.
    void FillTable();
    void ShowMouseInvertRow();
    void PressKeyButton(int row);
    void PressMouseInvert();
    void Reset();
    bool IsMouseInvertRow(int category, int row) const;
    void SetHint(const char* text);
    void SetKeyCapture(bool capture);
    // Every other command bound to the key is unbound; true when one was.
    bool UnbindElsewhere(int virtualKey, int category, int command);
    int Find(CTextButton* const* buttons, int count, const CinWnd* widget) const;

    CTextButton* m_apCategoryButtons[kCategories] = {};
    CStaticText* m_apLabels[kRows] = {};
    CTextButton* m_apKeyButtons[kRows] = {};
    CStaticText* m_pHint = nullptr;
    CTextButton* m_pResetButton = nullptr;
};
