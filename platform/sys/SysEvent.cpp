#include "platform/sys/SysEvent.h"

#include <chrono>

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
    return new SysEvent(manualReset != FALSE, initialState != FALSE);
}

BOOL SetEvent(HANDLE event) {
    if (!event) {
        return FALSE;
    }
    static_cast<SysEvent*>(event)->set();
    return TRUE;
}

BOOL ResetEvent(HANDLE event) {
    if (!event) {
        return FALSE;
    }
    static_cast<SysEvent*>(event)->reset();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE event, DWORD milliseconds) {
    return event ? static_cast<SysEvent*>(event)->wait(milliseconds) : WAIT_FAILED;
}

BOOL CloseHandle(HANDLE event) {
    if (!event) {
        return FALSE;
    }
    delete static_cast<SysEvent*>(event);
    return TRUE;
}
