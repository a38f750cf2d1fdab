/*
 * Runs the client's release and re-creation steps around a device reset. Most components are
 * reached through the function pointers of frameHooks(), while the font cache and the default
 * state block are called directly. invalidateDeviceObjects has to run before the reset and
 * restoreDeviceObjects after it, since the second half creates its objects on the device that was
 * reset.
 */
#include "engine/DeviceObjects.h"

#include "engine/D3DWrapper.h"
#include "engine/DefaultStateBlock.h"
#include "engine/FontCache.h"
#include "engine/Frame.h"
#include "engine/FrameHooks.h"
#include "engine/ViewState.h"

namespace {

void call(void (*step)()) {
    // A hook that is not set is skipped, so a component without one takes no part.
    if (step) {
        step();
    }
}

// The baseline states that the default state block does not hold.
void restoreRenderStates() {
    IDirect3DDevice8* device = g_D3DWrapper.m_pDevice;
    if (!device) {
        return;
    }
    device->SetMaterial(&g_DefaultMaterial);
    device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
    device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
}

} // namespace

void invalidateDeviceObjects() {
    const FrameHooks& hooks = frameHooks();
    call(hooks.releaseRaceModels);
    call(hooks.releaseLogicModels);
    call(hooks.invalidatePlants);
    // The cache pointer is null until the cache is created, and a loss before then has no fonts to
    // release.
    if (g_pFontCache) {
        g_pFontCache->invalidateAll();
    }
    call(hooks.releaseSkyDomeStateBlocks);
    call(hooks.releaseSunStateBlocks);
    call(hooks.releaseSkyNoise);
    call(hooks.releaseProjectiveShadows);
    call(hooks.releaseSelectionStateBlocks);
    call(hooks.releaseTerrainDeviceObjects);
    call(hooks.releaseShopStateBlocks);
    call(hooks.releaseShadowStateBlocks);
    call(hooks.releaseUIStateBlocks);
    releaseDefaultStateBlock();
}

void restoreDeviceObjects() {
    const FrameHooks& hooks = frameHooks();
    DWORD width = 0;
    DWORD height = 0;
    currentModeSize(&width, &height);
    // The reset may have changed the mode, so the projection is rebuilt from the current size
    // before the components are restored.
    buildOrthoMatrix(static_cast<float>(width), static_cast<float>(height));
    call(hooks.recreateRaceModels);
    call(hooks.recreateLogicModels);
    call(hooks.restorePlants);
    if (g_pFontCache) {
        g_pFontCache->restoreAll();
    }
    call(hooks.createSkyNoise);
    call(hooks.initSunStateBlocks);
    call(hooks.initSkyDomeStateBlocks);
    call(hooks.createProjectiveShadows);
    call(hooks.recordUIStateBlocks);
    call(hooks.createSelectionStateBlocks);
    call(hooks.createShadowStateBlocks);
    call(hooks.initTerrainDeviceObjects);
    call(hooks.initShopStateBlocks);
    call(hooks.setCloudTexture);
    if (g_D3DWrapper.m_pDevice) {
        g_D3DWrapper.m_pDevice->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    }
    call(hooks.rescaleUIWindows);
    // Set directly on the device after the hooks, so these values replace whatever the hooks left
    // in the same states.
    restoreRenderStates();
    // Recording deletes any earlier block first, so a repeated restore does not pile up blocks.
    recordDefaultStateBlock();
}
