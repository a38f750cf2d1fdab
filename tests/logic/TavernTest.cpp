// The tavern: goods lists by item class and their capacity, resizing into the lost-items lists, taking
// things back, the six tavern steps with their request mark, the answers of our writers (packets 86 to
// 92) with their retries and pending rule, and the contents pieces.

#include "logic/Tavern.h"
#include "engine/LittleEndian.h"
#include "logic/Action.h"
#include "logic/ActionHandlers.h"
#include "logic/ActionInstance.h"
#include "logic/Structure.h"
#include "logic/TavernActions.h"
#include "logic/ThingPreset.h"
#include "logic/ThingPresetCache.h"
#include "tests/logic/StructureFixture.h"
#include "tools/gamedata/DemoStructures.h"
#include "tools/gamedata/StructureRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Ids from head to tail, so a comparison checks the order as well as the contents.
std::vector<int32_t> idsOf(const PtrList<Thing>& list) {
    std::vector<int32_t> ids;
    for (auto* node = list.Head(); node != nullptr; node = node->next) {
        ids.push_back(node->value->m_iId);
    }
    return ids;
}

class TavernTest : public StructureFixture {
protected:
    void SetUp() override {
        Load();
        Player().m_pTavern = new Tavern(&Player());
    }
    // The base goes first: it ends the world, and with it the player's backpack and tavern. Only
    // then can a counter of 0 show that every thing was deleted. The presets are members and so
    // outlive the things that refer to them.
    void TearDown() override {
        StructureFixture::TearDown();
        for (const auto& preset : presets) {
            EXPECT_EQ(preset->m_iInstanceCounter, 0) << preset->m_iId;
        }
    }

    Tavern& Room() { return *Player().m_pTavern; }

    // Makes a preset that is not in the world's cache, numbered from 950. The reference stays good
    // while more are added, because the vector holds pointers.
    ThingPreset& Category(int32_t category) {
        presets.push_back(std::make_unique<ThingPreset>(950 + static_cast<int32_t>(presets.size())));
        presets.back()->m_iCategory = category;
        return *presets.back();
    }
    Thing* Give(ThingPreset& preset, int32_t id) {
        auto* thing = new Thing(preset, id);
        Player().m_Backpack.Insert(thing);
        return thing;
    }
    void Fill(PtrList<Thing>& list, ThingPreset& preset, int32_t first, int count) {
        for (int i = 0; i < count; ++i) {
            list.Append(new Thing(preset, first + i));
        }
    }
    // Calls the table's handler directly, without an action instance, so no cooldown takes part.
    // In the tests below 0 means the request was made and 1 that it was refused.
    int Handler(int entry, int32_t param) {
        int32_t params[3] = {param, 0, 0};
        return actionHandlerAt(entry)(&Player(), nullptr, params, nullptr);
    }

    std::vector<std::unique_ptr<ThingPreset>> presets;
};

TEST_F(TavernTest, GoodsListsByItemClass) {
    // Lists 0, 1 and 2 take one category each, 0, 1 and 4. Everything else falls into list 3, even
    // 7 and -2, where the shop turns unknown categories away.
    const std::pair<int32_t, int> rows[] = {{0, 0}, {1, 1}, {4, 2}, {2, 3}, {3, 3}, {5, 3}, {7, 3}, {-2, 3}};
    for (const auto& [category, list] : rows) {
        EXPECT_EQ(Tavern::ListOfCategory(category), list) << category;
    }
}

