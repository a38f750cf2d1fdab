/*
 * Emits flares that live for the full particle lifetime and get a new random roll from a step
 * hook. EmitParticle attaches the hook to each particle, so the flicker needs no state in the
 * emitter.
 */
#include "fx/FxFlareEmitter.h"

#include "fx/FxEmission.h"
#include "fx/FxStream.h"

namespace {

// The flicker: a new roll at every update.
void flicker(FxParticle* particle) {
    // Replaces the roll instead of adding to it, so successive angles are unrelated.
    particle->m_vRotation.z = fxRandomRoll();
}

} // namespace

FxFlareEmitter::FxFlareEmitter(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_iParticlesPerEmission = 0;
    m_iEmissionInterval = 1;
    m_dwOrientationFlags = FX_ORIENT_FACE_CAMERA | FX_ORIENT_ROLL_Z;
    m_bAlphaBlending = 1;
    m_iAlphaMode = 1;
    m_iColorMode = 0;
    m_bDepthWriteWhenBlending = 0;
    m_fParticleSize = 50.0f;
    m_bSortable = 1;
}

// Kind 1 scales both sides by the inverse source: a black source leaves the destination unchanged,
// a white one gives black, and 0.5 over 0.5 gives 0.25 + 0.25 = 0.5.
void FxFlareEmitter::setBlendKind(int kind) {
    if (kind == 0) {
        m_iSourceBlend = D3DBLEND_ONE;
        m_iDestinationBlend = D3DBLEND_ONE;
    } else if (kind == 1) {
        m_iSourceBlend = D3DBLEND_INVSRCCOLOR;
        m_iDestinationBlend = D3DBLEND_INVSRCCOLOR;
    } else {
        return;
    }
    m_iBlendKind = kind;
}

void FxFlareEmitter::EmitParticle() {
    auto* particle = new FxParticle;
    GetSpawnPoint(&particle->m_vPosition);
    particle->m_vVelocity = fxSpreadVelocity(m_vVelocity, m_fVelocitySpread);
    particle->m_vAcceleration = m_vAcceleration;
    // Rolled here too, so the particle has a random angle before its first step.
    particle->m_vRotation.z = fxRandomRoll();
    particle->m_fLife = particle->m_fLifetime = m_fParticleLifetime;
    particle->m_pfnStepHook = flicker;
    AddParticle(particle);
}

void FxFlareEmitter::CopyTypeSettings(FxEmitter* other) {
    if (auto* flare = dynamic_cast<FxFlareEmitter*>(other)) {
        m_iStoredValue = flare->m_iStoredValue;
    }
}

int FxFlareEmitter::LoadTypeSettings(FxStream& in) {
    int32_t value = 0;
    if (!in.ReadInt32(value)) {
        return 0;
    }
    // Set only after a successful read; a failed one keeps the old value.
    m_iStoredValue = value;
    return 1;
}

int FxFlareEmitter::SaveTypeSettings(FxStream& out) {
    out.WriteInt32(m_iStoredValue);
    return 1;
}
