/*
 * Builds a tiling cloud picture on the graphics card from black and white hash noise held at three
 * resolutions. Creation makes the textures, uploads the noise and draws it into a current and a
 * previous target for each layer. Every animation step then blends those two by elapsed time into
 * a fade target, stacks the three fade targets in one sum texture and subtracts a colour from it
 * to get the cloud texture. Drawing relies on a recorded state block being applied first, and the
 * render target remembered at creation is put back afterwards.
 */
#include "world/AtmSkyNoise.h"

#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/StateBlockPair.h"
#include "platform/d3d8/D3D8Format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr float kQuadDepth = 0.5f;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;

// These states describe a plain copy: one texture, no depth test, no blending. RenderLayer depends
// on them as they stand, while CrossFade, Sum and Subtract change the stage 0 operation and the
// blending on top of them.
void setNoiseStates(IDirect3DDevice8* device) {
    device->SetVertexShader(kScreenVertexFvf);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    for (DWORD stage = 0; stage < 2; ++stage) {
        device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_NONE);
        device->SetTexture(stage, nullptr);
    }
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
}

// Stage 0 = texture times vertex colour, alpha = texture alpha.
void modulateByVertexColor(IDirect3DDevice8* device) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

// Only the low byte counts, so 170 gives 0xFFAAAAAA, 256 wraps to black and -1 gives white.
D3DCOLOR grey(int value) {
    const auto v = static_cast<D3DCOLOR>(value & 0xFF);
    return 0xFF000000 | (v << 16) | (v << 8) | v;
}

// Four vertices form two triangles of a strip. They are read straight from the caller's memory
// during the call, which is why a temporary quad on the stack will do and the quads can be
// recoloured or shifted between draws.
HRESULT drawQuad(IDirect3DDevice8* device, const ScreenVertex (&quad)[4]) {
    return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
}

// Clearing the pointer lets a release run again, or run after a creation that stopped halfway,
// without touching an object twice.
template <typename T> void releaseOne(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// A white or black texel of the format, with the alpha bits set in the formats that have them.
uint32_t noiseTexel(D3DFORMAT format, bool white) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return white ? 0xFFFFFFFF : 0xFF000000;
    case D3DFMT_X8R8G8B8:
        return white ? 0x00FFFFFF : 0;
    case D3DFMT_A1R5G5B5:
        return white ? 0xFFFF : 0x8000;
    case D3DFMT_X1R5G5B5:
        return white ? 0x7FFF : 0;
    case D3DFMT_A4R4G4B4:
        return white ? 0xFFFF : 0xF000;
    default: // R5G6B5
        return white ? 0xFFFF : 0;
    }
}

} // namespace

// An integer hash, done in unsigned arithmetic so that overflow wraps instead of being undefined.
// Bit 30 of the result decides between the two values: for n = 0 the product is 0, the subtraction
// wraps to 3523796237, bit 30 is set and the value is 255.
int skyNoiseValue(int n) {
    const auto u = static_cast<uint32_t>(n);
    const uint32_t m = u ^ (u << 13);
    const uint32_t value = m * (m * m * 15731u + 789221u) - 771171059u;
    return (value & 0x40000000u) ? 255 : 0;
}

// Both members must be stored before Create, which reads them and takes no arguments of its own.
bool SkyNoise::Init(D3DWrapper* wrapper, int edge) {
    device = wrapper;
    size = edge;
    return Create();
}

void SkyNoise::SetupQuads() {
    // Quads cover their targets' pixels exactly (pixel centres lie on whole numbers), so a texture
    // of the target's size is copied texel for texel.
    for (int layer = 0; layer < kSkyLayers; ++layer) {
        // Each layer has twice the edge of the one before it: a size of 256 gives 64, 128 and 256.
        const int edge = size >> (kSkyLayers - 1 - layer);
        setScreenQuad(layerQuad[layer], -0.5f, -0.5f, static_cast<float>(edge) - 0.5f,
                      static_cast<float>(edge) - 0.5f, kQuadDepth, kWhite);
        // Unlike the layer quads, all three of these span the full sum target, so the smaller
        // layers are enlarged when they are stacked. Animate shifts their texture coordinates, and
        // running this setup again puts the drift back to its start.
        setScreenQuad(composeQuad[layer], -0.5f, -0.5f, static_cast<float>(size) - 0.5f,
                      static_cast<float>(size) - 0.5f, kQuadDepth, kWhite);
    }
    // A cloud colour chosen before the textures are made again has to survive, because setting the
    // quad overwrites the vertex colours that Subtract reads.
    setScreenQuad(finalQuad, -0.5f, -0.5f, static_cast<float>(size) - 0.5f, static_cast<float>(size) - 0.5f,
                  kQuadDepth, cloudColorSet ? cloudColor : kWhite);
}

