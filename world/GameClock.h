#pragma once
// The game's time of day, running at a multiple of real time, and sixteen timer slots measured on the
// process clock (GetTickCount).

#include "platform/sys/WinTypes.h"

#include <cstdint>

struct GameTimer {
    DWORD startTick = 0;
    int duration = 0; // seconds
    uint8_t flag = 0;
    uint8_t inUse = 0;
};

class GameClock {
public:
    static constexpr int kTimerSlots = 16;
    static constexpr int kDefaultSpeed = 12;

    // The local wall-clock time, speed 12, every slot free.
    GameClock();

    // Sets each field whose argument lies in its range (hour 0 to 23, minute and second 0 to 59); a
    // negative or out-of-range argument leaves that field. The time then runs on from now.
    void SetTime(int newHour, int newMinute, int newSecond);
    // Copies the fields to the pointers that are not null.
    void GetTime(int* outHour, int* outMinute, int* outSecond) const;
    // Adds the whole game seconds elapsed since the last advance; less than one game second keeps
    // accumulating, the part below a whole second is dropped.
    void Advance();

    // The first free slot, running from now with the duration; -1 when all are in use.
    int AddTimer(int seconds);
    void FreeTimer(int slot);
    void RestartTimer(int slot);
    void SetTimerFlag(int slot, uint8_t value);
    void SetTimerDuration(int slot, int seconds);
    // -1 for a slot outside 0 to 15.
    int GetTimerFlag(int slot) const;
    int TimerMillis(int slot) const;
    int TimerSeconds(int slot) const;
    // Whole seconds, or milliseconds, since the start divided by the duration.
    float TimerFraction(int slot) const;
    float TimerFractionMs(int slot) const;

    int hour = 0;
    int minute = 0;
    int second = 0;
    DWORD lastTick = 0;
    int speed = kDefaultSpeed;
    GameTimer timers[kTimerSlots];
    int timerCount = 0;

private:
    static bool validSlot(int slot) { return slot >= 0 && slot < kTimerSlots; }
};
