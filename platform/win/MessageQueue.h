#pragma once
// The thread's message queue: posted and input messages in arrival order, the quit request and the
// window timers, which produce WM_TIMER only when nothing else waits.

#include "platform/win/WinMessages.h"

#include <deque>
#include <mutex>
#include <vector>

class MessageQueue {
public:
    static MessageQueue& instance();

    // Stamps the message with the process clock and the cursor position.
    void post(const MSG& message);
    // Puts a message before every waiting one (the characters TranslateMessage makes).
    void postFirst(const MSG& message);
    void postQuit(int exitCode);
    // Takes or copies the first message matching the filter; see PeekMessage for the order.
    bool take(MSG* message, HWND window, UINT filterMin, UINT filterMax, bool remove);
    // Removes every message and timer of a window that is being destroyed.
    void forgetWindow(HWND window);

    UINT_PTR setTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc);
    bool killTimer(HWND window, UINT_PTR id);
    // Milliseconds until the next timer is due (0: due now), or -1 without timers.
    long millisecondsToNextTimer() const;

    DWORD lastMessageTime() const { return m_lastMessageTime; }
    void reset();

private:
    struct Timer {
        HWND window;
        UINT_PTR id;
        UINT elapse;
        TIMERPROC proc;
        DWORD lastFired;
    };

    static bool matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax);
    bool takeTimer(MSG* message, HWND window, UINT filterMin, UINT filterMax, bool remove);

    mutable std::mutex m_mutex;
    std::deque<MSG> m_messages;
    std::vector<Timer> m_timers;
    bool m_quitPosted = false;
    int m_exitCode = 0;
    UINT_PTR m_nextThreadTimerId = 1;
    DWORD m_lastMessageTime = 0;
};

// The cursor position in screen pixels that messages are stamped with.
POINT currentCursorScreenPosition();
