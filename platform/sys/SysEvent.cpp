#include "platform/sys/SysEvent.h"

#include "platform/sys/SysClock.h"

#include <atomic>
#include <chrono>
#include <unordered_set>

namespace {

// The events that exist: a closed or never-made handle fails like an invalid handle instead of
// reaching freed memory (sound buffers may still hold an event their owner has closed).
std::mutex g_eventsLock;
std::unordered_set<SysEvent*> g_events;
std::atomic<int> g_waitsInProgress{0};
std::atomic<int> g_staleSignals{0};

// Counts a thread as blocked in a wait for as long as it lives.
struct WaitInProgress {
    explicit WaitInProgress(bool counted) : m_counted(counted) {
        if (m_counted) {
            ++g_waitsInProgress;
        }
    }
    ~WaitInProgress() {
        if (m_counted) {
            --g_waitsInProgress;
        }
    }
    WaitInProgress(const WaitInProgress&) = delete;
    WaitInProgress& operator=(const WaitInProgress&) = delete;

private:
    bool m_counted;
};

SysEvent* liveEvent(HANDLE handle) {
    auto* event = static_cast<SysEvent*>(handle);
    return g_events.count(event) ? event : nullptr;
}

} // namespace

SysEvent::SysEvent(bool manualReset, bool initialState)
    : m_manualReset(manualReset), m_signalled(initialState) {}

void SysEvent::set() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = true;
    }
    m_changed.notify_all();
}

void SysEvent::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
}

DWORD SysEvent::wait(DWORD milliseconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const WaitInProgress counted(milliseconds != 0);
    auto signalled = [this] { return m_signalled; };
    if (milliseconds == INFINITE) {
        m_changed.wait(lock, signalled);
    } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled)) {
        return WAIT_TIMEOUT;
    }
    if (!m_manualReset) {
        m_signalled = false;
    }
    return WAIT_OBJECT_0;
}

HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, const char*) {
    auto* event = new SysEvent(manualReset != FALSE, initialState != FALSE);
    std::lock_guard<std::mutex> lock(g_eventsLock);
    g_events.insert(event);
    return event;
}

BOOL SetEvent(HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_eventsLock);
    SysEvent* event = liveEvent(handle);
    if (!event) {
        if (handle) {
            ++g_staleSignals;
        }
        return FALSE;
    }
    event->set();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_eventsLock);
    SysEvent* event = liveEvent(handle);
    if (!event) {
        return FALSE;
    }
    event->reset();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    SysEvent* event = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_eventsLock);
        event = liveEvent(handle);
    }
    return event ? event->wait(milliseconds) : WAIT_FAILED;
}

bool sysSleepUntilSignalled(HANDLE event, DWORD milliseconds) {
    if (sysClockIsManual()) {
        Sleep(milliseconds);
        return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
    }
    return WaitForSingleObject(event, milliseconds) == WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE handle) {
    SysEvent* event = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_eventsLock);
        event = liveEvent(handle);
        if (!event) {
            return FALSE;
        }
        g_events.erase(event);
    }
    delete event;
    return TRUE;
}

int sysEventWaitsInProgress() {
    return g_waitsInProgress.load();
}

int sysEventStaleSignals() {
    return g_staleSignals.load();
}
