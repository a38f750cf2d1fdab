// The creation container and its screens: which of the menu's creation buttons each screen shows, the
// race screen driven by the menu's arrows and buttons, the skills choice, the screens no control of the
// chain reaches, and the texts they show.

#include "tests/screens/ChoiceFixture.h"

#include "engine/InputStep.h"
#include "engine/PsdImage.h"
#include "logic/Model.h"
#include "logic/Race.h"
#include "logic/Skill.h"
#include "models/LoginScene.h"
#include "net/PlayerLogic.h"
#include "platform/sys/SysClock.h"
#include "screens/CustomizeSkillsModule.h"
#include "screens/ScreenCalls.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/ItemGrid.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// What the menu shows for a screen of the container.
struct Buttons {
    // The first eight fields say whether a control is visible, the last three whether a button is
    // enabled. The tables below fill them by position, and all are bools, so a changed order still
    // compiles and silently compares the wrong controls.
    bool tabs, back, next, cancel, finish, backdrop, preview, arrows;
    bool backEnabled, nextEnabled, cancelEnabled;
};

// A field takes part in the comparison only if it stands in both ties, in the same place. A new
// field also has to go into the printer, shownButtons() and each row of the table.
bool operator==(const Buttons& a, const Buttons& b) {
    return std::tie(a.tabs, a.back, a.next, a.cancel, a.finish, a.backdrop, a.preview, a.arrows,
                    a.backEnabled, a.nextEnabled, a.cancelEnabled) ==
           std::tie(b.tabs, b.back, b.next, b.cancel, b.finish, b.backdrop, b.preview, b.arrows,
                    b.backEnabled, b.nextEnabled, b.cancelEnabled);
}

// GoogleTest prints both sides with this when EXPECT_EQ fails. The last three flags run together
// in the order back, next, cancel: "enabled 010" means that only next is enabled.
std::ostream& operator<<(std::ostream& out, const Buttons& b) {
    return out << "tabs " << b.tabs << " back " << b.back << " next " << b.next << " cancel " << b.cancel
               << " finish " << b.finish << " backdrop " << b.backdrop << " preview " << b.preview
               << " arrows " << b.arrows << " enabled " << b.backEnabled << b.nextEnabled << b.cancelEnabled;
}

// Adds two things to the choice fixture: a snapshot of the menu's creation controls, and a copy of
// the global race table that lets a test change the table and have it put back.
class CreationTest : public ChoiceTest {
protected:
    // Reads the state from the live windows, so the frames of a screen change must have run before
    // the call.
    Buttons shownButtons() const {
        // Starts true and is and-ed with each tab, so true means all three are visible. False does
        // not mean all are hidden: two visible tabs out of three also give false.
        bool tabs = true;
        for (int tab = 0; tab < 3; ++tab) {
            tabs = tabs && options->GetTabButton(tab)->IsVisible();
        }
        // The same rule for the four arrows: one hidden arrow makes the whole value false.
        bool arrows = true;
        for (int arrow = 0; arrow < 4; ++arrow) {
            arrows = arrows && options->GetArrow(arrow)->IsVisible();
        }
        // The values follow the declaration order of Buttons, the eight visible flags first and
        // then the three enabled ones.
        return {tabs,
                options->GetBackButton()->IsVisible(),
                options->GetNextButton()->IsVisible(),
                options->GetCancelButton()->IsVisible(),
                options->GetFinishButton()->IsVisible(),
                options->GetCreationBackdrop()->IsVisible(),
                options->GetPreviewWindow()->IsVisible(),
                arrows,
                options->GetBackButton()->IsEnabled(),
                options->GetNextButton()->IsEnabled(),
                options->GetCancelButton()->IsEnabled()};
    }
    // The races of the table kept, the table set to hold exactly these (each entry a race that loaded).
    void keepOnlyRaces(std::initializer_list<int> indices) {
        // The copy has to come before the table is emptied. It is made on each call, so a second
        // call in one test would save the already reduced table and TearDown would put that one
        // back.
        std::copy(std::begin(g_apRaces), std::end(g_apRaces), m_SavedRaces.begin());
        // Tells TearDown that the copy is filled. Without it a test that never calls this would
        // end by overwriting the race table with null pointers.
        m_bRacesSaved = true;
        Race* any = g_apRaces[0] ? g_apRaces[0] : g_apRaces[1];
        std::fill(std::begin(g_apRaces), std::end(g_apRaces), nullptr);
        for (int index : indices) {
            // With {0, 1, 3} and no race 3 loaded, entry 3 gets the pointer of race 0, so two
            // entries share one Race. Tests can then tell the races apart by index but not by
            // content.
            g_apRaces[index] =
                m_SavedRaces[static_cast<size_t>(index)] ? m_SavedRaces[static_cast<size_t>(index)] : any;
        }
    }
    // The table is global and outlives the test, so the loaded pointers go back before the base
    // class takes its own state down.
    void TearDown() override {
        if (m_bRacesSaved) {
            std::copy(m_SavedRaces.begin(), m_SavedRaces.end(), std::begin(g_apRaces));
        }
        ChoiceTest::TearDown();
    }
    // The skin is the low nibble of the first appearance byte: 0x52 gives 2. The high nibble holds
    // the head.
    int skin() const { return g_pPlayer->m_Appearance.aBytes[0] & 0x0F; }

