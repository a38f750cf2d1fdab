/*
 * Spawns sparks with the emitter's velocity and acceleration and draws them as streaks worked out
 * afresh at every draw from the particle's current position and velocity. DrawExtra has
 * StreakCorners fill eight world space corners, then draws them as two separate strips. The two
 * range fields set the streak's length here: a maximum of zero selects a fixed length taken from
 * the minimum, and another maximum makes the length follow the speed.
 */
#include "fx/FxEmitter15.h"

#include "fx/FxStream.h"

#include <cmath>

FxEmitter15::FxEmitter15(FxManager* manager) : FxEmitter(manager) {
    m_iTypeId = kTypeId;
    m_fWidthFactor = 5.0f;
    m_fHeightFactor = 20.0f;
    m_fParticleSize = 1.0f;
    m_vPosition = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    m_dwColor = 0x00FFFFFF;
    m_dwOrientationFlags = FX_ORIENT_EYE_AND_VELOCITY;
    m_vVelocity = D3DXVECTOR3(0.0f, 10.0f, 10.0f);
    m_vAcceleration = D3DXVECTOR3(0.0f, -9.8f, 0.0f);
    m_fParticleLifetime = 10.0f;
    m_iParticlesPerEmission = 0;
    m_iEmissionInterval = 1;
    m_iSourceBlend = D3DBLEND_ONE;
    m_iDestinationBlend = D3DBLEND_ONE;
    m_iDrawShape = FX_SHAPE_TYPE;
    m_bWorldSpaceVertices = 1;
    m_iAlphaMode = 3;
    m_bDepthWriteWhenBlending = 0;
    m_iSizeMode = 0;
}

void FxEmitter15::EmitParticle() {
    // A particle the thinning refuses is replaced once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto* particle = new FxParticle;
        GetSpawnPoint(&particle->m_vPosition);
        particle->m_vVelocity = m_vVelocity;
        particle->m_vAcceleration = m_vAcceleration;
        particle->m_fLife = particle->m_fLifetime = m_fParticleLifetime;
        if (AddParticle(particle) != nullptr) {
            return;
        }
    }
}

void FxEmitter15::StreakCorners(const FxParticle& particle, float size, D3DCOLOR colour,
                                FxVertex (&corners)[8]) const {
    const D3DXVECTOR3& p = particle.m_vPosition;
    const D3DXVECTOR3& v = particle.m_vVelocity;
    D3DXVECTOR3 d;
    // For a time step below 1 this points against the motion, for example -0.9 * v at 0.1. The
    // normalizing that follows leaves just the direction.
    const D3DXVECTOR3 backwards = (m_fTimeStep - 1.0f) * v;
    D3DXVec3Normalize(&d, &backwards);
    D3DXVECTOR3 end;
    if (m_fRangeMaximum == 0.0f) {
        D3DXVECTOR3 along;
        D3DXVec3Normalize(&along, &v);
        end = p + m_fRangeMinimum * along;
    } else {
        // At size 1, time step 0.1 and speed 14 the streak is 1 * 0.1 * 10 * 14 = 14 units long.
        end = p + size * m_fTimeStep * 10.0f * v;
    }
    // Straight up or down there is no horizontal part to turn: the first quad then lies along x.
    const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
    // This is the horizontal part of d given a quarter turn and brought to length size, so it is
    // perpendicular to d. For d = (0.6, 0.8, 0) it gives (0, 0, -size).
    const D3DXVECTOR3 first = horizontal > 0.0f ? size * D3DXVECTOR3(d.z, 0.0f, -d.x) / horizontal
                                                : size * D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    const D3DXVECTOR3 q = d + first;
    D3DXVECTOR3 cross, second;
    // Adding d to the first width does not change the cross product with d, so the result is
    // perpendicular to both d and the first width. That sets the second quad at a right angle to
    // the first.
    D3DXVec3Cross(&cross, &d, &q);
    D3DXVec3Normalize(&second, &cross);
    second *= size;
    // Texture coordinates of the corners P + w, P - w, E + w, E - w: for a streak of fixed length, and
    // for one that grows with the speed.
    constexpr float kFixed[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
    constexpr float kScaled[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    const auto& uv = m_fRangeMaximum == 0.0f ? kFixed : kScaled;
    const D3DXVECTOR3 widths[2] = {first, second};
    for (int quad = 0; quad < 2; ++quad) {
        const D3DXVECTOR3& w = widths[quad];
        // The order zigzags between the two sides, as a strip needs for its two triangles to cover
        // the quad.
        const D3DXVECTOR3 points[4] = {p + w, p - w, end + w, end - w};
        for (int i = 0; i < 4; ++i) {
            corners[quad * 4 + i] =
                FxVertex{points[i].x, points[i].y, points[i].z, colour, uv[i][0], uv[i][1]};
        }
    }
}

void FxEmitter15::DrawExtra(IDirect3DDevice8* device, FxParticle* particle, float size, float, float,
                            D3DCOLOR colour) {
    // One buffer serves all draws of this type. DrawPrimitiveUP has finished with the memory when
    // it returns, so the next particle may overwrite it, but two threads must not draw at once.
    static FxVertex corners[8];
    StreakCorners(*particle, size, colour, corners);
    device->SetVertexShader(FX_VERTEX_FVF);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, sizeof(FxVertex));
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners + 4, sizeof(FxVertex));
}

int FxEmitter15::LoadTypeSettings(FxStream& in) {
    // Read into a local first, so a failed read leaves the present burst count in place.
    int32_t burst = 0;
    if (!in.ReadInt32(burst)) {
        return 0;
    }
    m_iBurstCount = burst;
    return 1;
}

int FxEmitter15::SaveTypeSettings(FxStream& out) {
    out.WriteInt32(m_iBurstCount);
    return 1;
}
