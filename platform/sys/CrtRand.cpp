/*
 * Advances one shared 32-bit state, wrapping on overflow; from state 1 the next is 2745024, which
 * returns 41.
 */
#include "platform/sys/CrtRand.h"

#include <atomic>
#include <cstdint>

namespace {
std::atomic<uint32_t> g_state{1};
}

int crtRand() {
    uint32_t state = g_state.load(std::memory_order_relaxed) * 214013u + 2531011u;
    g_state.store(state, std::memory_order_relaxed);
    return static_cast<int>((state >> 16) & 0x7FFF);
}

void crtSrand(unsigned int seed) {
    g_state.store(seed, std::memory_order_relaxed);
}
