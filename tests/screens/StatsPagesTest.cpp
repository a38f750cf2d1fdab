// The statistics pages: every value text written from a fixed model, the description of a pressed
// value, and the switch between the base and the protection page.

#include "tests/screens/PagesFixture.h"

#include "ui/DescriptionTexts.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/TextButton.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

// Checks the texts, press descriptions and page switch of the player statistics by putting known
// values in the shared model behind g_pPlayer and reading back what the pages show. The text tests
// fill the model first and then call Update() or Show(), since a page picks up new values at those
// calls. The press tests slide the main panel out, click a value by its window name and compare
// the description box with the text looked up for the same code. The switch tests build their own
// switch over the two loaded pages and follow which button is pressed and which page is visible.
void setName(char* field, size_t size, const char* text) {
    // Zeroing the whole field first leaves no tail of an earlier, longer text behind a shorter
    // one.
    std::memset(field, 0, size);
    // strncpy writes no terminator when the text is as long as the field or longer, so a field can
    // be filled to its last byte, a case the page has to read without running on.
    std::strncpy(field, text, size);
}

// A model with a distinct value in every field the base page shows.
void fixBaseValues(Model& player) {
    // The array itself is passed, so sizeof gives the field's full size; through a char pointer it
    // would give the size of the pointer.
    setName(player.m_szName, sizeof player.m_szName, "Tessaly");
    setName(player.m_szTitle, sizeof player.m_szTitle, "the Brave");
    // In each of these triples the page shows the first and the third number. The middle one
    // differs from both, so a row that picked it up would fail the comparison; here the level
    // reads "2 / 12" and 10 must not appear.
    player.m_Level = {2.7f, 10.0f, 12.9f};
    player.m_iExperienceTotal = 1234;
    player.m_fHeightFactor = 1.0f;
    player.m_Load = {5.5f, 74.75f, 80.25f};
    player.m_PhysicalFatigue.maximum = {1.5f, 48.5f, 50.0f};
    player.m_MentalFatigue.maximum = {2.25f, 37.75f, 40.0f};
    player.m_Health.maximum = {3.0f, 117.5f, 120.5f};
    // The current health is set apart from the three numbers of its maximum: the row is expected
    // to read 3.00 / 120.50, so a 60.00 in it would mean the wrong field was read.
    player.m_Health.fCurrent = 60.0f;
    for (int i = 0; i < Model::kAttributes; ++i) {
        // The values step with the index so that swapped attributes show up: index 3 gives 3.5 and
        // 13, which must come out as "Perception: 3.50 / 13.00".
        player.m_aAttributes[i] = {static_cast<float>(i) + 0.5f, 9.5f, 10.0f + static_cast<float>(i)};
    }
    // The two death counters are shown as one sum, 2 + 3 = 5, and the two kill counters below
    // likewise, 4 + 7 = 11.
    player.m_aiDeaths[0] = 2;
    player.m_aiDeaths[1] = 3;
    player.m_aiKills[0] = 4;
    player.m_aiKills[1] = 7;
    player.m_iFame = -3;
}

// Update() is called directly, with no frame drawn and no page opened, so the texts compared are
// what the formatting alone makes of the model.
TEST_F(PagesTest, TheBasePageWritesEveryValueOfTheModel) {
    fixBaseValues(*g_pPlayer);
    statsBase()->Update();
    const struct {
        const char* name;
        const char* text;
    } rows[] = {
        {"Name", "Name: Tessaly the Brave"},
        {"Level", "Level: 2 / 12"},
        {"Experience", "Experience: 1234"},
        {"Height", "Height: normal"},
        {"Weight", "Weight: N/A"},
        {"Load", "Load: 5.50 / 80.25"},
        {"Health", "Health: 3.00 / 120.50"},
        {"MentalFatigue", "Mental Fatigue: 2.25 / 40.00"},
        {"PhysicalFatigue", "Physical Fatigue: 1.50 / 50.00"},
        {"Fame", "Fame: -3"},
        {"TotalDeaths", "Total Deaths: 5"},
        {"Strength", "Strength: 0.50 / 10.00"},
        {"Dexterity", "Dexterity: 1.50 / 11.00"},
        {"Condition", "Condition: 2.50 / 12.00"},
        {"Perception", "Perception: 3.50 / 13.00"},
        {"Intellect", "Intellect: 4.50 / 14.00"},
        {"Will", "Will: 5.50 / 15.00"},
        {"Charisma", "Charisma: 6.50 / 16.00"},
        {"TotalKills", "Total Kills: 11"},
    };
    // A row added to the page without an expected text here stops the build instead of going
    // unchecked.
    static_assert(std::size(rows) == CStatsBaseModule::kRows);
    for (const auto& row : rows) {
        EXPECT_EQ(textOf(statsBase(), row.name), row.text) << row.name;
    }
}

