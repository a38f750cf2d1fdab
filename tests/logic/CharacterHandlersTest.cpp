// The character and gesture handlers on the demo's actions: introductions, choosing and storing a
// character, gestures with their chat lines, and the request builders with their console lines.

#include "logic/CharacterHandlers.h"
#include "logic/ActionInstance.h"
#include "logic/MessageBuffer.h"
#include "logic/Model.h"
#include "logic/Thing.h"
#include "logic/ThingPresetCache.h"
#include "tests/logic/HandlerHarness.h"

#include <cstring>

namespace {

// Executes character and gesture steps on a prepared model and checks what each one leaves behind:
// fields, events, chat lines, sent records, pending requests or the message buffer. Simple cases
// are table rows that RunRow of the harness prepares, executes and compares. The tests for storing
// a character and for the request builders prepare the model themselves, because they look at raw
// bytes and console output.
constexpr int32_t kIntroduce = demo::kStepIntroduce;
constexpr int32_t kChoose = demo::kStepEnterGame;
constexpr int32_t kSelect = demo::kStepSelectCharacter;
// A step number is the action number times 16 plus the slot, so 53 << 4 = 848 is slot 0 of action
// 53.
constexpr int32_t kWornRequest = 53 << 4;
constexpr int32_t kCarriedRequest = 54 << 4;
constexpr int32_t kCharactersRequest = 58 << 4;
constexpr int32_t kActiveCharacter = 59 << 4;

class CharacterHandlersTest : public HandlerHarness {
protected:
    void SetUp() override { LoadDemo(); }
};

TEST_F(CharacterHandlersTest, Introductions) {
    // Only the row aimed at another creature yields an event. The creature's own id 65201 and the
    // unknown id 555 must both pass without one.
    const HandlerRow rows[] = {
        HandlerRow("to another creature",
                   CreatureStart().Moving({1.0f, 0.0f, 1.0f}).Target({205.0f, 0.0f, 200.0f}), kIntroduce,
                   {kTargetId})
            .Fields({{"velocity x", 0.0}, {"turn rate", 0.0}})
            .Events({"introduced 101"}),
        HandlerRow("to oneself", CreatureStart(), kIntroduce, {65201}).Events({}),
        HandlerRow("to nobody", CreatureStart(), kIntroduce, {555}).Events({}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

TEST_F(CharacterHandlersTest, ChoosingACharacterAsksTheServerAndResetsTheThings) {
    const HandlerRow row =
        HandlerRow("choose", CreatureStart(), kChoose, {4711}).Request(RequestBytes(59, 4711));
    RunRow(row);
}

TEST_F(CharacterHandlersTest, StoringACharacterSendsItsRecord) {
    Model& model = Prepare(CreatureStart(), kSelect);
    std::strcpy(model.m_szName, "Aria");
    std::strcpy(model.m_szDescription, "abc");
    std::strcpy(model.m_szSecondText, "de");
    // Drops whatever preparing the model sent, so that the single send counted below can only come
    // from this Execute.
    world->ClearSends();
    int32_t params[3] = {3003, 0, 0};
    world->m_dGameTime = 10.0;
    // The step is refused, so it is never sent itself: only the record goes out.
    EXPECT_EQ(model.m_Steps.Find(kSelect)->Execute(10.0, params), 500);
    EXPECT_EQ(model.m_iId, 3003);
    ASSERT_EQ(world->Sends().size(), 1u);
    const OfflineSend& send = world->Sends()[0];
    EXPECT_EQ(send.stepId, kSelect);
    // The record has a fixed part of 131 bytes followed by the two texts without terminators: 131
    // + 3 for "abc" + 2 for "de" = 136.
    ASSERT_EQ(send.payload.size(), 131u + 3 + 2);
    // The record opens with the new id in little-endian order: 3003 is 0x0BBB, hence BB 0B 00 00.
    EXPECT_EQ(std::vector<uint8_t>(send.payload.begin(), send.payload.begin() + 4),
              (std::vector<uint8_t>{0xBB, 0x0B, 0, 0}));
    // The name starts at offset 13 and is read up to its zero byte, so this also checks that it is
    // terminated inside the record.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(send.payload.data()) + 13), "Aria");
    EXPECT_EQ(model.m_bRequestPending, 1);
    // Besides the record, a request numbered 60 for the same character is left pending on the
    // model. Its seven bytes start at offset 4 of the request buffer.
    EXPECT_EQ(std::vector<uint8_t>(model.m_abRequest + 4, model.m_abRequest + 11), RequestBytes(60, 3003));
}

TEST_F(CharacterHandlersTest, Gestures) {
    services.names[HandlerHarness::kOtherId] = "Grey";
    // The local player's wave is printed with performer 0, another creature's with its own id,
    // which selects the other section of the text. In the last row the running timer makes the
    // step answer 500, yet the creature must still be halted.
    const HandlerRow rows[] = {
        HandlerRow("the local player waves", CreatureStart().Approach(7).Moving({1.0f, 0.0f, 2.0f}),
                   demo::kStepWave)
            .Fields({{"approach target", 0}, {"velocity x", 0.0}, {"velocity z", 0.0}, {"step timer", -0.3}})
            .Chat({{"You wave.", 0, 0}, {"\n", 0, 0}}),
        HandlerRow("another creature waves", CreatureStart().Other(16), demo::kStepWave)
            .Chat({{"Grey waves at you.", 0, HandlerHarness::kOtherId}, {"\n", 0, HandlerHarness::kOtherId}}),
        HandlerRow("while the timer runs", CreatureStart().Timer(0.2f).Moving({1.0f, 0.0f, 2.0f}),
                   demo::kStepWave)
            .Answer(500)
            .Fields({{"velocity z", 0.0}}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

TEST_F(CharacterHandlersTest, RequestBuildersFillTheMessageAndPrintTheirLines) {
    Model& model = Prepare(CreatureStart(), kWornRequest);
    // Prepare covers only the first step, and Find below has to return a step for each case, so
    // the other three are granted here.
    for (int32_t step : {kCarriedRequest, kCharactersRequest, kActiveCharacter}) {
        Grant(model, step);
    }
    // Thing 77 sits in the backpack and is not worn. That is why the carried request for 77
    // expects flag 1, while the worn request for 77 and the carried request for 78 expect 0.
    auto* sword = new Thing(*world->m_pThingPresetCache->Get(demo::kPresetSword), 77);
    model.m_Backpack.Insert(sword);
    // For the active character the flag tells whether the parameter is the model's own id: 65201
    // gives 1 and 5 gives 0. A type of -1 marks the case whose message bytes are not compared.
    const struct {
        int32_t step;
        int32_t param;
        const char* line;
        int32_t type;
        uint8_t flag;
    } cases[] = {
        {kWornRequest, 77, "Send request to 65201  \n ", 64, 0},
        {kCarriedRequest, 77, "Send request to 65201  \n ", 65, 1},
        {kCarriedRequest, 78, "Send request to 65201  \n ", 65, 0},
        {kActiveCharacter, 65201, "Send Active Character request  65201  \n ", 72, 1},
        {kActiveCharacter, 5, "Send Active Character request  65201  \n ", 72, 0},
        {kCharactersRequest, 0, "Characters request\n", -1, 0},
    };
    double now = 10.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        g_MessageBuffer.Start(0, 0, 0);
        // A nonzero target is planted for each case, so the 0 expected afterwards proves that the
        // step cleared it.
        model.m_iApproachTarget = 9;
        int32_t params[3] = {c.param, 0, 0};
        // Each case runs one unit later than the last, from 11 to 16, so the steps that appear
        // twice never execute twice at the same time.
        now += 1.0;
        testing::internal::CaptureStdout();
        EXPECT_EQ(model.m_Steps.Find(c.step)->Execute(now, params), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_EQ(model.m_iApproachTarget, 0);
        const std::vector<uint8_t>& bytes = g_MessageBuffer.Bytes();
        // The message is exactly one head long, so these builders add nothing after it.
        ASSERT_EQ(bytes.size(), static_cast<size_t>(MessageBuffer::kHeadSize));
        if (c.type >= 0) {
            EXPECT_EQ(bytes[0], c.type);
            // Only the low byte of the parameter is compared: 65201 is 0xFEB1, so 0xB1 is expected
            // here.
            EXPECT_EQ(bytes[4], static_cast<uint8_t>(c.param));
            EXPECT_EQ(bytes[8], c.flag);
        }
    }
}

} // namespace
