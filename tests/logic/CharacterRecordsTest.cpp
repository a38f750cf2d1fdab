// The server's character and model records from our writers: the own character (95), the player record
// (94), the character list (93), the appearance (120) and position (111) records, the tavern contents
// through the model, and the new-character record read back by our reader; every cut of every record
// changes nothing.

#include "tools/gamedata/CharacterRecords.h"
#include "engine/Camera.h"
#include "logic/BallManager.h"
#include "logic/ModelPreset.h"
#include "logic/ModelSkill.h"
#include "logic/PlayerClient.h"
#include "logic/RecordReader.h"
#include "logic/StartRaceParameters.h"
#include "logic/Tavern.h"
#include "logic/ThingPreset.h"
#include "logic/ThingPresetCache.h"
#include "tests/logic/StructureFixture.h"
#include "tools/gamedata/StructureRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using character::ThingEntry;

// One call of the time service with its arguments in call order, so that a test can check both how
// often the clock was set and with what.
struct WorldTime {
    int weather;
    int hour;
    int minute;
    int second;
};
// The service lambdas capture nothing and so record into globals. These outlive a single test,
// which is why SetUp clears them before anything can call the hooks.
std::vector<WorldTime> g_Times;
// One call of the character slot service. The name is copied into a string, so the record does not
// depend on the caller's buffer after the call returns.
struct SlotCall {
    int slot;
    int32_t id;
    std::string name;
    int32_t value;
};
std::vector<SlotCall> g_Slots;

class CharacterRecordsTest : public StructureFixture {
protected:
    // Starts from the fixture's own service table and replaces two entries, so chat lines and
    // events still arrive in services while clock and slot calls land in the globals. The table is
    // installed before the PlayerClient is made, so whatever the player calls from then on reaches
    // these hooks.
    void SetUp() override {
        g_Times.clear();
        g_Slots.clear();
        Load();
        LogicServices table = services.Table();
        table.atmSetTime = [](int weather, int hour, int minute, int second) {
            g_Times.push_back({weather, hour, minute, second});
        };
        table.setCharacterSlot = [](int slot, int32_t id, const char* name, int32_t value) {
            g_Slots.push_back({slot, id, name, value});
        };
        setLogicServices(table);
        player = std::make_unique<PlayerClient>(world.get());
        player->m_bLocal = 1;
    }
    void TearDown() override {
        // The player was built on a pointer to the fixture's world, so it goes first, before the
        // fixture starts its own teardown.
        player.reset();
        StructureFixture::TearDown();
    }

