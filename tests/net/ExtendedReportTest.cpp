// The extended report behind a world update: the sequence numbers and their mask, and the records that
// the report reads, skips or ends with.

#include "logic/ItemHolder.h"
#include "logic/PlayerClient.h"
#include "logic/Slots.h"
#include "logic/SnapshotWindow.h"
#include "logic/Thing.h"
#include "logic/ThingLimit.h"
#include "logic/ThingPresetCache.h"
#include "net/CharacterNames.h"
#include "net/ChatSystem.h"
#include "tests/net/PlayerLogicFixture.h"
#include "tools/gamedata/CharacterRecords.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/ItemRecords.h"
#include "tools/testserver/ReportRecords.h"
#include "tools/testserver/SocialRecords.h"
#include "tools/testserver/WorldUpdates.h"

#include <algorithm>
#include <set>
#include <utility>

using testserver::Bytes;

namespace {

class ExtendedReportTest : public PlayerLogicTest {
protected:
    void SetUp() override {
        PlayerLogicTest::SetUp();
        g_iStartInforamtionsStatus = 0;
    }

    void Report(uint32_t sequence, const std::vector<Bytes>& records) {
        testserver::WorldUpdate body;
        body.creatures = kept;
        const Bytes message =
            testserver::worldUpdateMessage(body, testserver::extendedReport(sequence, records));
        logic->Dispatch(message.data(), static_cast<int>(message.size()));
    }

