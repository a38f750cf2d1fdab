// Structures and the shop: the quit sent when a visited structure goes, the visitor links of the frame
// step, the shop's lists by item category and list number, the buy, sell, repair and enter steps, the
// answer to entering (packet 73 of our writer) with its retry, descriptions kept, passed over and cut,
// and the reputation texts.

#include "logic/Structure.h"
#include "engine/LittleEndian.h"
#include "logic/Action.h"
#include "logic/ActionHandlers.h"
#include "logic/ActionInstance.h"
#include "logic/BallManager.h"
#include "logic/StructureActions.h"
#include "logic/ThingPreset.h"
#include "logic/ThingPresetCache.h"
#include "platform/sys/CrtRand.h"
#include "tests/logic/StructureFixture.h"
#include "tools/gamedata/DemoStructures.h"
#include "tools/gamedata/StructureRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Sends = std::vector<std::pair<int32_t, int32_t>>;

class StructureTest : public StructureFixture {
protected:
    void SetUp() override { Load(); }

    // Keeps step and value of the sends in slot 11, in their order. Sends in other slots are
    // dropped, so an empty result does not mean that the world sent nothing.
    Sends ValueSends() const {
        Sends sends;
        for (const OfflineSend& send : world->Sends()) {
            if (send.slot == 11) {
                sends.emplace_back(send.stepId, send.value);
            }
        }
        return sends;
    }

    // The frame step of the player logic at a position of the demo: the structure found, or null.
    Structure* StandAt(const demo::Place& place) {
        Player().m_vPos = D3DXVECTOR3(place.x, place.y, place.z);
        float distance = 0.0f;
        Structure* found = Grid().FindStructureAt(Player().m_vPos, distance);
        if (found != nullptr) {
            // Runs only on a find: standing in the open leaves the structure in use and its
            // visitor link as they were.
            useStructure(Player(), *found);
        }
        return found;
    }

    // Puts the player in the town centre and feeds the demo's sector packets, each of which must
    // be answered with 1. A failed ASSERT_EQ ends only this helper, and the calling test goes on.
    void LoadDemoSectors() {
        StandAt(demo::kTownCentre);
        for (const std::vector<uint8_t>& packet : demoSectorPackets()) {
            ASSERT_EQ(Feed(packet), 1);
        }
    }

    // Executes the step at the world's current game time with param as the first of three
    // parameters. Grant reuses an instance the player already has, so the last use of an earlier
    // run still counts; tests that depend on the cooldown set the time or m_dLastUse first.
    int Run(int32_t stepId, int32_t param) {
        int32_t params[3] = {param, 0, 0};
        return Grant(stepId)->Execute(world->m_dGameTime, params);
    }
};