    // A full player record whose neighbouring fields hold different values, so that a field read
    // from the wrong place shows up as a wrong number. Tests take a copy and change only what they
    // are about.
    static character::PlayerInfo Info() {
        character::PlayerInfo info;
        info.position = {340.0f, 0.0f, 200.0f};
        info.id = 70001;
        // Negative weather and second must reach the time service as they are: the test expects -1
        // and -2 there, beside hour 13 and minute 45.
        info.weather = -1;
        info.second = -2;
        info.minute = 45;
        info.hour = 13;
        info.fame = -7;
        info.experienceTotal = 1234;
        info.experienceLeft = 766;
        info.kills[0] = 3;
        info.kills[1] = 4;
        info.deaths[0] = 5;
        info.deaths[1] = 6;
        // The first value becomes the base of the level (2), the ones after it the bases of the
        // attributes, 10 for attribute 0, 11 for attribute 1 and so on.
        info.bases = {2, 10, 11, 12, 13, 14, 15, 16};
        info.type = demo::kRaceHumanM;
        info.bonuses = {1, 2, 3, 4, 5, 6, 7};
        info.weightBonuses = {-1, 0, 1, 2, 3, 4, 5};
        info.weightBases = {10, 20, 30, 40, 50, 60, 70};
        info.gained = {100, 200, 300, 400, 500, 600, 700};
        info.left = {9, 8, 7, 6, 5, 4, 3};
        // Differs from the id above on purpose: the model must end with 70002, which shows that
        // the second id is the one that counts.
        info.idAgain = 70002;
        // The second entry has an index the skill table does not know, so two entries in the
        // record leave one skill in the model.
        info.skills = {{demo::kSkillLightWeapon, 3.0f, 50, 950}, {99, 1.0f, 0, 0}};
        info.name = "Tessaly";
        info.title = "of the Grey Hearth";
        // Percentages of the model's own maximum: the first, 50, gives health at 0.5 of its
        // maximum, and the third, 25, gives mental fatigue at 0.25.
        info.pools = {50, 100, 25};
        info.appearance = {0x21, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        return info;
    }

    // Each cut of the message (from 0 to one byte short) fails the reader and leaves the given state.
    template <class Read, class State>
    void EveryCutChangesNothing(const std::vector<uint8_t>& whole, Read read, State state) {
        // A snapshot by value, taken once before the first cut. Comparing each later state with it
        // also catches a change that builds up over several cuts.
        const auto before = state();
        // Stops one short of the whole record, which would be read successfully. At size 0 the
        // reader gets no bytes at all.
        for (size_t size = 0; size < whole.size(); ++size) {
            SCOPED_TRACE(size);
            // Each cut is copied into a vector of exactly its size. A pointer into the whole
            // record would let a read past the end find the real following bytes and go unnoticed
            // by a memory checker.
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            RecordReader reader(cut.data(), cut.size());
            EXPECT_FALSE(read(reader));
            EXPECT_TRUE(reader.Failed());
            EXPECT_EQ(state(), before);
        }
    }

    std::unique_ptr<PlayerClient> player;
};

TEST_F(CharacterRecordsTest, AnOwnCharacterWithoutThings) {
    // Leaves something behind for the record to replace: without this sword and the slowed speed,
    // an empty backpack and a factor of 1 could simply be the starting values.
    player->m_Backpack.Insert(new Thing(*world->m_pThingPresetCache->Get(demo::kPresetSword), 501));
    player->m_fSpeedFactor = 0.3f;
    character::OwnCharacter record;
    record.position = {210.0f, 1.0f, 190.0f};
    record.type = demo::kRaceHirudon;
    record.credits = 345;
    const std::vector<uint8_t> bytes = character::ownCharacter(record);
    RecordReader reader(bytes.data(), bytes.size());
    ASSERT_TRUE(player->ReadCharacter(reader));
    // The reader must stop exactly at the end. A smaller position would mean that writer and
    // reader disagree about the layout even though the fields checked below happen to match.
    EXPECT_EQ(reader.Position(), bytes.size());
    EXPECT_EQ(player->m_vPos, D3DXVECTOR3(210.0f, 1.0f, 190.0f));
    EXPECT_EQ(player->m_vStartPos, player->m_vPos);
    EXPECT_EQ(player->m_fStepTimer, 1.0f);
    EXPECT_EQ(player->m_aiCash[0], 345);
    EXPECT_EQ(player->m_Backpack.Count(), 0);
    EXPECT_EQ(player->m_Worn.Count(), 0);
    for (int slot = 0; slot < CSlots::kCount; ++slot) {
        EXPECT_EQ(player->m_Slots.At(slot), nullptr) << slot;
    }
    EXPECT_EQ(player->m_fSpeedFactor, 1.0f);
    EXPECT_EQ(player->m_bAppearanceChanged, 1);
    // The earlier thing is kept until the model goes.
    ASSERT_EQ(player->m_ReleasedThings.size(), 1u);
    EXPECT_EQ(player->m_ReleasedThings[0]->m_iId, 501);
}

// Entries are preset, id and condition. Entries with id 0 take part in the layout but make no
// thing: three backpack entries give a count of 2, and the reader still ends at the last byte.
TEST_F(CharacterRecordsTest, ThingEntriesOfTheOwnCharacter) {
    character::OwnCharacter record;
    record.type = demo::kRaceHirudon;
    record.worn = {{demo::kPresetHelmet, 0, 8192}, {demo::kPresetHelmet, 61, 8192}};
    record.backpack = {
        {demo::kPresetSword, 0, 8192}, {demo::kPresetSword, 62, 8192}, {demo::kPresetBow, 63, 4096}};
    const std::vector<uint8_t> bytes = character::ownCharacter(record);
    RecordReader reader(bytes.data(), bytes.size());
    ASSERT_TRUE(player->ReadCharacter(reader));
    EXPECT_EQ(reader.Position(), bytes.size());
    ASSERT_NE(findThing(player->m_Worn, 61), nullptr);
    EXPECT_EQ(player->m_Backpack.Count(), 2);
    EXPECT_EQ(findThing(player->m_Backpack, 62)->m_fCondition, 1.0f);
    // The condition is a fraction of 8192: the sword's 8192 gives 1.0, the bow's 4096 gives 4096 /
    // 8192 = 0.5.
    EXPECT_EQ(findThing(player->m_Backpack, 63)->m_fCondition, 0.5f);
    EXPECT_EQ(player->m_pThingBeingEquipped, nullptr);
}

// Worn and carried things of presets the game data does not hold are refused, with one line for the
// record, and no empty preset is kept for them.
TEST_F(CharacterRecordsTest, ThingsOfPresetsTheGameDataLacksAreRefused) {
    ThingPresetCache& cache = *world->m_pThingPresetCache;
    // Brings the sword's preset into the cache before counting. The record holds a valid sword
    // too, and loading its preset during the read would otherwise raise the count and hide what
    // the refused presets do.
    cache.Get(demo::kPresetSword);
    const int kept = cache.Count();
    character::OwnCharacter record;
    record.type = demo::kRaceHirudon;
    record.worn = {{4321, 61, 8192}};
    record.backpack = {{demo::kPresetSword, 62, 8192}};
    // Ids 63 to 562 make 500 entries with presets 10063 to 10562, each a different one. With the
    // worn thing of preset 4321 that is the 501 of the log line, which names the worn one first.
    for (int32_t id = 63; id < 563; ++id) {
        record.backpack.push_back({static_cast<uint16_t>(10000 + id), id, 8192});
    }
    const std::vector<uint8_t> bytes = character::ownCharacter(record);
    RecordReader reader(bytes.data(), bytes.size());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(player->ReadCharacter(reader));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reader.Position(), bytes.size());
    EXPECT_EQ(player->m_Worn.Count(), 0);
    EXPECT_EQ(player->m_Backpack.Count(), 1);
    EXPECT_NE(findThing(player->m_Backpack, 62), nullptr);
    EXPECT_EQ(cache.Count(), kept);
    EXPECT_NE(
        log.find("Record 95: 501 things of presets the game data does not hold refused, the first thing 61 "
                 "of preset 4321\n"),
        std::string::npos)
        << log;
    // Searches again from one character after the first match. A second match would mean a line
    // for more than the record as a whole, which 501 refusals could turn into a flood.
    EXPECT_EQ(log.find("Record 95", log.find("Record 95") + 1), std::string::npos) << "one line";
}

