// Dangerous ground: damage by level and resistance, the hazard texts with their countdown and byte-exact
// wording, the fire of a body that dies on hot ground, and faces kept across segment unloads.

#include "world/DangerousGround.h"
#include "tests/world/FakeBody.h"
#include "tests/world/GameMapTestDevice.h"

#include <string>
#include <vector>

using testing::HasSubstr;

namespace {

// Applies hazard flags to a fake body and checks health, shown texts, log lines and started fires.
// A face's flags give both the damage and the text codes; a code's high digit is the kind (1
// radiation, 2 gas, 3 heat) and its low digit the level. Texts pass through a global sink into a
// list, while the body itself carries the last code and the countdown that hold back repeats. Fire
// depends on the body's kept ground face, which has to be set before the damage is applied. The
// last test uses a real map to show when such a kept face stops being valid.
struct SentText {
    std::string text;
    int style;
    int value;
};
// The sink is a plain function without a context argument, so the list it fills is global and is
// cleared before each test.
std::vector<SentText> g_Sent;

void recordText(const char* text, int style, int value) {
    // The text is copied into a string here, so the list does not depend on how long the caller's
    // pointer lives.
    g_Sent.push_back({text, style, value});
}

// A face with the given flags over fixed corners (only its flags matter to the hazards).
class FaceFixture {
public:
    explicit FaceFixture(uint32_t flags) { face.Set(&a, &b, &c, flags); }
    // The corners are members because the face is given their addresses, which have to last as
    // long as the face does.
    EMFVec3 a{0, 0, 0}, b{0, 0, 1}, c{1, 0, 0};
    CollisionFace face;
};

class DangerousGroundTest : public GameMapTest {
protected:
    void SetUp() override {
        GameMapTest::SetUp();
        g_Sent.clear();
        setHazardTextSink(recordText);
        // The body begins with the code of gas level 1, so a different code counts as new and
        // shows at once.
        body.m_iHazardTextCode = 0x21;
    }
    void TearDown() override {
        // The sink is global, so it is taken out before the map fixture goes down.
        setHazardTextSink(nullptr);
        GameMapTest::TearDown();
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const SentText& sent : g_Sent) {
            texts.push_back(sent.text);
        }
        return texts;
    }

    FakeBody body;
};

TEST_F(DangerousGroundTest, DamageByLevelAndResistance) {
    struct Case {
        const char* name;
        uint32_t flags;
        int resistance;
        float value;
        float cost;
        std::vector<int32_t> codes;
    };
    // Within a kind the higher flag bit is the lower level: heat 1 is 0x10000000 and heat 3 is
    // 0x04000000. Costs of several bits add up: 0.25 for heat 1 and 2.0 for heat 3 make the 2.25
    // of the first row.
    const Case cases[] = {
        {"heat 1 and 3, fire resistance 0",
         0x10000000u | 0x04000000u,
         MovingBody::kFireResistance,
         0.0f,
         2.25f,
         {0x31, 0x33}},
        {"heat 2, fire resistance 2", 0x08000000u, MovingBody::kFireResistance, 2.0f, 0.25f, {0x32}},
        {"gas 2, poison resistance 8", 0x01000000u, MovingBody::kPoisonResistance, 8.0f, 0.1f, {0x22}},
        {"gas 3, poison resistance 0", 0x00800000u, MovingBody::kPoisonResistance, 0.0f, 2.0f, {0x23}},
        {"radiation 1, radiation resistance 0",
         0x00400000u,
         MovingBody::kRadiationResistance,
         0.0f,
         0.25f,
         {0x11}},
        {"radiation 3, fire resistance does not help",
         0x00100000u,
         MovingBody::kFireResistance,
         100.0f,
         2.0f,
         {0x13}},
        {"no hazard", 0, MovingBody::kFireResistance, 0.0f, 0.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new body for each case brings back full health and drops the resistance set by the
        // case before.
        body = FakeBody{};
        body.m_iHazardTextCode = 0x21 + 0x100; // a code no hazard gives
        body.resistances[c.resistance] = c.value;
        FaceFixture face(c.flags);
        // Three applications show that the damage repeats although the text may not: the first row
        // leaves 97.75, 95.5 and 93.25.
        for (int application = 1; application <= 3; ++application) {
            g_Sent.clear();
            Grid().ApplyDangerousFace(body, face.face);
            EXPECT_NEAR(body.health, 100.0f - c.cost * static_cast<float>(application), 1e-4f);
            std::vector<std::string> expected;
            // One bit shows its text once in a countdown; several alternate and show every time.
            if (c.codes.size() > 1 || application == 1) {
                for (int32_t code : c.codes) {
                    // The texts are expected in the order of the codes, with the lower level
                    // first.
                    expected.push_back(hazardText(code, 0));
                }
            }
            EXPECT_EQ(Texts(), expected) << application;
        }
    }
}

TEST_F(DangerousGroundTest, OnlyTheLocalPlayerReadsTheTexts) {
    body.local = false;
    FaceFixture face(0x10000000u);
    Grid().ApplyDangerousFace(body, face.face);
    // The damage of 0.25 still applies to a body that is not local; just the text and its
    // bookkeeping are skipped.
    EXPECT_NEAR(body.health, 99.75f, 1e-5f);
    EXPECT_TRUE(g_Sent.empty());
    EXPECT_EQ(body.m_iHazardTextCode, 0x21) << "nothing changes for another creature";
}

TEST_F(DangerousGroundTest, TheSameTextShowsAtCalls1And103And205) {
    std::vector<int> shown;
    // Showing the text sets the countdown to 100. The 101 calls from 2 to 102 take it down to -1,
    // and call 103 finds it run out, so the text comes back every 102 calls.
    for (int call = 1; call <= 300; ++call) {
        if (dangerousGroundText(0x31, body)) {
            shown.push_back(call);
            EXPECT_EQ(g_Sent.back().style, 13);
            EXPECT_EQ(g_Sent.back().value, 0);
        }
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 103, 205}));
    EXPECT_EQ(g_Sent.size(), 3u);
}

