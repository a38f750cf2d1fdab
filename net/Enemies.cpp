/*
 * Keeps a map of enemies by player id: Add enters or raises an entry, Tick counts it down and
 * erases it, and IsEnemy turns a listed player's value into 0.
 */
#include "net/Enemies.h"

#include <cstdio>

namespace {

constexpr int kRaiseValue = 5;
constexpr int kRaisedValue = 10;
constexpr int kStepUpValue = 50;
constexpr int32_t kTopLevel = 3;
constexpr float kTickSeconds = 3.0f;

void printLeft(int32_t playerId) {
    std::printf("Gracz %d przestal byc wrogiem\n", playerId);
}

} // namespace

CEnemies::~CEnemies() {
    for (const auto& [id, enemy] : m_Enemies) {
        printLeft(enemy.playerId);
    }
    // The empty entry, {30.0, 0, 1}.
    printLeft(0);
    std::fflush(stdout);
}

const CEnemies::Enemy* CEnemies::Find(int32_t playerId) const {
    const auto found = m_Enemies.find(playerId);
    return found == m_Enemies.end() ? nullptr : &found->second;
}

int CEnemies::Add(int32_t playerId, int value) {
    if (value <= 0) {
        return value;
    }
    // A new player gets a default entry here, so a first value of 5 or 50 already lifts it to
    // level 2; a known player keeps its running countdown.
    Enemy& enemy = m_Enemies[playerId];
    enemy.playerId = playerId;
    if (value == kRaiseValue) {
        if (enemy.level == 1) {
            enemy.level = 2;
        } else if (enemy.level > 2) {
            value = kRaisedValue;
        }
    } else if (value == kStepUpValue && enemy.level < kTopLevel) {
        ++enemy.level;
    }
    std::printf("Zostales wrogiem %d na poziomie %d\n", playerId, enemy.level);
    return value;
}

int CEnemies::IsEnemy(int32_t playerId, int value) const {
    if (Find(playerId)) {
        std::printf("Uderzyles swojego wroga %d\n", playerId);
        return 0;
    }
    return value;
}

void CEnemies::Tick() {
    for (auto it = m_Enemies.begin(); it != m_Enemies.end();) {
        it->second.timeLeft -= kTickSeconds;
        // Exactly zero still counts: from 30.0 an entry survives ten ticks and leaves on the
        // eleventh, at -3.0.
        if (it->second.timeLeft < 0.0f) {
            // Printed before the erase, which destroys the entry.
            printLeft(it->second.playerId);
            it = m_Enemies.erase(it);
        } else {
            ++it;
        }
    }
}