    // Plain pointers copied from the table; the fixture neither creates nor deletes a race.
    std::array<Race*, Race::kCount> m_SavedRaces{};
    bool m_bRacesSaved = false;
};

TEST_F(CreationTest, EachScreenShowsItsCreationButtons) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    struct Case {
        int screen;
        Buttons shown;
        bool rootShown;
    };
    // Each row lists the eight visible flags, then back, next and cancel enabled, then whether the
    // root window shows. Enabled is checked even for hidden buttons, so the choice and the empty
    // screen still expect three trues. The start text screen shows back and cancel disabled, the
    // view screen next and cancel.
    const Case cases[] = {
        {CCustomizeModule::kChoiceScreen,
         {true, false, false, false, false, false, false, false, true, true, true},
         true},
        {CCustomizeModule::kRaceScreen,
         {false, true, true, true, false, true, true, true, true, true, true},
         true},
        {CCustomizeModule::kStartScreen,
         {false, true, true, true, false, true, true, true, true, true, true},
         true},
        {CCustomizeModule::kStatsScreen,
         {false, true, false, true, true, false, false, false, true, true, true},
         true},
        {CCustomizeModule::kSkillsScreen,
         {false, true, true, true, false, false, false, false, true, true, true},
         true},
        {CCustomizeModule::kEmptyScreen,
         {false, false, false, false, false, false, false, false, true, true, true},
         false},
        {CCustomizeModule::kStartTextScreen,
         {false, true, true, true, false, false, false, false, false, true, false},
         true},
        {CCustomizeModule::kViewScreen,
         {false, true, true, true, false, true, true, false, true, false, false},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("screen " + std::to_string(c.screen));
        // Going through the choice first gives each case the same starting point, so a row does
        // not depend on the one before it.
        customize->Select(CCustomizeModule::kChoiceScreen);
        customize->Select(c.screen);
        frameFor(600);
        EXPECT_EQ(shownButtons(), c.shown);
        const CUIModule* screen = customize->GetScreenModule(c.screen);
        // A screen with no module or no root window counts as not shown, so neither has to exist
        // for the empty screen's row to pass.
        const CinWnd* root = screen ? screen->GetRootWindow() : nullptr;
        EXPECT_EQ(root && root->IsVisible(), c.rootShown);
        // The choice takes the other screens' roots away (the others leave that to the screen that
        // selects them).
        for (int other = CCustomizeModule::kViewScreen; other <= CCustomizeModule::kStartTextScreen;
             ++other) {
            const CUIModule* module = customize->GetScreenModule(other);
            // The screen condition holds only for the choice's row, so the loop checks nothing in
            // the other seven cases. The null tests cover numbers without a module and modules
            // without a root.
            if (c.screen == CCustomizeModule::kChoiceScreen && other != c.screen && module &&
                module->GetRootWindow()) {
                EXPECT_FALSE(module->GetRootWindow()->IsVisible()) << other;
            }
        }
        // The buttons' settings come last: the disconnect button is offered whatever the screen.
        EXPECT_TRUE(options->GetDisconnectButton()->IsEnabled());
        // This is the one row that shows the back button disabled, and texture state 2 is expected
        // along with that.
        if (c.screen == CCustomizeModule::kStartTextScreen) {
            EXPECT_EQ(options->GetBackButton()->GetTextureState(), 2);
        }
    }
    // The container's screens by number.
    EXPECT_EQ(customize->GetScreenModule(7), nullptr);
    // Numbers outside the container's range give null rather than a neighbouring screen.
    EXPECT_EQ(customize->GetScreenModule(-2), nullptr);
    // Indexed by screen number, so it needs an entry for each number below kScreens.
    const int ids[] = {17, 18, 19, 20, 21, 22, 25};
    for (int screen = 0; screen < CCustomizeModuleBase::kScreens; ++screen) {
        const CUIModule* module = customize->GetScreenModule(screen);
        // A missing module becomes -1, which matches no entry, so it is reported as a failure
        // instead of being dereferenced.
        EXPECT_EQ(module ? module->GetModuleId() : -1, ids[screen]) << screen;
    }
    // The view screen's number lies outside the range the loop runs over, so its id is checked on
    // its own.
    EXPECT_EQ(customize->GetScreenModule(CCustomizeModule::kViewScreen)->GetModuleId(), 23);
}

