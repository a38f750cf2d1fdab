#pragma once
// The effect entries of a creature (m_Effects): one per effect id that its things give, and the timed
// effects (m_TimedEffects) that steps put on it until their due time.

#include "engine/PtrArray.h"
#include "engine/SortedMap.h"
#include "logic/CreatureEffect.h"

#include <cstdint>

class EffectEntry {
public:
    EffectEntry() = default;
    EffectEntry(int32_t id, const int32_t (&values)[4]) : m_iId(id) {
        for (int i = 0; i < 4; ++i) {
            m_aiValues[i] = values[i];
        }
    }
    // Frees its effect list with the effects.
    virtual ~EffectEntry() { deleteCreatureEffects(m_pEffects); }
    EffectEntry(const EffectEntry&) = delete;
    EffectEntry& operator=(const EffectEntry&) = delete;

    int32_t m_iId = 0;
    int32_t m_aiValues[4] = {};
    uint8_t m_bActive = 1;
    uint8_t m_bSpare = 0;
    PtrArray<CreatureEffect>* m_pEffects = nullptr; // none at first
};

// A timed effect: keyed by the step id of the effect, due at a game time, with four (kind, amount)
// bonuses (the amounts already multiplied by the power) that its expiry takes off again.
class TimedEffect {
public:
    int32_t m_iKey = 0;
    float m_fDueTime = 0.0f;
    int32_t m_aiKinds[4] = {};
    float m_afAmounts[4] = {};
    float m_fPower = 0.0f;
};

using EffectEntryMap = SortedMap<EffectEntry, IntKey<EffectEntry, &EffectEntry::m_iId>>;
using TimedEffectMap = SortedMap<TimedEffect, IntKey<TimedEffect, &TimedEffect::m_iKey>>;
