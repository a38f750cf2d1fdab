/*
 * Holds posted messages, a pending quit and timers behind one mutex. take() looks at them in that
 * order, so a quit waits until no queued message matches, and a timer ticks only when neither of
 * the others has anything to give. Timers are not queued: a tick is made at the moment it is asked
 * for.
 */
#include "platform/win/MessageQueue.h"

#include "platform/sys/NeverDestroyed.h"
#include "platform/sys/SysClock.h"

#include <algorithm>

MessageQueue& MessageQueue::instance() {
    // Never destroyed: made at the first timer or posted message, which may come after an exit handler
    // that still uses it was registered (a shut-down run from exit kills the timers); exit would destroy
    // it before that handler runs.
    static NeverDestroyed<MessageQueue> queue;
    return *queue;
}

// Replaces the caller's time and point with the present ones.
void MessageQueue::post(const MSG& message) {
    MSG stamped = message;
    stamped.time = timeGetTime();
    stamped.pt = currentCursorScreenPosition();
    std::lock_guard lock(m_mutex);
    m_messages.push_back(stamped);
}

// Puts the message ahead of those waiting and, unlike post(), keeps its time and point as given.
void MessageQueue::postFirst(const MSG& message) {
    std::lock_guard lock(m_mutex);
    m_messages.push_front(message);
}

void MessageQueue::postQuit(int exitCode) {
    std::lock_guard lock(m_mutex);
    // A flag and not a queue entry, so messages posted after the quit are still taken before it.
    m_quitPosted = true;
    m_exitCode = exitCode;
}

bool MessageQueue::matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    if (window && message.hwnd != window) {
        return false;
    }
    // Both bounds zero means no filter; otherwise the range includes both ends.
    if (filterMin == 0 && filterMax == 0) {
        return true;
    }
    return message.message >= filterMin && message.message <= filterMax;
}

bool MessageQueue::take(MSG* message, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
        if (matches(*it, window, filterMin, filterMax)) {
            *message = *it;
            if (remove) {
                m_messages.erase(it);
            }
            m_lastMessageTime = message->time;
            return true;
        }
    }
    MSG quit = {nullptr, WM_QUIT, static_cast<WPARAM>(m_exitCode), 0, timeGetTime(), {0, 0}};
    // The window filter is left out here, so a quit is also seen by a caller that asks for one
    // window's messages.
    if (m_quitPosted && matches(quit, nullptr, filterMin, filterMax)) {
        *message = quit;
        if (remove) {
            m_quitPosted = false;
        }
        return true;
    }
    return takeTimer(message, window, filterMin, filterMax, remove);
}

// Runs under the lock that take() already holds. The first due timer in the list wins, not the one
// longest overdue.
bool MessageQueue::takeTimer(MSG* message, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    DWORD now = timeGetTime();
    for (Timer& timer : m_timers) {
        MSG tick = {timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc), now, {0, 0}};
        // Unsigned subtraction stays right when the clock wraps: now 5 and lastFired 0xFFFFFFFB
        // give 10 milliseconds.
        if (now - timer.lastFired < timer.elapse || !matches(tick, window, filterMin, filterMax)) {
            continue;
        }
        tick.pt = currentCursorScreenPosition();
        *message = tick;
        // Only a removing call starts the next period, so a peek leaves the timer due. Counting
        // from now merges missed periods into one tick.
        if (remove) {
            timer.lastFired = now;
        }
        m_lastMessageTime = now;
        return true;
    }
    return false;
}

void MessageQueue::forgetWindow(HWND window) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_messages, [window](const MSG& message) { return message.hwnd == window; });
    std::erase_if(m_timers, [window](const Timer& timer) { return timer.window == window; });
}

UINT_PTR MessageQueue::setTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc) {
    std::lock_guard lock(m_mutex);
    elapse = std::max(elapse, USER_TIMER_MINIMUM);
    // A timer without a window ignores the given id and gets a fresh one, so it does not replace
    // an earlier timer.
    if (!window) {
        id = m_nextThreadTimerId++;
    }
    DWORD now = timeGetTime();
    for (Timer& timer : m_timers) {
        if (timer.window == window && timer.id == id) {
            // Setting an existing timer again replaces its interval and procedure and restarts its
            // period.
            timer = {window, id, elapse, timerProc, now};
            return window ? (id ? id : 1) : id;
        }
    }
    m_timers.push_back({window, id, elapse, timerProc, now});
    return window ? (id ? id : 1) : id;
}

bool MessageQueue::killTimer(HWND window, UINT_PTR id) {
    std::lock_guard lock(m_mutex);
    auto removed = std::erase_if(m_timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    return removed > 0;
}

// Gives -1 without timers and 0 when one is due; a 100 millisecond timer last fired 30 ago gives
// 70.
long MessageQueue::millisecondsToNextTimer() const {
    std::lock_guard lock(m_mutex);
    DWORD now = timeGetTime();
    long next = -1;
    for (const Timer& timer : m_timers) {
        DWORD waited = now - timer.lastFired;
        long left = waited >= timer.elapse ? 0 : static_cast<long>(timer.elapse - waited);
        if (next < 0 || left < next) {
            next = left;
        }
    }
    return next;
}

void MessageQueue::reset() {
    std::lock_guard lock(m_mutex);
    m_messages.clear();
    m_timers.clear();
    m_quitPosted = false;
    m_exitCode = 0;
    m_nextThreadTimerId = 1;
    m_lastMessageTime = 0;
}
