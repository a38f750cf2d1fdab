/*
 * Emits blood drops that fall to the ground and leaves a puddle at every so many hits. Drops and
 * puddles use the same class: an emitter with a drip child throws drops, and the child, which has
 * none itself, holds the puddles. A drop below ground leads through makePuddle to the child's
 * EmitParticle, and the decal built there hangs on the puddle until it dies or is cleared. The
 * child has to be created before settings are loaded or copied, or its part is passed over.
 */
#include "fx/FxBloodEmitter.h"

#include "fx/FxEmission.h"
#include "fx/FxManager.h"
#include "fx/FxRandom.h"
#include "fx/FxStream.h"
#include "fx/FxTerrainHooks.h"

#include <cmath>
#include <cstdio>
#include <numbers>

// Shared by all blood emitters: with a modulus of 20 everywhere, the puddle comes from whichever
// emitter makes the 20th, 40th or 60th hit.
int32_t g_iFxBloodHits = 0;

FxBloodEmitter::FxBloodEmitter(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_bSortable = 1;
    m_iEmissionInterval = 1;
    m_fParticleSize = 0.5f;
    m_bAlphaBlending = 1;
    m_iSourceBlend = D3DBLEND_SRCALPHA;
    m_iDestinationBlend = D3DBLEND_INVSRCALPHA;
    m_dwOrientationFlags = FX_ORIENT_FACE_CAMERA | FX_ORIENT_ROLL_Z;
    m_vAcceleration = D3DXVECTOR3(0.0f, -6.0f, 0.0f);
    m_fVelocitySpread = 0.2f;
    m_iParticlesPerEmission = 4;
    m_bDepthWriteWhenBlending = 0;
    m_iAlphaMode = 0;
}

FxBloodEmitter::~FxBloodEmitter() {
    if (m_pDripChild == nullptr) {
        return;
    }
    // A registered child is known to the manager, so it is made self-owned and released there;
    // deleting it directly would leave the manager with a dead pointer. An unregistered child is
    // deleted here.
    if (m_pDripChild->m_bRegistered && m_pManager != nullptr) {
        m_pDripChild->m_bSelfOwned = 1;
        m_pManager->ReleaseEmitter(m_pDripChild, 1);
    } else {
        delete m_pDripChild;
    }
}

// Call it once per emitter, since a second call would overwrite the pointer to the first child.
// The child gets no child of its own, which is how the other methods tell puddles from drops.
void FxBloodEmitter::createDripChild(int registerWithManager) {
    auto* child = new FxBloodEmitter(m_pManager);
    char name[64];
    std::snprintf(name, sizeof(name), "bleed4%s", m_szName);
    fxCopyName(child->m_szName, name);
    child->m_pDevice = m_pDevice;
    child->m_pEye = m_pEye;
    child->m_dwColor = m_dwColor;
    child->setTexture("blah.tga");
    child->m_dwOrientationFlags = FX_ORIENT_LYING | FX_ORIENT_ROLL_Z;
    child->m_fGroundHeight = 0.0f;
    child->m_fParticleLifetime = 10.0f;
    child->m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    child->m_vAcceleration = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    child->m_fVelocitySpread = 0.0f;
    // Puddles come from makePuddle, which calls the child's EmitParticle directly, so the child
    // needs no emission count of its own.
    child->m_iParticlesPerEmission = 0;
    child->m_iAlphaMode = 5;
    child->m_iColorMode = 0;
    child->m_iSizeMode = 4;
    child->m_fSizeGrowth = 20.0f;
    child->m_iSpurtMode = 0;
    child->m_bSortable = 1;
    child->m_iSourceBlend = D3DBLEND_ONE;
    child->m_iDestinationBlend = D3DBLEND_INVSRCCOLOR;
    child->m_iDripModulus = 20;
    child->m_bWind = 0;
    child->m_iDrawShape = FX_SHAPE_TYPE;
    child->m_bSelfOwned = 0;
    m_pDripChild = child;
    if (registerWithManager && m_pManager != nullptr) {
        m_pManager->RegisterEmitter(child);
    }
}

void FxBloodEmitter::RegisterChildren() {
    RegisterChild(m_pDripChild);
}