TEST_F(CharacterRecordsTest, AThingThatTestsItsRequirementsOnArrival) {
    ThingPreset& helmet = *world->m_pThingPresetCache->Get(demo::kPresetHelmet);
    // The reference points at the preset in the world's cache, so the change has to come before
    // the read that makes the helmet from it.
    helmet.m_uArrivalFlags = 4;
    helmet.m_iRequiredLevel = 50;
    character::OwnCharacter record;
    record.type = demo::kRaceHirudon;
    record.worn = {{demo::kPresetHelmet, 61, 8192}};
    const std::vector<uint8_t> bytes = character::ownCharacter(record);
    RecordReader reader(bytes.data(), bytes.size());
    ASSERT_TRUE(player->ReadCharacter(reader));
    // Worn, but its requirements keep it from giving anything.
    Thing* worn = findThing(player->m_Worn, 61);
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(worn->m_bEquipped, 0);
    // Puts the preset back, since the cache would hand the changed one to any later user of this
    // world.
    helmet.m_uArrivalFlags = 0;
    helmet.m_iRequiredLevel = 0;
}

TEST_F(CharacterRecordsTest, AnOwnCharacterCutOrOvercountedChangesNothing) {
    // The cash, the worn things and the carried things would each change if the record were
    // applied (9 to 345, 0 to 1, 0 to 1), so applying any one of these parts before the whole
    // record is read gives a different tuple.
    player->m_aiCash[0] = 9;
    character::OwnCharacter record;
    record.credits = 345;
    record.worn = {{demo::kPresetHelmet, 61, 8192}};
    record.backpack = {{demo::kPresetSword, 62, 8192}};
    const auto state = [this] {
        return std::make_tuple(player->m_aiCash[0], player->m_Worn.Count(), player->m_Backpack.Count());
    };
    EveryCutChangesNothing(
        character::ownCharacter(record),
        [this](RecordReader& reader) { return player->ReadCharacter(reader); }, state);
    // The record holds one backpack entry but claims another count: one too many, a negative one,
    // and the largest 32-bit value, which overflows as soon as it is multiplied by an entry size
    // of two or more.
    for (int32_t count : {2, -1, 0x7FFFFFFF}) {
        SCOPED_TRACE(count);
        record.backpackCount = count;
        const std::vector<uint8_t> bytes = character::ownCharacter(record);
        RecordReader reader(bytes.data(), bytes.size());
        EXPECT_FALSE(player->ReadCharacter(reader));
        EXPECT_EQ(state(), std::make_tuple(9, 0, 0));
    }
}

