// The statistics and party pages in the main panel of the game: reached by its tabs, refreshed by the
// screen state machine and by the party's changes, and their buttons' requests as the test server reads
// them, with the cast of scenario "basic" answering.

#include "tests/screens/PagesFixture.h"

#include "screens/SelView.h"
#include "ui/DescriptionTexts.h"
#include "ui/EditBox.h"
#include "ui/TextButton.h"

#include <string>

namespace {

using Kind = testserver::ClientPacket::Kind;

std::string fameText() {
    return "Fame: " + std::to_string(g_pPlayer->m_iFame);
}

TEST_F(PagesTest, TheStatisticsTabShowsTheValuesAtOnceAndAgainWithinThreeSeconds) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    ASSERT_NO_FATAL_FAILURE(openTab(CMainPanelModule::kStatsTab));
    EXPECT_EQ(mainPanel()->GetPage(), CMainPanelModule::kStatsPage);
    EXPECT_TRUE(statsBase()->GetRootWindow()->IsVisible());
    EXPECT_EQ(statsBase()->GetRootWindow()->GetParent(), slide());
    EXPECT_EQ(textOf(statsBase(), "Fame"), fameText());
    EXPECT_EQ(textOf(statsBase(), "Name"), "Name: Tessaly the Wanderer");
    // The state machine's refresh, every 3000 ms while the panel is out.
    g_pPlayer->m_iFame += 17;
    g_pPlayer->m_aResistances[0].fTotal = 2.5f;
    ASSERT_TRUE(frameUntil([&] { return textOf(statsBase(), "Fame") == fameText(); }, 200, 16));
    EXPECT_EQ(textOf(statsProtection(), "FireResist"), "Fire: 2.50\n");
    // On the Gear page the statistics keep what they showed.
    click(mainPanel()->GetTab(CMainPanelModule::kGearTab));
    frame();
    EXPECT_FALSE(statsBase()->GetRootWindow()->IsVisible());
    g_pPlayer->m_iFame += 1;
    frameFor(3200);
    EXPECT_NE(textOf(statsBase(), "Fame"), fameText());
}

TEST_F(PagesTest, TheStatisticsButtonsSwitchThePagesInThePanel) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    ASSERT_NO_FATAL_FAILURE(openTab(CMainPanelModule::kStatsTab));
    click("ProtectionStats");
    frameFor(600);
    EXPECT_TRUE(statsProtection()->GetRootWindow()->IsVisible());
    EXPECT_FALSE(statsBase()->GetRootWindow()->IsVisible());
    click("Thumb");
    std::string thump;
    ASSERT_TRUE(findStatDescription("#RTH", &thump));
    EXPECT_EQ(std::string(statsProtection()->GetDescriptionBox()->Text()), thump);
    // Another tab hides the switch's buttons and both pages; the Statistics tab brings back Protection.
    click(mainPanel()->GetTab(CMainPanelModule::kPartyTab));
    frameFor(600);
    EXPECT_EQ(findWindow("ProtectionStats"), nullptr);
    EXPECT_FALSE(statsProtection()->GetRootWindow()->IsVisible());
    EXPECT_TRUE(mainPanel()->IsPartyPageShown());
    click(mainPanel()->GetTab(CMainPanelModule::kStatsTab));
    frameFor(600);
    EXPECT_TRUE(statsProtection()->GetRootWindow()->IsVisible());
    EXPECT_FALSE(mainPanel()->IsPartyPageShown());
}

class PartyPanelTest : public PagesTest {
protected:
    CPartyMainPanelModule* page() const { return mainPanel()->GetPartyPage(); }
    std::string rowText(int row) const {
        return page()->GetRowText(row)->IsVisible() ? textOf(page()->GetRowText(row)) : "";
    }
    std::string rowButton(int row) const {
        const CTextButton* button = page()->GetRowButton(row);
        char caption[32] = {};
        button->GetText(caption, sizeof caption);
        return button->IsVisible() ? caption : "";
    }
    // No action runs while a request waits for its answer (the last click's may still be on its way on
    // a busy machine): the click comes once none waits.
    void clickWhenNoRequestWaits(const CinWnd* button) {
        ASSERT_TRUE(frameUntil([] { return g_pPlayer->m_bRequestPending == 0; }));
        click(button);
    }
    // A value packet of the step with the value reached the server.
    bool sent(int32_t step, int32_t value) {
        return frameUntil(
            [&] { return serverRead(Kind::Value, step, [&](int32_t v) { return v == value; }); }, 100);
    }
};