TEST_F(TavernTest, WithQualityTwoTheFourthListTakesEighteen) {
    // Each list holds nine things per step of quality, so 2 * 9 = 18 here.
    Room().m_uRoomQuality = 2;
    // Four categories that all go to list 3, to show that they share one capacity instead of
    // having 18 places each.
    ThingPreset* kinds[] = {&Category(2), &Category(3), &Category(5), &Category(7)};
    for (int32_t id = 1; id <= 19; ++id) {
        Give(*kinds[id % 4], id);
    }
    for (int32_t id = 1; id <= 18; ++id) {
        EXPECT_EQ(Room().PutThing(id), 0) << id;
    }
    // A full list answers 2 and the thing stays in the backpack. An id of 0 or one the backpack
    // does not hold answers 1.
    EXPECT_EQ(Room().PutThing(19), 2);
    EXPECT_EQ(Room().m_aGoods[3].Count(), 18);
    EXPECT_NE(findThing(Player().m_Backpack, 19), nullptr);
    EXPECT_EQ(findThing(Player().m_Backpack, 18), nullptr);
    EXPECT_EQ(Room().PutThing(0), 1);
    EXPECT_EQ(Room().PutThing(77), 1);
    // The sense is that of a result code: 0 when the tavern has the thing, 1 when it has not.
    EXPECT_EQ(Room().HasThing(18), 0);
    EXPECT_EQ(Room().HasThing(19), 1);
}

TEST_F(TavernTest, LoweringTheQualityMovesTheRestLastFirst) {
    ThingPreset& preset = Category(0);
    Room().m_uRoomQuality = 3;
    for (int i = 0; i < Tavern::kLists; ++i) {
        Fill(Room().m_aGoods[i], preset, 100 * (i + 1) + 1, 27);
        // Things lost earlier, with ids such as 190 and 191, well apart from the goods 101 to 127.
        Fill(Room().m_aLost[i], preset, 100 * (i + 1) + 90, 2);
    }
    // Each living thing takes one off its preset's counter: four lists of 27 goods and 2 lost
    // things.
    EXPECT_EQ(preset.m_iInstanceCounter, -4 * 29);
    Room().m_uRoomQuality = 1;
    // Setting the quality moves nothing by itself; Resize fits the lists to it and first drops
    // what the lost lists held.
    Room().Resize();
    EXPECT_EQ(preset.m_iInstanceCounter, -4 * 27); // the earlier lost things are gone
    for (int i = 0; i < Tavern::kLists; ++i) {
        SCOPED_TRACE(i);
        const int32_t base = 100 * (i + 1);
        EXPECT_EQ(Room().m_aGoods[i].Count(), 9);
        // The first nine stay in place, 101 to 109 in list 0.
        EXPECT_EQ(idsOf(Room().m_aGoods[i]).back(), base + 9);
        std::vector<int32_t> lost;
        // The surplus is taken from the tail, so the lost list runs backwards: 127 down to 110, 18
        // things. With the nine kept that makes the 27 counted above.
        for (int32_t id = base + 27; id > base + 9; --id) {
            lost.push_back(id);
        }
        EXPECT_EQ(idsOf(Room().m_aLost[i]), lost);
    }
}

