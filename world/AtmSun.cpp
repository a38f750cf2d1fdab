/*
 * Places the sun or moon picture on the screen and keeps the directional light that shares its
 * direction. The light's direction is computed from two angles, and the billboard is put at the
 * opposite end of that direction, projected to pixels and drawn as a screen quad that brightens
 * what is behind it. UpdateLight therefore has to run before rendering for the picture and the
 * light to agree. Loading the textures also stores the device and records the state blocks that
 * drawing uses.
 */
#include "world/AtmSun.h"

#include "engine/ArchiveFile.h"
#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "engine/StateBlockPair.h"

#include <bit>
#include <cmath>
#include <memory>

namespace {

// The billboard's depth, just in front of the far plane.
const float kSunDepth = std::bit_cast<float>(0x3F7FFFEFu);
// When the centre is the eye point of the view, the length does not change where the point lands
// on the screen, only its direction does.
constexpr float kSunDistance = 100.0f;

// The blending ignores alpha, so the opacity is turned into a brightness that stage 1 multiplies
// in: 0x80FFFFFF becomes 0xFF808080, half as bright.
D3DCOLOR alphaGrey(D3DCOLOR color) {
    const D3DCOLOR a = color >> 24;
    return 0xFF000000 | (a << 16) | (a << 8) | a;
}

} // namespace

// The quad starts with no area; RenderWith gives it its place. The colour is already set here,
// because member initialisers run before the constructor's body.
Sun::Sun() {
    setScreenQuad(vertices, 0.0f, 0.0f, 0.0f, 0.0f, kSunDepth, sunColor);
    initDirectionalLight(light);
}

bool Sun::LoadTextures(CArchiveFile* archive, D3DWrapper* wrapper) {
    if (!archive || !wrapper || !wrapper->m_pDevice) {
        return false;
    }
    // Stored first, because both InitStateBlocks and LoadPicture use the member and not the
    // parameter.
    device = wrapper;
    InitStateBlocks();
    D3DFORMAT format = D3DFMT_UNKNOWN; // the picture's own format
    if (wrapper->checkTextureFormat(D3DFMT_A8R8G8B8)) {
        format = D3DFMT_A8R8G8B8;
    } else if (wrapper->checkTextureFormat(D3DFMT_A4R4G4B4)) {
        format = D3DFMT_A4R4G4B4;
    }
    sunTexture = LoadPicture(archive, "util_textures\\sun",
                             ":: error :: SUN: failed to load sun texture from archive !\n",
                             ":: error :: SUN: failed to create texture !\n", format);
    // The moon is tried only once the sun has loaded. A missing picture is not reported to the
    // caller: the result is still true, and RenderWith draws nothing for a null texture.
    if (sunTexture) {
        moonTexture = LoadPicture(archive, "util_textures\\moon",
                                  ":: error :: MOON: failed to load moon texture from archive !\n",
                                  ":: error :: MOON: failed to create texture !\n", format);
    }
    return true;
}

// The memory file is owned here and freed on return, which is possible because D3DX decodes the
// picture into a texture of its own. The managed pool lets that texture outlive a device reset,
// unlike the render targets of the clouds.
IDirect3DTexture8* Sun::LoadPicture(CArchiveFile* archive, const char* entry, const char* missingText,
                                    const char* failedText, D3DFORMAT format) {
    std::unique_ptr<CMemFile> file(archive->LoadNewMemFile(entry));
    if (!file) {
        logDebug("%s", missingText);
        return nullptr;
    }
    IDirect3DTexture8* texture = nullptr;
    const DWORD filter = D3DX_FILTER_LINEAR | D3DX_FILTER_MIRROR;
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(
            device->m_pDevice, file->GetData(), static_cast<UINT>(file->GetSize()), D3DX_DEFAULT,
            D3DX_DEFAULT, 0, 0, format, D3DPOOL_MANAGED, filter, filter, 0, nullptr, nullptr, &texture))) {
        logDebug("%s", failedText);
        return nullptr;
    }
    return texture;
}

void Sun::UpdateLight(D3DWrapper* wrapper) {
    // An angle of 0 gives (-1, 0, 0). At 90 degrees with a tilt of 30 degrees it is (0, 0.5, -1),
    // so the tilt acts only on y. The direction is stored even without a device, since RenderWith
    // reads it from the light.
    light.Direction = {-std::cos(lightAngle), std::sin(lightTilt) * std::sin(lightAngle),
                       -std::sin(lightAngle)};
    if (wrapper && wrapper->m_pDevice) {
        wrapper->m_pDevice->SetLight(0, &light);
    }
}

