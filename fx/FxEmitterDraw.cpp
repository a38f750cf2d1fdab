// The drawing side of FxEmitter: one particle's colour, size and world transform from the part of its
// life that remains, drawn as one of the shared shapes; and the emitter's own drawing pass.

#include "engine/Frame.h"
#include "fx/FxEmitter.h"
#include "fx/FxManager.h"
#include "fx/FxMath.h"
#include "fx/FxMesh.h"
#include "fx/FxShapes.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace {

// A colour or alpha byte: truncated, held to 0 to 255 (a value outside, or not a number, cannot be
// packed into its byte).
DWORD colourByte(float value) {
    if (!(value > 0.0f)) {
        return 0;
    }
    return value >= 255.0f ? 255u : static_cast<DWORD>(value);
}

// t is the share of life left, 1 at birth and 0 at death; f is the global fade brightness. Mode 1
// fades out over the life, mode 2 fades in.
float fadedAlpha(int mode, float f, float t) {
    switch (mode) {
    case 1:
        return f * t * 255.0f;
    case 2:
        return (1.0f - t) * f * 255.0f;
    case 3:
        // Here f shifts the peak instead of scaling it. With f at 1 the alpha is 0 at both ends
        // and 255 at half life; with f at 0.5 the product f * t reaches 0.5 only at birth, so the
        // alpha falls from 255 to 0.
        return (1.0f - 2.0f * std::fabs(f * t - 0.5f)) * 255.0f;
    case 5:
        return f * t * t * t * t * 255.0f;
    case 6:
        // f sets how deep both ends dip, while the middle stays at 255: with f at 0.5 birth and
        // death give 127.5.
        return (1.0f - f * (2.0f * t - 1.0f) * (2.0f * t - 1.0f)) * 255.0f;
    default:
        return f * 255.0f;
    }
}

// Factor for the red, green and blue bytes. The mode numbers follow fadedAlpha, but mode 5 has no
// case here and yields plain f, and mode 3 peaks at half life for any f.
float colourFactor(int mode, float f, float t) {
    switch (mode) {
    case 1:
        return f * t;
    case 2:
        return (1.0f - t) * f;
    case 3:
        return (1.0f - 2.0f * std::fabs(t - 0.5f)) * f;
    case 6:
        return 1.0f - f * (2.0f * t - 1.0f) * (2.0f * t - 1.0f);
    default:
        return f;
    }
}

float sizeFor(int mode, float size, float growth, float f, float t) {
    switch (mode) {
    case 1:
        return size * (1.0f - t);
    case 2:
        return size * t;
    case 3:
        return size * (1.0f - 2.0f * std::fabs(t - 0.5f));
    case 4:
        // Grows with age: size 2 and growth 4 give 2 at birth and 2 * 5 = 10 at death.
        return size * ((1.0f - t) * growth + 1.0f);
    case 6: {
        const float d = 2.0f * t - 1.0f;
        // The fourth power keeps the size nearly full for most of the life: with f at 1, t = 0.75
        // gives d = 0.5 and still 15/16 of the size, and only the ends shrink to 0.
        return size * (1.0f - f * d * d * d * d);
    }
    default:
        return size;
    }
}

D3DXMATRIX rotationX(float angle) {
    D3DXMATRIX m;
    D3DXMatrixRotationX(&m, angle);
    return m;
}

D3DXMATRIX rotationY(float angle) {
    D3DXMATRIX m;
    D3DXMatrixRotationY(&m, angle);
    return m;
}

D3DXMATRIX rotationZ(float angle) {
    D3DXMATRIX m;
    D3DXMatrixRotationZ(&m, angle);
    return m;
}

// The factors multiplied left to right (the left one applies first to a row vector).
D3DXMATRIX product(std::initializer_list<D3DXMATRIX> factors) {
    // Needs at least one factor, since the first is read before the end is tested.
    auto it = factors.begin();
    D3DXMATRIX result = *it;
    for (++it; it != factors.end(); ++it) {
        D3DXMatrixMultiply(&result, &result, &*it);
    }
    return result;
}

