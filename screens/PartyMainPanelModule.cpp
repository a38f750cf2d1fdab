/*
 * Shows the local player's party as up to seven rows and turns presses on its buttons into party
 * requests. The constructor builds the windows once; Update then rewrites, hides and fades them
 * from the party that g_pPlayer points to, so row i stands for entry i of the party's member
 * array. A press is checked against the party as it is at that moment, not as the rows last showed
 * it, and goes out through requestPendingStep. The page does not change the party itself, so its
 * rows stay as they are until the next Update.
 */
#include "screens/PartyMainPanelModule.h"

#include "logic/Model.h"
#include "net/Party.h"
#include "screens/ListedWindow.h"
#include "screens/PendingStep.h"
#include "screens/SelView.h"
#include "screens/TargetStatsView.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/ScreenSteps.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kFont = "Arial";
constexpr int kFontSize = -9;
// The page window on the slide window: left 21, top 103, right 376, bottom 370.
constexpr FRect kWindowRect{21.0f, 103.0f, 376.0f, 370.0f};
// In front of the slide window, whose picture is opaque behind the pages; the parts nearer still.
constexpr float kWindowNearer = 0.02f;
constexpr float kPartyPartsNearer = 0.01f;
constexpr float kRowPitch = 50.0f;
// The frame holds the seven rows and ends above the main panel's bottom, where the chat's lines begin
// (370 would reach 8 pixels below the panel).
constexpr float kMembersFrameHeight = 355.0f;
constexpr const char* kSomebody = "Somebody";

} // namespace

// Whole tens count, as the division drops the rest: 100 gives 10 - 10 = 0 and 95 gives 10 - 9 = 1.
// The clamp catches both ends, 5 (class 10) and 120 (class -2), so the result can index
// kHealthTexts.
int partyHealthClass(int health) {
    return std::clamp(10 - health / 10, 0, kHealthClasses - 1);
}

std::string partyRowText(bool leader, const std::string& name, int health, float experience) {
    // snprintf cuts a longer text at 255 characters and still ends it with a zero, so a very long
    // name costs the end of the text.
    char text[256];
    std::snprintf(text, sizeof text,
                  leader ? "Leader: %s %s\nExperience %.2f" : "Member: %s %s\nExperience %.2f",
                  name.empty() ? kSomebody : name.c_str(), kHealthTexts[partyHealthClass(health)],
                  static_cast<double>(experience));
    return text;
}

CPartyMainPanelModule::CPartyMainPanelModule(CinWnd* slideWindow) {
    if (slideWindow) {
        MakeWindows(slideWindow);
    }
}

// The window lies on the slide window without being among its children: it forgets it, so that the UI
// manager may delete the windows in any order.
CPartyMainPanelModule::~CPartyMainPanelModule() {
    if (m_pRootWnd && m_bListed) {
        m_pRootWnd->ExchangeParent(nullptr);
    }
}

void CPartyMainPanelModule::MakeWindows(CinWnd* slideWindow) {
    IDirect3DDevice8* device = slideWindow->GetDevice();
    auto* window = new CinWnd("PartyMainPanelWnd", &kWindowRect, slideWindow, this);
    window->SetDevice(device);
    window->SetDepth(slideWindow->GetDepth() - kWindowNearer);
    window->SetColor(g_dwPanelColor);
    window->SetFadeDelay(kFadeDelay);
    window->Show(false, false, CinWnd::kNow);
    m_bListed = listBesideParent(window, slideWindow);
    m_pRootWnd = window;
    // A smaller depth is nearer: the page lies 0.02 before the slide window and its parts 0.01
    // before the page.
    const float depth = window->GetDepth() - kPartyPartsNearer;
    // Does what all parts need and returns the part with its own type, so that the members can be
    // set without casts. AddChild puts the part in the page window's child list.
    auto adopt = [&](auto* part) {
        part->SetDevice(device);
        part->SetDepth(depth);
        part->SetFadeDelay(kFadeDelay);
        window->AddChild(part);
        return part;
    };
    // The width 355 is the page window's own, 376 - 21.
    m_pFrame = adopt(new CFrame("PartyMembersFrame", 0.0f, 0.0f, 355.0f, kMembersFrameHeight, device, kFont,
                                kFontSize, 0, window, this));
    // Text and button of row i start at 50 * i + 10, the line below at 50 * (i + 1) + 5. Row 0 has
    // its text from 10 to 50 and its line at 55; row 6 ends with its line at 355, the frame's
    // height.
    for (int i = 0; i < kRows; ++i) {
        const float top = kRowPitch * static_cast<float>(i) + 10.0f;
        Row& row = m_aRows[i];
        row.text = adopt(new CStaticText("PartyMemberInfo", 10.0f, top, 260.0f, 40.0f, device, kFont,
                                         kFontSize, 0, window, this));
        row.button = adopt(new CTextButton("PartyMemberTextButton", 280.0f, top, 60.0f, 20.0f, device, kFont,
                                           kFontSize, 0, window, this));
        // ShowRow replaces this text before it fades the button in.
        row.button->SetText("Tescik");
        row.line = adopt(new CFrame("PartyMemberLine", 5.0f, kRowPitch * static_cast<float>(i + 1) + 5.0f,
                                    345.0f, 0.0f, device, kFont, kFontSize, 0, window, this));
    }
    // The negative top puts the button above the page window's upper edge.
    m_pInvite = adopt(new CTextButton("PlayerPartyActions", 0.0f, -30.0f, 70.0f, 20.0f, device, kFont,
                                      kFontSize, 0, window, this));
    m_pInvite->SetText("Invite to party");
}

