// The particle step of one update: ageing, motion, pins, acceleration, wind, damping, rotation, the
// step hook and sticking; then the ends of a particle's life by its hooks.

#include "FxTestSupport.h"

#include <functional>

namespace {

// A factor and a time step that are powers of two keep every sum in the table exact in binary,
// which is what lets the vectors be compared with EXPECT_EQ.
constexpr double kFrameFactor = 2.0;
constexpr float kTimeStep = 0.25f; // s = 0.5, ageing f x s = 1

class FxParticleStepTest : public FxManagerTest {
protected:
    // The emitter is made only after the base fixture's SetUp, because newEmitter() comes from
    // that fixture.
    void SetUp() override {
        FxManagerTest::SetUp();
        emitter = stepEmitter();
    }

    // An emitter that makes nothing by itself; particles stay where they are offered.
    FxTestEmitter* stepEmitter() {
        FxTestEmitter* e = newEmitter();
        e->m_iParticlesPerEmission = 0;
        e->m_fTimeStep = kTimeStep;
        e->m_bSweep = 1;
        e->Start();
        return e;
    }

    // Position (1, 2, 3), velocity (4, 0, -2), acceleration (0, -2, 0), life 10, rotation speed
    // (1, 0, 0), rotation acceleration (0, 2, 0).
    FxParticle* offer() {
        // The test never deletes the particle: it is handed to AddParticle, and callers work with
        // the pointer that returns, which the table test checks for null first.
        auto* p = new FxParticle;
        p->m_vPosition = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
        p->m_vVelocity = D3DXVECTOR3(4.0f, 0.0f, -2.0f);
        p->m_vAcceleration = D3DXVECTOR3(0.0f, -2.0f, 0.0f);
        p->m_vRotationSpeed = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
        p->m_vRotationAcceleration = D3DXVECTOR3(0.0f, 2.0f, 0.0f);
        p->m_fLife = p->m_fLifetime = 10.0f;
        return emitter->AddParticle(p);
    }

    FxTestEmitter* emitter = nullptr;
};

// What the "defaults" case must give with s = 0.5. Position moves by the old velocity: x = 1 + 4 x
// 0.5 = 3, while y stays 2 although velocity y becomes 0 - 2 x 0.5 = -1. Rotation follows the same
// order: x = 1 x 0.5, and y stays 0 while its speed grows to 2 x 0.5 = 1. A step that changed the
// speeds first would give y = 1.5 and fail.
struct Expected {
    float life = 9.0f;
    D3DXVECTOR3 position{3.0f, 2.0f, 2.0f};
    D3DXVECTOR3 velocity{4.0f, -1.0f, -2.0f};
    D3DXVECTOR3 acceleration{0.0f, -2.0f, 0.0f};
    D3DXVECTOR3 rotation{0.5f, 0.0f, 0.0f};
    D3DXVECTOR3 rotationSpeed{1.0f, 1.0f, 0.0f};
};

struct StepCase {
    const char* name;
    // Runs after the particle is offered and before the update, so it may change the manager, the
    // emitter or the particle itself.
    std::function<void(FxManager&, FxEmitter&, FxParticle&)> setUp;
    // Gets the default results and changes just the fields that the case makes different; an empty
    // body demands the plain step.
    std::function<void(Expected&)> expect;
};

const D3DXVECTOR3 kEmitterAt(7.0f, 8.0f, 9.0f);

const StepCase kSteps[] = {
    {"defaults", [](FxManager&, FxEmitter&, FxParticle&) {}, [](Expected&) {}},
    {"no ageing", [](FxManager&, FxEmitter& e, FxParticle&) { e.m_bAging = 0; },
     [](Expected& x) { x.life = 10.0f; }},
    {"no motion", [](FxManager&, FxEmitter& e, FxParticle&) { e.m_bMove = 0; },
     [](Expected& x) { x.position = D3DXVECTOR3(1.0f, 2.0f, 3.0f); }},
    {"pin column",
     [](FxManager&, FxEmitter& e, FxParticle&) {
         e.m_vPosition = kEmitterAt;
         e.m_bPinColumn = 1;
     },
     [](Expected& x) { x.position = D3DXVECTOR3(7.0f, 2.0f, 9.0f); }},
    {"no acceleration", [](FxManager&, FxEmitter& e, FxParticle&) { e.m_bAccelerate = 0; },
     [](Expected& x) { x.velocity = D3DXVECTOR3(4.0f, 0.0f, -2.0f); }},
    {"wind", [](FxManager& m, FxEmitter&, FxParticle&) { m.SetWind(2.0f, 0.0f, 2.0f); },
     [](Expected& x) { x.velocity = D3DXVECTOR3(5.0f, -1.0f, -1.0f); }},
    {"wind, emitter without wind",
     [](FxManager& m, FxEmitter& e, FxParticle&) {
         m.SetWind(2.0f, 0.0f, 2.0f);
         e.m_bWind = 0;
     },
     [](Expected&) {}},
    {"wind, wind detail off",
     [](FxManager& m, FxEmitter&, FxParticle&) {
         m.SetWind(2.0f, 0.0f, 2.0f);
         g_bFxWind = 0;
     },
     [](Expected&) {}},
    {"pin position",
     [](FxManager&, FxEmitter& e, FxParticle&) {
         e.m_vPosition = kEmitterAt;
         e.m_bPinPosition = 1;
     },
     [](Expected& x) { x.position = kEmitterAt; }},
    {"damping",
     [](FxManager&, FxEmitter& e, FxParticle&) {
         e.m_vVelocityDamping = D3DXVECTOR3(0.5f, 1.0f, 2.0f);
         e.m_vAccelerationDamping = D3DXVECTOR3(0.0f, 3.0f, 1.0f);
     },
     [](Expected& x) {
         x.velocity = D3DXVECTOR3(2.0f, -1.0f, -4.0f);
         x.acceleration = D3DXVECTOR3(0.0f, -6.0f, 0.0f);
     }},
    {"stuck to the emitter",
     [](FxManager&, FxEmitter& e, FxParticle& p) {
         e.m_vPosition = kEmitterAt;
         p.m_bStickToEmitter = 1;
     },
     [](Expected& x) {
         // A stuck particle takes the emitter's position and skips the rest of the step: life,
         // velocity, rotation and rotation speed keep the values it was offered with.
         x = Expected{10.0f,
                      kEmitterAt,
                      {4.0f, 0.0f, -2.0f},
                      {0.0f, -2.0f, 0.0f},
                      {0.0f, 0.0f, 0.0f},
                      {1.0f, 0.0f, 0.0f}};
     }},
    {"step hook after the rotation",
     [](FxManager&, FxEmitter&, FxParticle& p) {
         // The hook copies the rotation into the acceleration, so the result tells when it ran.
         // 0.5 means the rotation was already advanced, and velocity z staying at -2 means the
         // acceleration had already been applied.
         p.m_pfnStepHook = [](FxParticle* particle) {
             particle->m_vAcceleration.z = particle->m_vRotation.x;
         };
     },
     [](Expected& x) { x.acceleration.z = 0.5f; }},
};

} // namespace

