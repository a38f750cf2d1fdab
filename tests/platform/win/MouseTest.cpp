/*
 * Checks mouse input from injection to the messages and cursor state a Windows program sees. Moves
 * and buttons are injected in client pixels and read back with pump(), while the cursor position,
 * the warp and the clip rectangle use screen pixels. The double-click tests put a ManualClock in
 * charge of time, so the gap between two clicks is exact. The cursor tests use the Win32 calls
 * directly and check what those report afterwards.
 */
#include "WinTestWindow.h"

#include "platform/sys/SysClock.h"

#include <SDL2/SDL_mouse.h>

namespace {

using MouseInput = WinTestWindow;

TEST_F(MouseInput, MovesAndButtonsArriveInClientPixels) {
    winInjectMouseMove(m_window, 30, 40);
    winInjectMouseButton(m_window, SDL_BUTTON_LEFT, true);
    winInjectMouseMove(m_window, -5, 41);
    winInjectMouseButton(m_window, SDL_BUTTON_LEFT, false);
    winInjectMouseButton(m_window, SDL_BUTTON_RIGHT, true);
    winInjectMouseButton(m_window, SDL_BUTTON_RIGHT, false);
    winInjectMouseButton(m_window, SDL_BUTTON_MIDDLE, true);
    winInjectMouseButton(m_window, SDL_BUTTON_MIDDLE, false);
    std::vector<Received> received = pump();
    const UINT expected[] = {WM_MOUSEMOVE,   WM_LBUTTONDOWN, WM_MOUSEMOVE,   WM_LBUTTONUP,
                             WM_RBUTTONDOWN, WM_RBUTTONUP,   WM_MBUTTONDOWN, WM_MBUTTONUP};
    ASSERT_EQ(received.size(), std::size(expected));
    for (size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].message, expected[i]) << i;
    }
    // Both coordinates are packed into lParam as signed 16-bit halves. GET_X_LPARAM keeps the
    // sign; LOWORD would read -5 as 65531.
    EXPECT_EQ(GET_X_LPARAM(received[0].lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(received[0].lParam), 40);
    // wParam holds the buttons down after the event: the press already counts its own button, and
    // the release no longer does.
    EXPECT_EQ(received[1].wParam, MK_LBUTTON);
    EXPECT_EQ(GET_X_LPARAM(received[2].lParam), -5) << "left of the window: a negative x";
    EXPECT_EQ(received[2].wParam, MK_LBUTTON);
    EXPECT_EQ(received[3].wParam, 0u);
    POINT cursor;
    GetCursorPos(&cursor);
    // The client area starts at (100, 50) on the screen, so the last move to (-5, 41) puts the
    // cursor at (95, 91).
    EXPECT_EQ(cursor.x, 100 - 5);
    EXPECT_EQ(cursor.y, 50 + 41);
}

TEST_F(MouseInput, AMoveToTheSamePlaceIsNoMove) {
    winInjectMouseMove(m_window, 10, 10);
    winInjectMouseMove(m_window, 10, 10);
    EXPECT_EQ(pumpOnly(WM_MOUSEMOVE).size(), 1u);
}

// Two clicks and the message the second press must give. Both limits are inclusive: a gap of 500
// still counts and 501 does not, and 2 pixels in either direction count but 3 do not.
struct ClickCase {
    const char* name;
    DWORD gap;
    int dx;
    int dy;
    int secondButton;
    UINT secondMessage;
};

TEST_F(MouseInput, DoubleClickRule) {
    const ClickCase cases[] = {
        {"quick", 200, 0, 0, SDL_BUTTON_LEFT, WM_LBUTTONDBLCLK},
        {"at the time limit", 500, 0, 0, SDL_BUTTON_LEFT, WM_LBUTTONDBLCLK},
        {"too slow", 501, 0, 0, SDL_BUTTON_LEFT, WM_LBUTTONDOWN},
        {"moved 2 pixels", 100, 2, -2, SDL_BUTTON_LEFT, WM_LBUTTONDBLCLK},
        {"moved 3 pixels", 100, 3, 0, SDL_BUTTON_LEFT, WM_LBUTTONDOWN},
        {"other button", 100, 0, 0, SDL_BUTTON_RIGHT, WM_RBUTTONDOWN},
        {"right double", 100, 0, 0, SDL_BUTTON_RIGHT, WM_RBUTTONDOWN},
    };
    ManualClock clock;
    for (const ClickCase& c : cases) {
        // The first letter of the name steers the case: with 'r' the first click is a right one
        // too, and the check at the end expects WM_RBUTTONDBLCLK instead of secondMessage. A new
        // case whose name begins with 'r' falls under the same rule.
        int first =
            c.secondButton == SDL_BUTTON_RIGHT && c.name[0] == 'r' ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
        clock.advance(10000); // far from the case before
        winInjectMouseMove(m_window, 50, 50);
        winInjectMouseButton(m_window, first, true);
        winInjectMouseButton(m_window, first, false);
        clock.advance(c.gap);
        winInjectMouseMove(m_window, 50 + c.dx, 50 + c.dy);
        winInjectMouseButton(m_window, c.secondButton, true);
        winInjectMouseButton(m_window, c.secondButton, false);
        std::vector<Received> presses;
        // Moves and releases are filtered out, which leaves the two presses whatever their kind,
        // so presses[1] is the second click.
        for (const Received& r : pump()) {
            if (r.message != WM_MOUSEMOVE && r.message != WM_LBUTTONUP && r.message != WM_RBUTTONUP) {
                presses.push_back(r);
            }
        }
        ASSERT_EQ(presses.size(), 2u) << c.name;
        UINT expected = c.name[0] == 'r' ? WM_RBUTTONDBLCLK : c.secondMessage;
        EXPECT_EQ(presses[1].message, expected) << c.name;
    }
}

