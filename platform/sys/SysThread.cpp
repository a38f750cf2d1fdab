#include "platform/sys/SysThread.h"

#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Any non-null value distinct from real handles; it stands for "the calling thread" only.
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

} // namespace

HANDLE GetCurrentThread() {
    return kCurrentThread;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    if (thread != kCurrentThread) {
        return FALSE;
    }
    // On Linux the niceness of a thread id applies to that thread alone. Lowering never makes a thread
    // that already runs nicer more favoured.
    const auto self = static_cast<id_t>(gettid());
    int nice = std::clamp(-5 * priority, -20, 19);
    if (priority < THREAD_PRIORITY_NORMAL) {
        nice = std::max(nice, getpriority(PRIO_PROCESS, self));
    }
    return setpriority(PRIO_PROCESS, self, nice) == 0 ? TRUE : FALSE;
}