TEST_F(FxParticleStepTest, OneStepByTheTable) {
    for (const StepCase& c : kSteps) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, because one case writes the global g_bFxWind, which must not
        // carry over into the next.
        FxSettingsGuard guard;
        // The manager is shared by all cases, so the wind of an earlier one has to be taken back
        // here.
        manager->SetWind(0.0f, 0.0f, 0.0f);
        FxParticle* p = offer();
        ASSERT_NE(p, nullptr);
        c.setUp(*manager, *emitter, *p);
        manager->Update(kFrameFactor);
        Expected x;
        c.expect(x);
        EXPECT_FLOAT_EQ(p->m_fLife, x.life);
        EXPECT_EQ(p->m_vPosition, x.position);
        EXPECT_EQ(p->m_vVelocity, x.velocity);
        EXPECT_EQ(p->m_vAcceleration, x.acceleration);
        EXPECT_EQ(p->m_vRotation, x.rotation);
        EXPECT_EQ(p->m_vRotationSpeed, x.rotationSpeed);
        // Cases change the emitter's switches, pins and damping, so each gets a new one. The
        // particle is read before this point, while its emitter is still registered.
        manager->RemoveEmitter(emitter);
        emitter = stepEmitter();
    }
}

TEST_F(FxParticleStepTest, LifeReachingExactlyZeroEndsTheParticle) {
    FxParticle* p = offer();
    // The back reference holds the address of this local pointer. The test reads it instead of p
    // afterwards, since p must not be used once the particle has ended.
    FxParticle* slot = p;
    p->m_ppBackReference = &slot;
    p->m_fLife = 1.0f; // the step takes exactly 1
    manager->Update(kFrameFactor);
    EXPECT_EQ(emitter->m_iExpired, 1);
    EXPECT_EQ(emitter->m_iDied, 1);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(particleCount(), 0);
    EXPECT_EQ(emitter->m_iLiveParticles, 0);
}

// The life falls to 0.5 - 1 = -0.5, so the expiry hook is asked. Its answer 1 keeps the particle,
// and the death hook is then not called; with the answer left alone, as in the test before, both
// are.
TEST_F(FxParticleStepTest, AKeptExpiredParticleLivesOn) {
    emitter->m_iExpiredAnswer = 1;
    FxParticle* p = offer();
    p->m_fLife = 0.5f;
    manager->Update(kFrameFactor);
    EXPECT_EQ(emitter->m_iExpired, 1);
    EXPECT_EQ(emitter->m_iDied, 0);
    EXPECT_EQ(particleCount(), 1);
}

