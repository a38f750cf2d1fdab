#include "platform/sys/SysHeapPages.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/auxv.h>
#include <unistd.h>

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kHeapPages = "glibc.malloc.hugetlb";

bool heapBelongsToSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// "always [madvise] never": only with "madvise" does the heap need to ask; with "always" it has huge
// pages already, with "never" it cannot have them.
bool systemGrantsHugePagesOnRequest() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    return std::getline(setting, text) && text.find("[madvise]") != std::string::npos;
}

// A start with raised rights (set-user-id) has the C library drop tunables from the environment: the
// restarted process would not see the tunable and would restart again, without end.
bool startedWithRaisedRights() {
    return getauxval(AT_SECURE) != 0;
}

} // namespace

bool sysHugePageHeapPossible() {
    return !heapBelongsToSanitizer() && !startedWithRaisedRights() && systemGrantsHugePagesOnRequest();
}

std::string hugePageTunables(const char* current) {
    if (!current || !*current) {
        return std::string(kHeapPages) + "=1";
    }
    if (std::strstr(current, kHeapPages)) {
        return {};
    }
    return std::string(current) + ":" + kHeapPages + "=1";
}

void sysRestartWithHugePageHeap(char** argv) {
#ifdef __GLIBC__
    const char* current = std::getenv(kTunables);
    const std::string previous = current ? current : "";
    const std::string tunables = hugePageTunables(current);
    if (tunables.empty() || !sysHugePageHeapPossible()) {
        return;
    }
    setenv(kTunables, tunables.c_str(), 1);
    execv("/proc/self/exe", argv);
    // Not restarted: run on with the usual pages, the environment as it was for child processes.
    if (current) {
        setenv(kTunables, previous.c_str(), 1);
    } else {
        unsetenv(kTunables);
    }
#else
    (void)argv;
#endif
}