// The name row is one line high: a name and title wider than it (16 and 32 broad letters) are cut to
// what the line holds rather than wrapped over the level and experience below it.
TEST_F(PagesTest, ALongNameAndTitleAreCutToTheirRow) {
    fixBaseValues(*g_pPlayer);
    // These 16 letters and the 32 of the title make the row 6 + 16 + 1 + 32 = 55 characters long
    // before it is cut.
    setName(g_pPlayer->m_szName, sizeof g_pPlayer->m_szName, "WMWMWMWMWMWMWMWM");
    setName(g_pPlayer->m_szTitle, sizeof g_pPlayer->m_szTitle, "MWMWMWMW of the Widow Maker Hill");
    statsBase()->Update();
    const CStaticText* name = statsBase()->FindText("Name");
    const CStaticText* level = statsBase()->FindText("Level");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(level, nullptr);
    const std::string full = "Name: WMWMWMWMWMWMWMWM MWMWMWMW of the Widow Maker Hill";
    const std::string shown = textOf(name);
    EXPECT_LT(shown.size(), full.size());
    // Comparing the shown text with the same length of the full one proves it is an unchanged
    // beginning, with no ellipsis or other mark put at the cut.
    EXPECT_EQ(full.compare(0, shown.size(), shown), 0) << shown;
    // The string measured here has 24 characters, so at least 25 must be shown: the whole name and
    // two letters of the title. A page that dropped the title or cut far too early would fail.
    EXPECT_GT(shown.size(), std::string("Name: WMWMWMWMWMWMWMWM M").size()) << shown;
    // A cut that falls just behind a word must not leave the blank at the end of the row.
    EXPECT_NE(shown.back(), ' ');
    // One line, as high as the level's.
    float width = 0.0f;
    float height = 0.0f;
    name->GetTextExtent(&width, &height);
    float levelWidth = 0.0f;
    float levelHeight = 0.0f;
    level->GetTextExtent(&levelWidth, &levelHeight);
    EXPECT_GT(height, 0.0f);
    // The level text is short enough for one line, so its height serves as the measure; a wrapped
    // name would be higher.
    EXPECT_EQ(height, levelHeight);
}

