#pragma once
// CChooseCharacterModule (module id 17): the first screen of character creation, built in code on the
// main menu's root. The character list fills its three slots (a name box and a character id each); the
// player chooses a slot and plays its character, creates one in a free slot or deletes the one in it.
// In the Escape menu during the game Play resumes and New (captioned Leave) leaves the character. A
// Yes/No question asks before a delete or a leave; a wait box with a Break button stands while the
// character list is awaited and while the game loads (the UI manager's state machine puts it up for the
// list).
//
// The two boxes belong to the module: out of use they hang nowhere (no parent, drawn by nobody); in use
// each is the root's last child, so that it is drawn on top.

#include "ui/UIModuleBases.h"

#include <cstdint>
#include <string>

class CCustomizeModule;
class CEditBox;
class CFrame;
class CMessageBox;
class CStaticText;
class CTextButton;

class CChooseCharacterModule : public CChooseCharacterModuleBase {
public:
    static constexpr int kModuleId = 17;
    static constexpr int kSlots = 3;
    // The game requests of Play and of a confirmed delete (the chosen slot's character id with each).
    static constexpr int kPlayAction = 0x2e0;
    static constexpr int kStoreAction = 0x2f0;
    // What the boxes are up for.
    static constexpr int kNoPurpose = -1;
    static constexpr int kPurposeDelete = 0;
    static constexpr int kPurposeLeave = 1;
    static constexpr int kPurposeCharacterList = 2;
    static constexpr int kPurposeLoading = 3;
    // A refusal's text with OK.
    static constexpr int kPurposeNotice = 4;
    enum Action { kPlay, kNew, kDelete, kActions };

    // The windows on the menu's root at the depth (none without a root).
    CChooseCharacterModule(CCustomizeModule* container, CinWnd* menuRoot, float depth);
    // Both boxes leave the root and go.
    ~CChooseCharacterModule() override;

    // Slot buttons choose; in resume mode the choice stays.
    void OnPress(CinWnd* widget) override;
    // Play, New, Delete.
    void OnClick(CinWnd* widget) override;
    // The root with a fade; hiding ends what a box was up for and the capture; showing in resume or leave
    // mode hides Delete at once. Both boxes go out of use.
    void Show(bool show) override;
    void OnMessageOk(CinWnd* messageBox) override;
    void OnMessageCancel(CinWnd* messageBox) override;

    // A refusal of the server: the screen is back at the choice and its question box shows the text
    // with one OK button. A refused entry (the game was to load) ends the loading wait and leaves no
    // slot chosen, as a leave does, so that a click on a slot and Play choose again.
    void ShowRefusal(const char* text);

    CMessageBoxBase* GetWaitBox() override;
    int GetBoxPurpose() override { return m_iBoxPurpose; }
    void SetBoxPurpose(int purpose) override { m_iBoxPurpose = purpose; }
    // The mode and the caption of Play (resume) or New (leave).
    void SetResumeMode(bool on, const char* caption) override;
    void SetLeaveMode(bool on, const char* caption) override;
    CinWnd* GetDeleteButton() override;

    // The character list's entry for a slot (0 to 2; others ignored): the id, the name (the server's
    // text, shown as it is, cut to the box) and a value that is kept and never read.
    void SetSlot(int slot, int32_t id, const char* name, int32_t value);
    // Every slot's name emptied and no slot chosen (the log-in starts anew).
    void ClearSlotNames();
    // The chosen slot (1 to 3, 0 none) and its character id (0 without a choice).
    int GetChosenSlot() const { return m_iChosenSlot; }
    int32_t GetChosenCharacterId() const;
    bool IsResumeMode() const { return m_bResumeMode; }
    bool IsLeaveMode() const { return m_bLeaveMode; }
    // A slot is free when its name box holds no text.
    bool IsSlotFree(int slot) const;
    int32_t GetSlotId(int slot) const;
    int32_t GetSlotValue(int slot) const;
    CEditBox* GetNameBox(int slot) const;
    CTextButton* GetSlotButton(int slot) const;
    CTextButton* GetActionButton(int action) const;
    CMessageBox* GetQuestionBox() const { return m_pQuestionBox; }
    CFrame* GetFrame() const { return m_pFrame; }
    // The line under the frame that says what Play needs when it was clicked without a character.
    CStaticText* GetHint() const { return m_pHint; }

private:
    struct Slot {
        CEditBox* pNameBox = nullptr;
        int32_t iCharacterId = 0;
        int32_t iValue = 0;
    };

    void CreateWindows(CinWnd* menuRoot, float depth);
    void CreateBoxes();
    void PressSlotButton(CinWnd* widget);
    // No slot chosen, every slot button up, no hint: as at the first showing.
    void ForgetChoice();
    void SetHint(const char* text);
    // A chosen slot with a character in it.
    bool ChosenSlotTaken() const;
    void Resume();
    void Play();
    void NewCharacter();
    // The question box up for the purpose with the text, capturing the mouse.
    void Ask(int purpose, const char* question);
    // "Are you sure you want to delete this character, <name>?" with the chosen slot's name.
    std::string DeleteQuestion() const;
    void ConfirmDelete();
    void LeaveCharacter();
    void BreakOff(int purpose);
    // The box in use: the root's last child, faded in.
    void PutUp(CMessageBox* box);
    // The box out of use: off the root, without a parent.
    void TakeDown(CMessageBox* box);
    void ReleaseCapture();

    CCustomizeModule* m_pContainer = nullptr;
    CTextButton* m_apSlotButtons[kSlots] = {};
    CTextButton* m_pChosenButton = nullptr;
    int m_iChosenSlot = 0;
    CTextButton* m_apActions[kActions] = {};
    Slot m_aSlots[kSlots];
    bool m_bResumeMode = false;
    bool m_bLeaveMode = false;
    CFrame* m_pFrame = nullptr;
    CStaticText* m_pHint = nullptr;
    CMessageBox* m_pQuestionBox = nullptr;
    CMessageBox* m_pWaitBox = nullptr;
    int m_iBoxPurpose = kNoPurpose;
};
