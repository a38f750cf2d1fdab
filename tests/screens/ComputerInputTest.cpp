// The computer screen driven through the window procedure against the test server: a click on a
// creature shows its target view and Deselect ends the selection; the cast's trade request and party
// invitation a second after the entry, answered by clicks; PickUp on a pile brings its things; Trade
// on a member of the cast brings the server's answer; and the autopilot's clicks on a creature and a
// pile.

#include "tests/screens/ComputerFixture.h"

#include "client/Autopilot.h"
#include "client/PickingWiring.h"
#include "engine/CreaturePicking.h"
#include "engine/MainWindow.h"
#include "logic/ItemHolder.h"
#include "logic/LocalPlayer.h"
#include "logic/Thing.h"
#include "logic/Transaction.h"
#include "tests/support/PickingCamera.h"
#include "ui/TextButton.h"

#include <cstdlib>
#include <string>

namespace {

using Kind = testserver::ClientPacket::Kind;

class ComputerInputTest : public ComputerTest {
protected:
    void SetUp() override {
        ComputerTest::SetUp();
        InputHooks input;
        wirePlayerLogicPicking(input);
    }
    void TearDown() override {
        setPickHooks(PickHooks{});
        clearPickingCamera();
        ComputerTest::TearDown();
    }
    // The camera looks down at the point from above and a little south.
    static void lookAt(const D3DXVECTOR3& point) {
        setPickingCamera(point + D3DXVECTOR3(0.0f, 6.0f, -4.0f), point, 500.0f);
    }
    static ItemHolder* pile(int32_t id) {
        ItemHolder* found = g_pPlayerLogic->m_ItemHolders.Find(id);
        return found != g_pPlayerLogic->m_ItemHolders.Sentinel() ? found : nullptr;
    }
    // The left button pressed and released at the screen point of the creature or pile.
    void clickAt(bool isCreature, int32_t id) {
        int x = 0;
        int y = 0;
        ASSERT_TRUE(isCreature ? creatureScreenPoint(id, &x, &y) : pileScreenPoint(id, &x, &y)) << id;
        click(x, y);
    }
};

TEST_F(ComputerInputTest, AClickOnACreatureShowsItsTargetViewAndDeselectEndsIt) {
    ASSERT_NO_FATAL_FAILURE(enterWorldWithCreatures());
    CComputerModule* screen = computer();
    Model* wolf = creature(5001);
    lookAt(wolf->m_vPos);
    frame();
    ASSERT_NO_FATAL_FAILURE(clickAt(true, 5001));
    EXPECT_EQ(g_pPlayer->m_iTargetId, 5001);
    CTargetStatsView* view = screen->GetTargetView();
    EXPECT_TRUE(view->IsVisible());
    EXPECT_EQ(view->GetTarget(), 5001);
    EXPECT_EQ(std::string(view->GetDescription()).rfind("Wolf ", 0), 0u) << view->GetDescription();
    frameFor(600);
    click(view->GetFirstButton());
    EXPECT_EQ(g_pPlayer->m_iTargetId, 0);
    EXPECT_EQ(view->GetTarget(), -1);
    EXPECT_FALSE(view->IsVisible());
}

TEST_F(ComputerInputTest, TheCastAsksToTradeAndInvitesASecondAfterTheEntry) {
    ASSERT_NO_FATAL_FAILURE(enterWorldWithCreatures());
    CComputerModule* screen = computer();
    // Ten ticks a second: the cast comes within fifteen.
    ASSERT_TRUE(tickUntil([&] { return screen->GetTradeOfferView()->IsVisible(); }, 15));
    EXPECT_STREQ(screen->GetTradeOfferView()->GetDescription(),
                 "Bessa of the cast wants to trade with you. Accept and continue?");
    ASSERT_TRUE(tickUntil([&] { return screen->IsPartyInvitationShown(); }, 15));
    // The trade request keeps the place; No gives it to the invitation.
    EXPECT_FALSE(screen->GetPartyView()->IsVisible());
    frameFor(600);
    click("CancelButton");
    EXPECT_FALSE(screen->IsTradeRequestShown());
    EXPECT_TRUE(frameUntil(
        [&] { return serverRead(Kind::Request, 0x1CA0 + 16, [](int32_t v) { return (v & 0xFF) == 0; }); }));
    frame();
    ASSERT_TRUE(screen->GetPartyView()->IsVisible());
    EXPECT_STREQ(screen->GetPartyView()->GetDescription(), "Arvel invites you to be a member of his party");
    frameFor(600);
    click("TextButton");
    EXPECT_FALSE(screen->IsPartyInvitationShown());
    // The answer reaches the server and the party's record comes back.
    ASSERT_TRUE(tickUntil([] { return g_pPlayer->m_pParty != nullptr; }, 30));
    EXPECT_TRUE(serverRead(Kind::Request, 0x1F00, [](int32_t v) { return (v & 0xFF) == 0; }));
}

TEST_F(ComputerInputTest, PickUpOnThePileBringsItsThings) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    ASSERT_TRUE(tickUntil([] { return pile(6001) != nullptr; }));
    // Within reach of the pile (the player would walk there first on a map).
    ASSERT_TRUE(teleportLocalPlayer(pile(6001)->m_vPos + D3DXVECTOR3(1.0f, 0.0f, 0.0f), 0.0f));
    CComputerModule* screen = computer();
    screen->OpenBackPack(pile(6001));
    screen->SetBackPackOpenedByClick(true);
    frameFor(600);
    click(screen->GetBackPackView()->GetFirstButton());
    EXPECT_FALSE(screen->IsBackPackViewShown());
    ThingMap& held = g_pPlayer->m_pHolder->m_Things;
    ASSERT_TRUE(frameUntil([&] { return held.Count() == 2; }));
    EXPECT_NE(held.Find(910), held.Sentinel());
    EXPECT_NE(held.Find(911), held.Sentinel());
}

