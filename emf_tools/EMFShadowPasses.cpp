/*
 * Draws ground faces a second time with a shadow or blob texture and puts the caller's render
 * states back afterwards. createShadowStateBlocks records an apply block and a save block for each
 * pass, and the draw functions need those handles to exist. A draw captures the current states
 * into the save block, applies its own block, binds texture and vertices, draws and then applies
 * the save block. What changes per draw, such as the texture or the blob's matrix and factor, is
 * set after the apply block.
 */
#include "emf_tools/EMFShadowPasses.h"

#include "emf_tools/EMFRenderSegment.h"
#include "emf_tools/EMFTools.h"
#include "engine/D3DUtil.h"
#include "engine/StateBlockPair.h"
#include "platform/d3dx/d3dx8.h"

DWORD g_dwShadowApplyBlock = 0;
DWORD g_dwShadowSaveBlock = 0;
DWORD g_dwBlobApplyBlock = 0;
DWORD g_dwBlobSaveBlock = 0;

namespace {

// Where the recordings are named in their failure lines.
constexpr char kSource[] = "emf_tools";
constexpr int kShadowLine = 101;
constexpr int kBlobLine = 127;

// Only logs, so a pass runs on after a failed step and still reaches the call that restores the
// caller's states.
void logShadowFailure(HRESULT result, const char* tag) {
    if (FAILED(result)) {
        logHResult(result, tag);
    }
}

// Stage 0 clamped, linear, without mipmaps, with a transform of two coordinates; stage 1 without texture.
void setStageZero(IDirect3DDevice8* d) {
    d->SetTexture(1, nullptr);
    // Clamping repeats the edge texels outside 0 to 1, so the texture is not tiled over the ground
    // around the shadow.
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    // Two coordinates go through the stage 0 texture matrix. renderBlobTexture sets that matrix
    // itself; renderShadowTexture does not, so the one already on the device applies.
    d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // In stage 0 the current colour is the vertex colour, so the texture is scaled by it.
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
}

// The ground times one minus the texture colour.
void setShadowStates(IDirect3DDevice8* d) {
    setStageZero(d);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // The source adds nothing and only scales what is there. A white texel with a vertex colour of
    // 0.4 leaves 0.6 of the ground colour; a vertex colour of 0 leaves the ground unchanged.
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    // The ground's depth values stay as they are, so later draws are tested against the ground and
    // not against this overlay.
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    // A higher bias wins over geometry at nearly the same depth, which keeps the overlay from
    // flickering against the ground. The blob pass uses 3.
    d->SetRenderState(D3DRS_ZBIAS, 10);
    d->SetRenderState(D3DRS_AMBIENT, 0);
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    d->SetVertexShader(EMF_RAISED_FVF);
}

// The texture blended by its alpha times the texture factor's alpha.
void setBlobStates(IDirect3DDevice8* d) {
    setStageZero(d);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // The factor's alpha fades the whole blob: a texture alpha of 0.5 with a factor alpha of 0.5
    // blends at 0.25.
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    setGroundDecalStates(d);
    // Only a starting value: with alpha 0 the blob would be invisible, so renderBlobTexture sets
    // the real factor after applying the block.
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0);
}

// Scales the blob's coordinates by 1 / size (set per call) around the texture's middle.
D3DXMATRIX blobMatrix() {
    D3DXMATRIX matrix;
    D3DXMatrixIdentity(&matrix);
    // Two-dimensional coordinates enter the texture matrix as (u, v, 1), so the offset belongs in
    // the third row and not the fourth. With size 4, a coordinate of -2 maps to 0, 0 to 0.5 and 2
    // to 1.
    matrix._31 = 0.5f;
    matrix._32 = 0.5f;
    return matrix;
}

} // namespace

// Sets states directly and restores nothing; a caller outside a state block recording has to save
// what it wants to keep.
void setGroundDecalStates(IDirect3DDevice8* d) {
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    d->SetRenderState(D3DRS_ZBIAS, 3);
    d->SetVertexShader(EMF_RAISED_FVF);
}