// Maxima of three digits before the point stay on their row's one line, both numbers whole (the blanks
// around "/" give way where the row is too narrow for them), in both columns.
TEST_F(PagesTest, ThreeDigitMaximaKeepToTheirRow) {
    // The fixed model comes first because the lines below overwrite parts of it; the level keeps
    // its short text and can serve as the one-line measure.
    fixBaseValues(*g_pPlayer);
    g_pPlayer->m_PhysicalFatigue.maximum = {99.99f, 899.99f, 999.98f};
    g_pPlayer->m_MentalFatigue.maximum = {0.0f, 113.87f, 113.87f};
    g_pPlayer->m_Health.maximum = {120.25f, 130.0f, 250.5f};
    g_pPlayer->m_Load = {100.0f, 35.24f, 135.24f};
    g_pPlayer->m_aAttributes[0] = {112.21f, 0.0f, 112.21f};
    // The minus sign makes this the longest pair in the table, "-100.29" and "109.71", and it
    // stands in the left column.
    g_pPlayer->m_aAttributes[3] = {-100.29f, 0.0f, 109.71f};
    statsBase()->Update();
    const CStaticText* level = statsBase()->FindText("Level");
    float width = 0.0f;
    float line = 0.0f;
    level->GetTextExtent(&width, &line);
    const struct {
        const char* name;
        const char* value;
        const char* maximum;
    } rows[] = {
        {"PhysicalFatigue", "99.99", "999.98"}, {"MentalFatigue", "0.00", "113.87"},
        {"Health", "120.25", "250.50"},         {"Load", "100.00", "135.24"},
        {"Strength", "112.21", "112.21"},       {"Perception", "-100.29", "109.71"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CStaticText* text = statsBase()->FindText(row.name);
        const std::string shown = textOf(text);
        // Either spelling passes, "99.99 / 999.98" or "99.99/999.98", because the blanks may be
        // dropped for room. Both numbers must be complete in either case, so a cut digit fails
        // both searches.
        const bool spaced = shown.find(std::string(row.value) + " / " + row.maximum) != std::string::npos;
        const bool compact = shown.find(std::string(row.value) + "/" + row.maximum) != std::string::npos;
        EXPECT_TRUE(spaced || compact) << shown;
        float height = 0.0f;
        text->GetTextExtent(&width, &height);
        EXPECT_EQ(height, line);
    }
}

// A left-column value broader than its half (a server's huge or non-finite base) is cut where the right
// column's row beside it begins: one line, its label kept, never drawn over its neighbour.
TEST_F(PagesTest, LeftColumnValuesAreCutWhereTheRightColumnBegins) {
    fixBaseValues(*g_pPlayer);
    // The largest float has 39 digits before the point when written out in full, far more than
    // half a row can hold.
    constexpr float kHuge = std::numeric_limits<float>::max();
    constexpr float kInfinite = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    g_pPlayer->m_aAttributes[0] = {kHuge, 0.0f, kHuge};
    g_pPlayer->m_aAttributes[1] = {-kHuge, 0.0f, -kHuge};
    // How infinities and NaN are spelt depends on the C library, so further down the test checks
    // the label, the height and the row's bounds, not the value's text.
    g_pPlayer->m_aAttributes[2] = {-kInfinite, 0.0f, kInfinite};
    g_pPlayer->m_aAttributes[3] = {nan, 0.0f, -nan};
    g_pPlayer->m_aAttributes[4] = {1e30f, 0.0f, 2e31f};
    g_pPlayer->m_aAttributes[5] = {-123456789.0f, 0.0f, 987654321.0f};
    // A float cannot hold these nine digits exactly (the first is stored as -123456792), one more
    // reason not to compare the digits.
    g_pPlayer->m_aAttributes[6] = {kHuge, 0.0f, 1.0f};
    // Here the first number alone overfills the row, so the short maximum behind it cannot be
    // relied on to appear.
    g_pPlayer->m_iExperienceTotal = std::numeric_limits<int32_t>::min();
    // The other kill counter still holds 7 from the fixed model, so the sum is -2147483641 and
    // stays within 32 bits; the saturating sums have their own test.
    g_pPlayer->m_aiKills[0] = std::numeric_limits<int32_t>::min();
    statsBase()->Update();
    float width = 0.0f;
    float line = 0.0f;
    statsBase()->FindText("Level")->GetTextExtent(&width, &line);
    // Each entry pairs a left-column row with the right-column row that limits it, and gives the
    // label that must survive the cut.
    const struct {
        const char* left;
        const char* label;
        const char* right;
    } rows[] = {
        {"Strength", "Strength: ", "Height"},
        {"Dexterity", "Dexterity: ", "Weight"},
        {"Condition", "Condition: ", "Load"},
        {"Perception", "Perception: ", "Health"},
        {"Intellect", "Intellect: ", "MentalFatigue"},
        {"Will", "Will: ", "PhysicalFatigue"},
        {"Charisma", "Charisma: ", "Fame"},
        {"TotalKills", "Total Kills: ", "TotalDeaths"},
        {"Experience", "Experience: ", "Level"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.left);
        const CStaticText* text = statsBase()->FindText(row.left);
        FRect left;
        text->GetRect(left);
        FRect right;
        statsBase()->FindText(row.right)->GetRect(right);
        // Touching edges are allowed, overlap is not: the left text may end exactly where its
        // neighbour starts.
        EXPECT_LE(left.right, right.left);
        const std::string shown = textOf(text);
        // rfind with position 0 can match only at the very start, so this is a prefix test: the
        // label must be whole and come first.
        EXPECT_EQ(shown.rfind(row.label, 0), 0u) << shown;
        float height = 0.0f;
        text->GetTextExtent(&width, &height);
        EXPECT_EQ(height, line) << shown;
    }
}

// Nothing has called Update() in this test, so these are the texts the pages are built with. The
// base page's labels end in a line break that its updated values do not have.
TEST_F(PagesTest, TheBasePageStartsWithItsLabels) {
    const char* const labels[][2] = {{"Name", "Name:\n"}, {"Level", "Level:\n"},
                                     {"Fame", "Fame:\n"}, {"TotalDeaths", "Total Deaths:\n"},
                                     {"Will", "Will:\n"}, {"MentalFatigue", "Mental Fatigue:\n"}};
    for (const auto& label : labels) {
        EXPECT_EQ(textOf(statsBase(), label[0]), label[1]);
    }
    // On the protection page it is the other way round: the labels have no line break and the
    // updated values do. Some wordings change as well, such as "Feets: " here and "Feet: " after
    // an update, so the two sets of strings must not be merged.
    EXPECT_EQ(textOf(statsProtection(), "FeetsArmour"), "Feets: ");
    EXPECT_EQ(textOf(statsProtection(), "PsychicArmour"), "Psychic: ");
    EXPECT_EQ(textOf(statsProtection(), "Thumb"), "Thumb: ");
}

TEST_F(PagesTest, TheLevelIsTruncatedAndTheCountersAdded) {
    const struct {
        float bonus;
        float total;
        int32_t deaths[2];
        int32_t kills[2];
        const char* level;
        const char* totalDeaths;
        const char* totalKills;
    } rows[] = {
        {2.7f, 12.9f, {0, 0}, {0, 0}, "Level: 2 / 12", "Total Deaths: 0", "Total Kills: 0"},
        {-1.5f, 3.99f, {1, 1}, {10, -4}, "Level: -1 / 3", "Total Deaths: 2", "Total Kills: 6"},
        {std::nanf(""),
         1e20f,
         {std::numeric_limits<int32_t>::max(), 1},
         {std::numeric_limits<int32_t>::min(), -1},
         "Level: 0 / 2147483647",
         "Total Deaths: 2147483647",
         "Total Kills: -2147483648"},
    };
    for (const auto& row : rows) {
        // Just the two numbers the row shows are set; the middle one keeps whatever it held, as it
        // has no part in the text.
        g_pPlayer->m_Level.fBonus = row.bonus;
        g_pPlayer->m_Level.fTotal = row.total;
        std::copy(std::begin(row.deaths), std::end(row.deaths), g_pPlayer->m_aiDeaths);
        std::copy(std::begin(row.kills), std::end(row.kills), g_pPlayer->m_aiKills);
        statsBase()->Update();
        EXPECT_EQ(textOf(statsBase(), "Level"), row.level);
        EXPECT_EQ(textOf(statsBase(), "TotalDeaths"), row.totalDeaths);
        EXPECT_EQ(textOf(statsBase(), "TotalKills"), row.totalKills);
    }
}

// The three classes are matched by equality with the floats 0.9f, 1.0f and 1.1f, without tolerance
// or ranges: 1.05 lies between two classes and belongs to neither. The literals need their f
// suffix, since 1.1 as a double is a different number from 1.1f.
TEST_F(PagesTest, TheHeightClassComparesTheFactorBitForBit) {
    const struct {
        float factor;
        const char* text;
    } rows[] = {
        {0.9f, "Height: low"},
        {1.0f, "Height: normal"},
        {1.1f, "Height: height"},
        {1.05f, "Height: N/A"},
        {std::nextafter(1.1f, 2.0f), "Height: N/A"},
        {0.0f, "Height: N/A"},
    };
    for (const auto& row : rows) {
        g_pPlayer->m_fHeightFactor = row.factor;
        statsBase()->Update();
        EXPECT_EQ(textOf(statsBase(), "Height"), row.text) << row.factor;
    }
}

TEST_F(PagesTest, ShowingTheBasePageShows127CharactersOfTheDescription) {
    // The field is filled to its last byte with no terminator, so the page has to stop by count;
    // the box must hold exactly 127 letters.
    std::memset(g_pPlayer->m_szDescription, 'd', sizeof g_pPlayer->m_szDescription);
    statsBase()->Show(true);
    ASSERT_NE(statsBase()->GetPlayerDescriptionBox(), nullptr);
    EXPECT_EQ(std::string(statsBase()->GetPlayerDescriptionBox()->Text()), std::string(127, 'd'));
    setName(g_pPlayer->m_szDescription, sizeof g_pPlayer->m_szDescription, "A quiet traveller.");
    // Hiding the page and showing it again makes it read the description anew; the short text must
    // replace the 127 letters entirely.
    statsBase()->Show(false);
    statsBase()->Show(true);
    EXPECT_STREQ(statsBase()->GetPlayerDescriptionBox()->Text(), "A quiet traveller.");
}

// Each body part shows its record's bonus, and as maximum the record's total plus the part's own
// slot. Arms and hands share record 2, legs and feet record 3: the left hand reads 6.0 + 1.5 =
// 7.50, the feet 9.0 + 1.0 = 10.00. The psychic row takes record 4 as it is, with no slot added.
TEST_F(PagesTest, TheProtectionPageAddsTheSlotsToTheirArmourRecords) {
    Model& player = *g_pPlayer;
    player.m_aArmours[0] = {};
    player.m_aArmours[0].fBonus = 1.0f;
    player.m_aArmours[0].fTotal = 4.0f;
    player.m_aArmours[1].fBonus = 0.5f;
    player.m_aArmours[1].fTotal = 3.0f;
    player.m_aArmours[2].fBonus = 2.0f;
    player.m_aArmours[2].fTotal = 6.0f;
    player.m_aArmours[3].fBonus = 3.0f;
    player.m_aArmours[3].fTotal = 9.0f;
    player.m_aArmours[4].fBonus = 0.5f;
    player.m_aArmours[4].fTotal = 2.5f;
    // Head, torso, right arm, left arm, right hand, left hand, legs, feet.
    const float slots[8] = {0.5f, 0.25f, 0.25f, 0.75f, 1.25f, 1.5f, 0.5f, 1.0f};
    // Right comes before left in the slots, while the table below lists left first. The four arm
    // and hand values differ, so a mixed-up side is noticed.
    std::copy(std::begin(slots), std::end(slots), player.m_afArmourByPart);
    for (int i = 0; i < Model::kResistances; ++i) {
        // Quarters are exact in binary, so two decimals print without rounding. The row order is
        // not quite the index order: "Hack" is index 8 with 12.25 and "Thumb" index 9 with 13.75.
        player.m_aResistances[i].fTotal = 1.5f * static_cast<float>(i) + 0.25f;
    }
    statsProtection()->Update();
    const struct {
        const char* name;
        const char* text;
    } rows[] = {
        {"HeadArmour", "Head: 1.00 / 4.50\n"},
        {"TorsoArmour", "Torso: 0.50 / 3.25\n"},
        {"LeftArmArmour", "LeftArm: 2.00 / 6.75\n"},
        {"RightArmArmour", "RightArm: 2.00 / 6.25\n"},
        {"LeftHandArmour", "LeftHand: 2.00 / 7.50\n"},
        {"RightHandArmour", "RightHand: 2.00 / 7.25\n"},
        {"LegsArmour", "Legs: 3.00 / 9.50\n"},
        {"FeetsArmour", "Feet: 3.00 / 10.00\n"},
        {"PsychicArmour", "Psionic: 0.50 / 2.50\n"},
        {"FireResist", "Fire: 0.25\n"},
        {"ColdResist", "Cold: 1.75\n"},
        {"RadiationResist", "Radiation: 3.25\n"},
        {"PoisonResist", "Poison: 4.75\n"},
        {"ParasitismResist", "Parasitism: 6.25\n"},
        {"MentalAttack", "MentalAttack: 7.75\n"},
        {"Stab", "Stab: 9.25\n"},
        {"Slash", "Slash: 10.75\n"},
        {"Thumb", "Thump: 13.75\n"},
        {"Hack", "Hack: 12.25\n"},
    };
    static_assert(std::size(rows) == CStatsProtectionModule::kRows);
    for (const auto& row : rows) {
        EXPECT_EQ(textOf(statsProtection(), row.name), row.text) << row.name;
    }
}

class StatsPressTest : public PagesTest {
protected:
    // The page shown and drawn; the first value text's description in its box.
    void showPage(CStatsPageModule* page) {
        // The click goes to a place on screen, so the panel has to be out before the page is
        // shown. If that fails, the assertion returns from this helper at once.
        ASSERT_NO_FATAL_FAILURE(mainPanelOut());
        page->Show(true);
        frameFor(400);
        page->GetDescriptionBox()->SetText("old text");
    }

    // The box gets a known text before every click, so an empty result proves that the click
    // emptied it and was not left over from the row before.
    std::string afterClick(CStatsPageModule* page, const char* name) {
        page->GetDescriptionBox()->SetText("old text");
        click(name);
        return page->GetDescriptionBox()->Text();
    }

    static std::string description(const char* code) {
        std::string text;
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a string. The failure message names the code that was not found.
        EXPECT_TRUE(findStatDescription(code, &text)) << code;
        return text;
    }
};

TEST_F(StatsPressTest, AValueWithACodeExplainsItselfAndOneWithoutEmptiesTheBox) {
    showPage(statsBase());
    const struct {
        const char* name;
        const char* code;
    } rows[] = {
        {"Name", nullptr},           {"Level", nullptr},
        {"Height", nullptr},         {"Weight", nullptr},
        {"TotalDeaths", nullptr},    {"TotalKills", nullptr},
        {"Experience", "#EXP"},      {"Load", "#LOA"},
        {"Health", "#HEA"},          {"MentalFatigue", "#MEN"},
        {"PhysicalFatigue", "#PHY"}, {"Fame", "#FAM"},
        {"Strength", "#STR"},        {"Dexterity", "#DEX"},
        {"Condition", "#CON"},       {"Perception", "#PER"},
        {"Intellect", "#INT"},       {"Will", "#WIL"},
        {"Charisma", "#CHA"},
    };
    for (const auto& row : rows) {
        // A null code stands for a value without a description and must give an empty box; the
        // condition also keeps a null pointer from reaching description().
        EXPECT_EQ(afterClick(statsBase(), row.name), row.code ? description(row.code) : "") << row.name;
    }
    // The loop compares two results of the same lookup, so this checks once that the text really
    // speaks of the value.
    EXPECT_NE(description("#STR").find("Strength"), std::string::npos);
}

// Head and feet share the code #ARM and are the two body armour rows clicked here; the psychic row
// has a code of its own, #PAR.
TEST_F(StatsPressTest, EveryProtectionValueExplainsItself) {
    showPage(statsProtection());
    const struct {
        const char* name;
        const char* code;
    } rows[] = {
        {"HeadArmour", "#ARM"},    {"FeetsArmour", "#ARM"},
        {"PsychicArmour", "#PAR"}, {"FireResist", "#RFR"},
        {"ColdResist", "#RCO"},    {"RadiationResist", "#RRA"},
        {"PoisonResist", "#RPO"},  {"ParasitismResist", "#RPA"},
        {"MentalAttack", "#RMA"},  {"Stab", "#RST"},
        {"Slash", "#RSL"},         {"Thumb", "#RTH"},
        {"Hack", "#RHA"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(afterClick(statsProtection(), row.name), description(row.code)) << row.name;
    }
    // The demo's texts name what the page shows.
    EXPECT_NE(description("#RFR").find("fire"), std::string::npos);
    // The window is named "Thumb", but the description is expected to say "thump", as the row's
    // updated text does.
    EXPECT_NE(description("#RTH").find("thump"), std::string::npos);
    EXPECT_NE(description("#PAR").find("Psionic"), std::string::npos);
}

// A page whose second text has a code the description file lacks.
class UnknownCodePage : public CStatsPageModule {
public:
    // The box and the texts are made after BindWindows has taken over the window table. The rows
    // are static, so pointers to them remain valid when OnPress runs long after Bind has returned.
    void Bind(CinWnd* const* table) override {
        static const TextRow texts[] = {{0, "Known", kWholeRow, 10, "Known", "#STR"},
                                        {0, "Unknown", kWholeRow, 25, "Unknown", "#ZZZ"}};
        BindWindows(table, 3, "Test page");
        SetDescriptionBox(MakeDescriptionBox(2, "StatsDescription"));
        // The count is given by hand and must match the number of rows in the array above.
        MakeTexts(texts, 2);
        HideRoot();
    }
};

TEST_F(PagesTest, ACodeMissingFromTheFileLeavesTheBoxEmpty) {
    UnknownCodePage page;
    // The page borrows the protection page's layout and slot count, so it needs no layout file of
    // its own, though Bind uses just the first three windows.
    ui->LoadModuleLayout(&page, "ui\\statsprotection.ui", CStatsProtectionModule::kSlots);
    ASSERT_NE(page.GetDescriptionBox(), nullptr);
    // The known code goes first to fill the box; without that, the empty box after the unknown
    // code would prove nothing.
    page.OnPress(page.FindText("Known"));
    EXPECT_NE(std::string(page.GetDescriptionBox()->Text()), "");
    page.OnPress(page.FindText("Unknown"));
    EXPECT_STREQ(page.GetDescriptionBox()->Text(), "");
    // A press on anything else leaves the box as it is.
    page.GetDescriptionBox()->SetText("kept");
    // A frame and a null pointer both count as no value. They must not empty the box, unlike a
    // value whose code is missing, and the null must not be dereferenced.
    page.OnPress(page.GetFrame(0));
    page.OnPress(nullptr);
    EXPECT_STREQ(page.GetDescriptionBox()->Text(), "kept");
}

// A switch of the test's own on a stand-in slide window, with the two pages the game rows loaded.
class StatsSwitchTest : public PagesTest {
protected:
    // The base SetUp must run first, as the slide window and both pages used here come from it.
    // The switch object itself already exists, being made with the fixture.
    void SetUp() override {
        PagesTest::SetUp();
        m_pSwitch->CreateButtons(standInSlide());
        m_pSwitch->SetBaseModule(statsBase());
        m_pSwitch->SetProtectionModule(statsProtection());
    }
    // The switch goes before the UI manager deletes the windows.
    void TearDown() override {
        m_pSwitch.reset();
        PagesTest::TearDown();
    }

    // Asks the page's root window, not the module, because the two flags are separate; the first
    // test below checks both.
    bool shown(const CUIModule* page) const { return page->GetRootWindow()->IsVisible(); }

    std::unique_ptr<CStatsSwitchModule> m_pSwitch = std::make_unique<CStatsSwitchModule>();
    // Must stay declared below m_pSwitch, since members are initialised in order of declaration.
    // It refers to nothing once TearDown has reset the pointer.
    CStatsSwitchModule& switcher = *m_pSwitch;
};

TEST_F(StatsSwitchTest, TheButtonsAndPagesStartHiddenOnTheSlideWindow) {
    ASSERT_NE(switcher.GetBaseButton(), nullptr);
    EXPECT_EQ(switcher.GetBaseButton()->GetParent(), standInSlide());
    EXPECT_STREQ(switcher.GetBaseButton()->GetName(), "BaseStats");
    EXPECT_STREQ(switcher.GetProtectionButton()->GetName(), "ProtectionStats");
    // State 1 is the pressed look and 0 the released one: the base button starts selected although
    // neither button is visible yet.
    EXPECT_EQ(switcher.GetBaseButton()->GetTextureState(), 1);
    EXPECT_EQ(switcher.GetProtectionButton()->GetTextureState(), 0);
    EXPECT_EQ(switcher.GetSelectedButton(), switcher.GetBaseButton());
    // The depth is a sum of floats, so it is compared with a small tolerance, not bit for bit.
    EXPECT_FLOAT_EQ(switcher.GetBaseButton()->GetDepth(), standInSlide()->GetDepth() + 0.05f);
    // The casts give both entries the same pointer type, which the braced list needs for the loop
    // to compile.
    for (CUIModule* page :
         {static_cast<CUIModule*>(statsBase()), static_cast<CUIModule*>(statsProtection())}) {
        EXPECT_EQ(page->GetRootWindow()->GetParent(), standInSlide());
        EXPECT_FALSE(shown(page));
        EXPECT_FALSE(page->IsVisible());
    }
    EXPECT_FALSE(switcher.GetBaseButton()->IsVisible());
    EXPECT_FALSE(switcher.GetProtectionButton()->IsVisible());
}

TEST_F(StatsSwitchTest, TheSelectedButtonPressedAgainStaysPressedAndShowsItsPage) {
    switcher.Show(true);
    frameFor(400);
    EXPECT_TRUE(shown(statsBase()));
    EXPECT_FALSE(shown(statsProtection()));
    click("ProtectionStats");
    EXPECT_EQ(switcher.GetProtectionButton()->GetTextureState(), 1);
    EXPECT_EQ(switcher.GetBaseButton()->GetTextureState(), 0);
    EXPECT_EQ(switcher.GetSelectedButton(), switcher.GetProtectionButton());
    EXPECT_TRUE(shown(statsProtection()));
    EXPECT_FALSE(shown(statsBase()));
    frameFor(400);
    // The same button again must not act as a toggle: it stays pressed and its page stays open, so
    // one page is always left showing.
    click("ProtectionStats");
    EXPECT_EQ(switcher.GetProtectionButton()->GetTextureState(), 1);
    EXPECT_EQ(switcher.GetBaseButton()->GetTextureState(), 0);
    EXPECT_TRUE(shown(statsProtection()));
    frameFor(400);
    click("BaseStats");
    EXPECT_EQ(switcher.GetBaseButton()->GetTextureState(), 1);
    EXPECT_EQ(switcher.GetProtectionButton()->GetTextureState(), 0);
    EXPECT_TRUE(shown(statsBase()));
    EXPECT_FALSE(shown(statsProtection()));
}

TEST_F(StatsSwitchTest, HidingHidesBothButtonsAndBothPages) {
    switcher.Show(true);
    // Choosing the protection page first makes the hiding cover a page other than the initial one,
    // and gives the second showing a choice to remember.
    switcher.OnPress(switcher.GetProtectionButton());
    switcher.Show(false);
    EXPECT_FALSE(switcher.IsVisible());
    EXPECT_FALSE(switcher.GetBaseButton()->IsVisible());
    EXPECT_FALSE(switcher.GetProtectionButton()->IsVisible());
    EXPECT_FALSE(shown(statsBase()));
    EXPECT_FALSE(shown(statsProtection()));
    // Showing again shows the page chosen last.
    switcher.Show(true);
    EXPECT_TRUE(shown(statsProtection()));
    EXPECT_FALSE(shown(statsBase()));
}

// The protection page is written as well although the base page is the one chosen, so switching
// over later does not reveal old values. No frame runs in this test, so the texts come from Show()
// and Update() themselves.
TEST_F(StatsSwitchTest, ShowingTheSwitchWritesBothPagesAtOnce) {
    g_pPlayer->m_iFame = 77;
    g_pPlayer->m_aResistances[0].fTotal = 4.5f;
    switcher.Show(true);
    EXPECT_EQ(textOf(statsBase(), "Fame"), "Fame: 77");
    EXPECT_EQ(textOf(statsProtection(), "FireResist"), "Fire: 4.50\n");
    g_pPlayer->m_iFame = 78;
    switcher.Update();
    EXPECT_EQ(textOf(statsBase(), "Fame"), "Fame: 78");
}

} // namespace
