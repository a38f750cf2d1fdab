#pragma once
// A UI manager on the null back end that takes its input from the client's kind of main window:
// keys, text and mouse events injected through the window layer's test input and dispatched by the
// real window procedure (mainWndProc) to the UI manager (g_pWindowInput). The display mode is
// 800 x 600, the clock the test's own, the cursors loaded.

#include "engine/D3DWrapper.h"
#include "engine/MainWindow.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/WinCursor.h"
#include "platform/win/WinTestInput.h"
#include "tests/ui/StubCreature.h"
#include "tests/ui/UITestDevice.h"
#include "ui/UI.h"

#include <SDL2/SDL_mouse.h>
#include <string>
#include <vector>

// A window that notes the events it gets in a shared log ("name event") and answers them as told.
class ProbeWindow : public CinWnd {
public:
    ProbeWindow(std::vector<std::string>* log, const char* name, int type, float x, float y, float width,
                float height, CinWnd* parent = nullptr)
        : CinWnd(name, x, y, width, height, parent, nullptr), m_pLog(log) {
        m_iType = type;
    }
    bool OnMouseMove(const FPoint& point) override { return note("move", point, takesMoves); }
    bool OnLButtonDown(const FPoint& point) override { return note("down", point, takesPresses); }
    bool OnLButtonUp(const FPoint& point) override { return note("up", point, takesPresses); }
    bool OnLButtonDblClk(const FPoint& point) override { return note("double", point, takesPresses); }
    bool OnRButtonDown(const FPoint& point) override { return note("rdown", point, takesPresses); }
    bool OnRButtonUp(const FPoint& point) override { return note("rup", point, takesPresses); }
    void OnKeyMessage(UINT message, int wParam, int) override {
        m_pLog->push_back(std::string(GetName()) + (message == WM_CHAR ? " char " : " key ") +
                          std::to_string(wParam));
    }
    void OnSetFocus() override { m_pLog->push_back(std::string(GetName()) + " focus"); }
    void OnKillFocus() override { m_pLog->push_back(std::string(GetName()) + " unfocus"); }

    // Takes an event only where it lies, as the widgets do.
    bool takesMoves = true;
    bool takesPresses = true;

private:
    bool note(const char* event, const FPoint& point, bool takes) {
        m_pLog->push_back(std::string(GetName()) + " " + event);
        return takes && HitTest(point);
    }
    std::vector<std::string>* m_pLog;
};

class UIInputTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        m_savedMode = g_D3DWrapper.m_DisplayMode;
        g_D3DWrapper.m_DisplayMode.Width = 800;
        g_D3DWrapper.m_DisplayMode.Height = 600;
        g_iDeviceResetState = 0;
        g_bMouseLook = 0;
        ShellHooks shell;
        shell.clampMousePosition = clampMousePosition;
        setShellHooks(shell);
        static int serial = 0;
        const std::string className = "uiinput" + std::to_string(++serial);
        sdlSetWindowFlags(0);
        ASSERT_TRUE(registerWindowClass(className.c_str(), mainWndProc, nullptr, 136));
        window = createMainWindow(className.c_str(), WS_POPUP, nullptr);
        ASSERT_NE(window, nullptr);
        loadCursors();
        pump();
        g_pWindowInput = ui.get();
    }
    void TearDown() override {
        g_pWindowInput = nullptr;
        setShellHooks(ShellHooks{});
        SetCursor(nullptr);
        unloadCursors();
        g_hCursor = nullptr;
        g_D3DWrapper.m_DisplayMode = m_savedMode;
        g_iDeviceResetState = 0;
        winShutdown();
        UITest::TearDown();
    }

    void pump() {
        MSG message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    void moveTo(int x, int y) {
        ASSERT_TRUE(winInjectMouseMove(window, x, y));
        pump();
    }
    // A press comes a second after the last event, so two presses are never a double click.
    void mouseButton(int which, bool down) {
        if (down) {
            m_clock.advance(1000);
        }
        ASSERT_TRUE(winInjectMouseButton(window, which, down));
        pump();
    }
    // Press, release, press at once: the second press is a double click.
    void doubleClick() {
        mouseButton(SDL_BUTTON_LEFT, true);
        mouseButton(SDL_BUTTON_LEFT, false);
        ASSERT_TRUE(winInjectMouseButton(window, SDL_BUTTON_LEFT, true));
        pump();
    }
    void click(int x, int y) {
        moveTo(x, y);
        mouseButton(SDL_BUTTON_LEFT, true);
        mouseButton(SDL_BUTTON_LEFT, false);
    }
    void key(SDL_Scancode scancode, bool down) {
        ASSERT_TRUE(winInjectKey(window, scancode, down));
        pump();
    }
    void tap(SDL_Scancode scancode) {
        key(scancode, true);
        key(scancode, false);
    }
    void type(const char* utf8) {
        ASSERT_TRUE(winInjectText(window, utf8));
        pump();
    }
    // A top-level window of the UI manager (owned by it).
    ProbeWindow* probe(const char* name, int type, float x, float y, float width, float height, float depth,
                       CinWnd* parent = nullptr) {
        return place(new ProbeWindow(&log, name, type, x, y, width, height, parent), depth, parent);
    }
    // The game is running, with the game screens on.
    void enterGame() {
        ui->m_iState = kStateGame;
        ui->m_iSubState = kSubStateRunning;
        ui->m_bGameUiOn = true;
    }

    HWND window = nullptr;
    std::vector<std::string> log;

private:
    D3DDISPLAYMODE m_savedMode{};
};
