// The pages drawn on OpenGL and read back: the statistics page's values in their frames in the panel
// text colour, and the party page's rows for a party of three.

#include "tests/screens/PagesFixture.h"

#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/TextButton.h"

#include <memory>

namespace {

TEST_F(PagesGLTest, TheStatisticsValuesAreWrittenInTheirFramesInTheTextColour) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    ASSERT_NO_FATAL_FAILURE(mainPanelOut());
    // What the panel shows there without the page (its picture is dark, near the text colour).
    frameFor(100);
    const int without = countPixels(screenRect(statsBase()->FindText("Strength")), isPanelText);
    g_pPlayer->m_iFame = 1234567;
    statsBase()->Show(true);
    statsBase()->Update();
    frameFor(800);
    const FRect root = screenRect(statsBase()->GetRootWindow());
    const FRect columns = screenRect(statsBase()->GetFrame(CStatsBaseModule::kColumnsFrame));
    for (const char* name : {"Name", "Strength", "Fame", "TotalKills"}) {
        SCOPED_TRACE(name);
        const FRect text = screenRect(statsBase()->FindText(name));
        EXPECT_GT(countPixels(text, isPanelText), 20);
    }
    EXPECT_GE(screenRect(statsBase()->FindText("Fame")).left, columns.left);
    EXPECT_LE(screenRect(statsBase()->FindText("Fame")).right, columns.right);
    // Between the first values frame and the columns: the page's own colour.
    const FRect values = screenRect(statsBase()->GetFrame(CStatsBaseModule::kValuesFrame));
    const FRect gap{root.left + 12, values.bottom + 1, root.right - 12, columns.top - 1};
    EXPECT_EQ(countPixelsUnlike(gap, g_dwPanelColor, 2), 0);
    // Hidden again: nothing of the page.
    statsBase()->Show(false);
    frameFor(800);
    EXPECT_EQ(countPixels(screenRect(statsBase()->FindText("Strength")), isPanelText), without);
}

class PartyPagesGLTest : public PagesGLTest {
protected:
    void TearDown() override {
        page.reset();
        PagesGLTest::TearDown();
    }
    std::unique_ptr<CPartyMainPanelModule> page;
};

TEST_F(PartyPagesGLTest, ThreeMembersFillThreeRows) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    page = std::make_unique<CPartyMainPanelModule>(standInSlide());
    g_pPlayer->m_iId = 70001;
    knowName(4101, "Arvel");
    knowName(4103, "Corrin");
    knowName(70001, "Tessaly");
    giveParty({{4101, 100, 1.5f}, {4103, 85, 1.2f}, {70001, 100, 1.0f}});
    page->Show(true);
    frameFor(800);
    for (int row = 0; row < CPartyMainPanelModule::kRows; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(page->GetRowText(row)->IsVisible(), row < 3);
        if (row < 3) {
            EXPECT_GT(countPixels(screenRect(page->GetRowText(row)), isPanelText), 50);
        }
    }
    // Below the third row's line: the page's own window in the panel colour, nothing written.
    const FRect window = screenRect(page->GetWindow());
    const FRect below{window.left + 10, window.top + 160, window.right - 10, window.bottom - 10};
    EXPECT_EQ(countPixelsUnlike(below, g_dwPanelColor, 2), 0);
    EXPECT_GT(countPixels(screenRect(page->GetRowButton(2)), isPanelText), 20) << "Leave";
}

} // namespace