TEST_F(CharacterRecordsTest, ThePlayerRecordFillsTheModel) {
    const character::PlayerInfo info = Info();
    const std::vector<uint8_t> bytes = character::playerInfo(info);
    RecordReader reader(bytes.data(), bytes.size());
    ASSERT_TRUE(player->ReadPlayerInfo(reader));
    EXPECT_EQ(reader.Position(), bytes.size());
    EXPECT_EQ(player->m_vPos, D3DXVECTOR3(340.0f, 0.0f, 200.0f));
    EXPECT_EQ(player->m_iId, 70002);
    EXPECT_EQ(player->m_iFame, -7);
    EXPECT_EQ(player->m_iExperienceTotal, 1234);
    // The one total of 1234 goes to three places, the total, the counted experience and the first
    // level record; the second level record takes the 766 still left.
    EXPECT_EQ(player->m_iExperienceCounted, 1234);
    EXPECT_EQ(player->m_aiLevelRecord[0], 1234);
    EXPECT_EQ(player->m_aiLevelRecord[1], 766);
    EXPECT_EQ(player->m_aiKills[0], 3);
    EXPECT_EQ(player->m_aiKills[1], 4);
    EXPECT_EQ(player->m_aiDeaths[0], 5);
    EXPECT_EQ(player->m_aiDeaths[1], 6);
    EXPECT_EQ(player->m_Level.fBase, 2.0f);
    for (int i = 0; i < Model::kAttributes; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(player->m_aAttributes[i].fBase, 10.0f + i);
        EXPECT_EQ(player->m_aAttributes[i].fBonus, 1.0f + i);
        // The weight bonuses run from -1 upwards, so attribute 0 expects -1 and attribute 1
        // expects 0. This also shows that the sign survives.
        EXPECT_EQ(player->m_aAttributeExperience[i].weight.fBonus, static_cast<float>(i - 1));
        EXPECT_EQ(player->m_aAttributeExperience[i].weight.fBase, 10.0f * (i + 1));
        EXPECT_EQ(player->m_aAttributeExperience[i].iGained, 100 * (i + 1));
        EXPECT_EQ(player->m_aAttributeExperience[i].iLeft, 9 - i);
    }
    EXPECT_EQ(player->m_iType, demo::kRaceHumanM);
    EXPECT_STREQ(player->m_szName, "Tessaly");
    EXPECT_STREQ(player->m_szTitle, "of the Grey Hearth");
    // The skill table's skill is rebuilt with its level; the unknown index is dropped.
    ASSERT_EQ(player->m_Skills.Count(), 1);
    EXPECT_EQ(player->m_Skills.Head()->value->m_iSkillId, demo::kSkillLightWeapon);
    EXPECT_EQ(player->m_Skills.Head()->value->m_fLevel, 3.0f);
    EXPECT_EQ(player->m_Skills.Head()->value->m_iPointsLeft, 950);
    EXPECT_FLOAT_EQ(player->m_Health.fCurrent, 0.5f * player->m_Health.Maximum());
    EXPECT_FLOAT_EQ(player->m_MentalFatigue.fCurrent, 0.25f * player->m_MentalFatigue.Maximum());
    EXPECT_EQ(player->m_Appearance.aBytes[0], 0x21);
    EXPECT_EQ(player->m_Appearance.aBytes[9], 9);
    ASSERT_EQ(g_Times.size(), 1u);
    EXPECT_EQ(g_Times[0].weather, -1);
    EXPECT_EQ(g_Times[0].hour, 13);
    EXPECT_EQ(g_Times[0].minute, 45);
    EXPECT_EQ(g_Times[0].second, -2);
    // The event carries the second id, so the model must have taken that id before it was added.
    EXPECT_NE(std::find(services.events.begin(), services.events.end(), "add 70002"), services.events.end());
    // This character has experience and stands outside the town. The next test sets the experience
    // to 0 and moves into town, and there the lines appear.
    EXPECT_TRUE(services.chat.empty());
    // Outside the town the influence is decided away.
    EXPECT_EQ(player->m_iCoreInfluence, 0);
}

