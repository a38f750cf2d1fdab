// Scenario "basic" keeps the account's characters as the creation and deletion requests change them:
// command 752 carries the new-character record, request 960 asks for its answer again. It plays the
// character the client chooses: the player record is the chosen character's (a character made by command
// 752 from its record), a character made by command 752 starts with the sword and a potion in its
// backpack, its own-character record and the trading post's answers follow its purse and things, the
// party records name it, and each character keeps its own things.

#include "tools/testserver/BasicScenario.h"

#include "tools/gamedata/DemoCharacters.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoSkills.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using testserver::BasicScenario;
using testserver::Bytes;
using testserver::ClientPacket;

void putU32(Bytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void putField(Bytes& out, const std::string& text, size_t size) {
    Bytes field(size, 0);
    std::memcpy(field.data(), text.data(), std::min(text.size(), size - 1));
    out.insert(out.end(), field.begin(), field.end());
}

// A new-character record as the client writes it (no free texts, no bonuses).
Bytes record(int32_t id, const std::string& name, const std::string& title = "the New") {
    Bytes out;
    putU32(out, static_cast<uint32_t>(id));
    out.push_back(1);
    putU32(out, 12345);
    putU32(out, 0x3F800000); // scale 1.0
    putField(out, name, 16);
    putField(out, title, 32);
    for (int text = 0; text < 2; ++text) {
        out.push_back(0);
        out.push_back(0);
    }
    out.insert(out.end(), 14 * 4 + 10, 0);
    return out;
}

void putF32(Bytes& out, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putU32(out, bits);
}

// A record of a HumanM with points dealt and an appearance.
Bytes madeRecord(const std::string& name, const std::string& title) {
    Bytes out;
    putU32(out, 0);
    out.push_back(static_cast<uint8_t>(demo::kRaceHumanM));
    putU32(out, 777);
    putF32(out, 1.0f);
    putField(out, name, 16);
    putField(out, title, 32);
    for (const char* text : {"A quiet man.", ""}) {
        out.push_back(static_cast<uint8_t>(std::strlen(text)));
        out.insert(out.end(), text, text + std::strlen(text) + 1);
    }
    for (float bonus : {3.0f, 2.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}) {
        putF32(out, bonus);
    }
    for (float bonus : {10.0f, 10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f}) {
        putF32(out, bonus);
    }
    for (uint8_t byte : {0x21, 0, 0x31, 0x01, 0, 0, 0, 0, 0, 0}) {
        out.push_back(byte);
    }
    return out;
}

ClientPacket command(const Bytes& payload, uint32_t counter) {
    ClientPacket packet;
    packet.kind = ClientPacket::Kind::Command;
    packet.stepId = 752;
    packet.counter = counter;
    packet.payload = payload;
    return packet;
}

ClientPacket startupRequest(int32_t parameter) {
    ClientPacket packet;
    packet.kind = ClientPacket::Kind::Request;
    packet.stepId = 880;
    packet.value = parameter;
    return packet;
}

ClientPacket choose(int32_t id) {
    ClientPacket packet;
    packet.kind = ClientPacket::Kind::Value;
    packet.stepId = 736;
    packet.value = id;
    return packet;
}

// A little-endian value of a message (the client's ring form: the type byte at 4).
int32_t i32At(const Bytes& message, size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, message.data() + 4 + offset, sizeof value);
    return value;
}

float f32At(const Bytes& message, size_t offset) {
    float value = 0.0f;
    std::memcpy(&value, message.data() + 4 + offset, sizeof value);
    return value;
}

ClientPacket repeatRequest(int32_t id) {
    ClientPacket packet;
    packet.kind = ClientPacket::Kind::Request;
    packet.stepId = 960;
    packet.value = id;
    return packet;
}

// The result byte of the one answer, a message 74; -1 for anything else.
int result(const std::vector<Bytes>& answers) {
    if (answers.size() != 1 || answers[0].size() != 14 || answers[0][4] != 74) {
        return -1;
    }
    return answers[0][13];
}

