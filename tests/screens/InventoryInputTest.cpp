// The inventory in the world, driven through the window procedure against the test server: the
// Inventory key, the category buttons, a double click on the Gear page that puts a thing on, things
// dropped to the found list and taken back (the rest given back to the server, which lays them in a pile
// of their own), and a pile's things brought by the backpack view's PickUp.

#include "tests/screens/ItemsFixture.h"

#include "engine/InputStep.h"
#include "logic/LocalPlayer.h"
#include "screens/SelView.h"
#include "tools/gamedata/DemoContent.h"
#include "ui/Button.h"
#include "ui/TextButton.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using Kind = testserver::ClientPacket::Kind;

class InventoryInputTest : public ItemsTest {
protected:
    // The server read a packet of the kind with the step (and the value, when given).
    bool serverRead(Kind kind, int32_t step, const std::function<bool(int32_t)>& value = nullptr) const {
        const std::vector<testserver::ClientPacket> packets = receivedPackets();
        return std::any_of(packets.begin(), packets.end(), [&](const testserver::ClientPacket& packet) {
            return packet.kind == kind && packet.stepId == step && (!value || value(packet.value));
        });
    }
    // The command's payload as the server read it (empty when none came).
    testserver::Bytes commandPayload(int32_t step) const {
        for (const testserver::ClientPacket& packet : receivedPackets()) {
            if (packet.kind == Kind::Command && packet.stepId == step) {
                return packet.payload;
            }
        }
        return {};
    }
    // The world ticks, with frames after each, until the condition holds.
    bool tickUntil(const std::function<bool()>& condition, int ticks = 60) {
        for (int i = 0; i < ticks; ++i) {
            server().stepWorld();
            if (frameUntil(condition, 10, 16)) {
                return true;
            }
        }
        return false;
    }
    static ItemHolder* pile(int32_t id) {
        ItemHolder* found = g_pPlayerLogic->m_ItemHolders.Find(id);
        return found && found->m_iId == id ? found : nullptr;
    }
    // The category button clicked, the backpack then showing those things.
    void showCategory(const char* button) {
        frameFor(300);
        click(button);
        frame();
    }
};

// "I" slides the panel in with the demo character's potion under Medical Equipment, and out again.
TEST_F(InventoryInputTest, TheInventoryKeySlidesThePanelInAndOut) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    ASSERT_TRUE(frameUntil([&] { return !inventoryPanel()->IsMoving(); }, 100));
    type("i");
    EXPECT_TRUE(inventory()->IsVisible());
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_TRUE(inventoryPanel()->IsInFirstPosition());
    ASSERT_NE(findWindow("Inventory"), nullptr);
    EXPECT_EQ(listIds(inventory()->GetBackpackList()), (std::vector<int32_t>{505}));
    showCategory("Weapons");
    EXPECT_EQ(listIds(inventory()->GetBackpackList()), (std::vector<int32_t>{506}));
    type("i");
    EXPECT_FALSE(inventory()->IsVisible());
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_FALSE(inventoryPanel()->IsInFirstPosition());
    EXPECT_EQ(findWindow("Inventory"), nullptr);
}

// On the Gear page a double click puts the dagger on: request 848 with its id, and the server's answer
// moves it from the backpack to the worn things; the inventory shows the change.
TEST_F(InventoryInputTest, ADoubleClickOnTheGearPagePutsTheThingOn) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    mainPanel()->ShowLastPage(true);
    ASSERT_NO_FATAL_FAILURE(inventoryOnScreen());
    showCategory("Weapons");
    ASSERT_EQ(listIds(inventory()->GetBackpackList()), (std::vector<int32_t>{506}));
    doubleClick(listIcons(inventory()->GetBackpackList())[0]);
    ASSERT_TRUE(
        frameUntil([&] { return serverRead(Kind::Request, 848, [](int32_t v) { return v == 506; }); }));
    ASSERT_TRUE(frameUntil([] { return findThing(g_pPlayer->m_Worn, 506) != nullptr; }));
    EXPECT_EQ(findThing(g_pPlayer->m_Backpack, 506), nullptr);
    EXPECT_TRUE(listIds(inventory()->GetBackpackList()).empty());
}

