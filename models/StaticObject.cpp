/*
 * Turns a loaded mesh into two vertex buffers and draws them one material at a time. Loading fills
 * the parts, CreateVertexBuffers sizes the buffers and their bins, and the Fill methods sort faces
 * into bins, write them out as unindexed vertices and upload them. The bins link filling to
 * drawing, so their triangle ranges must always match what the buffer holds. RecordStateBlocks has
 * to run before Render or the batch calls, which capture the device's states, apply the model's
 * and then put the old ones back.
 */
#include "models/StaticObject.h"

#include "engine/GameDirectory.h"
#include "engine/Log.h"
#include "models/MeshFile.h"
#include "models/MeshSideFiles.h"
#include "platform/d3d8/D3D8Errors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kMipLevels = 10;
// Marks state block failures in DrawBuffer; kDrawBinsTag marks texture failures in the same draw,
// and kBatchTag those of the batch path.
constexpr char kDrawTag[] =
    "StaticObject - DrawMeshes(IDirect3DVertexBuffer8* pVertexBuffer, st_material *pMaterialSort)";
constexpr char kDrawBinsTag[] =
    "CStaticObject - DrawMeshes(IDirect3DVertexBuffer8* pVertexBuffer, st_material *pMaterialSort)";
constexpr char kBatchTag[] = "CStaticObject - DrawMeshes()";
constexpr char kStaticCreateTag[] = "CStaticObject - CreateVertexBuffers";

} // namespace

CStaticObject::CStaticObject(uint8_t progressive) : m_bProgressive(progressive) {
    m_iKind = kNodeStaticModel;
    m_iVertexFormat = static_cast<int32_t>(kCreatureVertexFormat);
    m_Injuries.Initialise();
}

// The injuries are released here and not in Release, so a call to Release alone leaves them in
// place.
CStaticObject::~CStaticObject() {
    CStaticObject::Release();
    m_Injuries.Release();
}

// Can be called repeatedly, since each buffer pointer is nulled once released. The bins hold raw
// pointers to the parts and their faces, so they must not outlive them.
void CStaticObject::Release() {
    m_szMeshName[0] = 0;
    for (IDirect3DVertexBuffer8** buffer : {&m_pMainBuffer, &m_pSecondBuffer}) {
        if (*buffer != nullptr) {
            (*buffer)->Release();
            *buffer = nullptr;
        }
    }
    m_MainBins.clear();
    m_SecondBins.clear();
    m_BindCopy.clear();
    m_WorldCopy.clear();
    m_iMainVertices = m_iMainTriangles = 0;
    m_iSecondVertices = m_iSecondTriangles = 0;
}

void CStaticObject::SetDevice(IDirect3DDevice8* device) {
    CMeshObject::SetDevice(device);
}

void CStaticObject::RecordStateBlocks() {
    if (m_pDevice == nullptr) {
        return;
    }
    // Blocks recorded earlier are deleted first, because the loop below overwrites their handles.
    DeleteStateBlocks();
    IDirect3DDevice8* d = m_pDevice;
    // Both blocks record the same list of states. For the saved block only the list matters,
    // because CaptureStateBlock replaces its values with the device's current ones before each
    // draw; the model block keeps the values written here. A state changed while drawing is
    // restored automatically only if it is in this list. The cull mode and the lights are not, so
    // DrawSecond and DrawBuffer restore those by hand.
    for (DWORD* block : {&m_dwSavedStateBlock, &m_dwModelStateBlock}) {
        // Until EndStateBlock the calls are recorded and not applied, so the device's own states
        // do not change here.
        d->BeginStateBlock();
        d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        d->SetRenderState(D3DRS_DITHERENABLE, TRUE);
        d->SetRenderState(D3DRS_COLORVERTEX, TRUE);
        d->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        d->SetRenderState(D3DRS_ZVISIBLE, 1);
        d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        d->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        d->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_INVERT);
        d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NEVER);
        d->SetRenderState(D3DRS_STENCILREF, 1);
        d->SetRenderState(D3DRS_STENCILMASK, 1);
        d->SetRenderState(D3DRS_STENCILWRITEMASK, 1);
        d->SetRenderState(D3DRS_EDGEANTIALIAS, FALSE);
        // Blending stays on for both buffers, which is why the order of the double-sided triangles
        // shows in the picture.
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        for (DWORD stage : {0u, 1u}) {
            d->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC);
            d->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_ANISOTROPIC);
            d->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
            if (stage == 0) {
                d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
                d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
                d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
                d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
                d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
                // Alpha is the texture's alpha times the device's texture factor. The factor
                // itself is not recorded, so the value set by the caller carries through to the
                // model.
                d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
            }
        }
        d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
        d->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
        d->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR2);
        d->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
        d->EndStateBlock(block);
    }
}

