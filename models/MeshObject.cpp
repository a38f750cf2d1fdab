/*
 * Keeps the state shared by the models: device and state blocks, mesh parts, materials, texture
 * records, bone effects and point lists. A reader hands over the mesh through TakeMesh, after
 * which textures are bound to the materials and the level of detail settings are passed on to the
 * parts. SetLodDistance stores a distance, and UpdateLod turns it into a detail factor and asks
 * the derived class to refill its buffers when that factor changes. Release drops what the model
 * owns, and the device pointer has to outlive the state blocks made on it.
 */
#include "models/MeshObject.h"

#include "engine/Log.h"
#include "engine/TextureManager.h"
#include "models/BoneEffects.h"
#include "models/CreatureEffect.h"
#include "models/MeshBins.h"
#include "models/MeshFile.h"
#include "models/PointBody.h"
#include "platform/d3d8/D3D8Errors.h"

#include <cmath>
#include <cstdio>
#include <cstring>

CMeshObject::CMeshObject() = default;

CMeshObject::~CMeshObject() {
    // The derived part is already gone when this runs, so this class's own Release is named
    // outright; the virtual DeletePointBodies it calls also resolves to this class here.
    CMeshObject::Release();
}

void CMeshObject::DeleteStateBlocks() {
    if (m_pDevice == nullptr) {
        return;
    }
    for (DWORD* block : {&m_dwSavedStateBlock, &m_dwModelStateBlock}) {
        // Zero means no block is held. Resetting the handle after deletion makes a second call
        // harmless.
        if (*block != 0) {
            m_pDevice->DeleteStateBlock(*block);
            *block = 0;
        }
    }
}

// The level of detail settings, blink colours, mip level count and creature directory are not
// reset and carry over to the next load.
void CMeshObject::Release() {
    m_bLoaded = 0;
    m_bShadeFlag = 1;
    m_bDrawOptionA = 1;
    m_bDrawOptionB = 0;
    m_iPrimitiveType = D3DPT_TRIANGLELIST;
    m_iVertexFormat = 0;
    m_fScale = 1.0f;
    m_Textures.clear();
    m_Materials.clear();
    m_Parts.clear();
    m_iDoubleSidedParts = 0;
    m_DoubleSidedScratch = {};
    // This must come before the device pointer is cleared: without a device DeleteStateBlocks
    // returns at once and both handles would stay set.
    DeleteStateBlocks();
    m_pDevice = nullptr;
    DeletePointBodies();
    // The list holds plain pointers, so clearing it alone would not destroy the effects.
    for (CCreatureEffect* effect : m_BoneEffects) {
        delete effect;
    }
    m_BoneEffects.clear();
    m_szPointFileName[0] = 0;
}

void CMeshObject::DeletePointBodies() {
    // The lists of plain pointers are emptied first and the owning m_PointBodies last, so none of
    // them is left pointing at a deleted body.
    m_PartPointOutput.clear();
    m_MarkerPointOutput.clear();
    m_Kind2Bodies.clear();
    m_Kind3Bodies.clear();
    m_ShapeBodies.clear();
    m_MarkerBodies.clear();
    m_PointBodies.clear();
}

void CMeshObject::SetDevice(IDirect3DDevice8* device) {
    // The blocks belong to the old device and must be deleted through it before the pointer
    // changes. With an unchanged device RecordStateBlocks deletes them itself; with a null one it
    // records nothing.
    if (device != m_pDevice) {
        DeleteStateBlocks();
    }
    m_pDevice = device;
    RecordStateBlocks();
}

