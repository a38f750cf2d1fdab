/*
 * Keeps a ribbon of vertex pairs in m_Strip and draws it as one triangle strip. The end points
 * come from two tracked pointers when both are set, otherwise from the stored pair. fill puts the
 * whole strip on them, Tick moves the positions down the strip and DrawExtra recolours it on each
 * draw. m_bFilled keeps a reset from touching a strip that was never filled, and m_bFirstPoints
 * limits SetEndpoints to one fill.
 */
#include "fx/FxTrailEmitter.h"

#include "fx/FxStream.h"
#include "platform/sys/SysClock.h"

#include <algorithm>

namespace {

D3DXVECTOR3 positionOf(const FxVertex& v) {
    return D3DXVECTOR3(v.x, v.y, v.z);
}

void placeVertex(FxVertex& v, const D3DXVECTOR3& p) {
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
}

// The colour's red, green and blue times level / divisor, alpha 0.
D3DCOLOR scaled(D3DCOLOR colour, int level, int divisor) {
    // Multiplies before dividing, since level / divisor alone would come out as 0 in integers.
    const auto channel = [&](int shift) {
        return static_cast<D3DCOLOR>((static_cast<int>((colour >> shift) & 0xFF) * level / divisor) & 0xFF)
               << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

} // namespace

FxTrailEmitter::FxTrailEmitter(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_iSourceBlend = D3DBLEND_ONE;
    m_iDestinationBlend = D3DBLEND_ONE;
    m_iParticlesPerEmission = 0;
    m_iEmissionInterval = 1;
    m_bAging = 0;
    m_bDepthWriteWhenBlending = 0;
    m_bWorldSpaceVertices = 1;
    m_iDrawShape = FX_SHAPE_TYPE;
    m_bSortable = 0;
}

void FxTrailEmitter::fill(const D3DXVECTOR3& first, const D3DXVECTOR3& second) {
    for (int i = 0; i < FX_TRAIL_VERTICES; ++i) {
        FxVertex& v = m_Strip[i];
        // Pair 0 gives 255, pair 5 gives 255 - 127 = 128, and from pair 10 on the grey is 0; the
        // multiplication below copies it into red, green and blue.
        const int grey = std::max(0, 255 - (i / 2) * 255 / 10);
        v.colour = static_cast<D3DCOLOR>(grey) * 0x010101u;
        v.u = static_cast<float>((i / 2) % 2);
        v.v = static_cast<float>(i % 2);
        placeVertex(v, i % 2 == 1 ? first : second);
    }
    m_bFilled = 1;
}

// The pointers are kept and read again on every tick, so both points must live until they are
// replaced.
void FxTrailEmitter::SetEndpointSources(const D3DXVECTOR3* first, const D3DXVECTOR3* second) {
    m_pSources[0] = first;
    m_pSources[1] = second;
    EmitParticle();
}

void FxTrailEmitter::SetEndpoints(const D3DXVECTOR3& first, const D3DXVECTOR3& second) {
    m_vEndpoints[0] = first;
    m_vEndpoints[1] = second;
    if (m_bFirstPoints) {
        m_bFirstPoints = 0;
        fill(first, second);
    }
}

void FxTrailEmitter::ResetTrail(const D3DXVECTOR3& first, const D3DXVECTOR3& second) {
    if (m_bFilled) {
        fill(first, second);
    }
}

int FxTrailEmitter::Start() {
    const int started = FxEmitter::Start();
    // Vertex 1 goes in as the first point because odd vertices follow it; positionOf returns
    // copies, which fill cannot overwrite while it writes the strip.
    ResetTrail(positionOf(m_Strip[1]), positionOf(m_Strip[0]));
    return started;
}

void FxTrailEmitter::EmitParticle() {
    // No particles, but busy: the manager keeps the trail among the active emitters.
    m_iLiveParticles = 1;
    if (m_pSources[0] != nullptr && m_pSources[1] != nullptr) {
        fill(*m_pSources[0], *m_pSources[1]);
    }
}

void FxTrailEmitter::Tick() {
    // Runs from the tail to the head so that each vertex takes a position not yet overwritten: 39
    // takes 37, then 38 takes 36. Colour, u and v stay with their slot.
    for (int k = FX_TRAIL_VERTICES - 1; k >= 2; --k) {
        placeVertex(m_Strip[k], positionOf(m_Strip[k - 2]));
    }
    const bool sources = m_pSources[0] != nullptr && m_pSources[1] != nullptr;
    const D3DXVECTOR3 first = sources ? *m_pSources[0] : m_vEndpoints[0];
    const D3DXVECTOR3 second = sources ? *m_pSources[1] : m_vEndpoints[1];
    if (first != positionOf(m_Strip[1]) && second != positionOf(m_Strip[0])) {
        placeVertex(m_Strip[1], first);
        placeVertex(m_Strip[0], second);
    }
    m_dwLastTickTime = timeGetTime();
    ++m_iTickCounter;
}

int FxTrailEmitter::drawParticles(FxParticle* particle) {
    if (particle != nullptr || !m_bStarted || m_pDevice == nullptr) {
        return 0;
    }
    if (!m_bEnabled) {
        return 1;
    }
    applyBlendStates(m_pDevice);
    DrawExtra(m_pDevice, nullptr, 0.0f, 0.0f, 0.0f, m_dwColor);
    return 1;
}

void FxTrailEmitter::DrawExtra(IDirect3DDevice8* device, FxParticle*, float, float, float, D3DCOLOR) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The strip already holds world positions, so the world matrix must not move them.
    device->SetTransform(D3DTS_WORLD, &identity);
    for (int i = 0; i < FX_TRAIL_VERTICES; ++i) {
        const int pair = i / 2;
        const int level = std::max(0, 255 - (256 * pair) / 10);
        // The even edge is drawn half as bright: for white at pair 0 the level is 255, giving 255
        // * 255 / 256 = 254 on the odd vertex and 127 on the even one.
        m_Strip[i].colour = scaled(m_dwColor, level, i % 2 == 1 ? 256 : 512);
    }
    device->SetVertexShader(FX_VERTEX_FVF);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, FX_TRAIL_DRAWN_TRIANGLES, m_Strip, sizeof(FxVertex));
}

void FxTrailEmitter::CopyTypeSettings(FxEmitter* other) {
    if (auto* trail = dynamic_cast<FxTrailEmitter*>(other)) {
        m_fStoredValue = trail->m_fStoredValue;
    }
}

int FxTrailEmitter::LoadTypeSettings(FxStream& in) {
    return in.ReadFloat(m_fStoredValue) ? 1 : 0;
}

int FxTrailEmitter::SaveTypeSettings(FxStream& out) {
    out.WriteFloat(m_fStoredValue);
    return 1;
}