TEST(ScenarioCharacters, CommandsStoreAndDeleteTheAccountsCharacters) {
    BasicScenario scenario;
    struct Step {
        ClientPacket packet;
        int answer;
        int32_t ids[3];
        const char* names[3];
    };
    const Step steps[] = {
        // Request 960 before any command: nothing to repeat.
        {repeatRequest(70002), 0, {kDemoCharacterId, 70002, 0}, {kDemoCharacterName, "Brannoc", ""}},
        // An empty name deletes the character of its id; the request behind it repeats the answer.
        {command(record(70002, ""), 1), 1, {kDemoCharacterId, 0, 0}, {kDemoCharacterName, "", ""}},
        {repeatRequest(70002), 1, {kDemoCharacterId, 0, 0}, {kDemoCharacterName, "", ""}},
        // A name with id 0 takes the first free slot under a new id.
        {command(record(0, "Wren"), 2),
         1,
         {kDemoCharacterId, BasicScenario::kCreatedId, 0},
         {kDemoCharacterName, "Wren", ""}},
        // The same command again (a duplicate datagram) is answered without acting.
        {command(record(0, "Wren"), 2),
         1,
         {kDemoCharacterId, BasicScenario::kCreatedId, 0},
         {kDemoCharacterName, "Wren", ""}},
        {command(record(0, "Ash"), 3),
         1,
         {kDemoCharacterId, BasicScenario::kCreatedId, BasicScenario::kCreatedId + 1},
         {kDemoCharacterName, "Wren", "Ash"}},
        // No free slot, an id of no slot, a delete of id 0: refused.
        {command(record(0, "Late"), 4),
         0,
         {kDemoCharacterId, BasicScenario::kCreatedId, BasicScenario::kCreatedId + 1},
         {kDemoCharacterName, "Wren", "Ash"}},
        {command(record(4242, ""), 5),
         0,
         {kDemoCharacterId, BasicScenario::kCreatedId, BasicScenario::kCreatedId + 1},
         {kDemoCharacterName, "Wren", "Ash"}},
        {command(record(0, ""), 6),
         0,
         {kDemoCharacterId, BasicScenario::kCreatedId, BasicScenario::kCreatedId + 1},
         {kDemoCharacterName, "Wren", "Ash"}},
        {repeatRequest(0),
         0,
         {kDemoCharacterId, BasicScenario::kCreatedId, BasicScenario::kCreatedId + 1},
         {kDemoCharacterName, "Wren", "Ash"}},
        // A name with the id of a slot stores the character there.
        {command(record(BasicScenario::kCreatedId, "Wren Again"), 7),
         1,
         {kDemoCharacterId, BasicScenario::kCreatedId, BasicScenario::kCreatedId + 1},
         {kDemoCharacterName, "Wren Again", "Ash"}},
        // Bytes that are no record.
        {command(Bytes{1, 2, 3}, 8),
         0,
         {kDemoCharacterId, BasicScenario::kCreatedId, BasicScenario::kCreatedId + 1},
         {kDemoCharacterName, "Wren Again", "Ash"}},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        EXPECT_EQ(result(scenario.answer(step.packet)), step.answer);
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(scenario.slotId(slot), step.ids[slot]) << slot;
            EXPECT_EQ(scenario.slotCharacter(slot).name, step.names[slot]) << slot;
        }
    }
    // The record's other fields are kept with the character.
    EXPECT_EQ(scenario.slotCharacter(2).title, "the New");
    EXPECT_EQ(scenario.slotCharacter(2).type, 1);
}

// The characters played.

using testserver::TradingPost;

constexpr int32_t kSword = 511;
constexpr int32_t kPotion = 512;
constexpr int8_t kCreatedRace = 1; // record()'s race

ClientPacket value(int32_t step, int32_t parameter) {
    ClientPacket packet;
    packet.kind = ClientPacket::Kind::Value;
    packet.stepId = step;
    packet.value = parameter;
    return packet;
}

ClientPacket request(int32_t step, int32_t parameter, uint32_t counter) {
    ClientPacket packet;
    packet.kind = ClientPacket::Kind::Request;
    packet.stepId = step;
    packet.value = parameter;
    packet.counter = counter;
    return packet;
}

bool holds(const Bytes& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

class ScenarioHoldings : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(result(scenario.answer(command(record(0, "Tester", "the Tester"), 1))), 1);
        ASSERT_EQ(scenario.slotId(2), BasicScenario::kCreatedId);
    }
    void choose(int32_t id) { scenario.answer(value(736, id)); }
    Bytes ownRecord() {
        const std::vector<Bytes> answers = scenario.answer(request(880, 0, ++counter));
        return answers.size() == 1 ? answers[0] : Bytes{};
    }
    void ask(int32_t step, int32_t parameter) {
        ASSERT_EQ(scenario.answer(request(step, parameter, ++counter)).size(), 1u);
    }

    BasicScenario scenario;
    uint32_t counter = 100;
};

TEST_F(ScenarioHoldings, ACreatedCharacterStartsWithTheSwordAndAPotionInItsBackpack) {
    choose(BasicScenario::kCreatedId);
    EXPECT_EQ(ownRecord(), testserver::serverMessage(ownCharacterAtStart(kCreatedRace, kDemoStartingPurse, {},
                                                                         createdCarriedThings())));
    const TradingPost& post = scenario.post();
    EXPECT_EQ(post.played().name, "Tester");
    EXPECT_EQ(post.played().title, "the Tester");
    EXPECT_TRUE(post.worn().empty());
    ASSERT_EQ(post.carried().size(), 2u);
    EXPECT_EQ(post.carried().at(kSword).presetId, demo::kPresetSword);
    EXPECT_EQ(post.carried().at(kPotion).presetId, demo::kPresetHealthPotion);
}

