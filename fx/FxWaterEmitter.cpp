/*
 * Makes sprites one at a time around the spawn point and keeps a blend kind, the number of a pair
 * of blend factors. EmitParticle fills a particle from the emitter's settings and random draws,
 * then hands it to AddParticle. setBlendKind changes the kind and both factors together, while the
 * copy, load and save methods deal with the number alone.
 */
#include "fx/FxWaterEmitter.h"

#include "fx/FxEmission.h"
#include "fx/FxRandom.h"
#include "fx/FxStream.h"

#include <iterator>

namespace {

struct BlendPair {
    int32_t source;
    int32_t destination;
};

// Source and destination blend of the kinds 0 to 6.
constexpr BlendPair kBlendKinds[] = {
    {D3DBLEND_INVSRCALPHA, D3DBLEND_INVSRCCOLOR},
    {D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR},
    {D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCCOLOR},
    {D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR},
    {D3DBLEND_INVSRCCOLOR, D3DBLEND_INVSRCCOLOR},
    {D3DBLEND_ONE, D3DBLEND_ONE},
    {D3DBLEND_DESTCOLOR, D3DBLEND_ONE},
};

} // namespace

FxWaterEmitter::FxWaterEmitter(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_iAlphaMode = 3;
    m_iColorMode = 3;
    m_bAlphaBlending = 1;
    m_iParticlesPerEmission = 1;
    m_iDrawShape = FX_SHAPE_SQUARE;
    // These two factors are row 1 of kBlendKinds, matching the initial m_iBlendKind.
    m_iSourceBlend = D3DBLEND_ONE;
    m_iDestinationBlend = D3DBLEND_INVSRCCOLOR;
    m_bDepthWriteWhenBlending = 0;
    m_dwOrientationFlags = FX_ORIENT_FACE_CAMERA | FX_ORIENT_ROLL_Z;
    m_fRangeMinimum = 0.0f;
    m_fRangeMaximum = 0.0f;
}

void FxWaterEmitter::setBlendKind(int kind) {
    if (kind < 0 || kind >= static_cast<int>(std::size(kBlendKinds))) {
        return;
    }
    m_iBlendKind = kind;
    m_iSourceBlend = kBlendKinds[kind].source;
    m_iDestinationBlend = kBlendKinds[kind].destination;
}

void FxWaterEmitter::EmitParticle() {
    auto* particle = new FxParticle;
    GetSpawnPoint(&particle->m_vPosition);
    particle->m_vPosition += fxRingOffset(m_fRangeMinimum, m_fRangeMaximum);
    particle->m_vRotation.z = fxRandomRoll();
    particle->m_vVelocity = m_vVelocity;
    // With a spread, x and z are drawn anew instead of taken from m_vVelocity, while y keeps the
    // emitter's value: a spread of 4 and a draw of 0.75 give 3 - 2 = 1.
    if (m_fVelocitySpread != 0.0f) {
        particle->m_vVelocity.x = fxUniform() * m_fVelocitySpread - m_fVelocitySpread * 0.5f;
        particle->m_vVelocity.z = fxUniform() * m_fVelocitySpread - m_fVelocitySpread * 0.5f;
    }
    particle->m_vAcceleration = m_vAcceleration;
    // One draw serves both fields, so the particle begins with its whole lifetime left.
    particle->m_fLife = particle->m_fLifetime = fxHalfToFullLife(m_fParticleLifetime);
    AddParticle(particle);
}

void FxWaterEmitter::CopyTypeSettings(FxEmitter* other) {
    if (auto* water = dynamic_cast<FxWaterEmitter*>(other)) {
        m_iBlendKind = water->m_iBlendKind;
    }
}

int FxWaterEmitter::LoadTypeSettings(FxStream& in) {
    int32_t kind = 0;
    // Reading into a local leaves m_iBlendKind unchanged on a short read.
    if (!in.ReadInt32(kind)) {
        return 0;
    }
    m_iBlendKind = kind;
    return 1;
}

int FxWaterEmitter::SaveTypeSettings(FxStream& out) {
    out.WriteInt32(m_iBlendKind);
    return 1;
}
