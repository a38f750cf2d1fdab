/*
 * Keeps a game time of day that starts at the machine's local time, and a set of stopwatch timers.
 * Between calls of SetTime the time moves only in Advance, by the ticks since lastTick times
 * speed; GetTime just reads the fields. The timers count real milliseconds from their own start
 * tick and ignore speed.
 */
#include "world/GameClock.h"

#include "platform/sys/SysClock.h"

#include <ctime>

GameClock::GameClock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
    lastTick = GetTickCount();
}

void GameClock::SetTime(int newHour, int newMinute, int newSecond) {
    // Each field is checked by itself, so 24:30:00 keeps the old hour yet sets minute and second.
    if (newHour >= 0 && newHour < 24) {
        hour = newHour;
    }
    if (newMinute >= 0 && newMinute < 60) {
        minute = newMinute;
    }
    if (newSecond >= 0 && newSecond < 60) {
        second = newSecond;
    }
    // Time spent before this (in the log-in screens) is not added to the new time.
    lastTick = GetTickCount();
}

void GameClock::GetTime(int* outHour, int* outMinute, int* outSecond) const {
    if (outHour) {
        *outHour = hour;
    }
    if (outMinute) {
        *outMinute = minute;
    }
    if (outSecond) {
        *outSecond = second;
    }
}

void GameClock::Advance() {
    const DWORD now = GetTickCount();
    // The DWORD difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 512
    // ms. Below 1000 lastTick is left alone, so short frames add up.
    const int64_t elapsed = static_cast<int64_t>(static_cast<DWORD>(now - lastTick)) * speed;
    if (elapsed < 1000) {
        return;
    }
    lastTick = now;
    // An elapsed value of 3725000 adds 5 seconds, 2 minutes and 1 hour. The seconds and minutes
    // added are at most 59, so one carry per field is enough.
    second += static_cast<int>((elapsed / 1000) % 60);
    minute += static_cast<int>((elapsed / 60000) % 60);
    hour += static_cast<int>((elapsed / 3600000) % 24);
    if (second >= 60) {
        minute += 1;
        second %= 60;
    }
    if (minute >= 60) {
        hour += 1;
        minute %= 60;
    }
    if (hour > 23) {
        hour %= 24;
    }
}

int GameClock::AddTimer(int seconds) {
    for (int slot = 0; slot < kTimerSlots; ++slot) {
        if (timers[slot].inUse == 0) {
            timers[slot].flag = 1;
            timers[slot].inUse = 1;
            timers[slot].duration = seconds;
            RestartTimer(slot);
            ++timerCount;
            return slot;
        }
    }
    return -1;
}

void GameClock::FreeTimer(int slot) {
    if (validSlot(slot)) {
        timers[slot].inUse = 0;
        --timerCount;
    }
}

void GameClock::RestartTimer(int slot) {
    if (validSlot(slot)) {
        timers[slot].startTick = GetTickCount();
    }
}

void GameClock::SetTimerFlag(int slot, uint8_t value) {
    if (validSlot(slot)) {
        timers[slot].flag = value;
    }
}

void GameClock::SetTimerDuration(int slot, int seconds) {
    if (validSlot(slot)) {
        timers[slot].duration = seconds;
    }
}

int GameClock::GetTimerFlag(int slot) const {
    return validSlot(slot) ? timers[slot].flag : -1;
}

int GameClock::TimerMillis(int slot) const {
    return validSlot(slot) ? static_cast<int>(GetTickCount() - timers[slot].startTick) : -1;
}

int GameClock::TimerSeconds(int slot) const {
    // The check is needed here too: -1 / 1000 is 0, which would make a bad slot look like a fresh
    // timer.
    return validSlot(slot) ? TimerMillis(slot) / 1000 : -1;
}

float GameClock::TimerFraction(int slot) const {
    if (!validSlot(slot)) {
        return -1.0f;
    }
    // Counts whole seconds: 2500 ms of a 10 second timer is 0.2 here but 0.25 in TimerFractionMs.
    // Neither is capped at 1.
    return static_cast<float>(TimerSeconds(slot)) / static_cast<float>(timers[slot].duration);
}

float GameClock::TimerFractionMs(int slot) const {
    if (!validSlot(slot)) {
        return -1.0f;
    }
    return static_cast<float>(TimerMillis(slot)) / (static_cast<float>(timers[slot].duration) * 1000.0f);
}