TEST_F(ScenarioHoldings, TessalyBeforeAndAfterAChoiceHasTheDemoCharactersRecord) {
    EXPECT_EQ(ownRecord(), testserver::serverMessage(demoOwnCharacter()));
    choose(kDemoCharacterId);
    EXPECT_EQ(ownRecord(), testserver::serverMessage(demoOwnCharacter()));
    EXPECT_EQ(scenario.post().played().title, kDemoCharacterTitle);
}

TEST_F(ScenarioHoldings, EachCharacterKeepsItsPurseAndThings) {
    choose(BasicScenario::kCreatedId);
    ask(848, kSword);  // put on
    ask(800, kPotion); // sold: 15 credits
    EXPECT_EQ(scenario.post().purse(), kDemoStartingPurse + 15);
    // The demo character's things are its own.
    choose(kDemoCharacterId);
    EXPECT_EQ(ownRecord(), testserver::serverMessage(demoOwnCharacter()));
    ask(800, 505);    // its potion sold
    ask(848, kSword); // not its sword: refused, nothing moves
    EXPECT_EQ(scenario.post().worn().count(kSword), 0u);
    // Back to Tester: the sword worn, the potion gone, the purse as it was left.
    choose(BasicScenario::kCreatedId);
    EXPECT_EQ(ownRecord(), testserver::serverMessage(ownCharacterAtStart(
                               kCreatedRace, kDemoStartingPurse + 15,
                               {{static_cast<uint16_t>(demo::kPresetSword), kSword, 8192}}, {})));
    choose(kDemoCharacterId);
    EXPECT_EQ(scenario.post().purse(), kDemoStartingPurse + 15);
    EXPECT_EQ(scenario.post().carried().count(505), 0u);
}

TEST_F(ScenarioHoldings, ThePartyRecordsNameTheCharacterPlayed) {
    choose(BasicScenario::kCreatedId);
    TradingPost& post = scenario.post();
    post.joinAnswered(0);
    EXPECT_EQ(post.partyMembers(), (std::vector<int32_t>{TradingPost::kLeader, TradingPost::kPartyMate,
                                                         BasicScenario::kCreatedId}));
    const std::vector<Bytes> records = post.takeReportRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(holds(records[0], "Tester"));
    EXPECT_TRUE(holds(records[0], "the Tester"));
    EXPECT_FALSE(holds(records[0], kDemoCharacterName));
    // The player cannot remove itself; a cast member it can.
    ask(7952, BasicScenario::kCreatedId);
    EXPECT_EQ(post.partyMembers().size(), 3u);
    ask(7952, TradingPost::kPartyMate);
    EXPECT_EQ(post.partyMembers(), (std::vector<int32_t>{TradingPost::kLeader, BasicScenario::kCreatedId}));
    // Another character's play ends the party.
    choose(kDemoCharacterId);
    EXPECT_FALSE(post.inParty());
}

// The ready-made characters, Tessaly and Brannoc, hold Basic, Survival (whose step "drink potion" drinks
// the health potion in their belt) and the sword skill at level 2.
TEST(ScenarioCharacters, TheReadyMadeCharactersHoldSurvival) {
    BasicScenario scenario;
    for (int32_t id : {kDemoCharacterId, int32_t{70002}}) {
        SCOPED_TRACE(id);
        scenario.answer(choose(id));
        const std::vector<Bytes> answers = scenario.answer(startupRequest(1));
        ASSERT_EQ(answers.size(), 1u);
        const Bytes& info = answers[0];
        ASSERT_GT(info.size(), 4u + 195);
        const size_t skills = info[4 + 194];
        ASSERT_GE(info.size(), 4 + 195 + 16 * skills);
        std::vector<std::pair<int32_t, float>> held;
        for (size_t i = 0; i < skills; ++i) {
            held.emplace_back(i32At(info, 195 + 16 * i), f32At(info, 199 + 16 * i));
        }
        EXPECT_EQ(held, (std::vector<std::pair<int32_t, float>>{{demo::kSkillBasic, 1.0f},
                                                                {demo::kSkillSurvival, 1.0f},
                                                                {demo::kSkillLightWeapon, 2.0f}}));
    }
}

