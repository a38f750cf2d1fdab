// The name screen of character creation: Next's checks of the name and the title (the word list asked
// only for names of letters), what the model keeps of each box, Back and Cancel, the appearance buttons
// and arrows with their wraps, the rows each race shows, and the error window that the state machine
// fades three seconds after a refusal.

#include "tests/screens/CreationFixture.h"

#include "engine/PsdImage.h"
#include "logic/Model.h"
#include "logic/Race.h"
#include "net/PlayerLogic.h"
#include "ui/EditBox.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

#include <algorithm>
#include <string>

namespace {

const char kOwnNameLine[] = "****\nCorrectWord but ChangeNameAndNick Failed!!!\n";

class NameScreenTest : public CreationScreenTest {
protected:
    std::string errorText() const {
        char text[256] = {};
        start->GetErrorWindow()->GetText(text, sizeof text);
        return text;
    }
    bool errorShown() const { return start->GetErrorWindow()->IsVisible(); }
    // How often the local player's mesh was rebuilt (the start parameters' Apply).
    static size_t meshRebuilds() {
        const EventList& events = FakeServices::Current()->events;
        return static_cast<size_t>(std::count_if(events.begin(), events.end(), [](const std::string& event) {
            return event.rfind("null mesh", 0) == 0;
        }));
    }
    uint8_t& appearance(int byte) { return g_pPlayer->m_Appearance.aBytes[byte]; }
    static size_t occurrences(const std::string& text, const std::string& part) {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }
};

TEST_F(NameScreenTest, NextChecksTheNameAndTheTitle) {
    ASSERT_NO_FATAL_FAILURE(reachNameScreen());
    ScriptedNames& names = scriptNames();
    struct Case {
        const char* name;
        const char* title;
        std::set<std::string> refused;
        int ownAnswer;
        const char* error; // null: on to the statistics screen
        bool titleAtFault;
        std::vector<std::string> checked;
    };
    const Case cases[] = {
        {"", "the Bold", {}, 0, "Please enter your name.", false, {}},
        {"Al1", "", {}, 0, "Your name is unacceptable.", false, {}},
        {"Al x", "", {}, 0, "Your name is unacceptable.", false, {}},
        {"Rowan", "the Bold", {"Rowan"}, 0, "Your name is unacceptable.", false, {"Rowan"}},
        {"Rowan", "the Bold", {"the Bold"}, 0, "Your title is unacceptable.", true, {"Rowan", "the Bold"}},
        {"Rowan", "the Bold", {}, 1, nullptr, false, {"Rowan", "the Bold"}},
        {"Rowan", "", {}, 0, nullptr, false, {"Rowan", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("name \"") + c.name + "\" title \"" + c.title + "\"");
        stats->Show(false);
        start->Show(false);
        customize->Select(CCustomizeModule::kStartScreen);
        names.refused = c.refused;
        names.ownAnswer = c.ownAnswer;
        names.checked.clear();
        names.ownChecks = 0;
        start->GetNameBox()->SetText(c.name);
        start->GetTitleBox()->SetText(c.title);
        const size_t ownLines = occurrences(debugLog(), kOwnNameLine);
        menuClick("Next");
        EXPECT_EQ(names.checked, c.checked);
        if (c.error) {
            EXPECT_TRUE(errorShown());
            EXPECT_EQ(errorText(), c.error);
            EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kStartScreen);
            EXPECT_TRUE(start->GetRootWindow()->IsVisible());
            EXPECT_EQ(ui->GetFocusWindow(), c.titleAtFault ? start->GetTitleBox() : start->GetNameBox());
            EXPECT_EQ(names.ownChecks, 0);
        } else {
            EXPECT_FALSE(errorShown());
            EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kStatsScreen);
            EXPECT_FALSE(start->GetRootWindow()->IsVisible());
            EXPECT_TRUE(stats->GetRootWindow()->IsVisible());
            EXPECT_EQ(names.ownChecks, 1);
            // A failure of the own-name check is only written to the log.
            EXPECT_EQ(occurrences(debugLog(), kOwnNameLine), ownLines + (c.ownAnswer ? 1 : 0));
            EXPECT_STREQ(g_pPlayer->m_szName, c.name);
            EXPECT_STREQ(g_pPlayer->m_szTitle, c.title);
        }
    }
}

