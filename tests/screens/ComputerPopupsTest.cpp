// The computer screen's popups: which view the structure under the player shows or hides, what each
// button leaves as the frame's step, and the per-frame update (the gauges, the distances to a trade
// partner and an inviter, the order of the popups and whether the world map may show).

#include "tests/screens/ComputerFixture.h"

#include "engine/InputStep.h"
#include "logic/ItemHolder.h"
#include "logic/StepProtocol.h"
#include "logic/Structure.h"
#include "logic/Thing.h"
#include "logic/TradeActions.h"
#include "logic/Transaction.h"
#include "net/ChatSystem.h"
#include "net/PartyActions.h"
#include "tools/gamedata/DemoContent.h"
#include "ui/ArcProgressBar.h"
#include "ui/TextButton.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kind = testserver::ClientPacket::Kind;

// Builds a structure that belongs to no world list, with just the fields the views read. The
// caller owns it and keeps it alive for as long as the module is given its pointer.
std::unique_ptr<Structure> structure(int32_t id, int32_t type, int32_t icon, const char* name) {
    auto made = std::make_unique<Structure>(nullptr);
    made->m_iId = id;
    made->m_iType = type;
    made->m_iIcon = icon;
    // The copy is bounded by the size of the field, so a longer name is cut and cannot run into
    // the members behind it.
    copyBounded(made->m_szName, name, sizeof(made->m_szName));
    return made;
}

// ---------------------------------------------------------------------------------------------
// The structure under the player

TEST_F(ComputerTest, TheStructureUnderThePlayerShowsOrHidesItsView) {
    // Each row takes a new module, brings it into the "before" state, puts the target view up,
    // calls ShowTarget once and then reads three views and two flags.
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    const auto shop = structure(demo::kStructureShop, Structure::kShop, demo::kIconShop, demo::kShopName);
    const auto tavern =
        structure(demo::kStructureTavern, Structure::kTavern, demo::kIconTavern, demo::kTavernName);
    const auto kiosk = structure(503, 5, 0, "Kiosk");
    // "Shown" and "open" differ: shown means that the popup offering the shop or tavern is up,
    // open that its page has been entered. Leaving the place takes away a popup that is merely
    // shown, but not one whose page is open.
    enum Before { kNothing, kShopShown, kTavernShown, kShopOpen, kTavernOpen, kRequest, kInvitation, kTrade };
    const struct {
        const char* name;
        bool inGame;
        Before before;
        const Structure* at;
        // Mode 1 is arriving at the structure and mode 0 leaving it. With a shop, mode 2 changes
        // neither the shop's view nor its flag, and mode 1 without a structure changes nothing at
        // all.
        int mode;
        // After: the target view (shown before each row), the shop view and its flag, the tavern
        // view and its flag.
        bool target;
        // Visibility and flag are separate expectations because they can differ: with the game's
        // screens off a popup is hidden while its flag stays set.
        bool shopView;
        bool shopFlag;
        bool tavernView;
        bool tavernFlag;
    } rows[] = {
        {"shop, mode 1", true, kNothing, shop.get(), 1, false, true, true, false, false},
        {"shop, mode 1, outside the game", false, kNothing, shop.get(), 1, true, false, false, false, false},
        {"shop, mode 1, a trade request shown", true, kRequest, shop.get(), 1, true, false, false, false,
         false},
        {"shop, mode 1, an invitation shown", true, kInvitation, shop.get(), 1, true, false, false, false,
         false},
        {"shop, mode 1, an open trade", true, kTrade, shop.get(), 1, true, false, false, false, false},
        {"shop, mode 0", true, kShopShown, shop.get(), 0, false, false, false, false, false},
        {"shop, mode 0, the shop open", true, kShopOpen, shop.get(), 0, false, true, true, false, false},
        {"shop, mode 2", true, kShopShown, shop.get(), 2, false, true, true, false, false},
        {"tavern, mode 1", true, kNothing, tavern.get(), 1, false, false, false, true, true},
        // Taken straight from the shop's radius into the tavern's: the shop's view goes, the tavern's
        // comes (and the other way), unless the page of the one left is open.
        {"tavern, mode 1, the shop view up", true, kShopShown, tavern.get(), 1, false, false, false, true,
         true},
        {"shop, mode 1, the tavern view up", true, kTavernShown, shop.get(), 1, false, true, true, false,
         false},
        {"tavern, mode 1, the shop open", true, kShopOpen, tavern.get(), 1, false, true, true, false, false},
        {"tavern, mode 0", true, kTavernShown, tavern.get(), 0, false, false, false, false, false},
        {"tavern, mode 0, the tavern open", true, kTavernOpen, tavern.get(), 0, false, false, false, true,
         true},
        {"another kind, mode 1", true, kShopShown, kiosk.get(), 1, false, true, true, false, false},
        {"none, mode 0", true, kShopShown, nullptr, 0, true, false, false, false, false},
        {"none, mode 0, the tavern", true, kTavernShown, nullptr, 0, true, false, false, false, false},
        {"none, mode 0, the shop open", true, kShopOpen, nullptr, 0, true, true, true, false, false},
        {"none, mode 0, the tavern open", true, kTavernOpen, nullptr, 0, true, false, false, true, true},
        {"none, mode 1", true, kShopShown, nullptr, 1, true, true, true, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new module for each row keeps the flags and open pages of one row out of the next.
        CComputerModule* screen = freshComputer();
        switch (row.before) {
        case kShopShown:
            screen->ShowShopView(const_cast<Structure*>(shop.get()));
            break;
        case kTavernShown:
            screen->ShowTavernView(const_cast<Structure*>(tavern.get()));
            break;
        case kShopOpen:
            screen->ShowShopView(const_cast<Structure*>(shop.get()));
            // Opening the page is what separates this state from kShopShown. In the rows with mode
            // 0 it decides whether the shop's view survives.
            screen->OpenShop(true);
            break;
        case kTavernOpen:
            screen->ShowTavernView(const_cast<Structure*>(tavern.get()));
            // The tavern is opened by clicking its popup's first button, so the view has to be
            // shown with its tavern beforehand.
            screen->OnClick(screen->GetTavernView()->GetFirstButton());
            break;
        case kRequest:
            // The local player serves as the asking partner, since only the fact that a request is
            // up matters to ShowTarget here.
            screen->ShowTradeRequest(g_pPlayer);
            break;
        case kInvitation:
            screen->ShowPartyInvitation(g_pPlayer);
            break;
        case kTrade:
            g_pPlayer->m_pTransaction = new Transaction(g_pPlayer, 1, 1, 4102);
            break;
        case kNothing:
            break;
        }
        // The target view is put up before the call so that its state afterwards tells what
        // happened. It goes when a structure is passed, and stays when there is none or when the
        // call is turned away, as outside the game or during a request, an invitation or a trade.
        screen->GetTargetView()->Show(true, false, CinWnd::kNow);
        // The state is changed for the one call and put back before anything is read, so the other
        // rows run in the game.
        ui->m_iState = row.inGame ? kStateGame : kStateMenu;
        screen->ShowTarget(row.mode, const_cast<Structure*>(row.at));
        ui->m_iState = kStateGame;
        EXPECT_EQ(screen->GetTargetView()->IsVisible(), row.target);
        EXPECT_EQ(screen->GetShopView()->IsVisible(), row.shopView);
        EXPECT_EQ(screen->IsShopViewShown(), row.shopFlag);
        EXPECT_EQ(screen->GetTavernView()->IsVisible(), row.tavernView);
        EXPECT_EQ(screen->IsTavernViewShown(), row.tavernFlag);
        // The trade is attached to the player and not to the module. If it stayed, the shop rows
        // that follow would be turned away just like this one.
        if (row.before == kTrade) {
            DestroyTransaction(*g_pPlayer);
        }
    }
}

// Arriving at a shop fills the view from the structure: its name replaces the default title
// "Shop", its id becomes the view's target and its icon number picks the picture.
TEST_F(ComputerTest, TheShopViewNamesTheShopAndShowsItsIcon) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    CComputerModule* screen = computer();
    const auto shop = structure(demo::kStructureShop, Structure::kShop, demo::kIconShop, demo::kShopName);
    screen->ShowTarget(1, shop.get());
    CShopView* view = screen->GetShopView();
    EXPECT_TRUE(view->IsVisible());
    EXPECT_STREQ(view->GetTitle(), "Wolfsbane Outfitters");
    // Before the shop's own description comes with its first visit: what a shop is.
    EXPECT_STREQ(view->GetDescription(), "A shop. Shop shows its goods and their prices.");
    EXPECT_EQ(view->GetTargetId(), demo::kStructureShop);
    ASSERT_NE(view->GetIcon(), nullptr);
    EXPECT_EQ(view->GetIconIndex(), demo::kIconShop);
    // A name that fills its field without a terminator is read within it.
    const auto full = structure(600, Structure::kShop, demo::kIconShop, "");
    // The whole array is overwritten, including the place of the terminator. A reader that looked
    // for a zero would run past the field into the members behind it.
    std::fill(std::begin(full->m_szName), std::end(full->m_szName), 'N');
    screen->ShowShopView(full.get());
    // The title is exactly the 32 characters of the field: neither cut by one nor followed by
    // other memory.
    EXPECT_EQ(std::string(view->GetTitle()), std::string(32, 'N'));
}

