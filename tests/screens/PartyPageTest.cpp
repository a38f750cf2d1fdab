// The main panel's party page: its windows, the rows it writes from the player's party, and the steps
// its buttons request.

#include "tests/screens/PagesFixture.h"

#include "engine/InputStep.h"
#include "screens/TargetStatsView.h"
#include "ui/Frame.h"
#include "ui/TextButton.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A party page of the test's own on a stand-in slide window, the player 70001, the cast known by name.
class PartyPageTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        page = std::make_unique<CPartyMainPanelModule>(standInSlide());
        g_pPlayer->m_iId = kOwn;
        knowName(kOwn, "Tessaly");
        knowName(kArvel, "Arvel");
        knowName(kBessa, "Bessa");
        knowName(kCorrin, "Corrin");
    }
    // The page goes before the UI manager deletes the windows.
    void TearDown() override {
        // The member itself would be destroyed after the whole of TearDown, too late for this
        // order, so it is reset by hand.
        page.reset();
        PagesTest::TearDown();
    }

    // Each row's text ("" for a hidden row) and button caption ("" for a hidden button).
    std::vector<std::string> rowTexts() const {
        // The list has kRows entries whatever the party's size, so an expected list must be padded
        // to the same length. A shown row without text looks the same here as a hidden one.
        std::vector<std::string> texts;
        for (int row = 0; row < CPartyMainPanelModule::kRows; ++row) {
            const CStaticText* text = page->GetRowText(row);
            texts.push_back(text->IsVisible() ? textOf(text) : "");
        }
        return texts;
    }
    std::vector<std::string> rowButtons() const {
        std::vector<std::string> captions;
        for (int row = 0; row < CPartyMainPanelModule::kRows; ++row) {
            const CTextButton* button = page->GetRowButton(row);
            // The caption is read even from a hidden button and then dropped, so a caption left
            // from an earlier party does not count as shown.
            char caption[32] = {};
            button->GetText(caption, sizeof caption);
            captions.push_back(button->IsVisible() ? caption : "");
        }
        return captions;
    }

    std::unique_ptr<CPartyMainPanelModule> page;
};

TEST_F(PartyPageTest, TheWindowsAreMadeOnTheSlideWindowHidden) {
    CinWnd* window = page->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->GetName(), "PartyMainPanelWnd");
    EXPECT_EQ(window->GetParent(), standInSlide());
    // The link goes one way: the page's window names the slide window as its parent, but the slide
    // window has no child. The window must therefore stand in the UI manager's own list, which the
    // loop below searches.
    EXPECT_EQ(standInSlide()->GetChildCount(), 0) << "the slide window does not hold the page";
    EXPECT_FALSE(window->IsVisible());
    expectRect(window, 21.0f, 103.0f, 376.0f, 370.0f);
    bool listed = false;
    for (int i = 0; i < ui->GetWindowCount(); ++i) {
        listed = listed || ui->GetWindow(i) == window;
    }
    EXPECT_TRUE(listed);
    for (int row = 0; row < CPartyMainPanelModule::kRows; ++row) {
        FRect text;
        page->GetRowText(row)->GetRect(text);
        // Rows are 50 apart: the texts begin at 10, 60 and 110, and the lines under them lie at
        // 55, 105 and 155, five above the next row's text.
        EXPECT_EQ(text.top, 50.0f * static_cast<float>(row) + 10.0f);
        char caption[16] = {};
        page->GetRowButton(row)->GetText(caption, sizeof caption);
        // The caption a row button carries from its making until a party is written into the rows.
        EXPECT_STREQ(caption, "Tescik");
        FRect line;
        page->GetRowLine(row)->GetRect(line);
        EXPECT_EQ(line.top, 50.0f * static_cast<float>(row + 1) + 5.0f);
        EXPECT_EQ(line.Height(), 0.0f);
    }
    char invite[32] = {};
    page->GetInviteButton()->GetText(invite, sizeof invite);
    EXPECT_STREQ(invite, "Invite to party");
    EXPECT_STREQ(page->GetInviteButton()->GetName(), "PlayerPartyActions");
}