void CMeshObject::RecordStateBlocks() {
    if (m_pDevice == nullptr) {
        return;
    }
    DeleteStateBlocks();
    IDirect3DDevice8* d = m_pDevice;
    for (DWORD* block : {&m_dwSavedStateBlock, &m_dwModelStateBlock}) {
        // Until EndStateBlock the calls below are recorded into the block instead of being applied
        // to the device, so recording does not disturb the current drawing state.
        d->BeginStateBlock();
        d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        d->SetRenderState(D3DRS_DITHERENABLE, TRUE);
        d->SetRenderState(D3DRS_COLORVERTEX, TRUE);
        d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        d->SetRenderState(D3DRS_ZVISIBLE, TRUE);
        d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        d->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        d->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_INVERT);
        d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NEVER);
        d->SetRenderState(D3DRS_ZBIAS, 0);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        d->SetRenderState(D3DRS_STENCILREF, 1);
        d->SetRenderState(D3DRS_STENCILMASK, 1);
        d->SetRenderState(D3DRS_STENCILWRITEMASK, 1);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        for (DWORD stage : {0u, 1u}) {
            d->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
            d->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
            d->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
        }
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        // Stage 0 alpha is the texture's alpha times that of the texture factor. The block does
        // not record D3DRS_TEXTUREFACTOR, so the fade depends on the value the device holds when
        // drawing.
        d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        // Stage 1 lays its texture over the stage 0 result by the texture's own alpha: at alpha
        // 0.25 a quarter comes from this texture and three quarters from stage 0.
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA);
        d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        d->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        // These sources count because D3DRS_COLORVERTEX is on above: diffuse comes from the first
        // vertex colour, ambient and specular from the second, emissive from the material.
        d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
        d->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
        d->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR2);
        d->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
        d->EndStateBlock(block);
    }
}

// The pointer is overwritten without a release, so a caller must release an earlier buffer before
// passing it in.
bool CMeshObject::CreateTriangleBuffer(int triangles, IDirect3DVertexBuffer8** buffer, const char* tag) {
    *buffer = nullptr;
    if (m_pDevice == nullptr) {
        return false;
    }
    // In the managed pool Direct3D keeps a system memory copy, so the buffer survives a device
    // reset.
    const HRESULT result = m_pDevice->CreateVertexBuffer(static_cast<UINT>(triangles) * kTriangleBytes, 0,
                                                         kCreatureVertexFormat, D3DPOOL_MANAGED, buffer);
    if (FAILED(result)) {
        *buffer = nullptr;
        logDebug("%s: %s\n", tag, DXGetErrorString8(result));
        return false;
    }
    return true;
}

D3DLIGHT8 CMeshObject::BlinkLight(const D3DLIGHT8& light, D3DCOLOR colour) {
    // Dividing by 512 caps the added part just below one half. Colour 0xFF8000 on a white light
    // gives red 0.2 + 0.498, green 0.2 + 0.25 and blue 0.2.
    const auto tint = [colour](int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 512.0f; };
    // Starting from a copy keeps the type, direction, range, specular colour and both alphas of
    // the given light.
    D3DLIGHT8 out = light;
    out.Diffuse.r = 0.2f * light.Diffuse.r + tint(16);
    out.Diffuse.g = 0.2f * light.Diffuse.g + tint(8);
    out.Diffuse.b = 0.2f * light.Diffuse.b + tint(0);
    out.Ambient.r = 0.2f * light.Ambient.r + tint(16);
    out.Ambient.g = 0.2f * light.Ambient.g + tint(8);
    out.Ambient.b = 0.2f * light.Ambient.b + tint(0);
    return out;
}

// ---- effects ----

int CMeshObject::SetEffects(CCreatureEffect* const* effects) {
    // The count comes from the current list, not from the caller, so the array must hold at least
    // that many effects.
    const int count = static_cast<int>(m_BoneEffects.size());
    for (int i = 0; i < count; ++i) {
        m_BoneEffects[static_cast<size_t>(i)] = effects[i];
    }
    return count;
}

void CMeshObject::CopyFxPresets(std::vector<CCreatureEffect*>& target) {
    logDebug("Getting copy of fx presets for %s...", m_szCreatureDirectory);
    for (const CCreatureEffect* effect : m_BoneEffects) {
        // An effect that yields no copy is skipped, so positions in the target list need not match
        // those in m_BoneEffects.
        if (CCreatureEffect* copy = copyBoneEffect(*effect, modelFxManager())) {
            target.push_back(copy);
        }
    }
    logDebug("DONE\n");
}

// ---- placement ----

