// The target view: its health and strength classes and texts, the description of a creature, and the
// refresh that looks at the target every 50th call.

#include "tests/screens/ComputerFixture.h"

#include "logic/MobClient.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

// Literal copies are compared rather than the tables with themselves, so any change of a letter in
// kHealthTexts or kStrengthTexts has to be repeated here.
TEST(TargetStatsTexts, TheHealthAndStrengthTextsByteForByte) {
    const char* health[] = {
        "seems to be at full strength.",
        "appears to have been in a fight recently.",
        "looks slightly injured.",
        "is injured.",
        "looks wounded.",
        "seems badly injured.",
        "appears seriously injured.",
        "is in critical condition.",
        "looks crippled.",
        "is dying.",
    };
    const char* strength[] = {
        "You don't stand a chance against it.",
        "This is going to be the fight of your life.",
        "This is going to be a tough one.",
        "It's much stronger than you.",
        "It's stronger than you.",
        "You are probably evenly-matched.",
        "With a bit of skill and luck, you should win.",
        "It's definitely a bit weaker than you.",
        "It's much weaker than you.",
        "It's no challenge at all.",
        "This will be a walk in the park.",
    };
    // Ties the copies to the class counts: a class added without its text here stops the build
    // instead of letting the loops read past the end of an array.
    static_assert(std::size(health) == kHealthClasses && std::size(strength) == kStrengthClasses);
    for (int i = 0; i < kHealthClasses; ++i) {
        EXPECT_STREQ(kHealthTexts[i], health[i]) << i;
        // At most 63 characters, so a text and its terminating zero fit 64 bytes.
        EXPECT_LT(std::strlen(kHealthTexts[i]), 64u);
    }
    for (int i = 0; i < kStrengthClasses; ++i) {
        EXPECT_STREQ(kStrengthTexts[i], strength[i]) << i;
        EXPECT_LT(std::strlen(kStrengthTexts[i]), 64u);
    }
}