// The status global is followed along with the screen: 7 while a creation screen is up, 4 once
// Back or Cancel has returned to the choice, and still 7 after Next.
TEST_F(CreationTest, BackAndCancelReturnToTheChoiceNextGoesOn) {
    ASSERT_NO_FATAL_FAILURE(startCreation());
    EXPECT_EQ(g_iStartInforamtionsStatus, 7);
    click("Back");
    settle();
    EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kChoiceScreen);
    EXPECT_EQ(g_iStartInforamtionsStatus, 4);
    EXPECT_TRUE(choice->GetRootWindow()->IsVisible());
    EXPECT_FALSE(race->GetRootWindow()->IsVisible());
    clickAction(CChooseCharacterModule::kNew);
    settle();
    click("Cancel");
    settle();
    EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kChoiceScreen);
    EXPECT_EQ(g_iStartInforamtionsStatus, 4);
    clickAction(CChooseCharacterModule::kNew);
    settle();
    click("Next");
    settle();
    EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kStartScreen);
    EXPECT_FALSE(race->GetRootWindow()->IsVisible());
    EXPECT_EQ(g_iStartInforamtionsStatus, 7);
}

TEST_F(CreationTest, TheRaceArrowsGoThroughTheRacesOfTheTable) {
    ASSERT_NO_FATAL_FAILURE(startCreation());
    ASSERT_NE(g_apRaces[0], nullptr);
    ASSERT_NE(g_apRaces[1], nullptr);
    // The demo's races 0 and 1 alternate both ways.
    const int first = race->GetRace();
    // Swaps 0 and 1, so it holds only while those are the two races in the table: first 0 gives 1,
    // first 1 gives 0.
    const int other = 1 - first;
    for (const char* arrow : {"ArrowRight1", "ArrowRight1", "ArrowLeft1", "ArrowLeft1", "ArrowLeft1"}) {
        const int before = race->GetRace();
        click(arrow);
        // The expected race comes from the one before the click. Starting at 0, the five clicks
        // give 1, 0, 1, 0, 1, whichever way the arrow points.
        EXPECT_EQ(race->GetRace(), before == first ? other : first) << arrow;
        EXPECT_EQ(g_pPlayer->m_iType, race->GetRace());
        EXPECT_EQ(textOf(race->GetDescriptionBox()), g_apRaces[race->GetRace()]->Text());
        EXPECT_EQ(g_pRaceImage, &creationRaceImageFor(race->GetRace()));
    }
    // A change forgets the appearance and tells the preview once.
    std::fill(std::begin(g_pPlayer->m_Appearance.aBytes), std::end(g_pPlayer->m_Appearance.aBytes), 0x55);
    // Reading the flag also clears it. This call drops what the clicks above left behind, so the
    // true expected below can only come from the next click.
    race->TakeModelChanged();
    click("ArrowRight1");
    EXPECT_TRUE(std::all_of(std::begin(g_pPlayer->m_Appearance.aBytes),
                            std::end(g_pPlayer->m_Appearance.aBytes),
                            [](uint8_t byte) { return byte == 0; }));
    EXPECT_TRUE(race->TakeModelChanged());
    EXPECT_FALSE(race->TakeModelChanged());
    // With races 0, 1 and 3 forward from 1 gives 3 and its image C.
    keepOnlyRaces({0, 1, 3});
    // The loop above may have ended on either race, so the race is brought to 1 first: from 0 that
    // takes one click, from 1 none.
    while (race->GetRace() != 1) {
        click("ArrowRight1");
    }
    click("ArrowRight1");
    EXPECT_EQ(race->GetRace(), 3);
    EXPECT_EQ(g_pRaceImage, &g_RaceImageC);
    // Race 3 is the last one in the table, so right wraps round to 0, and left from 0 wraps back
    // to 3.
    click("ArrowRight1");
    EXPECT_EQ(race->GetRace(), 0);
    EXPECT_EQ(g_pRaceImage, &g_RaceImageA);
    click("ArrowLeft1");
    EXPECT_EQ(race->GetRace(), 3);
    // No race at all: the race stays (the search ends after one round).
    std::fill(std::begin(g_apRaces), std::end(g_apRaces), nullptr);
    click("ArrowRight1");
    EXPECT_EQ(race->GetRace(), 3);
    // NextRace answers -1 when a full round finds nothing, and the screen then keeps its race. A
    // start of -1, which is no race's index, is accepted too.
    EXPECT_EQ(CRaceDescriptionModule::NextRace(3, 1), -1);
    EXPECT_EQ(CRaceDescriptionModule::NextRace(-1, -1), -1);
}