TEST_F(CharacterRecordsTest, ANewCharacterReadsTheWelcomeLinesInTown) {
    character::PlayerInfo info = Info();
    info.experienceTotal = 0;
    info.position = {200.0f, 0.0f, 200.0f};
    info.name = "ABCDEFGHIJKLMNOP";
    info.title = "of the Grey Hearth by the Old Sea";
    ASSERT_EQ(info.title.size(), 33u); // one more than the field holds
    const std::vector<uint8_t> bytes = character::playerInfo(info);
    RecordReader reader(bytes.data(), bytes.size());
    ASSERT_TRUE(player->ReadPlayerInfo(reader));
    // All 16 characters of the name and all 32 of the title, as the known characters and the
    // character list keep them.
    EXPECT_STREQ(player->m_szName, "ABCDEFGHIJKLMNOP");
    // The 33rd character, the last letter of "Sea", is dropped and the text still ends properly
    // after 32.
    EXPECT_STREQ(player->m_szTitle, "of the Grey Hearth by the Old Se");
    const std::vector<std::string> welcome = {
        "Welcome to the world of Velkari Reruva.\n",
        "Your first task is to find a guide.\n",
        "Select him [LMB] and then choose the [TELL] communication channel (see the bottom of your "
        "screen).\n",
        "Press [ENTER] and type \x91HI\x92 and press [ENTER] again.\n",
        "The guide will inform you about the game.\n",
    };
    EXPECT_EQ(ChatTexts(), welcome);
    for (const ChatLine& line : services.chat) {
        EXPECT_EQ(line.style, 11);
        EXPECT_EQ(line.value, 0);
    }
    EXPECT_EQ(player->m_iCoreInfluence, 1); // the town's core zone keeps it
}

TEST_F(CharacterRecordsTest, APlayerRecordCutChangesNothing) {
    player->m_iFame = 77;
    const auto state = [this] {
        // The number of time calls is part of the state, so a reader that set the clock before it
        // had the complete record would fail here even with the model untouched.
        return std::make_tuple(player->m_iFame, player->m_Skills.Count(), g_Times.size());
    };
    EveryCutChangesNothing(
        character::playerInfo(Info()),
        [this](RecordReader& reader) { return player->ReadPlayerInfo(reader); }, state);
    character::PlayerInfo info = Info();
    // Overrides only the written count. The rest of the record is complete, so it is the negative
    // number that has to be refused.
    info.skillCount = -3;
    const std::vector<uint8_t> bytes = character::playerInfo(info);
    RecordReader reader(bytes.data(), bytes.size());
    EXPECT_FALSE(player->ReadPlayerInfo(reader));
    EXPECT_EQ(player->m_iFame, 77);
}