// The particle's orientation (without its translation) from the emitter's orientation flags.
D3DXMATRIX particleOrientation(const FxEmitter& e, const FxParticle& p) {
    const DWORD flags = e.m_dwOrientationFlags;
    const D3DXVECTOR3& v = p.m_vVelocity;
    // This flag wins over the others: the rolls, the velocity turn and the lying turn are skipped
    // when it is set.
    if (flags & FX_ORIENT_EYE_AND_VELOCITY) {
        const D3DXVECTOR3 d = e.m_pEye != nullptr ? p.m_vPosition - *e.m_pEye : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return product({e.m_matFacing, rotationY(fxAtanRatio(d.x, d.z)), rotationX(fxAtanRatio(v.z, v.y)),
                        rotationZ(-fxAtanRatio(v.x, v.y))});
    }
    // Rx Ry Rz F with only the rolls whose bits are set (the others are identities).
    D3DXMATRIX roll = e.m_matFacing;
    // Each roll is put on the left of what is there, so adding Z, then Y, then X gives the product
    // above, with X turning the vertices first.
    if (flags & FX_ORIENT_ROLL_Z) {
        roll = product({rotationZ(p.m_vRotation.z), roll});
    }
    if (flags & FX_ORIENT_ROLL_Y) {
        roll = product({rotationY(p.m_vRotation.y), roll});
    }
    if (flags & FX_ORIENT_ROLL_X) {
        roll = product({rotationX(p.m_vRotation.x), roll});
    }
    // Tested before the lying flag, so an emitter with both flags is turned onto its velocity.
    if (flags & FX_ORIENT_VELOCITY) {
        const float sign = v.z <= 0.0f ? 1.0f : -1.0f;
        const float r = std::sqrt(v.x * v.x + v.z * v.z);
        return product({roll, rotationX(sign * fxAtanRatio(v.y, r)), rotationY(fxAtanRatio(v.x, v.z))});
    }
    if (flags & FX_ORIENT_LYING) {
        return product({roll, rotationX(std::numbers::pi_v<float> / 2.0f)});
    }
    return roll;
}

} // namespace

void FxEmitter::applyBlendStates(IDirect3DDevice8* device) {
    device->SetRenderState(D3DRS_SRCBLEND, static_cast<DWORD>(m_iSourceBlend));
    device->SetRenderState(D3DRS_DESTBLEND, static_cast<DWORD>(m_iDestinationBlend));
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, static_cast<DWORD>(m_bAlphaBlending));
    // Without blending, depth is written whatever the flag says; the flag counts only for blended
    // particles.
    device->SetRenderState(D3DRS_ZWRITEENABLE,
                           m_bAlphaBlending ? static_cast<DWORD>(m_bDepthWriteWhenBlending) : 1u);
    device->SetTexture(0, m_pTexture);
}

