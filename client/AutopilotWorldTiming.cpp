/*
 * Measures the time from a given start to the first presented frame that drew the world after a
 * click, and lists the data reads made in between. A click empties the shared read list, installs
 * recordRead as the trace and notes the count of world frames. Each presented frame then compares
 * that count until it has grown, which prints the results and ends the measuring for good. The
 * read list is global because the trace is a plain function without an object.
 */
#include "client/AutopilotWorldTiming.h"

#include "engine/Frame.h"
#include "engine/ReadTrace.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

std::mutex g_ReadsLock;
std::vector<std::pair<std::string, std::string>> g_Reads; // under g_ReadsLock

void recordRead(const char* path, const char* entry) {
    const std::lock_guard<std::mutex> hold(g_ReadsLock);
    g_Reads.emplace_back(path, entry);
}

double millisecondsSince(AutopilotWorldTiming::Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(AutopilotWorldTiming::Clock::now() - start).count();
}

} // namespace

AutopilotWorldTiming::~AutopilotWorldTiming() {
    // recordRead does not depend on this object, so it would go on filling the list after the
    // object is gone if it stayed installed.
    setReadTrace(nullptr);
}

void AutopilotWorldTiming::clicked(const char* window) {
    if (m_bDone) {
        return;
    }
    std::printf("autopilot: clicked %s %.3f ms after the start\n", window, millisecondsSince(m_Start));
    std::fflush(stdout);
    {
        // Emptied at every click, so only the reads since the latest one are printed. The lock is
        // released before the trace is set.
        const std::lock_guard<std::mutex> hold(g_ReadsLock);
        g_Reads.clear();
    }
    setReadTrace(recordRead);
    m_iWorldFramesAtClick = worldFramesDrawn();
    m_iFramesSinceClick = 0;
}

void AutopilotWorldTiming::framePresented(double frameMs) {
    // A negative count means that no click has come yet.
    if (m_bDone || m_iWorldFramesAtClick < 0) {
        return;
    }
    ++m_iFramesSinceClick;
    // With 40 world frames at the click, a count still at 40 means this frame drew no world; 41
    // passes.
    if (worldFramesDrawn() <= m_iWorldFramesAtClick) {
        return;
    }
    // Taken before any printing, so the output does not add to the measured time.
    const double at = millisecondsSince(m_Start);
    m_bDone = true;
    setReadTrace(nullptr);
    std::printf("autopilot: first world frame presented %.3f ms after the start (the frame took %.3f ms, %d "
                "frames presented since the click)\n",
                at, frameMs, m_iFramesSinceClick);
    // Held through the printing, so a recordRead on another thread cannot change the list during
    // the loop.
    const std::lock_guard<std::mutex> hold(g_ReadsLock);
    for (const auto& [path, entry] : g_Reads) {
        std::printf("autopilot: read %s\t%s\n", path.c_str(), entry.c_str());
    }
    g_Reads.clear();
    std::fflush(stdout);
}
