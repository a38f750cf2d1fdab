#pragma once
// The local date and time of day (the platform's GetLocalTime). Tests fix what it answers, so that a text
// stamped with the time of day can be compared byte for byte.

#include "platform/sys/WinTypes.h"

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

void GetLocalTime(SYSTEMTIME* time);

// While it lives, GetLocalTime answers this time.
class FixedLocalTime {
public:
    explicit FixedLocalTime(const SYSTEMTIME& time);
    ~FixedLocalTime();
    FixedLocalTime(const FixedLocalTime&) = delete;
    FixedLocalTime& operator=(const FixedLocalTime&) = delete;
};
