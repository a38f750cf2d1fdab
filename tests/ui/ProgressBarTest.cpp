// Progress bars and sliders: the fill of each orientation, the picture uncovered rather than stretched,
// the frame of an untextured bar, the outline marker, and dragging (null back end).

#include "UITestDevice.h"

#include "ui/PanelColors.h"
#include "ui/ProgressBar.h"

#include <gtest/gtest.h>

namespace {

// Checks how a CProgressBar turns its position into a fill length and recorded draw calls and, as
// a slider, turns mouse points back into positions. The fixture puts bars at (100, 50) into the UI
// manager with a recording module as their owner, so calls to the owner arrive as text in one
// event list. Drawing tests clear the recorded draws, run DoUI and compare counts, vertices and
// colours in the order of drawing. Tests that loop over a table build a fresh bar per case and
// remove it before deleting it, so that one case does not show up in the next.
class ProgressBarTest : public UITest {
protected:
    // Adds the bar to the UI manager so that DoUI reaches it. A caller that deletes the bar itself
    // must call RemoveWindow first, or the manager is left with a dangling pointer.
    CProgressBar* bar(float width, float height) {
        auto* created = new CProgressBar("bar", 100, 50, width, height, nullptr, &owner);
        created->SetDevice(device);
        ui->AddWindow(created);
        return created;
    }

    // Declared before the owner, which is given its address: members are built in this order and
    // destroyed in reverse, so the list outlives the module that writes to it.
    std::vector<std::string> events;
    RecordingModule owner{&events, "owner"};
};

TEST_F(ProgressBarTest, TheFillIsTruncatedToWholePixels) {
    CProgressBar* b = bar(101, 20);
    EXPECT_EQ(b->GetType(), kWndProgressBar);
    EXPECT_EQ(b->GetStart(), 0);
    EXPECT_EQ(b->GetEnd(), 100);
    b->SetPosition(50);
    // Half of 101 pixels is 50.5, cut to 50. The fraction below is taken from the cut length, 50 /
    // 101, and not from the position's 0.5.
    EXPECT_EQ(b->GetFillLength(), 50);
    EXPECT_FLOAT_EQ(b->GetPixelFraction(), 50.0f / 101.0f);
    // Positions outside the range are clamped, not refused: 500 becomes 100 and fills the whole
    // width, -5 becomes 0.
    b->SetPosition(500);
    EXPECT_EQ(b->GetPosition(), 100);
    EXPECT_EQ(b->GetFillLength(), 101);
    b->SetPosition(-5);
    EXPECT_EQ(b->GetPosition(), 0);
}

TEST_F(ProgressBarTest, RangeSettersKeepThePositionInsideAndIgnoreBackwardRanges) {
    // Each case starts from range 0..100 and position 5 on a bar 40 pixels wide, a fill of 40 x 5
    // / 100 = 2. A refused change must leave just that. An accepted one pulls the position to the
    // nearer end: with the end at 4 the position becomes 4 and the fill all 40 pixels.
    const struct {
        const char* name;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*change)(CProgressBar&);
        int start, end, position, fill;
    } cases[] = {
        {"range 10..20 with the position at 5", [](CProgressBar& b) { b.SetRange(10, 20); }, 10, 20, 10, 0},
        {"a backward range", [](CProgressBar& b) { b.SetRange(30, 20); }, 0, 100, 5, 2},
        {"a start above the end", [](CProgressBar& b) { b.SetStart(150); }, 0, 100, 5, 2},
        {"an end below the start", [](CProgressBar& b) { b.SetEnd(-1); }, 0, 100, 5, 2},
        {"a start above the position", [](CProgressBar& b) { b.SetStart(20); }, 20, 100, 20, 0},
        {"an end below the position", [](CProgressBar& b) { b.SetEnd(4); }, 0, 4, 4, 40},
        {"end equal to start: no fill", [](CProgressBar& b) { b.SetRange(5, 5); }, 5, 5, 5, 0},
    };
    for (const auto& c : cases) {
        CProgressBar* b = bar(40, 10);
        b->SetPosition(5);
        c.change(*b);
        EXPECT_EQ(b->GetStart(), c.start) << c.name;
        EXPECT_EQ(b->GetEnd(), c.end) << c.name;
        EXPECT_EQ(b->GetPosition(), c.position) << c.name;
        EXPECT_EQ(b->GetFillLength(), c.fill) << c.name;
        ui->RemoveWindow(b);
        delete b;
    }
}

