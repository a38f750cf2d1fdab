/*
 * Keeps a rope as one band owned by the emitter, shown through a single particle that points to
 * that band. Restart lays the chain out straight and obtains the particle, render moves the chain
 * after its two ends and rebuilds the strips, and stop or the destructor lets the particle go.
 * Emitter and particle refer to each other through m_pLastParticle and m_ppBackReference, so both
 * links have to be cut when they part.
 */
#include "fx/FxEmitter23.h"

#include "engine/Log.h"
#include "fx/FxManager.h"
#include "fx/FxStream.h"

namespace {

// The thinning may refuse a particle; a rope asks again this many times before it gives up.
constexpr int kParticleAttempts = 16;

} // namespace

FxEmitter23::FxEmitter23(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_iDrawShape = FX_SHAPE_TYPE;
    m_bWorldSpaceVertices = 1;
    m_bAging = 1;
    m_fTimeStep = 0.1f;
    m_bDepthWriteWhenBlending = 0;
    m_fGroundHeight = -10.0f;
    m_fSpeed = 0.0f;
    m_fAccelerationMagnitude = 0.0f;
    m_iParticlesPerEmission = 0;
    m_iSourceBlend = D3DBLEND_ONE;
    m_iDestinationBlend = D3DBLEND_ONE;
    m_iAlphaMode = 1;
    m_iColorMode = 1;
    m_dwOrientationFlags = 0;
    m_bOwnRender = 1;
}

FxEmitter23::~FxEmitter23() {
    letParticleGo();
}

void FxEmitter23::letParticleGo() {
    if (m_pLastParticle == nullptr) {
        return;
    }
    m_pLastParticle->m_bKill = 1;
    // Restart cleared this flag to shield the particle from being ended; setting it again lets the
    // kill flag take effect.
    m_pLastParticle->m_bAlive = 1;
    // The particle must not keep the address of m_pLastParticle, a member that goes away with the
    // emitter.
    m_pLastParticle->m_ppBackReference = nullptr;
    // Its band is the rope's: a particle outliving the rope draws nothing.
    if (m_pLastParticle->m_pUserData == &m_Band) {
        m_pLastParticle->m_pUserData = nullptr;
    }
    m_pLastParticle = nullptr;
}

void FxEmitter23::Restart() {
    if (m_pManager != nullptr) {
        m_pManager->MoveEmitter(this, m_pManager->m_InactiveEmitters, m_pManager->m_ActiveEmitters);
    }
    FxParticle* previous = m_pLastParticle;
    if (previous != nullptr) {
        previous->m_bKill = 1;
        previous->m_bAlive = 1;
        previous->m_ppBackReference = nullptr;
    }
    m_vSavedStart = m_vPosition;
    m_vSavedEnd = m_vTargetPoint;
    // There is one gap fewer than there are points: 17 points over 16 units stand 1 unit apart,
    // and the last falls on the end.
    const D3DXVECTOR3 step = (m_vSavedEnd - m_vSavedStart) / static_cast<float>(FX_BAND_POINTS - 1);
    for (int i = 0; i < FX_BAND_POINTS; ++i) {
        m_Band.chain[i] = m_vSavedStart + static_cast<float>(i) * step;
    }
    m_Band.start = m_vSavedStart;
    m_Band.end = m_vSavedEnd;
    FxParticle* particle = nullptr;
    for (int attempt = 0; attempt < kParticleAttempts && particle == nullptr; ++attempt) {
        auto* made = new FxParticle;
        made->m_fLife = made->m_fLifetime = m_fParticleLifetime;
        // Set directly and not through SetOwnedUserData, because the band is a member of the
        // emitter and must not be deleted with the particle.
        made->m_pUserData = &m_Band;
        particle = AddParticle(made);
    }
    if (particle == nullptr) {
        logDebug("FxEmitter23::Restart (%s): no particle accepted\n", m_szName);
        return;
    }
    fxBuildBandStrips(m_Band, m_fParticleSize, FxBandTexture::Rope);
    // Neither its life's end nor a kill flag ends the rope's particle: only the next restart or stop.
    particle->m_bAlive = 0;
    particle->m_ppBackReference = &m_pLastParticle;
    m_pLastParticle = particle;
}

void FxEmitter23::stop() {
    if (m_pManager != nullptr) {
        m_pManager->MoveEmitter(this, m_pManager->m_ActiveEmitters, m_pManager->m_InactiveEmitters);
    }
    letParticleGo();
}

void FxEmitter23::Tick() {
    // Just the age moves on; the rope's particle comes from Restart, not from emission, which is
    // why EmitParticle is empty.
    m_fAge += m_fTimeStep;
}

void FxEmitter23::EmitParticle() {}

void FxEmitter23::render() {
    FxBandRecord& band = m_Band;
    // The ends are pinned to the current positions first, so that the inner points are pulled
    // towards where the rope is now attached.
    band.chain[0] = m_vPosition;
    band.chain[FX_BAND_POINTS - 1] = m_vTargetPoint;
    for (int i = 1; i < FX_BAND_POINTS - 1; ++i) {
        D3DXVECTOR3& point = band.chain[i];
        // Moves the point towards its neighbours: with both at 0, a point at 4 goes to 2 for a
        // factor of 0.25 and to 0 for 0.5. The previous neighbour has already moved in this pass,
        // so a shift of the start spreads down the whole chain at once, while one of the end works
        // back a point per call.
        point += m_fRelaxFactor * ((band.chain[i - 1] - point) + (band.chain[i + 1] - point));
    }
    // The strips are made from the chain, so they would show the old shape without this rebuild.
    fxBuildBandStrips(band, m_fParticleSize, FxBandTexture::Rope);
}

void FxEmitter23::DrawExtra(IDirect3DDevice8* device, FxParticle* particle, float, float, float,
                            D3DCOLOR colour) {
    if (particle->m_pUserData != nullptr) {
        fxDrawBand(device, *static_cast<FxBandRecord*>(particle->m_pUserData), colour);
    }
}

void FxEmitter23::CopyTypeSettings(FxEmitter* other) {
    if (auto* rope = dynamic_cast<FxEmitter23*>(other)) {
        // The band and the particle are not copied, since they belong to one rope.
        m_fRelaxFactor = rope->m_fRelaxFactor;
    }
}

int FxEmitter23::LoadTypeSettings(FxStream& in) {
    return in.ReadFloat(m_fRelaxFactor) ? 1 : 0;
}

int FxEmitter23::SaveTypeSettings(FxStream& out) {
    out.WriteFloat(m_fRelaxFactor);
    return 1;
}
