// The render map's frame: the state blocks, the visible segments and the opaque, alpha and liquid passes.

#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFRenderMap.h"
#include "emf_tools/EMFRenderSegment.h"
#include "emf_tools/EMFSettings.h"
#include "emf_tools/EMFTools.h"
#include "engine/D3DWrapper.h"
#include "engine/Frustum.h"

#include <algorithm>

namespace {

// A segment farther than this beyond the detail distance draws untextured and unlit.
constexpr float kTexturedMargin = 66.0f;
// Marks a column to be skipped, so this number can't also be recorded as a real value. A
// D3DRS_TEXTUREFACTOR of opaque white, which has the same bits, could not be written in the table.
constexpr DWORD kNotSet = 0xFFFFFFFFu;

// These values index the columns of both state tables and the token array in InitStateBlocks, so a
// block added or moved here must be added or moved there too.
enum Block { kSave, kSorted, kOpaque, kAlpha, kLiquids, kBlocks };

struct RenderStateRow {
    D3DRENDERSTATETYPE state;
    DWORD values[kBlocks]; // kNotSet where the block leaves the state alone
};

// Unlike render state rows, these are recorded without a test for kNotSet, so a row needs a real
// value in all five columns.
struct StageStateRow {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE state;
    DWORD values[kBlocks];
};

constexpr DWORD kWrap = D3DTADDRESS_WRAP;
constexpr DWORD kClamp = D3DTADDRESS_CLAMP;
constexpr DWORD kLinear = D3DTEXF_LINEAR;

// Columns run save, sorted, opaque, alpha, liquids. In the save column the values hardly matter,
// because RenderPass captures the caller's values over them before applying the block; what counts
// is that the state is listed, since an unlisted state is not put back. The z-bias of 1 lets alpha
// and liquid faces win over opaque faces in the same plane, which an equal depth would lose under
// D3DCMP_LESS. Liquids and sorted faces are not culled, so they show from both sides.
const RenderStateRow kRenderStates[] = {
    {D3DRS_ZENABLE, {1, 1, 1, 1, 1}},
    {D3DRS_ZWRITEENABLE, {1, 1, 1, 1, 1}},
    {D3DRS_ZFUNC, {D3DCMP_LESS, D3DCMP_LESS, D3DCMP_LESS, D3DCMP_LESS, kNotSet}},
    {D3DRS_ALPHATESTENABLE, {0, 0, 0, 0, 0}},
    {D3DRS_SRCBLEND,
     {D3DBLEND_SRCALPHA, D3DBLEND_SRCALPHA, D3DBLEND_SRCALPHA, D3DBLEND_SRCALPHA, D3DBLEND_SRCALPHA}},
    {D3DRS_DESTBLEND,
     {D3DBLEND_INVSRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLEND_INVSRCALPHA,
      D3DBLEND_INVSRCALPHA}},
    {D3DRS_ALPHABLENDENABLE, {0, 1, 0, 1, 1}},
    {D3DRS_FOGENABLE, {1, 1, 1, 1, 1}},
    {D3DRS_ZBIAS, {0, 0, 0, 1, 1}},
    {D3DRS_RANGEFOGENABLE, {1, 1, 1, 1, 1}},
    {D3DRS_LIGHTING, {1, 1, 1, 1, 1}},
    {D3DRS_COLORVERTEX, {1, 1, 1, 1, 1}},
    {D3DRS_CULLMODE, {D3DCULL_CCW, D3DCULL_NONE, D3DCULL_CCW, D3DCULL_CCW, D3DCULL_NONE}},
    {D3DRS_TEXTUREFACTOR, {0, kNotSet, kNotSet, 0, kNotSet}},
};

// The address modes of the opaque, alpha and liquids columns must agree with what RenderPass
// writes into m_dwAddressMode. D3DTTFF_COUNT2 in the liquids column switches on the texture matrix
// of stage 0, through which DrawLiquidBatch scrolls the water.
const StageStateRow kStageStates[] = {
    {0,
     D3DTSS_COLOROP,
     {D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTOP_MODULATE}},
    {0, D3DTSS_COLORARG1, {D3DTA_TEXTURE, D3DTA_TEXTURE, D3DTA_TEXTURE, D3DTA_TEXTURE, D3DTA_TEXTURE}},
    {0, D3DTSS_COLORARG2, {D3DTA_CURRENT, D3DTA_CURRENT, D3DTA_CURRENT, D3DTA_CURRENT, D3DTA_CURRENT}},
    {0,
     D3DTSS_ALPHAOP,
     {D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, D3DTOP_SELECTARG1}},
    {0, D3DTSS_ALPHAARG1, {D3DTA_TEXTURE, D3DTA_TEXTURE, D3DTA_TEXTURE, D3DTA_TEXTURE, D3DTA_TEXTURE}},
    {0, D3DTSS_ALPHAARG2, {D3DTA_CURRENT, D3DTA_CURRENT, D3DTA_CURRENT, D3DTA_CURRENT, D3DTA_CURRENT}},
    {0, D3DTSS_ADDRESSU, {kClamp, kWrap, kClamp, kClamp, kWrap}},
    {0, D3DTSS_ADDRESSV, {kClamp, kWrap, kClamp, kClamp, kWrap}},
    {0, D3DTSS_MINFILTER, {kLinear, kLinear, kLinear, kLinear, kLinear}},
    {0, D3DTSS_MAGFILTER, {kLinear, kLinear, kLinear, kLinear, kLinear}},
    {0, D3DTSS_MIPFILTER, {kLinear, kLinear, kLinear, kLinear, kLinear}},
    {0, D3DTSS_TEXTURETRANSFORMFLAGS, {0, 0, 0, 0, D3DTTFF_COUNT2}},
    {1, D3DTSS_COLOROP, {D3DTOP_DISABLE, D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTOP_DISABLE, D3DTOP_MODULATE}},
    {1,
     D3DTSS_COLORARG1,
     {D3DTA_TEXTURE, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_TEXTURE, D3DTA_TEXTURE, D3DTA_TEXTURE}},
    {1, D3DTSS_COLORARG2, {D3DTA_CURRENT, D3DTA_CURRENT, D3DTA_CURRENT, D3DTA_CURRENT, D3DTA_CURRENT}},
    {1, D3DTSS_ALPHAOP, {D3DTOP_DISABLE, D3DTOP_DISABLE, D3DTOP_DISABLE, D3DTOP_DISABLE, D3DTOP_MODULATE}},
    {1, D3DTSS_ALPHAARG1, {D3DTA_TEXTURE, D3DTA_TEXTURE, D3DTA_TEXTURE, D3DTA_TEXTURE, D3DTA_TEXTURE}},
    {1, D3DTSS_ALPHAARG2, {D3DTA_CURRENT, D3DTA_CURRENT, D3DTA_CURRENT, D3DTA_CURRENT, D3DTA_CURRENT}},
    {1, D3DTSS_ADDRESSU, {kClamp, kWrap, kWrap, kWrap, kWrap}},
    {1, D3DTSS_ADDRESSV, {kClamp, kWrap, kWrap, kWrap, kWrap}},
    {1, D3DTSS_MINFILTER, {kLinear, kLinear, kLinear, kLinear, kLinear}},
    {1, D3DTSS_MAGFILTER, {kLinear, kLinear, kLinear, kLinear, kLinear}},
    {1, D3DTSS_MIPFILTER, {kLinear, kLinear, kLinear, kLinear, kLinear}},
    {1, D3DTSS_TEXTURETRANSFORMFLAGS, {0, 0, 0, 0, 0}},
};

// Failures are logged and nothing more: the caller carries on with the next device call, so one
// failed draw does not end the pass.
void logFailure(HRESULT result, const char* tag) {
    if (FAILED(result)) {
        emfTrace("HRESULT failed: %08Xh - %s\nMessage: %s\n", static_cast<unsigned>(result),
                 DXGetErrorString8(result), tag);
    }
}

} // namespace

