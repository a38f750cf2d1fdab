// The skills lists drawn for real: beyond the right edge until a category opens them, then slid in with
// the skill and, below, the steps; a step icon the player cannot pay all but fades into the list; the
// skill icons drawn after any category keys; the chosen skill's steps when the lists open again.

#include "tests/screens/SkillsFixture.h"

#include "logic/Model.h"
#include "ui/PanelColors.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

class SkillsPictures : public SkillsGLTest {
protected:
    // The pixels of the rectangle that the world's background colour does not show.
    int drawn(const FRect& rect) { return countPixelsUnlike(rect, kBackground); }
    // How far the rectangle's pixels lie from the lists' ground (the panel colour), on the mean.
    double contrast(const FRect& rect) {
        double sum = 0.0;
        int count = 0;
        countPixels(rect, [&](D3DCOLOR pixel) {
            for (int shift : {16, 8, 0}) {
                sum += std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                                static_cast<int>((g_dwPanelColor >> shift) & 0xFF));
            }
            ++count;
            return false;
        });
        return count ? sum / (3.0 * count) : 0.0;
    }
};

TEST_F(SkillsPictures, TheListsSlideInAndTheStepsBelowThem) {
    ASSERT_NO_FATAL_FAILURE(enterWorldWithCreatures());
    frame();
    // The skill plate's place on screen: nothing of it yet, the bar beside it.
    const FRect plate{402, 40, 450, 246};
    EXPECT_EQ(drawn(plate), 0);
    EXPECT_GT(drawn(screenRect(bar()->GetRootWindow())), 0);
    click("SkillList1");
    settleSlides();
    // All but the plate's rounded corners.
    EXPECT_GT(drawn(plate), 48 * 206 - 60);
    click(listIcons(lists()->GetSkillList()).front());
    settleSlides();
    const FRect steps = screenRect(lists()->GetInner());
    EXPECT_EQ(steps.top, 250.0f);
    EXPECT_GT(drawn(steps), 48 * 206 - 60);
    // Each step icon's picture on its plate.
    for (const CItemIcon* icon : listIcons(lists()->GetStepList())) {
        EXPECT_GT(countPixelsUnlike(screenRect(icon), g_dwPanelColor, 16), 100) << icon->GetDescription();
    }
}

// Closed with a skill chosen and opened again, the lists show that skill chosen and its steps on their
// plate below; switched to another category and back, nothing is chosen and the plate stays under the
// skill plate.
TEST_F(SkillsPictures, TheListsOpenedAgainShowTheChosenSkillsSteps) {
    ASSERT_NO_FATAL_FAILURE(chooseLightWeapon());
    const FRect stepsOut{402, 250, 450, 456};
    ASSERT_GT(drawn(stepsOut), 48 * 206 - 60);
    // The steps plate's slide under the skill plate stops with the lists hidden: the skill plate's
    // slide and the fades are what the picture waits for.
    CSlideWindow* root = lists()->GetRoot();
    const auto settleRoot = [&] {
        EXPECT_TRUE(frameUntil([&] { return !root->IsMoving(); }, 10, 100));
        frameFor(300, 150);
    };
    tap(SDL_SCANCODE_1);
    settleRoot();
    EXPECT_EQ(drawn(stepsOut), 0) << "closed";
    tap(SDL_SCANCODE_1);
    settleRoot();
    EXPECT_GT(drawn(stepsOut), 48 * 206 - 60) << "opened again";
    const CItemIcon* skill = lists()->GetSkillList()->GetMarkedIcon();
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill->GetItemIndex(), demo::kSkillLightWeapon);
    EXPECT_EQ(lists()->GetRememberedEntry(0), demo::kSkillLightWeapon);
    const std::vector<CItemIcon*> steps = listIcons(lists()->GetStepList());
    ASSERT_EQ(steps.size(), 3u);
    for (const CItemIcon* icon : steps) {
        EXPECT_GT(countPixelsUnlike(screenRect(icon), g_dwPanelColor, 16), 100) << icon->GetDescription();
    }
    tap(SDL_SCANCODE_2);
    settleRoot();
    tap(SDL_SCANCODE_1);
    settleRoot();
    EXPECT_EQ(lists()->GetSkillList()->GetMarkedIcon(), nullptr);
    EXPECT_EQ(drawn(stepsOut), 0) << "another category forgot the skill";
}

// The dim look is a fifth of the icon's opacity: over the list's ground in the panel colour the icon
// all but fades into it.
TEST_F(SkillsPictures, AStepThePlayerCannotPayFadesIntoTheList) {
    ASSERT_NO_FATAL_FAILURE(chooseLightWeapon());
    const FRect icon = screenRect(listIcons(lists()->GetStepList()).front());
    g_pPlayer->m_PhysicalFatigue.fCurrent = 50.0f;
    frame();
    frame();
    const double ready = contrast(icon);
    g_pPlayer->m_PhysicalFatigue.fCurrent = 1.0f;
    frame();
    frame();
    const double dimmed = contrast(icon);
    EXPECT_GT(ready, 30.0);
    EXPECT_LT(dimmed, ready * 0.3) << ready << " " << dimmed;
}

// Category keys in any order: whatever was opened, closed or switched before, category 1's skill icon
// is drawn where it lies and a click on it shows its steps; the steps plate stays under the skill plate
// (not drawn) until a skill is chosen. Between the cases the lists are closed again from another
// category, which forgets the skill chosen (category 1 closed with it would open with it again).
TEST_F(SkillsPictures, TheSkillIconsAreDrawnAfterAnyCategoryKeys) {
    const char* const sequences[] = {"1", "1 1 1", "2 2 1", "3 3 1", "1 2 1", "2 1", "1 1 2 2 1"};
    const SDL_Scancode keys[] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3};
    ASSERT_NO_FATAL_FAILURE(enterWorldWithCreatures());
    CSlideWindow* root = lists()->GetRoot();
    // The slides take 200 ms and the fades 250 ms: a few long frames see them over.
    const auto settleRoot = [&] {
        EXPECT_TRUE(frameUntil([&] { return !root->IsMoving(); }, 10, 100));
        frameFor(300, 150);
    };
    // Where the steps plate stands once it has slid out below the skill plate.
    const FRect stepsOut{402, 250, 450, 456};
    for (const char* sequence : sequences) {
        SCOPED_TRACE(sequence);
        std::istringstream categories(sequence);
        for (int category = 0; categories >> category;) {
            tap(keys[category - 1]);
            settleRoot();
        }
        ASSERT_EQ(bar()->GetOpenCategory(), 1);
        const std::vector<CItemIcon*> skills = listIcons(lists()->GetSkillList());
        ASSERT_EQ(descriptions(lists()->GetSkillList()), (std::vector<std::string>{"Light Weapon"}));
        EXPECT_GT(countPixelsUnlike(screenRect(skills.front()), g_dwPanelColor, 16), 100);
        EXPECT_EQ(drawn(stepsOut), 0) << "no skill chosen: the steps plate stays under the skill plate";
        click(skills.front());
        settleRoot();
        const std::vector<CItemIcon*> steps = listIcons(lists()->GetStepList());
        ASSERT_EQ(steps.size(), 3u);
        EXPECT_GT(drawn(stepsOut), 48 * 206 - 60);
        for (const CItemIcon* icon : steps) {
            EXPECT_GT(countPixelsUnlike(screenRect(icon), g_dwPanelColor, 16), 100) << icon->GetDescription();
        }
        tap(keys[1]);
        settleRoot();
        tap(keys[1]);
        settleRoot();
        EXPECT_EQ(bar()->GetOpenCategory(), 0);
    }
}

} // namespace