TEST_F(CreationTest, TheSkinWrapsByRace) {
    ASSERT_NO_FATAL_FAILURE(startCreation());
    struct Case {
        int race;
        int from;
        const char* arrow;
        int to;
    };
    // Race 1 has the skins 0 to 3 and race 0 only 0 to 2. Right from 2 therefore goes on to 3 on
    // race 1 but wraps to 0 on race 0, and left from 0 gives 3 or 2.
    const Case cases[] = {
        {1, 0, "ArrowLeft2", 3},  {1, 3, "ArrowRight2", 0}, {1, 2, "ArrowRight2", 3},
        {0, 2, "ArrowRight2", 0}, {0, 0, "ArrowLeft2", 2},  {0, 1, "ArrowLeft2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arrow) + " on race " + std::to_string(c.race) + " from " +
                     std::to_string(c.from));
        // The race is set on the model and not through the race arrows, so the skin arrows have to
        // take the race from the model.
        g_pPlayer->m_iType = c.race;
        // The high nibble is set to 5 to show that the step stays within the low one. From 0x50 a
        // plain decrement of the byte would give 0x4F and turn head 5 into 4; the wrap on race 1
        // gives 0x53.
        g_pPlayer->m_Appearance.aBytes[0] = static_cast<uint8_t>(0x50 | c.from);
        click(c.arrow);
        EXPECT_EQ(skin(), c.to);
        // The head in the high nibble stays.
        EXPECT_EQ(g_pPlayer->m_Appearance.aBytes[0] >> 4, 5);
    }
}

