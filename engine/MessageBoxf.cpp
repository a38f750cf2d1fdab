/*
 * Formats the text into a local buffer first, because MessageBox takes a finished string, then
 * shows it.
 */
#include "engine/MessageBoxf.h"

#include <cstdarg>
#include <cstdio>

void messageBoxf(HWND owner, UINT type, const char* caption, const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    MessageBox(owner, text, caption, type);
}
