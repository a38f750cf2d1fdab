/*
 * Fills a SYSTEMTIME from g_Fixed while a FixedLocalTime has set it, otherwise from the system
 * clock in the local time zone. The mutex guards g_Fixed for readers and writers alike.
 */
#include "platform/sys/SysLocalTime.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <optional>

namespace {

std::mutex g_FixedMutex;
std::optional<SYSTEMTIME> g_Fixed;

} // namespace

void GetLocalTime(SYSTEMTIME* time) {
    if (!time) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(g_FixedMutex);
        if (g_Fixed) {
            *time = *g_Fixed;
            return;
        }
    }
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Taken from the same reading as the seconds, so the two agree: 5250 ms since the epoch leaves
    // 250.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    time->wSecond = static_cast<WORD>(local.tm_sec);
    time->wMilliseconds = static_cast<WORD>(milliseconds);
}

FixedLocalTime::FixedLocalTime(const SYSTEMTIME& time) {
    const std::lock_guard<std::mutex> lock(g_FixedMutex);
    g_Fixed = time;
}

// Empties the single slot, so GetLocalTime follows the system clock again.
FixedLocalTime::~FixedLocalTime() {
    const std::lock_guard<std::mutex> lock(g_FixedMutex);
    g_Fixed.reset();
}
