/*
 * Holds one hook for the whole process and forwards traced reads to it.
 */
#include "engine/ReadTrace.h"

#include <atomic>

namespace {

std::atomic<ReadTraceHook> g_ReadTrace{nullptr};

} // namespace

void setReadTrace(ReadTraceHook hook) {
    g_ReadTrace.store(hook);
}

void traceRead(const char* path, const char* entry) {
    // A single load serves both test and call, so a concurrent reset cannot null the pointer
    // between them.
    if (ReadTraceHook hook = g_ReadTrace.load(std::memory_order_relaxed)) {
        hook(path, entry);
    }
}
