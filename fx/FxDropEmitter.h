#pragma once
// Type 9, drops (the rain): streaks from a ring 10 above the emitter that ask the terrain where they
// land, and five splash children, one of which puffs where a drop hits the ground; type 10, the
// splash, which emits only when its drop tells it to.

#include "fx/FxEmitter.h"

class FxSplashEmitter : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 10;

    explicit FxSplashEmitter(FxManager* manager);

    void EmitParticle() override;
    // The age only.
    void Tick() override;
};

class FxDropEmitter : public FxEmitter {
public:
    static constexpr int32_t kTypeId = 9;
    static constexpr int kSplashCount = 5;

    explicit FxDropEmitter(FxManager* manager);
    // Removes the splashes from the manager at once.
    ~FxDropEmitter() override;

    // The five splashes: two splash emitters and three water emitters, registered with the manager.
    void createSplashes();
    void SetEnabledAll(int enabled);
    // The splash that a drop with these ground flags makes.
    FxEmitter* ChooseSplash(uint32_t groundFlags) const;

    void EmitParticle() override;
    int Start() override;
    void stop() override;
    int OnParticleBelowGround(FxParticle* particle) override;
    void Tick() override;
    void RegisterChildren() override;
    void ResetTransform() override;
    int LoadTypeSettings(FxStream& in) override;
    int SaveTypeSettings(FxStream& out) override;

    // First to fifth splash.
    FxEmitter* m_apSplashes[kSplashCount] = {};
    int32_t m_iSplashPerHit = 3;
    int32_t m_iSplashModulus = 1;
    int32_t m_bSplashesOn = 1;
};

// A drop's ground flags (kept in the particle's user data; 0 until the ground query sets them).
uint32_t fxDropGroundFlags(const FxParticle* particle);

// Ground hits of drops over all drop emitters (the splash modulus counts them).
extern int32_t g_iFxDropHits;
