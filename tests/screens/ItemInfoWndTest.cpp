// The item information window: the quality words of the ratings, the statistics text byte for byte,
// the title cut at 255 characters, its parts placed and deepened as the window is, the mouse handed to
// the description box, the fade passed on, and (drawn) the two lines in the panel line colour with
// nothing else after a clear.

#include "tests/screens/ScreenFixture.h"

#include "screens/ItemInfoWnd.h"
#include "ui/EditBox.h"
#include "ui/PanelColors.h"
#include "ui/ScreenSteps.h"
#include "ui/StaticText.h"

#include <algorithm>
#include <string>

namespace {

TEST(ItemQualityName, GivesTheWordOfEachRatingStep) {
    const struct {
        int32_t value;
        int kind;
        const char* word;
    } cases[] = {
        {101, 0, "SUP."}, {100, 0, "EXC."},  {81, 0, "EXC."},  {80, 0, "GOOD"},  {61, 0, "GOOD"},
        {60, 0, "AVG."},  {41, 0, "AVG."},   {40, 0, "POOR"},  {21, 0, "POOR"},  {20, 0, "BAD"},
        {1, 0, "BAD"},    {0, 0, "N/A"},     {-7, 0, "N/A"},   {501, 1, "SUP."}, {500, 1, "EXC."},
        {251, 1, "EXC."}, {250, 1, "GOOD"},  {121, 1, "GOOD"}, {120, 1, "AVG."}, {61, 1, "AVG."},
        {60, 1, "POOR"},  {21, 1, "POOR"},   {20, 1, "BAD"},   {1, 1, "BAD"},    {0, 1, "N/A"},
        {1000, 2, "N/A"}, {1000, -1, "N/A"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(itemQualityName(c.value, c.kind), c.word) << c.value << " kind " << c.kind;
    }
}

class ItemInfoWndTest : public ScreenTest {
protected:
    // A window of 360 x 108 at (100, 300) on a parent at depth 0.5, among the UI manager's windows.
    void SetUp() override {
        ScreenTest::SetUp();
        parent = new CinWnd("InfoParent", 100.0f, 300.0f, 360.0f, 108.0f, nullptr, nullptr);
        parent->SetDevice(device);
        parent->SetDepth(0.5f);
        ui->AddWindow(parent);
        info = new CItemInfoWnd("StatsView", 0, 0, 360, 108, parent, nullptr, device);
        ui->AddWindow(info);
    }
    bool drawn(const CinWnd* window) const {
        const WindowList& list = ui->GetDrawList();
        return std::find(list.begin(), list.end(), window) != list.end();
    }

    CinWnd* parent = nullptr;
    CItemInfoWnd* info = nullptr;
};

TEST_F(ItemInfoWndTest, FormatsTheStatisticsByteForByte) {
    info->formatItemStats(100, 61, 8, 100);
    EXPECT_STREQ(info->GetStats()->GetText(), "WEAPON: EXC.\nARMOR: AVG.\nWEIGHT: 8\nDURABILITY: 100\n");
    info->formatItemStats(0, 501, -3, -2147483647 - 1);
    EXPECT_STREQ(info->GetStats()->GetText(),
                 "WEAPON: N/A\nARMOR: SUP.\nWEIGHT: -3\nDURABILITY: -2147483648\n");
}

TEST_F(ItemInfoWndTest, CutsALongTitleAndEndsItsLine) {
    const std::string exact(255, 'a');
    info->setTitle(exact.c_str());
    EXPECT_EQ(std::string(info->GetTitle()->GetText()), exact);
    const std::string longer = std::string(255, 'b') + std::string(45, 'c');
    info->setTitle(longer.c_str());
    EXPECT_EQ(std::string(info->GetTitle()->GetText()), std::string(255, 'b') + "\n");
    const std::string limit(256, 'd');
    info->setTitle(limit.c_str());
    EXPECT_EQ(std::string(info->GetTitle()->GetText()), std::string(255, 'd') + "\n");
    // Preset texts are data: a format's directives stay as they are.
    info->setTitle("%s%n%d\n");
    EXPECT_STREQ(info->GetTitle()->GetText(), "%s%n%d\n");
    info->setDescription("%s%n");
    EXPECT_STREQ(info->GetDescriptionBox()->Text(), "%s%n");
}

TEST_F(ItemInfoWndTest, ClearLeavesNothingToShow) {
    info->setTitle("Sword\n");
    info->setDescription("A plain steel sword.");
    info->formatItemStats(32, 7, 8, 100);
    info->clear();
    EXPECT_STREQ(info->GetTitle()->GetText(), "");
    EXPECT_STREQ(info->GetStats()->GetText(), "");
    EXPECT_STREQ(info->GetDescriptionBox()->Text(), "");
}

TEST_F(ItemInfoWndTest, PlacesItsPartsByItsSizeAtTheParentsDepth) {
    // f = (360 - 12) / 2 = 174.
    const struct {
        const CinWnd* part;
        FRect rect;
    } parts[] = {
        {info->GetTitle(), {6, 17, 360, 29}},
        {info->GetStats(), {4, 39, 178, 139}},
        {info->GetDescriptionBox(), {157, 39, 356, 100}},
    };
    for (const auto& p : parts) {
        const FRect rect = rectOf(p.part);
        EXPECT_FLOAT_EQ(rect.left, p.rect.left) << p.part->GetName();
        EXPECT_FLOAT_EQ(rect.top, p.rect.top) << p.part->GetName();
        EXPECT_FLOAT_EQ(rect.right, p.rect.right) << p.part->GetName();
        EXPECT_FLOAT_EQ(rect.bottom, p.rect.bottom) << p.part->GetName();
        EXPECT_FLOAT_EQ(p.part->GetDepth(), 0.49f) << p.part->GetName();
    }
    EXPECT_FLOAT_EQ(info->GetDepth(), 0.49f);
    EXPECT_FALSE(info->GetDescriptionBox()->IsEditable());
    EXPECT_EQ(info->GetDescriptionBox()->GetFontFlags(), 8);
    EXPECT_EQ(info->GetDescriptionBox()->GetParent(), info);
    info->SetDepth(0.3f);
    info->SetFadeDelay(250);
    for (const CinWnd* part :
         {static_cast<const CinWnd*>(info->GetTitle()), static_cast<const CinWnd*>(info->GetStats()),
          static_cast<const CinWnd*>(info->GetDescriptionBox())}) {
        EXPECT_FLOAT_EQ(part->GetDepth(), 0.3f) << part->GetName();
    }
}

TEST_F(ItemInfoWndTest, ShowsItsPartsWithItsOwnFadeAndJoinsTheDrawListAlone) {
    info->Show(false, false, CinWnd::kNow);
    frame();
    EXPECT_FALSE(drawn(info));
    info->Show(true, true, CinWnd::kNow);
    for (const CinWnd* part :
         {static_cast<const CinWnd*>(info->GetTitle()), static_cast<const CinWnd*>(info->GetStats()),
          static_cast<const CinWnd*>(info->GetDescriptionBox())}) {
        EXPECT_TRUE(part->IsVisible()) << part->GetName();
        EXPECT_TRUE(part->IsFading()) << part->GetName();
    }
    frame();
    EXPECT_TRUE(drawn(info));
    EXPECT_FALSE(drawn(info->GetDescriptionBox()));
    EXPECT_FALSE(drawn(info->GetTitle()));
}

TEST_F(ItemInfoWndTest, HandsTheMouseToTheDescriptionBox) {
    info->setDescription(std::string(3000, 'x').c_str());
    frame();
    const FPoint inBox{100.0f + 300.0f, 300.0f + 60.0f};
    const FPoint onTitle{100.0f + 20.0f, 300.0f + 20.0f};
    EXPECT_EQ(info->OnLButtonDown(inBox), info->GetDescriptionBox()->OnLButtonDown(inBox));
    EXPECT_EQ(info->OnLButtonUp(inBox), info->GetDescriptionBox()->OnLButtonUp(inBox));
    EXPECT_FALSE(info->OnLButtonDown(onTitle));
    EXPECT_FALSE(info->OnRButtonDown(onTitle));
    EXPECT_FALSE(info->OnMouseMove(onTitle));
    // The description opens at its top.
    CScrollBar* bar = info->GetDescriptionBox()->GetScrollBar();
    const int top = bar->GetPosition();
    EXPECT_EQ(top, bar->GetMinimum());
    ASSERT_GE(bar->GetMaximum() - top, 3);
    info->scrollDown(3);
    EXPECT_EQ(bar->GetPosition(), top + 3);
    info->scrollUp(1);
    EXPECT_EQ(bar->GetPosition(), top + 2);
}

class ItemInfoPictureTest : public ScreenGLTest {};

// After a clear only the two lines show: under the title 35 below the top, and left of the
// description box down to its bottom.
TEST_F(ItemInfoPictureTest, DrawsTheTwoLinesInThePanelLineColour) {
    // The main menu's news area would lie behind the window.
    ui->GetOptionsModule()->Show(false);
    showAtOnce(ui->GetOptionsModule()->GetRootWindow(), false);
    auto* info = new CItemInfoWnd("StatsView", 100, 300, 360, 108, nullptr, nullptr, device);
    info->SetDepth(0.2f);
    ui->AddWindow(info);
    info->clear();
    frame();
    const auto isLine = [](D3DCOLOR c) { return colorNear(c, g_dwPanelLineColor, 8); };
    // The horizontal line from 104 to 456 at y 335.
    EXPECT_GE(countPixels(FRect{104, 334, 456, 337}, isLine), 340);
    // The vertical line at x = 100 + 157 - 4, from 335 to the box's bottom at 400.
    EXPECT_GE(countPixels(FRect{251, 336, 255, 400}, isLine), 60);
    // Nothing else: the title's and the statistics' places keep the background.
    EXPECT_EQ(countPixelsUnlike(FRect{106, 310, 460, 330}, kBackground), 0);
    EXPECT_EQ(countPixelsUnlike(FRect{104, 340, 245, 430}, kBackground), 0);
    info->setTitle("Sword\n");
    info->formatItemStats(32, 7, 8, 100);
    frame();
    EXPECT_GT(countPixelsUnlike(FRect{106, 315, 200, 330}, kBackground), 20);
    EXPECT_GT(countPixelsUnlike(FRect{104, 340, 245, 400}, kBackground), 50);
}

// The statistics keep clear of the line between the halves at the item screens' widths: the four
// pixels left of it show nothing, the statistics show left of them, and the description box keeps its
// right edge. Cleared, the box is back at its place.
TEST_F(ItemInfoPictureTest, TheStatisticsKeepClearOfTheLineBetweenTheHalves) {
    ui->GetOptionsModule()->Show(false);
    showAtOnce(ui->GetOptionsModule()->GetRootWindow(), false);
    for (const int width : {250, 264, 290, 360}) {
        SCOPED_TRACE(width);
        auto* info = new CItemInfoWnd("StatsView", 100, 300, width, 108, nullptr, nullptr, device);
        info->SetDepth(0.2f);
        ui->AddWindow(info);
        const FRect made = rectOf(info->GetDescriptionBox());
        info->setTitle("Sword\n");
        info->setDescription("A plain steel sword, well balanced in a trained hand.");
        info->formatItemStats(32, 7, 100, 100);
        frame();
        const FRect box = screenRect(info->GetDescriptionBox());
        const float line = box.left - 4.0f;
        EXPECT_EQ(countPixelsUnlike(FRect{line - 4.0f, 340.0f, line, 400.0f}, kBackground), 0);
        EXPECT_GT(countPixelsUnlike(FRect{104.0f, 340.0f, line - 4.0f, 400.0f}, kBackground), 200);
        EXPECT_FLOAT_EQ(rectOf(info->GetDescriptionBox()).right, made.right);
        EXPECT_EQ(rectOf(info->GetDescriptionBox()->GetScrollBar()).right, box.Width());
        info->clear();
        EXPECT_EQ(rectOf(info->GetDescriptionBox()), made);
        ui->RemoveWindow(info);
        delete info;
    }
}

} // namespace
