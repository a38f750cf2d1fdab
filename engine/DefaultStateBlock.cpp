/*
 * Keeps one Direct3D state block for opaque, depth-tested drawing with a single modulated texture.
 * recordDefaultStateBlock captures the Set calls of the two helpers between BeginStateBlock and
 * EndStateBlock, applyDefaultStateBlock replays them in one call, and releaseDefaultStateBlock
 * deletes the block. They share the handle g_dwDefaultStateBlock and the device of g_D3DWrapper,
 * so a release has to come while that device still exists.
 */
#include "engine/DefaultStateBlock.h"

#include "engine/D3DWrapper.h"

DWORD g_dwDefaultStateBlock = 0;

namespace {

void setStageStates(IDirect3DDevice8* device, DWORD stage, DWORD colorOp, DWORD texCoordIndex) {
    device->SetTextureStageState(stage, D3DTSS_COLOROP, colorOp);
    device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
    // SELECTARG1 takes alpha from the texture alone; the second argument matters only to code that
    // changes the operation.
    device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, texCoordIndex);
    device->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
}

void setRenderStates(IDirect3DDevice8* device) {
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    // ONE and ZERO let the source replace the target, so code that enables blending must set its
    // own factors too.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetRenderState(D3DRS_ZBIAS, 0);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_NORMALIZENORMALS, FALSE);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
}

} // namespace

void recordDefaultStateBlock() {
    IDirect3DDevice8* device = g_D3DWrapper.m_pDevice;
    if (!device) {
        return;
    }
    // The old block goes first because a new handle overwrites it; if recording then fails, the
    // handle stays 0 and applying does nothing.
    releaseDefaultStateBlock();
    if (FAILED(device->BeginStateBlock())) {
        return;
    }
    // While recording, these calls go into the block and leave the device's current states alone.
    setRenderStates(device);
    setStageStates(device, 0, D3DTOP_MODULATE, 0);
    // DISABLE ends the texture cascade here, yet the stage's arguments, filters and coordinate set
    // 1 are still recorded.
    setStageStates(device, 1, D3DTOP_DISABLE, 1);
    DWORD block = 0;
    if (SUCCEEDED(device->EndStateBlock(&block))) {
        g_dwDefaultStateBlock = block;
    }
}

void applyDefaultStateBlock() {
    if (g_dwDefaultStateBlock != 0 && g_D3DWrapper.m_pDevice) {
        g_D3DWrapper.m_pDevice->ApplyStateBlock(g_dwDefaultStateBlock);
    }
}

void releaseDefaultStateBlock() {
    if (g_dwDefaultStateBlock != 0 && g_D3DWrapper.m_pDevice) {
        g_D3DWrapper.m_pDevice->DeleteStateBlock(g_dwDefaultStateBlock);
    }
    // Cleared even without a device, so an old handle is not used again.
    g_dwDefaultStateBlock = 0;
}
