#pragma once
// Type 7, water: sprites from a flat ring around the spawn point, fading in and out; the fire's smoke
// and three of the rain's splashes. It makes particles only when asked (the factory gives it nothing
// per emission).

#include "fx/FxEmitter.h"

class FxWaterEmitter : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 7;

    explicit FxWaterEmitter(FxManager* manager);

    // Blend factors by kind 0 to 6; other kinds change nothing.
    void setBlendKind(int kind);

    void EmitParticle() override;
    void CopyTypeSettings(FxEmitter* other) override;
    int LoadTypeSettings(FxStream& in) override;
    int SaveTypeSettings(FxStream& out) override;

    int32_t m_iBlendKind = 1;
};
