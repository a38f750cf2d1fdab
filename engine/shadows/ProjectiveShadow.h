#pragma once
// One creature's shadow on the terrain, drawn once a frame after the creature: the circle texture at a
// distance, its silhouette seen from above near the player under the best quality, laid onto the
// ground faces under it that the terrain collects into the creature's shadow buffer.

#include "engine/shadows/ModelShadow.h"
#include "engine/shadows/ShadowCaster.h"

// The terrain's side of the shadows, filled by the client's world wiring.
struct ShadowTerrainHooks {
    // Writes the ground faces within radius of centre that face the light into the buffer (locked by
    // the call), with texture coordinates measured from the ground point; their count, -1 on failure.
    // It is also given the shadow's two texture scales and a face-count hint: the creature's previous
    // face count, 64 when it had none.
    int (*collectShadowFaces)(const D3DXVECTOR3& centre, float radius, const D3DXVECTOR3& groundPoint,
                              IDirect3DVertexBuffer8* buffer, const D3DXVECTOR3& light, float scaleX,
                              float scaleZ, int faceHint) = nullptr;
    // Draws count faces of the buffer darkened by the texture under the stage-0 texture transform; given
    // the terrain light value under projective quality, -1 under circle quality.
    HRESULT(*renderShadowTexture)
    (IDirect3DDevice8* device, IDirect3DTexture8* texture, IDirect3DVertexBuffer8* buffer, int count,
     int32_t lightValue) = nullptr;
    // The terrain light value: a grey, 0 at night.
    D3DCOLOR (*lightValue)() = nullptr;
};

void setShadowTerrainHooks(const ShadowTerrainHooks& hooks);

// Vertices of a creature's shadow buffer: 1024 faces.
constexpr UINT kShadowBufferVertices = 3072;

// Where a creature stands: position, heading (radians about y) and uniform scale.
struct ShadowPlacement {
    D3DXVECTOR3 position;
    float heading = 0.0f;
    float scale = 1.0f;
};

// The creature's shadow under g_iShadowQuality: none beyond 50 units of the local player (x-z) or
// under projective quality at night; the projective silhouette nearer than 30 units, else the circle.
// The receiving faces are collected again only when the ground point has moved more than the square
// root of 5 (in x-z, or up or down) since the shadow's buffer was filled.
void renderProjectiveShadow(ShadowCaster& caster, ModelShadow& shadow, const ShadowPlacement& placement);
