#pragma once
// The program's entry, its one window, the window procedure and the message loop. The start-up, the
// shut-down and the frame belong to the layers above; they plug in through ShellHooks, and the user
// interface receives input through WindowInput.

#include "platform/win/WinUser.h"

struct ShellHooks {
    bool (*initGame)() = nullptr;    // the start-up; false ends the program
    void (*exitGame)() = nullptr;    // the shut-down; safe to call more than once
    void (*renderFrame)() = nullptr; // one frame, run while the application is active
    // The sound manager's timer; set only while sound is on.
    void (*onSoundTimer)(UINT_PTR timerId) = nullptr;
    // Keeps g_fMouseX and g_fMouseY inside the screen (the user interface's rule).
    void (*clampMousePosition)() = nullptr;
};
void setShellHooks(const ShellHooks& hooks);

// The user interface's side of the window procedure (the CUI calls the window procedure makes).
class WindowInput {
public:
    virtual ~WindowInput() = default;
    virtual void OnKeyDown(WPARAM key, LPARAM lParam) = 0;
    virtual void OnKeyUp(WPARAM key) = 0;
    virtual void OnChar(WPARAM character) = 0;
    virtual bool HasFocus() = 0;
    // The key or character message for the window that has the keyboard focus.
    virtual void OnFocusKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void BuildDrawList() = 0;
    virtual void OnLButton(bool down) = 0;
    virtual void OnLButtonDblClk() = 0;
    virtual void OnRButton(bool down) = 0;
    virtual void OnMouseMove() = 0;
};
// Null until the user interface exists.
extern WindowInput* g_pWindowInput;

constexpr int kCursorCount = 11;

extern HINSTANCE g_hInstance;
extern HWND g_hWnd;
extern int g_bAppActive;
// Cursor resources 105, 147, 148, 158, 106, 149, 104 and the four busy frames 138, 142, 144, 146; the
// first is also the user interface's second cursor slot.
extern HCURSOR g_hCursors[kCursorCount];
extern HCURSOR g_hCursor;
extern RECT g_rcSavedClip;
extern BYTE g_bIgnoreNextMouseMove;
extern float g_fMouseLookDX;
extern float g_fMouseLookDY;
extern float g_fLastMouseMessageX;
extern float g_fLastMouseMessageY;
extern int g_bCursorShowToggle;

// Written by the frame (0 usable, 1 lost, 2 waiting for the reset) and by the user interface.
extern int g_iDeviceResetState;
extern BYTE g_bMouseLook;
extern float g_fMouseX;
extern float g_fMouseY;
extern float g_fCursorRestoreX;
extern float g_fCursorRestoreY;

// The launch-token check, the window, the start-up, the message loop. 0 when it refuses to run or the
// start-up fails, 1 after a normal end. The command line comes from setCommandLine.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

bool registerWindowClass(const char* className, WNDPROC windowProc, HINSTANCE instance, WORD iconId);
HWND createMainWindow(const char* className, DWORD style, HINSTANCE instance);
LRESULT mainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void loadCursors();
void unloadCursors();
// Hides the cursor, loads the cursors again and shows the current one (after a device reset).
void reloadCursors();
void setAppActive(int active);
void toggleCursorShow();
void onTimerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
