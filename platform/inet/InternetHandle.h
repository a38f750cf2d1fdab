#pragma once
// The objects behind HINTERNET: a session (agent name and time-outs) and, derived in HttpRequest.h,
// an open request.

#include "platform/inet/WinInet.h"

#include <string>

struct InternetHandleObject {
    virtual ~InternetHandleObject() = default;

    DWORD connectTimeout = INTERNET_DEFAULT_TIMEOUT;
    DWORD receiveTimeout = INTERNET_DEFAULT_TIMEOUT;
};

struct InternetSession : InternetHandleObject {
    std::string agent;
};

// The calling thread's last error and its text (InternetGetLastResponseInfoA).
void inetSetLastError(DWORD error, const std::string& text);