TEST_F(StructureTest, AVisitedStructureTellsTheServerWhenItGoes) {
    struct Row {
        int32_t type;
        bool visited;
        Sends sends;
    };
    const Row rows[] = {{Structure::kShop, true, {{640, 0}}},
                        {Structure::kTavern, true, {{7712, 0}}},
                        {5, true, {}},
                        {Structure::kShop, false, {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        world->ClearSends();
        auto* built = new Structure(world.get());
        built->m_iId = 9;
        built->m_iType = row.type;
        // No ClearSends follows the visit, so the rows also show that useStructure itself sends
        // nothing in slot 11.
        if (row.visited) {
            useStructure(Player(), *built);
        }
        // The destructor does the work under test: it sends the quit of a visited shop or tavern
        // and takes the player's pointer back. Type 5 sends nothing, yet its pointer must be
        // cleared too or it would point at freed memory.
        delete built;
        EXPECT_EQ(ValueSends(), row.sends);
        EXPECT_EQ(Player().m_pStructureInUse, nullptr);
    }
}

TEST_F(StructureTest, TheShopSendsItsQuitAlsoAfterThePlayerWalkedOut) {
    LoadDemoSectors();
    Structure* shop = StandAt(demo::kShopPosition);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->m_iId, demo::kStructureShop);
    EXPECT_EQ(shop->m_pVisitor, &Player());
    // Out in the street nothing is found: the shop stays the structure in use.
    EXPECT_EQ(StandAt(demo::kTownCentre), nullptr);
    EXPECT_EQ(Player().m_pStructureInUse, shop);
    world->ClearSends();
    // Clearing the window takes the shop away. The player still has it in use from the earlier
    // visit, so the quit goes out although the last search found nothing.
    Grid().ClearWindow();
    EXPECT_EQ(ValueSends(), (Sends{{640, 0}}));
    EXPECT_EQ(Player().m_pStructureInUse, nullptr);
}

TEST_F(StructureTest, OnceAnotherStructureIsFoundTheShopSendsNothing) {
    LoadDemoSectors();
    Structure* shop = StandAt(demo::kShopPosition);
    Structure* tavern = StandAt(demo::kTavernPosition);
    ASSERT_NE(tavern, nullptr);
    EXPECT_EQ(tavern->m_iId, demo::kStructureTavern);
    // Using the tavern moved the link: a structure whose visitor is gone has nobody to quit for
    // when it is removed.
    EXPECT_EQ(shop->m_pVisitor, nullptr);
    EXPECT_EQ(tavern->m_pVisitor, &Player());
    world->ClearSends();
    // Only the shop's sector goes, so the tavern must remain the structure in use. The shop
    // pointer must not be read after this.
    Grid().ClearCell(1, 0); // the shop's sector
    EXPECT_TRUE(ValueSends().empty());
    EXPECT_EQ(Player().m_pStructureInUse, tavern);
}

TEST_F(StructureTest, AModelThatGoesIsNoVisitorAnyMore) {
    LoadDemoSectors();
    Model* wolf = world->AddCreature(100, demo::kCreatureWolf, D3DXVECTOR3(230.0f, 0.0f, 180.0f));
    Structure* shop = StandAt(demo::kShopPosition);
    // The last model to use a structure becomes its visitor, here the wolf in place of the player.
    useStructure(*wolf, *shop);
    EXPECT_EQ(shop->m_pVisitor, wolf);
    Model* player = &Player();
    // Leaves the wolf as the only model tied to the shop before everything is torn down.
    player->m_pStructureInUse = nullptr;
    // The wolf's going must clear the shop's visitor link; otherwise the shop, removed later with
    // the grid, would reach a deleted model. Getting through this line is the whole check.
    // TearDown resets the pointer again, which does nothing once it is empty.
    world.reset(); // the creatures go before the sector grid
    SUCCEED();
}

TEST_F(StructureTest, TheShopFilesThingsByCategoryAndClearsByListNumber) {
    ItemListStructure& shop = *world->m_pShop;
    EXPECT_EQ(shop.m_iType, Structure::kShop);
    ThingPresetCache& cache = *world->m_pThingPresetCache;
    struct Row {
        int32_t category;
        ThingMap* map; // null: not added
    };
    // Categories 0, 1 and 4 have a map of their own, 2, 3 and 5 share m_D, and anything else is
    // refused.
    const Row rows[] = {{0, &shop.m_A}, {1, &shop.m_B}, {4, &shop.m_C}, {2, &shop.m_D},
                        {3, &shop.m_D}, {5, &shop.m_D}, {6, nullptr},   {-1, nullptr}};
    // Held by pointer so that a preset keeps its address while the vector grows, since the things
    // are built on references to them.
    std::vector<std::unique_ptr<ThingPreset>> presets;
    int32_t id = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.category);
        presets.push_back(std::make_unique<ThingPreset>(900 + id));
        presets.back()->m_iCategory = row.category;
        presets.back()->m_fPrice = 10.0f;
        auto* thing = new Thing(*presets.back(), id);
        thing->m_fCondition = 0.5f;
        EXPECT_EQ(shop.AddItem(thing), row.map != nullptr);
        // Price times condition, 10 * 0.5 = 5. The value is set even when the thing is then
        // refused.
        EXPECT_EQ(thing->m_iValue, 5);
        if (row.map != nullptr) {
            EXPECT_EQ(findThing(*row.map, id), thing);
        } else {
            // A refused thing still belongs to the caller.
            delete thing;
        }
        ++id;
    }
    // The id alone is enough: thing 2 has category 1 and is found in m_B. The caller owns what
    // comes back, and a second call for the same id gives null.
    Thing* removed = shop.RemoveItem(2);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(shop.m_B.Count(), 0);
    delete removed;
    EXPECT_EQ(shop.RemoveItem(2), nullptr);
    // List numbers: 0 clears C, 1 A, 2 B, 3 D; others nothing.
    const std::pair<int, ThingMap*> lists[] = {{0, &shop.m_C}, {1, &shop.m_A}, {3, &shop.m_D}};
    // List 2 is left out because m_B is already empty after the removal; it gets a new thing and
    // its own check below.
    for (const auto& [list, map] : lists) {
        // Numbers outside 0 to 3 must leave the map filled, which the count shows before the right
        // number empties it.
        shop.ClearCategory(4);
        shop.ClearCategory(-1);
        EXPECT_GT(map->Count(), 0);
        shop.ClearCategory(list);
        EXPECT_EQ(map->Count(), 0) << list;
    }
    shop.AddItem(new Thing(*presets[1], 50));
    shop.ClearCategory(2);
    EXPECT_EQ(shop.m_B.Count(), 0);
    for (const auto& preset : presets) {
        // A counter of 0 means that no thing of the preset is left, so ClearCategory deleted what
        // it took out. The presets end with this test, before the world does, and no thing may
        // outlive its preset.
        EXPECT_EQ(preset->m_iInstanceCounter, 0) << preset->m_iId;
    }
    // The maps' sentinels are things of the pile preset.
    EXPECT_EQ(shop.m_A.Sentinel()->m_iPresetId, kPilePresetId);
    EXPECT_EQ(cache.Get(kPilePresetId)->m_iId, kPilePresetId);
}

