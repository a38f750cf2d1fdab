#pragma once
// An emitter type of the tests' own: one particle per emission at its spawn point, with the
// emitter's velocity, acceleration and lifetime; the hooks it receives are counted and their answers
// can be set.

#include "fx/FxEmitter.h"
#include "fx/FxManager.h"
#include "fx/FxParticle.h"

constexpr int32_t kTestTypeId = 100;

class FxTestEmitter : public FxEmitter {
public:
    explicit FxTestEmitter(FxManager* manager) : FxEmitter(manager) { m_iTypeId = kTestTypeId; }
    ~FxTestEmitter() override {
        if (m_pDestroyed != nullptr) {
            ++*m_pDestroyed;
        }
    }

    void EmitParticle() override {
        auto* particle = new FxParticle;
        GetSpawnPoint(&particle->m_vPosition);
        particle->m_vPosition += m_vOffset;
        particle->m_vVelocity = m_vVelocity;
        particle->m_vAcceleration = m_vAcceleration;
        particle->m_fLife = particle->m_fLifetime = m_fParticleLifetime;
        AddParticle(particle);
    }
    void OnParticleDied(FxParticle* particle) override {
        ++m_iDied;
        FxEmitter::OnParticleDied(particle);
    }
    int OnParticleBelowGround(FxParticle*) override {
        ++m_iBelowGround;
        return m_iBelowGroundAnswer;
    }
    int OnParticleExpired(FxParticle*) override {
        ++m_iExpired;
        return m_iExpiredAnswer;
    }
    void OnParticleCleared(FxParticle* particle) override {
        ++m_iCleared;
        FxEmitter::OnParticleCleared(particle);
    }
    int OnRemoved() override {
        ++m_iRemoved;
        return 1;
    }

    // Added to every spawn point before the particle is offered.
    D3DXVECTOR3 m_vOffset{0.0f, 0.0f, 0.0f};
    int m_iDied = 0;
    int m_iBelowGround = 0;
    int m_iExpired = 0;
    int m_iCleared = 0;
    int m_iRemoved = 0;
    int m_iBelowGroundAnswer = 0;
    int m_iExpiredAnswer = 0;
    int* m_pDestroyed = nullptr;
};

// A parent that owns a child emitter and hands it back to the manager when deleted, as the fire does
// with its smoke.
class FxTestParentEmitter : public FxTestEmitter {
public:
    explicit FxTestParentEmitter(FxManager* manager) : FxTestEmitter(manager) {
        child = new FxTestEmitter(manager);
        child->m_bSelfOwned = 0;
        manager->RegisterEmitter(child);
    }
    ~FxTestParentEmitter() override {
        child->m_bSelfOwned = 1;
        m_pManager->ReleaseEmitter(child, 1);
    }
    FxTestEmitter* child;
};
