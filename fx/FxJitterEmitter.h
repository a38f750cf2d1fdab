#pragma once
// Type 13, jitter: particles at the emitter whose velocity is shaken at every update. No factory
// entry makes it.

#include "fx/FxEmitter.h"

class FxJitterEmitter : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 13;

    explicit FxJitterEmitter(FxManager* manager);

    void EmitParticle() override;
};