// ---- loading ----

bool CStaticObject::LoadFromFile(const char* path) {
    // A second load would write over live buffers and bins, so a loaded model is refused before
    // anything is touched.
    if (path == nullptr || IsLoaded()) {
        return false;
    }
    const bool loaded = loadMeshFile(this, path, kMipLevels);
    SetLoaded(loaded);
    // Needs the parts and materials read just above, since the buffer sizes and the number of bins
    // come from them.
    CreateVertexBuffers(0);
    // A path longer than the name array is cut short but still terminated.
    std::snprintf(m_szMeshName, sizeof(m_szMeshName), "%s", path);
    loadStaticInjuryFile(replacePathExtension(path, "inj").c_str(), &m_Injuries, m_pDevice, kMipLevels);
    m_Injuries.Select(1, 2);
    return loaded;
}

// A failed load returns before the flag, the buffers or the name change. A null name is stored as
// an empty string and no injury file is looked up for it. No injury is selected here; SelectInjury
// does that.
bool CStaticObject::LoadFromArchive(const char* name, int, int, int index) {
    if (!loadMeshFromArchive(this, name, kMipLevels, index)) {
        return false;
    }
    SetLoaded(true);
    CreateVertexBuffers(0);
    std::snprintf(m_szMeshName, sizeof(m_szMeshName), "%s", name != nullptr ? name : "");
    if (name != nullptr) {
        loadStaticInjuryFileFromArchive(replacePathExtension(name, "inj").c_str(), &m_Injuries, m_pDevice,
                                        kMipLevels);
    }
    return true;
}

// ---- buffers ----

void CStaticObject::MakeBins(std::vector<st_material>& bins, int capacity) {
    // There is one bin per material, with bin index equal to material index, and at least one bin
    // even without materials. In that case bin 0 collects the faces, and DrawBins finds no
    // material for it because 0 is not below a count of 0.
    bins.assign(static_cast<size_t>(std::max(GetMaterialCount(), 1)), st_material{});
    for (size_t j = 0; j < bins.size(); ++j) {
        // Each bin's capacity is the whole buffer's triangle count, since a single material may
        // own every face.
        bins[j].iCapacity = capacity;
        bins[j].iMaterial = static_cast<int32_t>(j);
    }
}

