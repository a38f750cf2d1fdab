#pragma once
// Type 11, snow: flakes from a ring 10 above the emitter, at every tick whatever the interval; the
// weather's second emitter.

#include "fx/FxEmitter.h"

class FxSnowEmitter : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 11;

    explicit FxSnowEmitter(FxManager* manager);

    void EmitParticle() override;
    void Tick() override;
};
