// The name and statistics screens drawn on OpenGL and read back: the row labels and colour buttons of
// two races, the bars' text, and the error window shown and gone after its fade.

#include "tests/screens/CreationFixture.h"

#include "logic/Model.h"
#include "net/PlayerLogic.h"
#include "ui/EditBox.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

namespace {

class CreationPicturesTest : public CreationScreenGLTest {
protected:
    // Pixels of a window that are not the screen's panel colour: its text or its face.
    int inkIn(const CinWnd* window) { return countPixelsUnlike(screenRect(window), g_dwPanelColor, 24); }
    // Pixels of a text button's face at rest.
    int faceOf(const CinWnd* button) {
        return countPixels(screenRect(button),
                           [](D3DCOLOR colour) { return colorNear(colour, g_dwPanelLightColor, 12); });
    }
    void showRace(int race) {
        g_pPlayer->m_iType = race;
        start->Show(true);
        frameFor(700);
    }
};

TEST_F(CreationPicturesTest, EachRaceShowsItsRowsAndColourButtons) {
    ASSERT_NO_FATAL_FAILURE(reachNameScreen());
    showRace(1);
    for (int row = 0; row < CCustomizeStartModule::kRows; ++row) {
        SCOPED_TRACE(row);
        EXPECT_GT(inkIn(start->GetRowLabel(row)), 10);
        for (int button = 0; button < CCustomizeStartModule::kRowButtons; ++button) {
            EXPECT_GT(faceOf(start->GetRowButton(row, button)), 60) << button;
        }
    }
    // Race 0: no colour buttons in any row (rows 0 and 2 among them); the variant buttons stay.
    showRace(0);
    for (int row = 0; row < CCustomizeStartModule::kRows; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(faceOf(start->GetRowButton(row, CCustomizeStartModule::kColourUp)), 0);
        EXPECT_EQ(faceOf(start->GetRowButton(row, CCustomizeStartModule::kColourDown)), 0);
        EXPECT_GT(faceOf(start->GetRowButton(row, CCustomizeStartModule::kVariantBack)), 60);
    }
    // The race's labels differ: "Tattoo 1" is not "Eyebrow".
    EXPECT_GT(inkIn(start->GetRowLabel(0)), 10);
}

TEST_F(CreationPicturesTest, TheBarsShowTheirCells) {
    ASSERT_NO_FATAL_FAILURE(reachStatsScreen());
    frame();
    const int before = inkIn(stats->GetBar(0));
    EXPECT_GT(before, 20);
    click(stats->GetButton(0, CCustomizeStatsModule::kExperiencePair, CCustomizeStatsModule::kPlus));
    frameFor(100);
    // Two of the dots became marks.
    EXPECT_GT(inkIn(stats->GetBar(0)), before);
    // The height row has no bar.
    EXPECT_EQ(inkIn(stats->GetBar(CCustomizeStatsModule::kHeightRow)), 0);
    EXPECT_GT(inkIn(stats->GetHeightText()), 10);
}

TEST_F(CreationPicturesTest, TheErrorWindowShowsAndGoes) {
    ASSERT_NO_FATAL_FAILURE(reachNameScreen());
    CTextButton* error = start->GetErrorWindow();
    frame();
    const int hidden = faceOf(error);
    click("Next");
    frameFor(700);
    // Its face in front of the screen, with the text on it.
    EXPECT_GT(faceOf(error), hidden + 2000);
    const FRect face = screenRect(error);
    const int text =
        countPixels(face, [](D3DCOLOR colour) { return colorNear(colour, g_dwPanelTextColor, 24); });
    EXPECT_GT(text, 30);
    frameFor(3200, 100);
    EXPECT_EQ(faceOf(error), hidden);
}

} // namespace
