/*
 * Drives the window calls on top of SDL and checks both the messages that reach the window
 * procedure and the state the calls report. Stimuli come as direct calls, as injected keys or as
 * SDL events pushed into SDL's own queue; the next pump turns the events into messages and returns
 * them in order. Most checks therefore count the messages since the last pump, and an extra pump
 * in between would change their result. SetUp has already shown and activated m_window when a test
 * begins.
 */
#include "WinTestWindow.h"

#include "platform/sys/SysClock.h"
#include "platform/win/X11WindowWatch.h"

#include <SDL2/SDL_events.h>
#include <string>

namespace {

using WindowTest = WinTestWindow;

TEST_F(WindowTest, CreationSendsCreateAndShowingActivatesTheApplicationOnce) {
    // SetUp has activated the application already; the shut-down brings back the state before the
    // first window, so that the activation can be seen again.
    winShutdown();
    s_received.clear();
    HWND window = createWindow();
    ASSERT_NE(window, nullptr);
    // WM_CREATE is sent during CreateWindowEx and not queued, so it is on the list before this
    // pump takes its first message.
    std::vector<Received> created = pump();
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(created[0].message, WM_CREATE);

    ShowWindow(window, SW_SHOWMINIMIZED);
    ShowWindow(window, SW_SHOWMAXIMIZED);
    SetForegroundWindow(window);
    std::vector<Received> activation = pumpOnly(WM_ACTIVATEAPP);
    // Three calls in a row could each activate the window; the application hears of the change
    // from inactive to active and not of the later calls.
    ASSERT_EQ(activation.size(), 1u);
    EXPECT_EQ(activation[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(GetActiveWindow(), window);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_NE(sdlWindowOf(window), nullptr);
}

TEST_F(WindowTest, PlacementAndClientArea) {
    RECT client, outer;
    ASSERT_TRUE(GetClientRect(m_window, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    ASSERT_TRUE(SetWindowPos(m_window, HWND_TOPMOST, 10, 20, 800, 600, SWP_SHOWWINDOW));
    ASSERT_TRUE(GetWindowRect(m_window, &outer));
    EXPECT_EQ(outer.left, 10);
    EXPECT_EQ(outer.top, 20);
    EXPECT_EQ(outer.right - outer.left, 800);
    EXPECT_EQ(outer.bottom - outer.top, 600);
    // The two flags make the call ignore the zeros for position and size, so the left edge stays
    // at 10.
    ASSERT_TRUE(SetWindowPos(m_window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    ASSERT_TRUE(GetWindowRect(m_window, &outer));
    EXPECT_EQ(outer.left, 10);
    // A popup window has no border, so its client area starts at its corner: 10 + 5 = 15 and 20 +
    // 7 = 27.
    POINT point = {5, 7};
    ASSERT_TRUE(ClientToScreen(m_window, &point));
    EXPECT_EQ(point.x, 15);
    EXPECT_EQ(point.y, 27);
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
    RECT desktop;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    EXPECT_EQ(desktop.right, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(WindowTest, TitleEnableAndShowStates) {
    ASSERT_TRUE(SetWindowText(m_window, "Velkari Reruva V1.22  \xA9 test"));
    char title[64];
    EXPECT_EQ(GetWindowText(m_window, title, sizeof title), 28);
    EXPECT_STREQ(title, "Velkari Reruva V1.22  \xA9 test");
    EXPECT_STREQ(SDL_GetWindowTitle(sdlWindowOf(m_window)), "Velkari Reruva V1.22  \xC2\xA9 test");

    // EnableWindow returns whether the window was disabled before the call, not whether it
    // succeeded: FALSE here, TRUE when it is enabled again below.
    EXPECT_FALSE(EnableWindow(m_window, FALSE));
    EXPECT_FALSE(IsWindowEnabled(m_window));
    winInjectKey(m_window, SDL_SCANCODE_A, true);
    EXPECT_TRUE(pumpOnly(WM_KEYDOWN).empty()) << "a disabled window gets no input";
    EXPECT_TRUE(EnableWindow(m_window, TRUE));

    ShowWindow(m_window, SW_SHOWMINIMIZED);
    EXPECT_TRUE(IsIconic(m_window));
    ShowWindow(m_window, SW_SHOWMAXIMIZED);
    // Maximising a minimised window ends the minimised state as well; the two states exclude each
    // other.
    EXPECT_FALSE(IsIconic(m_window));
    EXPECT_TRUE(IsZoomed(m_window));
    ShowWindow(m_window, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(m_window));
}

TEST_F(WindowTest, QuitComesAfterWaitingMessagesAndIsNotForAWindow) {
    PostMessage(m_window, WM_USER + 1, 1, 0);
    // Posted between two messages, but WM_QUIT is handed out when the queue is otherwise empty, so
    // the message posted after it still comes first.
    PostQuitMessage(3);
    PostMessage(m_window, WM_USER + 2, 2, 0);
    std::vector<Received> received = pump();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].message, WM_USER + 1);
    EXPECT_EQ(received[1].message, WM_USER + 2);
    EXPECT_EQ(received[2].message, WM_QUIT);
    EXPECT_EQ(received[2].wParam, 3u);
    MSG message;
    EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) << "WM_QUIT is taken once";
}

TEST_F(WindowTest, PeekWithoutRemovalLeavesTheMessage) {
    PostMessage(m_window, WM_USER, 7, 0);
    MSG message;
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE));
    // The range with equal ends lets through this one message number. The last peek then shows
    // that looking without removal left a single message and not a copy.
    ASSERT_TRUE(PeekMessage(&message, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, CloseReachesTheDefaultProcedureWhichDestroysTheWindow) {
    PostMessage(m_window, WM_CLOSE, 0, 0);
    std::vector<Received> received = pump();
    // One posted message gives three records: the default procedure destroys the window while it
    // handles WM_CLOSE, and the two destroy messages are sent from inside that call.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].message, WM_CLOSE);
    EXPECT_EQ(received[1].message, WM_DESTROY);
    EXPECT_EQ(received[2].message, WM_NCDESTROY);
    EXPECT_FALSE(IsWindow(m_window));
    EXPECT_EQ(sdlWindowOf(m_window), nullptr);
}

// An X protocol error is only noted where Xlib reports it (inside the failed call); the next pump of the
// events closes the windows, each once: an error that names none of them (the offscreen driver watches
// none) closes every window, which the default procedure destroys.
TEST_F(WindowTest, AnXErrorClosesEachWindowOnceAtTheNextPump) {
    HWND second = createWindow();
    X11WindowWatch::instance().noteError(0x2a00005, 3, 2, 0);
    // The same error noted twice before a pump still has to give one WM_CLOSE for each window, so
    // two in all and not four.
    X11WindowWatch::instance().noteError(0x2a00005, 3, 2, 0);
    EXPECT_TRUE(IsWindow(m_window)) << "nothing is done inside the error handler";
    std::vector<Received> closes = pumpOnly(WM_CLOSE);
    ASSERT_EQ(closes.size(), 2u);
    EXPECT_EQ(closes[0].window, m_window);
    EXPECT_EQ(closes[1].window, second);
    EXPECT_FALSE(IsWindow(m_window));
    EXPECT_FALSE(IsWindow(second));
    // Word that the window named in the error is gone must not start another round of closing.
    X11WindowWatch::instance().noteDestroyed(0x2a00005);
    EXPECT_TRUE(pump().empty());
}

TEST_F(WindowTest, AltF4ClosesTheWindow) {
    // Alt goes down first and is not released, so it is held when F4 arrives; the close then comes
    // from the default procedure.
    winInjectKey(m_window, SDL_SCANCODE_LALT, true);
    winInjectKey(m_window, SDL_SCANCODE_F4, true);
    pump();
    EXPECT_FALSE(IsWindow(m_window));
}

TEST_F(WindowTest, MessagesForADestroyedWindowAreDropped) {
    ManualClock clock;
    PostMessage(m_window, WM_USER, 0, 0);
    // Stands for a message taken off the queue before the window was destroyed: it still carries
    // the old handle, which dispatching has to recognise as dead.
    MSG stale = {m_window, WM_USER, 1, 0, 0, {0, 0}};
    ASSERT_TRUE(SetTimer(m_window, 5, 100, nullptr));
    ASSERT_TRUE(DestroyWindow(m_window));
    // Takes the messages of the destruction off the list, so that the empty pump below also proves
    // that neither the dispatch nor the send reached the procedure.
    pump();
    EXPECT_EQ(DispatchMessage(&stale), 0);
    EXPECT_EQ(SendMessage(m_window, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(m_window, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(m_window));
    // Covers ten periods of the timer of 100 that was set before the window went.
    Sleep(1000);
    EXPECT_TRUE(pump().empty()) << "queued messages and timers went with the window";
    EXPECT_FALSE(winInjectKey(m_window, SDL_SCANCODE_A, true));
}

TEST_F(WindowTest, CreateRefusedByTheProcedureFails) {
    WNDCLASS windowClass = {};
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // A result of -1 for WM_CREATE refuses the window: CreateWindowEx then has to return null
        // although the class is known.
        return message == WM_CREATE ? -1 : DefWindowProc(window, message, wParam, lParam);
    };
    windowClass.lpszClassName = "refusing";
    ASSERT_TRUE(RegisterClass(&windowClass));
    EXPECT_FALSE(RegisterClass(&windowClass)) << "a class name is registered once";
    // Class names ignore case on Windows, so this asks for the class registered above in small
    // letters.
    EXPECT_EQ(
        CreateWindowEx(0, "REFUSING", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(
        CreateWindowEx(0, "unknown", nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
}

TEST_F(WindowTest, FocusLossAndReturnReachTheWindow) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    // SDL events name their window by SDL's number, so the handle is translated first; without the
    // right number the event would not find its window.
    event.window.windowID = SDL_GetWindowID(sdlWindowOf(m_window));
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
    // SDL_PushEvent copies the event, so the same struct can be changed and pushed again while the
    // first copy is still waiting.
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&event);
    std::vector<Received> activation = pumpOnly(WM_ACTIVATEAPP);
    // Both changes happen before the pump, yet they are not cancelled against each other: the loss
    // is reported first, then the return.
    ASSERT_EQ(activation.size(), 2u);
    EXPECT_EQ(activation[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(activation[1].wParam, static_cast<WPARAM>(TRUE));
}

// A window that lost the focus to another program's window gets it back when it is clicked, as on
// Windows: with no window manager to hand the focus back when that window closes, the program would
// otherwise stay inactive, drawing nothing and answering nothing.
TEST_F(WindowTest, AClickActivatesAWindowThatLostTheFocus) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(sdlWindowOf(m_window));
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
    std::vector<Received> activation = pumpOnly(WM_ACTIVATEAPP);
    ASSERT_EQ(activation.size(), 1u);
    ASSERT_EQ(activation[0].wParam, static_cast<WPARAM>(FALSE));
    // Without this starting state the click below would prove nothing, since a window that is
    // active already gets no second activation.
    ASSERT_EQ(GetActiveWindow(), nullptr);
    SDL_Event press = {};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = SDL_GetWindowID(sdlWindowOf(m_window));
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.x = 10;
    press.button.y = 10;
    SDL_PushEvent(&press);
    const std::vector<Received> received = pump();
    std::vector<UINT> messages;
    for (const Received& r : received) {
        // Other messages may come along with a click; the two kinds kept here are the ones whose
        // order matters.
        if (r.message == WM_ACTIVATEAPP || r.message == WM_LBUTTONDOWN) {
            messages.push_back(r.message);
        }
    }
    // Active before the press arrives, and the press still comes.
    EXPECT_EQ(messages, (std::vector<UINT>{WM_ACTIVATEAPP, WM_LBUTTONDOWN}));
    EXPECT_EQ(GetActiveWindow(), m_window);
    // Another press changes nothing more.
    SDL_PushEvent(&press);
    // The window is active by now, so the second press brings no further WM_ACTIVATEAPP.
    EXPECT_TRUE(pumpOnly(WM_ACTIVATEAPP).empty());
}

TEST_F(WindowTest, FullScreenAndBackToAWindow) {
    ASSERT_TRUE(sdlSetDisplayMode(m_window, 640, 480, true));
    EXPECT_TRUE(sdlIsFullScreen(m_window));
    RECT rect;
    GetWindowRect(m_window, &rect);
    // The outer rectangle is as wide as the display and not 640: the mode sets the client area,
    // while the window covers the whole screen.
    EXPECT_EQ(rect.right - rect.left, GetSystemMetrics(SM_CXSCREEN));
    ASSERT_TRUE(sdlSetDisplayMode(m_window, 800, 600, false));
    EXPECT_FALSE(sdlIsFullScreen(m_window));
    GetClientRect(m_window, &rect);
    EXPECT_EQ(rect.right, 800);
    EXPECT_EQ(rect.bottom, 600);
}

// The pointer at a pixel of the window, as SDL reports it; the position the window then gets.
POINT pointerAt(HWND window, int x, int y) {
    SDL_Event event{};
    // The fields are in SDL's order: type, time, window number, mouse, buttons, position and
    // relative movement.
    event.motion = {SDL_MOUSEMOTION, 0, SDL_GetWindowID(sdlWindowOf(window)), 0, 0, x, y, 0, 0};
    SDL_PushEvent(&event);
    MSG message{};
    // Far outside the expected positions, so a missing WM_MOUSEMOVE shows as a failed comparison
    // and not as a point that happens to fit.
    POINT at = {-1000, -1000};
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_MOUSEMOVE) {
            at = {GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
        }
        // Taking the messages here instead of calling pump keeps the last move's position at hand;
        // dispatching them still adds them to the recorded list.
        DispatchMessage(&message);
    }
    return at;
}

// Full screen at each mode, from a window lying partly off the display (as one centred for 800 x 600 and
// then given the display's size): the window covers the display, its client area is the mode, sizing it
// to the mode changes nothing, and the pointer arrives in the mode's pixels, on the bars at the nearest
// edge.
TEST_F(WindowTest, FullScreenCoversTheDisplayAndTheModeIsTheClientArea) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // 112 and 84 are the margins that centre 800 x 600 on 1024 x 768. With the display's own size
    // the window therefore hangs over the right edge by 112 and the bottom edge by 84.
    ASSERT_TRUE(SetWindowPos(m_window, nullptr, 112, 84, screenWidth, screenHeight, SWP_NOZORDER));
    // The loop goes straight from one full-screen mode to the next, so each has to replace the
    // scaling of the one before. The mode of 1280 x 1024 is 5:4 and the others are 4:3, so no
    // display fits them all without bars.
    const SIZE modes[] = {{800, 600}, {1024, 768}, {1280, 1024}, {640, 480}};
    for (const SIZE mode : modes) {
        const std::string name = std::to_string(mode.cx) + "x" + std::to_string(mode.cy);
        ASSERT_TRUE(sdlSetDisplayMode(m_window, mode.cx, mode.cy, true)) << name;
        RECT rect;
        ASSERT_TRUE(GetWindowRect(m_window, &rect));
        EXPECT_EQ(rect.left, 0) << name;
        EXPECT_EQ(rect.top, 0) << name;
        EXPECT_EQ(rect.right, screenWidth) << name;
        EXPECT_EQ(rect.bottom, screenHeight) << name;
        int x = -1;
        int y = -1;
        // SDL is asked as well, since the rectangle above comes from the window layer and could
        // differ from where SDL has put the window.
        SDL_GetWindowPosition(sdlWindowOf(m_window), &x, &y);
        EXPECT_EQ(x, 0) << name;
        EXPECT_EQ(y, 0) << name;
        ASSERT_TRUE(GetClientRect(m_window, &rect));
        EXPECT_EQ(rect.right, mode.cx) << name;
        EXPECT_EQ(rect.bottom, mode.cy) << name;
        // Asking for the mode's size in full screen must not shrink the window to it: the outer
        // rectangle stays the display's.
        ASSERT_TRUE(SetWindowPos(m_window, HWND_TOP, 0, 0, mode.cx, mode.cy, SWP_NOZORDER | SWP_SHOWWINDOW));
        ASSERT_TRUE(GetWindowRect(m_window, &rect));
        EXPECT_EQ(rect.right, screenWidth) << name << ": still the display's";
        // On a display of 1024 x 768, for example, the mode 1280 x 1024 is scaled by 0.75 to 960 x
        // 768, which leaves bars of 32 at the left and right. The pointer at 512 becomes (512 -
        // 32) / 0.75 = 640, the middle of the mode; at 0 and 1023 it is on a bar and is held at 0
        // and 1279.
        const struct {
            POINT window;
            POINT client;
        } points[] = {{{screenWidth / 2, screenHeight / 2}, {mode.cx / 2, mode.cy / 2}},
                      {{0, 0}, {0, 0}},
                      {{screenWidth - 1, screenHeight - 1}, {mode.cx - 1, mode.cy - 1}}};
        for (const auto& point : points) {
            const POINT at = pointerAt(m_window, point.window.x, point.window.y);
            EXPECT_EQ(at.x, point.client.x) << name << " at " << point.window.x << "," << point.window.y;
            EXPECT_EQ(at.y, point.client.y) << name << " at " << point.window.x << "," << point.window.y;
        }
        // The conversion calls have to use the same scale as the pointer, in both directions: the
        // mode's middle becomes the display's middle and comes back unchanged.
        POINT centre = {mode.cx / 2, mode.cy / 2};
        ASSERT_TRUE(ClientToScreen(m_window, &centre));
        EXPECT_EQ(centre.x, screenWidth / 2) << name;
        EXPECT_EQ(centre.y, screenHeight / 2) << name;
        ASSERT_TRUE(ScreenToClient(m_window, &centre));
        EXPECT_EQ(centre.x, mode.cx / 2) << name;
        EXPECT_EQ(centre.y, mode.cy / 2) << name;
    }
    ASSERT_TRUE(sdlSetDisplayMode(m_window, 800, 600, false));
    EXPECT_FALSE(sdlIsFullScreen(m_window));
    RECT client;
    ASSERT_TRUE(GetClientRect(m_window, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    // The scaling ends with full screen, so pixel 30 is reported as 30 again.
    EXPECT_EQ(pointerAt(m_window, 30, 40).x, 30) << "a window's own pixels again";
}

// A window of a size that does not fit where it lies is moved onto the display.
TEST_F(WindowTest, AWindowOfTheModesSizeLiesOnTheDisplay) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Leaves room for 100 x 50 pixels at the lower right corner, far less than the mode set next
    // needs.
    ASSERT_TRUE(SetWindowPos(m_window, nullptr, screenWidth - 100, screenHeight - 50, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER));
    ASSERT_TRUE(sdlSetDisplayMode(m_window, 800, 600, false));
    RECT rect;
    ASSERT_TRUE(GetWindowRect(m_window, &rect));
    EXPECT_EQ(rect.right - rect.left, 800);
    EXPECT_EQ(rect.bottom - rect.top, 600);
    // The window is moved just as far as it has to be, until its right and bottom edges touch the
    // display's. On 1024 x 768 its left edge would go from 924 to 224 and its top from 718 to 168.
    EXPECT_EQ(rect.right, screenWidth);
    EXPECT_EQ(rect.bottom, screenHeight);
}

} // namespace

namespace {

// Lies in the range from WM_USER upwards that is left to programs, so a note cannot be taken for a
// system message.
constexpr UINT kFocusNote = WM_USER + 100;

void recordFocus(HWND window, bool active, bool minimised) {
    // The listener writes to the same list as the window procedure, which makes the order of the
    // two comparable. The active state goes into wParam and the minimised state into lParam.
    WinTestWindow::s_received.push_back({window, kFocusNote, active ? 1u : 0u, minimised ? 1 : 0});
}

TEST_F(WindowTest, TheFocusListenerHearsFirst) {
    winSetFocusListener(recordFocus);
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(sdlWindowOf(m_window));
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
    std::vector<Received> received = pump();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, kFocusNote);
    EXPECT_EQ(received[0].wParam, 0u);
    EXPECT_EQ(received[1].message, WM_ACTIVATEAPP);

    // The window is inactive after the lost focus, so minimising it also activates the
    // application: the listener hears of it first, and WM_ACTIVATEAPP with TRUE comes last. The
    // number of notes in between is left open.
    ShowWindow(m_window, SW_SHOWMINIMIZED);
    received = pump();
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0].message, kFocusNote);
    EXPECT_EQ(received[0].lParam, 1) << "minimised";
    EXPECT_EQ(received.back().message, WM_ACTIVATEAPP);
    EXPECT_EQ(received.back().wParam, static_cast<WPARAM>(TRUE));

    ShowWindow(m_window, SW_SHOWMAXIMIZED);
    received = pump();
    // The application is active already, so restoring the window reaches the listener alone and no
    // WM_ACTIVATEAPP follows.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, kFocusNote);
    EXPECT_EQ(received[0].wParam, 1u);
    EXPECT_EQ(received[0].lParam, 0) << "restored";
    // The listener is set without naming a window, so it is taken back here; its notes would upset
    // tests that count their messages.
    winSetFocusListener(nullptr);
}

} // namespace
