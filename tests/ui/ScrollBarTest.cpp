// The scroll bar: when it is needed, the thumb's length and place, dragging, and positions set and
// read back (null back end).

#include "UITestDevice.h"

#include "ui/PanelColors.h"
#include "ui/ScrollBar.h"
#include "ui/UI.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Checks how a CScrollBar sizes and places its thumb from a range, and how it turns the thumb's
// place back into a position. The fixture puts bars at (200, 100) into the UI manager; the tests
// then set a range, act through SetPosition, mouse calls or DoUI, and read the thumb's rectangle
// or the recorded draws. Mouse points and drawn vertices are in screen coordinates, while the
// thumb's rectangle is relative to the bar, so a thumb top of 1 is drawn from y = 101 before any
// shrinking.
class ScrollBarTest : public UITest {
protected:
    // A bar at (200, 100) of the given size, in the UI manager's list.
    CScrollBar* bar(float width, float height) {
        const FRect rect{200, 100, 200 + width, 100 + height};
        auto* created = new CScrollBar("bar", &rect, device, nullptr, nullptr);
        ui->AddWindow(created);
        return created;
    }
    static FRect thumbOf(const CScrollBar* scroll) {
        FRect rect;
        scroll->GetThumb()->GetRect(rect);
        return rect;
    }
};

TEST_F(ScrollBarTest, TheThumbShowsTheVisibleShareAndIsNeverShorterThanItIsWide) {
    // Top and bottom are places, not lengths: 99 x 100 / 400 = 24.75 is the bottom edge, which
    // leaves a thumb 23.75 long below the top at 1. For a maximum of 10000 the same sum gives
    // 0.99, so the minimum length of 8 applies and the bottom is 1 + 8 = 9.
    const struct {
        float width, height;
        int minimum, maximum;
        float top, bottom;
        bool needed;
    } cases[] = {
        {10, 100, 0, 400, 1, 24.75f, true},  // (100 - 1) x 100 / 400
        {10, 100, 0, 50, 1, 99, false},      // the range fits: a thumb as long as the bar
        {10, 100, 0, 10000, 1, 9, true},     // never shorter than 8 (bar width - 2)
        {20, 100, 100, 300, 1, 49.5f, true}, // the share counts from the minimum
        {10, 100, 5, 5, 1, 99, false},       // an empty range
        {10, 100, 9, 3, 1, 99, false},       // a range that runs backwards
    };
    for (const auto& c : cases) {
        CScrollBar* scroll = bar(c.width, c.height);
        EXPECT_EQ(scroll->GetType(), kWndScrollBar);
        // Until SetRange is called the maximum equals the height, so this must be read before the
        // range is set.
        EXPECT_EQ(scroll->GetMaximum(), static_cast<int>(c.height)) << "the bar's height at first";
        scroll->SetRange(c.minimum, c.maximum);
        const FRect thumb = thumbOf(scroll);
        EXPECT_FLOAT_EQ(thumb.left, 1.0f);
        EXPECT_FLOAT_EQ(thumb.right, c.width - 1.0f);
        EXPECT_FLOAT_EQ(thumb.top, c.top) << c.maximum;
        EXPECT_FLOAT_EQ(thumb.bottom, c.bottom) << c.maximum;
        EXPECT_EQ(scroll->IsNeeded(), c.needed) << c.maximum;
        EXPECT_EQ(std::string(scroll->GetThumb()->GetName()), "ScrollBar");
        EXPECT_EQ(scroll->GetThumb()->GetFontSize(), -9);
        ui->RemoveWindow(scroll);
        delete scroll;
    }
}

TEST_F(ScrollBarTest, ABarThatIsNotNeededDrawsNothingAndIgnoresTheMouse) {
    CScrollBar* scroll = bar(10, 100);
    scroll->SetRange(0, 50);
    draws().clear();
    ui->DoUI();
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(ui->GetDrawList().Count(), 0);
    // The point lies on the thumb, which fills nearly the whole bar here, so the press is refused
    // because the bar is not needed and not because it misses.
    EXPECT_FALSE(scroll->OnLButtonDown(FPoint{205, 110}));
    EXPECT_FALSE(scroll->OnMouseMove(FPoint{205, 150}));
    EXPECT_FALSE(scroll->IsDragging());
}

TEST_F(ScrollBarTest, TheBarDrawsInTheLineColourAndItsThumbShrunkByAPixel) {
    CScrollBar* scroll = bar(10, 100);
    scroll->SetRange(0, 400);
    draws().clear();
    ui->DoUI();
    ASSERT_EQ(draws().size(), 2u);
    const RecordedDraw& track = draws()[0];
    EXPECT_EQ(track.vertices[1].x, 200.0f);
    EXPECT_EQ(track.vertices[1].y, 100.0f);
    EXPECT_EQ(track.vertices[2].y, 200.0f);
    EXPECT_EQ(track.vertices[0].diffuse, g_dwPanelLineColor);
    EXPECT_EQ(track.state.textures[0].texture, 0u);
    const RecordedDraw& thumb = draws()[1];
    // The thumb rests at 101 to 124.75 on the screen and is drawn from 102 to 123.75, a pixel less
    // at the top and bottom. Its left edge stays at 201.
    EXPECT_FLOAT_EQ(thumb.vertices[1].y, 102.0f);
    EXPECT_FLOAT_EQ(thumb.vertices[2].y, 123.75f);
    EXPECT_FLOAT_EQ(thumb.vertices[1].x, 201.0f);
    EXPECT_EQ(thumb.vertices[0].diffuse, g_dwPanelLightColor);
    EXPECT_FLOAT_EQ(thumbOf(scroll).top, 1.0f) << "the thumb's rectangle is put back";
}

