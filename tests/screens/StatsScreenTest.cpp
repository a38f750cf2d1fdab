// The statistics screen of character creation: its texts from the start parameters and the model, the
// bars, the +/- buttons against the start parameters' budget, the height classes, Finish with and
// without points left, and the descriptions of the rows' labels.

#include "tests/screens/CreationFixture.h"

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/InputStep.h"
#include "logic/Model.h"
#include "net/PlayerLogic.h"
#include "ui/DescriptionTexts.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

#include <string>

namespace {

using Pair = CCustomizeStatsModule::Pair;
using Sign = CCustomizeStatsModule::Sign;

class StatsScreenTest : public CreationScreenTest {
protected:
    static std::string text(const CStaticText* label) { return label ? label->GetText() : "(none)"; }
    std::string frameTitle() const {
        char title[128] = {};
        stats->GetFrame()->GetTitle(title, sizeof title);
        return title;
    }
    void press(int row, Pair pair, Sign sign) { click(stats->GetButton(row, pair, sign)); }
};

std::string bar(int own, int added) {
    return "[" + std::string(static_cast<size_t>(own), '|') + std::string(static_cast<size_t>(added), '!') +
           std::string(static_cast<size_t>(30 - own - added), '.') + "]";
}

TEST(StatsBar, CellsOfTheValueAndOfItsAddedPart) {
    const struct {
        float value, added;
        std::string text;
    } cases[] = {
        {0.0f, 0.0f, bar(0, 0)},     {160.0f, 0.0f, bar(30, 0)}, {150.0f, 0.0f, bar(30, 0)},
        {30.0f, 30.0f, bar(0, 6)},   {45.0f, 15.0f, bar(6, 3)},  {30.0f, 0.0f, bar(6, 0)},
        {160.0f, 20.0f, bar(28, 2)}, {-5.0f, 0.0f, bar(0, 0)},   {30.0f, -10.0f, bar(0, 0)},
        {10.0f, 20.0f, bar(0, 2)},   {4.0f, 0.0f, bar(0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CCustomizeStatsModule::BarText(c.value, c.added), c.text) << c.value << " " << c.added;
    }
}

// The texts from a start-parameter object of chosen points and a model of chosen values.
TEST_F(StatsScreenTest, RefreshShowsTheStartParametersAndTheModel) {
    ASSERT_NO_FATAL_FAILURE(reachNameScreen());
    EXPECT_EQ(text(stats->GetValue(9)), "***") << "the screen shows its values once refreshed";
    type("Rowan");
    click("Next");
    settle();
    CStartRaceParameters chosen;
    chosen.fAttributePointsLeft = 7.0f;
    chosen.fWeightPointsLeft = 25.0f;
    CStartRaceParameters* loaded = g_pStartRaceParameters;
    g_pStartRaceParameters = &chosen;
    const float weights[7] = {0.0f, 160.0f, 30.0f, 75.0f, 150.0f, 45.0f, 1.0f};
    for (int i = 0; i < 7; ++i) {
        g_pPlayer->m_aAttributes[i].fTotal = 5.0f + 2.0f * static_cast<float>(i);
        g_pPlayer->m_aAttributeExperience[i].weight.fTotal = weights[i];
    }
    g_pPlayer->m_PhysicalFatigue.maximum.fTotal = 42.0f;
    g_pPlayer->m_MentalFatigue.maximum.fTotal = 37.4f;
    g_pPlayer->m_Load.fTotal = 120.0f;
    g_pPlayer->m_Health.maximum.fTotal = 55.6f;
    g_pPlayer->m_fHeightFactor = 2.0f;
    std::snprintf(g_pPlayer->m_szTitle, sizeof g_pPlayer->m_szTitle, "%s", "the Bold");
    stats->Refresh();
    const char* values[7] = {" 5+0", " 7+0", " 9+0", "11+0", "13+0", "15+0", "17+0"};
    const std::string bars[7] = {bar(0, 0),  bar(30, 0), bar(6, 0), bar(15, 0),
                                 bar(30, 0), bar(9, 0),  bar(0, 0)};
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(text(stats->GetValue(row)), values[row]) << row;
        EXPECT_EQ(text(stats->GetBar(row)), bars[row]) << row;
    }
    EXPECT_EQ(text(stats->GetBar(CCustomizeStatsModule::kHeightRow)), "");
    EXPECT_EQ(stats->GetValue(CCustomizeStatsModule::kHeightRow), nullptr);
    EXPECT_EQ(text(stats->GetHeightText()), "- normal -");
    EXPECT_EQ(g_pPlayer->m_fHeightFactor, 1.0f);
    const char* pools[4] = {"42", "37", "120", "56"};
    for (int row = 8; row < 12; ++row) {
        EXPECT_EQ(text(stats->GetValue(row)), pools[row - 8]) << row;
    }
    EXPECT_EQ(text(stats->GetHeader(0)), "Stat points to deal:   7");
    EXPECT_EQ(text(stats->GetHeader(1)), "Exp percents to deal:  25");
    EXPECT_EQ(frameTitle(), "Rowan the Bold: Statistics");
    g_pStartRaceParameters = loaded;
}

// The start parameters decide each change (the demo's Hirudon: 10 stat points, 30 experience percents,
// an experience taking at most a third of them before its next +10); the screen counts what they took,
// never below 0, and says in its description box why a change was refused.
TEST_F(StatsScreenTest, TheButtonsAskTheStartParameters) {
    ASSERT_NO_FATAL_FAILURE(reachStatsScreen());
    ASSERT_EQ(g_pPlayer->m_iType, 0);
    struct Step {
        int row;
        Pair pair;
        Sign sign;
        int parameter;
        float value;
        float added;
        const char* why; // the description's refusal, or none when the change was made
    };
    using S = CCustomizeStatsModule;
    const char* const nothingDealt = "Nothing was dealt there to take back.";
    const Step steps[] = {
        {0, S::kAttributePair, S::kMinus, 0, 14.0f, 0.0f, nothingDealt},
        {0, S::kAttributePair, S::kPlus, 0, 15.0f, 1.0f, nullptr},
        {0, S::kAttributePair, S::kPlus, 0, 16.0f, 2.0f, nullptr},
        {0, S::kAttributePair, S::kMinus, 0, 15.0f, 1.0f, nullptr},
        {0, S::kExperiencePair, S::kPlus, 7, 30.0f, 10.0f, nullptr},
        {0, S::kExperiencePair, S::kPlus, 7, 40.0f, 20.0f, nullptr},
        {0, S::kExperiencePair, S::kPlus, 7, 40.0f, 20.0f,
         "This attribute takes no more experience percents."},
        {0, S::kExperiencePair, S::kMinus, 7, 30.0f, 10.0f, nullptr},
        {6, S::kExperiencePair, S::kMinus, 13, 10.0f, 0.0f, nothingDealt},
    };
    // A refusal shows until a change is made, which puts back what the box showed before.
    const char* const shown = "Default stats description";
    CEditBox* description = stats->GetDescriptionBox();
    for (const Step& step : steps) {
        SCOPED_TRACE("parameter " + std::to_string(step.parameter) + " to " + std::to_string(step.value));
        press(step.row, step.pair, step.sign);
        EXPECT_EQ(g_pStartRaceParameters->Get(step.parameter), step.value);
        EXPECT_EQ(stats->GetAdded(step.parameter), step.added);
        EXPECT_EQ(textOf(description), step.why ? step.why : shown);
    }
    EXPECT_FALSE(start->GetErrorWindow()->IsVisible());
    // The last 20 experience percents on Dexterity and Condition; a third attribute's +10 is refused
    // for the empty pool; both given back.
    ASSERT_EQ(g_pStartRaceParameters->fWeightPointsLeft, 20.0f);
    const float condition = g_pStartRaceParameters->Get(9);
    press(1, S::kExperiencePair, S::kPlus);
    press(2, S::kExperiencePair, S::kPlus);
    EXPECT_EQ(g_pStartRaceParameters->fWeightPointsLeft, 0.0f);
    EXPECT_EQ(textOf(description), shown);
    const float perception = g_pStartRaceParameters->Get(10);
    press(3, S::kExperiencePair, S::kPlus);
    EXPECT_EQ(g_pStartRaceParameters->Get(10), perception);
    EXPECT_EQ(textOf(description), "No experience percents left to deal.");
    press(2, S::kExperiencePair, S::kMinus);
    press(1, S::kExperiencePair, S::kMinus);
    EXPECT_EQ(g_pStartRaceParameters->Get(9), condition);
    EXPECT_EQ(g_pStartRaceParameters->fWeightPointsLeft, 20.0f);
    // A change the screen did not make may be taken back: the parameter changes, the added points stay 0.
    g_pStartRaceParameters->Adjust(1, 3.0f);
    press(1, S::kAttributePair, S::kMinus);
    EXPECT_EQ(g_pStartRaceParameters->Get(1), 11.0f);
    EXPECT_EQ(stats->GetAdded(1), 0.0f);
    // The last seven stat points on Condition; the eighth is refused.
    ASSERT_EQ(g_pStartRaceParameters->fAttributePointsLeft, 7.0f);
    for (int i = 0; i < 7; ++i) {
        press(2, S::kAttributePair, S::kPlus);
    }
    EXPECT_EQ(textOf(description), shown);
    press(2, S::kAttributePair, S::kPlus);
    EXPECT_EQ(textOf(description), "No stat points left to deal.");
    EXPECT_EQ(g_pStartRaceParameters->Get(2), 20.0f);
    EXPECT_EQ(stats->GetAdded(2), 7.0f);
    EXPECT_EQ(text(stats->GetValue(0)), "14+1");
    EXPECT_EQ(text(stats->GetValue(1)), "11+0");
    EXPECT_EQ(text(stats->GetValue(2)), "13+7");
    EXPECT_EQ(text(stats->GetBar(0)), bar(4, 2));
    EXPECT_EQ(text(stats->GetHeader(0)), "Stat points to deal:   0");
    EXPECT_EQ(text(stats->GetHeader(1)), "Exp percents to deal:  20");
    // Leaving and coming back keeps the added points; a new creation forgets them.
    click("Back");
    settle();
    click("Next");
    settle();
    EXPECT_EQ(stats->GetAdded(2), 7.0f);
    EXPECT_EQ(text(stats->GetValue(2)), "13+7");
    customize->reset();
    for (int parameter = 0; parameter < CStartRaceParameters::kParameters; ++parameter) {
        EXPECT_EQ(stats->GetAdded(parameter), 0.0f) << parameter;
    }
}

TEST_F(StatsScreenTest, TheHeightClassStaysWithinItsThree) {
    ASSERT_NO_FATAL_FAILURE(reachStatsScreen());
    using S = CCustomizeStatsModule;
    const struct {
        Sign sign;
        int heightClass;
        const char* text;
        float factor;
    } steps[] = {
        {S::kPlus, 2, "    - high -", 1.1f},  {S::kPlus, 2, "    - high -", 1.1f},
        {S::kMinus, 1, "- normal -", 1.0f},   {S::kMinus, 0, "     - low -", 0.9f},
        {S::kMinus, 0, "     - low -", 0.9f}, {S::kPlus, 1, "- normal -", 1.0f},
    };
    for (const auto& step : steps) {
        press(S::kHeightRow, S::kAttributePair, step.sign);
        EXPECT_EQ(stats->GetHeightClass(), step.heightClass);
        EXPECT_EQ(text(stats->GetHeightText()), step.text);
        EXPECT_EQ(g_pPlayer->m_fHeightFactor, step.factor);
    }
    EXPECT_EQ(stats->GetButton(S::kHeightRow, S::kExperiencePair, S::kPlus), nullptr);
    press(S::kHeightRow, S::kAttributePair, S::kMinus);
    customize->reset();
    EXPECT_EQ(stats->GetHeightClass(), S::kNormalHeight);
}

// Finish with points left shows the name screen's error window and stays; with none it asks for the
// chosen slot's character to be stored (0 for the free slot) and the choice shows.
TEST_F(StatsScreenTest, FinishOnceEveryPointIsDealt) {
    ASSERT_NO_FATAL_FAILURE(reachStatsScreen());
    click("Finish");
    CTextButton* error = start->GetErrorWindow();
    EXPECT_TRUE(error->IsVisible());
    char shown[64] = {};
    error->GetText(shown, sizeof shown);
    EXPECT_STREQ(shown, "There are still points to deal !!!");
    EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kStatsScreen);
    EXPECT_EQ(g_iPendingAction, 0);
    frameFor(3100, 100);
    EXPECT_FALSE(error->IsVisible());
    g_pStartRaceParameters->fAttributePointsLeft = 0.0f;
    g_pStartRaceParameters->fWeightPointsLeft = 0.0f;
    click("Finish");
    EXPECT_FALSE(error->IsVisible());
    EXPECT_EQ(g_iPendingAction, CChooseCharacterModule::kStoreAction);
    EXPECT_EQ(g_aPendingActionParams[0], 0);
    EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kChoiceScreen);
    g_iPendingAction = 0;
    settle();
    EXPECT_FALSE(stats->GetRootWindow()->IsVisible());
}