int FxEmitter::drawParticles(FxParticle* particle) {
    // Returns 0 only when there is no particle or no device. A disabled emitter returns 1 and
    // leaves the device states alone.
    if (particle == nullptr || m_pDevice == nullptr) {
        return 0;
    }
    if (!m_bEnabled) {
        return 1;
    }
    IDirect3DDevice8* device = m_pDevice;
    applyBlendStates(device);

    const float width = m_fWidthFactor * 0.1f;
    const float height = m_fHeightFactor * 0.1f;
    const float f = g_DeathFade.brightness;
    const float t = particle->m_fLife * particle->m_fInverseLifetime;
    const float k = colourFactor(m_iColorMode, f, t);
    const D3DCOLOR c = particle->m_dwColor;
    // The alpha byte comes from the alpha mode alone; the top byte of the particle's own colour is
    // not used. The colour factor k touches only red, green and blue.
    const D3DCOLOR colour = colourByte(fadedAlpha(m_iAlphaMode, f, t)) << 24 |
                            colourByte(static_cast<float>((c >> 16) & 0xFF) * k) << 16 |
                            colourByte(static_cast<float>((c >> 8) & 0xFF) * k) << 8 |
                            colourByte(static_cast<float>(c & 0xFF) * k);
    // The same scale of 0.1 as for width and height: a size of 10 in mode 0 gives 1.
    const float halfSize = sizeFor(m_iSizeMode, particle->m_fSize, m_fSizeGrowth, f, t) * 0.1f;

    D3DXMATRIX world = particleOrientation(*this, *particle);
    // The translation is written into the finished rotation, so the position itself is not turned.
    world._41 = particle->m_vPosition.x;
    world._42 = particle->m_vPosition.y;
    world._43 = particle->m_vPosition.z;
    if (m_bWorldSpaceVertices) {
        // Drops both the orientation and the position, because the vertices already carry them.
        // The two multiplications below still apply.
        D3DXMatrixIdentity(&world);
    }
    if (m_pManager != nullptr && m_pManager->m_pWorldMatrix != nullptr) {
        // As the left factor, the manager's matrix acts on the vertices before the particle's
        // orientation and position do. The particle's kept matrix, multiplied in last, acts before
        // both.
        D3DXMatrixMultiply(&world, m_pManager->m_pWorldMatrix, &world);
    }
    if (particle->m_bKeepMatrix) {
        D3DXMatrixMultiply(&world, &particle->m_matTransform, &world);
    }
    device->SetTransform(D3DTS_WORLD, &world);

    switch (m_iDrawShape) {
    case FX_SHAPE_SQUARE:
        FxDrawSquare(device, halfSize, colour);
        break;
    case FX_SHAPE_STANDING_QUAD:
        FxDrawStandingQuad(device, width, height, colour);
        break;
    case FX_SHAPE_POINT:
        FxDrawPoint(device, colour);
        break;
    case FX_SHAPE_TYPE:
        DrawExtra(device, particle, halfSize, width, height, colour);
        break;
    default:
        break;
    }
    return 1;
}

// Draws two triangles for each live particle in one call. The method itself names no vertex
// stream, so the right one has to be bound before the draw.
void FxEmitter::render() {
    if (m_pDevice == nullptr) {
        return;
    }
    IDirect3DDevice8* device = m_pDevice;
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    fxSetModulatedStage(device);
    applyBlendStates(device);
    device->SetVertexShader(FX_VERTEX_FVF);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The vertices must already be in world space, since nothing moves them here.
    device->SetTransform(D3DTS_WORLD, &identity);
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(2 * m_iLiveParticles));
}

void FxEmitter::DrawMesh() {
    if (m_pMesh == nullptr || m_pMesh->m_pPrimitive == nullptr) {
        return;
    }
    // Turned about the axis across the last move; an emitter that did not move (or moved straight up
    // or down) has no such axis and is not turned.
    const D3DXVECTOR3 move = m_vPreviousPosition - m_vPosition;
    D3DXVECTOR3 direction(0.0f, 0.0f, 0.0f);
    // A zero move would have no direction to normalize; it keeps the zero vector.
    if (D3DXVec3Length(&move) > 0.0f) {
        D3DXVec3Normalize(&direction, &move);
    }
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 axis;
    // The move's length does not matter here, since D3DXMatrixRotationAxis normalizes the axis;
    // only a zero axis has to be kept out.
    D3DXVec3Cross(&axis, &move, &up);
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    if (D3DXVec3Length(&axis) > 0.0f) {
        // The vertical part of the unit direction is added as radians: a level move turns by pi/2.
        // The direction points back to the previous position, so a falling emitter turns by more
        // and a rising one by less.
        D3DXMatrixRotationAxis(&world, &axis, direction.y + std::numbers::pi_v<float> / 2.0f);
    }
    world._41 = m_vPosition.x;
    world._42 = m_vPosition.y;
    world._43 = m_vPosition.z;
    FxPrimitive* primitive = m_pMesh->m_pPrimitive;
    primitive->m_matWorld = world;
    primitive->useTexture(m_pMesh->m_pTexture);
    primitive->draw();
}