TEST_F(FxParticleStepTest, ImmortalOrNotAliveParticlesOutliveTheirLife) {
    FxParticle* immortal = offer();
    immortal->m_fLife = 0.5f;
    immortal->m_bMortal = 0;
    FxParticle* dormant = offer();
    dormant->m_fLife = 0.5f;
    // Not being alive outranks each reason to end that is set here: a life shorter than one step,
    // a place far below the ground and the kill flag.
    dormant->m_bAlive = 0;
    dormant->m_vPosition.y = -100.0f;
    dormant->m_bKill = 1;
    manager->Update(kFrameFactor);
    EXPECT_EQ(emitter->m_iExpired, 0);
    EXPECT_EQ(emitter->m_iBelowGround, 0);
    EXPECT_EQ(particleCount(), 2);
}

// With motion off y stays 2 through all four updates, and they take only 4 of the 10 units of
// life, so the ground alone can end the particle.
TEST_F(FxParticleStepTest, GroundIsHitOnlyStrictlyBelowIt) {
    emitter->m_bMove = 0;
    FxParticle* atGround = offer();
    atGround->m_fGroundHeight = 2.0f;
    manager->Update(kFrameFactor);
    EXPECT_EQ(emitter->m_iBelowGround, 0);

    // Now 2 < 2.5 counts as a hit, but the answer 1 keeps the particle, much as with expiry.
    atGround->m_fGroundHeight = 2.5f;
    emitter->m_iBelowGroundAnswer = 1;
    manager->Update(kFrameFactor);
    EXPECT_EQ(emitter->m_iBelowGround, 1);
    EXPECT_EQ(particleCount(), 1);

    // The particle is still below the ground; the unchanged count shows that the emitter's switch
    // stops the hook from being asked.
    emitter->m_bGroundTest = 0;
    manager->Update(kFrameFactor);
    EXPECT_EQ(emitter->m_iBelowGround, 1);

    emitter->m_bGroundTest = 1;
    // Answer 0 lets the hit end the particle: the death hook runs and the back reference is
    // cleared.
    emitter->m_iBelowGroundAnswer = 0;
    FxParticle* slot = atGround;
    atGround->m_ppBackReference = &slot;
    manager->Update(kFrameFactor);
    EXPECT_EQ(emitter->m_iBelowGround, 2);
    EXPECT_EQ(emitter->m_iDied, 1);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(particleCount(), 0);
}

TEST_F(FxParticleStepTest, KilledParticlesGoWithoutTheirDeathHooks) {
    FxParticle* p = offer();
    FxParticle* slot = p;
    p->m_ppBackReference = &slot;
    p->m_bKill = 1;
    manager->Update(kFrameFactor);
    // The counters only count up, so a sum of 0 means that none of the three hooks ran. The
    // particle is still reported as cleared and its back reference is nulled.
    EXPECT_EQ(emitter->m_iExpired + emitter->m_iDied + emitter->m_iBelowGround, 0);
    EXPECT_EQ(emitter->m_iCleared, 1);
    EXPECT_EQ(emitter->m_iLiveParticles, 0);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(particleCount(), 0);
}

TEST_F(FxParticleStepTest, AParticleWithoutEmitterIsReported) {
    FxParticle* p = offer();
    const std::string log = capturedLog([&] {
        p->m_pEmitter = nullptr;
        manager->Update(kFrameFactor);
        // The link is put back straight after the update, so that the particle is left with its
        // emitter for whatever runs next.
        p->m_pEmitter = emitter;
    });
    EXPECT_NE(log.find("Bad e\n"), std::string::npos) << log;
    // The unchanged life shows that the particle was skipped after the message, not stepped.
    EXPECT_EQ(p->m_fLife, 10.0f);
}

TEST_F(FxParticleStepTest, HooksMayEmitDuringTheStepWithoutTheNewParticlesBeingStepped) {
    struct Spawning : FxTestEmitter {
        using FxTestEmitter::FxTestEmitter;
        // The base call keeps the m_iDied count that the test reads; the emission then adds to the
        // particles while the manager is still going through them.
        void OnParticleDied(FxParticle* particle) override {
            FxTestEmitter::OnParticleDied(particle);
            EmitParticle();
        }
    };
    auto* spawning = new Spawning(manager.get());
    manager->RegisterEmitter(spawning);
    spawning->Start();
    spawning->m_iParticlesPerEmission = 0;
    // Shorter than the 1 that an update takes, so both particles die in the first step. A new
    // particle stepped in the same update would die as well and emit yet another, raising m_iDied
    // above 2.
    spawning->m_fParticleLifetime = 0.5f;
    spawning->m_fTimeStep = kTimeStep;
    spawning->EmitParticle();
    spawning->EmitParticle();
    manager->Update(kFrameFactor);
    // Both died and made one each; the new ones were not aged in this update.
    EXPECT_EQ(spawning->m_iDied, 2);
    EXPECT_EQ(spawning->m_iLiveParticles, 2);
    EXPECT_EQ(firstParticle()->m_fLife, 0.5f);
}
