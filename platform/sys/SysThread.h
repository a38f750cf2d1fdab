#pragma once
// Scheduling priority of the calling thread, the only thread whose priority the client changes.

#include "platform/sys/WinTypes.h"

constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;

// A pseudo handle that names the calling thread.
HANDLE GetCurrentThread();
// Sets the calling thread's niceness from the priority (each step below normal is 5 nicer, so the
// lowest is 10; a lower priority never makes a nicer thread less nice). FALSE for another handle or
// when the system refuses (raising needs a privilege).
BOOL SetThreadPriority(HANDLE thread, int priority);