// Prefers a format of the display's own depth, and within a depth the one without alpha, then
// falls back to the other depth. The display format itself is the last candidate; if even that
// cannot be a render target, the result is D3DFMT_UNKNOWN and Create gives up.
D3DFORMAT SkyNoise::ChooseFormat() const {
    const D3DFORMAT display = device->m_DisplayMode.Format;
    const bool wide = d3d8FormatInfo(display).bitsPerPixel == 32;
    const D3DFORMAT candidates[] = {
        wide ? D3DFMT_X8R8G8B8 : D3DFMT_X1R5G5B5,
        wide ? D3DFMT_A8R8G8B8 : D3DFMT_A1R5G5B5,
        wide ? D3DFMT_X1R5G5B5 : D3DFMT_X8R8G8B8,
        wide ? D3DFMT_A1R5G5B5 : D3DFMT_A8R8G8B8,
        D3DFMT_A4R4G4B4,
        display,
    };
    for (D3DFORMAT format : candidates) {
        if (device->checkRenderTargetFormat(display, format, D3DDEVTYPE_HAL)) {
            return format;
        }
    }
    return D3DFMT_UNKNOWN;
}

// Runs as a chain in which the first failure skips the remaining steps and ends in
// ReleaseResources. The texture and surface pointers must be empty on entry, since new objects are
// written over them.
bool SkyNoise::Create() {
    ready = 0;
    // Below 4 the smallest layer would vanish: 3 >> 2 is 0, and no texture can be made with that
    // edge.
    if (!device || !device->m_pDevice || size < 4) {
        return true;
    }
    IDirect3DDevice8* d = device->m_pDevice;
    recordStateBlockPair(d, applyBlock, saveBlock, setNoiseStates, "world\\AtmSkyNoise", 725);
    SetupQuads();
    const D3DFORMAT format = ChooseFormat();
    // The shared targets come before the layers because FillNoise divides by the width of the
    // cloud texture, which CreateTargets stores in cloudDesc.
    HRESULT result = format == D3DFMT_UNKNOWN ? D3DERR_NOTAVAILABLE : CreateTargets(format);
    for (int layer = 0; layer < kSkyLayers && SUCCEEDED(result); ++layer) {
        result = CreateLayer(layer, format);
    }
    if (SUCCEEDED(result)) {
        // The device adds a reference for the caller here and for the depth surface below. Both
        // are kept for Animate to switch back to and are given up in ReleaseResources.
        result = d->GetRenderTarget(&savedRenderTarget);
    }
    if (SUCCEEDED(result) && FAILED(d->GetDepthStencilSurface(&savedDepthSurface))) {
        savedDepthSurface = nullptr; // a back buffer without depth is restored as it was
    }
    if (SUCCEEDED(result)) {
        // One depth surface of the full size serves all the targets, as a depth surface must be at
        // least as large as the render target it is paired with.
        const D3DFORMAT depthFormat = device->chooseDepthFormatFor(device->m_DisplayMode.Format);
        result = depthFormat == D3DFMT_UNKNOWN
                     ? D3DERR_NOTAVAILABLE
                     : d->CreateDepthStencilSurface(static_cast<UINT>(size), static_cast<UINT>(size),
                                                    depthFormat, D3DMULTISAMPLE_NONE, &depthSurface);
    }
    if (SUCCEEDED(result)) {
        result = ClearTargets();
    }
    if (SUCCEEDED(result)) {
        result = DrawFirstPictures();
    }
    // Done on success and on failure alike, and before any release, so that the device is not left
    // pointing at one of the targets that are about to go.
    if (savedRenderTarget) {
        d->SetRenderTarget(savedRenderTarget, savedDepthSurface);
    }
    if (FAILED(result)) {
        logHResult(result);
        ReleaseResources();
        return true;
    }
    ready = 1;
    return true;
}

// The texture and its top surface are two separate references, and each needs its own release. If
// the surface cannot be had, the texture stays in the caller's member for ReleaseResources to pick
// up. Render targets live in the default pool, so they must be released before the device can be
// reset.
HRESULT SkyNoise::CreateTarget(int width, int height, D3DFORMAT format, IDirect3DTexture8*& texture,
                               IDirect3DSurface8*& surface) {
    HRESULT result =
        device->m_pDevice->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1,
                                         D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture);
    if (SUCCEEDED(result)) {
        result = texture->GetSurfaceLevel(0, &surface);
    }
    return result;
}