// The double-sided parts come first in the part list. With 5 parts of which 2 are double-sided,
// parts 0 and 1 go to the second buffer and parts 2 to 4 to the main one. A buffer without
// triangles is not created, and its pointer stays null, which the fill and draw methods test for.
bool CStaticObject::CreateVertexBuffers(int) {
    const int doubleSided = GetDoubleSidedPartCount();
    int mainTriangles = 0;
    int secondTriangles = 0;
    for (int p = 0; p < GetPartCount(); ++p) {
        (p < doubleSided ? secondTriangles : mainTriangles) += GetPart(p)->GetFaceCount();
    }
    // Progressive parts are reset before any level is chosen, so the level update at the end
    // starts from reset parts.
    if (m_bProgressive != 0) {
        for (int p = 0; p < GetPartCount(); ++p) {
            GetPart(p)->reset();
        }
    }
    if (mainTriangles != 0) {
        if (!CreateTriangleBuffer(mainTriangles, &m_pMainBuffer, kStaticCreateTag)) {
            return false;
        }
        m_iMainTriangles = mainTriangles;
        // Vertices are not shared between triangles: 100 triangles take 300 vertices. The size is
        // that of full detail, so a reduced level fits in the same buffer.
        m_iMainVertices = 3 * mainTriangles;
        MakeBins(m_MainBins, mainTriangles);
        if (m_bProgressive == 0) {
            FillMainBuffer(0);
        }
    }
    if (doubleSided > 0 && secondTriangles != 0) {
        if (!CreateTriangleBuffer(secondTriangles, &m_pSecondBuffer, kStaticCreateTag)) {
            return false;
        }
        m_iSecondTriangles = secondTriangles;
        m_iSecondVertices = 3 * secondTriangles;
        MakeBins(m_SecondBins, secondTriangles);
        if (m_bProgressive == 0) {
            FillSecondBuffer(0);
        }
    }
    // Progressive models are not filled above. The level update runs only now because the level
    // fills need both the buffers and their bins.
    if (m_bProgressive != 0) {
        SetLodDistance(m_fLodDistance, 1);
        UpdateLod();
    }
    return true;
}

// Bins the full-detail faces of parts firstPart up to but not including endPart. The bins keep
// addresses of elements in each part's Faces, so that vector must not be resized while they are in
// use.
void CStaticObject::BinFaces(std::vector<st_material>& bins, int firstPart, int endPart) {
    for (st_material& bin : bins) {
        bin.Triangles.clear();
        bin.iCount = 0;
    }
    for (int p = firstPart; p < endPart; ++p) {
        ProgressiveMesh* part = GetPart(p);
        for (const MeshFace& face : part->Faces) {
            BinTriangle t;
            t.pPart = part;
            t.pFace = &face;
            for (int i = 0; i < 3; ++i) {
                // Face corners are stored as offsets into an array of floats, three per vertex, so
                // offset 12 means vertex 4.
                t.aiCorner[i] = face.aiVertex[i] / 3;
            }
            // A negative material index falls into bin 0. Indices from 0 up must be below the
            // material count, as the bins are not grown here.
            st_material& bin = bins[static_cast<size_t>(std::max(face.iMaterial, 0))];
            bin.Triangles.push_back(t);
            ++bin.iCount;
        }
    }
}

// The faces of each part at the vertex count of the detail factor, without those whose mapped corners
// coincide; the vertices used are marked.
void CStaticObject::BinLevelFaces(std::vector<st_material>& bins, int firstPart, int endPart, int level) {
    (void)level;
    for (st_material& bin : bins) {
        bin.Triangles.clear();
        bin.iCount = 0;
    }
    for (int p = firstPart; p < endPart; ++p) {
        ProgressiveMesh* part = GetPart(p);
        // The vertex count to collapse to comes from the detail factor and not from the level
        // argument; the level is used later, in WriteBins.
        const int count = part->levelVertexCount(GetDetailFactor());
        const std::vector<MeshFace>& kept = part->getKeptFaces();
        for (size_t k = 0; k < kept.size(); ++k) {
            BinTriangle t;
            t.pPart = part;
            t.pFace = &kept[k];
            // The index among the kept faces is remembered because WriteBins needs it to find the
            // face's texture coordinates in a level snapshot. It must be k and not the position in
            // the bin, since dropped faces leave gaps.
            t.iLevelFace = static_cast<int32_t>(k);
            if (!part->mapKeptFace(static_cast<int>(k), count, t.aiCorner)) {
                continue;
            }
            for (int32_t corner : t.aiCorner) {
                part->Skinning.SkinnedFlags[static_cast<size_t>(corner)] = 1;
            }
            st_material& bin = bins[static_cast<size_t>(std::max(kept[k].iMaterial, 0))];
            bin.Triangles.push_back(t);
            ++bin.iCount;
        }
    }
}

