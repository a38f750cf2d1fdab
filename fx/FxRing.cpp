/*
 * Builds ring strips and fades them by rewriting their vertex colours. In a pair only the first
 * ring's timer runs: setFading restarts it, update turns its elapsed time into one factor for both
 * rings, and draw adds them to the picture. A new position takes effect at the next orient, which
 * writes it into the matrix.
 */
#include "fx/FxRing.h"

#include "fx/FxEmission.h"

#include <cmath>
#include <numbers>

namespace {

// Alpha comes out as 0 and fractions are cut: 0xFF804020 at 0.5 gives 0x00402010. The clamp keeps
// a channel from spilling into its neighbour.
D3DCOLOR scaledColour(D3DCOLOR colour, float factor) {
    auto channel = [&](int shift) {
        const float value = static_cast<float>((colour >> shift) & 0xFF) * factor;
        const DWORD byte = value > 0.0f ? (value >= 255.0f ? 255u : static_cast<DWORD>(value)) : 0u;
        return byte << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

} // namespace

FxRing::FxRing(IDirect3DDevice8* device) : FxTimedMesh(device) {
    m_dwCullMode = D3DCULL_CW;
    m_bKeepWorld = 1;
}

// The last vertex pair repeats the first angle to close the ring: 4 segments make 8 triangles and
// 10 vertices, columns 0 to 4 a quarter turn apart. With 0 segments create fails, so the division
// is not reached.
void FxRing::build(const D3DXVECTOR3& inner, const D3DXVECTOR3& outer, int segments) {
    if (FAILED(create(2 * segments, D3DPT_TRIANGLESTRIP))) {
        return;
    }
    FxVertex* vertices = lock();
    if (vertices == nullptr) {
        return;
    }
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(segments);
    for (int k = 0; k < m_iVertexCount; ++k) {
        const int column = k / 2;
        const float a = step * static_cast<float>(column);
        const float v = column % 2 == 0 ? 1.0f : 0.0f;
        if (k % 2 == 1) {
            vertices[k] = FxVertex{inner.x * std::sin(a), inner.y, inner.z * std::cos(a), m_dwColor, 1.0f, v};
        } else {
            vertices[k] =
                FxVertex{outer.x * std::sin(a), outer.y, outer.z * std::cos(a), m_dwEdgeAlpha << 24, 1.0f, v};
        }
    }
    unlock();
}

void FxRing::applyFade() {
    // The result replaces the ring's own colour, so repeated calls compound: 0xFF at 0.5 becomes
    // 0x7F, then 0x3F. FxRingPair::update therefore hands over the full colour before each call.
    m_dwColor = scaledColour(m_dwColor, m_fFadeFactor);
    FxVertex* vertices = lock();
    if (vertices == nullptr) {
        return;
    }
    for (int k = 0; k < m_iVertexCount; ++k) {
        vertices[k].colour = k % 2 == 1 ? (0xFF000000 | m_dwColor) : m_dwEdgeAlpha << 24;
    }
    unlock();
}

FxRingPair::FxRingPair(IDirect3DDevice8* device) : m_First(device), m_Second(device) {
    D3DXMatrixIdentity(&m_matRotation);
}

void FxRingPair::build(const D3DXVECTOR3& inner, const D3DXVECTOR3& outer, int segments) {
    m_First.build(inner, outer, segments);
    m_Second.build(inner, D3DXVECTOR3(outer.x, outer.y - 0.1f, outer.z), segments);
    m_First.m_dwCullMode = D3DCULL_CCW;
    m_Second.m_dwCullMode = D3DCULL_CW;
}

void FxRingPair::orient(const D3DXVECTOR3& direction) {
    m_matRotation = fxTurnYOnto(direction);
    m_matRotation._41 = m_vPosition.x;
    m_matRotation._42 = m_vPosition.y;
    m_matRotation._43 = m_vPosition.z;
}

// With a duration of 2 seconds, 500 ms in gives 0.25 when fading in and 0.75 when fading out. Past
// the end a fade-in holds at 1 and keeps returning 1.
int FxRingPair::update() {
    m_First.update();
    const float t = static_cast<float>(m_First.m_iElapsed);
    const float total = m_fDuration * 1000.0f;
    float a = 1.0f;
    if (t > total) {
        if (!m_bFadingIn) {
            return 0;
        }
    } else {
        a = t / total;
        if (!m_bFadingIn) {
            a = 1.0f - a;
        }
    }
    for (FxRing* ring : {&m_First, &m_Second}) {
        ring->m_fFadeFactor = a;
        ring->m_dwColor = m_dwColor;
    }
    m_First.m_dwEdgeAlpha = m_dwEdgeAlpha;
    m_First.applyFade();
    m_Second.applyFade();
    return 1;
}

void FxRingPair::draw() {
    for (FxRing* ring : {&m_Second, &m_First}) {
        ring->m_bDepthWrite = 0;
        // Additive blending makes a ring faded to black invisible, which is why the fade scales
        // colour and not alpha.
        ring->m_iSourceBlend = D3DBLEND_ONE;
        ring->m_iDestinationBlend = D3DBLEND_ONE;
        // The rings draw with the device's current world transform, so it has to be set right
        // before each draw.
        ring->setWorld(m_matRotation);
        ring->draw();
    }
}

void FxRingPair::setFading(bool in) {
    m_bFadingIn = in ? 1 : 0;
    m_First.reset();
}
