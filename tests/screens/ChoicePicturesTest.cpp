// The character screens drawn on OpenGL and read back: the names of the character list in their boxes,
// the race text on the race screen.

#include "tests/screens/ChoiceFixture.h"

#include "screens/CustomizeSkillsModule.h"
#include "ui/EditBox.h"
#include "ui/ItemGrid.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/PanelColors.h"

namespace {

class ChoicePicturesTest : public ChoiceGLTest {
public:
    // Pixels of a box that are not the screen's panel colour: its text.
    int inkIn(const CinWnd* box) { return countPixelsUnlike(screenRect(box), g_dwPanelColor, 24); }
};

TEST_F(ChoicePicturesTest, TheNamesOfTheListShowInTheirBoxes) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    frame();
    EXPECT_GT(inkIn(choice->GetNameBox(0)), 20);
    EXPECT_GT(inkIn(choice->GetNameBox(1)), 20);
    EXPECT_EQ(inkIn(choice->GetNameBox(2)), 0);
    // The root lies in the panel colour under the news area.
    const FRect root = screenRect(choice->GetRootWindow());
    EXPECT_TRUE(
        colorNear(pixel(static_cast<int>(root.left) + 5, static_cast<int>(root.top) + 5), g_dwPanelColor, 8));
}

TEST_F(ChoicePicturesTest, NewShowsTheRaceText) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    clickSlot(2);
    clickAction(CChooseCharacterModule::kNew);
    settle();
    frame();
    EXPECT_FALSE(choice->GetRootWindow()->IsVisible());
    EXPECT_GT(inkIn(race->GetDescriptionBox()), 200);
}

// The skills choice (reached only by its number): a marked icon has the frame of "selicon.tga" around
// it, dark outside; the others have none.
TEST_F(ChoicePicturesTest, AMarkedSkillHasItsSelectionFrame) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    clickSlot(2);
    clickAction(CChooseCharacterModule::kNew);
    settle();
    race->Show(false);
    customize->Select(CCustomizeModule::kSkillsScreen);
    settle();
    const CListView* available = customize->GetSkillsScreen()->GetAvailableList();
    ASSERT_GE(available->GetPage(0)->GetIconCount(), 2);
    // None may be chosen: the icon stays marked in its list.
    click(available->GetPage(0)->GetCell(1));
    frame();
    const auto darkRing = [&](const CItemIcon* icon) {
        FRect ring = screenRect(icon);
        ring.left -= 2;
        ring.top -= 2;
        ring.right += 2;
        ring.bottom += 2;
        const FRect inner{ring.left + 1, ring.top + 1, ring.right - 1, ring.bottom - 1};
        const auto dark = [](D3DCOLOR color) { return colorNear(color, 0xFF0F140F, 16); };
        return countPixels(ring, dark) - countPixels(inner, dark);
    };
    EXPECT_GT(darkRing(available->GetPage(0)->GetCell(1)), 100);
    EXPECT_LT(darkRing(available->GetPage(0)->GetCell(0)), 20);
}

} // namespace