// Reset (New, a race change, a new log-in) switches the race images' layers off; the tints it clears are
// those of layers named "slot_1" to "slot_5", which the race images do not have.
TEST_F(CreationTest, ResetSwitchesTheRaceImagesLayersOff) {
    PsdLayerRecord record{};
    record.right = record.bottom = 2;
    // The two names differ only in where the underscore stands. "slot1_0" is found by the name
    // "slot1", while "slot_1a" falls under "slot_1", the form whose tint the reset clears.
    record.name = "slot1_0";
    PsdLayer* layer = g_RaceImageB.AddLayer(record);
    record.name = "slot_1a";
    PsdLayer* named = g_RaceImageB.AddLayer(record);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(named, nullptr);
    layer->enabled = named->enabled = true;
    g_RaceImageB.SetLayerColor("slot1", 0x123456);
    g_RaceImageB.SetLayerColor("slot_1", 0x654321);
    // Moves the skills screen off category 0, so that the 0 expected at the end shows the reset at
    // work and not the starting value.
    customize->GetSkillsScreen()->OnPress(customize->GetSkillsScreen()->GetCategoryButton(3));
    customize->reset();
    EXPECT_FALSE(layer->enabled);
    EXPECT_FALSE(named->enabled);
    EXPECT_TRUE(layer->tinted);
    EXPECT_FALSE(named->tinted);
    EXPECT_EQ(customize->GetSkillsScreen()->GetCategory(), 0);
}

// The skills choice (reached only by its number): the owned list holds the race's first list and the
// chosen skills, the available list the rest of the second; marking stops at the allowed number.
TEST_F(CreationTest, TheSkillsChoiceStopsAtTheAllowedNumber) {
    ASSERT_NO_FATAL_FAILURE(startCreation());
    CCustomizeSkillsModule* skills = customize->GetSkillsScreen();
    // Set before the screen is selected; the info text read after that shows this number.
    g_pStartRaceParameters->m_iSkillsToChoose = 2;
    customize->Select(CCustomizeModule::kSkillsScreen);
    settle();
    ASSERT_TRUE(skills->GetRootWindow()->IsVisible());
    EXPECT_STREQ(skills->GetInfo()->GetText(), "Number of Skills to Deal 2");
    // Counts the icons of the first page only, and a list without pages counts as 0. The sums
    // below hold as long as a category's skills fit on one page.
    const auto count = [](const CListView* list) {
        return list->GetPageCount() ? list->GetPage(0)->GetIconCount() : 0;
    };
    // Does not check for a page, so the list must have one that holds cell i.
    const auto icon = [](const CListView* list, int i) { return list->GetPage(0)->GetCell(i); };
    // Category 0 of the demo races: Hand To Hand owned, the weapon skills available.
    const int owned = count(skills->GetOwnedList());
    const int available = count(skills->GetAvailableList());
    // Two skills leave the list by being chosen, so a third must remain for the last click to land
    // on. That click is the one to be refused.
    ASSERT_GE(available, 3);
    for (int i = 0; i < 3; ++i) {
        // Cell 0 each time, because a chosen skill leaves the list and the next one moves up into
        // its place.
        click(icon(skills->GetAvailableList(), 0));
    }
    EXPECT_EQ(skills->GetChosen().size(), 2u);
    EXPECT_EQ(count(skills->GetOwnedList()), owned + 2);
    EXPECT_EQ(count(skills->GetAvailableList()), available - 2);
    EXPECT_STREQ(skills->GetInfo()->GetText(), "Number of Skills to Deal 0");
    // A chosen skill marked in the owned list goes back; one of the race's own stays.
    const int32_t firstChosen = skills->GetChosen()[0];
    for (int i = 0; i < count(skills->GetOwnedList()); ++i) {
        if (static_cast<int32_t>(icon(skills->GetOwnedList(), i)->GetData()) == firstChosen) {
            click(icon(skills->GetOwnedList(), i));
            // The click changes the owned list, so the search ends here instead of going on
            // through changed cells.
            break;
        }
    }
    EXPECT_EQ(skills->GetChosen().size(), 1u);
    EXPECT_STREQ(skills->GetInfo()->GetText(), "Number of Skills to Deal 1");
    // After that removal cell 0 holds one of the race's own skills, so neither the chosen list nor
    // the number left changes.
    click(icon(skills->GetOwnedList(), 0));
    EXPECT_EQ(skills->GetChosen().size(), 1u);
    // Only ids of the available list can be chosen.
    CItemIcon stranger("itemicon", 0, 0, 32, 32, nullptr, skills);
    stranger.SetData(999);
    // One choice is still free here (2 allowed, 1 chosen), so the refusal comes from the unknown
    // id and not from the limit.
    skills->OnItemSelect(&stranger, skills->GetAvailableList());
    EXPECT_EQ(skills->GetChosen().size(), 1u);
    // Another category lists its skills.
    click(skills->GetCategoryButton(1));
    EXPECT_EQ(skills->GetCategory(), 1);
    EXPECT_EQ(skills->GetCategoryButton(0)->GetTextureState(), 0);
    EXPECT_EQ(skills->GetCategoryButton(1)->GetTextureState(), 1);
    // Finish (which the menu shows only on the statistics screen, so the container hands it on here)
    // stores the character in the chosen slot; back goes to the empty screen.
    customize->OnClick(options->GetFinishButton());
    EXPECT_EQ(g_iPendingAction, CChooseCharacterModule::kStoreAction);
    EXPECT_EQ(g_aPendingActionParams[0], choice->GetChosenCharacterId());
    EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kChoiceScreen);
    // The pending action is global. It is cleared by hand so that the store request does not last
    // into the frames run below.
    g_iPendingAction = 0;
    customize->Select(CCustomizeModule::kSkillsScreen);
    settle();
    click("Back");
    EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kEmptyScreen);
}