void CMeshObject::SetTransform(const D3DXMATRIX& world, float scale) {
    m_mWorld = world;
    // The scale is stored beside the matrix and not multiplied into it.
    m_fScale = scale;
}

void CMeshObject::SetDrawOptions(uint8_t a, uint8_t b) {
    m_bDrawOptionA = a;
    m_bDrawOptionB = b;
}

// The box is returned as stored, without the world matrix or the scale applied.
bool CMeshObject::GetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) const {
    *minimum = m_vBoxMin;
    *maximum = m_vBoxMax;
    return true;
}

int CMeshObject::GetTotalFaceCount() const {
    int total = 0;
    for (const auto& part : m_Parts) {
        total += part->GetFaceCount();
    }
    return total;
}

int CMeshObject::GetTotalVertexCount() const {
    int total = 0;
    for (const auto& part : m_Parts) {
        total += part->GetVertexCount();
    }
    return total;
}

ProgressiveMesh* CMeshObject::GetPart(int index) const {
    return index >= 0 && index < GetPartCount() ? m_Parts[static_cast<size_t>(index)].get() : nullptr;
}

int CMeshObject::GetPartFrameCount(int index) const {
    const ProgressiveMesh* part = GetPart(index);
    return part != nullptr ? part->GetFrameCount() : 0;
}

// ---- blink ----

D3DCOLOR CMeshObject::LitBlinkColour(D3DCOLOR colour, float intensity) {
    // 1.44269504 is the base-2 logarithm of e, so this is 0.5 e^(1 - intensity). Intensity 1
    // halves a channel, 128 becoming 64; intensity 0 gives about 1.359, which takes 255 to 346
    // and, after the cut to 8 bits, to 90.
    const float k = 0.5f * std::exp2((1.0f - intensity) * 1.44269504f);
    const auto lit = [k](DWORD channel) {
        const float value = static_cast<float>(channel & 0xFF) * k;
        // Callers keep value below 256; anything beyond is cut to its low 8 bits.
        const float bounded = value > 0.0f && value < 65536.0f ? value : 0.0f;
        // The bound above also turns NaN and huge values into 0, because converting a float that
        // does not fit the integer type is undefined.
        return static_cast<DWORD>(bounded) & 0xFF;
    };
    return lit(colour >> 16) << 16 | lit(colour >> 8) << 8 | lit(colour);
}

void CMeshObject::SetBlink(D3DCOLOR colour, float intensity, uint8_t on) {
    m_bBlinkOn = on;
    m_dwBlinkColour = colour;
    // The intensity itself is not kept, so changing it takes another call with the colour.
    m_dwLitBlinkColour = LitBlinkColour(colour, intensity);
}

// ---- level of detail ----

void CMeshObject::SetLodDistance(float distance, uint8_t force) {
    m_fLodDistance = distance;
    m_bForcedLodUpdate = force;
}

// Factor 1 is full detail and 0 the least. With the default range of 10 to 50, distance 20 gives 1
// - 10/40 = 0.75, anything nearer than 10 gives 1, and 50 or more gives 0.
void CMeshObject::UpdateLod() {
    const float d = m_fLodDistance;
    const float n = m_fNearDistance;
    const float range = std::fabs(m_fFarDistance - n);
    float factor = 1.0f;
    int level = 0;
    // A range of zero would divide by zero, so it keeps full detail here.
    if (d >= n && range != 0.0f) {
        factor = 1.0f - std::min((d - n) / range, 1.0f);
    }
    if (m_bSteppedLevels != 0) {
        factor = 1.0f;
        if (d >= m_fFarDistance) {
            level = 1;
            factor = 0.0f;
        } else {
            // Stepped mode splits the range in two halves. With 10 to 50, distances from 10 to
            // below 30 give level 0 and factor 1, those from 30 to below 50 level 1 and factor 0;
            // nearer than 10 keeps the level 0 set above.
            const float h = range * 0.5f;
            for (int k = 0; k < 2; ++k) {
                const float from = n + static_cast<float>(k) * h;
                if (from <= d && d < from + h) {
                    level = k;
                    factor = static_cast<float>(1 - k);
                    break;
                }
            }
        }
    }
    // Comparing the factor alone is enough in stepped mode too, since level 0 goes with factor 1
    // and level 1 with factor 0. The force byte is not cleared here, so it causes a refill on each
    // call until SetLodDistance sets it to 0.
    if (factor == m_fDetailFactor && m_bForcedLodUpdate == 0) {
        return;
    }
    // Stored before the fills, which are passed just the level, so a derived class reading the
    // member sees the new factor.
    m_fDetailFactor = factor;
    FillMainLodBuffer(level);
    if (m_iDoubleSidedParts > 0) {
        FillSecondLodBuffer(level);
    }
}