TEST_F(ProgressBarTest, EachOrientationFillsFromItsEdgeAndUncoversItsPicture) {
    useArchive({{"Textures\\bar.tga", makeTga(8, 8, 0xFF00FF00)}});
    // A quarter of the bar, which spans (100, 50) to (300, 150), is 50 pixels across or 25 down.
    // The texture coordinates are cut by the same share: from the left, u ends at 0.1 + 0.25 x 0.8
    // = 0.3; from the bottom, v starts at 0.8 - 0.25 x 0.6 = 0.65. A stretched picture would keep
    // 0.1 to 0.9 and 0.2 to 0.8 instead.
    const struct {
        int orientation;
        FRect fill;
        FRect coords;
        size_t draws;
    } cases[] = {
        {CProgressBar::kFromLeft, {100, 50, 150, 150}, {0.1f, 0.2f, 0.3f, 0.8f}, 2},
        {CProgressBar::kFromRight, {250, 50, 300, 150}, {0.7f, 0.2f, 0.9f, 0.8f}, 1},
        {CProgressBar::kFromBottom, {100, 125, 300, 150}, {0.1f, 0.65f, 0.9f, 0.8f}, 1},
        {CProgressBar::kFromTop, {100, 50, 300, 75}, {0.1f, 0.2f, 0.9f, 0.35f}, 1},
    };
    for (const auto& c : cases) {
        CProgressBar* b = bar(200, 100);
        b->LoadStateTexture("bar.tga", 0);
        b->SetStateTexCoords(FRect{0.1f, 0.2f, 0.9f, 0.8f}, 0);
        b->SetColor(0xFF808080);
        b->SetOrientation(c.orientation);
        b->SetPosition(25);
        draws().clear();
        ui->DoUI();
        ASSERT_EQ(draws().size(), c.draws) << c.orientation;
        // Filling from the left records two draws, and both must match the same rectangle and
        // coordinates.
        for (const RecordedDraw& draw : draws()) {
            ASSERT_EQ(draw.vertices.size(), 4u);
            // Upper left and lower right, without the half-pixel shift.
            EXPECT_FLOAT_EQ(draw.vertices[1].x, c.fill.left) << c.orientation;
            EXPECT_FLOAT_EQ(draw.vertices[1].y, c.fill.top) << c.orientation;
            EXPECT_FLOAT_EQ(draw.vertices[2].x, c.fill.right) << c.orientation;
            EXPECT_FLOAT_EQ(draw.vertices[2].y, c.fill.bottom) << c.orientation;
            EXPECT_FLOAT_EQ(draw.vertices[1].u, c.coords.left) << c.orientation;
            EXPECT_FLOAT_EQ(draw.vertices[1].v, c.coords.top) << c.orientation;
            EXPECT_FLOAT_EQ(draw.vertices[2].u, c.coords.right) << c.orientation;
            EXPECT_FLOAT_EQ(draw.vertices[2].v, c.coords.bottom) << c.orientation;
            EXPECT_EQ(draw.vertices[0].diffuse, 0xFF808080u);
            EXPECT_NE(draw.state.textures[0].texture, 0u);
            EXPECT_EQ(draw.state.renderStates[D3DRS_FILLMODE], static_cast<DWORD>(D3DFILL_SOLID));
        }
        ui->RemoveWindow(b);
        delete b;
    }
}