TEST_F(StructureTest, BuySellAndEnterLeaveTheirRequests) {
    world->m_dGameTime = 10.0;
    EXPECT_EQ(Run(656, 7001), ActionInstance::kDone);
    EXPECT_EQ(RequestBytes(), RequestOf(49, 7001));
    EXPECT_EQ(Run(672, 7002), ActionInstance::kDone);
    EXPECT_EQ(RequestBytes(), RequestOf(50, 7002));
    // Goods from before the visit, to show that entering leaves m_A empty for the list the server
    // will send.
    world->m_pShop->AddItem(new Thing(*world->m_pThingPresetCache->Get(demo::kPresetSword), 40));
    Player().m_vVelocity = D3DXVECTOR3(3.0f, -1.0f, 4.0f);
    Player().m_fTurnRate = 0.5f;
    EXPECT_EQ(Run(kEnterStructureStep, demo::kStructureShop), ActionInstance::kDone);
    EXPECT_EQ(RequestBytes(), RequestOf(466, demo::kStructureShop));
    EXPECT_EQ(Player().m_bRequestPending, 1);
    EXPECT_EQ(Player().m_fStepTimer, 10000.0f);
    // Entering stops the walk and the turn but keeps the vertical speed: (3, -1, 4) becomes (0,
    // -1, 0).
    EXPECT_EQ(Player().m_vVelocity, D3DXVECTOR3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(Player().m_fTurnRate, 0.0f);
    EXPECT_EQ(world->m_pShop->m_A.Count(), 0);
    int32_t params[3] = {1, 0, 0};
    // Without a model the handlers answer 1 before they touch anything.
    EXPECT_EQ(EnterStructureAction(nullptr, nullptr, params, nullptr), 1);
    EXPECT_EQ(BuyItemAction(nullptr, nullptr, params, nullptr), 1);
}

TEST_F(StructureTest, RepairAsksOnlyForRepairableThingsOfTheBackpack) {
    ThingPresetCache& cache = *world->m_pThingPresetCache;
    Player().m_Backpack.Insert(new Thing(*cache.Get(demo::kPresetShield), 61));
    Player().m_Backpack.Insert(new Thing(*cache.Get(demo::kPresetSword), 62));
    // The player's own repair step, granted beforehand so that its last use can show whether it
    // ran. Run(688) executes a different instance.
    ActionInstance* own = Grant(kRepairStep);
    world->m_dGameTime = 10.0;
    // Not in the backpack.
    EXPECT_EQ(Run(688, 99), ActionInstance::kRefused);
    EXPECT_EQ(Player().m_bRequestPending, 0);
    // Not repairable: the text and no request.
    EXPECT_EQ(Run(688, 62), ActionInstance::kRefused);
    // Exactly one line: thing 99, which is not in the backpack, was refused without a text.
    EXPECT_EQ(ChatTexts(), std::vector<std::string>{"That item can not be repaired.\n"});
    EXPECT_EQ(services.chat[0].style, 2);
    EXPECT_EQ(Player().m_bRequestPending, 0);
    EXPECT_TRUE(world->Sends().empty());
    // Repairable: the request of action 51 and the model's own step 816 run.
    EXPECT_EQ(Run(688, 61), ActionInstance::kDone);
    EXPECT_EQ(RequestBytes(), RequestOf(51, 61));
    // The time of the run, 10, is now the last use of the player's own step as well.
    EXPECT_EQ(own->m_dLastUse, 10.0);
}

TEST_F(StructureTest, TheAnswerToEntering) {
    // Find gives back an instance of another step when the player lacks the one asked for, so the
    // step must exist before the loop writes its m_dLastUse.
    Grant(kEnterStructureStep);
    struct Row {
        const char* name;
        std::vector<uint8_t> message;
        double now; // the retried step's cooldown runs until 10.5
        int result;
        const char* shopName;
        const char* description;
        float timer;
        Sends sends;
    };
    // 3000 bytes are too many for the description and are passed over, while 2048 are still taken
    // and cut to 2047.
    const std::string longText(3000, 'x');
    const std::string fullText(2048, 'y');
    const Row rows[] = {
        {"entered",
         structure::enterAnswer(0, demo::kShopName, demo::kShopDescription),
         11.0,
         0,
         demo::kShopName,
         demo::kShopDescription,
         0.5f,
         {}},
        {"retried and accepted", structure::enterAnswer(2), 11.0, 2, "", "", 10000.0f, {{704, 501}}},
        {"retried and refused", structure::enterAnswer(2), 10.2, 2, "", "", 0.5f, {}},
        {"ended", structure::enterAnswer(5), 11.0, 5, "", "", 0.0f, {}},
        {"description too long", structure::enterAnswer(0, "Long", longText), 11.0, 0, "Long", "", 0.5f, {}},
        {"description empty", structure::enterAnswer(0, "Empty", "", 0), 11.0, 0, "Empty", "", 0.5f, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        screens = StructureScreens{};
        world->ClearSends();
        world->m_dGameTime = 10.0;
        // Far enough in the past for the first run to pass its cooldown. That run leaves 501 in
        // the request slot, where a retry finds its parameter.
        Player().m_Steps.Find(kEnterStructureStep)->m_dLastUse = -100.0;
        ASSERT_EQ(Run(kEnterStructureStep, 501), ActionInstance::kDone);
        // A value that tells the outcomes apart: 0.5 means the answer left the timer alone, 0 that
        // it ended the wait, 10000 that the step ran again.
        Player().m_fStepTimer = 0.5f;
        world->m_dGameTime = row.now;
        // Starts the cooldown at 10, so it ends at 10.5: the retry at 11.0 passes and the one at
        // 10.2 is refused.
        Player().m_Steps.Find(kEnterStructureStep)->m_dLastUse = 10.0;
        // A second message follows, read from its right place.
        std::vector<uint8_t> bytes = row.message;
        const std::vector<uint8_t> next = structure::enterAnswer(5);
        bytes.insert(bytes.end(), next.begin(), next.end());
        RecordReader reader(bytes.data(), bytes.size());
        EXPECT_EQ(readStructureMessage(Player(), reader, screens), row.result);
        EXPECT_EQ(reader.Position(), row.message.size());
        EXPECT_STREQ(screens.shop.szName, row.shopName);
        EXPECT_STREQ(screens.shop.szDescription, row.description);
        EXPECT_EQ(Player().m_fStepTimer, row.timer);
        EXPECT_EQ(ValueSends(), row.sends);
        // Each of these answers clears the pending flag; only a retry that really runs sets it
        // again.
        EXPECT_EQ(Player().m_bRequestPending, row.sends.empty() ? 0 : 1);
    }
    // A description of 2048 bytes keeps 2047 and its terminator.
    ASSERT_EQ(Feed(structure::enterAnswer(0, "Full", fullText, 2048)), 0);
    EXPECT_EQ(std::string(screens.shop.szDescription), std::string(2047, 'y'));
}

TEST_F(StructureTest, AnAnswerCutShortChangesNothing) {
    const std::vector<uint8_t> whole = structure::enterAnswer(0, demo::kShopName, demo::kShopDescription);
    // Tries every length from the bare header to one byte short of the whole. The name must stay
    // empty even when the cut comes behind it, so the reader may store nothing until all has been
    // read.
    for (size_t size = structure::kBodyOffset; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        Player().m_bRequestPending = 1;
        screens = StructureScreens{};
        size_t end = 0;
        EXPECT_EQ(Feed({whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)}, &end), -1);
        EXPECT_EQ(end, SIZE_MAX);
        EXPECT_EQ(Player().m_bRequestPending, 1);
        EXPECT_STREQ(screens.shop.szName, "");
    }
}

TEST_F(StructureTest, ReputationTextsBySeed) {
    struct Row {
        unsigned seed;
        int32_t fame;
        const char* text;
        int style;
    };
    // The seed picks one of the texts and its style, and the fame decides whether there is a
    // warning at all. Seed 1 stands twice to show the limit: -101 warns, -100 does not.
    const Row rows[] = {
        {2, -101,
         "Your infameous reputation reached here. You'll be charged more for any items bought in this "
         "shop.\n",
         5},
        {6, -500,
         "You are too suspicious for the staff of this shop. They will make sure you'll pay more for "
         "anything you "
         "want to buy here.\n",
         2},
        {1, -101,
         "Your negative fame will cost you more credits in this shop. You are just too suspicious.\n", 2},
        {1, -100, nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seed);
        services.chat.clear();
        // Must come right before the call, as any other draw in between would change the text
        // picked.
        crtSrand(row.seed);
        Player().m_iFame = row.fame;
        WarnShopReputation(Player());
        if (row.text == nullptr) {
            EXPECT_TRUE(services.chat.empty());
            continue;
        }
        ASSERT_EQ(services.chat.size(), 1u);
        EXPECT_EQ(services.chat[0].text, row.text);
        EXPECT_EQ(services.chat[0].style, row.style);
    }
}

TEST_F(StructureTest, TheHandlersSitInTheirEntries) {
    EXPECT_EQ(actionHandlerAt(41), BuyItemAction);
    EXPECT_EQ(actionHandlerAt(42), SellItemAction);
    EXPECT_EQ(actionHandlerAt(43), RepairAction);
    EXPECT_EQ(actionHandlerAt(44), EnterStructureAction);
    EXPECT_EQ(actionHandlerAt(471), SectorQueryAction);
    // Among these are 49, 50, 51 and 466, the actions the handlers above put in the request slot;
    // their own entries do nothing.
    for (int entry : {48, 49, 50, 51, 466}) {
        EXPECT_EQ(actionHandlerAt(entry), NoAction) << entry;
    }
}

} // namespace
