#pragma once
// CStartRaceParameters: character creation's view of the local player. Reload prepares the player as a
// fresh character of its race (start bases and experience weights, no bonuses, the race's base
// creature); Apply composes its chosen appearance; Adjust moves creation points between the two pools and one
// start value; Get reads a start value back. The creation screens reach the one object through
// g_pStartRaceParameters.

#include "logic/Race.h"

#include <cstdint>

class CStartRaceParameters : public StartParameters {
public:
    // Parameter numbers: 0 to 6 the attributes STR to CHA, 7 to 13 their experience weights.
    static constexpr int kAttributeParameters = 7;
    static constexpr int kParameters = 14;

    // 0, or 1 with "Bad Race\n" on the debug output when there is no local player or its type has no
    // race. The player's mesh is rebuilt last.
    int Reload();
    // Rebuilds the local player's mesh with its current appearance (nothing without a player).
    void Apply();
    // A positive amount spends points on the parameter's bonus, a negative one gives them back; a
    // change the pools or the bonus do not cover, and any other parameter, changes nothing. The local
    // player's derived stats are recomputed in every case.
    void Adjust(int parameter, float amount);
    // The total of the parameter on the local player; -1 for any other number or without a player.
    float Get(int parameter) const;

    // The new character's random number, drawn by Reload and sent with the character.
    uint32_t m_uRandom = 0;
    // How many skills of the second list character creation lets the player choose: the race file
    // does not carry the number, so it stays 0 unless set.
    int32_t m_iSkillsToChoose = 0;
};

extern CStartRaceParameters* g_pStartRaceParameters;

// The start-up's step: the object made empty, then reloaded for the local player.
void loadStartRaceParameters();