// A row's label shows its description from "ui\statsdescription.txt" (the text after the code, its
// blank included); the height has none; a code the file lacks leaves the box empty.
TEST_F(StatsScreenTest, TheLabelsShowTheirDescriptions) {
    ASSERT_NO_FATAL_FAILURE(reachStatsScreen());
    EXPECT_EQ(textOf(stats->GetDescriptionBox()), "Default stats description");
    const struct {
        int row;
        const char* label;
        const char* code;
        const char* begins;
    } rows[] = {
        {0, "Strength", "#STR", " Strength:"},
        {1, "Dexterity", "#DEX", " Dexterity:"},
        {2, "Condition", "#CON", " Condition:"},
        {3, "Percpeption", "#PER", " Perception:"},
        {4, "Intellect", "#INT", " Intellect:"},
        {5, "Will", "#WIL", " Will:"},
        {6, "Charisma", "#CHA", " Charisma:"},
        {8, "Phisical Fatigue", "#PHY", " Physical fatigue:"},
        {9, "Mental Fatigue", "#MEN", " Mental fatigue:"},
        {10, "Load", "#LOA", " Load:"},
        {11, "Health", "#HEA", " Health:"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(text(stats->GetLabel(row.row)), row.label);
        click(stats->GetLabel(row.row));
        std::string description;
        ASSERT_TRUE(findStatDescription(row.code, &description));
        EXPECT_EQ(textOf(stats->GetDescriptionBox()), description);
        EXPECT_EQ(description.rfind(row.begins, 0), 0u) << description;
    }
    EXPECT_EQ(text(stats->GetLabel(CCustomizeStatsModule::kHeightRow)), "Height");
    click(stats->GetLabel(CCustomizeStatsModule::kHeightRow));
    EXPECT_EQ(textOf(stats->GetDescriptionBox()).rfind(" Health:", 0), 0u);
    // A file that only knows "#STR".
    const std::string path = dir.path("strength.dat");
    {
        CArchiveFile writer;
        ASSERT_TRUE(writer.Create(path.c_str(), 0));
        const char only[] = "#STR Strength alone.\n";
        ASSERT_GE(writer.Append("ui\\statsdescription.txt", only, sizeof only - 1), 0);
        ASSERT_TRUE(writer.Finish());
    }
    CArchiveFile strength;
    ASSERT_EQ(strength.Open(path.c_str()), 1);
    CArchiveFile* game = g_pGameArchive;
    g_pGameArchive = &strength;
    click(stats->GetLabel(0));
    EXPECT_EQ(textOf(stats->GetDescriptionBox()), " Strength alone.");
    click(stats->GetLabel(1));
    EXPECT_EQ(textOf(stats->GetDescriptionBox()), "");
    g_pGameArchive = game;
}

// A label's description, a refused "-" in its place, then a "+" made: the label's description again.
TEST_F(StatsScreenTest, AChangeMadeAfterARefusalPutsTheDescriptionBack) {
    ASSERT_NO_FATAL_FAILURE(reachStatsScreen());
    click(stats->GetLabel(0));
    std::string strength;
    ASSERT_TRUE(findStatDescription("#STR", &strength));
    CEditBox* description = stats->GetDescriptionBox();
    ASSERT_EQ(textOf(description), strength);
    press(1, CCustomizeStatsModule::kAttributePair, CCustomizeStatsModule::kMinus);
    EXPECT_EQ(textOf(description), "Nothing was dealt there to take back.");
    press(1, CCustomizeStatsModule::kAttributePair, CCustomizeStatsModule::kPlus);
    EXPECT_EQ(stats->GetAdded(1), 1.0f);
    EXPECT_EQ(textOf(description), strength);
}

// The name screen's refusal, then a name and Next: the error window goes with the name screen at once
// (fading, it lay over the statistics rows and took their clicks), so the "+" under it counts in the
// first frame. Finish's refusal goes with the statistics screen when Back is clicked.
TEST_F(StatsScreenTest, TheErrorWindowGoesWithTheScreenLeft) {
    ASSERT_NO_FATAL_FAILURE(reachNameScreen());
    CTextButton* error = start->GetErrorWindow();
    click("Next");
    ASSERT_TRUE(error->IsVisible());
    frameFor(600);
    type("Rowan");
    click("Next");
    ASSERT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kStatsScreen);
    EXPECT_FALSE(error->IsVisible() || error->IsFading());
    CTextButton* plus =
        stats->GetButton(1, CCustomizeStatsModule::kAttributePair, CCustomizeStatsModule::kPlus);
    const FRect under = screenRect(plus);
    ASSERT_TRUE(screenRect(error).Contains(FPoint{under.left + 1.0f, under.top + 1.0f}));
    frame();
    press(1, CCustomizeStatsModule::kAttributePair, CCustomizeStatsModule::kPlus);
    frame();
    EXPECT_EQ(stats->GetAdded(1), 1.0f);
    settle();
    click("Finish");
    ASSERT_TRUE(error->IsVisible());
    click("Back");
    EXPECT_FALSE(error->IsVisible() || error->IsFading());
    EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kStartScreen);
}

} // namespace