// A ratio on a boundary belongs to the healthier class: 90 of 100 is still class 1 and 89 is class
// 2; 50 is class 5 and 49.9 is class 6. Above the maximum counts as full strength, and so does a
// negative current value, while exactly 0 is class 9, dying.
TEST(TargetStatsTexts, HealthClassesByTheRatio) {
    const struct {
        float current;
        float maximum;
        int expected;
    } rows[] = {
        {100.0f, 100.0f, 0},
        {120.0f, 100.0f, 0},
        {95.0f, 100.0f, 1},
        {90.0f, 100.0f, 1},
        {89.0f, 100.0f, 2},
        {50.0f, 100.0f, 5},
        {49.9f, 100.0f, 6},
        {20.0f, 100.0f, 8},
        {19.0f, 100.0f, 9},
        {0.0f, 100.0f, 9},
        {-10.0f, 100.0f, 0},
        // No maximum: no ratio, full strength (no NaN falling through every rule).
        {0.0f, 0.0f, 0},
        {50.0f, 0.0f, 0},
        {50.0f, -10.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 100.0f, 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(healthClass(row.current, row.maximum), row.expected)
            << row.current << " of " << row.maximum;
    }
}

// The difference is the first level minus the second, so a higher class means an easier fight. The
// "evenly-matched" class 5 is lopsided: it takes in -0.5 but ends before 1.0. The rows sit on both
// sides of such limits, as a changed comparison would show only there.
TEST(TargetStatsTexts, StrengthClassesByTheLevelDifference) {
    const struct {
        float difference;
        int expected;
    } rows[] = {
        {-31.0f, 0}, {-30.0f, 0}, {-20.01f, 1}, {-20.0f, 1}, {-10.0f, 2}, {-5.0f, 3},
        {-0.51f, 4}, {-0.5f, 5},  {0.99f, 5},   {1.0f, 6},   {2.0f, 7},   {4.99f, 8},
        {5.0f, 9},   {9.99f, 9},  {10.0f, 10},  {40.0f, 10},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(strengthClass(20.0f + row.difference, 20.0f), row.expected) << row.difference;
    }
}

TEST(TargetStatsTexts, ADescriptionNamesTheCreatureOrSomebody) {
    // The health class comes before the strength class; the next two calls use unequal classes, so
    // swapped arguments would show.
    EXPECT_EQ(targetDescription("Wolf", 5, 5), "Wolf seems badly injured. You are probably evenly-matched.");
    EXPECT_EQ(targetDescription("", 0, 10),
              "Somebody seems to be at full strength. This will be a walk in the park.");
    EXPECT_EQ(targetDescription(nullptr, 9, 0), "Somebody is dying. You don't stand a chance against it.");
    // A 400-letter name alone overfills the description, which is cut to 255 characters; neither
    // class text is reached.
    EXPECT_EQ(targetDescription(std::string(400, 'n').c_str(), 0, 0).size(), 255u);
}

// Each test drives its own view by calling Refresh itself, so the countdown moves by known steps.
// If entering the world fails, SetUp returns with the view still null, and GoogleTest then skips
// the test body.
class TargetStatsViewTest : public ComputerTest {
protected:
    void SetUp() override {
        ComputerTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(enterWorldWithCreatures());
        // A view of its own: the computer screen's refreshes its own every frame.
        view = new CTargetStatsView("Target", FRect{100, 100, 395, 205}, device, nullptr, nullptr);
        ui->AddWindow(view);
    }
    // Refreshes until the one that looks at the target (the view's countdown reaches 0).
    void refreshOnce() {
        // Stops at 1 because the next call is the one that looks, and that call sets the countdown
        // back to kRefreshEvery: a loop waiting to see 0 would not end.
        while (view->GetCountdown() > 1) {
            view->Refresh();
        }
        view->Refresh();
    }
    CTargetStatsView* view = nullptr;
};

// Health 10 of 50 is a ratio of 0.2, class 8; the player's level 8 less the wolf's 3 is 5, class
// 9. The two log lines carry these same numbers, the ratio and the level difference.
TEST_F(TargetStatsViewTest, DescribesACreatureByItsHealthAndLevel) {
    Model* wolf = creature(5001);
    wolf->m_Health.fCurrent = 10.0f;
    wolf->m_Health.maximum.fTotal = 50.0f;
    wolf->m_Level.fTotal = 3.0f;
    g_pPlayer->m_Level.fTotal = 8.0f;
    view->DescribeStrength(wolf);
    EXPECT_EQ(view->GetTarget(), 5001);
    EXPECT_EQ(view->GetHealthClass(), 8);
    EXPECT_EQ(view->GetStrengthClass(), 9);
    EXPECT_STREQ(view->GetDescription(), "Wolf looks crippled. It's no challenge at all.");
    ASSERT_TRUE(view->GetKeptName().has_value());
    EXPECT_EQ(*view->GetKeptName(), "Wolf");
    const std::string log = debugLog();
    EXPECT_NE(log.find("Health 0.20\n"), std::string::npos);
    EXPECT_NE(log.find("Exp 5.00\n"), std::string::npos);
    // A known character by its stored name.
    view->DescribeStrength(creature(4101));
    // Only the beginning is compared, since the rest depends on this character's health and level.
    EXPECT_EQ(std::string(view->GetDescription()).rfind("Arvel ", 0), 0u) << view->GetDescription();
}

TEST_F(TargetStatsViewTest, AnUnchangedCreatureLeavesTheDescriptionAsItIs) {
    Model* wolf = creature(5001);
    view->DescribeStrength(wolf);
    // A marker the view would not write itself: if it survives the next call, the text was not
    // rebuilt.
    view->SetDescription("kept");
    view->DescribeStrength(wolf);
    EXPECT_STREQ(view->GetDescription(), "kept");
    // A new health class describes it again.
    wolf->m_Health.fCurrent = wolf->m_Health.Maximum() * 0.45f;
    // At 0.45 the ratio is below class 5's limit of 0.5, so the class differs from the one
    // described first as long as the wolf started healthier.
    view->DescribeStrength(wolf);
    EXPECT_STRNE(view->GetDescription(), "kept");
}

TEST_F(TargetStatsViewTest, TheRefreshLooksEveryFiftiethCall) {
    view->DescribeStrength(creature(5001));
    // Hidden first, so that only the call that looks can make the view visible: the 49 before it
    // must leave it hidden.
    view->Show(false, false, CinWnd::kNow);
    for (int i = 1; i < CTargetStatsView::kRefreshEvery; ++i) {
        view->Refresh();
        EXPECT_FALSE(view->IsVisible()) << i;
    }
    view->Refresh();
    EXPECT_TRUE(view->IsVisible());
    EXPECT_EQ(view->GetCountdown(), CTargetStatsView::kRefreshEvery);
    // Without a target the view fades out.
    view->ClearTarget();
    EXPECT_EQ(view->GetTarget(), -1);
    refreshOnce();
    EXPECT_FALSE(view->IsVisible());
}

// The two cases differ in what they clear. "No target" is 0 in the player's m_iTargetId but -1 in
// the view.
TEST_F(TargetStatsViewTest, ADeadTargetDropsTheSelectionAVanishedOneOnlyHides) {
    Model* wolf = creature(5001);
    g_pPlayer->m_iTargetId = 5001;
    view->DescribeStrength(wolf);
    view->Show(true, false, CinWnd::kNow);
    wolf->m_bAlive = 0;
    refreshOnce();
    EXPECT_FALSE(view->IsVisible());
    EXPECT_EQ(g_pPlayer->m_iTargetId, 0);
    EXPECT_EQ(view->GetTarget(), -1);
    // A target that left the creatures: hidden, its id kept.
    wolf->m_bAlive = 1;
    // The death above cleared both the selection and the view's target, so both are set again
    // before the second case.
    g_pPlayer->m_iTargetId = 5001;
    view->DescribeStrength(wolf);
    view->Show(true, false, CinWnd::kNow);
    // Built here and not entered among the world's creatures, so looking up its id 9999 finds
    // nothing.
    MobClient gone(g_pPlayerLogic);
    gone.m_iId = 9999;
    // Describing it moves the view to 9999 while the player still has 5001 selected; the different
    // ids show that each is left alone.
    view->DescribeStrength(&gone);
    refreshOnce();
    EXPECT_FALSE(view->IsVisible());
    EXPECT_EQ(view->GetTarget(), 9999);
    EXPECT_EQ(g_pPlayer->m_iTargetId, 5001);
}

// Health 1 of 1 gives class 0, and equal levels give a difference of 0, class 5.
TEST_F(TargetStatsViewTest, ACreatureWithoutANameIsSomebody) {
    MobClient nameless(g_pPlayerLogic);
    nameless.m_iId = 9998;
    nameless.m_Health.fCurrent = 1.0f;
    nameless.m_Health.maximum.fTotal = 1.0f;
    nameless.m_Level.fTotal = g_pPlayer->m_Level.fTotal;
    view->DescribeStrength(&nameless);
    EXPECT_STREQ(view->GetDescription(),
                 "Somebody seems to be at full strength. You are probably evenly-matched.");
    // The kept name is present but empty: "Somebody" goes into the description only. The check
    // comes first because reading an empty optional is undefined.
    ASSERT_TRUE(view->GetKeptName().has_value());
    EXPECT_EQ(*view->GetKeptName(), "");
}

} // namespace