TEST_F(CharacterRecordsTest, TheCharacterListFillsTheThreeSlots) {
    // The third slot is empty, with id 0 and no name, but is still reported and logged: the
    // service gets three calls, not two. The second name has 16 characters and must arrive uncut.
    const std::vector<uint8_t> bytes = character::characterList(
        {250.0f, 2.0f, 260.0f}, {{{11, "Ann", 5}, {12, "ABCDEFGHIJKLMNOP", 6}, {0, "", 0}}});
    RecordReader reader(bytes.data(), bytes.size());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Player().ReadCharacterId(reader));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reader.Position(), bytes.size());
    EXPECT_EQ(Player().m_vStartPos, D3DXVECTOR3(250.0f, 2.0f, 260.0f));
    EXPECT_EQ(Player().m_vPos, Player().m_vStartPos);
    ASSERT_EQ(g_Slots.size(), 3u);
    EXPECT_EQ(g_Slots[0].id, 11);
    EXPECT_EQ(g_Slots[0].name, "Ann");
    EXPECT_EQ(g_Slots[0].value, 5);
    EXPECT_EQ(g_Slots[1].name, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(g_Slots[2].slot, 2);
    for (const char* line : {"Character ID 11\n", "Character ID 12\n", "Character ID 0\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    g_Slots.clear();
    // Counts service calls: a cut inside the last slot must not already have reported the first
    // two.
    EveryCutChangesNothing(
        bytes, [this](RecordReader& cut) { return Player().ReadCharacterId(cut); },
        [] { return g_Slots.size(); });
}

TEST_F(CharacterRecordsTest, AppearanceRecords) {
    character::ModelAppearance wolf;
    wolf.modelId = 300;
    wolf.type = demo::kCreatureWolf;
    wolf.presetId = static_cast<uint8_t>(demo::kModelPresetWolf);
    wolf.scale = 1.25f;
    std::vector<uint8_t> bytes = character::appearance(wolf);
    EXPECT_EQ(bytes.size(), 5u + 6u);
    Model* creature = world->AddCreature(300, demo::kCreatureGreyWolf, D3DXVECTOR3(200.0f, 0.0f, 200.0f));
    // The third argument is the starting position. The record's own fields begin after 5 bytes,
    // and Position() counts from the start of the buffer, so it ends at the full size.
    RecordReader reader(bytes.data(), bytes.size(), 5);
    ASSERT_TRUE(creature->ReadAppearance(reader));
    EXPECT_EQ(reader.Position(), bytes.size());
    EXPECT_EQ(creature->m_iType, demo::kCreatureWolf);
    EXPECT_EQ(creature->m_iModelPresetId, demo::kModelPresetWolf);
    EXPECT_EQ(creature->m_bAppearanceChanged, 1);

    character::ModelAppearance race;
    race.type = demo::kRaceHirudon;
    race.scale = 1.1f;
    race.level = 7;
    race.runSpeed = 9;
    race.loadPercent = 80;
    bytes = character::appearance(race);
    EXPECT_EQ(bytes.size(), 5u + 27u);
    // This local hides the fixture's member of the same name; from here on the test and its
    // lambdas work on the fixture's Player().
    Model& player = Player();
    player.m_aHeldItems[0].aiValues[0] = 42;
    const int32_t old[4] = {1, 2, 3, 4};
    // An effect the record does not list. It must be gone after the read, because the record's
    // effects replace the list instead of adding to it.
    player.m_Effects.Insert(new EffectEntry(900, old));
    reader = RecordReader(bytes.data(), bytes.size(), 5);
    ASSERT_TRUE(player.ReadAppearance(reader));
    EXPECT_EQ(reader.Position(), bytes.size());
    EXPECT_EQ(player.m_aHeldItems[0].aiValues[0], 42); // mesh 0 keeps its values
    EXPECT_EQ(player.m_Effects.Count(), 0);
    EXPECT_FLOAT_EQ(player.m_fScale, 1.1f);
    EXPECT_EQ(player.m_Level.fTotal, 7.0f);
    EXPECT_EQ(player.m_RunSpeed.fFirst, 9.0f);
    EXPECT_FLOAT_EQ(player.m_fSpeedFactor, 0.8f);

    race.held[1] = {demo::kMeshSword, {5, 6}};
    race.effects = {{31, 7, 8}, {30, 9, 10}};
    bytes = character::appearance(race);
    // A held mesh other than 0 adds 4 bytes for its two values, and the two effects add 12, 6
    // bytes each.
    EXPECT_EQ(bytes.size(), 5u + 27u + 4u + 12u);
    reader = RecordReader(bytes.data(), bytes.size(), 5);
    ASSERT_TRUE(player.ReadAppearance(reader));
    EXPECT_EQ(reader.Position(), bytes.size());
    EXPECT_EQ(player.m_aHeldItems[1].iMeshId, demo::kMeshSword);
    EXPECT_EQ(player.m_aHeldItems[1].aiValues[1], 6);
    ASSERT_EQ(player.m_Effects.Count(), 2);
    EXPECT_EQ(player.m_Effects.Find(30)->m_aiValues[0], 9);
    EXPECT_EQ(player.m_Effects.Find(31)->m_bActive, 1);
    // The first 5 bytes are dropped because the helper's reader starts at 0. The model holds two
    // effects now, so clearing the list before the record is fully read would show as 0.
    EveryCutChangesNothing(
        std::vector<uint8_t>(bytes.begin() + 5, bytes.end()),
        [&player](RecordReader& cut) { return player.ReadAppearance(cut); },
        [&player] { return player.m_Effects.Count(); });
}

TEST_F(CharacterRecordsTest, APositionMessageStopsAndResetsTheCamera) {
    // Heading, turn rate, velocity and camera distance all start away from the values expected
    // afterwards, so each check proves a reset.
    Model& player = Player();
    player.m_fHeading = 1.0f;
    player.m_fTurnRate = 0.5f;
    player.m_vVelocity = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    g_Camera.m_fDistance = 30.0f;
    const std::vector<uint8_t> bytes = character::position(150.0f, 5.0f, 160.0f);
    RecordReader reader(bytes.data(), bytes.size(), 1);
    ASSERT_TRUE(player.ReadPosition(reader));
    const D3DXVECTOR3 at(150.0f, 5.0f, 160.0f);
    EXPECT_EQ(player.m_vPos, at);
    EXPECT_EQ(player.m_vPrevPos, at);
    EXPECT_EQ(player.m_vLastValidPos, at);
    EXPECT_EQ(player.m_avPosRing[0], at);
    EXPECT_EQ(player.m_fHeading, 0.0f);
    EXPECT_EQ(player.m_fTurnRate, 0.0f);
    EXPECT_EQ(player.m_vVelocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(g_Camera.m_fDistance, 6.0f);
    EveryCutChangesNothing(
        std::vector<uint8_t>(bytes.begin() + 1, bytes.end()),
        [&player](RecordReader& cut) { return player.ReadPosition(cut); },
        [&player] { return player.m_vPos.x; });
}

TEST_F(CharacterRecordsTest, TheTavernContentsThroughTheModel) {
    Player().m_pTavern = new Tavern(&Player());
    const std::vector<uint8_t> bytes = structure::tavernContents(1, 2, 0, {{31, demo::kPresetSword, 1.0f}});
    RecordReader reader(bytes.data(), bytes.size());
    // Both outputs start at -1, a value neither may keep, so an output left unwritten is noticed.
    int32_t page = -1;
    int32_t result = -1;
    EXPECT_EQ(Player().ReadTavernContents(reader, &page, &result), 0);
    EXPECT_EQ(page, 3);
    EXPECT_EQ(result, 0);
    // The third argument comes back as the return value, 0 above and 4 here. With the first two
    // arguments unchanged, the page is now 2 instead of 3.
    const std::vector<uint8_t> next = structure::tavernContents(1, 2, 4, {});
    reader = RecordReader(next.data(), next.size());
    EXPECT_EQ(Player().ReadTavernContents(reader, &page, &result), 4);
    EXPECT_EQ(page, 2);
}

TEST_F(CharacterRecordsTest, TheNewCharacterRecord) {
    CStartRaceParameters parameters;
    parameters.m_uRandom = 0xA1B2C3D4u;
    CStartRaceParameters* kept = g_pStartRaceParameters;
    // The writer takes its random number from this global. It points at a local object, so the
    // former pointer must be back before the test ends.
    g_pStartRaceParameters = &parameters;
    Model& player = Player();
    player.m_iId = 4321;
    player.m_fScale = 0.9f;
    std::strcpy(player.m_szName, "Ann");
    std::strcpy(player.m_szTitle, "the Bold");
    player.m_aAttributes[2].fBonus = 3.0f;
    player.m_aAttributeExperience[6].weight.fBonus = 2.0f;
    player.m_Appearance.aBytes[0] = 0x12;
    struct Row {
        std::string first;
        std::string second;
        size_t size;
        std::string firstKept;
    };
    // With both texts empty the record has 131 bytes, and each text adds its kept length: 131 + 17
    // + 6 = 154. In the last row 200 characters are kept as 127 while all 255 of the second text
    // stay, giving 513.
    const Row rows[] = {
        {"", "", 131, ""},
        {"Born in a tavern.", "Quiet.", 131 + 17 + 6, "Born in a tavern."},
        {std::string(200, 'f'), std::string(255, 's'), 131 + 127 + 255, std::string(127, 'f')}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        std::snprintf(player.m_szDescription, sizeof(player.m_szDescription), "%s", row.first.c_str());
        std::snprintf(player.m_szSecondText, sizeof(player.m_szSecondText), "%s", row.second.c_str());
        std::vector<uint8_t> buffer(600, 0xEE);
        uint8_t* cursor = buffer.data();
        // Starts at 5 rather than 0 to show that the writer adds to the length: the first row ends
        // at 5 + 131 = 136.
        int32_t length = 5;
        ASSERT_TRUE(player.WriteNewCharacter(cursor, buffer.data() + buffer.size(), &length));
        EXPECT_EQ(static_cast<size_t>(cursor - buffer.data()), row.size);
        EXPECT_EQ(length, static_cast<int32_t>(5 + row.size));
        // The byte just past the record still has its fill value, so nothing was written beyond
        // the reported size.
        EXPECT_EQ(buffer[row.size], 0xEE);
        buffer.resize(row.size);
        character::NewCharacter read;
        ASSERT_TRUE(character::readNewCharacter(buffer, read));
        EXPECT_EQ(read.modelId, 4321u);
        EXPECT_EQ(read.type, player.m_iType);
        EXPECT_EQ(read.random, 0xA1B2C3D4u);
        EXPECT_EQ(read.scale, 0.9f);
        EXPECT_EQ(read.name, "Ann");
        EXPECT_EQ(read.title, "the Bold");
        EXPECT_EQ(read.firstText, row.firstKept);
        EXPECT_EQ(read.secondText, row.second);
        EXPECT_EQ(read.bonuses[2], 3.0f);
        EXPECT_EQ(read.weightBonuses[6], 2.0f);
        EXPECT_EQ(read.appearance[0], 0x12);
    }
    // A buffer one byte short takes nothing.
    std::vector<uint8_t> buffer(130, 0xEE);
    player.m_szDescription[0] = 0;
    player.m_szSecondText[0] = 0;
    uint8_t* cursor = buffer.data();
    int32_t length = 0;
    EXPECT_FALSE(player.WriteNewCharacter(cursor, buffer.data() + buffer.size(), &length));
    EXPECT_EQ(cursor, buffer.data());
    EXPECT_EQ(length, 0);
    EXPECT_EQ(buffer[0], 0xEE);
    g_pStartRaceParameters = kept;
}

} // namespace