void Sun::Render(D3DWrapper* wrapper, const D3DXVECTOR3& centre, const D3DXVECTOR3& viewDirection,
                 bool night) {
    RenderWith(wrapper, centre, viewDirection, night, sunColor, sunSize);
}

void Sun::RenderWith(D3DWrapper* wrapper, const D3DXVECTOR3& centre, const D3DXVECTOR3& viewDirection,
                     bool night, D3DCOLOR color, float size) {
    if (!wrapper || !wrapper->m_pDevice) {
        return;
    }
    const D3DXVECTOR3 toSun = D3DXVECTOR3(light.Direction) * -kSunDistance;
    // A point behind the eye would still project to screen coordinates, mirrored, and the sun
    // would appear on the wrong side. At a right angle the product is 0 and drawing goes on.
    if (D3DXVec3Dot(&toSun, &viewDirection) < 0.0f) {
        return;
    }
    const D3DXVECTOR3 position = centre + toSun;
    const D3DXMATRIX projection(wrapper->m_matProj);
    const D3DXMATRIX view(wrapper->m_matView);
    // The position is already in world space, so the projection needs no further world transform.
    const D3DXMATRIX world(g_matIdentity);
    D3DXVECTOR3 screen;
    D3DXVec3Project(&screen, &position, &wrapper->viewport, &projection, &view, &world);
    // The size is half the edge in pixels: 100 gives a square of 200 by 200, whatever the
    // resolution or field of view.
    setScreenQuad(vertices, screen.x - size, screen.y - size, screen.x + size, screen.y + size, kSunDepth,
                  color);
    IDirect3DTexture8* texture = night ? moonTexture : sunTexture;
    if (!texture) {
        return;
    }
    IDirect3DDevice8* d = wrapper->m_pDevice;
    if (HRESULT result = d->CaptureStateBlock(saveBlock); FAILED(result)) {
        logHResult(result, "CaptureStateBlock @ Sun::Render");
    }
    if (HRESULT result = d->ApplyStateBlock(applyBlock); FAILED(result)) {
        logHResult(result, "ApplyStateBlock @ Sun::Render");
    }
    d->SetTexture(0, texture);
    // Must follow the applied block, which sets the factor to 0 and would make stage 1 turn the
    // picture black.
    d->SetRenderState(D3DRS_TEXTUREFACTOR, alphaGrey(color));
    if (HRESULT result = d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(ScreenVertex));
        FAILED(result)) {
        logHResult(result, "DrawPrimitive @ Sun::Render");
    }
    d->ApplyStateBlock(saveBlock);
}

void Sun::InitStateBlocks() {
    if (!device || !device->m_pDevice) {
        return;
    }
    D3DCAPS8 caps{};
    device->m_pDevice->GetDeviceCaps(&caps);
    // The preferred blend is target + source * source, the other one source + target * (1 -
    // source). For a source of 0.5 over 0.4 they give 0.65 and 0.7. In both, black texels leave
    // the sky as it is, so the picture needs no alpha.
    const bool colorAndOne =
        (caps.SrcBlendCaps & D3DPBLENDCAPS_SRCCOLOR) && (caps.DestBlendCaps & D3DPBLENDCAPS_ONE);
    const bool quirk = g_bOld3dfxCard != FALSE;
    auto setSunStates = [colorAndOne, quirk](IDirect3DDevice8* d) {
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, colorAndOne ? D3DBLEND_SRCCOLOR : D3DBLEND_ONE);
        d->SetRenderState(D3DRS_DESTBLEND, colorAndOne ? D3DBLEND_ONE : D3DBLEND_INVSRCCOLOR);
        d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        // In stage 0 the current colour is the vertex colour, which is how the tint passed to
        // RenderWith gets in.
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        // With the stage disabled the texture factor has no effect, so the colour's alpha does not
        // dim the picture on such a card.
        d->SetTextureStageState(1, D3DTSS_COLOROP, quirk ? D3DTOP_DISABLE : D3DTOP_MODULATE);
        d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TFACTOR);
        d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        d->SetRenderState(D3DRS_TEXTUREFACTOR, 0);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        d->SetTexture(1, nullptr);
        d->SetVertexShader(kScreenVertexFvf);
    };
    recordStateBlockPair(device->m_pDevice, applyBlock, saveBlock, setSunStates, "world\\AtmSun", 255);
}

void Sun::ReleaseStateBlocks() {
    if (device) {
        releaseStateBlockPair(device->m_pDevice, applyBlock, saveBlock);
    }
}

void Sun::Release() {
    ReleaseStateBlocks();
    for (IDirect3DTexture8** texture : {&sunTexture, &moonTexture}) {
        if (*texture) {
            (*texture)->Release();
            *texture = nullptr;
        }
    }
}