// The model takes at most 15 characters of the name, 17 of the title and 127 of the description, each
// terminated; the three boxes lose the focus.
TEST_F(NameScreenTest, TheModelKeepsWhatItsFieldsHold) {
    ASSERT_NO_FATAL_FAILURE(reachNameScreen());
    EXPECT_EQ(start->GetNameBox()->GetMaxLength(), 15);
    EXPECT_EQ(start->GetTitleBox()->GetMaxLength(), 17);
    EXPECT_EQ(start->GetDescriptionBox()->GetMaxLength(), 256);
    EXPECT_EQ(ui->GetFocusWindow(), start->GetNameBox());
    type("Abcdefghijklmnopqrst");
    EXPECT_STREQ(start->GetNameBox()->Text(), "Abcdefghijklmno");
    start->GetTitleBox()->SetText("of the Long Northern Road");
    const std::string description(200, 'd');
    start->GetDescriptionBox()->SetText(description.c_str());
    std::fill(std::begin(g_pPlayer->m_szDescription), std::end(g_pPlayer->m_szDescription), 'x');
    click(start->GetDescriptionBox());
    ASSERT_EQ(ui->GetFocusWindow(), start->GetDescriptionBox());
    click("Next");
    EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kStatsScreen);
    EXPECT_STREQ(g_pPlayer->m_szName, "Abcdefghijklmno");
    EXPECT_STREQ(g_pPlayer->m_szTitle, "of the Long North");
    EXPECT_EQ(std::string(g_pPlayer->m_szDescription), std::string(127, 'd'));
    EXPECT_EQ(ui->GetFocusWindow(), nullptr);
}

// Back keeps the boxes unchecked, each cut to what its model field holds with its terminator (also
// when a box held more), and returns to the race screen; Cancel to the choice.
TEST_F(NameScreenTest, BackAndCancel) {
    ASSERT_NO_FATAL_FAILURE(reachNameScreen());
    start->GetNameBox()->SetMaxLength(40);
    start->GetTitleBox()->SetMaxLength(40);
    start->GetNameBox()->SetText("Abcdefghijklmnopqrst");
    start->GetTitleBox()->SetText("the Very Long Title That Goes On And On");
    std::fill(std::begin(g_pPlayer->m_szName), std::end(g_pPlayer->m_szName), 'X');
    std::fill(std::begin(g_pPlayer->m_szTitle), std::end(g_pPlayer->m_szTitle), 'X');
    click("Back");
    EXPECT_EQ(std::string(g_pPlayer->m_szName, sizeof g_pPlayer->m_szName),
              std::string("Abcdefghijklmnop") + '\0');
    EXPECT_EQ(std::string(g_pPlayer->m_szTitle, Model::kTitleField),
              std::string("the Very Long Title That Goes O") + '\0');
    EXPECT_EQ(ui->GetFocusWindow(), nullptr);
    EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kRaceScreen);
    settle();
    EXPECT_TRUE(race->GetRootWindow()->IsVisible());
    EXPECT_FALSE(start->GetRootWindow()->IsVisible());
    EXPECT_EQ(g_iStartInforamtionsStatus, 7);
    click("Next");
    settle();
    click("Cancel");
    EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kChoiceScreen);
    EXPECT_EQ(g_iStartInforamtionsStatus, 4);
    settle();
    EXPECT_FALSE(start->GetRootWindow()->IsVisible());
    EXPECT_TRUE(choice->GetRootWindow()->IsVisible());
}

