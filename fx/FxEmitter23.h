#pragma once
// Type 23, the rope: one band between the emitter and its target point that hangs on its chain of 17
// points and relaxes toward the straight line at every frame. Its single particle lives until the rope
// is stopped or restarted.

#include "fx/FxBand.h"
#include "fx/FxEmitter.h"

class FxEmitter23 : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 23;

    explicit FxEmitter23(FxManager* manager);
    ~FxEmitter23() override;

    // Lays the chain straight from the position to the target point and makes the rope's particle (the
    // previous one dies at the next update).
    void Restart() override;
    void stop() override;
    void Tick() override;
    void EmitParticle() override;
    // Pins the chain's ends to the position and the target point, relaxes the points between them and
    // rebuilds the strips; the particle draws them.
    void render() override;
    void DrawExtra(IDirect3DDevice8* device, FxParticle* particle, float size, float width, float height,
                   D3DCOLOR colour) override;
    void CopyTypeSettings(FxEmitter* other) override;
    int LoadTypeSettings(FxStream& in) override;
    int SaveTypeSettings(FxStream& out) override;

    float m_fRelaxFactor = 0.1f;
    D3DXVECTOR3 m_vSavedStart{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vSavedEnd{0.0f, 0.0f, 0.0f};
    FxBandRecord m_Band;

private:
    // Sets the kill flag of the rope's particle, which then dies at the next update, and forgets it.
    void letParticleGo();
};
