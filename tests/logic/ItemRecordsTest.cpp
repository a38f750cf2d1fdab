// The earnings and new-thing records of the server, written by our writers, on the local player of the
// demo's game data.

#include "logic/ItemRecords.h"
#include "logic/Model.h"
#include "logic/RecordReader.h"
#include "logic/Thing.h"
#include "logic/ThingLimit.h"
#include "logic/ThingPreset.h"
#include "logic/ThingPresetCache.h"
#include "logic/WorldLogic.h"
#include "tests/logic/LogicFakes.h"
#include "tests/logic/LogicFiles.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoGameData.h"
#include "tools/gamedata/ItemRecords.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// A new thing's record with a limit and presets of its own, its refusals logged (the report shares them
// among its records).
bool readThing(Model& model, RecordReader& reader) {
    ThingLimit carried("Record 76", ThingLimit::kMostCarried);
    // Built anew for each record, so neither the limit's count of refusals nor the presets' list
    // carries over from one call to the next.
    ListedPresets presets(model.m_pOwner->m_pThingPresetCache, 76);
    const bool read = ReadThingReceived(model, reader, carried, presets);
    // Runs whether the read succeeded or not, so a refusal is logged before the result goes back.
    presets.LogRefusals();
    return read;
}

// Each test gets its own game directory, services and world, so a preset or a cash amount changed
// in one test does not reach another.
class ItemRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The files must be written before the world is made, because the world takes its game
        // data from them.
        dir.writeGameData(demoLogicInfo(), demoProfilesArchive());
        world = std::make_unique<OfflineWorld>(demo::kRaceHirudon, D3DXVECTOR3(200.0f, 0.0f, 200.0f));
        model = world->Local();
    }
    // Reads a record (the reader after its type byte); the bytes left behind.
    template <class Read>
    size_t ReadRecord(Read read, const std::vector<uint8_t>& record, bool expected = true) {
        // The 1 skips the type byte, which the caller of a reader has already used to choose it.
        RecordReader reader(record.data(), record.size(), 1);
        EXPECT_EQ(read(*model, reader), expected);
        // A failed reader also gives 0, so for a record cut short the return value says nothing
        // about the bytes left; there the expected result of false is what counts.
        return reader.Failed() ? 0 : reader.Remaining();
    }

    // Members are destroyed in reverse order: the world goes first, while the services it may
    // still call and its directory exist.
    ScratchGameDir dir{"item-records"};
    FakeServices services;
    std::unique_ptr<OfflineWorld> world;
    Model* model = nullptr;
};

