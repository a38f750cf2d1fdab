/*
 * Emits particles from the emitter's exact position with its exact velocity; the shake hook then
 * makes their paths drift apart.
 */
#include "fx/FxJitterEmitter.h"

#include "fx/FxEmission.h"
#include "fx/FxRandom.h"

namespace {

// Adds (u - 0.5, u 0.5, u - 0.5) to the velocity.
void shake(FxParticle* particle) {
    // x and y are drawn in statements of their own, since the order in which call arguments are
    // evaluated is not fixed.
    const float x = fxUniform() - 0.5f;
    const float y = fxUniform() * 0.5f;
    particle->m_vVelocity += D3DXVECTOR3(x, y, fxUniform() - 0.5f);
}

} // namespace

FxJitterEmitter::FxJitterEmitter(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_fParticleSize = 0.1f;
    m_iAlphaMode = 3;
}

void FxJitterEmitter::EmitParticle() {
    auto* particle = new FxParticle;
    particle->m_vPosition = m_vPosition;
    particle->m_vVelocity = m_vVelocity;
    particle->m_vAcceleration = m_vAcceleration;
    particle->m_fLife = particle->m_fLifetime = fxHalfToFullLife(m_fParticleLifetime);
    particle->m_pfnStepHook = shake;
    AddParticle(particle);
}