HRESULT SkyNoise::CreateTargets(D3DFORMAT format) {
    HRESULT result = CreateTarget(size, size, format, sumTexture, sumSurface);
    if (SUCCEEDED(result)) {
        result = CreateTarget(size, size, format, spareTexture, spareSurface);
    }
    if (SUCCEEDED(result)) {
        result = CreateTarget(size, size, format, cloudTexture, cloudSurface);
    }
    if (SUCCEEDED(result)) {
        result = cloudTexture->GetLevelDesc(0, &cloudDesc);
    }
    return result;
}

HRESULT SkyNoise::CreateLayer(int layer, D3DFORMAT format) {
    IDirect3DDevice8* d = device->m_pDevice;
    const int edge = size >> (kSkyLayers - 1 - layer);
    const auto side = static_cast<UINT>(edge);
    // The noise exists twice because a default pool texture cannot be locked: the processor writes
    // the system memory copy and UpdateTexture carries it over to the one that is drawn.
    HRESULT result = d->CreateTexture(side, side, 1, 0, format, D3DPOOL_SYSTEMMEM, &systemNoise[layer]);
    if (SUCCEEDED(result)) {
        result = d->CreateTexture(side, side, 1, 0, format, D3DPOOL_DEFAULT, &noiseTexture[layer]);
    }
    if (SUCCEEDED(result)) {
        result = CreateTarget(edge, edge, format, currentTarget[layer], currentSurface[layer]);
    }
    if (SUCCEEDED(result)) {
        result = CreateTarget(edge, edge, format, previousTarget[layer], previousSurface[layer]);
    }
    if (SUCCEEDED(result)) {
        result = CreateTarget(edge, edge, format, fadeTarget[layer], fadeSurface[layer]);
    }
    if (SUCCEEDED(result)) {
        layerWidth[layer] = edge;
        layerHeight[layer] = edge;
        result = FillNoise(layer);
    }
    return result;
}

HRESULT SkyNoise::FillNoise(int layer) {
    D3DSURFACE_DESC desc{};
    IDirect3DTexture8* texture = systemNoise[layer];
    texture->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT locked{};
    // Locking without flags marks the whole level as changed, so the UpdateTexture at the end
    // copies all of it.
    HRESULT result = texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result)) {
        return result;
    }
    const UINT bytes = d3d8FormatInfo(desc.Format).bitsPerPixel / 8;
    const uint32_t white = noiseTexel(desc.Format, true);
    const uint32_t black = noiseTexel(desc.Format, false);
    const auto cloudWidth = static_cast<int>(cloudDesc.Width);
    for (UINT y = 0; y < desc.Height; ++y) {
        // Rows are stepped by the pitch, which may be larger than the width times the texel size.
        BYTE* row =
            static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(y) * static_cast<size_t>(locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x) {
            // The texels are numbered through the layer and then laid out anew in rows of the
            // cloud texture's width. With a cloud width of 256 and a layer edge of 64, the texel
            // at x = 10, y = 5 has k = 330, which is column 74 of row 1, so the hash is taken of
            // 74 + 57 = 131.
            const int k = static_cast<int>(y * desc.Width + x);
            const uint32_t texel = skyNoiseValue(k % cloudWidth + 57 * (k / cloudWidth)) ? white : black;
            // Copies the low bytes of the value, two for a 16-bit format and four for a 32-bit
            // one, which relies on little-endian order.
            std::memcpy(row + static_cast<size_t>(x) * bytes, &texel, bytes);
        }
    }
    texture->UnlockRect(0);
    return device->m_pDevice->UpdateTexture(texture, noiseTexture[layer]);
}

HRESULT SkyNoise::ClearTargets() {
    IDirect3DDevice8* d = device->m_pDevice;
    // After the three shared surfaces each layer takes two slots, 3 + 2 * layer and 4 + 2 * layer,
    // so layer 2 fills slots 7 and 8, the last two of nine. The previous targets are left out, as
    // DrawFirstPictures covers them completely.
    IDirect3DSurface8* targets[3 + 2 * kSkyLayers] = {sumSurface, spareSurface, cloudSurface};
    for (int layer = 0; layer < kSkyLayers; ++layer) {
        targets[3 + 2 * layer] = currentSurface[layer];
        targets[4 + 2 * layer] = fadeSurface[layer];
    }
    for (IDirect3DSurface8* target : targets) {
        HRESULT result = d->SetRenderTarget(target, depthSurface);
        if (SUCCEEDED(result)) {
            result = d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        }
        if (FAILED(result)) {
            return result;
        }
    }
    return D3D_OK;
}