// Two things dropped by double clicks lie in the found list; Take of one moves it back and gives the
// other to the server (command 8160 with its id, request 912, answer 71), which lays it in pile 6003
// where the player stands. The pile's pick-up brings it back.
TEST_F(InventoryInputTest, TakingOneOfTwoFoundThingsGivesTheOtherBack) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    ASSERT_NO_FATAL_FAILURE(inventoryOnScreen());
    CInventoryModule* screen = inventory();
    doubleClick(listIcons(screen->GetBackpackList())[0]);
    frameFor(600);
    showCategory("Weapons");
    doubleClick(listIcons(screen->GetBackpackList())[0]);
    frameFor(600);
    ASSERT_EQ(listIds(screen->GetFoundList()), (std::vector<int32_t>{505, 506}));
    EXPECT_TRUE(listIds(screen->GetBackpackList()).empty());
    click(listIcons(screen->GetFoundList())[1]);
    frameFor(600);
    click("Take");
    ASSERT_TRUE(frameUntil([&] { return serverRead(Kind::Request, 912); }));
    EXPECT_EQ(commandPayload(8160), (testserver::Bytes{1, 0, 0, 0, 0xF9, 1, 0, 0}));
    ASSERT_TRUE(frameUntil([] { return g_pPlayer->m_pHolder->m_Things.Count() == 0; }));
    EXPECT_NE(findThing(g_pPlayer->m_Backpack, 506), nullptr);
    EXPECT_EQ(findThing(g_pPlayer->m_Backpack, 505), nullptr);
    EXPECT_TRUE(listIds(screen->GetFoundList()).empty());
    EXPECT_EQ(listIds(screen->GetBackpackList()), (std::vector<int32_t>{506}));
    ASSERT_TRUE(tickUntil([] { return pile(6003) != nullptr; }, 20));
    const D3DXVECTOR3 offset = pile(6003)->m_vPos - g_pPlayer->m_vPos;
    EXPECT_LT(D3DXVec3Length(&offset), 0.1f);
    computer()->OpenBackPack(pile(6003));
    computer()->SetBackPackOpenedByClick(true);
    frameFor(600);
    click(computer()->GetBackPackView()->GetFirstButton());
    ASSERT_TRUE(frameUntil([] { return g_pPlayer->m_pHolder->m_Things.Count() == 1; }));
    EXPECT_EQ(listIds(screen->GetFoundList()), (std::vector<int32_t>{505}));
}

// PickUp on the pile beside the start brings its arrows and helmet into the found list and slides the
// inventory in; Take and close moves both into the backpack and slides the panel away.
TEST_F(InventoryInputTest, APilesThingsComeIntoTheFoundListAndAreTaken) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    ASSERT_TRUE(tickUntil([] { return pile(6001) != nullptr; }));
    ASSERT_TRUE(teleportLocalPlayer(pile(6001)->m_vPos + D3DXVECTOR3(1.0f, 0.0f, 0.0f), 0.0f));
    ASSERT_NO_FATAL_FAILURE(computerOnScreen());
    computer()->OpenBackPack(pile(6001));
    computer()->SetBackPackOpenedByClick(true);
    frameFor(600);
    click(computer()->GetBackPackView()->GetFirstButton());
    ASSERT_TRUE(frameUntil([] { return g_pPlayer->m_pHolder->m_Things.Count() == 2; }));
    CInventoryModule* screen = inventory();
    EXPECT_TRUE(screen->IsVisible());
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_TRUE(inventoryPanel()->IsInFirstPosition());
    ASSERT_EQ(listIds(screen->GetFoundList()), (std::vector<int32_t>{910, 911}));
    for (CItemIcon* icon : listIcons(screen->GetFoundList())) {
        click(icon);
        frameFor(600);
    }
    click("TakeAndClose");
    EXPECT_EQ(g_pPlayer->m_pHolder->m_Things.Count(), 0);
    EXPECT_NE(findThing(g_pPlayer->m_Backpack, 910), nullptr);
    EXPECT_NE(findThing(g_pPlayer->m_Backpack, 911), nullptr);
    EXPECT_EQ(g_iPendingAction, 0);
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_FALSE(inventoryPanel()->IsInFirstPosition());
}

} // namespace