// ---------------------------------------------------------------------------------------------
// Clicks

TEST_F(ComputerTest, EachButtonLeavesItsStepAndParameter) {
    // A click carries out no action itself; it leaves a step and its first parameter in two
    // globals. Each row fills all the popups, clicks one button and compares those globals, then
    // the state of the popup concerned.
    ASSERT_NO_FATAL_FAILURE(enterWorldWithCreatures());
    const auto shop = structure(demo::kStructureShop, Structure::kShop, demo::kIconShop, demo::kShopName);
    const auto tavern =
        structure(demo::kStructureTavern, Structure::kTavern, demo::kIconTavern, demo::kTavernName);
    CComputerModule* screen = computer();
    enum Button { kPickUp, kDeselectPile, kTrade, kShop, kAccept, kReject, kTavern, kYes, kNo };
    const struct {
        const char* name;
        Button button;
        bool shopOrTavernOpen;
        // Step 0 with parameter 0 means that the click left nothing, which is expected of Deselect
        // on a pile and of Shop and Tavern while a page is already open.
        int step;
        int parameter;
    } rows[] = {
        {"PickUp", kPickUp, false, 0x1FD0, 6001},
        {"Deselect of the pile", kDeselectPile, false, 0, 0},
        {"Trade", kTrade, false, 0x1D30, 4102},
        {"Shop", kShop, false, 0x2C0, demo::kStructureShop},
        {"Shop while a shop is open", kShop, true, 0, 0},
        {"Accept", kAccept, false, 0x1F30, 0},
        {"Reject", kReject, false, 0x1F30, 1},
        {"Tavern", kTavern, false, 0x1EC0, demo::kStructureTavern},
        {"Tavern while a shop is open", kTavern, true, 0, 0},
        {"Yes", kYes, false, 0x1CA0, 1},
        {"No", kNo, false, 0x1CA0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        screen = freshComputer();
        // The result is cleared first, so that a 1 found after the Tavern click comes from that
        // click and not from an earlier row.
        ui->SetDoUIResult(0);
        g_pPlayer->m_iTargetId = 4102;
        screen->ShowTargetView(creature(4102));
        screen->GetBackPackView()->SetTarget(6001);
        screen->ShowShopView(const_cast<Structure*>(shop.get()));
        // Only the window is hidden again. The view keeps the shop's id, which the Shop row
        // expects as the step's parameter.
        screen->GetShopView()->Show(false, false, CinWnd::kNow);
        screen->ShowTavernView(const_cast<Structure*>(tavern.get()));
        screen->ShowPartyInvitation(creature(4101));
        screen->ShowTradeRequest(creature(4102));
        // Set after the popups have been filled, so that it bears on the click alone.
        // OpenBackPack, for one, does nothing while this is true.
        g_bShopOrTavernOpen = row.shopOrTavernOpen;
        // Both globals are cleared, because a button that leaves nothing would otherwise show the
        // step of the row before.
        g_iPendingAction = 0;
        g_aPendingActionParams[0] = 0;
        // This array is indexed with the Button values, so its order must match the enum. A view
        // with two tested buttons stands in it twice, for example the backpack view at 0 and 1 for
        // PickUp and Deselect.
        CSelView* views[] = {
            screen->GetBackPackView(), screen->GetBackPackView(),   screen->GetTargetView(),
            screen->GetShopView(),     screen->GetPartyView(),      screen->GetPartyView(),
            screen->GetTavernView(),   screen->GetTradeOfferView(), screen->GetTradeOfferView()};
        // Which button an action sits on depends on the view: Deselect is second on a pile's view
        // but first on the target view, where Trade is second.
        const bool second =
            row.button == kDeselectPile || row.button == kTrade || row.button == kReject || row.button == kNo;
        CSelView* view = views[row.button];
        screen->OnClick(second ? static_cast<CinWnd*>(view->GetSecondButton()) : view->GetFirstButton());
        EXPECT_EQ(g_iPendingAction, row.step);
        EXPECT_EQ(g_aPendingActionParams[0], row.parameter);
        g_bShopOrTavernOpen = false;
        switch (row.button) {
        case kPickUp:
        case kDeselectPile:
            EXPECT_FALSE(view->IsVisible());
            EXPECT_FALSE(screen->IsBackPackViewShown());
            // PickUp's step carries 6001 although the view has no target left afterwards, so the
            // id must be read before the selection is cleared.
            EXPECT_EQ(screen->GetBackPackView()->GetTarget(), -1);
            break;
        case kAccept:
        case kReject:
            EXPECT_FALSE(view->IsVisible());
            EXPECT_FALSE(screen->IsPartyInvitationShown());
            break;
        case kTavern:
            // The tavern opens only if no page was open. With one open, the click changes neither
            // this flag nor the result of the UI.
            EXPECT_EQ(screen->IsTavernOpen(), !row.shopOrTavernOpen);
            EXPECT_EQ(ui->GetDoUIResult(), row.shopOrTavernOpen ? 0 : 1);
            break;
        case kYes:
            EXPECT_FALSE(screen->IsTradeRequestShown());
            EXPECT_FALSE(screen->GetTargetView()->IsSecondAllowed());
            // The window is checked besides the allowed flag, since SetSecondAllowed(false) by
            // itself leaves a button's window shown.
            EXPECT_FALSE(screen->GetTargetView()->GetSecondButton()->IsVisible());
            break;
        case kNo:
            EXPECT_FALSE(screen->IsTradeRequestShown());
            EXPECT_FALSE(view->IsVisible());
            break;
        default:
            break;
        }
    }
}

// Deselect works locally: it clears the player's target and the view and leaves no step for the
// frame.
TEST_F(ComputerTest, DeselectEndsTheSelection) {
    ASSERT_NO_FATAL_FAILURE(enterWorldWithCreatures());
    CComputerModule* screen = computer();
    g_pPlayer->m_iTargetId = 5001;
    screen->ShowTargetView(creature(5001));
    ASSERT_TRUE(screen->GetTargetView()->IsVisible());
    EXPECT_EQ(screen->GetTargetView()->GetTarget(), 5001);
    // A wolf is selected: Deselect, but no trade.
    EXPECT_TRUE(screen->GetTargetView()->IsFirstAllowed());
    EXPECT_FALSE(screen->GetTargetView()->IsSecondAllowed());
    g_iPendingAction = 0;
    screen->OnClick(screen->GetTargetView()->GetFirstButton());
    // "No target" has two values: 0 in the player's field and -1 in the view. Code that compares
    // one with the other has to allow for that.
    EXPECT_EQ(g_pPlayer->m_iTargetId, 0);
    EXPECT_EQ(screen->GetTargetView()->GetTarget(), -1);
    EXPECT_FALSE(screen->GetTargetView()->IsVisible());
    EXPECT_EQ(g_iPendingAction, 0);
}

// The buttons depend on the creature shown being the selected one, and Trade also on its being a
// player. For example, 4102 shown while 5001 is selected gives a view with neither button.
TEST_F(ComputerTest, TheTargetViewOffersItsButtonsOnlyForTheSelectedCreature) {
    ASSERT_NO_FATAL_FAILURE(enterWorldWithCreatures());
    CComputerModule* screen = computer();
    CTargetStatsView* view = screen->GetTargetView();
    const struct {
        const char* name;
        int32_t creature;
        int32_t selected;
        bool backpackFlagged;
        bool first;
        bool second;
        bool shown;
    } rows[] = {
        {"a player, selected", 4102, 4102, false, true, true, true},
        {"a player, not selected", 4102, 5001, false, false, false, true},
        {"a wolf, selected", 5001, 5001, false, true, false, true},
        {"a player, not selected, the backpack up", 4102, 0, true, false, false, false},
        {"a player, selected, the backpack up", 4102, 4102, true, true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        screen = freshComputer();
        view = screen->GetTargetView();
        // The flag and the window are set separately, because the module keeps them as two states;
        // both are needed for a backpack view that is really up.
        screen->SetBackPackViewShown(row.backpackFlagged);
        screen->GetBackPackView()->Show(row.backpackFlagged, false, CinWnd::kNow);
        g_pPlayer->m_iTargetId = row.selected;
        screen->ShowTargetView(creature(row.creature));
        // The target is taken over even in the row where the view stays hidden behind the
        // backpack, so a hidden view can still hold a creature's id.
        EXPECT_EQ(view->GetTarget(), row.creature);
        EXPECT_EQ(view->IsFirstAllowed(), row.first);
        EXPECT_EQ(view->IsSecondAllowed(), row.second);
        EXPECT_EQ(view->IsVisible(), row.shown);
        if (row.selected == row.creature) {
            // The selected creature takes the place from the backpack view.
            EXPECT_FALSE(screen->IsBackPackViewShown());
            EXPECT_FALSE(screen->GetBackPackView()->IsVisible());
        }
    }
}

TEST_F(ComputerTest, APileOrACorpseOpensTheBackpackView) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    // Piles come from the server and are not there at once. Find returns the list's sentinel for
    // an id it does not know, so both ids must give something else before their pointers are used.
    ASSERT_TRUE(tickUntil([] {
        return g_pPlayerLogic->m_ItemHolders.Find(6001) != g_pPlayerLogic->m_ItemHolders.Sentinel() &&
               g_pPlayerLogic->m_ItemHolders.Find(6002) != g_pPlayerLogic->m_ItemHolders.Sentinel();
    }));
    CComputerModule* screen = computer();
    screen->GetTargetView()->Show(true, false, CinWnd::kNow);
    screen->OpenBackPack(g_pPlayerLogic->m_ItemHolders.Find(6001));
    CBackPackView* view = screen->GetBackPackView();
    EXPECT_TRUE(view->IsVisible());
    // The pile's view takes the place of the target view, which was put up just before so that its
    // going can be seen.
    EXPECT_FALSE(screen->GetTargetView()->IsVisible());
    EXPECT_STREQ(view->GetTitle(), "Items");
    EXPECT_STREQ(view->GetDescription(), "Something is lying there.");
    EXPECT_EQ(view->GetTarget(), 6001);
    EXPECT_TRUE(screen->IsBackPackViewShown());
    // The same view is filled again without being closed: title, text and target must all change
    // from the pile to the corpse.
    screen->OpenBackPack(g_pPlayerLogic->m_ItemHolders.Find(6002));
    EXPECT_STREQ(view->GetTitle(), "Corpse");
    EXPECT_STREQ(view->GetDescription(), "Remnants of some unfortunate being.");
    EXPECT_EQ(view->GetTarget(), 6002);
    // The cursor's flags: both buttons offered for a clicked pile only.
    screen->SetBackPackOpenedByClick(false);
    EXPECT_FALSE(view->IsFirstAllowed());
    EXPECT_FALSE(view->IsSecondAllowed());
    screen->SetBackPackOpenedByClick(true);
    EXPECT_TRUE(view->IsFirstAllowed());
    EXPECT_TRUE(view->IsSecondAllowed());
    screen->ClearBackPackSelection();
    EXPECT_EQ(view->GetTarget(), -1);
    // Nothing while a shop or tavern is open.
    g_bShopOrTavernOpen = true;
    screen->OpenBackPack(g_pPlayerLogic->m_ItemHolders.Find(6001));
    g_bShopOrTavernOpen = false;
    // The -1 is left over from ClearBackPackSelection. Had the call been accepted, the target
    // would now be 6001.
    EXPECT_EQ(view->GetTarget(), -1);
}

// ---------------------------------------------------------------------------------------------
// The frame

// Escape's menu leaves no popup over it: a trade request and an invitation waiting for their answers
// go with the game's screens and come back with them on Resume.
TEST_F(ComputerTest, NoPopupStaysOverTheEscapeMenu) {
    ASSERT_NO_FATAL_FAILURE(enterWorldWithCreatures());
    CComputerModule* screen = computer();
    // A frame runs while the key is down, so that the press is handled before the release. The
    // frames after it give the menu and the fades time to finish.
    const auto escape = [&] {
        key(SDL_SCANCODE_ESCAPE, true);
        frame();
        key(SDL_SCANCODE_ESCAPE, false);
        frameFor(600);
    };
    // Both passes use the same module, so each has to end with its popup answered, or the first
    // would still be up in the second.
    for (const bool trade : {true, false}) {
        SCOPED_TRACE(trade ? "trade request" : "party invitation");
        CSelView* view = trade ? screen->GetTradeOfferView() : static_cast<CSelView*>(screen->GetPartyView());
        if (trade) {
            g_pPlayer->m_iTradePartner = 4102;
            screen->ShowTradeRequest(creature(4102));
        } else {
            screen->ShowPartyInvitation(creature(4101));
        }
        frameFor(600);
        ASSERT_TRUE(view->IsVisible());
        escape();
        ASSERT_EQ(ui->m_iState, kStateMenu);
        EXPECT_FALSE(view->IsVisible());
        // The window with this name takes the player out of the menu again; the wait below is for
        // the game's screens that follow.
        click("ChooseCreatureAction");
        // The game's screens come back a second after the game state's entry.
        ASSERT_TRUE(frameUntil([&] { return ui->m_bGameUiOn; }, 200));
        frameFor(600);
        EXPECT_TRUE(view->IsVisible());
        // The second button is No on the trade request and Reject on the invitation, so either
        // pass ends with a refusal that clears its popup.
        click(view->GetSecondButton());
        frameFor(600);
    }
}

// The pools are floats and the gauges take whole numbers. The values are cut towards zero, so a
// gauge does not show a point that the player has not fully got: 57.9 gives 57 and 12.99 gives 12.
TEST_F(ComputerTest, TheGaugesShowThePoolsTruncated) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    CComputerModule* screen = computer();
    g_pPlayer->m_Health.fCurrent = 57.9f;
    g_pPlayer->m_Health.maximum.fTotal = 100.6f;
    g_pPlayer->m_MentalFatigue.fCurrent = 12.99f;
    g_pPlayer->m_MentalFatigue.maximum.fTotal = 40.2f;
    // A negative value tells cutting from rounding down: -3.5 becomes -3, where rounding down
    // would give -4.
    g_pPlayer->m_PhysicalFatigue.fCurrent = -3.5f;
    // 3.0e12 does not fit into 32 bits, and converting such a float directly is undefined in C++.
    // The gauge's end is expected to stop at INT32_MAX.
    g_pPlayer->m_PhysicalFatigue.maximum.fTotal = 3.0e12f;
    // Update is called directly and not through a frame, so nothing else can change the pools
    // between setting and reading them.
    screen->Update();
    EXPECT_EQ(screen->GetGauge(0)->getPosition(), 57);
    EXPECT_EQ(screen->GetGauge(0)->getEnd(), 100);
    EXPECT_EQ(screen->GetGauge(1)->getPosition(), 12);
    EXPECT_EQ(screen->GetGauge(1)->getEnd(), 40);
    EXPECT_EQ(screen->GetGauge(2)->getPosition(), -3);
    EXPECT_EQ(screen->GetGauge(2)->getEnd(), INT32_MAX);
}