// The faces and batches of one pass in a segment.
struct CEMFRenderMap::PassRange {
    int faceCount;
    int firstFace;
    int firstBatch;
    int batchCount;

    // The braces build a temporary through the four-value constructor below, in the order face
    // count, first face, first batch, batch count. Opaque faces start at face 0 of the segment's
    // vertex buffer; the other two kinds start where the header says.
    PassRange(const CEMFRenderSegment& segment, Pass pass) {
        const EMFSegmentHeader& h = segment.m_Header;
        switch (pass) {
        case Pass::Opaque:
            *this = {h.nOpaqueFaces, 0, h.nFirstOpaqueBatch, h.nOpaqueBatches};
            break;
        case Pass::Alpha:
            *this = {h.nAlphaFaces, h.nFirstAlphaFace, h.nFirstAlphaBatch, h.nAlphaBatches};
            break;
        default:
            *this = {h.nLiquidFaces, h.nFirstLiquidFace, h.nFirstLiquidBatch, h.nLiquidBatches};
            break;
        }
    }
    PassRange(int faces, int first, int batch, int batches)
        : faceCount(faces), firstFace(first), firstBatch(batch), batchCount(batches) {}
};

// Indexed by the numeric value of Pass, so the rows must stay in the order Opaque, Alpha, Liquids.
const CEMFRenderMap::PassTags CEMFRenderMap::kPassTags[3] = {
    {"RO: CSB", "RO: ASB", "RO: SSS", "RPOF: DP", "RPO: ST0", "RPO: ST1", "RPO: DP", "RO: ASB"},
    {"RA: CSB", "RA: ASB", nullptr, "RPAF: ST", "RPA: ST", "RPA: ST", "RPA: DP", nullptr},
    {"RL: CSB", "RL: ASB", "RL: SSS", "RPL: DP", "RPL: ST", "RPL: ST", "RPL: DP", "RL: ASB"},
};

