// The pages drawn on OpenGL and read back, reached by the main panel's tabs in the game: the statistics
// page's values in their frames in the panel text colour, and the party page's rows for a party of
// three.

#include "tests/screens/PagesFixture.h"

#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/TextButton.h"

#include <limits>
#include <vector>

namespace {

TEST_F(PagesGLTest, TheStatisticsValuesAreWrittenInTheirFramesInTheTextColour) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    g_pPlayer->m_iFame = 1234567;
    // What the Gear page shows there.
    ASSERT_NO_FATAL_FAILURE(openTab(CMainPanelModule::kGearTab));
    const FRect strength = screenRect(statsBase()->FindText("Strength"));
    const int gear = countPixels(strength, isPanelText);
    click(mainPanel()->GetTab(CMainPanelModule::kStatsTab));
    frameFor(800);
    const FRect root = screenRect(statsBase()->GetRootWindow());
    const FRect columns = screenRect(statsBase()->GetFrame(CStatsBaseModule::kColumnsFrame));
    for (const char* name : {"Name", "Strength", "Fame", "TotalKills"}) {
        SCOPED_TRACE(name);
        const FRect text = screenRect(statsBase()->FindText(name));
        EXPECT_GE(text.left, root.left);
        EXPECT_LE(text.right, root.right);
        EXPECT_GT(countPixels(text, isPanelText), 20);
    }
    EXPECT_GE(screenRect(statsBase()->FindText("Fame")).left, columns.left);
    EXPECT_LE(screenRect(statsBase()->FindText("Fame")).right, columns.right);
    // Between the first values frame and the columns: the page's own colour.
    const FRect values = screenRect(statsBase()->GetFrame(CStatsBaseModule::kValuesFrame));
    const FRect gap{root.left + 12, values.bottom + 1, root.right - 12, columns.top - 1};
    EXPECT_EQ(countPixelsUnlike(gap, g_dwPanelColor, 2), 0);
    // A maximum of three digits keeps its row to one line: the row below draws as before.
    const FRect fame = screenRect(statsBase()->FindText("Fame"));
    const int fameInk = countPixels(fame, isPanelText);
    EXPECT_GT(fameInk, 20);
    g_pPlayer->m_PhysicalFatigue.maximum = {0.0f, 113.87f, 113.87f};
    statsBase()->Update();
    frame();
    EXPECT_EQ(countPixels(fame, isPanelText), fameInk);
    // The Gear tab again: the Gear page's picture there.
    click(mainPanel()->GetTab(CMainPanelModule::kGearTab));
    frameFor(800);
    EXPECT_EQ(countPixels(strength, isPanelText), gear);
}

// The base page keeps its player-info frame hidden whenever it shows (by the Statistics tab, by its own
// button after the protection page, and after the Gear page): where the frame lies, with the lower half
// of its title (the upper half lies on the rows of the second values frame's bottom edge), the page
// shows its own colour only, while the description frame beside it is drawn with its edges.
TEST_F(PagesGLTest, TheBasePageShowsWithoutItsPlayerInfoFrame) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    const auto frameArea = [&](int frame) {
        const FRect rect = screenRect(statsBase()->GetFrame(frame));
        return FRect{rect.left - 2, rect.top - 3, rect.right + 3, rect.bottom + 3};
    };
    const auto expectPlayerInfoHidden = [&](const char* how) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(statsBase()->GetRootWindow()->IsVisible());
        EXPECT_FALSE(statsBase()->GetFrame(CStatsBaseModule::kPlayerInfoFrame)->IsVisible());
        EXPECT_EQ(countPixelsUnlike(frameArea(CStatsBaseModule::kPlayerInfoFrame), g_dwPanelColor, 2), 0);
        EXPECT_GT(countPixels(frameArea(CStatsBaseModule::kDescriptionFrame),
                              [](D3DCOLOR color) { return colorNear(color, g_dwPanelLineColor, 24); }),
                  300);
    };
    ASSERT_NO_FATAL_FAILURE(openTab(CMainPanelModule::kStatsTab));
    expectPlayerInfoHidden("the Statistics tab");
    click(findWindow("ProtectionStats"));
    frameFor(600);
    click(findWindow("BaseStats"));
    frameFor(600);
    expectPlayerInfoHidden("the Base button after Protection");
    click(mainPanel()->GetTab(CMainPanelModule::kGearTab));
    frameFor(600);
    click(mainPanel()->GetTab(CMainPanelModule::kStatsTab));
    frameFor(600);
    expectPlayerInfoHidden("the Statistics tab after the Gear tab");
}

// Left-column values broader than their half (huge and non-finite bases) leave the right column's rows
// as they were drawn: what does not fit is cut where the right column begins.
TEST_F(PagesGLTest, HugeLeftColumnValuesLeaveTheRightColumnAsItWas) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    ASSERT_NO_FATAL_FAILURE(openTab(CMainPanelModule::kStatsTab));
    const char* const pairs[][2] = {
        {"Strength", "Height"},   {"Dexterity", "Weight"},        {"Condition", "Load"},
        {"Perception", "Health"}, {"Intellect", "MentalFatigue"}, {"Will", "PhysicalFatigue"},
        {"Charisma", "Fame"},
    };
    statsBase()->Update();
    frame();
    std::vector<int> rightInk;
    for (const auto& pair : pairs) {
        rightInk.push_back(countPixels(screenRect(statsBase()->FindText(pair[1])), isPanelText));
    }
    constexpr float kHuge = std::numeric_limits<float>::max();
    for (int i = 0; i < Model::kAttributes; ++i) {
        g_pPlayer->m_aAttributes[i] = {i % 2 == 0 ? kHuge : -kHuge, 0.0f,
                                       i == 3 ? std::numeric_limits<float>::infinity() : kHuge};
    }
    statsBase()->Update();
    frame();
    for (size_t i = 0; i < std::size(pairs); ++i) {
        SCOPED_TRACE(pairs[i][0]);
        EXPECT_GT(countPixels(screenRect(statsBase()->FindText(pairs[i][0])), isPanelText), 20);
        EXPECT_EQ(countPixels(screenRect(statsBase()->FindText(pairs[i][1])), isPanelText), rightInk[i]);
    }
}

TEST_F(PagesGLTest, ThreeMembersFillThreeRowsOfThePartyPage) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    knowName(kArvel, "Arvel");
    knowName(kCorrin, "Corrin");
    giveParty({{kArvel, 100, 1.5f}, {kCorrin, 85, 1.2f}, {kOwn, 100, 1.0f}});
    ASSERT_NO_FATAL_FAILURE(openTab(CMainPanelModule::kPartyTab));
    CPartyMainPanelModule* page = mainPanel()->GetPartyPage();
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
