/*
 * Creates and frees what the shadows share: the circle texture, the silhouette's render target
 * with its depth surface, and the pair of state blocks around the silhouette pass. initShadows
 * gives the projector its wrapper, loads the circle and then calls
 * createProjectiveShadowResources, which can also run alone to rebuild the rest. A texture that
 * could not be made stays null in g_ShadowResources, and renderProjectiveShadow draws nothing for
 * a creature that would use it.
 */
#include "engine/shadows/ShadowResources.h"

#include "engine/ArchiveFile.h"
#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/EngineGlobals.h"
#include "engine/Log.h"
#include "engine/StateBlockPair.h"
#include "engine/shadows/ModelShadow.h"
#include "engine/shadows/ShadowProjector.h"

ShadowResources g_ShadowResources;

namespace {

constexpr char kCircleEntry[] = "util_textures\\shadow_circle";
constexpr UINT kTargetSize = 256;
// Where the pass blocks are recorded, as the state-block log names it.
constexpr char kBlockSource[] = "engine\\shadows";
constexpr int kBlockLine = 447;

// Nulling the pointer makes a second release harmless and lets the null tests elsewhere tell what
// exists.
template <typename T> void release(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

void loadCircleTexture() {
    ArchiveEntry entry{};
    uint8_t* data = g_pGameArchive ? g_pGameArchive->LoadByName(kCircleEntry, &entry) : nullptr;
    if (data && g_pD3DDevice) {
        D3DXCreateTextureFromFileInMemoryEx(g_pD3DDevice, data, entry.nUnpackedSize, D3DX_DEFAULT,
                                            D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                            D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr,
                                            &g_ShadowResources.pCircleTexture);
    }
    // D3DX has copied the image into the texture by now, so the loaded bytes can go; delete[]
    // accepts null when nothing was loaded.
    delete[] data;
    if (!g_ShadowResources.pCircleTexture) {
        logStartup(
            "File \"util_textures\\shadow_circle\" could not be found in archive.dat file !\nNo circle "
            "shadows will be visible !");
    }
}

// The silhouette pass: every transform the identity, no blending, depth test, lighting or fog, white
// ambient light, no texture on the first two stages and both disabled.
void setPassStates(IDirect3DDevice8* device) {
    // recordStateBlockPair takes this one function for both blocks, and drawSilhouette brings the
    // caller's states back through the saved one. The three transforms are listed although the
    // pass sets its own values right after: a state changed in the pass but missing here would
    // stay changed after it.
    device->SetTransform(D3DTS_PROJECTION, &g_matIdentity);
    device->SetTransform(D3DTS_VIEW, &g_matIdentity);
    device->SetTransform(D3DTS_WORLD, &g_matIdentity);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    for (DWORD stage = 0; stage < 2; ++stage) {
        device->SetTexture(stage, nullptr);
        device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    }
}

// The display format when the device draws into textures of it, else the wrapper's choice.
D3DFORMAT renderTargetFormat() {
    const D3DFORMAT display = g_D3DWrapper.m_DisplayMode.Format;
    if (g_D3DWrapper.checkRenderTargetFormat(display, display, g_D3DWrapper.m_DeviceType)) {
        return display;
    }
    return g_D3DWrapper.chooseTextureFormat(display);
}

// The depth surface in the device's depth format, else in one that fits the render target's format.
bool createDepthSurface(IDirect3DDevice8* device, D3DFORMAT targetFormat) {
    IDirect3DSurface8** surface = &g_ShadowResources.pDepthSurface;
    // drawSilhouette clears depth along with colour, so it needs this surface although the pass
    // has depth testing off.
    if (SUCCEEDED(device->CreateDepthStencilSurface(kTargetSize, kTargetSize,
                                                    g_D3DWrapper.m_PresentParams.AutoDepthStencilFormat,
                                                    D3DMULTISAMPLE_NONE, surface))) {
        return true;
    }
    const D3DFORMAT fallback = g_D3DWrapper.chooseDepthFormatFor(targetFormat);
    return fallback != D3DFMT_UNKNOWN &&
           SUCCEEDED(device->CreateDepthStencilSurface(kTargetSize, kTargetSize, fallback,
                                                       D3DMULTISAMPLE_NONE, surface));
}

// The 256 x 256 target, its level-0 surface and its depth surface; false (nothing kept) on a failure.
bool createRenderTarget(IDirect3DDevice8* device) {
    ShadowResources& r = g_ShadowResources;
    const D3DFORMAT format = renderTargetFormat();
    if (format == D3DFMT_UNKNOWN) {
        logStartup("There is no texture format supported by video card that can be used as render target for "
                   "current display mode !\n");
        return false;
    }
    logStartup("\t\t. projective texture rt\n");
    r.pRenderTexture = g_D3DWrapper.createTexture(kTargetSize, kTargetSize, 1, format);
    // The || keeps GetSurfaceLevel from running on a null texture; either failure ends in the same
    // clean-up, where release skips what was not made.
    if (!r.pRenderTexture || FAILED(r.pRenderTexture->GetSurfaceLevel(0, &r.pRenderSurface))) {
        logStartup(
            "Failed to create projective shadow texture (rt) - projective shadows will not be available "
            "!\n");
        release(r.pRenderSurface);
        release(r.pRenderTexture);
        return false;
    }
    logStartup("\t\t. projective texture ds\n");
    if (!createDepthSurface(device, format)) {
        logStartup("There is no depth/stencil format supported by video card for current display mode !\n");
        release(r.pRenderSurface);
        // With the texture null again, near creatures under quality 2 get no shadow, while those
        // from 30 units on still use the circle.
        release(r.pRenderTexture);
        return false;
    }
    return true;
}

// Old 3dfx cards draw no shadows and Kyro cards circle shadows at most.
void applyCardLimits() {
    // Both tests can only lower the quality: on a Kyro card 2 becomes 1, while 0 and 1 stay.
    if (g_bOld3dfxCard && g_iShadowQuality > 0) {
        logDebug("Voodoo shadows quality applied - no shadows.\n");
        g_iShadowQuality = 0;
    }
    if (g_bKyroCard && g_iShadowQuality > 1) {
        logDebug("Kyro shadows quality applied - circle shadows.\n");
        g_iShadowQuality = 1;
    }
}

} // namespace

bool initShadows() {
    // The projector keeps the wrapper's address and looks up m_pDevice at each fit, so a device
    // made later is picked up.
    g_ShadowProjector.SetDevice(&g_D3DWrapper);
    logStartup("\t\tShadows\n");
    logStartup("\t\t. circle texture\n");
    release(g_ShadowResources.pCircleTexture);
    loadCircleTexture();
    return createProjectiveShadowResources();
}

void releaseShadows() {
    release(g_ShadowResources.pCircleTexture);
    releaseProjectiveShadowResources();
}

bool createProjectiveShadowResources() {
    IDirect3DDevice8* device = g_D3DWrapper.m_pDevice;
    releaseProjectiveShadowResources();
    if (!device) {
        return true;
    }
    logStartup("\t\t. state-blocks\n");
    recordStateBlockPair(device, g_ShadowResources.dwPassBlock, g_ShadowResources.dwSavedBlock, setPassStates,
                         kBlockSource, kBlockLine);
    // The card limits hold whether or not the render target could be made.
    const bool made = createRenderTarget(device);
    applyCardLimits();
    if (made) {
        logStartup("\t\t. done!\n");
    }
    // True on each path: a missing render target is logged but not reported to the caller as a
    // failure.
    return true;
}

// Leaves the circle texture alone: it is in the managed pool and survives a device reset, whereas
// Direct3D 8 wants render targets, depth surfaces and state blocks released before one.
void releaseProjectiveShadowResources() {
    ShadowResources& r = g_ShadowResources;
    release(r.pDepthSurface);
    release(r.pRenderSurface);
    release(r.pRenderTexture);
    releaseStateBlockPair(g_D3DWrapper.m_pDevice, r.dwSavedBlock, r.dwPassBlock);
}
