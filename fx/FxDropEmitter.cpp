/*
 * Emits falling drops and turns their ground hits into splashes. A drop goes from EmitParticle
 * through the base AddParticle, which calls queryGround to store the landing height in the
 * particle and the ground flags in its user data. When the drop is reported below ground,
 * OnParticleBelowGround reads both back, picks one of five child emitters and fires a burst on it.
 * createSplashes has to run before settings are loaded or drops can splash, since loading, saving
 * and hits skip children that are null.
 */
#include "fx/FxDropEmitter.h"

#include "fx/FxEmission.h"
#include "fx/FxManager.h"
#include "fx/FxStream.h"
#include "fx/FxTerrainHooks.h"
#include "fx/FxWaterEmitter.h"
#include "fx/FxWeather.h"

#include <cstdint>
#include <initializer_list>

int32_t g_iFxDropHits = 0;

namespace {

// The user data pointer serves as plain storage for the number, so it must not be dereferenced or
// freed; fxDropGroundFlags reverses the cast.
void setGroundFlags(FxParticle* particle, uint32_t flags) {
    particle->m_pUserData = reinterpret_cast<void*>(static_cast<uintptr_t>(flags));
}

// Run once as every drop is added: where it will land.
void queryGround(FxParticle* drop) {
    const FxTerrainHooks& terrain = fxTerrainHooks();
    // With no terrain hook the drop keeps the emitter's ground height, which AddParticle copied in
    // just before this call.
    if (terrain.groundUnder == nullptr) {
        return;
    }
    if (!g_bRainGroundQuery) {
        setGroundFlags(drop, 1);
        return;
    }
    D3DXVECTOR3 point = drop->m_vPosition;
    // The query starts 200 higher so that ground above the drop can be found too; groundUnder
    // writes the height into point.y. For a drop at 50 the query starts at 250, and if the ground
    // lies at 60 the drop is lifted to 61.
    point.y += 200.0f;
    setGroundFlags(drop, terrain.groundUnder(&point, drop->m_vVelocity));
    drop->m_fGroundHeight = point.y;
    if (point.y > drop->m_vPosition.y) {
        drop->m_vPosition.y = point.y + 1.0f;
    }
}

// The splashes in the order their settings are stored: fifth, first, second, third, fourth.
constexpr int kStoredOrder[FxDropEmitter::kSplashCount] = {4, 0, 1, 2, 3};

} // namespace

uint32_t fxDropGroundFlags(const FxParticle* particle) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(particle->m_pUserData));
}

FxSplashEmitter::FxSplashEmitter(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_bAlphaBlending = 1;
    m_iAlphaMode = 1;
    m_iSizeMode = 1;
    m_bDepthWriteWhenBlending = 0;
    m_bWind = 0;
    m_bSortable = 0;
    m_vVelocity = D3DXVECTOR3(0.0f, 0.5f, 0.0f);
    m_vAcceleration = D3DXVECTOR3(0.0f, -0.3f, 0.0f);
    m_fParticleSize = 0.5f;
    m_dwOrientationFlags = FX_ORIENT_LYING | FX_ORIENT_ROLL_Z;
    m_fTimeStep = 0.5f;
    m_dwColor = 0x888888;
    m_iSourceBlend = D3DBLEND_ONE;
    m_iDestinationBlend = D3DBLEND_ONE;
}

// All fields are filled before AddParticle, which may delete the particle and which divides by
// m_fLifetime, so the lifetime must not be zero.
void FxSplashEmitter::EmitParticle() {
    auto* particle = new FxParticle;
    particle->m_vPosition = m_vPosition;
    particle->m_vVelocity = m_vVelocity;
    particle->m_vAcceleration = m_vAcceleration;
    particle->m_vRotation.z = fxRandomRoll();
    particle->m_fLife = particle->m_fLifetime = fxHalfToFullLife(m_fParticleLifetime);
    AddParticle(particle);
}

void FxSplashEmitter::Tick() {
    m_fAge += m_fTimeStep;
}