// Tests of popups that end by distance. They place a creature at an exact distance, run the
// module's Update and then check both the popup and what the server has read.
class ComputerTradeWatchTest : public ComputerTest {
protected:
    void SetUp() override {
        ComputerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(enterWorldWithCreatures());
    }
    // The creature exactly `distance` east of the local player.
    void placeEast(int32_t id, float distance) {
        Model* found = creature(id);
        ASSERT_NE(found, nullptr);
        // The position is written straight into the local creature. A later update from the server
        // can overwrite it, so a test that runs frames has to place the creature again before it
        // relies on the distance.
        found->m_vPos = g_pPlayer->m_vPos + D3DXVECTOR3(distance, 0.0f, 0.0f);
    }
    // The trade quits the server read, once it has read a value (a new one each time) sent after
    // everything before.
    int quitsRead() {
        constexpr int32_t kMarkStep = 0x1FF0;
        // The value must be new for each call. Markers already read stay among the received
        // packets, so a repeated number would match at once, before the latest sends had arrived.
        const int32_t mark = ++m_iMarks;
        // The marker goes out behind whatever was sent before. Once the server has read it, the
        // earlier packets are in the list too, which is what makes a count of zero quits
        // meaningful.
        g_pPlayerLogic->SendValue(kMarkStep, mark);
        EXPECT_TRUE(frameUntil(
            [&] { return serverRead(Kind::Value, kMarkStep, [mark](int32_t v) { return v == mark; }); }));
        const std::vector<testserver::ClientPacket> packets = receivedPackets();
        // The count covers everything received so far, not just what came since the last call.
        // Callers compare it with an earlier count or add up: 1 after the first trade, 2 after the
        // second.
        return static_cast<int>(std::count_if(packets.begin(), packets.end(), [](const auto& packet) {
            return packet.kind == Kind::Value && packet.stepId == CComputerModule::kQuitTradeStep;
        }));
    }

private:
    int32_t m_iMarks = 0;
};

