/*
 * Drives the message loop. winPumpEvents hands waiting SDL events to the window, X11 and input
 * handlers; PeekMessage pumps first and then takes from MessageQueue, and GetMessage repeats
 * PeekMessage with short waits. DispatchMessage passes a message to its timer callback or window
 * procedure, while SendMessage calls the procedure directly without the queue. PeekMessage also
 * reports each message it removes to InputTranslator, so that the synchronous key state follows
 * what the program has taken.
 */
#include "platform/win/WinMessages.h"

#include "platform/sys/SysClock.h"
#include "platform/win/CursorState.h"
#include "platform/win/InputTranslator.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "platform/win/X11WindowWatch.h"

#include <algorithm>

namespace {

WindowRegistry& windowRegistry() {
    return WindowRegistry::instance();
}

// The character a key press gives that typed text does not carry; 0 for none.
int controlCharacter(WPARAM virtualKey) {
    // The synchronous state shows Ctrl and Alt as of the messages taken so far, not as the keys
    // are held by now.
    const KeyboardState& keyboard = InputTranslator::instance().synchronousKeyboard();
    bool ctrl = keyboard.isDown(VK_CONTROL);
    bool alt = keyboard.isDown(VK_MENU);
    switch (virtualKey) {
    case VK_BACK:
        return ctrl ? 0x7F : 0x08;
    case VK_TAB:
        return 0x09;
    case VK_RETURN:
        return ctrl ? 0x0A : 0x0D;
    case VK_ESCAPE:
        return 0x1B;
    default:
        break;
    }
    // Letters map to their place in the alphabet: Ctrl+C gives 'C' - 'A' + 1 = 3. Ctrl+Alt is left
    // out, as Windows treats that pair as AltGr, which types ordinary characters.
    if (ctrl && !alt && virtualKey >= 'A' && virtualKey <= 'Z') {
        return static_cast<int>(virtualKey - 'A' + 1);
    }
    return 0;
}

} // namespace

POINT currentCursorScreenPosition() {
    return CursorState::instance().position();
}

void winPumpEvents() {
    // Without video there are no SDL events to fetch, but PeekMessage still goes on to serve
    // posted messages and timers.
    if (!windowRegistry().videoRunning()) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT) {
            winHandleWindowEvent(event.window);
        } else if (event.type == SDL_QUIT) {
            // A quit request becomes WM_CLOSE for every live window rather than WM_QUIT, so each
            // window procedure can decide how to respond.
            for (HWND window : windowRegistry().liveWindows()) {
                PostMessage(window, WM_CLOSE, 0, 0);
            }
        } else if (event.type == SDL_SYSWMEVENT) {
            X11WindowWatch::instance().handleSystemEvent(event.syswm.msg);
        } else {
            InputTranslator::instance().handleSdlEvent(event);
        }
    }
    // Runs after the loop, once the system events of this batch have been handled.
    X11WindowWatch::instance().closeLostWindows();
}

BOOL PeekMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!message) {
        return FALSE;
    }
    winPumpEvents();
    bool remove = (removeFlags & PM_REMOVE) != 0;
    if (!MessageQueue::instance().take(message, window, filterMin, filterMax, remove)) {
        return FALSE;
    }
    // A message that was only looked at must not change the key state; it is noted when it is
    // actually removed.
    if (remove) {
        InputTranslator::instance().noteTaken(*message);
    }
    return TRUE;
}

BOOL GetMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax) {
    if (!message || (window && !windowRegistry().find(window))) {
        return -1;
    }
    while (!PeekMessage(message, window, filterMin, filterMax, PM_REMOVE)) {
        long untilTimer = MessageQueue::instance().millisecondsToNextTimer();
        // Without timers the wait is 10 ms; a timer due in 3 ms gives 3, one due in 500 gives 10.
        // The lower limit of 1 keeps the loop from spinning when a due timer is excluded by the
        // filter.
        long wait = untilTimer < 0 ? 10 : std::clamp(untilTimer, 1L, 10L);
        if (windowRegistry().videoRunning() && untilTimer < 0) {
            // With a null event SDL leaves the arrival in its queue, so the next winPumpEvents
            // still finds it.
            SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
        } else {
            Sleep(static_cast<DWORD>(wait));
        }
    }
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* message) {
    if (!message || message->message != WM_KEYDOWN) {
        return FALSE;
    }
    int character = controlCharacter(message->wParam);
    if (character == 0) {
        return FALSE;
    }
    // The copy keeps the window and lParam of the key press. Going to the front, the character for
    // Return (0x0D) arrives before a WM_KEYUP that is already waiting.
    MSG typed = *message;
    typed.message = WM_CHAR;
    typed.wParam = static_cast<WPARAM>(character);
    MessageQueue::instance().postFirst(typed);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* message) {
    if (!message) {
        return 0;
    }
    // A timer's callback travels in lParam and replaces the window procedure. The window is looked
    // up again because it may have been destroyed since the message was queued; a null window is a
    // valid timer owner.
    if (message->message == WM_TIMER && message->lParam != 0) {
        auto timerProc = reinterpret_cast<TIMERPROC>(message->lParam);
        if (!message->hwnd || windowRegistry().find(message->hwnd)) {
            timerProc(message->hwnd, WM_TIMER, message->wParam, message->time);
        }
        return 0;
    }
    return SendMessage(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !windowRegistry().find(window)) {
        return FALSE;
    }
    // Time and position are left zero here because post stamps them.
    MessageQueue::instance().post({window, message, wParam, lParam, 0, {0, 0}});
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    MessageQueue::instance().postQuit(exitCode);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The lookup on each call keeps a stale handle from being followed; such a message yields 0.
    HWND__* target = windowRegistry().find(window);
    if (!target || !target->proc) {
        return 0;
    }
    return target->proc(window, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 is posted as WM_CLOSE instead of destroying the window here, so the window
        // procedure sees the request first and may refuse it. Only a WM_CLOSE passed on to this
        // function destroys the window.
        if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT)) {
            PostMessage(window, WM_CLOSE, 0, 0);
        }
        return 0;
    default:
        return 0;
    }
}

DWORD GetMessageTime() {
    return MessageQueue::instance().lastMessageTime();
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMilliseconds, TIMERPROC timerProc) {
    if (window && !windowRegistry().find(window)) {
        return 0;
    }
    return MessageQueue::instance().setTimer(window, id, elapseMilliseconds, timerProc);
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    return MessageQueue::instance().killTimer(window, id) ? TRUE : FALSE;
}