TEST_F(ProgressBarTest, AnUntexturedBarDrawsAFrameAndItsFillInTheLineColour) {
    CProgressBar* b = bar(200, 20);
    b->SetOrientation(CProgressBar::kFromTop);
    b->SetPosition(50);
    // Hiding the bar at once and then showing it with a start time 125 ms in the past catches it
    // part way through its fade-in, without any waiting.
    b->Show(false, false, CinWnd::kNow);
    b->Show(true, true, timeGetTime() - 125);
    draws().clear();
    ui->DoUI();
    ASSERT_EQ(draws().size(), 5u);
    // The panel's line colour keeps its red, green and blue, while the fade supplies the alpha:
    // 0x7F is 127 of 255, about half.
    const D3DCOLOR line = (g_dwPanelLineColor & 0x00FFFFFF) | 0x7F000000;
    const float L = 100;
    const float T = 50;
    const float R = 300;
    const float B = 70;
    // Top, left, bottom and right, in drawing order. The top and left lines lie one pixel outside
    // the bar, at y = 49 and x = 99; the bottom and right ones lie on its far edges, y = 70 and x
    // = 300.
    const struct {
        float x0, y0, x1, y1;
    } frame[] = {
        {L - 1, T - 1, R, T - 1}, {L - 1, T - 1, L - 1, B + 1}, {L - 1, B, R, B}, {R, T - 1, R, B + 1}};
    for (size_t i = 0; i < 4; ++i) {
        const RecordedDraw& draw = draws()[i];
        EXPECT_EQ(draw.type, D3DPT_LINELIST);
        EXPECT_FLOAT_EQ(draw.vertices[0].x, frame[i].x0) << i;
        EXPECT_FLOAT_EQ(draw.vertices[0].y, frame[i].y0) << i;
        EXPECT_FLOAT_EQ(draw.vertices[1].x, frame[i].x1) << i;
        EXPECT_FLOAT_EQ(draw.vertices[1].y, frame[i].y1) << i;
        EXPECT_EQ(draw.vertices[0].diffuse, line) << i;
    }
    // The fill comes after the four frame lines. Half of the height of 20 puts its lower edge at
    // 50 + 10 = 60.
    const RecordedDraw& fill = draws()[4];
    EXPECT_EQ(fill.state.textures[0].texture, 0u);
    EXPECT_EQ(fill.vertices[0].diffuse, line);
    EXPECT_FLOAT_EQ(fill.vertices[2].y, T + 10);
}

TEST_F(ProgressBarTest, TheOutlineModeShowsTheMarkerAndItsArrow) {
    // The marker stands where the fill would end: 25 percent of 200 pixels is x = 150 from the
    // left and x = 250 from the right. The arrow's corner lies 5 pixels outside the bar and 5
    // pixels to one side of the line, towards the edge from which the bar fills.
    const struct {
        int orientation;
        float lineX0, lineY0, lineX1, lineY1;
        float cornerX, cornerY;
    } cases[] = {
        {CProgressBar::kFromLeft, 150, 50, 150, 150, 145, 45},
        {CProgressBar::kFromRight, 250, 50, 250, 150, 255, 45},
        {CProgressBar::kFromBottom, 100, 125, 300, 125, 95, 130},
        {CProgressBar::kFromTop, 100, 75, 300, 75, 95, 70},
    };
    setUiDrawMode(0);
    for (const auto& c : cases) {
        CProgressBar* b = bar(200, 100);
        b->SetColor(0xFFABCDEF);
        b->SetOrientation(c.orientation);
        b->SetPosition(25);
        draws().clear();
        ui->DoUI();
        // The outline (quad and four edges), the marker line and the arrow's three lines.
        ASSERT_EQ(draws().size(), 9u) << c.orientation;
        // Draws 0 to 4 are the outline, so the marker is number 5 and the arrow takes 6 to 8. A
        // change in the drawing order breaks these indices.
        const RecordedDraw& marker = draws()[5];
        EXPECT_FLOAT_EQ(marker.vertices[0].x, c.lineX0) << c.orientation;
        EXPECT_FLOAT_EQ(marker.vertices[0].y, c.lineY0) << c.orientation;
        EXPECT_FLOAT_EQ(marker.vertices[1].x, c.lineX1) << c.orientation;
        EXPECT_FLOAT_EQ(marker.vertices[1].y, c.lineY1) << c.orientation;
        EXPECT_EQ(marker.vertices[0].diffuse, 0xFFABCDEFu);
        const RecordedDraw& side = draws()[6];
        EXPECT_FLOAT_EQ(side.vertices[0].x, c.lineX0) << "the tip at the line's top or left end";
        EXPECT_FLOAT_EQ(side.vertices[0].y, c.lineY0);
        EXPECT_FLOAT_EQ(side.vertices[1].x, c.cornerX) << c.orientation;
        EXPECT_FLOAT_EQ(side.vertices[1].y, c.cornerY) << c.orientation;
        // Without the arrow its three lines go and the marker stays: 9 - 3 = 6.
        b->SetShowArrow(0);
        draws().clear();
        ui->DoUI();
        EXPECT_EQ(draws().size(), 6u) << "no arrow";
        ui->RemoveWindow(b);
        delete b;
    }
    // The other drawing tests here set no mode themselves, so outline mode is left again at the
    // end.
    setUiDrawMode(1);
}