TEST_F(ComputerTradeWatchTest, AnOpenTradeEndsWhenThePartnerWalksBeyondTen) {
    CComputerModule* screen = computer();
    // The trade is set on the player directly, without the exchange with the server that normally
    // opens one.
    g_pPlayer->m_pTransaction = new Transaction(g_pPlayer, 1, 1, 4102);
    // Trade is disallowed first, as it would be during a trade, so that its return after the quit
    // can be observed.
    screen->GetTargetView()->SetSecondAllowed(false);
    // The limit itself still counts as near: at 10.0 nothing happens, at 10.01 the trade ends.
    placeEast(4102, 10.0f);
    screen->Update();
    EXPECT_EQ(g_pPlayer->m_bRequestPending, 0);
    EXPECT_FALSE(screen->GetTargetView()->IsSecondAllowed());
    placeEast(4102, 10.01f);
    screen->Update();
    // The quit goes out as a request that awaits an answer, and the pending flag shows that it has
    // been sent.
    EXPECT_EQ(g_pPlayer->m_bRequestPending, 1);
    EXPECT_TRUE(screen->GetTargetView()->IsSecondAllowed());
    EXPECT_TRUE(
        frameUntil([&] { return serverRead(Kind::Value, 0x1D00, [](int32_t v) { return v == 5; }); }));
    // Until the server's close arrives, the frames send no further quit (the partner kept away: the
    // server's updates would bring it back).
    for (int i = 0; i < 5; ++i) {
        placeEast(4102, 10.01f);
        screen->Update();
        frame();
    }
    // One quit in all: the Update that noticed the distance sent it, and the five rounds after it
    // added none although the partner was still too far away.
    EXPECT_EQ(quitsRead(), 1);
    // The next trade with a partner gone quits once again.
    DestroyTransaction(*g_pPlayer);
    // This Update runs with no trade present, so the module sees the first one end. The next
    // transaction then counts as a new trade with a quit of its own, even though the partner is
    // the same.
    screen->Update();
    g_pPlayer->m_pTransaction = new Transaction(g_pPlayer, 1, 1, 4102);
    for (int i = 0; i < 3; ++i) {
        placeEast(4102, 10.01f);
        screen->Update();
    }
    // The total rises by one although three Updates saw the partner out of range.
    EXPECT_EQ(quitsRead(), 2);
    DestroyTransaction(*g_pPlayer);
}