HRESULT SkyNoise::DrawFirstPictures() {
    IDirect3DDevice8* d = device->m_pDevice;
    // BeginScene fails when a scene is already open. In that case the drawing joins the open
    // scene, and it is left to its owner to end it.
    const bool began = SUCCEEDED(d->BeginScene());
    d->CaptureStateBlock(saveBlock);
    d->ApplyStateBlock(applyBlock);
    HRESULT result = D3D_OK;
    // Both the current and the previous target start with the picture.
    for (int layer = 0; layer < kSkyLayers && SUCCEEDED(result); ++layer) {
        result = RenderLayer(layer);
        // The swaps run even after a failed draw, so that they come in pairs and each layer ends
        // with its targets in their first order.
        SwapLayer(layer);
        if (SUCCEEDED(result)) {
            result = RenderLayer(layer);
        }
        SwapLayer(layer);
    }
    d->ApplyStateBlock(saveBlock);
    if (began) {
        d->EndScene();
    }
    return result;
}

// Needs an open scene and the noise states still unchanged, above all with blending off, so that
// the noise replaces what the target held.
HRESULT SkyNoise::RenderLayer(int layer) {
    IDirect3DDevice8* d = device->m_pDevice;
    HRESULT result = d->SetRenderTarget(currentSurface[layer], depthSurface);
    if (SUCCEEDED(result)) {
        d->SetTexture(0, noiseTexture[layer]);
        result = drawQuad(d, layerQuad[layer]);
    }
    return result;
}

// A surface is the top level of its texture, so the two must change places together; otherwise a
// layer would draw into one picture and sample another.
void SkyNoise::SwapLayer(int layer) {
    std::swap(currentTarget[layer], previousTarget[layer]);
    std::swap(currentSurface[layer], previousSurface[layer]);
}

// Must be called inside a scene, since it draws without opening one. After a failed creation,
// ready is 0 and nothing happens.
void SkyNoise::Animate(float step) {
    if (!ready) {
        return;
    }
    IDirect3DDevice8* d = device->m_pDevice;
    d->CaptureStateBlock(saveBlock);
    d->ApplyStateBlock(applyBlock);
    const float du = std::cos(windAngle);
    const float dv = std::sin(windAngle);
    for (int layer = 0; layer < kSkyLayers; ++layer) {
        for (ScreenVertex& vertex : composeQuad[layer]) {
            // The drift is a fixed amount per call and does not depend on step: at wind angle 0 a
            // speed of 0.001 moves the layer by one whole texture width in 1000 calls. Coordinates
            // beyond 1 are fine because Sum samples with wrapping.
            vertex.u += speed[layer] * du;
            vertex.v += speed[layer] * dv;
        }
        // The current picture is fully faded in by now. Swapping makes it the previous one, and
        // with the time back at 0 CrossFade shows it at full weight, so there is no visible jump.
        // This must come before the modulate and blend states below, because RenderLayer wants a
        // plain copy.
        if (time[layer] >= period[layer]) {
            SwapLayer(layer);
            time[layer] = 0.0f;
            if (SUCCEEDED(FillNoise(layer))) {
                RenderLayer(layer);
            }
        }
    }
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    modulateByVertexColor(d);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    for (int layer = 0; layer < kSkyLayers; ++layer) {
        CrossFade(layer);
    }
    Sum();
    Subtract();
    // Time moves on only after drawing, so a layer that has just been swapped is shown once with
    // its time at exactly 0.
    for (float& t : time) {
        t += step;
    }
    // This is the target remembered at creation, not whichever one was set when the call began.
    d->SetRenderTarget(savedRenderTarget, savedDepthSurface);
    d->ApplyStateBlock(saveBlock);
}

