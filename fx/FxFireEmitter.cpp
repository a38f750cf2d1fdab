/*
 * Emits flames from a path or a ring around the spawn point and turns their deaths into smoke and
 * second-child particles. SetUp has to follow construction, as it makes the smoke child; until
 * then m_pSmoke is null and deaths give no smoke. OnParticleDied joins the two: it moves the smoke
 * child to the dead flame and lets it burst when the shared death count reaches a multiple of the
 * modulus. Saving and loading put the children after the fire's own values.
 */
#include "fx/FxFireEmitter.h"

#include "fx/FxEmission.h"
#include "fx/FxManager.h"
#include "fx/FxRandom.h"
#include "fx/FxStream.h"
#include "fx/FxWaterEmitter.h"

#include <numbers>

// Counts a death only in a fire whose smoke is on and whose smoke child exists. With a modulus of
// 20, twelve deaths in one fire and eight in another make one burst, at the twentieth flame.
int32_t g_iFxFireDeaths = 0;

FxFireEmitter::FxFireEmitter(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_fParticleSize = 15.0f;
    m_fSpeed = 1.0f;
    m_fTimeStep = 0.6f;
    m_bAlphaBlending = 1;
    m_iAlphaMode = 3;
    m_bDepthWriteWhenBlending = 0;
    m_bSortable = 1;
    m_dwOrientationFlags = FX_ORIENT_FACE_CAMERA | FX_ORIENT_ROLL_Z;
    m_fRangeMinimum = 0.0f;
    m_fRangeMaximum = 0.0f;
}

FxFireEmitter::~FxFireEmitter() {
    if (m_pSmoke != nullptr && m_pManager != nullptr) {
        m_pSmoke->m_bSelfOwned = 1;
        m_pManager->ReleaseEmitter(m_pSmoke, 1);
    }
}

void FxFireEmitter::SetUp() {
    // The water factory gives it "water.bmp" and nothing per emission: it emits only when told.
    m_pSmoke = m_pManager->CreateWaterEmitter();
    m_pSmoke->m_fGroundHeight = -1.0f;
    m_pSmoke->m_fParticleSize = 20.0f;
    m_pSmoke->m_bReleaseWhenEmpty = 1;
    // Stays 0 while the fire holds the pointer; the destructor sets it to 1 before handing the
    // child back.
    m_pSmoke->m_bSelfOwned = 0;
    m_pSmoke->m_vVelocityDamping = D3DXVECTOR3(0.5f, 1.0f, 0.5f);
    m_pSmoke->setBlendKind(1);
    m_fSmokeSizeFactor = 1.5f;
    setBlendKind(0);
}

void FxFireEmitter::setBlendKind(int kind) {
    switch (kind) {
    case 0:
        m_iSourceBlend = D3DBLEND_ONE;
        m_iDestinationBlend = D3DBLEND_INVSRCCOLOR;
        break;
    case 1:
        m_iSourceBlend = D3DBLEND_SRCCOLOR;
        m_iDestinationBlend = D3DBLEND_INVSRCCOLOR;
        break;
    case 2:
        m_iSourceBlend = D3DBLEND_ONE;
        m_iDestinationBlend = D3DBLEND_ONE;
        break;
    default:
        return;
    }
    m_iBlendKind = kind;
}

void FxFireEmitter::EmitParticle() {
    auto* particle = new FxParticle;
    GetSpawnPoint(&particle->m_vPosition);
    D3DXVECTOR3 offset;
    // The path has priority; the ring range counts only when the path yields no point.
    if (!GetPointOnPath(&offset)) {
        offset = fxRingOffset(m_fRangeMinimum, m_fRangeMaximum);
    }
    // Turned while still relative to the spawn point; after the addition the rotation would swing
    // the world position too.
    RotateByDirection(&offset);
    particle->m_vPosition += offset;
    particle->m_vRotation.z = fxRandomRoll();
    // A roll below pi/2 gives a negative speed, so flames can turn either way.
    particle->m_vRotationSpeed.z = fxRandomRoll() - std::numbers::pi_v<float> / 2.0f;
    particle->m_vVelocity = fxSpreadVelocity(m_vVelocity, m_fVelocitySpread);
    particle->m_vAcceleration = m_vAcceleration;
    particle->m_fLife = particle->m_fLifetime = fxHalfToFullLife(m_fParticleLifetime);
    AddParticle(particle);
}