TEST_F(ComputerTradeWatchTest, ATradeRequestLapsesBeyondTenWithoutAQuit) {
    CComputerModule* screen = computer();
    // Cleared so that the 0 checked at the end means that the lapse itself made no request.
    g_pPlayer->m_bRequestPending = 0;
    g_pPlayer->m_iTradePartner = 4102;
    screen->ShowTradeRequest(creature(4102));
    placeEast(4102, 10.0f);
    screen->Update();
    EXPECT_TRUE(screen->IsTradeRequestShown());
    EXPECT_TRUE(screen->GetTradeOfferView()->IsVisible());
    // A popup waiting for its answer keeps the world map from showing.
    EXPECT_FALSE(screen->IsWorldMapAllowed());
    placeEast(4102, 10.01f);
    screen->Update();
    EXPECT_FALSE(screen->IsTradeRequestShown());
    EXPECT_FALSE(screen->GetTradeOfferView()->IsVisible());
    // With the request gone, the target view offers Trade again, so the player can ask for a trade
    // anew.
    EXPECT_TRUE(screen->GetTargetView()->IsSecondAllowed());
    // The request opened no trade: it lapses without a quit.
    EXPECT_EQ(g_pPlayer->m_bRequestPending, 0);
    // The count reads the server's side as well, in case a quit had been sent without setting the
    // pending flag.
    EXPECT_EQ(quitsRead(), 0);
}