void SkyNoise::CrossFade(int layer) {
    IDirect3DDevice8* d = device->m_pDevice;
    // A period that is not positive counts as run out: the new picture only.
    const float left = period[layer] > 0.0f ? 1.0f - time[layer] / period[layer] : 0.0f;
    // The two weights always add up to 255, which keeps the brightness level through the fade.
    // With a period of 5 and a time of 2.5, left is 0.5, c is 127 and the current picture gets
    // 128.
    const int c = static_cast<int>(std::clamp(left, 0.0f, 1.0f) * 255.0f);
    ScreenVertex quad[4];
    // The weights go into a copy, so that the layer's own quad stays white for RenderLayer.
    std::copy(std::begin(layerQuad[layer]), std::end(layerQuad[layer]), quad);
    d->SetRenderTarget(fadeSurface[layer], depthSurface);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetTexture(0, previousTarget[layer]);
    setQuadColor(quad, grey(c));
    drawQuad(d, quad);
    // The first draw replaced the target's contents; this one is added to it with both blend
    // factors at one.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetTexture(0, currentTarget[layer]);
    setQuadColor(quad, grey(255 - c));
    drawQuad(d, quad);
}

void SkyNoise::Sum() {
    IDirect3DDevice8* d = device->m_pDevice;
    d->SetRenderTarget(sumSurface, depthSurface);
    // The first layer is blended as well, so whatever the last step left here would show through
    // without the clear.
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    modulateByVertexColor(d);
    // Each layer adds itself and multiplies what is there.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    // The result is source + target * source. Three layers of 0.5 give 0.5, then 0.5 + 0.25 =
    // 0.75, then 0.5 + 0.375 = 0.875. The coarsest layer comes last, and where it is black the sum
    // turns black whatever the finer ones hold.
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
    for (int layer = kSkyLayers - 1; layer >= 0; --layer) {
        d->SetTexture(0, fadeTarget[layer]);
        drawQuad(d, composeQuad[layer]);
    }
}

void SkyNoise::Subtract() {
    IDirect3DDevice8* d = device->m_pDevice;
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderTarget(cloudSurface, depthSurface);
    d->SetTexture(0, sumTexture);
    // Texture minus colour, stopping at 0: with a grey of 170, a sum of 200 leaves 30 and a sum of
    // 100 leaves black, so that only the bright parts remain as clouds.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SUBTRACT);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    if (cloudColorSet) {
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    } else {
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        d->SetRenderState(D3DRS_TEXTUREFACTOR, subtractColor);
    }
    drawQuad(d, finalQuad);
}

// No reference is added, so the pointer is good only until the resources are released. For kinds 1
// and 2 the answer also changes whenever the layer swaps its targets.
IDirect3DTexture8* SkyNoise::GetTexture(int kind, int layer) const {
    const bool inLayers = layer >= 0 && layer < kSkyLayers;
    switch (kind) {
    case 0:
        return inLayers ? noiseTexture[layer] : nullptr;
    case 1:
        return inLayers ? previousTarget[layer] : nullptr;
    case 2:
        return inLayers ? currentTarget[layer] : nullptr;
    case 3:
        return inLayers ? fadeTarget[layer] : nullptr;
    case 4:
        return sumTexture;
    case 5:
        return spareTexture;
    case 6:
        return cloudTexture;
    default:
        return nullptr;
    }
}

// The colour travels in the vertices of the final quad, and the flag makes Subtract read it there.
// Of this and SetSubtractColor, the later call wins.
void SkyNoise::SetCloudColor(int value) {
    cloudColor = grey(value);
    setQuadColor(finalQuad, cloudColor);
    cloudColorSet = 1;
}

void SkyNoise::SetSubtractColor(D3DCOLOR color) {
    subtractColor = color;
    setQuadColor(finalQuad, kWhite);
    cloudColorSet = 0;
}

// Clears ready first, so that Animate does nothing from here on. The state blocks stay; only
// Release drops them. The saved references belong to the device's own surfaces and must go too, as
// a device cannot be reset while they are held.
void SkyNoise::ReleaseResources() {
    ready = 0;
    for (int layer = 0; layer < kSkyLayers; ++layer) {
        releaseOne(currentSurface[layer]);
        releaseOne(previousSurface[layer]);
        releaseOne(fadeSurface[layer]);
        releaseOne(systemNoise[layer]);
        releaseOne(noiseTexture[layer]);
        releaseOne(currentTarget[layer]);
        releaseOne(previousTarget[layer]);
        releaseOne(fadeTarget[layer]);
    }
    for (IDirect3DSurface8** surface :
         {&sumSurface, &spareSurface, &cloudSurface, &savedRenderTarget, &savedDepthSurface, &depthSurface}) {
        releaseOne(*surface);
    }
    for (IDirect3DTexture8** texture : {&sumTexture, &spareTexture, &cloudTexture}) {
        releaseOne(*texture);
    }
}

void SkyNoise::Release() {
    ReleaseResources();
    if (device) {
        releaseStateBlockPair(device->m_pDevice, applyBlock, saveBlock);
    }
}
