// The demo's layouts of the statistics pages and the arena panel, read from the packed archive by the
// real loader: every slot of their tables names a window of the type the module takes, nothing fails,
// and the modules bind without a missing entry.

#include "tests/screens/PagesFixture.h"

#include "ui/EditBox.h"
#include "ui/Frame.h"

#include <string>
#include <vector>

namespace {

struct PageLayoutCase {
    LayoutCase layout;
    int component;
};

class PagesLayoutsTest : public PagesTest, public ::testing::WithParamInterface<PageLayoutCase> {};

TEST_P(PagesLayoutsTest, EverySlotHoldsAWindowOfItsType) {
    const PageLayoutCase& page = GetParam();
    expectLayoutTypes(page.layout.file, page.layout.types);
    WindowList windows;
    std::vector<CinWnd*> table;
    int component = -1;
    ASSERT_TRUE(ui->ReadLayoutFile(page.layout.file, &windows, &table, &component, nullptr));
    EXPECT_EQ(component, page.component);
    ASSERT_EQ(windows.Count(), 1);
    // Authored in the main panel's page place, in front of its picture.
    expectRect(windows[0], 21.0f, 103.0f, 376.0f, 370.0f);
    delete windows[0];
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PagesLayoutsTest,
    ::testing::Values(
        PageLayoutCase{{"ui\\statsbase.ui", {kWndPlain, kWndFrame, kWndFrame, kWndFrame, kWndFrame}}, 15},
        PageLayoutCase{{"ui\\statsprotection.ui", {kWndPlain, kWndFrame, kWndFrame, kWndFrame}}, 11},
        PageLayoutCase{{"ui\\arena.ui",
                        {kWndPlain, kWndTextButton, kWndTextButton, kWndTextButton, kWndTextButton,
                         kWndTextButton, kWndTextButton, kWndTextButton, kWndFrame, kWndTextButton}},
                       13}));

TEST_F(PagesTest, ThePageModulesLoadAndBindEveryEntry) {
    const std::string log = debugLog();
    for (const char* module : {"Base statistics page:", "Protection statistics page:", "Arena module:"}) {
        EXPECT_EQ(log.find(module), std::string::npos) << log;
    }
    for (const char* file : {"(ui\\statsbase.ui)", "(ui\\statsprotection.ui)", "(ui\\arena.ui)"}) {
        EXPECT_EQ(log.find(std::string(file) + " is not built yet"), std::string::npos) << file;
    }
    EXPECT_NE(statsBase(), nullptr);
    EXPECT_NE(statsProtection(), nullptr);
    EXPECT_NE(statsSwitch(), nullptr);
    EXPECT_NE(arena(), nullptr);
    EXPECT_NE(missions(), nullptr);
    EXPECT_STREQ(statsBase()->GetDescriptionBox()->GetName(), "StatsDescription");
    char title[32] = {};
    statsBase()->GetFrame(CStatsBaseModule::kPlayerInfoFrame)->GetTitle(title, sizeof title);
    EXPECT_STREQ(title, "Player Info");
    statsProtection()->GetFrame(CStatsProtectionModule::kDescriptionFrame)->GetTitle(title, sizeof title);
    EXPECT_STREQ(title, "Description");
    // The page texts lie at their frame's depth, children of their frame.
    const CStaticText* strength = statsBase()->FindText("Strength");
    ASSERT_NE(strength, nullptr);
    EXPECT_EQ(strength->GetParent(), statsBase()->GetFrame(CStatsBaseModule::kColumnsFrame));
    EXPECT_FLOAT_EQ(strength->GetDepth(), strength->GetParent()->GetDepth());
    FRect rect;
    strength->GetRect(rect);
    FRect frame;
    strength->GetParent()->GetRect(frame);
    EXPECT_EQ(rect.left, 10.0f);
    EXPECT_EQ(rect.Width(), frame.Width() / 2.0f - 10.0f);
    EXPECT_EQ(rect.Height(), 15.0f);
}

} // namespace
