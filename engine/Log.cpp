#include "engine/Log.h"

#include "platform/sys/SysPath.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

std::string g_debugLogPath;

} // namespace

void setDebugLogPath(const char* path) {
    g_debugLogPath = path ? path : "";
}

void logDebug(const char* format, ...) {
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