TEST_F(PartyPanelTest, AcceptingArvelsInvitationShowsHisPartyAndLeaveLeavesIt) {
    ASSERT_NO_FATAL_FAILURE(enterWorldWithCreatures());
    ASSERT_NO_FATAL_FAILURE(panelOnScreen());
    ASSERT_NO_FATAL_FAILURE(openTab(CMainPanelModule::kPartyTab));
    EXPECT_TRUE(mainPanel()->IsPartyPageShown());
    EXPECT_EQ(rowText(0), "");
    EXPECT_TRUE(page()->GetInviteButton()->IsVisible());
    // The cast's trade request comes with the invitation and takes the popups' place first: No, then
    // the invitation's Accept.
    ASSERT_TRUE(tickUntil([] { return g_pPlayer->m_iInvitingId == kArvel; }));
    ASSERT_TRUE(frameUntil([&] { return computer()->IsTradeRequestShown(); }, 50));
    frameFor(600);
    click(computer()->GetTradeOfferView()->GetSecondButton());
    ASSERT_TRUE(frameUntil([&] { return computer()->GetPartyView()->IsVisible(); }, 50));
    frameFor(600);
    clickWhenNoRequestWaits(computer()->GetPartyView()->GetFirstButton());
    ASSERT_TRUE(tickUntil([] { return g_pPlayer->m_pParty != nullptr; }));
    frame();
    EXPECT_EQ(rowText(0), "Leader: Arvel seems to be at full strength.\nExperience 1.50");
    EXPECT_EQ(rowText(1), "Member: Corrin looks slightly injured.\nExperience 1.20");
    EXPECT_EQ(rowText(2), "Member: Tessaly seems to be at full strength.\nExperience 1.00");
    EXPECT_EQ(rowText(3), "");
    EXPECT_EQ(rowButton(0), "");
    EXPECT_EQ(rowButton(1), "");
    EXPECT_EQ(rowButton(2), "Leave");
    EXPECT_FALSE(page()->GetInviteButton()->IsVisible());
    frameFor(600);
    clickWhenNoRequestWaits(page()->GetRowButton(2));
    EXPECT_TRUE(sent(CPartyMainPanelModule::kLeaveStep, kOwn));
    ASSERT_TRUE(tickUntil([] { return g_pPlayer->m_pParty == nullptr; }));
    frame();
    EXPECT_EQ(rowText(0), "");
    EXPECT_TRUE(page()->GetInviteButton()->IsVisible());
}

TEST_F(PartyPanelTest, InvitingTheSelectedBessaBringsHerInAndRemoveSendsHerOff) {
    ASSERT_NO_FATAL_FAILURE(enterWorldWithCreatures());
    ASSERT_NO_FATAL_FAILURE(openTab(CMainPanelModule::kPartyTab));
    // Without a selection the invitation asks nothing.
    g_pPlayer->m_iTargetId = 0;
    click(page()->GetInviteButton());
    frameFor(200);
    EXPECT_FALSE(serverRead(Kind::Value, CPartyMainPanelModule::kInviteStep));
    g_pPlayer->m_iTargetId = kBessa;
    clickWhenNoRequestWaits(page()->GetInviteButton());
    EXPECT_TRUE(sent(CPartyMainPanelModule::kInviteStep, kBessa));
    ASSERT_TRUE(tickUntil([] { return g_pPlayer->m_pParty != nullptr; }));
    frame();
    EXPECT_EQ(rowText(0), "Leader: Tessaly seems to be at full strength.\nExperience 1.00");
    EXPECT_EQ(rowText(1), "Member: Bessa appears to have been in a fight recently.\nExperience 1.10");
    EXPECT_EQ(rowButton(0), "Leave");
    EXPECT_EQ(rowButton(1), "Remove");
    EXPECT_TRUE(page()->GetInviteButton()->IsVisible());
    frameFor(600);
    clickWhenNoRequestWaits(page()->GetRowButton(1));
    EXPECT_TRUE(sent(CPartyMainPanelModule::kRemoveStep, kBessa));
    ASSERT_TRUE(tickUntil([] { return g_pPlayer->m_pParty == nullptr; }));
    frame();
    EXPECT_EQ(rowText(1), "");
}

} // namespace