// Three vertices a triangle, bin after bin in material order.
void CStaticObject::WriteBins(std::vector<st_material>& bins, std::vector<CreatureVertex>& out,
                              bool secondCoordinates, int level) const {
    out.clear();
    for (st_material& bin : bins) {
        // Bins of 4, 0 and 2 triangles start at triangles 0, 4 and 4. An empty bin shares its
        // start with the next one, and its zero count keeps it from being drawn.
        bin.iFirstTriangle = static_cast<int32_t>(out.size() / 3);
        for (const BinTriangle& t : bin.Triangles) {
            const CMeshPart& part = *t.pPart;
            const MeshFace& face = *t.pFace;
            // A level of -1 means full detail and takes texture offsets from the face itself. From
            // 0 up the part is treated as a ProgressiveMesh, which holds because both binning
            // methods store only such parts.
            const ProgressiveMesh* levels =
                level >= 0 ? static_cast<const ProgressiveMesh*>(t.pPart) : nullptr;
            const bool snapshot = levels != nullptr && levels->hasDiscreteLevels();
            for (int i = 0; i < 3; ++i) {
                const D3DXVECTOR3& p = part.Skinning.BindPositions[static_cast<size_t>(t.aiCorner[i])];
                const D3DXVECTOR3& n = part.Normal(face.aiNormal[i]);
                // A snapshot holds three offsets per kept face, so corner 2 of kept face 5 is read
                // at 5 x 3 + 2 = 17.
                const int32_t texOffset =
                    snapshot ? levels->getLevelSnapshot(level)[static_cast<size_t>(t.iLevelFace * 3 + i)]
                             : face.aiTexCoord[i];
                const D3DXVECTOR2& uv = part.TexCoord(texOffset);
                D3DXVECTOR2 second(0.0f, 0.0f);
                // Faces without injury mapping, and all faces of the second buffer, get 0, 0 as
                // their second coordinates.
                if (secondCoordinates && face.bInjuryMapped != 0) {
                    second = part.InjuryCoord(face.iBodySlot, face.aiInjuryCoord[i]);
                }
                // The field order must match CreatureVertex and its vertex format. The colour's
                // alpha byte is forced to 255 whatever the part stores.
                out.push_back({p.x, p.y, p.z, n.x, n.y, n.z,
                               part.Colours[static_cast<size_t>(face.aiColour[i])] | 0xFF000000u, uv.x, uv.y,
                               second.x, second.y});
            }
        }
    }
}

void CStaticObject::Upload(IDirect3DVertexBuffer8* buffer, const std::vector<CreatureVertex>& vertices) {
    // With no vertices the buffer keeps its old contents, which is harmless to drawing because the
    // bins are then empty too.
    if (buffer == nullptr || vertices.empty()) {
        return;
    }
    BYTE* data = nullptr;
    const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(CreatureVertex));
    if (FAILED(buffer->Lock(0, bytes, &data, 0)) || data == nullptr) {
        return;
    }
    std::memcpy(data, vertices.data(), bytes);
    buffer->Unlock();
}

// The vertices live only for the upload: the main buffer is never sorted, so no copy is kept in
// memory.
void CStaticObject::FillMainBuffer(int) {
    if (m_pMainBuffer == nullptr) {
        return;
    }
    std::vector<CreatureVertex> vertices;
    BinFaces(m_MainBins, GetDoubleSidedPartCount(), GetPartCount());
    WriteBins(m_MainBins, vertices, true, -1);
    Upload(m_pMainBuffer, vertices);
}

void CStaticObject::FillSecondBuffer(int) {
    if (m_pSecondBuffer == nullptr) {
        return;
    }
    BinFaces(m_SecondBins, 0, GetDoubleSidedPartCount());
    // The bind-space vertices are kept, as SortDoubleSided starts from them before each draw.
    WriteBins(m_SecondBins, m_BindCopy, false, -1);
    Upload(m_pSecondBuffer, m_BindCopy);
    // Gives the world copy the same length as the bind copy; SortDoubleSided writes into it by
    // index without resizing.
    m_WorldCopy = m_BindCopy;
}