TEST_F(ProgressBarTest, ASliderFollowsTheDragAndTellsItsOwner) {
    CProgressBar* b = bar(200, 20);
    b->SetSlider(true);
    EXPECT_TRUE(b->OnLButtonDown(FPoint{110, 60}));
    EXPECT_TRUE(b->OnMouseMove(FPoint{150, 60}));
    // The pointer is 50 pixels from the left edge of a 200 pixel bar: 50 / 200 of 0..100 is 25.
    EXPECT_EQ(b->GetPosition(), 25);
    // The release returns false even though it ends a drag, so the return value does not tell
    // whether one was running.
    EXPECT_FALSE(b->OnLButtonUp(FPoint{150, 60}));
    EXPECT_EQ(events, (std::vector<std::string>{"owner value bar", "owner update"}));
    EXPECT_FALSE(b->OnLButtonUp(FPoint{150, 60}));
    EXPECT_EQ(events.size(), 2u) << "no update without a drag";
}

TEST_F(ProgressBarTest, LeavingTheBarEndsTheDragForGood) {
    CProgressBar* b = bar(200, 20);
    b->SetSlider(true);
    EXPECT_TRUE(b->OnLButtonDown(FPoint{110, 60}));
    // The bar ends at y = 70, so y = 90 is outside and cancels the drag. Coming back inside does
    // not resume it; that takes a new press.
    EXPECT_FALSE(b->OnMouseMove(FPoint{150, 90}));
    EXPECT_FALSE(b->IsDragging());
    EXPECT_FALSE(b->OnMouseMove(FPoint{150, 60}));
    // The press at x = 110 would stand for position 5, yet the position is still 0: a press alone
    // starts the drag without moving the value.
    EXPECT_EQ(b->GetPosition(), 0);
    EXPECT_FALSE(b->OnLButtonUp(FPoint{150, 60}));
    EXPECT_TRUE(events.empty()) << "neither a change nor an update";
}

TEST_F(ProgressBarTest, PressesOnABarThatIsNoSliderAreNotTaken) {
    CProgressBar* b = bar(200, 20);
    EXPECT_FALSE(b->OnLButtonDown(FPoint{110, 60}));
    EXPECT_FALSE(b->OnMouseMove(FPoint{150, 60}));
    EXPECT_TRUE(events.empty());
}

TEST_F(ProgressBarTest, EveryOrientationMeasuresFromTheLeftOrTopEdge) {
    // The drag ignores the side from which the bar fills. At x = 150 a bar filling from the right
    // also reads 25, not 75, and the upright bars read (100 - 50) / 200 from the top.
    const struct {
        int orientation;
        float width, height;
        FPoint to;
        int position;
    } cases[] = {
        {CProgressBar::kFromLeft, 200, 20, {150, 60}, 25},
        {CProgressBar::kFromRight, 200, 20, {150, 60}, 25},
        {CProgressBar::kFromBottom, 20, 200, {110, 100}, 25},
        {CProgressBar::kFromTop, 20, 200, {110, 100}, 25},
    };
    for (const auto& c : cases) {
        CProgressBar* b = bar(c.width, c.height);
        b->SetSlider(true);
        b->SetOrientation(c.orientation);
        ASSERT_TRUE(b->OnLButtonDown(FPoint{105, 55}));
        EXPECT_TRUE(b->OnMouseMove(c.to));
        EXPECT_EQ(b->GetPosition(), c.position) << c.orientation;
        ui->RemoveWindow(b);
        delete b;
    }
}

TEST_F(ProgressBarTest, ASliderWithoutLengthChangesNothing) {
    // With a width of 0 there is no length to divide by. The fill and the fraction must come out
    // as 0, and the drag is still taken but keeps position 40 and tells the owner nothing.
    auto* b = new CProgressBar("flat", 100, 50, 0, 20, nullptr, &owner);
    ui->AddWindow(b);
    b->SetSlider(true);
    b->SetPosition(40);
    EXPECT_EQ(b->GetFillLength(), 0);
    EXPECT_FLOAT_EQ(b->GetPixelFraction(), 0.0f);
    ASSERT_TRUE(b->OnLButtonDown(FPoint{100, 60}));
    EXPECT_TRUE(b->OnMouseMove(FPoint{100, 60}));
    EXPECT_EQ(b->GetPosition(), 40);
    EXPECT_TRUE(events.empty());
}

TEST_F(ProgressBarTest, OrientationsOutsideZeroToThreeAreIgnored) {
    CProgressBar* b = bar(200, 20);
    b->SetOrientation(CProgressBar::kFromTop);
    // A valid orientation is set first, so the check shows that a refused value leaves the earlier
    // one in place.
    b->SetOrientation(4);
    b->SetOrientation(-1);
    EXPECT_EQ(b->GetOrientation(), CProgressBar::kFromTop);
}

} // namespace
