#pragma once
// Event objects behind HANDLE: manual-reset and auto-reset, waited on with a time-out.
// Waits use real time, also while a ManualClock is installed.

#include "platform/sys/WinTypes.h"

#include <condition_variable>
#include <mutex>

class SysEvent {
public:
    SysEvent(bool manualReset, bool initialState);

    void set();
    void reset();
    // WAIT_OBJECT_0 when signalled within the time (INFINITE waits for ever), else WAIT_TIMEOUT.
    // An auto-reset event is reset by the wait that takes it.
    DWORD wait(DWORD milliseconds);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_manualReset;
    bool m_signalled;
};

// The handle is a number no other event ever gets, also after this one is closed.
HANDLE CreateEvent(void* attributes, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Waits on an event made by CreateEvent; WAIT_FAILED for a null or closed handle (SetEvent, ResetEvent
// and CloseHandle fail on those too).
DWORD WaitForSingleObject(HANDLE event, DWORD milliseconds);
// Sleep that ends as soon as the event is signalled: true when it was (an auto-reset event is taken).
// On a manual clock it advances that clock by the whole time, then looks at the event. A null or
// closed handle gives false, on the real clock at once.
bool sysSleepUntilSignalled(HANDLE event, DWORD milliseconds);
// Closes an event made by CreateEvent: its handle names no event any more. A wait in progress on it
// keeps the event until it ends.
BOOL CloseHandle(HANDLE event);

// Test seam: how many threads are blocked in an event wait now (waits with a time-out of 0 only look
// and are not counted). A test moves a manual clock once the thread it means to outlast a time-out
// is counted here.
int sysEventWaitsInProgress();
// Test seam: how many SetEvent calls so far named a handle that is not an event (never made, or
// closed already); a sound buffer that still held a closed stop event would count here.
int sysEventStaleSignals();