TEST_F(MouseInput, TheClickAfterADoubleClickStartsAfresh) {
    ManualClock clock;
    winInjectMouseMove(m_window, 50, 50);
    // Four clicks on one spot, 100 apart. The third comes soon enough after the second to pair
    // with it, but a double click uses up its pair, so the third is a plain press and the fourth
    // doubles it.
    for (int i = 0; i < 4; ++i) {
        winInjectMouseButton(m_window, SDL_BUTTON_LEFT, true);
        winInjectMouseButton(m_window, SDL_BUTTON_LEFT, false);
        clock.advance(100);
    }
    std::vector<Received> presses;
    for (const Received& r : pump()) {
        if (r.message == WM_LBUTTONDOWN || r.message == WM_LBUTTONDBLCLK) {
            presses.push_back(r);
        }
    }
    ASSERT_EQ(presses.size(), 4u);
    EXPECT_EQ(presses[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(presses[1].message, WM_LBUTTONDBLCLK);
    EXPECT_EQ(presses[2].message, WM_LBUTTONDOWN);
    EXPECT_EQ(presses[3].message, WM_LBUTTONDBLCLK);
}

TEST_F(MouseInput, WithoutTheDoubleClickStyleThereAreOnlyPresses) {
    // The window style has to be set when the window is made, so the fixture's window is replaced
    // and m_window points the injection at the new one.
    winShutdown();
    m_window = createWindow(0);
    ShowWindow(m_window, SW_SHOW);
    // The clock is never advanced, so the two presses have no time between them and would be a
    // double click in a window with the style.
    ManualClock clock;
    winInjectMouseButton(m_window, SDL_BUTTON_LEFT, true);
    winInjectMouseButton(m_window, SDL_BUTTON_LEFT, false);
    winInjectMouseButton(m_window, SDL_BUTTON_LEFT, true);
    EXPECT_EQ(pumpOnly(WM_LBUTTONDOWN).size(), 2u);
}

// ShowCursor keeps a count and the cursor shows while it is 0 or more. After it has sunk to -2,
// the first TRUE gives -1 and the cursor stays hidden; the second brings it back. Hiding does not
// change which cursor is set.
TEST_F(MouseInput, ShowCursorCounts) {
    const struct {
        BOOL show;
        int count;
    } steps[] = {{TRUE, 1}, {FALSE, 0}, {FALSE, -1}, {FALSE, -2}, {TRUE, -1}, {TRUE, 0}, {TRUE, 1}};
    HCURSOR pointer = LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(158));
    SetCursor(pointer);
    for (const auto& step : steps) {
        EXPECT_EQ(ShowCursor(step.show), step.count);
        CURSORINFO info = {sizeof(CURSORINFO), 0, nullptr, {0, 0}};
        ASSERT_TRUE(GetCursorInfo(&info));
        EXPECT_EQ(info.flags, step.count >= 0 ? CURSOR_SHOWING : 0u) << step.count;
        EXPECT_EQ(info.hCursor, pointer);
    }
}

TEST_F(MouseInput, SetCursorPosReportsTheMoveOnce) {
    winInjectMouseMove(m_window, 10, 10);
    // Takes the first move out of the queue, so the count below covers the warp alone.
    pump();
    POINT target = {200, 100};
    ClientToScreen(m_window, &target);
    ASSERT_TRUE(SetCursorPos(target.x, target.y));
    std::vector<Received> moves = pumpOnly(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u) << "the warp's own report from SDL is no second move";
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 200);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 100);
    // The cursor is there already, so this warp gives no message.
    SetCursorPos(target.x, target.y);
    EXPECT_TRUE(pumpOnly(WM_MOUSEMOVE).empty());
    CURSORINFO info = {sizeof(CURSORINFO), 0, nullptr, {0, 0}};
    GetCursorInfo(&info);
    EXPECT_EQ(info.ptScreenPos.x, target.x);
    EXPECT_EQ(info.ptScreenPos.y, target.y);
}

TEST_F(MouseInput, ClipIsSavedRestoredAndKeepsTheCursorIn) {
    RECT saved;
    ASSERT_TRUE(GetClipCursor(&saved));
    EXPECT_EQ(saved.left, 0);
    EXPECT_EQ(saved.right, GetSystemMetrics(SM_CXSCREEN));
    RECT box = {100, 50, 200, 150};
    ClipCursor(&box);
    // The right and bottom edges lie outside the box: x 500 is pulled back to 199, the last column
    // before 200, and y 10 is raised to the top edge 50.
    SetCursorPos(500, 10);
    POINT at;
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 199);
    EXPECT_EQ(at.y, 50);
    RECT now;
    GetClipCursor(&now);
    EXPECT_EQ(now.right, 200);
    ClipCursor(&saved);
    // A null rectangle lifts the clip, and the clip read back is then as wide as the one saved at
    // the start.
    ClipCursor(nullptr);
    GetClipCursor(&now);
    EXPECT_EQ(now.right, saved.right);
}

} // namespace