void CStaticObject::FillMainLodBuffer(int level) {
    if (m_pMainBuffer == nullptr) {
        return;
    }
    std::vector<CreatureVertex> vertices;
    BinLevelFaces(m_MainBins, GetDoubleSidedPartCount(), GetPartCount(), level);
    WriteBins(m_MainBins, vertices, true, level);
    Upload(m_pMainBuffer, vertices);
}

void CStaticObject::FillSecondLodBuffer(int level) {
    if (m_pSecondBuffer == nullptr) {
        return;
    }
    BinLevelFaces(m_SecondBins, 0, GetDoubleSidedPartCount(), level);
    // Changing level replaces the bind copy as well, so the next sort works on the new level's
    // triangles.
    WriteBins(m_SecondBins, m_BindCopy, false, level);
    Upload(m_pSecondBuffer, m_BindCopy);
    m_WorldCopy = m_BindCopy;
}

// ---- the double-sided sort ----

void CStaticObject::SortByDepth(std::vector<SortKey>& keys) {
    // The comparison must stay strict, as std::sort requires: with >= two equal keys would each
    // come before the other.
    std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) { return a.fKey > b.fKey; });
}

// The triangles of each bin are sorted among themselves, so that every bin keeps its material.
void CStaticObject::SortDoubleSided() {
    if (m_pSecondBuffer == nullptr || m_BindCopy.empty()) {
        return;
    }
    const D3DXMATRIX& world = m_mWorld;
    // Each pass transforms the untouched bind copy, so the world matrix is never applied twice and
    // rounding errors do not build up from frame to frame.
    for (size_t v = 0; v < m_BindCopy.size(); ++v) {
        const CreatureVertex& in = m_BindCopy[v];
        CreatureVertex& out = m_WorldCopy[v];
        out = in;
        D3DXVECTOR3 p(in.x, in.y, in.z);
        D3DXVECTOR3 n(in.nx, in.ny, in.nz);
        D3DXVec3TransformCoord(&p, &p, &world);
        D3DXVec3TransformNormal(&n, &n, &world);
        out.x = p.x;
        out.y = p.y;
        out.z = p.z;
        out.nx = n.x;
        out.ny = n.y;
        out.nz = n.z;
    }
    std::vector<CreatureVertex> sorted;
    sorted.reserve(m_WorldCopy.size());
    std::vector<SortKey> keys;
    // Bins are appended in their original order and with unchanged counts, so each iFirstTriangle
    // stays right for the sorted buffer.
    for (const st_material& bin : m_SecondBins) {
        keys.clear();
        for (int32_t t = 0; t < bin.iCount; ++t) {
            const size_t base = static_cast<size_t>(bin.iFirstTriangle + t) * 3;
            // The sum of the three z values orders triangles just as their mean would, without a
            // division. Sums of 12 and 30 put the second triangle first.
            keys.push_back({bin.iFirstTriangle + t,
                            m_WorldCopy[base].z + m_WorldCopy[base + 1].z + m_WorldCopy[base + 2].z});
        }
        SortByDepth(keys);
        for (const SortKey& key : keys) {
            const size_t base = static_cast<size_t>(key.iTriangle) * 3;
            sorted.insert(sorted.end(), m_WorldCopy.begin() + static_cast<long>(base),
                          m_WorldCopy.begin() + static_cast<long>(base + 3));
        }
    }
    Upload(m_pSecondBuffer, sorted);
}

// ---- drawing ----

void CStaticObject::LogFailure(const char* tag, HRESULT result) const {
    logDebug("%s: %s\n", tag, DXGetErrorString8(result));
}

// Light 0 darkened and tinted by the blink colour; the caller sets it back after the draw.
void CStaticObject::ApplyBlink(D3DLIGHT8& saved) {
    // The light is saved before it is changed, and the copy goes back to the caller for restoring.
    m_pDevice->GetLight(0, &saved);
    const D3DLIGHT8 light = BlinkLight(saved, m_dwBlinkColour);
    m_pDevice->SetLight(0, &light);
    // Doubles the product of texture and light: 0.5 x 0.8 gives 0.8 instead of 0.4. This stage
    // state is in the recorded list, so the saved block undoes it.
    m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
}