TEST_F(ItemRecordsTest, InvalidEarningsChangeNothing) {
    // Each row breaks one rule and keeps the other fields valid. With the next test this fixes the
    // ranges: kinds 0 to 2, earnings from 1 to 1000000, amounts from 0 to 500000000.
    const struct {
        const char* name;
        uint8_t kind;
        int32_t earned;
        std::array<int32_t, 3> cash;
    } cases[] = {
        {"kind 3", 3, 10, {1, 2, 3}},
        {"earned 0", 0, 0, {1, 2, 3}},
        {"earned 1000001", 0, 1000001, {1, 2, 3}},
        {"an amount above 500000000", 0, 10, {1, 500000001, 3}},
        {"a negative amount", 0, 10, {1, 2, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 7 differs from the 1 that every row sends first. In the last two rows that 1 is
        // valid and the bad amount comes later, so an unchanged 7 shows that all amounts are
        // checked before one is stored.
        model->m_aiCash[0] = 7;
        // A record with invalid values still reads as true and is consumed whole; only its effect
        // is left out, so the records after it stay readable.
        EXPECT_EQ(ReadRecord(ReadEarnInfo, items::earnings(1000 + c.kind, c.kind, c.earned, c.cash)), 0u);
        EXPECT_EQ(model->m_aiCash[0], 7);
        EXPECT_TRUE(services.chat.empty());
    }
}

TEST_F(ItemRecordsTest, EarningsBecomeTheCashAndPrintOncePerReport) {
    // Both upper limits are still accepted: 1000000 earned and an amount of 500000000.
    EXPECT_EQ(ReadRecord(ReadEarnInfo, items::earnings(2001, 0, 1000000, {100, 200, 500000000})), 0u);
    EXPECT_EQ(model->m_aiCash[0], 100);
    EXPECT_EQ(model->m_aiCash[1], 200);
    EXPECT_EQ(model->m_aiCash[2], 500000000);
    ASSERT_EQ(services.chat.size(), 1u);
    // The octal escape \140 is the grave accent, which the game's text has in place of an
    // apostrophe.
    EXPECT_EQ(services.chat[0].text, "You\140ve earned 1000000.\n");
    EXPECT_EQ(services.chat[0].style, 2);
    EXPECT_EQ(services.chat[0].value, 0);
    // The report number 2001 comes back with another sum. The cash follows the newest record,
    // while the line is tied to the report number and does not appear again.
    ReadRecord(ReadEarnInfo, items::earnings(2001, 0, 5, {1, 2, 3}));
    EXPECT_EQ(model->m_aiCash[0], 1) << "the same report still sets the cash";
    EXPECT_EQ(services.chat.size(), 1u) << "and prints once";
    ReadRecord(ReadEarnInfo, items::earnings(2002, 1, 5, {4, 5, 6}));
    ReadRecord(ReadEarnInfo, items::earnings(2003, 2, 5, {4, 5, 6}));
    EXPECT_EQ(services.chat.size(), 1u) << "kinds 1 and 2 never print";
    EXPECT_EQ(model->m_aiCash[2], 6);
    // Report 2002 came before with kind 1, which printed nothing, so it may still print now with
    // kind 0. The sum of 1 is the lowest that is accepted.
    ReadRecord(ReadEarnInfo, items::earnings(2002, 0, 1, {4, 5, 6}));
    ASSERT_EQ(services.chat.size(), 2u);
    EXPECT_EQ(services.chat[1].text, "You\140ve earned 1.\n");
}

TEST_F(ItemRecordsTest, NewThings) {
    ThingPreset& sword = *world->m_pThingPresetCache->Get(demo::kPresetSword);
    const int32_t counter = sword.m_iInstanceCounter;
    // The condition of 1.7 is above the range and is stored as 1.0.
    EXPECT_EQ(ReadRecord(readThing, items::thingReceived(61, demo::kPresetSword, 1.7f)), 0u);
    const Thing* thing = findThing(model->m_Backpack, 61);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->m_fCondition, 1.0f);
    // The record is built from an id, a preset and a condition only, so the value has to come from
    // the preset.
    EXPECT_EQ(thing->m_iValue, 120);
    // The preset's counter goes down by one for each living instance.
    EXPECT_EQ(sword.m_iInstanceCounter, counter - 1);
    ASSERT_EQ(services.chat.size(), 1u);
    EXPECT_EQ(services.chat[0].text, "You\140ve got Sword.\n");
    EXPECT_EQ(services.chat[0].style, 2);

    // The second row sends a dagger under the id of the sword that is already carried: the sword
    // stays and the dagger is dropped. All three records are read to their end and print nothing.
    const struct {
        const char* name;
        int32_t id;
        int32_t preset;
    } ignored[] = {{"thing id 0", 0, demo::kPresetSword},
                   {"a carried id", 61, demo::kPresetDagger},
                   {"preset 0", 62, 0}};
    for (const auto& c : ignored) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadRecord(readThing, items::thingReceived(c.id, c.preset, 0.5f)), 0u);
        EXPECT_EQ(model->m_Backpack.Count(), 1);
        EXPECT_EQ(services.chat.size(), 1u);
    }
}

