#pragma once
// CPartyMainPanelModule: the party page of the main panel (its "Party" tab), built in code. It lists the
// members of the local player's party (at most seven: the leader first) with their condition and
// experience, and offers the party's requests: inviting the selected creature, leaving the party (the
// player's own row) and, for the leader, removing a member. The main panel makes it on its slide window;
// the player logic refreshes it whenever the party changes.

#include "ui/UIModule.h"

#include <cstdint>
#include <string>

class CFrame;
class CStaticText;
class CTextButton;

class CPartyMainPanelModule : public CUIModule {
public:
    static constexpr int kRows = 7;
    static constexpr int kFadeDelay = 250;
    // The steps the page requests.
    static constexpr int32_t kLeaveStep = 0x1ED0;
    static constexpr int32_t kInviteStep = 0x1F20;
    static constexpr int32_t kRemoveStep = 0x1F40;

    // The page window "PartyMainPanelWnd" on the slide window (which draws it as its child without
    // holding it among its children) in the UI manager's list, hidden, with its frame, seven rows of a
    // text, a button and a line, and the invite button; nothing without a slide window.
    explicit CPartyMainPanelModule(CinWnd* slideWindow);
    ~CPartyMainPanelModule() override;

    // The invite button and the rows' buttons.
    void OnPress(CinWnd* widget) override;
    // Stores the flag; the window fades in or out; showing updates the rows.
    void Show(bool show) override;
    // The rows from the local player's party.
    void Update() override;

    CinWnd* GetWindow() const { return m_pRootWnd; }
    CStaticText* GetRowText(int row) const;
    CTextButton* GetRowButton(int row) const;
    CFrame* GetRowLine(int row) const;
    CTextButton* GetInviteButton() const { return m_pInvite; }

private:
    struct Row {
        CStaticText* text = nullptr;
        CTextButton* button = nullptr;
        CFrame* line = nullptr;
    };

    void MakeWindows(CinWnd* slideWindow);
    void HideRows();
    void ShowRow(int row, int32_t id, uint8_t health, float experience, bool leader);
    void PressRow(int row);

    Row m_aRows[kRows];
    CFrame* m_pFrame = nullptr;
    CTextButton* m_pInvite = nullptr;
    // The window is in the UI manager's list (not among the slide window's children); the UI manager
    // may be gone from g_pUI by the time the page goes.
    bool m_bListed = false;
};

// The condition text of a party member's health percentage: class 10 - health / 10, within 0 to 9.
int partyHealthClass(int health);
// "Leader: <name> <condition>\nExperience <experience>" (or "Member: ..."); "Somebody" for an empty name.
std::string partyRowText(bool leader, const std::string& name, int health, float experience);
