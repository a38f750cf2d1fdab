// Slide windows on the replaceable clock: the eased slide, reversal, arrival, the first position, the
// shown flag, the size kept across slides, and the recursive hide and show of nested slide windows and
// their rest under the parent (null back end).

#include "UITestDevice.h"

#include "ui/SlideWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

class SlideWindowTest : public UITest {
protected:
    // The clock reads the time since the process started; a window that never slid has its slide
    // start at 0, which in a running game lies long past. Without this, how fast the process reached
    // the test would decide whether such a window's first slide is already over.
    SlideWindowTest() { m_clock.advance(10000); }

    // A panel at (100, 100) whose second position is (100, 400); slides of 200 ms.
    CSlideWindow* panel() {
        auto* created = new CSlideWindow("panel", 100, 100, 200, 100, nullptr, nullptr);
        created->SetDevice(device);
        created->SetSecondPositionX(100);
        created->SetSecondPositionY(400);
        created->SetTransitionTime(10.0f);
        ui->AddWindow(created);
        return created;
    }
    // Advances the clock to `at` milliseconds after `origin` and runs one collection of the windows.
    void frameAt(DWORD origin, DWORD at) {
        const DWORD now = timeGetTime() - origin;
        m_clock.advance(at - now);
        ui->BuildDrawList();
    }
    static FPoint place(const CinWnd* window) {
        FRect rect;
        window->GetRect(rect);
        return FPoint{rect.left, rect.top};
    }
};

TEST_F(SlideWindowTest, ASlideEasesAlongASineSquareAndArrivesAfterItsDuration) {
    CSlideWindow* p = panel();
    EXPECT_EQ(p->GetType(), kWndSlide);
    EXPECT_EQ(p->GetDuration(), 200);
    EXPECT_FLOAT_EQ(p->GetTransitionTime(), 10.0f);
    EXPECT_EQ(p->GetTargetY(), 400);
    EXPECT_TRUE(p->IsInFirstPosition());
    const DWORD origin = timeGetTime();
    p->Transit();
    EXPECT_TRUE(p->IsMoving());
    const struct {
        DWORD at;
        float y;
    } steps[] = {
        {0, 100}, {50, 100 + 300 * 0.14644661f}, {100, 250}, {150, 100 + 300 * 0.85355339f}, {199, 0}};
    for (const auto& step : steps) {
        frameAt(origin, step.at);
        if (step.y > 0) {
            EXPECT_NEAR(place(p).y, step.y, 0.001f) << step.at;
        }
        EXPECT_FLOAT_EQ(place(p).x, 100.0f);
    }
    frameAt(origin, 100 + 100);
    EXPECT_FALSE(p->IsMoving());
    EXPECT_FLOAT_EQ(place(p).y, 400.0f);
    EXPECT_EQ(p->GetTargetY(), 100) << "from and to changed places";
    EXPECT_FALSE(p->IsInFirstPosition());
}

