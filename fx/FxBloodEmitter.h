#pragma once
// Type 16, the blood spurt: drops thrown steadily, in pulses or at random strengths that die on the
// ground; every so many ground hits (counted over all blood emitters) the drip child, a blood emitter
// of its own, leaves a still puddle there that draws a terrain decal fading out over its life.

#include "fx/FxEmitter.h"

class FxBloodEmitter : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 16;

    explicit FxBloodEmitter(FxManager* manager);
    // A registered drip child goes back to the manager, which ends it once its puddles are gone; an
    // unregistered one is deleted.
    ~FxBloodEmitter() override;

    // The puddle emitter, registered with the manager when asked.
    void createDripChild(int registerWithManager);
    // The damping a of the spurt mode: 0 steady, pulsing with the age, or random (other modes as 0).
    float SpurtDamping();

    void EmitParticle() override;
    // Counts the hit and, every drip modulus hits, leaves a puddle; the drop dies.
    int OnParticleBelowGround(FxParticle* particle) override;
    void OnParticleDied(FxParticle* particle) override;
    void OnParticleCleared(FxParticle* particle) override;
    void RegisterChildren() override;
    // A puddle: the terrain draws its decal.
    void DrawExtra(IDirect3DDevice8* device, FxParticle* particle, float size, float width, float height,
                   D3DCOLOR colour) override;
    void stop() override;
    void ResetTransform() override;
    void CopyTypeSettings(FxEmitter* other) override;
    int LoadTypeSettings(FxStream& in) override;
    int SaveTypeSettings(FxStream& out) override;

    FxBloodEmitter* m_pDripChild = nullptr;
    // 0 steady, 1 pulsing, 2 random.
    int32_t m_iSpurtMode = 0;
    int32_t m_iDripModulus = 20;
    float m_fDripSizeFactor = 2.0f;
    // Stored and copied; nothing reads it.
    int32_t m_iBloodReserved = 1;

private:
    void makePuddle(const FxParticle& drop);
    // A puddle's decal goes back to the terrain's owner of it (the caller of buildDecal): released.
    static void releaseDecal(FxParticle* particle);
};

// Ground hits of blood drops over all blood emitters, puddle emitters included.
extern int32_t g_iFxBloodHits;