TEST_F(DangerousGroundTest, AllClearTexts) {
    struct Case {
        int32_t last;
        const char* text; // null: nothing shown
    };
    // The all-clear goes by the kind in the last code, here heat 3x, gas 2x and radiation 1x. 0x45
    // and 0x7 have no such kind, so they are cleared without a text.
    const Case cases[] = {
        {0x31, "The flesh on your feet will be tender for days, but the ground is cold - you're safe.\n"},
        {0x22,
         "The air is fresher. It's easier to breathe ... your lungs still burn, your chest still hurts, but "
         "the nausea is passing.\n"},
        {0x13,
         "Your head is pounding, but the feeling that was creeping through you is gone. You're safe.\n"},
        {0x45, nullptr},
        {0x7, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        g_Sent.clear();
        body.m_iHazardTextCode = c.last;
        // A countdown of 50 is still running, yet the all-clear shows at once and sets it back to
        // 100.
        body.m_iHazardTextCountdown = 50;
        testing::internal::CaptureStderr();
        EXPECT_EQ(dangerousGroundText(0, body), c.text ? 1 : 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the all-clear is no dangerous face";
        // Both branches build a whole vector, so a null text is never turned into a string.
        EXPECT_EQ(Texts(), c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{});
        EXPECT_EQ(body.m_iHazardTextCode, 0);
        EXPECT_EQ(body.m_iHazardTextCountdown, 100);
    }
    // The last code 0 with the countdown run out: nothing, and the countdown starts again.
    body.m_iHazardTextCountdown = -1;
    g_Sent.clear();
    EXPECT_EQ(dangerousGroundText(0, body), 0);
    EXPECT_TRUE(g_Sent.empty());
    EXPECT_EQ(body.m_iHazardTextCountdown, 100);
}

TEST_F(DangerousGroundTest, CodesOutsideTheTableLogButShowNothing) {
    // Each code misses the table in its own way: level 5, kind 4, level 0, and a value above one
    // byte. The low byte of 0x131 is 0x31, so cutting the code down to a byte would wrongly find a
    // heat text.
    for (int32_t code : {0x15, 0x40, 0x30, 0x131}) {
        g_Sent.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(dangerousGroundText(code, body), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Dangerous Face\n");
        EXPECT_TRUE(g_Sent.empty());
        // A code without a text is still remembered and restarts the countdown, just as one with a
        // text does.
        EXPECT_EQ(body.m_iHazardTextCode, code);
        EXPECT_EQ(body.m_iHazardTextCountdown, 100);
    }
}

TEST_F(DangerousGroundTest, TheTextsAreTheGameBytes) {
    testing::internal::CaptureStderr();
    dangerousGroundText(0x12, body);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Dangerous Face\n");
    // The size is asserted because the next check indexes the first entry.
    ASSERT_EQ(g_Sent.size(), 1u);
    // The spelling is part of the expected bytes, so correcting a word on one side breaks the
    // match. A hex escape takes in all hex digits after it; \xE5 ends here because s is not one.
    EXPECT_EQ(g_Sent[0].text,
              "There's something seriously wrong - you feel naseous, your headache has gotten "
              "worse - you feel really weak. What\xE5s affecting you?\n");
    // hazardText gives a C string; wrapping it compares the characters and not the addresses.
    EXPECT_EQ(std::string(hazardText(0x23, 0)),
              "Waves of nausea coming faster and fatser...gas - you\xE5ve been "
              "poisoned...dizzy...got to...scape...no air...oxy...\n");
    EXPECT_EQ(std::string(hazardText(0x31, 0)),
              "OWW!! That ground is hot! Feels like active cookplate steel.\n");
    EXPECT_EQ(std::string(hazardText(0x24, 0)),
              "You fall to the ground, suffocated by the poisonous air...\n");
    EXPECT_EQ(std::string(hazardText(0x14, 0)),
              "You're dead - you couldn't get away from the rad source in time...\n");
    EXPECT_EQ(std::string(hazardText(0x34, 0)),
              "The heat overcame you. Your body falls, sizzling, to the burning ground.\n");
}

TEST_F(DangerousGroundTest, WithoutASinkTheTextsGoToTheDebugOutput) {
    setHazardTextSink(nullptr);
    testing::internal::CaptureStderr();
    // The assignment replaces the fixture's body, whose last code is already 0x21, so that this
    // text counts as new.
    dangerousGroundText(0x21, body = FakeBody{});
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "Dangerous Face\nYou suddenly realize that the air is very dense here...hard to draw breath. Makes "
        "you feel...tired.\n");
}

TEST_F(DangerousGroundTest, DeathOnHeatBurnsAndOnGasDoesNot) {
    // Level 3 costs 2 at no resistance, so a body with health 1 ends at -1 on either face.
    FaceFixture hot(0x04000000u);
    FaceFixture gas(0x00800000u);
    body.health = 1.0f;
    body.fireEffects = 2;
    // setDangerousFaceFX receives the body alone, so it learns about the ground from this kept
    // face.
    body.m_pGroundFace = &gas.face;
    Grid().ApplyDangerousFace(body, gas.face);
    EXPECT_LT(body.health, 0.0f);
    EXPECT_TRUE(body.fireStarts.empty());

    body.health = 1.0f;
    body.m_pGroundFace = &hot.face;
    testing::internal::CaptureStderr();
    Grid().ApplyDangerousFace(body, hot.face);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("Set FX \nSet FX \n"));
    // The body has two fire effects, so there are two starts, each with 10000, and two log lines.
    EXPECT_EQ(body.fireStarts, (std::vector<uint32_t>{10000, 10000}));

    // Alive on hot ground: no fire; without an effect list: nothing.
    body.fireStarts.clear();
    body.health = 100.0f;
    Grid().ApplyDangerousFace(body, hot.face);
    EXPECT_TRUE(body.fireStarts.empty());
    body.hasEffects = false;
    testing::internal::CaptureStderr();
    setDangerousFaceFX(body);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(DangerousGroundTest, AFaceKeptBeforeAnUnloadIsNotUsed) {
    EMFSegmentBuilder builder(0, 2);
    // The hot floor lies in segment 0 of two, so segment 1 can be unloaded while the floor stays
    // in memory.
    builder.Floor(1, 1, 24, 24, 0.0f, EMF_FACE_SOLID | 0x04000000u);
    ASSERT_EQ(OpenFiles(builtMapFiles(2, 1, {builder})), EMF_OK) << m_Log;
    LoadAll();
    EMFVec3 out{};
    const float dims[2] = {0.5f, 0.5f};
    // The small downward part of the move brings the body onto the floor, and that contact fills
    // the kept ground face.
    Grid().MoveObject(body, {10, 0, 10}, {0.05f, -0.02f, 0}, out, dims);
    const CollisionFace* ground = body.m_pGroundFace.Get();
    ASSERT_NE(ground, nullptr);
    EXPECT_TRUE(ground->flags & 0x04000000u);
    CEMFSegment* segment = m_Map.m_SegmentTable[1];
    ASSERT_EQ(m_Map.UnloadSegment(segment), EMF_OK);
    // A kept face is dropped after the unload of a segment it does not belong to; it does not
    // track which segment its face came from.
    EXPECT_EQ(body.m_pGroundFace.Get(), nullptr) << "another segment went: the face may be gone too";
    // The body is dead and last stood on heat, but with the kept face null no fire starts.
    body.health = -1.0f;
    setDangerousFaceFX(body);
    EXPECT_TRUE(body.fireStarts.empty());
    KeptFace fresh;
    // Keeping the same face again after the unload makes it valid: what counts is when it was
    // kept. The raw pointer still holds because its own segment stayed loaded.
    fresh = ground;
    EXPECT_EQ(fresh.Get(), ground);
}

} // namespace