// Transition times of a layout file beyond what the duration holds are held at its ends.
TEST_F(SlideWindowTest, DurationsOfOddTransitionTimesStayInTheirRange) {
    CSlideWindow* p = panel();
    const struct {
        float time;
        int duration;
    } rows[] = {{0.5f, 10},
                {-2.0f, -40},
                {1e30f, INT32_MAX},
                {-1e30f, INT32_MIN},
                {std::numeric_limits<float>::infinity(), INT32_MAX},
                {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& row : rows) {
        p->SetTransitionTime(row.time);
        EXPECT_EQ(p->GetDuration(), row.duration) << row.time;
    }
}

TEST_F(SlideWindowTest, HalfwayInTimeIsExactlyHalfwayInPlace) {
    CSlideWindow* p = panel();
    const DWORD origin = timeGetTime();
    p->Transit();
    frameAt(origin, 100);
    EXPECT_EQ(place(p).y, 250.0f);
}

TEST_F(SlideWindowTest, ASecondTransitReversesTheSlideWhichIsPutBackAtItsStart) {
    CSlideWindow* p = panel();
    const DWORD origin = timeGetTime();
    p->Transit();
    frameAt(origin, 30);
    m_clock.advance(20);
    p->Transit();
    // The window keeps its course towards the second position...
    frameAt(origin, 100);
    EXPECT_EQ(place(p).y, 250.0f);
    frameAt(origin, 199);
    EXPECT_GT(place(p).y, 390.0f);
    // ...and is put back at its start when the duration is over, without from and to exchanged.
    frameAt(origin, 200);
    EXPECT_FALSE(p->IsMoving());
    EXPECT_TRUE(p->IsInFirstPosition());
    EXPECT_EQ(p->GetTargetY(), 400);
}

TEST_F(SlideWindowTest, EverySecondCompletedSlideEndsAtTheFirstPosition) {
    CSlideWindow* p = panel();
    std::vector<bool> first{p->IsInFirstPosition()};
    for (int slide = 0; slide < 4; ++slide) {
        const DWORD origin = timeGetTime();
        p->Transit();
        frameAt(origin, 250);
        first.push_back(p->IsInFirstPosition());
    }
    EXPECT_EQ(first, (std::vector<bool>{true, false, true, false, true}));
}

// A panel whose positions changed places rests at the old second position (once moved there) and
// slides to the old first one.
TEST_F(SlideWindowTest, ExchangedPositionsMakeTheSecondTheFirst) {
    CSlideWindow* p = panel();
    p->ExchangePositions();
    EXPECT_FLOAT_EQ(p->GetFirstX(), 100.0f);
    EXPECT_FLOAT_EQ(p->GetFirstY(), 400.0f);
    EXPECT_EQ(p->GetTargetY(), 100);
    EXPECT_EQ(place(p).y, 100.0f) << "the window itself does not move";
    EXPECT_FALSE(p->IsInFirstPosition());
    p->SetRect(100, 400, 0, 0, 1);
    EXPECT_TRUE(p->IsInFirstPosition());
    const DWORD origin = timeGetTime();
    p->Transit();
    frameAt(origin, 100);
    EXPECT_FLOAT_EQ(place(p).y, 250.0f);
    frameAt(origin, 250);
    EXPECT_FLOAT_EQ(place(p).y, 100.0f);
    EXPECT_FALSE(p->IsInFirstPosition());
    const DWORD back = timeGetTime();
    p->Transit();
    frameAt(back, 250);
    EXPECT_FLOAT_EQ(place(p).y, 400.0f);
    EXPECT_TRUE(p->IsInFirstPosition());
}

// Only the second position moves: resting at the first the window stays, resting at the second it
// moves along, and the slides then run between the first and the new second position.
TEST_F(SlideWindowTest, AShiftedSecondPositionMovesTheWindowOnlyWhereItRestsThere) {
    CSlideWindow* p = panel();
    p->ShiftSecondPosition(0.0f, -50.0f);
    EXPECT_EQ(place(p).y, 100.0f);
    EXPECT_EQ(p->GetTargetY(), 350);
    DWORD origin = timeGetTime();
    p->Transit();
    frameAt(origin, 250);
    EXPECT_FLOAT_EQ(place(p).y, 350.0f);
    p->ShiftSecondPosition(0.0f, -50.0f);
    EXPECT_FLOAT_EQ(place(p).y, 300.0f) << "resting at the second position";
    EXPECT_FLOAT_EQ(p->GetFirstY(), 100.0f);
    origin = timeGetTime();
    p->Transit();
    frameAt(origin, 250);
    EXPECT_TRUE(p->IsInFirstPosition());
    EXPECT_FLOAT_EQ(place(p).y, 100.0f);
    origin = timeGetTime();
    p->Transit();
    frameAt(origin, 250);
    EXPECT_FLOAT_EQ(place(p).y, 300.0f);
}

TEST_F(SlideWindowTest, AWindowThatIsNotShownIsNotCollectedNorItsChildren) {
    CSlideWindow* p = panel();
    auto* child = new CinWnd("child", 10, 10, 20, 20, p, nullptr);
    p->AddChild(child);
    ui->BuildDrawList();
    EXPECT_EQ(ui->GetDrawList().Count(), 2);
    p->SetShown(false);
    EXPECT_FALSE(p->IsShown());
    ui->BuildDrawList();
    EXPECT_EQ(ui->GetDrawList().Count(), 0);
    EXPECT_TRUE(child->IsVisible());
}

TEST_F(SlideWindowTest, MouseMovesAreRefusedWhileMovingOrAwayFromTheFirstPosition) {
    CSlideWindow* p = panel();
    EXPECT_FALSE(p->OnMouseMove(FPoint{150, 150}));
    const DWORD origin = timeGetTime();
    p->Transit();
    frameAt(origin, 10);
    EXPECT_FALSE(p->OnMouseMove(FPoint{150, 150}));
}

TEST_F(SlideWindowTest, ASlideAcrossTheClocksWrapEndsNormally) {
    // The clock stands 100 ms before its 32-bit wrap.
    m_clock.advance(0xFFFFFFFFu - timeGetTime() - 99);
    CSlideWindow* p = panel();
    const DWORD origin = timeGetTime();
    p->Transit();
    m_clock.advance(150);
    EXPECT_LT(timeGetTime(), origin) << "the clock has wrapped";
    ui->BuildDrawList();
    EXPECT_TRUE(p->IsMoving());
    EXPECT_NEAR(place(p).y, 100 + 300 * 0.85355339f, 0.001f);
    m_clock.advance(60);
    ui->BuildDrawList();
    EXPECT_FALSE(p->IsMoving());
    EXPECT_FLOAT_EQ(place(p).y, 400.0f);
}

// One frame of the cascade: the flags and places of the panel and its nested slide window after it.
struct CascadeFrame {
    bool panelHidePending, panelShowPending, panelShown;
    float panelY;
    bool childHidePending, childShowPending, childShown;
    float childY;
    int collected;
};

void expectFrame(const CSlideWindow* p, const CSlideWindow* c, int collected, const CascadeFrame& f,
                 int frame) {
    FRect pr;
    FRect cr;
    p->GetRect(pr);
    c->GetRect(cr);
    EXPECT_EQ(p->IsHidePending(), f.panelHidePending) << "frame " << frame;
    EXPECT_EQ(p->IsShowPending(), f.panelShowPending) << "frame " << frame;
    EXPECT_EQ(p->IsShown(), f.panelShown) << "frame " << frame;
    EXPECT_FLOAT_EQ(pr.top, f.panelY) << "frame " << frame;
    EXPECT_EQ(c->IsHidePending(), f.childHidePending) << "frame " << frame;
    EXPECT_EQ(c->IsShowPending(), f.childShowPending) << "frame " << frame;
    EXPECT_EQ(c->IsShown(), f.childShown) << "frame " << frame;
    EXPECT_FLOAT_EQ(cr.top, f.childY) << "frame " << frame;
    EXPECT_EQ(collected, f.collected) << "frame " << frame;
}

TEST_F(SlideWindowTest, NestedSlideWindowsHideChildFirstAndShowParentFirst) {
    CSlideWindow* p = panel();
    auto* c = new CSlideWindow("inner", 10, 10, 50, 50, p, nullptr);
    p->AddChild(c);
    c->SetDevice(device);
    c->SetSecondPositionY(200);

    // Told to hide: the panel waits for the inner window, which arrives at its other end at once
    // (the slide start is long past); then the panel arrives and both stop drawing.
    p->RecursiveHide();
    EXPECT_TRUE(p->IsCascading());
    const CascadeFrame hide[] = {
        // P hide, show, shown, y;      C hide, show, shown, y;   collected
        {true, false, true, 100, false, false, false, 200, 1},
        {false, false, false, 400, false, false, false, 200, 0},
        {false, false, false, 400, false, false, false, 200, 0},
    };
    for (int i = 0; i < 3; ++i) {
        m_clock.advance(16);
        ui->BuildDrawList();
        expectFrame(p, c, ui->GetDrawList().Count(), hide[i], i);
    }
    EXPECT_FALSE(p->IsVisible()) << "arriving at the second position hides the slide-window family";
    EXPECT_FALSE(c->IsVisible());

    // Told to show: the panel arrives back at once and shows its children recursively, waits while a
    // child hides, then becomes shown (its screen shows it again); the inner window follows and comes
    // to rest at its first position, which for a slide window inside another is the hidden one.
    p->RecursiveShow();
    p->Show(true, false, CinWnd::kNow);
    const CascadeFrame show[] = {
        {false, true, false, 100, false, true, false, 200, 0},
        {false, true, false, 100, false, true, false, 200, 0},
        {false, false, true, 100, false, true, false, 10, 1},
        {false, false, true, 100, false, true, false, 10, 1},
        {false, false, true, 100, false, false, true, 10, 1},
    };
    for (int i = 0; i < 5; ++i) {
        m_clock.advance(16);
        ui->BuildDrawList();
        expectFrame(p, c, ui->GetDrawList().Count(), show[i], i);
    }
    EXPECT_TRUE(p->IsVisible());
    EXPECT_FALSE(c->IsVisible()) << "a Transit of its own brings it out";
}

TEST_F(SlideWindowTest, TransitShowsTheSlideWindowFamilyAwayFromTheFirstPosition) {
    CSlideWindow* p = panel();
    auto* c = new CSlideWindow("inner", 10, 10, 50, 50, p, nullptr);
    p->AddChild(c);
    const DWORD origin = timeGetTime();
    p->Transit();
    frameAt(origin, 250);
    EXPECT_FALSE(p->IsVisible()) << "arrived at the second position with a slide-window child";
    EXPECT_FALSE(c->IsVisible());
    p->Transit();
    EXPECT_TRUE(p->IsVisible());
    EXPECT_TRUE(c->IsVisible());
    // A nested slide window at its first position is shown by a Transit of its own.
    c->Show(false, false, CinWnd::kNow);
    c->Transit();
    EXPECT_TRUE(c->IsVisible());
}

// A slide window inside another rests under it at its first position: shown there by its parent's slide
// or by a show of the whole family, it is neither drawn nor offered input (it would cover what its
// parent shows); its own slide brings it out, and back there it is left out again.
TEST_F(SlideWindowTest, ANestedSlideWindowRestingUnderItsParentIsNotCollected) {
    CSlideWindow* p = panel();
    auto* c = new CSlideWindow("inner", 0, 0, 200, 100, p, nullptr);
    p->AddChild(c);
    c->SetDevice(device);
    c->SetSecondPositionY(110);
    c->SetTransitionTime(10.0f);
    auto* content = new CinWnd("content", 10, 10, 50, 50, c, nullptr);
    content->SetDevice(device);
    c->AddChild(content);
    const auto collected = [this](const CinWnd* window) {
        const WindowList& list = ui->GetDrawList();
        return std::find(list.begin(), list.end(), window) != list.end();
    };
    const DWORD origin = timeGetTime();
    p->Transit();
    frameAt(origin, 250);
    const DWORD back = timeGetTime();
    p->Transit();
    EXPECT_TRUE(c->IsVisible()) << "the parent's slide shows its slide-window children";
    frameAt(back, 100);
    EXPECT_TRUE(collected(p));
    EXPECT_FALSE(collected(c));
    EXPECT_FALSE(collected(content));
    frameAt(back, 250);
    p->Show(true, false, CinWnd::kNow);
    ui->BuildDrawList();
    EXPECT_TRUE(collected(p));
    EXPECT_FALSE(collected(c));
    EXPECT_FALSE(collected(content));

    const DWORD out = timeGetTime();
    c->Transit();
    frameAt(out, 100);
    EXPECT_TRUE(collected(c)) << "sliding out";
    EXPECT_TRUE(collected(content));
    frameAt(out, 250);
    EXPECT_FALSE(c->IsInFirstPosition());
    EXPECT_TRUE(collected(c)) << "resting out below its parent";
    const DWORD in = timeGetTime();
    c->Transit();
    frameAt(in, 250);
    EXPECT_TRUE(c->IsInFirstPosition());
    p->Show(true, false, CinWnd::kNow);
    ui->BuildDrawList();
    EXPECT_FALSE(collected(c));
    EXPECT_FALSE(collected(content));
}

// Every step of a slide moves the window; its size stays what it was, to the last bit, however many
// slides it makes (a size kept as the difference of the moved edges drifts by their rounding).
TEST_F(SlideWindowTest, ManySlidesKeepTheWindowsSizeExactly) {
    auto* w = new CSlideWindow("steps", 402, 40, 48, 206, nullptr, nullptr);
    w->SetDevice(device);
    w->SetSecondPositionX(402);
    w->SetSecondPositionY(250);
    w->SetTransitionTime(10.0f);
    ui->AddWindow(w);
    for (int slide = 0; slide < 8; ++slide) {
        const DWORD origin = timeGetTime();
        w->Transit();
        for (DWORD at = 13; at < 250; at += 13) {
            frameAt(origin, at);
        }
        FRect rect;
        w->GetRect(rect);
        EXPECT_EQ(rect.right - rect.left, 48.0f) << "slide " << slide;
        EXPECT_EQ(rect.bottom - rect.top, 206.0f) << "slide " << slide;
        EXPECT_EQ(rect.top, slide % 2 == 0 ? 250.0f : 40.0f) << "slide " << slide;
    }
}

TEST_F(SlideWindowTest, RecursiveActionsOnlyStartFromTheirRestingState) {
    CSlideWindow* p = panel();
    p->RecursiveShow();
    EXPECT_FALSE(p->IsShowPending()) << "already shown";
    p->RequestHide();
    EXPECT_TRUE(p->IsHidePending());
    p->RecursiveHide();
    p->RequestHide();
    EXPECT_TRUE(p->IsHidePending());
    EXPECT_FALSE(p->IsShowPending());
}

} // namespace