// Gives the share of the velocity that a pulsing emitter takes away from a new drop.
float FxBloodEmitter::SpurtDamping() {
    switch (m_iSpurtMode) {
    case 1: {
        // A lifetime of 0 would make the pulse's phase undefined: the pulse then stays at its start.
        const float phase = m_fParticleLifetime != 0.0f ? m_fAge / m_fParticleLifetime : 0.0f;
        // Two full waves over the lifetime, between 0 and 0.5: 0.25 at the start, 0.5 after an
        // eighth of the lifetime and 0 after three eighths.
        return (std::sin(4.0f * std::numbers::pi_v<float> * phase) + 1.0f) * 0.25f;
    }
    case 2:
        return 0.2f + 0.4f * fxUniform();
    default:
        return 0.0f;
    }
}

void FxBloodEmitter::EmitParticle() {
    m_bSweep = 0;
    m_vVelocityDamping = D3DXVECTOR3(0.95f, 1.0f, 0.95f);
    const bool pulsing = m_iSpurtMode == 1 || m_iSpurtMode == 2;
    const float a = SpurtDamping();
    D3DXVECTOR3 velocity = m_vVelocity;
    D3DXVECTOR3 start;
    GetSpawnPoint(&start);
    if (pulsing) {
        velocity *= 1.0f - a;
        // The drop is moved on by a random part of the time step and gains the matching speed, so
        // that drops of one step do not start bunched together.
        const float s = fxUniform() * m_fTimeStep;
        start += velocity * s;
        velocity += m_vAcceleration * s;
    }
    auto* particle = new FxParticle;
    particle->m_vRotation.z = fxUniform() * 2.0f * std::numbers::pi_v<float>;
    if (m_pDripChild != nullptr) {
        // The spin takes the sign of d and is at least 1 in size: 0.3 gives 1.3 and -0.4 gives
        // -1.4. Puddles get no spin here.
        const float d = fxUniform() - 0.5f;
        const float speed = 1.0f + std::fabs(d);
        particle->m_vRotationSpeed.z = d > 0.0f ? speed : -speed;
    }
    const float spread = m_fVelocitySpread;
    // Each angle lies within half the spread on either side of 0; the default of 0.2 gives -0.1 to
    // 0.1 radians.
    const float ax = fxUniform() * spread - spread / 2.0f;
    const float ay = fxUniform() * spread - spread / 2.0f;
    const float az = fxUniform() * spread - spread / 2.0f;
    particle->m_vVelocity = fxRotateXYZ(velocity, D3DXVECTOR3(ax, ay, az));
    particle->m_vPosition = start - (fxUniform() * m_fTimeStep) * particle->m_vVelocity;
    particle->m_vAcceleration = m_vAcceleration;
    particle->m_fLife = particle->m_fLifetime = m_fParticleLifetime;
    AddParticle(particle);
}

int FxBloodEmitter::OnParticleBelowGround(FxParticle* drop) {
    ++g_iFxBloodHits;
    // A modulus of 0 or less, read from a file, means no puddles.
    if (m_pDripChild != nullptr && m_iDripModulus > 0 && g_iFxBloodHits % m_iDripModulus == 0) {
        makePuddle(*drop);
    }
    return 0;
}

// The child's blending and size are set anew for each puddle, so they follow the parent's current
// settings and the size of this drop.
void FxBloodEmitter::makePuddle(const FxParticle& drop) {
    FxBloodEmitter* child = m_pDripChild;
    child->m_iSourceBlend = m_iSourceBlend;
    child->m_iDestinationBlend = m_iDestinationBlend;
    child->m_fParticleSize = m_fDripSizeFactor * drop.m_fSize;
    D3DXVECTOR3 at = drop.m_vPosition - m_fTimeStep * 0.2f * drop.m_vVelocity;
    // The random lift of up to about a hundredth keeps overlapping puddles from lying in the same
    // plane and flickering.
    at.y = m_fGroundHeight + 0.0001f + 0.01f * fxUniform();
    child->setPosition(at.x, at.y, at.z);
    child->m_fAge = 0.0f;
    child->m_bEmitting = 1;
    child->EmitParticle();
    // Has to be read right after EmitParticle, while the new puddle is still the last particle.
    FxParticle* puddle = child->m_pLastParticle;
    const FxTerrainHooks& terrain = fxTerrainHooks();
    if (puddle != nullptr && terrain.buildDecal != nullptr) {
        puddle->m_pUserData = terrain.buildDecal(drop.m_vPosition, 1.0f, drop.m_dwColor);
    }
}