TEST_F(ComputerInputTest, TradeOnACastMemberBringsTheServersAnswer) {
    ASSERT_NO_FATAL_FAILURE(enterWorldWithCreatures());
    CComputerModule* screen = computer();
    g_pPlayer->m_iTargetId = 4102;
    screen->ShowTargetView(creature(4102));
    ASSERT_TRUE(screen->GetTargetView()->IsSecondAllowed());
    frameFor(600);
    click(screen->GetTargetView()->GetSecondButton());
    // Record 97: the cast member agrees, the trade opens and the Trade button is withdrawn.
    ASSERT_TRUE(tickUntil([] { return g_pPlayer->m_pTransaction != nullptr; }, 10));
    EXPECT_TRUE(serverRead(Kind::Value, 0x1D30, [](int32_t v) { return v == 4102; }));
    EXPECT_EQ(g_pPlayer->m_pTransaction->m_iPartner, 4102);
    EXPECT_FALSE(screen->GetTargetView()->IsSecondAllowed());
}

// The autopilot drives the frames: its commands run before each, and the test's frame is the wrapped
// one. One test of the program starts it (its script is read once).
class ComputerAutopilotTest : public ComputerInputTest {
protected:
    void TearDown() override {
        unsetenv("VR_AUTOPILOT");
        g_hWnd = m_SavedWindow;
        s_pCurrent = nullptr;
        ComputerInputTest::TearDown();
    }
    // Runs the script's frames; after each, the camera turns to the pile once the creature is
    // selected.
    void runScript(const char* script, int frames) {
        setenv("VR_AUTOPILOT", script, 1);
        m_SavedWindow = g_hWnd;
        g_hWnd = window;
        s_pCurrent = this;
        ShellHooks hooks;
        hooks.renderFrame = [] { s_pCurrent->frame(); };
        const ShellHooks wrapped = autopilotHooks(hooks);
        ASSERT_NE(wrapped.renderFrame, hooks.renderFrame);
        for (int i = 0; i < frames; ++i) {
            wrapped.renderFrame();
            if (g_pPlayer->m_iTargetId == 5001) {
                lookAt(pile(6001)->m_vPos);
            }
        }
    }
    static ComputerAutopilotTest* s_pCurrent;
    HWND m_SavedWindow = nullptr;
};

ComputerAutopilotTest* ComputerAutopilotTest::s_pCurrent = nullptr;

TEST_F(ComputerAutopilotTest, ClickCreatureAndClickPileClickWhereTheCameraShowsThem) {
    ASSERT_NO_FATAL_FAILURE(enterWorldWithCreatures());
    ASSERT_TRUE(tickUntil([] { return pile(6001) != nullptr; }));
    lookAt(creature(5001)->m_vPos);
    frame();
    ASSERT_NO_FATAL_FAILURE(runScript("click-creature 5001; frames 3; click-pile 6001; frames 3", 10));
    EXPECT_EQ(g_pPlayer->m_iTargetId, 5001);
    CComputerModule* screen = computer();
    EXPECT_EQ(screen->GetBackPackView()->GetTarget(), 6001);
    EXPECT_TRUE(screen->IsBackPackViewShown());
    EXPECT_TRUE(screen->GetBackPackView()->IsFirstAllowed());
    EXPECT_EQ(autopilotExitStatus(0), 0);
    const std::string log = debugLog();
    EXPECT_NE(log.find("autopilot: click-creature"), std::string::npos);
    EXPECT_NE(log.find("autopilot: click-pile"), std::string::npos);
}

} // namespace
