#pragma once
// Type 15, streak sparks: each particle is drawn as two crossed quads along its motion, from vertices
// already in world space.

#include "fx/FxEmitter.h"
#include "fx/FxShapes.h"

class FxEmitter15 : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 15;

    explicit FxEmitter15(FxManager* manager);

    void EmitParticle() override;
    void DrawExtra(IDirect3DDevice8* device, FxParticle* particle, float size, float width, float height,
                   D3DCOLOR colour) override;
    int LoadTypeSettings(FxStream& in) override;
    int SaveTypeSettings(FxStream& out) override;

    // The two quads of one streak: corners P + w, P - w, E + w, E - w of each.
    void StreakCorners(const FxParticle& particle, float size, D3DCOLOR colour, FxVertex (&corners)[8]) const;

    int32_t m_iBurstCount = 100;
};
