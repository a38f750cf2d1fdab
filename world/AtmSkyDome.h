#pragma once
// The sky dome: the sky mesh drawn around the player with the cloud texture on stage 0 and the sky
// gradient on stage 1, added over the cleared back buffer.

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"

class CArchiveFile;
class D3DWrapper;

// Position, diffuse colour, the cloud coordinates and the gradient coordinates: 32 bytes.
struct SkyDomeVertex {
    float x, y, z;
    D3DCOLOR color;
    float u0, v0;
    float u1, v1;
};
constexpr DWORD kSkyDomeFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;

class SkyDome {
public:
    SkyDome() = default;
    ~SkyDome();
    SkyDome(const SkyDome&) = delete;
    SkyDome& operator=(const SkyDome&) = delete;

    // Records the state blocks and builds the dome from the archive's sky mesh and gradient picture;
    // false only without an archive (a dome that could not be built draws nothing).
    bool Create(CArchiveFile* archive, D3DWrapper* wrapper);
    // Draws the dome 75 units below the centre's height, around it; nothing without a cloud texture.
    void Render(D3DWrapper* wrapper, const D3DXVECTOR3& centre, IDirect3DTexture8* cloudTexture);
    // Stores the sky colour and gives it to every vertex of the dome.
    void SetColor(D3DCOLOR color);
    void InitStateBlocks();
    void ReleaseStateBlocks();
    // The state blocks, the vertex buffer and the gradient texture.
    void Release();

    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    int triangleCount = 0;
    IDirect3DTexture8* gradientTexture = nullptr;
    DWORD applyBlock = 0;
    DWORD saveBlock = 0;
    D3DWrapper* device = nullptr;
    D3DCOLOR skyColor = 0xFFFFFFFF;

private:
    bool BuildVertexBuffer(CArchiveFile* archive);
    void LoadGradient(CArchiveFile* archive);
    void ReleaseVertexBuffer();
};