void FxFireEmitter::OnParticleDied(FxParticle* particle) {
    if (m_bSmokeOnDeath && m_pSmoke != nullptr) {
        const D3DXVECTOR3 at = particle->m_vPosition + m_vSmokeOffset;
        m_pSmoke->setPosition(at.x, at.y, at.z);
        m_pSmoke->m_vVelocity = particle->m_vVelocity;
        // Replaces the size given in SetUp at each counted death, burst or not: a flame of size 10
        // with factor 1.5 sets 15. Position, velocity and size must be in place before EmitBurst.
        m_pSmoke->m_fParticleSize = m_fSmokeSizeFactor * particle->m_fSize;
        ++g_iFxFireDeaths;
        // A modulus of 0 or less, read from a file, means no smoke.
        if (m_iDeathModulus > 0 && g_iFxFireDeaths % m_iDeathModulus == 0) {
            m_pSmoke->EmitBurst(m_iSmokePerDeath);
        }
    }
    if (m_bSecondChildOn && m_pSecondChild != nullptr) {
        // The height comes from the emitter, not the flame: with the emitter at y = 2, a flame
        // that dies at y = 7 still emits at 2.5.
        m_pSecondChild->setPosition(particle->m_vPosition.x, m_vPosition.y + 0.5f, particle->m_vPosition.z);
        m_pSecondChild->EmitParticle();
    }
    // Last, because the steps above still read the particle.
    FxEmitter::OnParticleDied(particle);
}

void FxFireEmitter::RegisterChildren() {
    RegisterChild(m_pSmoke);
    RegisterChild(m_pSecondChild);
}

void FxFireEmitter::ResetTransform() {
    FxEmitter::ResetTransform();
    if (m_pSmoke != nullptr) {
        m_pSmoke->ResetTransform();
    }
}

void FxFireEmitter::PrepareDraw() {
    // The cast gives both list entries the type FxEmitter*, without which the list's type could
    // not be deduced.
    for (FxEmitter* child : {static_cast<FxEmitter*>(m_pSmoke), m_pSecondChild}) {
        if (child != nullptr) {
            child->m_matFacing = m_matFacing;
        }
    }
}

// An emitter of another type changes nothing. The second child's switch is copied, but not the
// child itself.
void FxFireEmitter::CopyTypeSettings(FxEmitter* other) {
    auto* fire = dynamic_cast<FxFireEmitter*>(other);
    if (fire == nullptr) {
        return;
    }
    if (m_pSmoke != nullptr && fire->m_pSmoke != nullptr) {
        m_pSmoke->clone(fire->m_pSmoke);
    }
    m_bSmokeOnDeath = fire->m_bSmokeOnDeath;
    m_bSecondChildOn = fire->m_bSecondChildOn;
    m_iDeathModulus = fire->m_iDeathModulus;
    m_iSmokePerDeath = fire->m_iSmokePerDeath;
    m_fSmokeSizeFactor = fire->m_fSmokeSizeFactor;
    m_vSmokeOffset = fire->m_vSmokeOffset;
}

int FxFireEmitter::LoadTypeSettings(FxStream& in) {
    int32_t smokeOnDeath = 0, secondChildOn = 0, modulus = 0, perDeath = 0;
    D3DXVECTOR3 offset(0.0f, 0.0f, 0.0f);
    float sizeFactor = 0.0f;
    // Read into locals first, so a stream that ends early leaves the fire's own settings as they
    // were.
    if (!in.ReadInt32(smokeOnDeath) || !in.ReadInt32(secondChildOn) || !in.ReadInt32(modulus) ||
        !in.ReadInt32(perDeath) || !in.ReadFloat(offset.x) || !in.ReadFloat(offset.y) ||
        !in.ReadFloat(offset.z) || !in.ReadFloat(sizeFactor)) {
        return 0;
    }
    m_bSmokeOnDeath = smokeOnDeath;
    m_bSecondChildOn = secondChildOn;
    m_iDeathModulus = modulus;
    m_iSmokePerDeath = perDeath;
    m_vSmokeOffset = offset;
    m_fSmokeSizeFactor = sizeFactor;
    // Same order as in SaveTypeSettings. The fire writes no mark for an absent child, so the
    // loading fire needs the same children as the one that saved.
    for (FxEmitter* child : {static_cast<FxEmitter*>(m_pSmoke), m_pSecondChild}) {
        if (child != nullptr) {
            child->LoadFromStream(in, 0);
        }
    }
    return 1;
}

int FxFireEmitter::SaveTypeSettings(FxStream& out) {
    out.WriteInt32(m_bSmokeOnDeath);
    out.WriteInt32(m_bSecondChildOn);
    out.WriteInt32(m_iDeathModulus);
    out.WriteInt32(m_iSmokePerDeath);
    out.WriteFloat(m_vSmokeOffset.x);
    out.WriteFloat(m_vSmokeOffset.y);
    out.WriteFloat(m_vSmokeOffset.z);
    out.WriteFloat(m_fSmokeSizeFactor);
    for (FxEmitter* child : {static_cast<FxEmitter*>(m_pSmoke), m_pSecondChild}) {
        if (child != nullptr) {
            child->SaveToStream(out);
        }
    }
    return 1;
}
