/*
 * Emits snow that starts above the emitter and falls at its velocity. Tick advances the age and
 * calls EmitParticle for as long as EmitsAnother agrees.
 */
#include "fx/FxSnowEmitter.h"

#include "fx/FxEmission.h"

FxSnowEmitter::FxSnowEmitter(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_bDepthWriteWhenBlending = 0;
    m_vVelocity = D3DXVECTOR3(0.0f, -2.0f, 0.0f);
    m_fParticleSize = 2.0f;
    // Adds the flake while dimming what lies behind: 0.5 over 0.5 gives 0.75, and black leaves the
    // background unchanged.
    m_iSourceBlend = D3DBLEND_ONE;
    m_iDestinationBlend = D3DBLEND_INVSRCCOLOR;
    m_fTimeStep = 0.05f;
}

void FxSnowEmitter::EmitParticle() {
    auto* particle = new FxParticle;
    particle->m_vPosition = m_vPosition + fxRingOffset(m_fRangeMinimum, m_fRangeMaximum);
    particle->m_vPosition.y += 10.0f;
    particle->m_vVelocity = m_vVelocity;
    particle->m_fLife = particle->m_fLifetime = m_fParticleLifetime;
    AddParticle(particle);
}

void FxSnowEmitter::Tick() {
    m_fAge += m_fTimeStep;
    for (int i = 0; EmitsAnother(i); ++i) {
        EmitParticle();
    }
}
