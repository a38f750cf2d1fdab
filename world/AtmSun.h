#pragma once
// The sun or moon billboard, and the scene's directional light (light 0) that follows the sun.

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"
#include "world/ScreenQuad.h"

class CArchiveFile;
class D3DWrapper;

class Sun {
public:
    Sun();
    Sun(const Sun&) = delete;
    Sun& operator=(const Sun&) = delete;

    // Records the state blocks and loads the sun and moon pictures; false without archive or device.
    bool LoadTextures(CArchiveFile* archive, D3DWrapper* wrapper);
    // Light 0 from the two light angles.
    void UpdateLight(D3DWrapper* wrapper);
    // Draws the sun (the moon at night) where the light comes from, seen from the centre; nothing
    // when that lies behind the view direction.
    void Render(D3DWrapper* wrapper, const D3DXVECTOR3& centre, const D3DXVECTOR3& viewDirection, bool night);
    // The same with a colour and size of its own.
    void RenderWith(D3DWrapper* wrapper, const D3DXVECTOR3& centre, const D3DXVECTOR3& viewDirection,
                    bool night, D3DCOLOR color, float size);
    void InitStateBlocks();
    void ReleaseStateBlocks();
    // The state blocks and both textures.
    void Release();

    IDirect3DTexture8* sunTexture = nullptr;
    IDirect3DTexture8* moonTexture = nullptr;
    ScreenVertex vertices[4] = {};
    D3DWrapper* device = nullptr;
    DWORD applyBlock = 0;
    DWORD saveBlock = 0;
    D3DLIGHT8 light{};
    float lightAngle = 0.0f;
    float lightTilt = 0.0f;
    D3DCOLOR sunColor = 0xFFFFFFFF;
    float sunSize = 100.0f;

private:
    IDirect3DTexture8* LoadPicture(CArchiveFile* archive, const char* entry, const char* missingText,
                                   const char* failedText, D3DFORMAT format);
};