// CollectVisible casts loaded segments straight to CEMFRenderSegment without a check, which relies
// on the map creating that type here.
std::unique_ptr<CEMFSegment> CEMFRenderMap::CreateSegment() {
    return std::make_unique<CEMFRenderSegment>();
}

// Records one block per table column. Between BeginStateBlock and EndStateBlock the set calls go
// into the block and leave the device's current states as they are. The device is used without a
// null check, so it must exist before this runs.
void CEMFRenderMap::InitStateBlocks() {
    DWORD* tokens[kBlocks] = {&m_dwSaveBlock, &m_dwSortedBlock, &m_dwOpaqueBlock, &m_dwAlphaBlock,
                              &m_dwLiquidsBlock};
    IDirect3DDevice8* device = g_pEMFDevice;
    for (int block = 0; block < kBlocks; ++block) {
        logFailure(device->BeginStateBlock(), "IRSB: BSB");
        for (const RenderStateRow& row : kRenderStates) {
            if (row.values[block] != kNotSet) {
                device->SetRenderState(row.state, row.values[block]);
            }
        }
        for (const StageStateRow& row : kStageStates) {
            device->SetTextureStageState(row.stage, row.state, row.values[block]);
        }
        // In Direct3D 8 a vertex format code passed here selects the fixed-function pipeline with
        // that format. Being part of the save block as well, the caller's own shader or format is
        // captured and put back around a pass.
        device->SetVertexShader(EMF_VERTEX_FVF);
        // The liquids block has texture transforms on, so it starts from an identity matrix that
        // leaves coordinates unchanged until a batch sets its scroll matrix.
        if (block == kLiquids) {
            D3DXMATRIX identity;
            D3DXMatrixIdentity(&identity);
            device->SetTransform(D3DTS_TEXTURE0, &identity);
        }
        logFailure(device->EndStateBlock(tokens[block]), "IRSB: ESB");
        DWORD passes = 0;
        if (FAILED(device->ValidateDevice(&passes))) {
            emfTrace("Failed to validate device during state block creation !\n\n");
        }
    }
}

int CEMFRenderMap::ReleaseDeviceObjects() {
    for (DWORD* token :
         {&m_dwAlphaBlock, &m_dwSaveBlock, &m_dwLiquidsBlock, &m_dwOpaqueBlock, &m_dwSortedBlock}) {
        // A token of 0 means no block. As the tokens are zeroed below, with or without a device, a
        // second call does nothing.
        if (*token != 0 && g_pEMFDevice) {
            g_pEMFDevice->DeleteStateBlock(*token);
        }
        *token = 0;
    }
    return EMF_OK;
}