TEST_F(CreationTest, TheScreensNoControlReachesGoBackToTheChoice) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    customize->Select(CCustomizeModule::kStartTextScreen);
    settle();
    // Next is used here because this screen's back button is disabled; the view screen below
    // disables next instead, so it is left by Back.
    click("Next");
    EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kChoiceScreen);
    customize->Select(CCustomizeModule::kViewScreen);
    settle();
    EXPECT_NE(findWindow("PlayerStatsFrame"), nullptr);
    click("Back");
    EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kChoiceScreen);
    settle();
    EXPECT_TRUE(choice->GetRootWindow()->IsVisible());
}

TEST_F(CreationTest, ScreenTexts) {
    ASSERT_NO_FATAL_FAILURE(startCreation());
    char title[64] = {};
    race->GetFrame()->GetTitle(title, sizeof title);
    EXPECT_STREQ(title, "RaceInfo");
    EXPECT_STREQ(race->GetDescriptionBox()->GetName(), "RaceDescription");
    // The race screen's root is named after the start screen, and the skills screen's after the
    // statistics. Reach these windows through their screen's getters instead of guessing a name.
    EXPECT_STREQ(race->GetRootWindow()->GetName(), "CustomizeStartMainWnd");
    EXPECT_STREQ(customize->GetSkillsScreen()->GetRootWindow()->GetName(), "CustomizeStatsMainWnd");
    const struct {
        int screen;
        const char* name;
    } roots[] = {{CCustomizeModule::kStartTextScreen, "CustomizeStartTextMainWnd"},
                 {CCustomizeModule::kViewScreen, "CustomizeViewCharacterMainWnd"}};
    for (const auto& root : roots) {
        EXPECT_STREQ(customize->GetScreenModule(root.screen)->GetRootWindow()->GetName(), root.name);
    }
    customize->Select(CCustomizeModule::kSkillsScreen);
    settle();
    const struct {
        const char* name;
        const char* title;
    } frames[] = {{"OwnedSkillsFrame", "Owned skills"}, {"AvailableSkillsFrame", "Available skills"}};
    for (const auto& frame : frames) {
        auto* found = findWindowAs<CFrame>(frame.name);
        ASSERT_NE(found, nullptr) << frame.name;
        found->GetTitle(title, sizeof title);
        EXPECT_STREQ(title, frame.title);
    }
    // The windows' names are numbered from 1, while GetCategoryButton counts from 0.
    for (int i = 1; i <= CCustomizeSkillsModule::kCategories; ++i) {
        auto* button = findWindowAs<CTextButton>("SkillsButton", i);
        ASSERT_NE(button, nullptr);
        button->GetText(title, sizeof title);
        EXPECT_STREQ(title, "Skillbutton");
    }
    for (const char* name : {"OwnedListView", "AvailableListView", "SkillDescriptionEdit", "SomeInfo"}) {
        EXPECT_NE(findWindow(name), nullptr) << name;
    }
    EXPECT_STREQ(customize->GetSkillsScreen()->GetOwnedList()->GetSelectionWnd()->GetName(),
                 "OwnedSkillsSelectionWnd");
    EXPECT_STREQ(customize->GetSkillsScreen()->GetAvailableList()->GetSelectionWnd()->GetStateTextureName(0),
                 "selicon.tga");
    customize->Select(CCustomizeModule::kViewScreen);
    settle();
    const auto* level = findWindowAs<CStaticText>("PlayerStat", 1);
    const auto* experience = findWindowAs<CStaticText>("PlayerStat", 2);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(experience, nullptr);
    // The line break at the end is part of the label's text, so the comparison has to include it.
    EXPECT_STREQ(level->GetText(), "Level: 9999999\n");
    EXPECT_STREQ(experience->GetText(), "Experience: 9999999\n");
}