FxDropEmitter::FxDropEmitter(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_fParticleSize = 5.0f;
    m_fParticleLifetime = 5.0f;
    m_bAging = 0;
    m_fVelocitySpread = 0.0f;
    m_fSpeed = 0.0f;
    m_iColorMode = 0;
    m_iAlphaMode = 0;
    m_bDepthWriteWhenBlending = 0;
    m_fGroundHeight = 0.0f;
    m_bWind = 0;
    m_bSortable = 0;
    m_dwOrientationFlags = FX_ORIENT_EYE_AND_VELOCITY;
    m_fWidthFactor = 2.0f;
    m_fHeightFactor = 18.0f;
    m_fTimeStep = 0.1f;
    m_iParticlesPerEmission = 7;
    m_vAccelerationDamping = D3DXVECTOR3(0.4f, 1.0f, 0.4f);
    m_dwColor = 0xFF777777;
    m_iSourceBlend = D3DBLEND_ONE;
    // The result is source + frame * (1 - source), which brightens without passing full white: 0.5
    // over 0.5 gives 0.75.
    m_iDestinationBlend = D3DBLEND_INVSRCCOLOR;
    m_bAlphaBlending = 1;
    m_iDrawShape = FX_SHAPE_STANDING_QUAD;
    m_pfnParticleInit = queryGround;
}

FxDropEmitter::~FxDropEmitter() {
    // A splash made while registration was off (a drop emitter loaded with a script) is in no list:
    // discarding deletes it instead of leaving it behind.
    for (FxEmitter* splash : m_apSplashes) {
        if (splash != nullptr && m_pManager != nullptr) {
            m_pManager->DiscardEmitter(splash);
        }
    }
}

// Needs a manager, which is used unchecked, and one call per emitter, because a second would
// overwrite the stored pointers. It also sets the per-hit count to 1 in place of the member
// default of 3, so loaded settings must come afterwards.
void FxDropEmitter::createSplashes() {
    struct SplashKind {
        bool water;
        D3DCOLOR colour;
    };
    constexpr SplashKind kKinds[kSplashCount] = {
        {false, 0x558888}, {false, 0xFFFFFF}, {true, 0xEEFFFF}, {true, 0xEEFFEE}, {true, 0xFFFFFF}};
    for (int i = 0; i < kSplashCount; ++i) {
        FxEmitter* splash = nullptr;
        if (kKinds[i].water) {
            splash = m_pManager->CreateWaterEmitter();
        } else {
            splash = new FxSplashEmitter(m_pManager);
            m_pManager->PrepareEmitter(splash, "plumek_02.tga");
            m_pManager->RegisterEmitter(splash);
        }
        splash->m_dwColor = kKinds[i].colour;
        splash->m_iParticlesPerEmission = 0;
        m_apSplashes[i] = splash;
    }
    m_iSplashPerHit = 1;
    m_iSplashModulus = 1;
}

void FxDropEmitter::SetEnabledAll(int enabled) {
    SetEnabled(enabled);
    for (FxEmitter* splash : m_apSplashes) {
        if (splash != nullptr) {
            splash->SetEnabled(enabled);
        }
    }
}

FxEmitter* FxDropEmitter::ChooseSplash(uint32_t flags) const {
    // The bits are tested in order of priority and the first match wins: 0x21 gives index 1,
    // because 0x1 is tested before 0x20. The exact values 0 and 2 are compared last, and anything
    // left, such as 0x8, keeps the default 1.
    int index = 1;
    if (flags & 0x4) {
        index = 0;
    } else if (flags & 0x1) {
        index = 1;
    } else if (flags & 0x20) {
        index = 2;
    } else if (flags & 0x40) {
        index = 3;
    } else if (flags & 0x10) {
        index = 4;
    } else if (flags == 0) {
        index = 0;
    } else if (flags == 2) {
        index = 2;
    }
    return m_apSplashes[index];
}

void FxDropEmitter::EmitParticle() {
    auto* particle = new FxParticle;
    particle->m_vPosition = m_vPosition + fxRingOffset(m_fRangeMinimum, m_fRangeMaximum);
    particle->m_vPosition.y += 10.0f;
    particle->m_vVelocity = m_vVelocity;
    particle->m_fLife = particle->m_fLifetime = m_fParticleLifetime;
    // Drops carry no size: the standing quad takes its extent from the size factors.
    m_fParticleSize = 0.0f;
    AddParticle(particle);
}

