/*
 * Formats diagnostic text and sends it to the debugger, to a file, or back to the caller. Both
 * file writers open, append and close on each call, so a line has left the program's buffers
 * before the call returns. The path, the mute flag and the first-line flag are state kept between
 * calls.
 */
#include "engine/Log.h"

#include "engine/GameDirectory.h"
#include "platform/sys/SysPath.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

std::string g_debugLogPath;
bool g_bFirstStartupLine = true;
std::atomic<bool> g_bDebugLogMuted{false};

} // namespace

void setDebugLogPath(const char* path) {
    // Null counts as empty and turns the file output off.
    g_debugLogPath = path ? path : "";
}

void setDebugLogMuted(bool muted) {
    g_bDebugLogMuted = muted;
}

void logDebug(const char* format, ...) {
    // Tested before any formatting, so a muted call costs little more than this read.
    if (g_bDebugLogMuted) {
        return;
    }
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    OutputDebugString(text);
    if (g_debugLogPath.empty()) {
        return;
    }
    if (FILE* file = sysFopen(g_debugLogPath.c_str(), "at")) {
        std::fputs(text, file);
        std::fclose(file);
    }
}

int logStartup(const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    const char* path = gamePath("startup.log");
    if (g_bFirstStartupLine) {
        sysDeleteFile(path);
        g_bFirstStartupLine = false;
    }
    FILE* file = sysFopen(path, "at");
    if (!file) {
        return 0;
    }
    std::fputs(text, file);
    std::fclose(file);
    return 1;
}

const char* formatStatic(const char* format, ...) {
    static char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

int traceMessage(int, const char*, ...) {
    return 0;
}
