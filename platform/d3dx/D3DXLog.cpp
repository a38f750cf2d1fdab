/*
 * Formats each message into a 1024-byte stack buffer, cutting longer text, then passes it to
 * OutputDebugString.
 */
#include "platform/d3dx/D3DXLog.h"

#include "platform/sys/SysPath.h"

#include <cstdarg>
#include <cstdio>

void d3dxLog(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    OutputDebugString(line);
}