void FxBloodEmitter::releaseDecal(FxParticle* particle) {
    // Clearing the pointer makes a second call harmless. A particle with m_bOwnsUserData set keeps
    // its data here.
    if (particle->m_pUserData != nullptr && !particle->m_bOwnsUserData) {
        static_cast<IDirect3DVertexBuffer8*>(particle->m_pUserData)->Release();
        particle->m_pUserData = nullptr;
    }
}

void FxBloodEmitter::OnParticleDied(FxParticle* particle) {
    if (m_pDripChild == nullptr) {
        releaseDecal(particle);
    }
    FxEmitter::OnParticleDied(particle);
}

void FxBloodEmitter::OnParticleCleared(FxParticle* particle) {
    if (m_pDripChild == nullptr) {
        releaseDecal(particle);
    }
    FxEmitter::OnParticleCleared(particle);
}

void FxBloodEmitter::DrawExtra(IDirect3DDevice8* device, FxParticle* particle, float size, float, float,
                               D3DCOLOR) {
    const FxTerrainHooks& terrain = fxTerrainHooks();
    // Only puddles with a decal are drawn here; an emitter with a drip child throws drops and
    // leaves at once.
    if (terrain.renderBlobShadow == nullptr || particle->m_pUserData == nullptr || m_pDripChild != nullptr) {
        return;
    }
    terrain.renderBlobShadow(device, static_cast<IDirect3DVertexBuffer8*>(particle->m_pUserData), m_pTexture,
                             size, particle->m_fLife, particle->m_fLifetime);
}

void FxBloodEmitter::stop() {
    FxEmitter::stop();
    if (m_pDripChild != nullptr) {
        m_pDripChild->stop();
    }
}

void FxBloodEmitter::ResetTransform() {
    FxEmitter::ResetTransform();
    if (m_pDripChild != nullptr) {
        m_pDripChild->ResetTransform();
    }
}

void FxBloodEmitter::CopyTypeSettings(FxEmitter* other) {
    auto* blood = dynamic_cast<FxBloodEmitter*>(other);
    if (blood == nullptr) {
        return;
    }
    // The child is copied only when both emitters have one; none is created. The recursion ends
    // there, because a drip child has no child.
    if (m_pDripChild != nullptr && blood->m_pDripChild != nullptr) {
        m_pDripChild->clone(blood->m_pDripChild);
        m_pDripChild->CopyTypeSettings(blood->m_pDripChild);
    }
    m_iSpurtMode = blood->m_iSpurtMode;
    m_iDripModulus = blood->m_iDripModulus;
    m_fDripSizeFactor = blood->m_fDripSizeFactor;
    m_iBloodReserved = blood->m_iBloodReserved;
}

int FxBloodEmitter::LoadTypeSettings(FxStream& in) {
    // All four values are read into locals first, so a short stream leaves the settings unchanged.
    int32_t mode = 0, modulus = 0, reserved = 0;
    float sizeFactor = 0.0f;
    if (!in.ReadInt32(mode) || !in.ReadInt32(modulus) || !in.ReadFloat(sizeFactor) ||
        !in.ReadInt32(reserved)) {
        return 0;
    }
    m_iSpurtMode = mode;
    m_iDripModulus = modulus;
    m_fDripSizeFactor = sizeFactor;
    m_iBloodReserved = reserved;
    // A saved child follows the four values as a whole emitter. Without a child here those bytes
    // stay unread, and the next reader of the stream would start on them.
    if (m_pDripChild != nullptr) {
        m_pDripChild->LoadFromStream(in, 0);
    }
    return 1;
}

int FxBloodEmitter::SaveTypeSettings(FxStream& out) {
    // The order has to stay that of LoadTypeSettings, as the values carry no tags.
    out.WriteInt32(m_iSpurtMode);
    out.WriteInt32(m_iDripModulus);
    out.WriteFloat(m_fDripSizeFactor);
    out.WriteInt32(m_iBloodReserved);
    if (m_pDripChild != nullptr) {
        m_pDripChild->SaveToStream(out);
    }
    return 1;
}
