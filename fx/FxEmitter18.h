#pragma once
// Type 18, flat rings: square particles that keep their own turn, facing along the emitter's first
// axis, optionally lifted a little off the spawn point.

#include "fx/FxEmitter.h"

class FxEmitter18 : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 18;

    explicit FxEmitter18(FxManager* manager);

    void EmitParticle() override;
    void CopyTypeSettings(FxEmitter* other) override;
    int LoadTypeSettings(FxStream& in) override;
    int SaveTypeSettings(FxStream& out) override;

    int32_t m_bLift = 1;
};
