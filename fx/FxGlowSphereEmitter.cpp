/*
 * Draws a glowing band by reshaping a sphere mesh at each render. Two copies of the mesh are kept:
 * the template stays as loaded, and shapeBand computes the drawn copy's vertices from it, so the
 * distortion does not build up from frame to frame. The drawn sphere's elapsed time sets the
 * band's height, and render stops the emitter once that passes pi/2.
 */
#include "fx/FxGlowSphereEmitter.h"

#include "fx/FxManager.h"
#include "fx/FxPrimitive.h"
#include "fx/FxSettings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr char kSphereMesh[] = "geosphere.vtf";

DWORD blendChannel(float s, D3DCOLOR colour, int shift) {
    const float channel = static_cast<float>((colour >> shift) & 0xFF);
    return static_cast<DWORD>(s * 255.0f + (1.0f - s) * channel) << shift;
}

} // namespace

FxGlowSphereEmitter::FxGlowSphereEmitter(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_bOwnRender = 1;
    m_iSourceBlend = D3DBLEND_SRCALPHA;
    m_iDestinationBlend = D3DBLEND_INVSRCALPHA;
    fxCopyName(m_szTextureName, "star.tga");
    m_dwColor = 0x0018324A;
    m_fParticleSize = 0.1f;
    m_fWidthFactor = 0.8f;
    m_fHeightFactor = 1.0f;
}

FxGlowSphereEmitter::~FxGlowSphereEmitter() {
    delete m_pSphere;
    delete m_pTemplate;
}

void FxGlowSphereEmitter::takeManagerDevice() {
    if (m_pManager != nullptr) {
        m_pDevice = m_pManager->Device();
    }
}

// Overwrites both pointers, so callers first check that m_pSphere is null. Without a device both
// stay null.
void FxGlowSphereEmitter::createSpheres() {
    if (m_pDevice == nullptr) {
        return;
    }
    m_pTemplate = new FxPrimitive(m_pDevice);
    m_pTemplate->loadMesh(kSphereMesh);
    m_pSphere = new FxTimedMesh(m_pDevice);
    m_pSphere->loadMesh(kSphereMesh);
    m_pSphere->setTextureByName(m_szTextureName);
    // The sphere is drawn whole, even where its alpha is 0; with depth writes those parts would
    // hide what is drawn behind them later.
    m_pSphere->m_bDepthWrite = 0;
}

void FxGlowSphereEmitter::setTexture(const char* name) {
    if (!g_bFxTextureLoad) {
        return;
    }
    // Copied before the branch, since createSpheres reads the name from the member.
    fxCopyName(m_szTextureName, name);
    takeManagerDevice();
    if (m_pSphere != nullptr) {
        m_pSphere->setTextureByName(m_szTextureName);
    } else {
        createSpheres();
    }
}

int FxGlowSphereEmitter::Start() {
    const int started = FxEmitter::Start();
    takeManagerDevice();
    if (m_pSphere == nullptr) {
        createSpheres();
    }
    if (m_pSphere != nullptr) {
        m_pSphere->m_bStarted = 0;
    }
    return started;
}

// With a time step of 0.1, 1000 ms give d = 1, and the band ends after about 1571 ms.
float FxGlowSphereEmitter::BandHeight() const {
    return m_pSphere != nullptr ? static_cast<float>(m_pSphere->m_iElapsed) * m_fTimeStep * 0.01f : 0.0f;
}

void FxGlowSphereEmitter::shapeBand(float d) {
    const FxVertex* unit = m_pTemplate->lock();
    FxVertex* drawn = m_pSphere->lock();
    const int count = std::min(m_pTemplate->m_iVertexCount, m_pSphere->m_iVertexCount);
    if (unit != nullptr && drawn != nullptr) {
        const float pi = std::numbers::pi_v<float>;
        for (int i = 0; i < count; ++i) {
            const FxVertex& p = unit[i];
            const float s = (p.y + 1.0f) / 2.0f;
            // The peak lies at s = pi/4 + 0.5 - d: at s = 1 when d is about 0.285, at s = 0 when d
            // is about 1.285. Negative sines are cut to 0, as the fourth power would turn them
            // into a second band.
            const float h = std::fmax(0.0f, std::sin(pi * (s + d - pi / 4.0f)));
            const float m = h * h * h * h;
            // With the constructor's sizes the radius is 0.8 outside the band and 0.9 at its peak.
            const float radius = m * m_fParticleSize + m_fWidthFactor;
            drawn[i].x = radius * p.x;
            drawn[i].y = (p.y + 1.0f) * m_fHeightFactor - 0.01f;
            drawn[i].z = radius * p.z;
            const auto alpha = static_cast<DWORD>(std::fmin(255.0f, m * 255.0f));
            drawn[i].colour = alpha << 24 | blendChannel(s, m_dwColor, 16) | blendChannel(s, m_dwColor, 8) |
                              blendChannel(s, m_dwColor, 0);
        }
    }
    m_pSphere->unlock();
    m_pTemplate->unlock();
}

void FxGlowSphereEmitter::render() {
    takeManagerDevice();
    if (m_pDevice == nullptr || !m_bStarted) {
        return;
    }
    if (m_pSphere == nullptr) {
        createSpheres();
    }
    // Comes before BandHeight, which reads the sphere's elapsed time.
    m_pSphere->update();
    m_pSphere->m_vTranslationOffset = m_vPosition;
    m_pSphere->m_iSourceBlend = m_iSourceBlend;
    m_pSphere->m_iDestinationBlend = m_iDestinationBlend;
    const float d = BandHeight();
    if (d > std::numbers::pi_v<float> / 2.0f) {
        stop();
        return;
    }
    shapeBand(d);
    // One pass per winding, so both the inside and the outside of the sphere show.
    for (DWORD cull : {D3DCULL_CCW, D3DCULL_CW}) {
        m_pSphere->m_dwCullMode = cull;
        m_pSphere->draw();
    }
}
