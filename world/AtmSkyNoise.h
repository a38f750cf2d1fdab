#pragma once
// The procedural clouds: three layers of noise (edge size / 4, size / 2 and size texels) rendered into
// textures, drifting with the wind and cross-faded to a fresh picture every period, summed into one
// texture and darkened by a grey into the cloud texture that the sky dome and the terrain draw.

#include "platform/d3d8/d3d8.h"
#include "world/ScreenQuad.h"

class D3DWrapper;

constexpr int kSkyLayers = 3;

// The noise value of n: 255 or 0.
int skyNoiseValue(int n);

class SkyNoise {
public:
    SkyNoise() = default;
    SkyNoise(const SkyNoise&) = delete;
    SkyNoise& operator=(const SkyNoise&) = delete;

    // Stores the wrapper and the size and creates the textures; true.
    bool Init(D3DWrapper* wrapper, int edge);
    // Makes every texture and surface and draws the layers' first pictures; true in every case, with
    // ready 1 only when everything was made (after a failure nothing is left and there are no clouds).
    bool Create();
    // Every texture and surface, the references to the saved render target and depth surface, the own
    // depth surface and the state blocks.
    void Release();
    // Kinds 0 to 3 of a layer: its noise texture, previous, current and cross-fade target; kinds 4, 5
    // and 6: the sum, the spare target and the cloud texture; null for other kinds and layers.
    IDirect3DTexture8* GetTexture(int kind, int layer) const;
    // One cloud step: drift, refresh the layers whose period ran out, cross-fade, sum and subtract.
    void Animate(float step);
    // Subtracts the opaque grey of value's low byte from now on.
    void SetCloudColor(int value);
    // Subtracts the given colour (through the texture factor) from now on.
    void SetSubtractColor(D3DCOLOR color);

    IDirect3DTexture8* systemNoise[kSkyLayers] = {};
    IDirect3DTexture8* noiseTexture[kSkyLayers] = {};
    IDirect3DTexture8* currentTarget[kSkyLayers] = {};
    IDirect3DTexture8* previousTarget[kSkyLayers] = {};
    IDirect3DTexture8* fadeTarget[kSkyLayers] = {};
    IDirect3DSurface8* currentSurface[kSkyLayers] = {};
    IDirect3DSurface8* previousSurface[kSkyLayers] = {};
    IDirect3DSurface8* fadeSurface[kSkyLayers] = {};
    IDirect3DTexture8* sumTexture = nullptr;
    IDirect3DTexture8* spareTexture = nullptr;
    IDirect3DTexture8* cloudTexture = nullptr;
    IDirect3DSurface8* sumSurface = nullptr;
    IDirect3DSurface8* spareSurface = nullptr;
    IDirect3DSurface8* cloudSurface = nullptr;
    IDirect3DSurface8* savedRenderTarget = nullptr;
    IDirect3DSurface8* savedDepthSurface = nullptr;
    IDirect3DSurface8* depthSurface = nullptr;
    D3DCOLOR subtractColor = 0x00AAAAAA;
    D3DCOLOR cloudColor = 0;
    int cloudColorSet = 0;
    int layerWidth[kSkyLayers] = {};
    int layerHeight[kSkyLayers] = {};
    int size = 0;
    ScreenVertex layerQuad[kSkyLayers][4] = {};
    ScreenVertex composeQuad[kSkyLayers][4] = {};
    ScreenVertex finalQuad[4] = {};
    D3DWrapper* device = nullptr;
    D3DSURFACE_DESC cloudDesc{};
    DWORD applyBlock = 0;
    DWORD saveBlock = 0;
    int ready = 0;
    float period[kSkyLayers] = {5.0f, 5.0f, 5.0f};
    float time[kSkyLayers] = {};
    float speed[kSkyLayers] = {0.001f, 0.002f, 0.003f};
    float windAngle = 0.0f;

private:
    void SetupQuads();
    D3DFORMAT ChooseFormat() const;
    HRESULT CreateTargets(D3DFORMAT format);
    HRESULT CreateTarget(int width, int height, D3DFORMAT format, IDirect3DTexture8*& texture,
                         IDirect3DSurface8*& surface);
    HRESULT CreateLayer(int layer, D3DFORMAT format);
    HRESULT FillNoise(int layer);
    HRESULT ClearTargets();
    HRESULT DrawFirstPictures();
    HRESULT RenderLayer(int layer);
    void SwapLayer(int layer);
    void CrossFade(int layer);
    void Sum();
    void Subtract();
    void ReleaseResources();
};