// The expected classes fit one step for every ten points lost, rounded up: 89 has lost 11 and
// gives 2. Health 5 would come to 10 and is held at 9, the last class; 200 would fall below zero
// and is held at 0.
TEST_F(PartyPageTest, TheHealthClassIsHeldWithinTheTable) {
    const struct {
        int health;
        int healthClass;
    } rows[] = {{100, 0}, {95, 1}, {90, 1}, {89, 2}, {15, 9}, {5, 9}, {0, 9}, {200, 0}, {255, 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(partyHealthClass(row.health), row.healthClass) << row.health;
    }
}

TEST_F(PartyPageTest, UpdateWritesARowPerMember) {
    // An empty texts list means that the texts are not compared, as in the case of seven members.
    // The single "" of the first case is still a comparison: padded, it asks for every row to be
    // blank. Buttons are compared in each case.
    const struct {
        const char* name;
        std::vector<PartyMember> party; // empty: no party
        std::vector<std::string> texts;
        std::vector<std::string> buttons;
        bool invite;
    } rows[] = {
        {"no party", {}, {""}, {}, true},
        {"Arvel's party",
         {{kArvel, 100, 1.5f}, {kCorrin, 95, 1.25f}, {kOwn, 15, 1.0f}},
         {"Leader: Arvel seems to be at full strength.\nExperience 1.50",
          "Member: Corrin appears to have been in a fight recently.\nExperience 1.25",
          "Member: Tessaly is dying.\nExperience 1.00"},
         {"", "", "Leave"},
         false},
        {"the player's party",
         {{kOwn, 100, 1.0f}, {kBessa, 5, 1.1f}},
         {"Leader: Tessaly seems to be at full strength.\nExperience 1.00",
          "Member: Bessa is dying.\nExperience 1.10"},
         {"Leave", "Remove"},
         true},
        {"an unknown name, health 200 and a record with id 0",
         {{kOwn, 100, 1.0f}, {0, 100, 1.0f}, {4999, 200, 2.0f}},
         {"Leader: Tessaly seems to be at full strength.\nExperience 1.00", "",
          "Member: Somebody seems to be at full strength.\nExperience 2.00"},
         {"Leave", "", "Remove"},
         true},
        {"seven with the player leading",
         {{kOwn, 100, 1.0f},
          {kArvel, 100, 1.0f},
          {kBessa, 100, 1.0f},
          {kCorrin, 100, 1.0f},
          {4201, 100, 1.0f},
          {4202, 100, 1.0f},
          {4203, 100, 1.0f}},
         {},
         {"Leave", "Remove", "Remove", "Remove", "Remove", "Remove", "Remove"},
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The player holds the party by a plain pointer, so the last case's party is deleted and
        // the pointer cleared before the next case; a case without members then really has no
        // party.
        delete g_pPlayer->m_pParty;
        g_pPlayer->m_pParty = nullptr;
        if (!row.party.empty()) {
            giveParty({});
            for (const PartyMember& member : row.party) {
                // The count serves as the next free index, so records land in the table's order,
                // including the one with id 0, which must keep its row and leave it blank.
                g_pPlayer->m_pParty->m_aMembers[g_pPlayer->m_pParty->m_iCount++] = member;
            }
        }
        // Nothing else is called between the party's change and the checks, so showing the page
        // must itself write the rows.
        page->Show(true);
        if (!row.texts.empty()) {
            std::vector<std::string> texts = row.texts;
            texts.resize(CPartyMainPanelModule::kRows);
            EXPECT_EQ(rowTexts(), texts);
        }
        std::vector<std::string> buttons = row.buttons;
        buttons.resize(CPartyMainPanelModule::kRows);
        EXPECT_EQ(rowButtons(), buttons);
        // Across the cases the invitation is offered without a party and to a leader with room
        // left; a plain member and the leader of seven do not see it.
        EXPECT_EQ(page->GetInviteButton()->IsVisible(), row.invite);
        for (int i = 0; i < CPartyMainPanelModule::kRows; ++i) {
            EXPECT_EQ(page->GetRowLine(i)->IsVisible(), page->GetRowText(i)->IsVisible()) << i;
        }
        page->Show(false);
        EXPECT_FALSE(page->GetWindow()->IsVisible());
    }
}

TEST_F(PartyPageTest, EachButtonRequestsItsStep) {
    // A step of 0 stands for no request. The button is a row's index, so with a party of two, 0
    // and 1 are its members and 3 is a row that holds nobody.
    const struct {
        const char* name;
        bool leading;
        int32_t target;
        int button; // -1 the invite button
        int32_t step;
        int32_t parameter;
    } rows[] = {
        {"invite the selected creature", true, kBessa, -1, 0x1F20, kBessa},
        {"invite without a selection", true, 0, -1, 0, 0},
        {"the leader's own row leaves", true, 0, 0, 0x1ED0, kOwn},
        {"the leader removes a member", true, 0, 1, 0x1F40, kBessa},
        {"a member leaves", false, 0, 1, 0x1ED0, kOwn},
        {"a member's press on the leader's row", false, 0, 0, 0, 0},
        {"a row past the party", true, 0, 3, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.leading) {
            giveParty({{kOwn, 100, 1.0f}, {kBessa, 100, 1.0f}});
        } else {
            giveParty({{kArvel, 100, 1.0f}, {kOwn, 100, 1.0f}});
        }
        g_pPlayer->m_iTargetId = row.target;
        // The request slot is global and keeps its last value; without clearing it, a case that
        // expects no request would read the step of the case before.
        g_iPendingAction = 0;
        g_aPendingActionParams[0] = 0;
        page->OnPress(row.button < 0 ? static_cast<CinWnd*>(page->GetInviteButton())
                                     : page->GetRowButton(row.button));
        EXPECT_EQ(g_iPendingAction, row.step);
        EXPECT_EQ(g_aPendingActionParams[0], row.parameter);
    }
    // Without a party the rows request nothing.
    delete g_pPlayer->m_pParty;
    g_pPlayer->m_pParty = nullptr;
    g_iPendingAction = 0;
    page->OnPress(page->GetRowButton(0));
    EXPECT_EQ(g_iPendingAction, 0);
}

// The name consists of printf conversions. Had it been used as a format string, they would be
// expanded, and %n would even write through an argument; the row must show them letter for letter.
TEST_F(PartyPageTest, ServerNamesAreShownAsData) {
    knowName(4301, "%s%n%d");
    giveParty({{kOwn, 100, 1.0f}, {4301, 60, 1.0f}});
    page->Show(true);
    EXPECT_EQ(textOf(page->GetRowText(1)), "Member: %s%n%d looks wounded.\nExperience 1.00");
}

} // namespace