    bool ChatHas(const std::string& part) const {
        return std::any_of(Chat().begin(), Chat().end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    bool LogHas(const std::string& part) const { return DebugLog().find(part) != std::string::npos; }

    // A known wolf with its mesh.
    Model* KnownWolf(int32_t id) {
        testserver::CreatureRecord wolf;
        wolf.id = id;
        kept = {wolf};
        character::ModelAppearance looks;
        looks.modelId = id;
        looks.type = demo::kCreatureWolf;
        Report(nextSequence++, {character::appearance(looks)});
        logic->StepNewAppear();
        Model* found = logic->FindCreatureById(id);
        Model* player = nullptr;
        CreatureMap* mobs = nullptr;
        logic->GetMobs(&player, &mobs);
        return found == mobs->Sentinel() ? nullptr : found;
    }

    std::vector<testserver::CreatureRecord> kept;
    uint32_t nextSequence = 0x1001;
};

TEST_F(ExtendedReportTest, SequenceAndMaskOverGaps) {
    Report(10, {});
    EXPECT_EQ(logic->HighestSequence(), 10);
    EXPECT_EQ(logic->SequenceMask(), 1u);
    EXPECT_EQ(logic->Player()->m_pSnapshots->Sequence(), 10);
    EXPECT_FALSE(LogHas("Packet Type"));
    struct Step {
        uint32_t sequence;
        int32_t highest;
        uint32_t mask;
    };
    const Step steps[] = {
        {12, 12, 0b101},       {11, 12, 0b111},       {50, 50, 1},
        {19, 50, 0x80000001u}, {18, 50, 0x80000001u}, {51, 51, 0b11},
    };
    for (const Step& step : steps) {
        Report(step.sequence, {});
        EXPECT_EQ(logic->HighestSequence(), step.highest) << step.sequence;
        EXPECT_EQ(logic->SequenceMask(), step.mask) << step.sequence;
    }
    // A sequence number whose low byte is 0 is the "no report" flag: not read.
    Report(0x100, {});
    EXPECT_EQ(logic->HighestSequence(), 51);
}

TEST_F(ExtendedReportTest, RecordsThatChangeNothingAreConsumed) {
    logic->Player()->m_iCurrentStep = 99;
    // A thing not held, a skill the player lacks, an unknown appearance id: each read whole, the next
    // record read normally.
    character::ModelAppearance wolf;
    wolf.modelId = 4242;
    wolf.type = 20;
    Report(0x201,
           {testserver::thingLostRecord(77), testserver::skillLevelRecord(31, 5), character::appearance(wolf),
            testserver::weatherRecord(1, 12, 30, 0), testserver::damageTakenRecord(5, 20, 0)});
    EXPECT_EQ(logic->Player()->m_iCurrentStep, 0);
    EXPECT_TRUE(LogHas("Pakiet o wygladzie goscia 4242\n  Bad ID \n"));
    EXPECT_TRUE(LogHas("Weather Info 1 12 30 0\n"));
    EXPECT_TRUE(LogHas("Packet Type 1\n"));
    // Record 1 with part 0: no text.
    EXPECT_TRUE(Chat().empty());
    EXPECT_FALSE(LogHas("Bad Packet"));
}

TEST_F(ExtendedReportTest, ShotRecordAndUnknownTypesEndTheReport) {
    Report(0x301, {testserver::shotRecord(5, 6, 10, 1), testserver::gameMessageRecord(1)});
    EXPECT_TRUE(LogHas("Packet Type 10\n"));
    EXPECT_TRUE(LogHas("Bad Packet "));
    EXPECT_FALSE(LogHas("Packet Type 94"));
    Report(0x302, {Bytes{200, 7, 8}, testserver::gameMessageRecord(1)});
    EXPECT_TRUE(LogHas("Bad Packet c8 7\n"));
    EXPECT_FALSE(LogHas("Packet Type 94"));
    // The sequence numbers still count.
    EXPECT_EQ(logic->HighestSequence(), 0x302);
}

TEST_F(ExtendedReportTest, ThingForTheBackpackInNewCondition) {
    Report(0x401, {testserver::thingForBackpackRecord(demo::kPresetDagger, 5150, 7)});
    Thing* thing = findThing(logic->Player()->m_Backpack, 5150);
    ASSERT_NE(thing, nullptr);
    EXPECT_FLOAT_EQ(thing->m_fCondition, 1.0f);
    EXPECT_EQ(thing->m_iPresetId, demo::kPresetDagger);
    EXPECT_TRUE(LogHas("okradles 7\n"));
    // Shown once, which refreshes it.
    EXPECT_EQ(Screens(), (std::vector<std::string>{"inventory show"}));
    // Record 53 takes it away again.
    Report(0x402, {testserver::thingLostRecord(5150)});
    EXPECT_EQ(findThing(logic->Player()->m_Backpack, 5150), nullptr);
}

TEST_F(ExtendedReportTest, AThingOfAPresetTheGameDataLacksIsRefused) {
    const int kept = logic->m_pThingPresetCache->Count();
    Report(0x403,
           {testserver::thingForBackpackRecord(0x7FFF1234, 5151, 0), testserver::gameMessageRecord(1)});
    EXPECT_EQ(findThing(logic->Player()->m_Backpack, 5151), nullptr);
    EXPECT_EQ(logic->m_pThingPresetCache->Count(), kept);
    EXPECT_TRUE(
        LogHas("Record 48: thing 5151 of preset 2147422772, which the game data does not hold: refused\n"));
    // The record was read whole: the next one is handled.
    EXPECT_TRUE(LogHas("Packet Type 94"));
}

// Records 48 (a thing for the backpack), 76 (a new thing) and 53 (a thing lost) against a thing the
// player carries, things it wears (one of them fixed) and one it has found. 48 and 76 drop a thing whose
// id the player already holds, silently, as message 70 does: 76 added a second thing of a worn or found
// id ("You've got Sword.", and its weight) until a later refresh. 53 takes a carried or worn thing away
// and refreshes the inventory (its icons and load), and the equipment for a worn thing, once a report:
// both stayed as they were; a worn thing stayed in the backpack, where taking it off had put it, and a
// fixed one in its slot, after it was deleted.
TEST_F(ExtendedReportTest, RecordsOfThingsAgainstTheThingsThePlayerHolds) {
    PlayerClient& player = *logic->Player();
    ThingPresetCache& presets = *logic->m_pThingPresetCache;
    constexpr int32_t kCarried = 5201;
    constexpr int32_t kWorn = 5202;
    constexpr int32_t kFound = 5203;
    constexpr int32_t kFixed = 5204;
    constexpr int32_t kNew = 5205;
    // Gives the player back what a row took, and takes what a row gave.
    const auto hold = [&] {
        if (Thing* fresh = findThing(player.m_Backpack, kNew)) {
            eraseThing(player.m_Backpack, fresh);
            delete fresh;
        }
        if (findThing(player.m_Backpack, kCarried) == nullptr) {
            player.m_Backpack.Insert(new Thing(*presets.Get(demo::kPresetDagger), kCarried));
        }
        for (const auto& [id, preset] :
             {std::pair{kWorn, demo::kPresetHelmet}, {kFixed, demo::kPresetBadge}}) {
            if (findThing(player.m_Worn, id) == nullptr) {
                ASSERT_EQ((new Thing(*presets.Get(preset), id))->Place(player), 0) << id;
            }
        }
        if (findThing(player.m_pHolder->m_Things, kFound) == nullptr) {
            player.m_pHolder->m_Things.Insert(new Thing(*presets.Get(demo::kPresetDagger), kFound));
        }
    };
    // Every thing in a slot is worn.
    const auto slotsHoldWornThings = [&] {
        std::set<const Thing*> worn;
        for (const Thing* thing : player.m_Worn) {
            worn.insert(thing);
        }
        for (int slot = 0; slot < CSlots::kCount; ++slot) {
            const Thing* thing = player.m_Slots.At(slot);
            if (thing != nullptr && worn.count(thing) == 0) {
                return false;
            }
        }
        return true;
    };
    const auto lost = [](int32_t id) { return testserver::thingLostRecord(static_cast<uint16_t>(id)); };
    const auto received = [](int32_t id) { return items::thingReceived(id, demo::kPresetSword, 1.0f); };
    const auto forBackpack = [](int32_t id) {
        return testserver::thingForBackpackRecord(demo::kPresetSword, id, 1);
    };
    const std::vector<std::string> none;
    const std::vector<std::string> refreshed{"inventory refresh"};
    const std::vector<std::string> bothRefreshed{"equipment refresh", "inventory refresh"};
    const struct {
        const char* what;
        std::vector<Bytes> records;
        int carried;
        int worn;
        size_t lines; // the chat's "You've got" lines
        std::vector<std::string> screens;
    } rows[] = {
        {"48 of the carried id", {forBackpack(kCarried)}, 1, 2, 0, none},
        {"48 of a worn id", {forBackpack(kWorn)}, 1, 2, 0, none},
        {"48 of the found id", {forBackpack(kFound)}, 1, 2, 0, none},
        {"76 of the carried id", {received(kCarried)}, 1, 2, 0, none},
        {"76 of a worn id", {received(kWorn)}, 1, 2, 0, none},
        {"76 of the fixed worn id", {received(kFixed)}, 1, 2, 0, none},
        {"76 of the found id", {received(kFound)}, 1, 2, 0, none},
        {"53 of the carried id", {lost(kCarried)}, 0, 2, 0, refreshed},
        {"53 of a worn id", {lost(kWorn)}, 1, 1, 0, bothRefreshed},
        {"53 of the fixed worn id", {lost(kFixed)}, 1, 1, 0, bothRefreshed},
        // The record takes a thing from the backpack or the worn things only.
        {"53 of the found id", {lost(kFound)}, 1, 2, 0, none},
        {"53 of each held id, one twice, in one report",
         {lost(kCarried), lost(kWorn), lost(kFixed), lost(kFound), lost(kCarried)},
         0,
         0,
         0,
         bothRefreshed},
        {"76 of a new id, 250 times in one report", std::vector<Bytes>(250, received(kNew)), 2, 2, 1,
         refreshed},
        {"48 of a new id, 250 times in one report",
         std::vector<Bytes>(250, forBackpack(kNew)),
         2,
         2,
         0,
         {"inventory show"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        hold();
        Screens().clear();
        fakes.chat.clear();
        Report(nextSequence++, row.records);
        EXPECT_EQ(player.m_Backpack.Count(), row.carried);
        EXPECT_EQ(player.m_Worn.Count(), row.worn);
        EXPECT_EQ(player.m_pHolder->m_Things.Count(), 1);
        EXPECT_EQ(fakes.chat.size(), row.lines);
        for (const ChatLine& line : fakes.chat) {
            EXPECT_EQ(line.text, "You\140ve got Sword.\n");
        }
        EXPECT_EQ(Screens(), row.screens);
        EXPECT_TRUE(slotsHoldWornThings());
    }
}

// Records that would refresh the inventory refresh it once, at the report's end, and only when one of
// them changed the things or the cash: with the backpack full, a report of 250 refused new things
// refreshed the inventory (an icon for every carried and found thing) 250 times.
TEST_F(ExtendedReportTest, AReportRefreshesTheInventoryOnceWhenItChangedSomething) {
    PlayerClient& player = *logic->Player();
    ThingPreset* dagger = logic->m_pThingPresetCache->Get(demo::kPresetDagger);
    for (int32_t id = 1; id < ThingLimit::kMostCarried; ++id) {
        player.m_Backpack.Insert(new Thing(*dagger, 100000 + id));
    }
    const auto flood = [](int32_t firstId) {
        std::vector<Bytes> records;
        for (int32_t i = 0; i < 250; ++i) {
            records.push_back(items::thingReceived(firstId + i, demo::kPresetDagger, 1.0f));
        }
        return records;
    };
    const std::vector<std::string> none;
    const std::vector<std::string> refreshed{"inventory refresh"};
    const struct {
        const char* what;
        std::vector<Bytes> records;
        std::vector<std::string> screens;
        int carried;
    } reports[] = {
        {"one of 250 new things taken, the backpack full after it", flood(200001), refreshed, 1000},
        {"250 new things refused", flood(200301), none, 1000},
        {"250 things already carried", flood(200001), none, 1000},
        {"earnings", {items::earnings(1, 1, 10, {70, 0, 0})}, refreshed, 1000},
        {"the same cash again", {items::earnings(2, 1, 10, {70, 0, 0})}, none, 1000},
        {"invalid earnings", {items::earnings(3, 9, 10, {90, 0, 0})}, none, 1000},
        {"a trade cancelled without a trade", {Bytes{107, 0}}, {"trade close"}, 1000},
    };
    for (const auto& report : reports) {
        Screens().clear();
        Report(nextSequence++, report.records);
        EXPECT_EQ(Screens(), report.screens) << report.what;
        EXPECT_EQ(player.m_Backpack.Count(), report.carried) << report.what;
    }
    EXPECT_EQ(player.m_aiCash[0], 70);
}

// A flooding report writes a bounded number of lines: the first record of each type its lines, the
// others one count, the things refused one line each kind.
TEST_F(ExtendedReportTest, AFloodingReportWritesBoundedLines) {
    std::vector<Bytes> records;
    for (int32_t i = 0; i < 100; ++i) {
        records.push_back(items::thingReceived(300000 + i, 0x7FFF0000 + i, 1.0f));
        records.push_back(testserver::thingForBackpackRecord(0x7FFF0000 + i, 400000 + i, 7));
        records.push_back(testserver::weatherRecord(1, 12, 30, 0));
    }
    const size_t before = DebugLog().size();
    Report(nextSequence++, records);
    const std::string lines = DebugLog().substr(before);
    const auto count = [&](const std::string& part) {
        size_t found = 0;
        for (size_t at = lines.find(part); at != std::string::npos; at = lines.find(part, at + 1)) {
            ++found;
        }
        return found;
    };
    for (const char* once :
         {"Packet Type 76\n", "Packet Type 48\n", "Packet Type 16\n", "okradles 7\n",
          "Weather Info 1 12 30 0\n", "Extended report: 297 more records of the types above\n",
          "Record 48: 100 things of presets the game data does not hold refused, the first "
          "thing 400000 of preset 2147418112\n",
          "Record 76: 100 things of presets the game data does not hold refused, the first "
          "thing 300000 of preset 2147418112\n"}) {
        EXPECT_EQ(count(once), 1u) << once;
    }
    EXPECT_LE(count("\n"), 12u) << lines;
    EXPECT_EQ(logic->Player()->m_Backpack.Count(), 0);
}

TEST_F(ExtendedReportTest, CombatTextsNameKnownCreatures) {
    testserver::CreatureRecord wolf;
    wolf.id = 3001;
    kept = {wolf};
    character::ModelAppearance looks;
    looks.modelId = 3001;
    looks.type = 20;
    // Waiting for its mesh, the creature is not known yet.
    Report(0x4FF, {character::appearance(looks), testserver::killedTargetRecord(3001)});
    EXPECT_EQ(logic->Player()->m_aiKills[0], 0);
    logic->StepNewAppear();
    Report(0x501, {testserver::damageDealtRecord(3001, 12), testserver::damageDealtRecord(3999, 12),
                   testserver::killedTargetRecord(3001), testserver::killedTargetRecord(3999),
                   testserver::gameMessageRecord(1)});
    EXPECT_TRUE(LogHas("Packet Type 2\n"));
    EXPECT_TRUE(LogHas("Packet Type 94\n"));
    EXPECT_EQ(logic->Player()->m_aiKills[0], 1);
    // The hit and the kill of the known creature (each a text and its bar or name), the game message;
    // nothing for the unknown id.
    EXPECT_EQ(Chat().size(), 5u);
    EXPECT_TRUE(ChatHas("You have killed"));
}

TEST_F(ExtendedReportTest, PartRecordsBreakTheOwnAndAnotherCreaturesParts) {
    Model* wolf = KnownWolf(3001);
    ASSERT_NE(wolf, nullptr);
    Model* player = logic->Player();
    GiveBreakableParts(*player);
    GiveBreakableParts(*wolf);
    fakes.events.clear();
    // The own arm (with its hand), the wolf's hand; id 0, an unknown id and a part beyond the parts
    // break nothing; the record after them is still read.
    Report(0x2001, {testserver::ownPartBrokenRecord(1), testserver::partBrokenRecord(3001, 2),
                    testserver::partBrokenRecord(0, 1), testserver::partBrokenRecord(3999, 1),
                    testserver::partBrokenRecord(3001, 9), testserver::gameMessageRecord(1)});
    EXPECT_EQ(player->m_uPartMask, kArmPartMask | kHandPartMask);
    EXPECT_EQ(player->m_iPartState, ~0x6);
    EXPECT_EQ(player->m_Health.regeneration.fBase, -5.0f);
    EXPECT_EQ(wolf->m_uPartMask, kHandPartMask);
    EXPECT_EQ(wolf->m_iPartState, -1) << "another creature's part state stays";
    EXPECT_EQ(fakes.events,
              (EventList{"start arm break 3000", "start hand break 3000", "start hand break 3000"}));
    EXPECT_TRUE(LogHas("Packet Type 94\n"));
}

TEST_F(ExtendedReportTest, IntroductionOfAKnownCreature) {
    testserver::CreatureRecord cast;
    cast.id = 3101;
    kept = {cast};
    Report(0x601, {testserver::introductionRecord({3101, "Irsa", "the Smith"})});
    EXPECT_TRUE(ChatHas("Irsa the Smith has introduced"));
}

// At their bound the known names make room for a newcomer's, whatever record brings the fresh id (the
// introduction 34 and the party state 122 of a report, the known list 96): the oldest name filed whose
// character is out of sight and in no party, invitation, trade or recent chat line is forgotten, and a
// name filed again is young again. Past 4096 names every later character was nameless: its
// introduction showed nothing, and a trade request or an invitation named nobody.
TEST_F(ExtendedReportTest, TheKnownNamesMakeRoomForNewcomersAtTheirBound) {
    auto* names = dynamic_cast<CharacterNames*>(logic->m_pCharacterNames);
    ASSERT_NE(names, nullptr);
    PlayerClient& player = *logic->Player();
    constexpr int32_t kInSight = 3101;
    constexpr int32_t kMember = 3102;
    constexpr int32_t kInviter = 3103;
    constexpr int32_t kPartner = 3104;
    constexpr int32_t kSpeaker = 3105;
    constexpr int32_t kFirst = 60;
    constexpr int32_t kSecond = 61;
    constexpr int32_t kFiller = 100000;
    // The names in use, filed first (the oldest), each for its reason: in sight, a party member, an
    // inviter, the trade's partner and the speaker of a tell.
    testserver::CreatureRecord cast;
    cast.id = kInSight;
    kept = {cast};
    names->Add(kSpeaker, "Sula", "");
    names->Add(kPartner, "Tomas", "");
    player.m_iTradePartner = kPartner;
    Report(nextSequence++,
           {testserver::introductionRecord({kInSight, "Irsa", "the Smith"}),
            testserver::partyStateRecord(0, 0, 2, {{player.m_iId}, {kMember}}, {{kMember, "Mara", ""}}),
            testserver::partyInvitationRecord({kInviter, "Ivo", ""}),
            testserver::tellLineRecord(kSpeaker, 0x1300301, {0xFF, 0xFF})});
    ASSERT_TRUE(ChatHas("Sula tells you: "));
    ASSERT_TRUE(ChatHas("Ivo invites you to join a party."));
    // Then two names not in use, and fillers up to the bound.
    names->Add(kFirst, "First", "");
    names->Add(kSecond, "Second", "");
    for (int32_t id = kFiller; names->Count() < CharacterNames::kMostKnown; ++id) {
        names->Add(id, "Filler", "");
    }
    const auto nameOf = [&](int32_t id) {
        const NameRecord* record = names->Find(id);
        return record ? std::string(record->name) : std::string("(unknown)");
    };
    // One report: three fresh ids, each in the place of the oldest name not in use; the second name
    // filed again (renamed) before the second fresh id is young again.
    Chat().clear();
    Report(nextSequence++, {testserver::introductionRecord({201, "Ada", "the First"}),
                            testserver::partyStateRecord(0, 0, 2, {{player.m_iId}, {kMember}},
                                                         {{kSecond, "Renamed", ""}, {202, "Bea", ""}}),
                            testserver::introductionRecord({204, "Dag", "the Late"})});
    EXPECT_EQ(names->Count(), CharacterNames::kMostKnown);
    EXPECT_TRUE(ChatHas("Ada the First has introduced himself to you.\n"));
    EXPECT_TRUE(ChatHas("Dag the Late has introduced himself to you.\n"));
    EXPECT_EQ(nameOf(201), "Ada");
    EXPECT_EQ(nameOf(202), "Bea");
    EXPECT_EQ(nameOf(204), "Dag");
    EXPECT_EQ(nameOf(kFirst), "(unknown)");
    EXPECT_EQ(nameOf(kSecond), "Renamed");
    EXPECT_EQ(nameOf(kFiller), "(unknown)");
    EXPECT_EQ(nameOf(kFiller + 1), "(unknown)");
    EXPECT_EQ(nameOf(kFiller + 2), "Filler");
    // The known list: two fresh ids taken the same way, the second name renamed again.
    g_iStartInforamtionsStatus = 1;
    testserver::Bytes body = {96, 0, 0, 0, 0};
    const testserver::Bytes list =
        testserver::knownCharactersList({{205, "Eve", ""}, {kSecond, "Again", ""}, {206, "Fen", ""}}, true);
    body.insert(body.end(), list.begin(), list.end());
    const Bytes known = testserver::serverMessage(body);
    logic->Dispatch(known.data(), static_cast<int>(known.size()));
    EXPECT_EQ(g_iStartInforamtionsStatus, 0);
    EXPECT_EQ(nameOf(205), "Eve");
    EXPECT_EQ(nameOf(206), "Fen");
    EXPECT_EQ(nameOf(kSecond), "Again");
    EXPECT_EQ(nameOf(kFiller + 2), "(unknown)");
    EXPECT_EQ(nameOf(kFiller + 3), "(unknown)");
    EXPECT_EQ(names->Count(), CharacterNames::kMostKnown);
    // The names in use stayed, and nothing was refused.
    EXPECT_EQ(nameOf(kInSight), "Irsa");
    EXPECT_EQ(nameOf(kMember), "Mara");
    EXPECT_EQ(nameOf(kInviter), "Ivo");
    EXPECT_EQ(nameOf(kPartner), "Tomas");
    EXPECT_EQ(nameOf(kSpeaker), "Sula");
    EXPECT_EQ(DebugLogCount("Known characters: "), 0);
}

// Each reason keeps a name, and only while it holds: a name out of sight, out of the party, with the
// invitation answered, the trade over and its line no longer among the chat's recent lines makes room
// like any other.
TEST_F(ExtendedReportTest, ANameIsKeptWhileItsCharacterIsInUse) {
    PlayerClient& player = *logic->Player();
    constexpr int32_t kId = 3201;
    ChatSystem& chat = *logic->Chat();
    const auto keeps = [&] { return logic->KeepsKnownName(kId); };
    EXPECT_FALSE(keeps());
    // In sight: reported, waiting for its mesh; then gone from the updates.
    testserver::CreatureRecord cast;
    cast.id = kId;
    kept = {cast};
    Report(nextSequence++, {});
    EXPECT_TRUE(keeps());
    kept.clear();
    Report(nextSequence++, {});
    EXPECT_FALSE(keeps());
    // In the party, then the party gone.
    Report(nextSequence++, {testserver::partyStateRecord(0, 0, 2, {{player.m_iId}, {kId}}, {})});
    EXPECT_TRUE(keeps());
    Report(nextSequence++, {testserver::partyStateRecord(0, 0, 1, {{player.m_iId}}, {})});
    EXPECT_FALSE(keeps());
    // Inviting, then the invitation answered.
    player.m_iInvitingId = kId;
    EXPECT_TRUE(keeps());
    player.m_iInvitingId = 0;
    EXPECT_FALSE(keeps());
    // The trade's partner.
    player.m_iTradePartner = kId;
    EXPECT_TRUE(keeps());
    player.m_iTradePartner = 0;
    EXPECT_FALSE(keeps());
    // The speaker of a shown line, until that line is older than the chat's recent lines; a line of a
    // hidden channel is not shown and keeps nothing. Both speakers have names: a line without its
    // speaker's name waits and is not shown.
    auto* names = dynamic_cast<CharacterNames*>(logic->m_pCharacterNames);
    ASSERT_NE(names, nullptr);
    names->Add(kId, "Ada", "");
    names->Add(kId + 1, "Bron", "");
    chat.SetChannelFilter(ChatSystem::kShoutChannel, ChatSystem::kHidden);
    const uint8_t end[] = {0xFF, 0xFF};
    chat.ShowReceived(kId, end, 2, ChatSystem::kShoutChannel + ChatSystem::kReceivedOffset);
    EXPECT_FALSE(keeps());
    chat.ShowReceived(kId, end, 2, ChatSystem::kSayChannel + ChatSystem::kReceivedOffset);
    EXPECT_TRUE(keeps());
    for (int line = 1; line < ChatSystem::kRecentLines; ++line) {
        chat.ShowReceived(kId + 1, end, 2, ChatSystem::kSayChannel + ChatSystem::kReceivedOffset);
    }
    EXPECT_TRUE(keeps());
    chat.ShowReceived(kId + 1, end, 2, ChatSystem::kSayChannel + ChatSystem::kReceivedOffset);
    EXPECT_FALSE(keeps());
}

// When every known name is in use the bound holds: the fresh ids are refused, with one log line a
// message, and the names already known still take their new name.
TEST_F(ExtendedReportTest, WhenEveryNameIsInUseFreshIdsAreRefusedWithALineAMessage) {
    auto* names = dynamic_cast<CharacterNames*>(logic->m_pCharacterNames);
    ASSERT_NE(names, nullptr);
    names->SetNameInUse([](int32_t) { return true; });
    constexpr int32_t kKnown = 50;
    names->Add(kKnown, "Known", "of old");
    for (int32_t id = 100000; names->Count() < CharacterNames::kMostKnown; ++id) {
        names->Add(id, "Filler", "");
    }
    const std::string line = "Known characters: 2 names refused, the list holds at most 4096\n";
    Report(nextSequence++,
           {testserver::introductionRecord({201, "Ada", "the First"}),
            testserver::partyStateRecord(0, 0, 1, {{logic->Player()->m_iId}}, {{kKnown, "Renamed", ""}}),
            testserver::introductionRecord({204, "Dag", "the Late"})});
    EXPECT_EQ(names->Count(), CharacterNames::kMostKnown);
    EXPECT_EQ(names->Find(201), nullptr);
    EXPECT_EQ(names->Find(204), nullptr);
    ASSERT_NE(names->Find(kKnown), nullptr);
    EXPECT_STREQ(names->Find(kKnown)->name, "Renamed");
    EXPECT_FALSE(ChatHas("Dag the Late"));
    EXPECT_EQ(DebugLogCount(line), 1);
    // Names already known only: no line.
    Report(nextSequence++,
           {testserver::partyStateRecord(0, 0, 1, {{logic->Player()->m_iId}}, {{kKnown, "Again", ""}})});
    EXPECT_EQ(DebugLogCount("Known characters: "), 1);
}

} // namespace