// A thing of a preset the game data does not hold is refused with a line, and no empty preset is kept
// for it (the preset cache used to keep one for every id the server named).
TEST_F(ItemRecordsTest, AThingOfAPresetTheGameDataLacksIsRefused) {
    ThingPresetCache& cache = *world->m_pThingPresetCache;
    // Taken before the loop, because the cache already holds the presets that the world needed.
    const int kept = cache.Count();
    testing::internal::CaptureStderr();
    // Things 101 to 150 name presets 50001 to 50050, fifty different ids, so a cache that kept one
    // entry for each would show it clearly in its count.
    for (int32_t id = 1; id <= 50; ++id) {
        EXPECT_EQ(ReadRecord(readThing, items::thingReceived(100 + id, 50000 + id, 1.0f)), 0u);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(model->m_Backpack.Count(), 0);
    EXPECT_EQ(cache.Count(), kept);
    EXPECT_TRUE(services.chat.empty());
    EXPECT_NE(log.find("Record 76: thing 101 of preset 50001, which the game data does not hold: refused\n"),
              std::string::npos)
        << log;
}

// The backpack takes new things up to the most a player carries; the rest are refused and counted for
// the one log line of their message (a server sending things of fresh ids grew it without bound).
TEST_F(ItemRecordsTest, TheBackpackTakesNewThingsUpToItsLimit) {
    // Unlike in readThing, one limit and one preset list serve the whole loop, as for the records
    // of a single message; only so can the refusals add up to 20.
    ThingLimit carried("Report", ThingLimit::kMostCarried);
    ListedPresets presets(world->m_pThingPresetCache, 76);
    for (int32_t id = 1; id <= ThingLimit::kMostCarried + 20; ++id) {
        const std::vector<uint8_t> record = items::thingReceived(id, demo::kPresetSword, 1.0f);
        RecordReader reader(record.data(), record.size(), 1);
        // A refused thing still counts as read and its bytes are consumed.
        EXPECT_TRUE(ReadThingReceived(*model, reader, carried, presets));
        EXPECT_EQ(reader.Remaining(), 0u);
    }
    EXPECT_EQ(model->m_Backpack.Count(), ThingLimit::kMostCarried);
    // The list is full after id 1000, so 1001 is the first one refused: the earliest things stay
    // and later ones do not push them out.
    EXPECT_EQ(findThing(model->m_Backpack, ThingLimit::kMostCarried + 1), nullptr);
    EXPECT_EQ(carried.Refused(), 20);
    // Only a thing that was really taken prints its line, so there are 1000 lines and none for the
    // other 20.
    EXPECT_EQ(services.chat.size(), static_cast<size_t>(ThingLimit::kMostCarried));
    // Capturing starts after the loop, so the exact comparison covers the summary line alone.
    testing::internal::CaptureStderr();
    carried.LogRefusals();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Report: 20 things refused, the list holds at most 1000\n");
}

TEST_F(ItemRecordsTest, ConditionsAreClampedAndNamesCut) {
    ThingPreset& preset = *world->m_pThingPresetCache->Get(demo::kPresetDagger);
    // Copies A to Q without a terminator; the next line puts the terminator at index 16, over the
    // Q. The name the reader meets is therefore A to P, sixteen letters, and the chat line must
    // show all of them.
    std::memcpy(preset.m_szName, "ABCDEFGHIJKLMNOPQ", 17);
    preset.m_szName[16] = 0;
    ReadRecord(readThing, items::thingReceived(70, demo::kPresetDagger, -0.5f));
    // NaN fails every comparison, so a clamp made only of "below 0" and "above 1" would let it
    // through; it has to end as 0.
    ReadRecord(readThing, items::thingReceived(71, demo::kPresetDagger, std::nanf("")));
    ReadRecord(readThing, items::thingReceived(72, demo::kPresetDagger, 0.25f));
    EXPECT_EQ(findThing(model->m_Backpack, 70)->m_fCondition, 0.0f);
    EXPECT_EQ(findThing(model->m_Backpack, 71)->m_fCondition, 0.0f);
    EXPECT_EQ(findThing(model->m_Backpack, 72)->m_fCondition, 0.25f);
    ASSERT_EQ(services.chat.size(), 3u);
    EXPECT_EQ(services.chat[0].text, "You\140ve got ABCDEFGHIJKLMNOP.\n");
}

TEST_F(ItemRecordsTest, RecordsCutShortFailTheReaderAndChangeNothing) {
    std::vector<uint8_t> earnings = items::earnings(3001, 0, 10, {1, 2, 3});
    // One missing byte is enough. The first amount is still complete in the record, yet the cash
    // must stay 7, so nothing may be stored until the whole record has been read.
    earnings.pop_back();
    model->m_aiCash[0] = 7;
    EXPECT_EQ(ReadRecord(ReadEarnInfo, earnings, false), 0u);
    EXPECT_EQ(model->m_aiCash[0], 7);
    std::vector<uint8_t> thing = items::thingReceived(80, demo::kPresetSword, 1.0f);
    thing.pop_back();
    EXPECT_EQ(ReadRecord(readThing, thing, false), 0u);
    EXPECT_EQ(findThing(model->m_Backpack, 80), nullptr);
    EXPECT_TRUE(services.chat.empty());
}

TEST_F(ItemRecordsTest, EachReaderConsumesExactlyItsRecord) {
    // Kind 3 is invalid, so this also shows that a record without effect is consumed to its last
    // byte. If one byte more or less were taken, the next type byte would be read from the wrong
    // place.
    std::vector<uint8_t> both = items::earnings(4001, 3, 10, {1, 2, 3});
    const std::vector<uint8_t> second = items::thingReceived(90, demo::kPresetSword, 1.0f);
    both.insert(both.end(), second.begin(), second.end());
    RecordReader reader(both.data(), both.size(), 1);
    EXPECT_TRUE(ReadEarnInfo(*model, reader));
    EXPECT_EQ(reader.U8(), items::kThingReceivedRecord);
    EXPECT_TRUE(readThing(*model, reader));
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_NE(findThing(model->m_Backpack, 90), nullptr);
}

} // namespace
