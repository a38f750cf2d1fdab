/*
 * A bolt starts as a fresh band record whose chain of points is filled by splitting the stretch
 * between its ends again and again, each split bent by random angles. The band then travels as
 * owned data of a new particle, its strips are built once that particle is accepted, and drawing
 * works from the particle's band alone. The splitting writes through m_pChain, which strike sets
 * for one bolt and clears afterwards, so subdivide needs that pointer in place before it runs.
 */
#include "fx/FxEmitter12.h"

#include "fx/FxEmission.h"
#include "fx/FxRandom.h"
#include "platform/sys/SysClock.h"

#include <cmath>
#include <numbers>

FxEmitter12::FxEmitter12(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_bDepthWriteWhenBlending = 0;
    m_fSpeed = 0.0f;
    m_fAccelerationMagnitude = 0.0f;
    m_iParticlesPerEmission = 0;
    m_dwOrientationFlags = 0;
    m_iDrawShape = FX_SHAPE_TYPE;
    m_bWorldSpaceVertices = 1;
    m_bAging = 1;
    m_fTimeStep = 0.1f;
    m_fGroundHeight = -10.0f;
    m_iSourceBlend = D3DBLEND_ONE;
    m_iDestinationBlend = D3DBLEND_ONE;
    m_iAlphaMode = 1;
    m_iColorMode = 1;
}

D3DXVECTOR3 FxEmitter12::bendAngles(const D3DXVECTOR3& stretch) {
    float angles[3];
    if (m_iMode == 1) {
        // Uniform in [-L, L]: a short stretch bends more than a long one.
        const float length = D3DXVec3Length(&stretch);
        // A stretch of length zero gets no bend instead of a division by zero. With amplitude 0.1,
        // a stretch of length 2 bends by up to 0.05 and one of length 0.5 by up to 0.2.
        const float limit = length > 0.0f ? m_fMode1Amplitude / length : 0.0f;
        for (float& angle : angles) {
            angle = (2.0f * fxUniform() - 1.0f) * limit;
        }
    } else {
        for (float& angle : angles) {
            // The remainder minus 50 runs from -50 to 49, so with unit 0.01 and scale 1 the angle
            // lies between -0.5 and 0.49.
            angle = static_cast<float>(crtRand() % 100 - 50) * m_fAngleUnit * m_fAngleScale;
        }
    }
    // Turned by (Rx(second) Ry(third)) Rz(first).
    return D3DXVECTOR3(angles[1], angles[2], angles[0]);
}

int FxEmitter12::subdivide(const D3DXVECTOR3& a, const D3DXVECTOR3& b, int depth, int index) {
    if (depth == 0) {
        m_pChain[index] = a;
        return index;
    }
    const D3DXVECTOR3 stretch = b - a;
    const D3DXVECTOR3 middle = fxRotateXYZ(stretch * m_fSplitRatio, bendAngles(stretch));
    const D3DXVECTOR3 p = a + middle;
    // The first part returns its last index, so the second goes on right behind it. A leaf writes
    // its start point and not its end: depth 4 from index 0 fills 0 to 15.
    const int last = subdivide(a, p, depth - 1, index);
    return subdivide(p, b, depth - 1, last + 1);
}

void FxEmitter12::strike(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    auto* band = new FxBandRecord;
    band->start = a;
    band->end = b;
    m_pChain = band->chain;
    subdivide(a, b, 4, 0);
    // The split leaves the final point unwritten, so the end is put in by hand. A change of the
    // depth has to go with a change of FX_BAND_POINTS.
    band->chain[FX_BAND_POINTS - 1] = b;
    m_pChain = nullptr;
    auto* particle = new FxParticle;
    particle->m_fLife = particle->m_fLifetime = m_fParticleLifetime;
    particle->SetOwnedUserData(band);
    if (AddParticle(particle) != nullptr) {
        fxBuildBandStrips(*band, m_fParticleSize, FxBandTexture::Lightning);
    }
}

void FxEmitter12::EmitParticle() {
    if (m_iMode == 0 || m_iMode == 1) {
        strike(m_vPosition, m_vTargetPoint);
        return;
    }
    const float pi = std::numbers::pi_v<float>;
    const float theta = fxUniform() * pi;
    // The y part is sin(theta) * sin(phi) and theta stays within half a turn, so stopping phi at
    // pi in mode 3 keeps y from going negative.
    const float phi = fxUniform() * (m_iMode == 3 ? pi : 2.0f * pi);
    const D3DXVECTOR3 d(std::cos(theta) * std::sin(phi), std::sin(theta) * std::sin(phi), std::cos(phi));
    strike(m_vPosition + d * m_fRangeMinimum, m_vPosition + d * m_fRangeMaximum);
}

void FxEmitter12::Tick() {
    m_fAge += m_fTimeStep;
    for (int i = 0; EmitsAnother(i); ++i) {
        EmitParticle();
    }
    m_dwLastTickTime = timeGetTime();
    ++m_iTickCounter;
}

// Strikes at the target in modes 2 and 3 as well; the mode still picks the bend formula.
void FxEmitter12::Action(int) {
    strike(m_vPosition, m_vTargetPoint);
}

void FxEmitter12::DrawExtra(IDirect3DDevice8* device, FxParticle* particle, float, float, float,
                            D3DCOLOR colour) {
    if (particle->m_pUserData != nullptr) {
        fxDrawBand(device, *static_cast<FxBandRecord*>(particle->m_pUserData), colour);
    }
}

void FxEmitter12::CopyTypeSettings(FxEmitter* other) {
    auto* lightning = dynamic_cast<FxEmitter12*>(other);
    if (lightning == nullptr) {
        return;
    }
    m_iMode = lightning->m_iMode;
    m_fSplitRatio = lightning->m_fSplitRatio;
    m_fAngleScale = lightning->m_fAngleScale;
    m_fMode1Amplitude = lightning->m_fMode1Amplitude;
    m_fAngleUnit = lightning->m_fAngleUnit;
}
