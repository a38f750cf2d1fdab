/*
 * Places each birth on a spiral computed from the emitter's age and zeroes the emission count past
 * pi, until the death of a particle that carries a link sets the count to 1 and the age to 0.
 */
#include "fx/FxEmitter25.h"

#include "fx/FxEmission.h"
#include "fx/FxRandom.h"

#include <cmath>
#include <numbers>

namespace {

// What a spiral particle keeps: its emitter's chain link at birth.
struct ChainRecord {
    // Only compared with null when the particle dies; nothing here follows the pointer.
    FxEmitter* link;
};

} // namespace

FxEmitter25::FxEmitter25(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_iParticlesPerEmission = 0;
    m_dwOrientationFlags = FX_ORIENT_FACE_CAMERA | FX_ORIENT_ROLL_Z;
    m_iColorMode = 1;
    m_iAlphaMode = 3;
    m_iSizeMode = 4;
}

void FxEmitter25::EmitParticle() {
    constexpr float kPi = std::numbers::pi_v<float>;
    const float t = m_fAge;
    if (t > kPi) {
        m_iParticlesPerEmission = 0;
        return;
    }
    auto* particle = new FxParticle;
    const float radius = t / kPi;
    // At age pi/2 the radius is 0.5 and the height 1; the angle of 10t makes five full turns by
    // pi.
    particle->m_vPosition =
        D3DXVECTOR3(m_vPosition.x + radius * std::sin(10.0f * t), m_vPosition.y + std::cos(t) + 1.0f,
                    m_vPosition.z + radius * std::cos(10.0f * t));
    particle->m_vVelocity = m_vVelocity;
    particle->m_vAcceleration = m_vAcceleration;
    particle->SetOwnedUserData(new ChainRecord{m_pChainLink});
    particle->m_vRotation.z = fxRandomRoll();
    particle->m_vRotationSpeed.z = fxRandomRoll();
    particle->m_fLife = particle->m_fLifetime = m_fParticleLifetime + fxUniform();
    AddParticle(particle);
}

void FxEmitter25::OnParticleDied(FxParticle* particle) {
    const auto* record = static_cast<const ChainRecord*>(particle->m_pUserData);
    if (record != nullptr && record->link != nullptr) {
        m_iParticlesPerEmission = 1;
        m_fAge = 0.0f;
        // The new run's particles copy this upward acceleration at birth.
        m_vAcceleration = D3DXVECTOR3(0.0f, 0.5f, 0.0f);
    }
    FxEmitter::OnParticleDied(particle);
}