// Must run before the passes, which walk the list it builds. The list holds plain pointers it does
// not own, so a segment that goes away has to be taken out through ForgetVisible.
int CEMFRenderMap::CollectVisible(const CFrustum& frustum, const EMFVec3& eye) {
    m_VisibleSegments.clear();
    for (CEMFSegment* loaded : m_LoadedSegments) {
        auto* segment = static_cast<CEMFRenderSegment*>(loaded);
        if (segment->m_nFaceCount == 0) {
            continue;
        }
        const D3DXVECTOR3 minimum(segment->m_vBoxMin.x, segment->m_vBoxMin.y, segment->m_vBoxMin.z);
        const D3DXVECTOR3 maximum(segment->m_vBoxMax.x, segment->m_vBoxMax.y, segment->m_vBoxMax.z);
        // A box partly inside the frustum is kept; the test drops a segment when the box is wholly
        // outside.
        if (frustum.TestBox(minimum, maximum, CFrustum::kAllPlanes) == CFrustum::kOutside) {
            continue;
        }
        m_VisibleSegments.push_back(segment);
        UpdateWaterOf(*segment);
        const float dx = segment->m_vCentre.x - eye.x;
        const float dz = segment->m_vCentre.z - eye.z;
        // The distance is stored squared, which sorts the same without a root. RenderPass compares
        // it with a squared limit, so both must stay squared.
        segment->m_fDistance = dx * dx + dz * dz;
    }
    // A stable sort keeps segments at equal distance in the order of the loaded list.
    std::stable_sort(m_VisibleSegments.begin(), m_VisibleSegments.end(),
                     [](const CEMFRenderSegment* a, const CEMFRenderSegment* b) {
                         return a->m_fDistance < b->m_fDistance;
                     });
    return EMF_OK;
}

void CEMFRenderMap::UpdateWaterOf(const CEMFRenderSegment& segment) {
    const EMFSegmentHeader& h = segment.m_Header;
    for (int b = h.nFirstLiquidBatch; b < h.nFirstLiquidBatch + h.nLiquidBatches; ++b) {
        const EMFBatch& batch = segment.m_Batches[b];
        UpdateWaterOnce(RenderTexture(batch.nFirstTexture));
        CEMFRenderTexture* second = RenderTexture(batch.nSecondTexture);
        // The second texture of a liquid batch may be an ordinary one, so it is asked first
        // whether it is water.
        if (second && second->IsWater()) {
            UpdateWaterOnce(second);
        }
    }
}

void CEMFRenderMap::UpdateWaterOnce(CEMFRenderTexture* texture) {
    if (!texture) {
        return;
    }
    // Read before the mark is set below, otherwise the first call of the frame would already skip.
    // A queued texture is marked but not updated, so it waits until its mark has been cleared
    // again.
    const bool skip =
        (texture->m_dwFlags & (CEMFRenderTexture::FLAG_QUEUED | CEMFRenderTexture::FLAG_WATER_UPDATED)) != 0;
    texture->m_dwFlags |= CEMFRenderTexture::FLAG_WATER_UPDATED;
    if (!skip) {
        texture->UpdateWater();
    }
}

void CEMFRenderMap::ClearTextureMarks() {
    for (const CEMFRenderSegment* segment : m_VisibleSegments) {
        if (segment->m_iAge < m_nKeepCount) {
            continue;
        }
        const EMFSegmentHeader& h = segment->m_Header;
        for (int b = h.nFirstLiquidBatch; b < h.nFirstLiquidBatch + h.nLiquidBatches; ++b) {
            const EMFBatch& batch = segment->m_Batches[b];
            if (CEMFRenderTexture* first = RenderTexture(batch.nFirstTexture)) {
                first->m_dwFlags &= ~CEMFRenderTexture::FLAG_WATER_UPDATED;
            }
            CEMFRenderTexture* second = RenderTexture(batch.nSecondTexture);
            if (second && second->IsWater()) {
                second->m_dwFlags &= ~CEMFRenderTexture::FLAG_WATER_UPDATED;
            }
        }
    }
}

void CEMFRenderMap::ForgetVisible(const CEMFRenderSegment* segment) {
    m_VisibleSegments.erase(std::remove(m_VisibleSegments.begin(), m_VisibleSegments.end(), segment),
                            m_VisibleSegments.end());
}

// The order matters: ages are set before streaming, ageing follows it, and textures load last.
// When streaming fails its code is returned at once, with neither ageing nor texture loading done.
int CEMFRenderMap::Restream(const EMFVec3& position) {
    for (CEMFSegment* segment : m_LoadedSegments) {
        segment->m_iAge = 1;
    }
    int code = StreamAround(position);
    if (code != EMF_OK) {
        return code;
    }
    AgeSegments();
    return LoadAllCachedTextures();
}

int CEMFRenderMap::RenderOpaque() {
    return RenderPass(Pass::Opaque, m_dwOpaqueBlock);
}

int CEMFRenderMap::RenderAlpha() {
    return RenderPass(Pass::Alpha, m_dwAlphaBlock);
}

int CEMFRenderMap::RenderLiquids() {
    return RenderPass(Pass::Liquids, m_dwLiquidsBlock);
}