// Requests 880/1 and 880/0 answer for the character chosen: Tessaly's records before a choice and for
// her, the demo's under Brannoc's id and name for him, and a stored character's from its record: its
// race, name, title and appearance, the race's bases with the points dealt, no experience; what it holds
// is the trading post's (the sword and a potion in the backpack at first).
TEST(ScenarioCharacters, TheStartupRecordsAreTheChosenCharacters) {
    BasicScenario scenario;
    const auto records = [&] {
        std::vector<Bytes> both;
        for (int32_t parameter : {1, 0}) {
            const std::vector<Bytes> answers = scenario.answer(startupRequest(parameter));
            EXPECT_EQ(answers.size(), 1u);
            both.push_back(answers.empty() ? Bytes{} : answers[0]);
        }
        return both;
    };
    const std::vector<Bytes> tessaly = {testserver::serverMessage(demoPlayerInfo()),
                                        testserver::serverMessage(demoOwnCharacter())};
    EXPECT_EQ(records(), tessaly);
    scenario.answer(choose(kDemoCharacterId));
    EXPECT_EQ(records(), tessaly);
    scenario.answer(choose(70002));
    EXPECT_EQ(records(),
              (std::vector<Bytes>{testserver::serverMessage(demoPlayerInfo(70002, "Brannoc", "of the demo")),
                                  testserver::serverMessage(demoOwnCharacter())}));
    ASSERT_EQ(result(scenario.answer(command(madeRecord("Rowan", "the Bold"), 1))), 1);
    scenario.answer(choose(BasicScenario::kCreatedId));
    const std::vector<Bytes> rowan = records();
    ASSERT_EQ(rowan.size(), 2u);
    const Bytes& info = rowan[0];
    ASSERT_GE(info.size(), 4u + 195 + 2 * 16 + 16 + 32 + 13);
    EXPECT_EQ(info[4], 94);
    EXPECT_EQ(i32At(info, 17), BasicScenario::kCreatedId);
    EXPECT_EQ(i32At(info, 29), 0) << "no experience";
    EXPECT_EQ(info[4 + 77], demo::kRaceHumanM);
    // HumanM's bases, the level's 1 first; the bonuses dealt.
    const float bases[8] = {1.0f, 10.0f, 11.0f, 10.0f, 11.0f, 11.0f, 10.0f, 10.0f};
    const float bonuses[7] = {3.0f, 2.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(f32At(info, 45 + 4 * i), bases[i]) << i;
    }
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(f32At(info, 78 + 4 * i), bonuses[i]) << i;
    }
    int16_t weightBonus = 0;
    std::memcpy(&weightBonus, info.data() + 4 + 106, sizeof weightBonus);
    EXPECT_EQ(weightBonus, 10);
    EXPECT_EQ(i32At(info, 190), BasicScenario::kCreatedId);
    // HumanM's first skills, each an id, a level, points and points left: the sword skill at the level at
    // which a human gets the first Blades step (its threshold), the others (Survival's drink among them) at
    // level 1.
    const size_t skills = info[4 + 194];
    ASSERT_EQ(skills, 4u);
    const struct {
        int32_t skill;
        float level;
    } held[] = {{demo::kSkillBasic, 1.0f},
                {demo::kSkillSurvival, 1.0f},
                {demo::kSkillHandToHand, 1.0f},
                {demo::kSkillLightWeapon, 2.0f}};
    for (size_t i = 0; i < skills; ++i) {
        EXPECT_EQ(i32At(info, 195 + 16 * i), held[i].skill) << i;
        EXPECT_EQ(f32At(info, 199 + 16 * i), held[i].level) << i;
    }
    // The world's combat trains the skills from the record's levels.
    const std::vector<character::SkillEntry> trained = scenario.chosenSkills();
    ASSERT_EQ(trained.size(), skills);
    for (size_t i = 0; i < skills; ++i) {
        EXPECT_EQ(trained[i].index, held[i].skill) << i;
        EXPECT_EQ(trained[i].level, held[i].level) << i;
    }
    EXPECT_EQ(demoFirstStepLevel(demo::kSkillLightWeapon, demo::kRaceHumanM), 2);
    EXPECT_EQ(demoFirstStepLevel(demo::kSkillLightWeapon, demo::kRaceHirudon), 1);
    const size_t name = 195 + 16 * skills;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.data()) + 4 + name), "Rowan");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.data()) + 4 + name + 16), "the Bold");
    EXPECT_EQ(Bytes(info.begin() + 4 + static_cast<long>(name) + 48 + 3, info.end()),
              (Bytes{0x21, 0, 0x31, 0x01, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rowan[1], testserver::serverMessage(ownCharacterAtStart(demo::kRaceHumanM, kDemoStartingPurse,
                                                                      {}, createdCarriedThings())));
}

} // namespace
