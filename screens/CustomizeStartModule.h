#pragma once
// CCustomizeStartModule (module id 19): the name screen of character creation, built in code on the main
// menu's root. The player types a name, a title and a description and picks the head and the variants
// and colours of the race's appearance slots; every choice goes straight into the local player's model.
// Next checks the name and the title (letters only, the names-check word list) before the statistics
// screen; a refusal shows in the error window, which the UI state machine fades three seconds later.
// The menu's first arrow pair changes the head, the second the variant of slot 1.
//
// The rows pair the variant of slot k + 2 with the colour and the label of slot k + 1 (row k, 0 to 3):
// slot 1's variant is on the menu's arrows and slot 5 has no colour buttons.

#include "platform/sys/WinTypes.h"
#include "screens/CreationScreen.h"

#include <cstdint>

class CCustomizeModule;
class CEditBox;
class CStaticText;
class CTextButton;

class CCustomizeStartModule : public CCreationScreen {
public:
    static constexpr int kModuleId = 19;
    static constexpr int kRows = 4;
    // The buttons of a row, left to right: variant back ("<"), variant forward (">"), colour up ("<"),
    // colour down (">").
    enum RowButton { kVariantBack, kVariantForward, kColourUp, kColourDown, kRowButtons };
    // The columns' headings: the variants' "Type", the colours' "Color".
    enum Column { kTypeColumn, kColourColumn, kColumns };
    // What the model keeps of each box.
    static constexpr int kNameLength = 15;
    static constexpr int kTitleLength = 17;
    static constexpr int kDescriptionLength = 127;
    // The title Back keeps: the model's whole title field.
    static constexpr int kBackTitleLength = 31;

    // The windows on the menu's root at the depth (none without a root); the error window in the UI
    // manager's list of screens.
    CCustomizeStartModule(CCustomizeModule* container, CinWnd* menuRoot, float depth);

    // The root with a fade. Showing: the focus in the name box, the race's row labels and buttons, its
    // race image in use. Hiding takes the error window away at once: fading, it would still lie over the
    // next screen's rows and take their clicks.
    void Show(bool show) override;
    // The name and title labels give the focus to their boxes.
    void OnPress(CinWnd* widget) override;
    // The menu's creation buttons (handed on by the container) and the row buttons.
    void OnClick(CinWnd* widget) override;

    // The refusal's text in the error window, faded in; its time taken from the system timer. Shown,
    // the window is the error flag.
    void ShowError(const char* text);
    // The error window hidden at once (a screen that showed it is left).
    void HideError();
    CTextButton* GetErrorWindow() const { return m_pError; }
    DWORD GetErrorTime() const { return m_dwErrorTime; }
    // The three boxes emptied (the container's reset).
    void ClearBoxes();

    CEditBox* GetNameBox() const { return m_pNameBox; }
    CEditBox* GetTitleBox() const { return m_pTitleBox; }
    CEditBox* GetDescriptionBox() const { return m_pDescriptionBox; }
    CStaticText* GetNameLabel() const { return m_pNameLabel; }
    CStaticText* GetTitleLabel() const { return m_pTitleLabel; }
    CEditBox* GetRowLabel(int row) const;
    CEditBox* GetHeader(int column) const;
    CTextButton* GetRowButton(int row, int button) const;

private:
    void CreateWindows(CinWnd* menuRoot);
    void CreateErrorWindow(CinWnd* menuRoot);
    void ShowRace(int race);
    void Next();
    void Back();
    void Cancel();
    // The error shown and the focus in the box at fault.
    void Refuse(const char* text, CEditBox* box);
    void ChangeHead(int direction);
    // Slots 1 to 5: the variant in the low nibble of appearance byte slot + 1, the colour in its high
    // nibble.
    void ChangeVariant(int slot, int direction);
    void ChangeColour(int slot, int direction);
    void ClickRowButton(int row, int button);

    CEditBox* m_pNameBox = nullptr;
    CEditBox* m_pTitleBox = nullptr;
    CEditBox* m_pDescriptionBox = nullptr;
    CStaticText* m_pNameLabel = nullptr;
    CStaticText* m_pTitleLabel = nullptr;
    CEditBox* m_apHeaders[kColumns] = {};
    CEditBox* m_apRowLabels[kRows] = {};
    CTextButton* m_apRowButtons[kRows][kRowButtons] = {};
    CTextButton* m_pError = nullptr;
    DWORD m_dwErrorTime = 0;
};