TEST_F(ScrollBarTest, DraggingMovesTheThumbWithinTheBar) {
    CScrollBar* scroll = bar(10, 100);
    scroll->SetRange(0, 400);
    EXPECT_FALSE(scroll->OnLButtonDown(FPoint{205, 180})) << "below the thumb";
    EXPECT_TRUE(scroll->OnLButtonDown(FPoint{205, 110}));
    EXPECT_FALSE(scroll->OnLButtonDown(FPoint{205, 110})) << "a drag runs already";
    // The thumb moves by the pointer's distance from the press, 130 - 110 = 20, so its top goes
    // from 1 to 21 and does not jump to the pointer.
    EXPECT_TRUE(scroll->OnMouseMove(FPoint{205, 130}));
    EXPECT_FLOAT_EQ(thumbOf(scroll).top, 21.0f);
    // One unit is 100 / 398 of a pixel, the height over the range less 2. A top of 21 gives 83.58,
    // cut to 83.
    EXPECT_EQ(scroll->GetPosition(), static_cast<int>(21.0f / (100.0f / 398.0f)));
    // Leaving the bar does not end this drag; the thumb just stops at the ends. The upper stop is
    // 0, one pixel above the place at which SetRange puts it.
    EXPECT_TRUE(scroll->OnMouseMove(FPoint{205, -500}));
    EXPECT_FLOAT_EQ(thumbOf(scroll).top, 0.0f);
    EXPECT_EQ(scroll->GetPosition(), 0);
    EXPECT_TRUE(scroll->OnMouseMove(FPoint{205, 900}));
    EXPECT_FLOAT_EQ(thumbOf(scroll).top, 100.0f - 23.75f);
    EXPECT_FLOAT_EQ(thumbOf(scroll).Height(), 23.75f);
    EXPECT_FALSE(scroll->OnLButtonUp(FPoint{205, 900}));
    EXPECT_FALSE(scroll->IsDragging());
    EXPECT_FALSE(scroll->OnMouseMove(FPoint{205, 100}));
}

TEST_F(ScrollBarTest, PositionsSurviveSettingAndReadingWithinOneUnit) {
    CScrollBar* scroll = bar(10, 100);
    scroll->SetRange(0, 400);
    // 303 is the highest position the thumb can show: its top stops at 76.25, and 76.25 / (100 /
    // 398) is 303.5. Reading cuts to a whole number, hence the tolerance of one unit.
    for (int position : {0, 1, 37, 150, 250, 303}) {
        scroll->SetPosition(position);
        EXPECT_NEAR(scroll->GetPosition(), position, 1) << position;
    }
    // Beyond the last place of the thumb: it stops at the bottom of the bar.
    scroll->SetPosition(400);
    // The tolerance is a little more than one unit, about 0.25 pixels. The thumb may stop short of
    // the bottom by that much, but the next check keeps it from going past.
    EXPECT_NEAR(thumbOf(scroll).bottom, 100.0f, 0.3f);
    EXPECT_LE(thumbOf(scroll).bottom, 100.0f);
    scroll->SetPosition(-20);
    EXPECT_EQ(scroll->GetPosition(), 0);
    // The span is still 400 but starts at 100, so the minimum must be taken off when setting and
    // added again when reading.
    scroll->SetRange(100, 500);
    scroll->SetPosition(200);
    EXPECT_NEAR(scroll->GetPosition(), 200, 1);
}

TEST_F(ScrollBarTest, RangesOfTwoOrLessGiveTheMinimumWithoutDividingByZero) {
    CScrollBar* scroll = bar(10, 100);
    // The scale divides by the range less 2, which is zero for 2 and negative for 0 and 1. All
    // three must read back as the minimum, 10, with the thumb at its full length of 100 - 2 = 98.
    for (int range : {0, 1, 2}) {
        scroll->SetRange(10, 10 + range);
        scroll->SetPosition(11);
        EXPECT_EQ(scroll->GetPosition(), 10) << range;
        EXPECT_FLOAT_EQ(thumbOf(scroll).Height(), 98.0f) << range;
    }
}

TEST_F(ScrollBarTest, ShowFadeDepthAndDeviceReachTheThumb) {
    // The thumb has the bar as its parent but is not in its child list, so the bar has to pass on
    // such settings itself; anything that walks the children would miss the thumb.
    CScrollBar* scroll = bar(10, 100);
    scroll->SetDepth(0.3f);
    scroll->SetFadeDelay(250);
    scroll->Show(false, false, CinWnd::kNow);
    EXPECT_FLOAT_EQ(scroll->GetThumb()->GetDepth(), 0.3f);
    EXPECT_FALSE(scroll->GetThumb()->IsVisible());
    scroll->SetDevice(nullptr);
    EXPECT_EQ(scroll->GetThumb()->GetDevice(), nullptr);
    EXPECT_EQ(scroll->GetThumb()->GetParent(), scroll);
    EXPECT_EQ(scroll->GetChildCount(), 0) << "the thumb is drawn by the bar, not collected";
}

} // namespace
