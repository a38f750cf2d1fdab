#pragma once
// printf-style message box.

#include "platform/win/WinUser.h"

// Formats into 2048 bytes (longer text is cut) and shows it with MessageBox; a null caption shows the
// system's default title.
void messageBoxf(HWND owner, UINT type, const char* caption, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