// Nothing is refilled here; the new range takes effect at the next UpdateLod.
void CMeshObject::SetLodRange(float nearDistance, float farDistance) {
    m_fNearDistance = nearDistance;
    m_fFarDistance = farDistance;
}

void CMeshObject::SetSteppedLevels(uint8_t flag) {
    m_bSteppedLevels = flag;
    // The parts held now are told; TakeMesh does not repeat the setting on parts it brings in
    // later.
    for (const auto& part : m_Parts) {
        part->setDiscreteLevels(flag != 0);
    }
}

void CMeshObject::SetPartLodValue(int32_t value) {
    m_iPartLodValue = value;
    for (const auto& part : m_Parts) {
        part->setMinimumVertexCount(value);
    }
}

// The model keeps no copy of the switches, so they have to be set again after new parts are taken.
void CMeshObject::SetPartLodFlags(const uint8_t flags[ProgressiveMesh::kSwitchCount]) {
    for (const auto& part : m_Parts) {
        part->setSwitches(flags);
    }
}

// ---- textures ----

int CMeshObject::LoadPartTextures(const char (*names)[256], int nameCount, const int32_t* ids, int idCount) {
    const int count = GetMaterialCount();
    if (g_pTextureManager == nullptr || ids == nullptr) {
        // The result is the material count on each path, not the number of textures bound.
        return count;
    }
    for (int j = 0; j < count && j < idCount && (names == nullptr || j < nameCount); ++j) {
        const int32_t id = ids[j];
        // Id 0 leaves the material with whatever texture and id it had.
        if (id == 0) {
            continue;
        }
        MeshMaterial& material = m_Materials[static_cast<size_t>(j)];
        IDirect3DTexture8* texture =
            names != nullptr
                ? g_pTextureManager->getTexture(names[j], m_pDevice, id, static_cast<UINT>(m_iMipLevels),
                                                D3DFMT_UNKNOWN)
                : g_pTextureManager->getTextureById(id, m_pDevice, static_cast<UINT>(m_iMipLevels));
        material.FirstRecord().pTexture = texture;
        // The id is recorded even when the manager returned null, and ReloadTextures passes it on
        // later.
        material.iTextureId = id;
    }
    return count;
}

void CMeshObject::LoadPartTexturesById(const char (*names)[256], int nameCount, const int32_t* ids,
                                       int idCount) {
    if (names == nullptr || ids == nullptr || g_pTextureManager == nullptr) {
        return;
    }
    const int count = GetMaterialCount();
    for (int j = 0; j < count && j < idCount && j < nameCount; ++j) {
        const int32_t id = ids[j];
        if (id == 0) {
            continue;
        }
        MeshMaterial& material = m_Materials[static_cast<size_t>(j)];
        IDirect3DTexture8* texture =
            g_pTextureManager->addTexture(names[j], m_pDevice, id, static_cast<UINT>(m_iMipLevels));
        MeshTextureRef& record = material.FirstRecord();
        record.pTexture = texture;
        material.iTextureId = id;
        if (texture != nullptr) {
            if (const TextureEntry* entry = g_pTextureManager->findTextureById(id)) {
                // The record takes the name of the manager's entry rather than names[j];
                // ReloadTextures loads by this name.
                record.SetName(entry->name);
            }
        }
    }
}

