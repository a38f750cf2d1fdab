#pragma once
// Type 1, fire: flames from a ring (or a path of points) turned by the velocity's direction, with a
// water emitter as smoke child that puffs where flames die, once for every so many deaths counted over
// all fires.

#include "fx/FxEmitter.h"

class FxWaterEmitter;

class FxFireEmitter : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 1;

    explicit FxFireEmitter(FxManager* manager);
    // Hands the smoke child back to the manager, which ends it once its particles are gone.
    ~FxFireEmitter() override;

    // The factory's set-up: the smoke child (registered with the manager), then blend kind 0.
    void SetUp();
    // 0: one / inverse source colour; 1: source colour / inverse source colour; 2: one / one.
    void setBlendKind(int kind);

    void EmitParticle() override;
    void OnParticleDied(FxParticle* particle) override;
    void RegisterChildren() override;
    void ResetTransform() override;
    void PrepareDraw() override;
    void CopyTypeSettings(FxEmitter* other) override;
    int LoadTypeSettings(FxStream& in) override;
    int SaveTypeSettings(FxStream& out) override;

    FxWaterEmitter* m_pSmoke = nullptr;
    FxEmitter* m_pSecondChild = nullptr;
    int32_t m_bSmokeOnDeath = 1;
    int32_t m_bSecondChildOn = 0;
    int32_t m_iDeathModulus = 20;
    int32_t m_iSmokePerDeath = 1;
    float m_fSmokeSizeFactor = 1.0f;
    D3DXVECTOR3 m_vSmokeOffset{0.0f, 0.1f, 0.0f};
    int32_t m_iBlendKind = 0;
};

// Deaths of fire particles over all fire emitters (the smoke's modulus counts them).
extern int32_t g_iFxFireDeaths;
