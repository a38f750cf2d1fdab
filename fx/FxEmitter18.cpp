/*
 * Spawns square particles whose orientation is settled at birth: the matrix that turns y onto
 * m_vAxisA is stored in the particle and marked to be kept. The lift flag is the one setting of
 * its own that this type copies, loads and saves.
 */
#include "fx/FxEmitter18.h"

#include "fx/FxEmission.h"
#include "fx/FxRandom.h"
#include "fx/FxStream.h"

FxEmitter18::FxEmitter18(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_iSourceBlend = D3DBLEND_ONE;
    m_iDestinationBlend = D3DBLEND_ONE;
    m_iSizeMode = 1;
    m_iAlphaMode = 1;
    m_iColorMode = 1;
    m_iParticlesPerEmission = 0;
    m_fParticleSize = 140.0f;
    m_fParticleLifetime = 2.5f;
    m_dwOrientationFlags = FX_ORIENT_LYING | FX_ORIENT_ROLL_Z;
    m_bDepthWriteWhenBlending = 0;
    m_iDrawShape = FX_SHAPE_SQUARE;
}

void FxEmitter18::EmitParticle() {
    auto* particle = new FxParticle;
    GetSpawnPoint(&particle->m_vPosition);
    if (m_bLift) {
        // Raises the ring by 0.1 to 0.2. The random share keeps rings from the same spot from
        // regularly ending up at one height.
        particle->m_vPosition.y += 0.1f + 0.1f * fxUniform();
    }
    particle->m_vVelocity = m_vVelocity;
    particle->m_vAcceleration = m_vAcceleration;
    particle->m_vRotation.z = 0.0f;
    particle->m_fLife = particle->m_fLifetime = m_fParticleLifetime;
    particle->m_matTransform = fxTurnYOnto(m_vAxisA);
    particle->m_bKeepMatrix = 1;
    AddParticle(particle);
}

void FxEmitter18::CopyTypeSettings(FxEmitter* other) {
    if (auto* rings = dynamic_cast<FxEmitter18*>(other)) {
        m_bLift = rings->m_bLift;
    }
}

int FxEmitter18::LoadTypeSettings(FxStream& in) {
    return in.ReadInt32(m_bLift) ? 1 : 0;
}

int FxEmitter18::SaveTypeSettings(FxStream& out) {
    out.WriteInt32(m_bLift);
    return 1;
}
