#include "engine/shadows/ProjectiveShadow.h"

#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/Frame.h"
#include "engine/shadows/ShadowProjector.h"
#include "engine/shadows/ShadowResources.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kShadowRange = 50.0f;
constexpr float kProjectiveRange = 30.0f;
// The receiving faces are collected again once the ground point moves more than sqrt(5) in x-z, or as
// far up or down (a creature that lands or falls where it stands: the terrain takes only the faces
// within a few units of the ground point's height).
constexpr float kRebuildDistanceSquared = 5.0f;
constexpr float kMinimumRadius = 5.0f;
// The face-count hint of a creature that has collected no faces yet.
constexpr int kFirstFaceHint = 64;
// The light value the shadow pass gets for a circle shadow.
constexpr int32_t kNoLightValue = -1;
constexpr DWORD kReceiverFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kFinalFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

ShadowTerrainHooks g_TerrainHooks;
D3DXMATRIX g_TextureMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

bool succeeded(HRESULT result, const char* tag) {
    if (FAILED(result)) {
        logHResult(result, tag);
        return false;
    }
    return true;
}

// The sun's direction as light 0 holds it; straight down without it.
D3DXVECTOR3 lightDirection(IDirect3DDevice8* device) {
    D3DLIGHT8 light{};
    if (FAILED(device->GetLight(0, &light))) {
        return D3DXVECTOR3(0.0f, -1.0f, 0.0f);
    }
    return D3DXVECTOR3(light.Direction.x, light.Direction.y, light.Direction.z);
}

// Scaled, then turned about y; the position is added to the ground point instead.
D3DXMATRIX shadowWorld(const ShadowPlacement& at) {
    D3DXMATRIX scale;
    D3DXMATRIX turn;
    D3DXMatrixScaling(&scale, at.scale, at.scale, at.scale);
    D3DXMatrixRotationY(&turn, at.heading);
    D3DXMATRIX world;
    D3DXMatrixMultiply(&world, &scale, &turn);
    return world;
}

// The silhouette seen from above, white on black, into the shared render target; the caller's states
// and render target come back afterwards, also when the switch failed.
void drawSilhouette(IDirect3DDevice8* device, ShadowCaster& caster, const D3DXVECTOR3& boxMin,
                    const D3DXVECTOR3& boxMax, const D3DXMATRIX& world) {
    const ShadowResources& r = g_ShadowResources;
    succeeded(device->CaptureStateBlock(r.dwSavedBlock), "RSUC: CSB");
    succeeded(device->ApplyStateBlock(r.dwPassBlock), "RSUC: ASB");
    IDirect3DSurface8* backBuffer = nullptr;
    IDirect3DSurface8* depth = nullptr;
    const bool kept = succeeded(device->GetRenderTarget(&backBuffer), "RSUC: GBB0");
    succeeded(device->GetDepthStencilSurface(&depth), "RSUC: GDSS");
    if (kept && succeeded(device->SetRenderTarget(r.pRenderSurface, r.pDepthSurface), "RSUC: SRT")) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        g_ShadowProjector.FitToBox(boxMin, boxMax, world, true);
        device->SetTransform(D3DTS_WORLD, &world);
        caster.RenderGeometry();
    }
    if (kept) {
        succeeded(device->SetRenderTarget(backBuffer, depth), "RSUC: SRT");
        backBuffer->Release();
    }
    if (depth) {
        depth->Release();
    }
    succeeded(device->ApplyStateBlock(r.dwSavedBlock), "RSUC: ASB");
}

// Collects the faces around the creature into its buffer (made on its first shadow) for the ground
// point and keeps the point and the scales with them.
void collectReceivers(ModelShadow& shadow, const D3DXVECTOR3& position, float radius,
                      const D3DXVECTOR3& ground, float sx, float sz, const D3DXVECTOR3& light) {
    if (!shadow.pVertexBuffer) {
        shadow.pVertexBuffer =
            g_D3DWrapper.createVertexBuffer(kShadowBufferVertices, 0, kReceiverFvf, D3DPOOL_MANAGED);
        if (!shadow.pVertexBuffer) {
            return;
        }
    }
    const int hint = shadow.iFaceCount > 0 ? shadow.iFaceCount : kFirstFaceHint;
    shadow.iFaceCount = g_TerrainHooks.collectShadowFaces(position, radius, ground, shadow.pVertexBuffer,
                                                          light, sx, sz, hint);
    shadow.vGroundPoint = ground;
    shadow.afScale[0] = sx;
    shadow.afScale[1] = sz;
}

} // namespace