TEST_F(TavernTest, GetThingLooksInTheLostListsLast) {
    ThingPreset& preset = Category(1);
    Room().m_aGoods[1].Append(new Thing(preset, 5));
    // The same id in both kinds of list: the goods are searched first, so this one must stay where
    // it is.
    Room().m_aLost[0].Append(new Thing(preset, 5));
    Room().m_aLost[2].Append(new Thing(preset, 6));
    int lost = -1;
    EXPECT_EQ(Room().GetThing(5, lost), 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(Room().m_aGoods[1].Count(), 0);
    EXPECT_EQ(Room().m_aLost[0].Count(), 1);
    EXPECT_EQ(Room().GetThing(6, lost), 0);
    // The second argument reports where the thing came from, 1 for a lost list and 0 for the
    // goods.
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(Room().GetThing(7, lost), 1);
    EXPECT_EQ(Player().m_Backpack.Count(), 2);
}

TEST_F(TavernTest, TheStepsAndTheirMark) {
    struct Row {
        const char* name;
        int entry;
        int32_t param;
        bool tavern;
        // The player's m_iTavernRequest before the call. Anything but 0 means that an answer is
        // awaited, and the steps tried in that state refuse.
        int32_t mark;
        int answer;
        int32_t markAfter;
        int request; // the action requested, 0 none
    };
    // Put and get mark the id of the thing, the others 1. As a mark of 0 stands for no request,
    // thing 0 cannot be put. Reserving and quitting work without a tavern, and the kinds reserved
    // end at 6.
    const Row rows[] = {
        {"insert", 492, 502, true, 0, 0, 1, 481},
        {"insert without a parameter", 492, 0, true, 0, 1, 0, 0},
        {"insert while waiting", 492, 502, true, 1, 1, 1, 0},
        {"put", 490, 61, true, 0, 0, 61, 491},
        {"put without a room", 490, 61, false, 0, 1, 0, 0},
        {"put thing 0", 490, 0, true, 0, 1, 0, 0},
        {"get", 488, 61, true, 0, 0, 61, 489},
        {"get while waiting", 488, 61, true, 5, 1, 5, 0},
        {"upgrade", 486, 3, true, 0, 0, 1, 487},
        {"upgrade without a room", 486, 3, false, 0, 1, 0, 0},
        {"reserve kind 6", 484, 6, false, 0, 0, 1, 485},
        {"reserve kind 7", 484, 7, false, 0, 1, 0, 0},
        {"reserve kind -1", 484, -1, false, 0, 1, 0, 0},
        {"quit", 482, 0, false, 0, 0, 1, 483},
        {"quit while waiting", 482, 0, false, 1, 1, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.tavern) {
            delete Player().m_pTavern;
            Player().m_pTavern = nullptr;
        } else if (Player().m_pTavern == nullptr) {
            Player().m_pTavern = new Tavern(&Player());
        }
        Player().m_iTavernRequest = row.mark;
        Player().m_bRequestPending = 0;
        // Timer and velocity get values that no step sets, so an untouched one can be told from a
        // changed one.
        Player().m_fStepTimer = 3.0f;
        Player().m_vVelocity = D3DXVECTOR3(2.0f, 0.0f, 2.0f);
        EXPECT_EQ(Handler(row.entry, row.param), row.answer);
        EXPECT_EQ(Player().m_iTavernRequest, row.markAfter);
        // A refused step must not leave the player waiting for an answer that will never come.
        EXPECT_EQ(Player().m_bRequestPending, row.request != 0 ? 1 : 0);
        if (row.request != 0) {
            EXPECT_EQ(RequestBytes(), RequestOf(row.request, row.param));
        }
        // Only an accepted insert stops the walk; the other steps leave the velocity alone.
        const bool stops = row.entry == 492 && row.param != 0;
        EXPECT_EQ(Player().m_vVelocity.x, stops ? 0.0f : 2.0f);
        // An accepted insert sets the timer to 100000 and an accepted quit to 0. Every refusal,
        // and the other steps, keep the 3.
        const float timer = row.answer != 0    ? 3.0f
                            : row.entry == 492 ? 100000.0f
                            : row.entry == 482 ? 0.0f
                                               : 3.0f;
        EXPECT_EQ(Player().m_fStepTimer, timer);
    }
    // The actions that the steps request have no handler of their own.
    for (int entry : {481, 483, 485, 487, 489, 491}) {
        EXPECT_EQ(actionHandlerAt(entry), NoAction) << entry;
    }
    // A player with id 0 is refused even though no request is waiting.
    Player().m_iId = 0;
    Player().m_iTavernRequest = 0;
    EXPECT_EQ(Handler(482, 0), 1);
}

// A reader row: the state before, the message, and what the reader leaves.
struct ReaderRow {
    const char* name;
    std::vector<uint8_t> message;
    // The defaults describe an answer that clears the mark and the pending flag, both 1
    // beforehand, and leaves the rest as the loop set it. A row states only what differs.
    bool tavern = true;
    // Copied to the screens before the message is read; a value of 1 makes the answer to leaving
    // keep the pending flag.
    int32_t startupState = 0;
    int result = 0;
    int32_t mark = 0; // after
    int pending = 0;  // after
    float timer = 3.0f;
    bool structureKept = true;
    std::vector<int32_t> cash{0, 0, 0};
    int quality = 1;
    bool tavernAfter = true;
};

TEST_F(TavernTest, TheAnswersOfTheServer) {
    ThingPreset& preset = Category(0);
    const structure::Offer offer = demoTavernOffer();
    structure::Offer withQuality = offer;
    // Without this flag the offer leaves the room's quality at 1; with it the 4 is taken over.
    withQuality.hasQuality = 1;
    withQuality.quality = 4;
    const auto row = [](const char* name, std::vector<uint8_t> message) {
        ReaderRow r;
        r.name = name;
        r.message = std::move(message);
        return r;
    };
    std::vector<ReaderRow> rows;
    rows.push_back(row("offer", structure::tavernInsertAnswer(0, offer)));
    ReaderRow r = row("offer with the quality", structure::tavernInsertAnswer(0, withQuality));
    r.quality = 4;
    rows.push_back(r);
    r = row("offer refused", structure::tavernInsertAnswer(3));
    r.result = 3;
    r.timer = 0.0f;
    rows.push_back(r);
    // Starts without a tavern: the accepted answer makes one with quality 2 and replaces the cash.
    // The pending flag stays set, as it does after an upgrade.
    r = row("room reserved", structure::tavernReserveAnswer(0, 2, {70, 1, 2}));
    r.tavern = false;
    r.cash = {70, 1, 2};
    r.quality = 2;
    r.pending = 1;
    rows.push_back(r);
    r = row("room refused", structure::tavernReserveAnswer(1));
    r.tavern = false;
    r.result = 1;
    r.tavernAfter = false;
    r.pending = 1;
    rows.push_back(r);
    r = row("upgraded", structure::tavernUpgradeAnswer(0, {40, 0, 0}, 3));
    r.cash = {40, 0, 0};
    r.quality = 3;
    r.pending = 1;
    rows.push_back(r);
    // The server says 0, but with no tavern to change the reader answers 1 and does not take the
    // cash over.
    r = row("upgraded without a room", structure::tavernUpgradeAnswer(0, {40, 0, 0}, 3));
    r.tavern = false;
    r.tavernAfter = false;
    r.result = 1;
    r.pending = 1;
    rows.push_back(r);
    r = row("left in the game", structure::tavernClearAnswer(0));
    r.timer = 0.1f;
    r.structureKept = false;
    rows.push_back(r);
    r = row("left while starting", structure::tavernClearAnswer(0));
    r.startupState = 1;
    r.timer = 0.1f;
    r.structureKept = false;
    r.pending = 1;
    rows.push_back(r);
    // A refused leave still drops the structure in use and sets the timer to 0.1, just like an
    // accepted one. The lost things are what it leaves alone.
    r = row("leaving refused", structure::tavernClearAnswer(4));
    r.result = 4;
    r.timer = 0.1f;
    r.structureKept = false;
    rows.push_back(r);
    for (const ReaderRow& row : rows) {
        SCOPED_TRACE(row.name);
        delete Player().m_pTavern;
        Player().m_pTavern = row.tavern ? new Tavern(&Player()) : nullptr;
        if (row.tavern) {
            Player().m_pTavern->m_uRoomQuality = 1;
            Player().m_pTavern->m_aLost[2].Append(new Thing(preset, 9));
        }
        screens = StructureScreens{};
        screens.startupState = row.startupState;
        Structure tavernHouse(world.get());
        // Set directly, without useStructure, so the structure knows no visitor. The loop
        // therefore has to clear the pointer itself before this local ends.
        Player().m_pStructureInUse = &tavernHouse;
        Player().m_iTavernRequest = 1;
        Player().m_bRequestPending = 1;
        Player().m_fStepTimer = 3.0f;
        std::fill(std::begin(Player().m_aiCash), std::end(Player().m_aiCash), 0);
        std::vector<uint8_t> bytes = row.message;
        // Another message behind the first, so that reading too far shows in the position instead
        // of as a failure at the end of the data.
        const std::vector<uint8_t> next = structure::tavernClearAnswer(4);
        bytes.insert(bytes.end(), next.begin(), next.end());
        RecordReader reader(bytes.data(), bytes.size());
        EXPECT_EQ(readStructureMessage(Player(), reader, screens), row.result);
        EXPECT_EQ(reader.Position(), row.message.size());
        EXPECT_EQ(Player().m_iTavernRequest, row.mark);
        EXPECT_EQ(Player().m_bRequestPending, row.pending);
        EXPECT_EQ(Player().m_fStepTimer, row.timer);
        EXPECT_EQ(Player().m_pStructureInUse, row.structureKept ? &tavernHouse : nullptr);
        EXPECT_EQ(std::vector<int32_t>(std::begin(Player().m_aiCash), std::end(Player().m_aiCash)), row.cash);
        ASSERT_EQ(Player().m_pTavern != nullptr, row.tavernAfter);
        if (row.tavernAfter) {
            EXPECT_EQ(Player().m_pTavern->m_uRoomQuality, row.quality);
        }
        Player().m_pStructureInUse = nullptr;
    }
    // The offer as the tavern screen gets it; the lost things go with a left room (result 0 only).
    ASSERT_EQ(Feed(structure::tavernInsertAnswer(0, offer)), 0);
    EXPECT_STREQ(screens.offer.text.szName, demo::kTavernName);
    // The text shown is put together from both parts, the name as a heading behind an @ and the
    // description below it.
    EXPECT_EQ(std::string(screens.offer.text.szDescription),
              std::string("@") + demo::kTavernName + "\r\n#0#" + demo::kTavernDescription);
    // Bits 1 to 4 set and bit 0 clear: 2 + 4 + 8 + 16 = 0x1E.
    EXPECT_EQ(screens.offer.uRoomMask, 0x1E);
    EXPECT_EQ(screens.offer.aiPrices[4], 160);
    // This thing comes from the last row, whose leaving was refused. A row added behind that one
    // would change what is checked here.
    EXPECT_EQ(Player().m_pTavern->m_aLost[2].Count(), 1);
    ASSERT_EQ(Feed(structure::tavernClearAnswer(0)), 0);
    EXPECT_EQ(Player().m_pTavern->m_aLost[2].Count(), 0);
}

TEST_F(TavernTest, ALongDescriptionIsPassedOverAndTheOfferReadOn) {
    // A known text in the buffer shows whether the reader wrote to it at all.
    std::strcpy(screens.offer.text.szDescription, "former");
    structure::Offer offer = demoTavernOffer();
    offer.description = std::string(3000, 'd');
    ASSERT_EQ(Feed(structure::tavernInsertAnswer(0, offer)), 0);
    EXPECT_STREQ(screens.offer.text.szDescription, "former");
    EXPECT_STREQ(screens.offer.text.szName, demo::kTavernName);
    // The prices follow the description in the message, so a right price proves that all 3000
    // bytes were skipped.
    EXPECT_EQ(screens.offer.aiPrices[2], 45);
}

TEST_F(TavernTest, ThingAnswersMoveTheThingOfTheMark) {
    ThingPreset& preset = Category(4);
    Room().m_uRoomQuality = 1;
    Give(preset, 61);
    // The answers to put and get carry only a result; the mark alone tells which thing to move, so
    // it has to be set again before each answer.
    Player().m_iTavernRequest = 61;
    EXPECT_EQ(Feed(structure::tavernPutAnswer(0)), 0);
    EXPECT_EQ(idsOf(Room().m_aGoods[2]), std::vector<int32_t>{61});
    EXPECT_EQ(Player().m_iTavernRequest, 0);
    Player().m_iTavernRequest = 61;
    EXPECT_EQ(Feed(structure::tavernGetAnswer(1)), 1);
    // A refusal moves nothing but uses up the mark all the same.
    EXPECT_EQ(Room().m_aGoods[2].Count(), 1);
    EXPECT_EQ(Player().m_iTavernRequest, 0);
    Player().m_iTavernRequest = 61;
    EXPECT_EQ(Feed(structure::tavernGetAnswer(0)), 0);
    EXPECT_EQ(Room().m_aGoods[2].Count(), 0);
    EXPECT_NE(findThing(Player().m_Backpack, 61), nullptr);
}

TEST_F(TavernTest, ResultFiveRunsTheStepAgain) {
    struct Row {
        const char* name;
        std::vector<uint8_t> message;
        int32_t step;
        int32_t param;
        bool granted;
    };
    const Row rows[] = {
        {"insert", structure::tavernInsertAnswer(5), kEnterTavernStep, 502, true},
        {"quit", structure::tavernClearAnswer(5), kQuitTavernStep, 0, true},
        {"quit without the step", structure::tavernClearAnswer(5), kQuitTavernStep, 0, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Player().m_Steps.ClearAndDelete();
        if (row.granted) {
            Grant(row.step);
        }
        world->ClearSends();
        world->m_dGameTime = 20.0;
        Structure house(world.get());
        Player().m_pStructureInUse = &house;
        Player().m_fStepTimer = 3.0f;
        Player().m_iTavernRequest = 1;
        Player().m_bRequestPending = 1;
        // The request's parameter begins at byte 7 of the slot, the same place RequestOf fills at
        // offset 3 behind byte 4. The retry takes it from there.
        writeLeI32(Player().m_abRequest + 7, row.param);
        EXPECT_EQ(Feed(row.message), 5);
        // Unlike results 0 and 4, a 5 to leaving keeps the structure, since the player has not
        // left yet.
        EXPECT_EQ(Player().m_pStructureInUse, &house);
        EXPECT_EQ(Player().m_bRequestPending, 1);
        if (row.granted) {
            ASSERT_EQ(world->Sends().size(), 1u);
            EXPECT_EQ(world->Sends()[0].stepId, row.step);
            EXPECT_EQ(world->Sends()[0].value, row.param);
            // The mark must have been cleared before the step ran, for a step refuses while one is
            // set; the 1 here is a new one.
            EXPECT_EQ(Player().m_iTavernRequest, 1); // the step armed it again
        } else {
            EXPECT_TRUE(world->Sends().empty());
            // With no step to run the mark stays cleared, while the timer and the pending flag
            // keep their values.
            EXPECT_EQ(Player().m_iTavernRequest, 0);
            EXPECT_EQ(Player().m_fStepTimer, 3.0f);
        }
        Player().m_pStructureInUse = nullptr;
    }
}

TEST_F(TavernTest, ContentsPieces) {
    ThingPresetCache& cache = *world->m_pThingPresetCache;
    ThingPreset& preset = Category(3);
    // Things 1 and 2 stand in the list the first piece is for and must go; thing 3 stands in
    // another list and must stay.
    Room().m_aGoods[1].Append(new Thing(preset, 1));
    Room().m_aLost[1].Append(new Thing(preset, 2));
    Room().m_aGoods[2].Append(new Thing(preset, 3));
    Player().m_iTavernRequest = 1;
    ASSERT_EQ(Feed(structure::tavernContents(2, 1, 0,
                                             {{11, demo::kPresetSword, 0.5f}, {12, demo::kPresetBow, 1.0f}})),
              0);
    EXPECT_EQ(screens.contentsList, 1);
    EXPECT_EQ(screens.contentsContinuation, 0);
    EXPECT_EQ(Player().m_iTavernRequest, 0);
    EXPECT_EQ(Room().m_uRoomQuality, 2);
    EXPECT_EQ(idsOf(Room().m_aGoods[1]), (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(Room().m_aLost[1].Count(), 0);
    EXPECT_EQ(Room().m_aGoods[1].Head()->value->m_fCondition, 0.5f);
    // The full price even at condition 0.5, where the shop multiplies the two.
    EXPECT_EQ(Room().m_aGoods[1].Head()->value->m_iValue,
              static_cast<int32_t>(cache.Get(demo::kPresetSword)->m_fPrice));
    ASSERT_EQ(Feed(structure::tavernContents(2, 1, 7, {{13, demo::kPresetSword, 1.0f}})), 0);
    EXPECT_EQ(screens.contentsContinuation, 7);
    // Thing 13 joins behind 11 and 12, whereas the first piece, with continuation 0, had replaced
    // the list.
    EXPECT_EQ(idsOf(Room().m_aGoods[1]), (std::vector<int32_t>{11, 12, 13}));
    // A list index past 3 is passed over whole.
    const std::vector<uint8_t> bad = structure::tavernContents(5, 4, 0, {{14, demo::kPresetSword, 1.0f}});
    size_t end = 0;
    ASSERT_EQ(Feed(bad, &end), 0);
    EXPECT_EQ(end, bad.size());
    // The quality of 5 in the bad piece is not taken over either.
    EXPECT_EQ(Room().m_uRoomQuality, 2);
    EXPECT_EQ(idsOf(Room().m_aGoods[2]), std::vector<int32_t>{3});
    // Cut short: nothing changes.
    const std::vector<uint8_t> whole = structure::tavernContents(3, 2, 0, {{15, demo::kPresetSword, 1.0f}});
    // Every cut inside the body is refused, even one behind the list number, so the old list may
    // not be emptied before the whole piece has been read.
    for (size_t size = structure::kBodyOffset; size < whole.size(); ++size) {
        EXPECT_EQ(Feed({whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)}), -1) << size;
        EXPECT_EQ(idsOf(Room().m_aGoods[2]), std::vector<int32_t>{3});
    }
    // Things of presets the game data does not hold are refused, with one line for the piece, and no
    // empty preset is kept for them.
    const int kept = cache.Count();
    std::vector<structure::StoredThing> fresh = {{20, demo::kPresetSword, 1.0f}};
    // A hundred things, 21 to 120, with presets 30021 to 30120; only thing 20 in front of them can
    // be kept.
    for (int32_t id = 21; id <= 120; ++id) {
        fresh.push_back({id, 30000 + id, 1.0f});
    }
    testing::internal::CaptureStderr();
    ASSERT_EQ(Feed(structure::tavernContents(3, 0, 0, fresh)), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(idsOf(Room().m_aGoods[0]), std::vector<int32_t>{20});
    // Looking up the unknown presets must not make the cache grow by a hundred entries.
    EXPECT_EQ(cache.Count(), kept);
    EXPECT_NE(
        log.find("Record 86: 100 things of presets the game data does not hold refused, the first thing 21 "
                 "of preset 30021\n"),
        std::string::npos)
        << log;
    // Searches again from one character past the first hit, so a second line for the same piece
    // would be found.
    EXPECT_EQ(log.find("Record 86", log.find("Record 86") + 1), std::string::npos) << "one line";
    // Without a tavern the piece is passed over and its continuation reported as 0.
    delete Player().m_pTavern;
    Player().m_pTavern = nullptr;
    const std::vector<uint8_t> piece = structure::tavernContents(2, 3, 9, {{16, demo::kPresetSword, 1.0f}});
    ASSERT_EQ(Feed(piece, &end), 0);
    // The whole piece is read even though nothing can be stored, so that a following message would
    // start at its right place.
    EXPECT_EQ(end, piece.size());
    EXPECT_EQ(screens.contentsList, 3);
    EXPECT_EQ(screens.contentsContinuation, 0);
}

} // namespace