bool CMeshObject::ReloadTextures() {
    if (g_pTextureManager == nullptr) {
        return true;
    }
    for (MeshMaterial& material : m_Materials) {
        // Materials without a first record are skipped. A null answer replaces the old pointer as
        // well, and the function still returns true.
        if (material.pFirst) {
            material.pFirst->pTexture = g_pTextureManager->addTexture(
                material.pFirst->szName, m_pDevice, material.iTextureId, static_cast<UINT>(m_iMipLevels));
        }
    }
    return true;
}

bool CMeshObject::ReplaceTexture(IDirect3DTexture8* texture, const char* path) {
    MeshTextureRef* found = nullptr;
    // The search runs to the end, so the last matching record is taken. It covers m_Textures, not
    // the records inside the materials.
    for (const auto& record : m_Textures) {
        if (record->pTexture == texture) {
            found = record.get();
        }
    }
    if (found == nullptr || g_pTextureManager == nullptr) {
        return false;
    }
    // Loaded before the old texture is released, so a failed load leaves the record as it was. It
    // asks for one mip level whatever m_iMipLevels says.
    IDirect3DTexture8* replacement = g_pTextureManager->addTexture(path, m_pDevice, -1, 1);
    if (replacement == nullptr) {
        return false;
    }
    g_pTextureManager->releaseTexture(texture);
    found->pTexture = replacement;
    found->SetName(path);
    return true;
}

MeshTextureRef* CMeshObject::FindTextureRecord(int32_t id) const {
    for (const auto& record : m_Textures) {
        if (record->iId == id) {
            // The first match wins. The model still owns the record, so the pointer must not be
            // used after Release.
            return record.get();
        }
    }
    return nullptr;
}

// ---- points ----

bool CMeshObject::ReloadPartPoints() {
    // Cleared before loading, so the old lists are gone even when the load fails.
    m_MeshPointLists.clear();
    return loadMeshPointLists(m_szPointFileName, m_MeshPointLists);
}

bool CMeshObject::ReloadPartPointsFromFile(const char* path) {
    m_MeshPointLists.clear();
    // The stored point file name is not changed, so a later ReloadPartPoints goes back to that
    // name.
    return loadMeshPointListsFile(path, m_MeshPointLists);
}

void CMeshObject::SetPointFileName(const char* name) {
    // Release empties this name, so it must be set again before ReloadPartPoints.
    std::snprintf(m_szPointFileName, sizeof(m_szPointFileName), "%s", name != nullptr ? name : "");
}

void CMeshObject::SetCreatureDirectory(const char* directory) {
    std::snprintf(m_szCreatureDirectory, sizeof(m_szCreatureDirectory), "%s",
                  directory != nullptr ? directory : "");
}

void CMeshObject::TakeMesh(std::vector<std::unique_ptr<ProgressiveMesh>> parts, int doubleSidedParts,
                           std::vector<MeshMaterial> materials,
                           std::vector<std::unique_ptr<MeshTextureRef>> textures) {
    m_Parts = std::move(parts);
    m_iDoubleSidedParts = doubleSidedParts;
    m_Materials = std::move(materials);
    // The records are appended, while parts and materials are replaced, so records already in
    // m_Textures stay.
    for (auto& record : textures) {
        m_Textures.push_back(std::move(record));
    }
    size_t scratch = 0;
    // The double-sided parts must stand first, and their count must not exceed the number of
    // parts, as the index is unchecked. Two such parts of 100 and 50 faces need 150 * 8 = 1200
    // bytes.
    for (int i = 0; i < doubleSidedParts; ++i) {
        scratch += static_cast<size_t>(m_Parts[static_cast<size_t>(i)]->GetFaceCount()) * 8;
    }
    m_DoubleSidedScratch.assign(scratch, 0);
}

// ---- sorting ----

int CMeshObject::compareByDepthDescending(const void* a, const void* b) {
    float keyA;
    float keyB;
    // Copying the bytes reads the float without relying on the alignment or type of the raw
    // record.
    std::memcpy(&keyA, static_cast<const uint8_t*>(a) + 4, sizeof(keyA));
    std::memcpy(&keyB, static_cast<const uint8_t*>(b) + 4, sizeof(keyB));
    // The larger key sorts first: 2.0 against 5.0 gives 1, which puts 5.0 ahead.
    return keyA < keyB ? 1 : -1;
}
