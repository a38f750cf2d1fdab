#pragma once
// A moving body for the terrain's tests: a health pool, resistances by attribute index, the local flag
// and a fire effect list that records each start.

#include "world/MovingBody.h"

#include <cstdint>
#include <vector>

class FakeBody : public MovingBody {
public:
    float Health() const override { return health; }
    void SetHealth(float value) override { health = value; }
    float HealthRegenRate() const override { return rate; }
    float Resistance(int attributeIndex) const override {
        return attributeIndex >= 0 && attributeIndex < 19 ? resistances[attributeIndex] : 0.0f;
    }
    bool IsLocal() const override { return local; }
    int StartFireEffects(uint32_t milliseconds) override {
        if (!hasEffects) {
            return -1;
        }
        for (int i = 0; i < fireEffects; ++i) {
            fireStarts.push_back(milliseconds);
        }
        return fireEffects;
    }

    float health = 100.0f;
    float rate = 2.0f;
    float resistances[19] = {};
    bool local = true;
    bool hasEffects = true;
    int fireEffects = 1;
    std::vector<uint32_t> fireStarts;
};