// Every non-empty bin with one draw, its material's texture bound to stage 0 when it changes.
void CStaticObject::DrawBins(const std::vector<st_material>& bins, const char* logTag) {
    IDirect3DTexture8* bound = nullptr;
    for (const st_material& bin : bins) {
        // Direct3D does not accept a draw of zero primitives.
        if (bin.iCount <= 0) {
            continue;
        }
        const MeshMaterial* material =
            bin.iMaterial < GetMaterialCount() ? &GetMaterials()[bin.iMaterial] : nullptr;
        IDirect3DTexture8* texture =
            material != nullptr && material->pFirst ? material->pFirst->pTexture : nullptr;
        if (texture != nullptr && texture != bound) {
            const HRESULT result = m_pDevice->SetTexture(0, texture);
            if (FAILED(result)) {
                LogFailure(logTag, result);
            }
            bound = texture;
        }
        // The start is counted in vertices and the length in triangles, so a bin starting at
        // triangle 4 begins at vertex 12.
        m_pDevice->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(m_iPrimitiveType),
                                 static_cast<UINT>(3 * bin.iFirstTriangle), static_cast<UINT>(bin.iCount));
    }
}

void CStaticObject::DrawBuffer(IDirect3DVertexBuffer8* buffer, const std::vector<st_material>& bins) {
    // The capture must come before the model block is applied, or the model's own states would be
    // saved as the caller's.
    HRESULT result = m_pDevice->CaptureStateBlock(m_dwSavedStateBlock);
    if (FAILED(result)) {
        LogFailure(kDrawTag, result);
    }
    result = m_pDevice->ApplyStateBlock(m_dwModelStateBlock);
    if (FAILED(result)) {
        LogFailure(kDrawTag, result);
    }
    D3DLIGHT8 light{};
    const bool blink = m_bBlinkOn != 0;
    // The blink follows the model block, which sets the colour operation to plain modulate and
    // would otherwise cancel the doubling.
    if (blink) {
        ApplyBlink(light);
    }
    m_pDevice->SetStreamSource(0, buffer, sizeof(CreatureVertex));
    m_pDevice->SetVertexShader(kCreatureVertexFormat);
    m_pDevice->SetTexture(1, nullptr);
    // Both stages are cleared so that textures left by an earlier draw do not show; an injury
    // texture then takes stage 1 if one is selected.
    m_pDevice->SetTexture(0, nullptr);
    if (m_Injuries.Current() != nullptr) {
        m_pDevice->SetTexture(1, m_Injuries.Current());
    }
    DrawBins(bins, kDrawBinsTag);
    result = m_pDevice->ApplyStateBlock(m_dwSavedStateBlock);
    if (FAILED(result)) {
        LogFailure(kDrawTag, result);
    }
    if (blink) {
        // Light 0 as it was, so the rest of the frame is not darkened again.
        m_pDevice->SetLight(0, &light);
    }
}

void CStaticObject::DrawSecond() {
    if (m_pSecondBuffer == nullptr) {
        return;
    }
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The second buffer's vertices are already in world space after the sort, so the model's
    // matrix must not be applied again. The device is left with the identity as its world
    // transform.
    m_pDevice->SetTransform(D3DTS_WORLD, &identity);
    SortDoubleSided();
    DWORD cull = D3DCULL_CCW;
    // Read and restored here because the cull mode is not in the state blocks. The starting value
    // is Direct3D's default, used if the read fails.
    m_pDevice->GetRenderState(D3DRS_CULLMODE, &cull);
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DrawBuffer(m_pSecondBuffer, m_SecondBins);
    m_pDevice->SetRenderState(D3DRS_CULLMODE, cull);
}