// Saves the caller's states, applies the pass's block, draws the visible segments and puts the
// saved states back. The save block is shared by the passes, so they must run one after another,
// never nested. Without a device nothing is drawn and the result is still EMF_OK.
int CEMFRenderMap::RenderPass(Pass pass, DWORD block) {
    IDirect3DDevice8* device = g_pEMFDevice;
    if (!device) {
        return EMF_OK;
    }
    const PassTags& tags = kPassTags[static_cast<int>(pass)];
    logFailure(device->CaptureStateBlock(m_dwSaveBlock), tags.capture);
    logFailure(device->ApplyStateBlock(block), tags.apply);
    // The block records lighting as on; the map's own switch overrides it here and has to come
    // after the block is applied.
    device->SetRenderState(D3DRS_LIGHTING, m_bLighting);
    // Brings the cached modes in line with the block just applied. If they differed from the
    // device, SetAddressMode would skip a change that is needed.
    m_dwAddressMode[0] = pass == Pass::Liquids ? kWrap : kClamp;
    m_dwAddressMode[1] = kWrap;
    // With a detail distance of 100 the limit is 166 * 166 = 27556. A segment centre 100 and 120
    // units away along x and z gives 24400 and is textured; 100 and 140 gives 29600 and is not.
    const float textured = (m_fDetailDistance + kTexturedMargin) * (m_fDetailDistance + kTexturedMargin);
    for (const CEMFRenderSegment* segment : m_VisibleSegments) {
        const PassRange range(*segment, pass);
        if (range.faceCount == 0 || !segment->m_pVertexBuffer) {
            continue;
        }
        HRESULT result = device->SetStreamSource(0, segment->m_pVertexBuffer, sizeof(EMFVertex));
        if (tags.stream) {
            logFailure(result, tags.stream);
        }
        // Faces are unindexed triangles of three vertices. A first face of 200 starts at vertex
        // 600, and after a batch of 50 faces the cursor stands at 750. Batches must therefore lie
        // back to back in the buffer, in batch order.
        m_nVertexCursor = 3 * range.firstFace;
        if (segment->m_fDistance < textured) {
            DrawTextured(*segment, pass, range);
        } else {
            DrawUntextured(*segment, pass, range);
        }
    }
    HRESULT restored = device->ApplyStateBlock(m_dwSaveBlock);
    if (tags.restore) {
        logFailure(restored, tags.restore);
    }
    return EMF_OK;
}

// Turns off both texture stages, so the faces show their plain vertex colour.
void CEMFRenderMap::DrawUntextured(const CEMFRenderSegment& segment, Pass pass, const PassRange& range) {
    IDirect3DDevice8* device = g_pEMFDevice;
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    const char* tag = kPassTags[static_cast<int>(pass)].drawFar;
    for (int b = range.firstBatch; b < range.firstBatch + range.batchCount; ++b) {
        const EMFBatch& batch = segment.m_Batches[b];
        logFailure(device->DrawPrimitive(D3DPT_TRIANGLELIST, m_nVertexCursor, batch.nFaces), tag);
        m_nVertexCursor += 3 * batch.nFaces;
    }
    // Undoes the changes for the segments that follow. Stage 1 stays disabled, which is harmless
    // because both textured batch functions set its colour operation for each batch.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetRenderState(D3DRS_LIGHTING, m_bLighting);
    device->SetRenderState(D3DRS_COLORVERTEX, TRUE);
}

// The cursor moves on here, after the draw, so the batch functions must leave it alone.
void CEMFRenderMap::DrawTextured(const CEMFRenderSegment& segment, Pass pass, const PassRange& range) {
    for (int b = range.firstBatch; b < range.firstBatch + range.batchCount; ++b) {
        const EMFBatch& batch = segment.m_Batches[b];
        if (pass == Pass::Liquids) {
            DrawLiquidBatch(batch);
        } else {
            DrawBatch(batch, pass);
        }
        m_nVertexCursor += 3 * batch.nFaces;
    }
}

// Skips the device calls when the stage already has the mode. This holds as long as address modes
// change through this function during a pass.
void CEMFRenderMap::SetAddressMode(DWORD stage, DWORD mode) {
    if (m_dwAddressMode[stage] == mode) {
        return;
    }
    g_pEMFDevice->SetTextureStageState(stage, D3DTSS_ADDRESSU, mode);
    g_pEMFDevice->SetTextureStageState(stage, D3DTSS_ADDRESSV, mode);
    m_dwAddressMode[stage] = mode;
}