void setShadowTerrainHooks(const ShadowTerrainHooks& hooks) {
    g_TerrainHooks = hooks;
}

void renderProjectiveShadow(ShadowCaster& caster, ModelShadow& shadow, const ShadowPlacement& placement) {
    IDirect3DDevice8* device = g_D3DWrapper.m_pDevice;
    const int quality = g_iShadowQuality;
    if (quality == 0 || !device || !g_TerrainHooks.collectShadowFaces ||
        !g_TerrainHooks.renderShadowTexture || !g_TerrainHooks.lightValue || shadow.fSize <= 0.0f) {
        return;
    }
    if (quality == 2 && g_TerrainHooks.lightValue() == 0) {
        return;
    }
    const D3DXVECTOR3 player = localPlayerPosition();
    const float distance = std::hypot(placement.position.x - player.x, placement.position.z - player.z);
    if (!(distance <= kShadowRange)) {
        return;
    }
    // Under projective quality the near creatures take the silhouette, the others the circle.
    const bool projective = quality == 2 && distance < kProjectiveRange;
    IDirect3DTexture8* texture =
        projective ? g_ShadowResources.pRenderTexture : g_ShadowResources.pCircleTexture;
    if (!texture) {
        return;
    }
    D3DXVECTOR3 boxMin;
    D3DXVECTOR3 boxMax;
    caster.GetBoundsWithAttachments(boxMin, boxMax);
    g_ShadowProjector.viewScale = shadow.fSize;
    const D3DXMATRIX world = shadowWorld(placement);
    if (projective) {
        drawSilhouette(device, caster, boxMin, boxMax, world);
    } else {
        g_ShadowProjector.FitToBox(boxMin, boxMax, world, false);
    }
    const D3DXVECTOR3 centre = (boxMin + boxMax) * 0.5f;
    D3DXVECTOR3 ground;
    D3DXVec3TransformCoord(&ground, &centre, &world);
    ground += placement.position;
    const float width = g_ShadowProjector.boundsSize.x * shadow.fSize;
    const float depth = g_ShadowProjector.boundsSize.z * shadow.fSize;
    if (projective && !(width > 0.0f && depth > 0.0f)) {
        return; // a flat or empty box casts nothing
    }
    const float sx = projective ? 1.0f / width : 1.0f / shadow.fSize;
    const float sz = projective ? 1.0f / depth : 1.0f / shadow.fSize;
    const float radius = std::max({width, depth, kMinimumRadius});
    const float dx = ground.x - shadow.vGroundPoint.x;
    const float dy = ground.y - shadow.vGroundPoint.y;
    const float dz = ground.z - shadow.vGroundPoint.z;
    if (!shadow.pVertexBuffer || dx * dx + dz * dz > kRebuildDistanceSquared ||
        dy * dy > kRebuildDistanceSquared) {
        collectReceivers(shadow, placement.position, radius, ground, sx, sz, lightDirection(device));
    }
    if (shadow.pVertexBuffer && shadow.iFaceCount > 0) {
        g_TextureMatrix._11 = sx;
        g_TextureMatrix._22 = sz;
        g_TextureMatrix._31 = (shadow.vGroundPoint.x - ground.x) * sx + 0.5f;
        g_TextureMatrix._32 = 0.5f - (shadow.vGroundPoint.z - ground.z) * sz;
        device->SetTransform(D3DTS_WORLD, &g_matIdentity);
        device->SetTransform(D3DTS_TEXTURE0, &g_TextureMatrix);
        const int32_t light =
            quality == 2 ? static_cast<int32_t>(g_TerrainHooks.lightValue()) : kNoLightValue;
        g_TerrainHooks.renderShadowTexture(device, texture, shadow.pVertexBuffer, shadow.iFaceCount, light);
    }
    succeeded(device->SetVertexShader(kFinalFvf), "RSUC: SVSdynvert");
}
