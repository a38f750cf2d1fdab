#include "platform/sys/SysEvent.h"

#include "platform/sys/SysClock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace {

// The events that exist, by handle. A handle is a number that is never given out again (not the
// event's address, which the next event may reuse), so a closed or never-made handle fails like an
// invalid one instead of reaching freed memory or signalling a newer event (sound buffers may still
// hold an event their owner has closed). A wait holds its event, so closing the handle meanwhile frees
// nothing under it.
std::mutex g_eventsLock;
std::unordered_map<uintptr_t, std::shared_ptr<SysEvent>> g_events;
uintptr_t g_lastHandle = 0;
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

// The event of a handle, or null; the caller holds g_eventsLock.
std::shared_ptr<SysEvent> liveEvent(HANDLE handle) {
    const auto found = g_events.find(reinterpret_cast<uintptr_t>(handle));
    return found != g_events.end() ? found->second : nullptr;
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
    auto event = std::make_shared<SysEvent>(manualReset != FALSE, initialState != FALSE);
    std::lock_guard<std::mutex> lock(g_eventsLock);
    const uintptr_t handle = ++g_lastHandle;
    g_events.emplace(handle, std::move(event));
    return reinterpret_cast<HANDLE>(handle);
}

BOOL SetEvent(HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_eventsLock);
    const std::shared_ptr<SysEvent> event = liveEvent(handle);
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
    const std::shared_ptr<SysEvent> event = liveEvent(handle);
    if (!event) {
        return FALSE;
    }
    event->reset();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    std::shared_ptr<SysEvent> event;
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
    std::shared_ptr<SysEvent> event;
    {
        std::lock_guard<std::mutex> lock(g_eventsLock);
        event = liveEvent(handle);
        if (!event) {
            return FALSE;
        }
        g_events.erase(reinterpret_cast<uintptr_t>(handle));
    }
    return TRUE;
}

int sysEventWaitsInProgress() {
    return g_waitsInProgress.load();
}

int sysEventStaleSignals() {
    return g_staleSignals.load();
}