// The 3D preview follows the container: its screen number, and whether each of the four screens it
// watches is shown with the time its fade began.
TEST_F(CreationTest, TheLogInSceneFollowsTheScreens) {
    LoginSceneHooks hooks;
    addScreenLoginSceneHooks(hooks);
    ASSERT_NE(hooks.creationScreen, nullptr);
    ASSERT_NE(hooks.screenShown, nullptr);
    ASSERT_NE(hooks.takeModelChanged, nullptr);
    EXPECT_EQ(hooks.creationScreen(), CCustomizeModule::kNoScreen);
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    EXPECT_EQ(hooks.creationScreen(), CCustomizeModule::kChoiceScreen);
    // Receives the fade's start time through the pointer; the 1 is only a value from before the
    // first call.
    DWORD start = 1;
    EXPECT_TRUE(hooks.screenShown(LoginSceneScreen::ChooseCharacter, &start));
    EXPECT_EQ(start, choice->GetRootWindow()->GetFadeStart());
    for (LoginSceneScreen hidden : {LoginSceneScreen::RaceDescription, LoginSceneScreen::CustomizeStart,
                                    LoginSceneScreen::CustomizeStats}) {
        EXPECT_FALSE(hooks.screenShown(hidden, &start));
    }
    clickSlot(2);
    clickAction(CChooseCharacterModule::kNew);
    // Read straight after the click, before frameFor moves the time on. The exact comparison below
    // needs the clock to stand still between the click and this line.
    const DWORD newAt = timeGetTime();
    frameFor(100);
    EXPECT_EQ(hooks.creationScreen(), CCustomizeModule::kRaceScreen);
    EXPECT_TRUE(hooks.screenShown(LoginSceneScreen::RaceDescription, &start));
    EXPECT_EQ(start, newAt);
    // The choice faded out at the same time.
    EXPECT_FALSE(hooks.screenShown(LoginSceneScreen::ChooseCharacter, &start));
    // The time is written even when the answer is false: for a hidden screen it is the moment its
    // fade out began.
    EXPECT_EQ(start, newAt);
    // Entering the race screen does not count as a change of model; only the arrow click below
    // does, and it is reported once.
    EXPECT_FALSE(hooks.takeModelChanged());
    click("ArrowRight1");
    EXPECT_TRUE(hooks.takeModelChanged());
    EXPECT_FALSE(hooks.takeModelChanged());
    // Next: the name screen, then the statistics screen, each with the time its fade began.
    const struct {
        LoginSceneScreen screen;
        int number;
    } chain[] = {{LoginSceneScreen::CustomizeStart, CCustomizeModule::kStartScreen},
                 {LoginSceneScreen::CustomizeStats, CCustomizeModule::kStatsScreen}};
    for (const auto& step : chain) {
        click("Next");
        const DWORD nextAt = timeGetTime();
        frameFor(100);
        EXPECT_EQ(hooks.creationScreen(), step.number);
        EXPECT_TRUE(hooks.screenShown(step.screen, &start));
        EXPECT_EQ(start, nextAt);
        // On the first pass this fills in the name, without which Next would bring up the error
        // window instead of the statistics screen. After the second pass nothing depends on it.
        type("Rowan");
    }
}

} // namespace