CStaticText* CPartyMainPanelModule::GetRowText(int row) const {
    return row >= 0 && row < kRows ? m_aRows[row].text : nullptr;
}

CTextButton* CPartyMainPanelModule::GetRowButton(int row) const {
    return row >= 0 && row < kRows ? m_aRows[row].button : nullptr;
}

CFrame* CPartyMainPanelModule::GetRowLine(int row) const {
    return row >= 0 && row < kRows ? m_aRows[row].line : nullptr;
}

void CPartyMainPanelModule::Show(bool show) {
    m_bVisible = show;
    fadeTo(m_pRootWnd, show);
    if (show) {
        // Update does not look at m_bVisible, so it can also run while the page is hidden.
        Update();
    }
}

void CPartyMainPanelModule::HideRows() {
    for (const Row& row : m_aRows) {
        // Hidden at once, not faded: a row whose member has gone must not linger, and ShowRow
        // fades the others in again.
        showAtOnce(row.text, false);
        showAtOnce(row.button, false);
        showAtOnce(row.line, false);
    }
}

void CPartyMainPanelModule::Update() {
    if (!m_pRootWnd) {
        return;
    }
    HideRows();
    const Model* player = g_pPlayer;
    const CParty* party = player ? player->m_pParty : nullptr;
    // IsLeader is compared with 1, so any other answer counts as not leading.
    const bool leading = party && player && party->IsLeader(player->m_iId) == 1;
    if (party && party->m_iCount >= 1) {
        const int count = std::min(party->m_iCount, kRows);
        for (int i = 0; i < count; ++i) {
            const PartyMember& member = party->m_aMembers[i];
            // An entry with id 0 leaves its row hidden, and later members do not move up: PressRow
            // relies on row and entry having the same index.
            if (member.id != 0) {
                ShowRow(i, member.id, member.health, member.experience, leading);
            }
        }
    }
    // Offered to a player without a party, who may start one by inviting, and to a leader whose
    // party has room. Other members and the leader of a full party do not get it.
    fadeTo(m_pInvite, (!party || leading) && (!party || party->m_iCount < CParty::kMaxMembers));
}

void CPartyMainPanelModule::ShowRow(int row, int32_t id, uint8_t health, float experience, bool leading) {
    std::string name;
    std::string title;
    knownCharacterName(id, &name, &title);
    Row& shown = m_aRows[row];
    // The place decides the word: row 0 reads "Leader", the others "Member".
    shown.text->SetText(partyRowText(row == 0, name, health, experience).c_str(), g_dwPanelTextColor);
    fadeIn(shown.text);
    fadeIn(shown.line);
    // The player's own row offers leaving, also to the leader; the other rows offer removal, to
    // the leader alone. In the remaining cases the button stays as HideRows left it.
    if (g_pPlayer && id == g_pPlayer->m_iId) {
        shown.button->SetText("Leave");
        fadeIn(shown.button);
    } else if (leading) {
        shown.button->SetText("Remove");
        fadeIn(shown.button);
    }
}

void CPartyMainPanelModule::OnPress(CinWnd* widget) {
    if (!widget || !g_pPlayer) {
        return;
    }
    if (widget == m_pInvite) {
        // A target id of 0 means that nothing is selected, so there is nobody to invite.
        if (g_pPlayer->m_iTargetId != 0) {
            requestPendingStep(kInviteStep, g_pPlayer->m_iTargetId);
        }
        return;
    }
    for (int row = 0; row < kRows; ++row) {
        if (widget == m_aRows[row].button) {
            PressRow(row);
            return;
        }
    }
}

// Expects g_pPlayer to be set, which OnPress has tested.
void CPartyMainPanelModule::PressRow(int row) {
    const CParty* party = g_pPlayer->m_pParty;
    // The party may have shrunk or ended since the rows were drawn; a row past its present count
    // does nothing.
    if (!party || party->m_iCount < 1 || row >= std::min(party->m_iCount, kRows)) {
        return;
    }
    const int32_t own = g_pPlayer->m_iId;
    const int32_t member = party->m_aMembers[row].id;
    // For the leader the row alone decides: row 0 is the leader's own place and means leaving, any
    // other row removes the member there. Someone who does not lead can only leave, and only from
    // the own row.
    if (party->IsLeader(own) == 1) {
        if (row == 0) {
            requestPendingStep(kLeaveStep, own);
        } else {
            requestPendingStep(kRemoveStep, member);
        }
    } else if (member == own) {
        requestPendingStep(kLeaveStep, own);
    }
}
