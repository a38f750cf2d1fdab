#pragma once
// The terrain library's two shadow passes over ground faces (36-byte vertices with position, normal,
// colour and one coordinate pair): the shadow texture darkens the ground by one minus its colour; the
// blob texture is blended over it, faded by the texture factor's alpha. Each pass keeps its states in
// an apply block and a save block that restores the caller's states.

#include "platform/d3d8/d3d8.h"

extern DWORD g_dwShadowApplyBlock;
extern DWORD g_dwShadowSaveBlock;
extern DWORD g_dwBlobApplyBlock;
extern DWORD g_dwBlobSaveBlock;

// The render states of a texture laid over the ground and blended by its alpha (the blob pass, the
// selection marker): depth tested without depth writes, unlit, without fog, solid, depth bias 3, vertices
// of the raised faces.
void setGroundDecalStates(IDirect3DDevice8* device);

// Records the shadow pair, then the blob pair (at start-up and after a device restore).
void createShadowStateBlocks(IDirect3DDevice8* device);
// Deletes the four blocks that exist (at device release).
void releaseShadowStateBlocks(IDirect3DDevice8* device);

// Draws count faces of the buffer with the shadow texture; nothing for a null device, texture or
// buffer or a negative count. The draw's result. The shadow gives the terrain light value (-1 for a
// circle shadow); the receivers already carry it as their colour, so the pass does not read it.
HRESULT renderShadowTexture(IDirect3DDevice8* device, IDirect3DTexture8* texture,
                            IDirect3DVertexBuffer8* buffer, int count, int32_t lightValue);
// Draws count faces (at least 1) with the blob texture spread over size units around the coordinates'
// origin and the texture factor whose alpha fades it. The draw's result.
HRESULT renderBlobTexture(IDirect3DDevice8* device, IDirect3DTexture8* texture,
                          IDirect3DVertexBuffer8* buffer, int count, float size, D3DCOLOR factor);