TEST_F(ComputerTradeWatchTest, AnInviterBeyondTwentyIsAnsweredWithEight) {
    CComputerModule* screen = computer();
    g_pPlayer->m_iInvitingId = 4101;
    screen->ShowPartyInvitation(creature(4101));
    EXPECT_STREQ(screen->GetPartyView()->GetDescription(), "Arvel invites you to be a member of his party");
    // As with trades, the limit belongs to the allowed range: 20.0 keeps the invitation up, 20.5
    // ends it.
    placeEast(4101, 20.0f);
    screen->Update();
    EXPECT_TRUE(screen->IsPartyInvitationShown());
    EXPECT_TRUE(screen->GetPartyView()->IsVisible());
    placeEast(4101, 20.5f);
    screen->Update();
    EXPECT_FALSE(screen->IsPartyInvitationShown());
    EXPECT_FALSE(screen->GetPartyView()->IsVisible());
    // Only the low byte of the answer is compared with 8; whatever the higher bits hold does not
    // matter to this check.
    EXPECT_TRUE(frameUntil(
        [&] { return serverRead(Kind::Value, 0x1F30, [](int32_t v) { return (v & 0xFF) == 8; }); }));
}

// A popup that lapses (the inviter beyond 20, the trade partner beyond 10) while a request waits for its
// answer (a take-off, a sale, a tell's delivery) replaces nothing: the request goes out and its answer is
// taken, and only then the lapse's step goes out with its own request. A trade the server ended while
// its quit waited is not quit.
TEST_F(ComputerTradeWatchTest, APopupThatLapsesWhileARequestWaitsWaitsForItsAnswer) {
    enum class Lapse { Invitation, Trade };
    enum class Waiting { TakeOff, Sale, Tell };
    constexpr int32_t kHelmet = 503;
    constexpr int32_t kDagger = 506;
    // The rows pair what lapses with what is already waiting. In each, the waiting request must be
    // answered first; the last row also ends the trade in between, after which nothing is left to
    // quit.
    const struct {
        const char* name;
        Lapse lapse;
        Waiting waiting;
        bool tradeEndsMeanwhile;
    } rows[] = {
        {"an invitation while a take-off waits", Lapse::Invitation, Waiting::TakeOff, false},
        {"a trade while a sale waits", Lapse::Trade, Waiting::Sale, false},
        {"an invitation while a tell's delivery waits", Lapse::Invitation, Waiting::Tell, false},
        {"a trade while a tell's delivery waits", Lapse::Trade, Waiting::Tell, false},
        {"a trade ended while its quit waits", Lapse::Trade, Waiting::Tell, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The slot for a pending request must be free at the start, or the row's own request would
        // itself have to wait behind the previous row's answer.
        ASSERT_TRUE(frameUntil([] { return !g_pPlayer->m_bRequestPending; }));
        CComputerModule* screen = freshComputer();
        const int quits = quitsRead();
        // Received packets pile up over the rows. This index, taken after the marker of quitsRead,
        // is where the row's own packets begin.
        const size_t before = receivedPackets().size();
        int32_t waitingStep = 0;
        switch (row.waiting) {
        case Waiting::TakeOff:
            ASSERT_NE(findThing(g_pPlayer->m_Worn, kHelmet), nullptr);
            // leaveRequest takes the entry number, while the pending step is that number shifted
            // left by four bits: 54 becomes 864 and the sale's 50 becomes 800.
            leaveRequest(*g_pPlayer, 54, kHelmet);
            waitingStep = 54 << 4;
            break;
        case Waiting::Sale:
            ASSERT_NE(findThing(g_pPlayer->m_Backpack, kDagger), nullptr);
            leaveRequest(*g_pPlayer, 50, kDagger);
            waitingStep = 50 << 4;
            break;
        case Waiting::Tell:
            // The order counts: the plain text is written, then encoded, then given its receiver,
            // and only then sent.
            std::strcpy(g_pChatSystem->PlainText(), "WAIT FOR ME");
            g_pChatSystem->Encode();
            g_pChatSystem->SetTargetId(4101);
            g_pPlayerLogic->SendChat(PlayerLogic::kTellStep);
            // What waits for an answer is the delivery step, not the tell step passed to SendChat.
            waitingStep = PlayerLogic::kChatDeliveryStep;
            break;
        }
        // A lapse is seen under two numbers: the step the server reads as a value, and the step of
        // the request that takes the pending slot. Both are kept, since the checks below need each
        // of them.
        int32_t lapseStep = CComputerModule::kPartyAnswerStep;
        int32_t lapseRequest = kPartyAnswerStep;
        if (row.lapse == Lapse::Invitation) {
            g_pPlayer->m_iInvitingId = 4101;
            screen->ShowPartyInvitation(creature(4101));
            placeEast(4101, 20.5f);
        } else {
            g_pPlayer->m_pTransaction = new Transaction(g_pPlayer, 1, 1, 4102);
            placeEast(4102, 10.01f);
            lapseStep = CComputerModule::kQuitTradeStep;
            lapseRequest = (kQuitTradeEntry + 1) << 4;
        }
        screen->Update();
        // The waiting request stays in the slot; the lapse waits behind it.
        EXPECT_EQ(g_pPlayerLogic->PendingRequestStep(), waitingStep);
        // One step is owed after the single Update: the lapse has been noticed and queued without
        // disturbing the request in the slot.
        EXPECT_EQ(g_pPlayerLogic->OwedStepCount(), 1u);
        if (row.tradeEndsMeanwhile) {
            DestroyTransaction(*g_pPlayer);
        }
        // Gives the position of the row's first packet of this kind and step, or -1 if there is
        // none. Positions follow the order of arrival, so two of them can be compared to see which
        // came first.
        const auto sentSince = [&](Kind kind, int32_t step) {
            const std::vector<testserver::ClientPacket> packets = receivedPackets();
            for (size_t i = before; i < packets.size(); ++i) {
                if (packets[i].kind == kind && packets[i].stepId == step) {
                    return static_cast<int>(i);
                }
            }
            return -1;
        };
        // The count falls to 0 when the owed step is sent, and also when it is dropped because its
        // trade has ended, so the checks below have to tell the two apart.
        ASSERT_TRUE(frameUntil([&] { return g_pPlayerLogic->OwedStepCount() == 0; }));
        // Its answer was taken by then.
        switch (row.waiting) {
        case Waiting::TakeOff:
            EXPECT_EQ(findThing(g_pPlayer->m_Worn, kHelmet), nullptr);
            break;
        case Waiting::Sale:
            EXPECT_EQ(findThing(g_pPlayer->m_Backpack, kDagger), nullptr);
            break;
        case Waiting::Tell:
            EXPECT_EQ(g_pPlayer->m_iChatToken, 0);
            break;
        }
        if (row.tradeEndsMeanwhile) {
            // The quit was dropped: no request is pending, and the server's count of quits is the
            // same as at the start of the row.
            EXPECT_EQ(g_pPlayer->m_bRequestPending, 0);
            EXPECT_EQ(quitsRead(), quits);
            continue;
        }
        EXPECT_EQ(g_pPlayerLogic->PendingRequestStep(), lapseRequest);
        ASSERT_TRUE(frameUntil([&] { return sentSince(Kind::Value, lapseStep) >= 0; }));
        const int request = sentSince(Kind::Request, waitingStep);
        // This must come before the comparison of positions: a request that never arrived gives
        // -1, which is less than any real position and would pass as "sent first".
        ASSERT_GE(request, 0);
        EXPECT_LT(request, sentSince(Kind::Value, lapseStep));
        const std::vector<testserver::ClientPacket> packets = receivedPackets();
        const int32_t reason = packets[static_cast<size_t>(sentSince(Kind::Value, lapseStep))].value;
        // The invitation's reason is compared by its low byte only, as in the test of the
        // inviter's distance; the trade's reason is compared as a whole.
        EXPECT_EQ(row.lapse == Lapse::Invitation ? reason & 0xFF : reason,
                  row.lapse == Lapse::Invitation ? CComputerModule::kInviterGoneReason
                                                 : CComputerModule::kTradeGoneReason);
        DestroyTransaction(*g_pPlayer);
    }
}

// Steps 5 to 8 in their order: a trade request before an invitation before a pile before the target.
TEST_F(ComputerTradeWatchTest, ThePopupsTakeThePlaceInTheirOrder) {
    ASSERT_TRUE(tickUntil(
        [] { return g_pPlayerLogic->m_ItemHolders.Find(6001) != g_pPlayerLogic->m_ItemHolders.Sentinel(); }));
    // Both partners stand at 3, well within the limits of 10 and 20, so that no popup lapses
    // during the Updates and the order alone decides what shows.
    placeEast(4102, 3.0f);
    placeEast(4101, 3.0f);
    const struct {
        const char* name;
        bool request;
        bool invitation;
        // 0 opens no pile, 6001 is one the server has placed, and 7777 is an id that the world's
        // list does not contain.
        int32_t pile;
        bool selected;
        // Afterwards: which view shows, and whether the world map may.
        const char* shows;
        bool backpackFlag;
        bool map;
    } rows[] = {
        {"all", true, true, 6001, true, "TradeOfferView", true, false},
        {"invitation, pile, target", false, true, 6001, true, "PartyView", true, false},
        {"pile, target", false, false, 6001, true, "BackPackView", true, false},
        {"a pile no longer there, target", false, false, 7777, true, "TargetStatsView", false, false},
        {"target", false, false, 0, true, "TargetStatsView", false, false},
        {"nothing", false, false, 0, false, "", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CComputerModule* screen = freshComputer();
        g_pPlayer->m_iTradePartner = 4102;
        g_pPlayer->m_iTargetId = row.selected ? 4102 : 0;
        // The popups are set up from the last in rank to the first. The target has to come before
        // the pile, because showing the selected creature clears the backpack view's flag.
        if (row.selected) {
            screen->ShowTargetView(creature(4102));
        }
        if (row.pile != 0) {
            // This holder exists just long enough to open the view with an id the world does not
            // know. It is deleted before the Updates, so they must find the pile by its id and not
            // through this pointer; with 7777 that fails and the target takes the place.
            auto* pile = new ItemHolder(g_pPlayerLogic, 0, 0, 0, nullptr);
            pile->m_iId = row.pile;
            screen->OpenBackPack(row.pile == 6001 ? g_pPlayerLogic->m_ItemHolders.Find(6001) : pile);
            delete pile;
        }
        if (row.invitation) {
            screen->ShowPartyInvitation(creature(4101));
        }
        if (row.request) {
            screen->ShowTradeRequest(creature(4102));
        }
        // Two of the target view's refreshes.
        for (int i = 0; i < 2 * CTargetStatsView::kRefreshEvery; ++i) {
            screen->Update();
        }
        for (CSelView* view : {static_cast<CSelView*>(screen->GetTradeOfferView()),
                               static_cast<CSelView*>(screen->GetPartyView()),
                               static_cast<CSelView*>(screen->GetBackPackView()),
                               static_cast<CSelView*>(screen->GetTargetView())}) {
            // Exactly the view named in the row may be visible. The empty name of the last row
            // matches none of the four, so there all must be hidden.
            EXPECT_EQ(view->IsVisible(), std::string(view->GetName()) == row.shows) << view->GetName();
        }
        // The flag outlives being covered: under a request or an invitation the backpack view is
        // hidden but still flagged, so it can return. It is cleared once the pile is gone.
        EXPECT_EQ(screen->IsBackPackViewShown(), row.backpackFlag);
        EXPECT_EQ(screen->IsWorldMapAllowed(), row.map);
    }
}

TEST_F(ComputerTest, TheWorldMapShowsOnlyWithoutAPopupOrAnOpenShop) {
    // Each row after the first changes one condition, so each is shown to be enough by itself to
    // keep the map away.
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    const struct {
        const char* name;
        bool gameUi;
        bool shopOrTavernOpen;
        bool shopFlag;
        bool backpackVisible;
        bool map;
    } rows[] = {
        {"nothing up", true, false, false, false, true},
        {"the game screens off", false, false, false, false, false},
        {"a shop or tavern open", true, true, false, false, false},
        {"the shop view flagged", true, false, true, false, false},
        {"the backpack view fading out unflagged", true, false, false, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CComputerModule* screen = freshComputer();
        const auto shop = structure(demo::kStructureShop, Structure::kShop, demo::kIconShop, demo::kShopName);
        if (row.shopFlag) {
            screen->ShowShopView(shop.get());
        }
        // Only the window is shown here and the flag is left alone. A popup still fading out thus
        // blocks the map although its flag is already down.
        screen->GetBackPackView()->Show(row.backpackVisible, false, CinWnd::kNow);
        // The globals are changed for this one Update and then put back. The answer is kept in the
        // module, so it can be read after they are restored.
        ui->m_bGameUiOn = row.gameUi;
        g_bShopOrTavernOpen = row.shopOrTavernOpen;
        screen->Update();
        g_bShopOrTavernOpen = false;
        ui->m_bGameUiOn = true;
        EXPECT_EQ(screen->IsWorldMapAllowed(), row.map);
    }
}

TEST_F(ComputerTest, OutsideTheGameScreensEveryPopupIsHiddenAtOnce) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    CComputerModule* screen = computer();
    const auto tavern =
        structure(demo::kStructureTavern, Structure::kTavern, demo::kIconTavern, demo::kTavernName);
    screen->ShowTavernView(tavern.get());
    screen->ShowTradeRequest(g_pPlayer);
    screen->GetTargetView()->Show(true, true, CinWnd::kNow);
    ui->m_bGameUiOn = false;
    // A single Update has to do it, with no frame in between: a popup that merely started to fade
    // would still be visible in the checks below.
    screen->Update();
    ui->m_bGameUiOn = true;
    for (CSelView* view :
         {static_cast<CSelView*>(screen->GetTargetView()), static_cast<CSelView*>(screen->GetBackPackView()),
          static_cast<CSelView*>(screen->GetPartyView()), screen->GetTradeOfferView(),
          static_cast<CSelView*>(screen->GetShopView()), screen->GetTavernView()}) {
        EXPECT_FALSE(view->IsVisible()) << view->GetName();
    }
    // Hiding at once also stops a fade, so no change of visibility is left running behind the
    // other screens.
    EXPECT_FALSE(screen->GetTargetView()->IsFading());
    // The flags stay: the popups come back with the game screens.
    EXPECT_TRUE(screen->IsTavernViewShown());
    EXPECT_TRUE(screen->IsTradeRequestShown());
}

} // namespace