// Null for an index without a texture, and also while the texture has no device texture; binding
// null then leaves the stage empty.
IDirect3DTexture8* CEMFRenderMap::DeviceTexture(int index) const {
    CEMFRenderTexture* texture = RenderTexture(index);
    return texture ? texture->m_pTexture : nullptr;
}

void CEMFRenderMap::DrawBatch(const EMFBatch& batch, Pass pass) {
    IDirect3DDevice8* device = g_pEMFDevice;
    const PassTags& tags = kPassTags[static_cast<int>(pass)];
    // With the flag set, the texture's alpha is used as a grey colour in place of its red, green
    // and blue.
    device->SetTextureStageState(
        0, D3DTSS_COLORARG1,
        (batch.dwFlags & EMF_BATCH_ALPHA_FIRST) ? D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE : D3DTA_TEXTURE);
    SetAddressMode(0, (batch.dwFlags & EMF_BATCH_WRAP_FIRST) ? kWrap : kClamp);
    logFailure(device->SetTexture(0, DeviceTexture(batch.nFirstTexture)), tags.stage0);
    // On the old card the opaque pass treats a two-texture batch as if it had one, so the clouds
    // may take the free stage. The alpha pass still uses the second texture there.
    const bool noSecond = batch.nSecondTexture == -1 || (pass == Pass::Opaque && g_bOld3dfxCard);
    if (noSecond) {
        if (m_pCloudTexture) {
            // The clouds darken the ground: the stage modulates by the complemented cloud texture.
            device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
            logFailure(device->SetTexture(1, m_pCloudTexture), tags.stage1);
            SetAddressMode(1, kWrap);
            // Complementing turns a cloud value of 0.25 into a factor of 0.75, so brighter clouds
            // darken more. A later batch with a second texture sets this argument anew, so the
            // complement does not carry over.
            device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT);
        } else {
            device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
            logFailure(device->SetTexture(1, nullptr), tags.stage1);
        }
    } else {
        device->SetTextureStageState(
            1, D3DTSS_COLORARG1,
            (batch.dwFlags & EMF_BATCH_ALPHA_SECOND) ? D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE : D3DTA_TEXTURE);
        SetAddressMode(1, (batch.dwFlags & EMF_BATCH_WRAP_SECOND) ? kWrap : kClamp);
        logFailure(device->SetTexture(1, DeviceTexture(batch.nSecondTexture)), tags.stage1);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    }
    logFailure(device->DrawPrimitive(D3DPT_TRIANGLELIST, m_nVertexCursor, batch.nFaces), tags.draw);
}

void CEMFRenderMap::DrawLiquidBatch(const EMFBatch& batch) {
    IDirect3DDevice8* device = g_pEMFDevice;
    const PassTags& tags = kPassTags[static_cast<int>(Pass::Liquids)];
    // Scrolled coordinates can run past the 0 to 1 range, so the water has to repeat.
    SetAddressMode(0, kWrap);
    CEMFRenderTexture* water = RenderTexture(batch.nFirstTexture);
    // Without a texture the matrix of the previous batch, or the block's identity, stays in force.
    if (water) {
        device->SetTransform(D3DTS_TEXTURE0, &water->m_matScroll);
    }
    logFailure(device->SetTexture(0, DeviceTexture(batch.nFirstTexture)), tags.stage0);
    // The liquids block takes stage 0 alpha from the texture alone; this changes it to a product
    // with the vertex alpha.
    SetStageModulate(0);
    if (batch.nSecondTexture == -1) {
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        device->SetTexture(1, nullptr);
    } else {
        SetAddressMode(1, (batch.dwFlags & EMF_BATCH_WRAP_SECOND) ? kWrap : kClamp);
        device->SetTexture(1, DeviceTexture(batch.nSecondTexture));
        SetStageModulate(1);
    }
    logFailure(device->DrawPrimitive(D3DPT_TRIANGLELIST, m_nVertexCursor, batch.nFaces), tags.draw);
}

// Multiplies colour and alpha of the stage's texture with what comes in: the vertex colour at
// stage 0, the result of stage 0 at stage 1. A texture alpha of 0.5 over an incoming 0.5 gives
// 0.25.
void CEMFRenderMap::SetStageModulate(DWORD stage) {
    IDirect3DDevice8* device = g_pEMFDevice;
    device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}