int FxDropEmitter::Start() {
    const int started = FxEmitter::Start();
    for (FxEmitter* splash : m_apSplashes) {
        if (splash != nullptr) {
            // Set again because settings loaded since createSplashes may have changed it.
            splash->m_iParticlesPerEmission = 0;
            // A splash emits only when a drop lands; its own ticks must not end its emission, which a
            // one-shot interval would do.
            splash->m_iEmissionInterval = 1;
            splash->Start();
        }
    }
    return started;
}

void FxDropEmitter::stop() {
    FxEmitter::stop();
    for (FxEmitter* splash : m_apSplashes) {
        if (splash != nullptr) {
            splash->m_iParticlesPerEmission = 0;
            splash->stop();
        }
    }
}

int FxDropEmitter::OnParticleBelowGround(FxParticle* drop) {
    if (!m_bSplashesOn) {
        return 0;
    }
    FxEmitter* splash = ChooseSplash(fxDropGroundFlags(drop));
    if (splash == nullptr) {
        return 0;
    }
    // The drop may already have sunk below the surface, so the splash is placed by the stored
    // ground height and not by the drop's y.
    const float ground = drop->m_fGroundHeight;
    // Must precede the burst, as AddParticle copies this height into the new particles. For ground
    // at 12 the splash's ground is 12.05 and its position 12.1, just above it.
    splash->m_fGroundHeight = ground + 0.05f;
    splash->setPosition(drop->m_vPosition.x, ground + 0.1f, drop->m_vPosition.z);
    // Counted over all drop emitters before the modulus test: with a modulus of 3, hits 3, 6 and 9
    // puff, whichever emitters they came from.
    ++g_iFxDropHits;
    // A modulus of 0 or less, read from a file, means no splash.
    if (m_iSplashModulus > 0 && g_iFxDropHits % m_iSplashModulus == 0) {
        splash->EmitBurst(m_iSplashPerHit);
    }
    return 0;
}

void FxDropEmitter::Tick() {
    if (!m_bEnabled) {
        return;
    }
    m_fAge += m_fTimeStep;
    // Counting before the test delays the first emission: with interval 3 it comes on the third
    // tick, where the base tick would emit on the first. An interval of 0 emits nothing here and
    // is kept out of the modulus.
    ++m_iTickCounter;
    if (m_iParticlesPerEmission != 0 && m_iEmissionInterval != 0 &&
        m_iTickCounter % m_iEmissionInterval == 0) {
        for (int i = 0; EmitsAnother(i); ++i) {
            EmitParticle();
        }
    }
}

void FxDropEmitter::RegisterChildren() {
    for (FxEmitter* splash : m_apSplashes) {
        RegisterChild(splash);
    }
}

void FxDropEmitter::ResetTransform() {
    FxEmitter::ResetTransform();
    for (FxEmitter* splash : m_apSplashes) {
        if (splash != nullptr) {
            splash->ResetTransform();
        }
    }
}

int FxDropEmitter::LoadTypeSettings(FxStream& in) {
    float rangeMaximum = 0.0f, rangeMinimum = 0.0f;
    int32_t perHit = 0, modulus = 0, splashesOn = 0;
    // All five values go through locals, so a short stream leaves the current settings untouched.
    // The maximum is stored before the minimum.
    if (!in.ReadFloat(rangeMaximum) || !in.ReadFloat(rangeMinimum) || !in.ReadInt32(perHit) ||
        !in.ReadInt32(modulus) || !in.ReadInt32(splashesOn)) {
        return 0;
    }
    m_fRangeMaximum = rangeMaximum;
    m_fRangeMinimum = rangeMinimum;
    m_iSplashPerHit = perHit;
    m_iSplashModulus = modulus;
    m_bSplashesOn = splashesOn;
    // Absent children are skipped without reading, so the stream lines up only if the same
    // children existed when it was saved.
    for (int index : kStoredOrder) {
        if (m_apSplashes[index] != nullptr) {
            m_apSplashes[index]->LoadFromStream(in, 0);
        }
    }
    return 1;
}

int FxDropEmitter::SaveTypeSettings(FxStream& out) {
    out.WriteFloat(m_fRangeMaximum);
    out.WriteFloat(m_fRangeMinimum);
    out.WriteInt32(m_iSplashPerHit);
    out.WriteInt32(m_iSplashModulus);
    out.WriteInt32(m_bSplashesOn);
    for (int index : kStoredOrder) {
        if (m_apSplashes[index] != nullptr) {
            m_apSplashes[index]->SaveToStream(out);
        }
    }
    return 1;
}