// The main buffer goes first, so the blended double-sided triangles are laid over the ordinary
// parts already drawn.
void CStaticObject::Render() {
    if (m_pDevice == nullptr) {
        return;
    }
    const bool main = m_bDrawOptionA == 0 || m_bDrawOptionB == 0;
    const bool second = m_bDrawOptionA != 0;
    if (main && m_pMainBuffer != nullptr) {
        m_pDevice->SetTransform(D3DTS_WORLD, &m_mWorld);
        DrawBuffer(m_pMainBuffer, m_MainBins);
    }
    if (second) {
        DrawSecond();
    }
}

// Render states and lighting are the caller's. Bins are still drawn one by one, but always as
// triangle lists, and the double-sided triangles are sorted here too.
void CStaticObject::RenderGeometry() {
    if (m_pDevice == nullptr) {
        return;
    }
    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->SetTexture(1, nullptr);
    const auto drawAll = [this](IDirect3DVertexBuffer8* buffer, const std::vector<st_material>& bins) {
        m_pDevice->SetStreamSource(0, buffer, sizeof(CreatureVertex));
        m_pDevice->SetVertexShader(kCreatureVertexFormat);
        for (const st_material& bin : bins) {
            if (bin.iCount > 0) {
                m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(3 * bin.iFirstTriangle),
                                         static_cast<UINT>(bin.iCount));
            }
        }
    };
    if (m_pMainBuffer != nullptr) {
        m_pDevice->SetTransform(D3DTS_WORLD, &m_mWorld);
        drawAll(m_pMainBuffer, m_MainBins);
    }
    if (m_pSecondBuffer != nullptr) {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        m_pDevice->SetTransform(D3DTS_WORLD, &identity);
        SortDoubleSided();
        DWORD cull = D3DCULL_CCW;
        m_pDevice->GetRenderState(D3DRS_CULLMODE, &cull);
        m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        drawAll(m_pSecondBuffer, m_SecondBins);
        m_pDevice->SetRenderState(D3DRS_CULLMODE, cull);
    }
}

// ---- the plant batch ----

void CStaticObject::SetVertexBuffer() {
    if (m_pDevice == nullptr || m_pMainBuffer == nullptr) {
        return;
    }
    HRESULT result = m_pDevice->CaptureStateBlock(m_dwSavedStateBlock);
    if (SUCCEEDED(result)) {
        result = m_pDevice->ApplyStateBlock(m_dwModelStateBlock);
    }
    if (FAILED(result)) {
        LogFailure("CStaticObject - SetVertexBuffer", result);
    }
    m_pDevice->SetStreamSource(0, m_pMainBuffer, sizeof(CreatureVertex));
    m_pDevice->SetVertexShader(kCreatureVertexFormat);
}

// Draws only the main buffer, and relies on the stream and vertex format bound by SetVertexBuffer.
// The caller may change the world transform between calls.
void CStaticObject::DrawMeshes() {
    if (m_pDevice == nullptr || m_pMainBuffer == nullptr) {
        return;
    }
    m_pDevice->SetTexture(0, nullptr);
    m_pDevice->SetTexture(1, nullptr);
    DrawBins(m_MainBins, kBatchTag);
}

// Must follow the last copy, since the model's states stay on the device until then.
void CStaticObject::EndDrawMeshes() {
    if (m_pDevice == nullptr || m_pMainBuffer == nullptr) {
        return;
    }
    const HRESULT result = m_pDevice->ApplyStateBlock(m_dwSavedStateBlock);
    if (FAILED(result)) {
        LogFailure("CStaticObject - EndDrawMeshes()", result);
    }
}

// ---- device loss ----

void CStaticObject::ReleaseVertexBuffers() {
    logDebug("Releasing VBs for %s", m_szMeshName);
    DeleteStateBlocks();
    logDebug("...DONE\n");
}

// Blocks come first because drawing depends on them. A fixed model needs nothing more, while a
// progressive one has its level chosen again.
bool CStaticObject::RecreateVertexBuffers(int) {
    logDebug("Recreating VBs for StaticObject");
    RecordStateBlocks();
    if (m_bProgressive != 0) {
        SetLodDistance(m_fLodDistance, 1);
        UpdateLod();
    }
    logDebug("...DONE\n");
    return true;
}
