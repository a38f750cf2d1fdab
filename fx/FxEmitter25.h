#pragma once
// Type 25, the spiral: births run down a widening spiral from 2 above the emitter to its height while
// its age runs to pi; then it stops emitting.

#include "fx/FxEmitter.h"

class FxEmitter25 : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 25;

    explicit FxEmitter25(FxManager* manager);

    void EmitParticle() override;
    // A particle holding a chain link restarts the spiral.
    void OnParticleDied(FxParticle* particle) override;

    // Another emitter, given to every new particle; none unless set.
    FxEmitter* m_pChainLink = nullptr;
};
