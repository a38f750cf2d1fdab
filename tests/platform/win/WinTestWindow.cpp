/*
 * Gives each test a new window whose procedure appends what it gets to one shared list, which pump
 * empties and hands back. The list is static because a window procedure is a plain function that
 * knows no fixture object. SetUp drains the messages of creation and showing, so a test sees just
 * what it causes itself.
 */
#include "WinTestWindow.h"

std::vector<Received> WinTestWindow::s_received;

namespace {

LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recorded before the default handling, so messages sent from inside it, such as WM_DESTROY
    // during WM_CLOSE, stand after their cause.
    WinTestWindow::s_received.push_back({window, message, wParam, lParam});
    return DefWindowProc(window, message, wParam, lParam);
}

} // namespace

void WinTestWindow::SetUp() {
    s_received.clear();
    m_window = createWindow();
    ASSERT_NE(m_window, nullptr);
    // ShowWindow returns whether the window was visible before, so FALSE is the expected answer
    // for a new one.
    ASSERT_TRUE(ShowWindow(m_window, SW_SHOW) == FALSE);
    pump();
}

void WinTestWindow::TearDown() {
    // The shut-down comes before the clearing, so nothing recorded while it runs is left for the
    // next test.
    winShutdown();
    s_received.clear();
}

HWND WinTestWindow::createWindow(UINT classStyle) {
    // Counts on across tests, since registering a class name a second time fails.
    static int serial = 0;
    char name[32];
    snprintf(name, sizeof name, "test%d", serial++);
    WNDCLASS windowClass = {};
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = recordingProc;
    windowClass.hInstance = GetModuleHandle(nullptr);
    windowClass.lpszClassName = name;
    if (!RegisterClass(&windowClass)) {
        return nullptr;
    }
    // Offscreen windows need no GL.
    sdlSetWindowFlags(0);
    return CreateWindowEx(WS_EX_TOPMOST, name, nullptr, WS_POPUP, 100, 50, 320, 240, nullptr, nullptr,
                          GetModuleHandle(nullptr), nullptr);
}

std::vector<Received> WinTestWindow::pump() {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // WM_QUIT belongs to no window, so dispatching it would not reach the recording
            // procedure; it is entered by hand.
            s_received.push_back({nullptr, WM_QUIT, message.wParam, 0});
            continue;
        }
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    std::vector<Received> received;
    received.swap(s_received);
    return received;
}

std::vector<Received> WinTestWindow::pumpOnly(UINT kind) {
    std::vector<Received> only;
    // Messages of other kinds are taken off the list too and cannot be asked for afterwards.
    for (const Received& r : pump()) {
        if (r.message == kind) {
            only.push_back(r);
        }
    }
    return only;
}