// The colour buttons wrap at 15 and 0 (the first raises), a slot without variants in the race image
// stays at 0 both ways, the heads wrap by the race's head count (none: 0); each change rebuilds the
// model's mesh.
TEST_F(NameScreenTest, TheAppearanceButtonsAndArrows) {
    ASSERT_NO_FATAL_FAILURE(reachNameScreen());
    Race* race1 = g_apRaces[1];
    ASSERT_NE(race1, nullptr);
    const int savedHeads = race1->m_iHeadCount;
    g_pPlayer->m_iType = 1;
    start->Show(true);
    frameFor(400);
    ASSERT_EQ(g_pRaceImage, &g_RaceImageB);
    struct Case {
        int race;
        int headCount;
        int byte;
        uint8_t from;
        CinWnd* window;
        uint8_t to;
    };
    const Case cases[] = {
        // Row 0's colours: slot 1's high nibble.
        {1, 2, 2, 0xF3, start->GetRowButton(0, CCustomizeStartModule::kColourUp), 0x03},
        {1, 2, 2, 0x03, start->GetRowButton(0, CCustomizeStartModule::kColourDown), 0xF3},
        {1, 2, 2, 0x53, start->GetRowButton(0, CCustomizeStartModule::kColourUp), 0x63},
        // Row 3's colours: slot 4.
        {1, 2, 5, 0x00, start->GetRowButton(3, CCustomizeStartModule::kColourDown), 0xF0},
        // Row 1's variants: slot 3, two in image B.
        {1, 2, 4, 0x71, start->GetRowButton(1, CCustomizeStartModule::kVariantForward), 0x70},
        {1, 2, 4, 0x70, start->GetRowButton(1, CCustomizeStartModule::kVariantBack), 0x71},
        // The second arrow pair: slot 1's variant.
        {1, 2, 2, 0x20, options->GetArrow(2), 0x21},
        {1, 2, 2, 0x20, options->GetArrow(3), 0x21},
        // Heads: two, then none; the skin stays.
        {1, 2, 0, 0x12, options->GetArrow(0), 0x02},
        {1, 2, 0, 0x02, options->GetArrow(1), 0x12},
        {1, 0, 0, 0x02, options->GetArrow(0), 0x02},
        {1, 0, 0, 0x02, options->GetArrow(1), 0x02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("byte " + std::to_string(c.byte) + " from " + std::to_string(c.from));
        race1->m_iHeadCount = c.headCount;
        appearance(c.byte) = c.from;
        const size_t rebuilds = meshRebuilds();
        click(c.window);
        EXPECT_EQ(appearance(c.byte), c.to);
        EXPECT_EQ(meshRebuilds(), rebuilds + 1);
    }
    race1->m_iHeadCount = savedHeads;
    // Race 0 uses image A, which has no variant of slot 3 (row 1) and three of slot 2 (row 0).
    g_pPlayer->m_iType = 0;
    start->Show(true);
    frameFor(400);
    ASSERT_EQ(g_pRaceImage, &g_RaceImageA);
    EXPECT_EQ(g_RaceImageA.CountLayers("slot3"), 0);
    for (int button : {CCustomizeStartModule::kVariantForward, CCustomizeStartModule::kVariantBack}) {
        appearance(4) = 0x50;
        click(start->GetRowButton(1, button));
        EXPECT_EQ(appearance(4), 0x50) << button;
    }
    appearance(3) = 0;
    click(start->GetRowButton(0, CCustomizeStartModule::kVariantBack));
    EXPECT_EQ(appearance(3), 2);
    click(start->GetRowButton(0, CCustomizeStartModule::kVariantForward));
    EXPECT_EQ(appearance(3), 0);
    EXPECT_EQ(CCustomizeStartModule::StepChoice(0, 0, 1), 0);
    EXPECT_EQ(CCustomizeStartModule::StepChoice(0, 0, -1), 0);
    EXPECT_EQ(CCustomizeStartModule::StepChoice(1, 2, 1), 0);
    EXPECT_EQ(CCustomizeStartModule::StepChoice(0, 2, -1), 1);
}

// Showing takes the race of the model: its row labels, the rows' buttons it has and its race image.
TEST_F(NameScreenTest, EachRaceShowsItsRows) {
    ASSERT_NO_FATAL_FAILURE(reachNameScreen());
    struct Case {
        int race;
        std::vector<std::string> labels;
        bool evenColours, oddColours, lastRow;
        PsdImage* image;
    };
    const Case cases[] = {
        {0, {"Tattoo 1", "Tattoo 2", "Tattoo 3", "Tattoo 4"}, false, false, true, &g_RaceImageA},
        {1, {"Eyebrow", "Moustache", "Beard", "Hair"}, true, true, true, &g_RaceImageB},
        {2, {"", "", "", ""}, true, true, true, &g_RaceImageA},
        {3, {"Eyebrow", "Lips", "Hair", "Scar 1"}, true, false, false, &g_RaceImageC},
        {0, {"Tattoo 1", "Tattoo 2", "Tattoo 3", "Tattoo 4"}, false, false, true, &g_RaceImageA},
        {7, {"", "", "", ""}, true, true, true, &g_RaceImageA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("race " + std::to_string(c.race));
        g_pPlayer->m_iType = c.race;
        start->Show(true);
        for (int row = 0; row < CCustomizeStartModule::kRows; ++row) {
            EXPECT_EQ(textOf(start->GetRowLabel(row)), c.labels[static_cast<size_t>(row)]) << row;
            const bool colours = row % 2 == 0 ? c.evenColours : c.oddColours;
            EXPECT_EQ(start->GetRowButton(row, CCustomizeStartModule::kColourUp)->IsVisible(), colours)
                << row;
            EXPECT_EQ(start->GetRowButton(row, CCustomizeStartModule::kColourDown)->IsVisible(), colours)
                << row;
            const bool variants = row < 3 || c.lastRow;
            EXPECT_EQ(start->GetRowButton(row, CCustomizeStartModule::kVariantBack)->IsVisible(), variants);
            EXPECT_EQ(start->GetRowButton(row, CCustomizeStartModule::kVariantForward)->IsVisible(),
                      variants);
            EXPECT_EQ(start->GetRowLabel(row)->IsVisible(), variants) << row;
        }
        EXPECT_EQ(g_pRaceImage, c.image);
    }
    // A new creation empties the three boxes.
    for (CEditBox* box : {start->GetNameBox(), start->GetTitleBox(), start->GetDescriptionBox()}) {
        box->SetText("Typed");
    }
    customize->reset();
    for (const CEditBox* box : {start->GetNameBox(), start->GetTitleBox(), start->GetDescriptionBox()}) {
        EXPECT_EQ(textOf(box), "");
    }
}

// The error window: on the menu's root among the UI manager's screens, in front, taking no press; the
// state machine fades it 3000 ms after the refusal while the player types on, and a hidden screen takes
// it away at once.
TEST_F(NameScreenTest, TheErrorWindowGoesThreeSecondsLater) {
    ASSERT_NO_FATAL_FAILURE(reachNameScreen());
    CTextButton* error = start->GetErrorWindow();
    EXPECT_STREQ(error->GetName(), "IncorrectNameWnd");
    EXPECT_FLOAT_EQ(error->GetDepth(), 0.1f);
    EXPECT_EQ(error->GetMode(), CTextButton::kInactive);
    EXPECT_EQ(error->GetFontSize(), -11);
    EXPECT_EQ(rectOf(error), (FRect{120.0f, 145.0f, 340.0f, 195.0f}));
    bool listed = false;
    for (int i = 0; i < ui->GetWindowCount(); ++i) {
        listed = listed || ui->GetWindow(i) == error;
    }
    EXPECT_TRUE(listed);
    EXPECT_FALSE(error->IsVisible());
    DWORD shownAt = 0;
    EXPECT_EQ(customize->GetTimedNotice(&shownAt), error);
    click("Next");
    const DWORD refusedAt = timeGetTime();
    ASSERT_TRUE(error->IsVisible());
    EXPECT_EQ(customize->GetTimedNotice(&shownAt), error);
    EXPECT_EQ(shownAt, refusedAt);
    // Typing on: the window stays until 3000 ms have passed.
    const char* letters[] = {"R", "o", "w", "a", "n"};
    for (const char* letter : letters) {
        type(letter);
        frame(500);
    }
    EXPECT_TRUE(error->IsVisible());
    frameFor(600, 100);
    EXPECT_FALSE(error->IsVisible());
    EXPECT_EQ(textOf(start->GetNameBox()), "Rowan");
    EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kStartScreen);
    // A refusal, then Back: the screen's hiding takes the window away.
    start->GetNameBox()->SetText("R2");
    click("Next");
    ASSERT_TRUE(error->IsVisible());
    click("Back");
    EXPECT_FALSE(error->IsVisible());
}

} // namespace