void createShadowStateBlocks(IDirect3DDevice8* device) {
    if (!device) {
        return;
    }
    recordStateBlockPair(device, g_dwShadowApplyBlock, g_dwShadowSaveBlock, setShadowStates, kSource,
                         kShadowLine);
    emfTrace("SHADOW STATE BLOCKS CREATED: %d, %d\n", static_cast<int>(g_dwShadowSaveBlock),
             static_cast<int>(g_dwShadowApplyBlock));
    recordStateBlockPair(device, g_dwBlobApplyBlock, g_dwBlobSaveBlock, setBlobStates, kSource, kBlobLine);
}

void releaseShadowStateBlocks(IDirect3DDevice8* device) {
    releaseStateBlockPair(device, g_dwShadowApplyBlock, g_dwShadowSaveBlock);
    releaseStateBlockPair(device, g_dwBlobApplyBlock, g_dwBlobSaveBlock);
}

HRESULT renderShadowTexture(IDirect3DDevice8* device, IDirect3DTexture8* texture,
                            IDirect3DVertexBuffer8* buffer, int count, int32_t) {
    if (!device || !texture || !buffer || count < 0) {
        return D3D_OK;
    }
    // Must come before the apply block, or the save block would capture the pass's own states
    // instead of the caller's.
    logShadowFailure(device->CaptureStateBlock(g_dwShadowSaveBlock), "RST: CSBcap");
    logShadowFailure(device->ApplyStateBlock(g_dwShadowApplyBlock), "RST: ASBapp");
    // setShadowStates records neither this texture nor the stream, so both are bound for each
    // draw.
    logShadowFailure(device->SetTexture(0, texture), "RST: STtex");
    logShadowFailure(device->SetStreamSource(0, buffer, sizeof(EMFRaisedVertex)), "RST: SSSvb");
    const HRESULT result = device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(count));
    logShadowFailure(result, "RST: DPtl");
    // Runs even if the draw failed. The draw's result is what the caller gets; failures of the
    // other steps are only logged.
    logShadowFailure(device->ApplyStateBlock(g_dwShadowSaveBlock), "RST: ASBcap");
    return result;
}

HRESULT renderBlobTexture(IDirect3DDevice8* device, IDirect3DTexture8* texture,
                          IDirect3DVertexBuffer8* buffer, int count, float size, D3DCOLOR factor) {
    if (!device || !texture || !buffer || count < 1) {
        return D3D_OK;
    }
    // The matrix is kept between calls, and only its two scale entries change. size is a divisor
    // and must not be 0.
    static D3DXMATRIX s_matBlob = blobMatrix();
    s_matBlob._11 = 1.0f / size;
    s_matBlob._22 = 1.0f / size;
    logShadowFailure(device->CaptureStateBlock(g_dwBlobSaveBlock), "RBT: CSBcap");
    logShadowFailure(device->ApplyStateBlock(g_dwBlobApplyBlock), "RBT: ASBapp");
    // With an identity world matrix the vertices are taken as world coordinates.
    logShadowFailure(device->SetTransform(D3DTS_WORLD, &g_matIdentity), "RBT: STworld");
    logShadowFailure(device->SetTransform(D3DTS_TEXTURE0, &s_matBlob), "RBT: STtex0");
    // Has to follow the apply block, which would otherwise reset the factor to the recorded 0.
    device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
    logShadowFailure(device->SetTexture(0, texture), "RBT: STtex0");
    logShadowFailure(device->SetStreamSource(0, buffer, sizeof(EMFRaisedVertex)), "RBT: SSSvb");
    const HRESULT result = device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(count));
    logShadowFailure(result, "RBT: DPtl");
    // setBlobStates records no matrix, so the save block does not cover this one. It goes back to
    // identity, not to whatever the caller had set.
    device->SetTransform(D3DTS_TEXTURE0, &g_matIdentity);
    logShadowFailure(device->ApplyStateBlock(g_dwBlobSaveBlock), "RBT: ASBcap");
    return result;
}
