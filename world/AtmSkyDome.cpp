/*
 * Draws a sky dome around a given centre by multiplying a cloud texture with the vertex colour and
 * a gradient texture, then blending the result over the frame. Create records the render states,
 * expands the archived mesh into a vertex buffer and, if that worked, loads the gradient. Render
 * swaps the recorded states in and the previous ones back out around a single draw call. A
 * triangle count of zero marks a dome without geometry, for which Render does nothing.
 */
#include "world/AtmSkyDome.h"

#include "engine/ArchiveFile.h"
#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "engine/StateBlockPair.h"
#include "world/TriMesh.h"

#include <memory>

namespace {

constexpr float kDomeDrop = 75.0f;

void setDomeStates(IDirect3DDevice8* device) {
    // With depth testing and writing off, the dome covers whatever is already in the frame and
    // hides nothing drawn later, so it has to be drawn before the scene.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    // Cloud coordinates may run past 1 and repeat; the gradient is clamped so that its opposite
    // edges do not bleed into each other.
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    for (DWORD stage = 0; stage < 2; ++stage) {
        device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        // At stage 0 the current colour is the vertex diffuse, which brings in the sky colour; at
        // stage 1 it is the tinted cloud, which the gradient then modulates.
        device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
        device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // The result is source + destination * (1 - source), which cannot exceed 1: 0.5 over 0.4 gives
    // 0.5 + 0.4 * 0.5 = 0.7. Black cloud texels leave the background as it was.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    for (DWORD stage = 0; stage < 2; ++stage) {
        device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    }
    device->SetVertexShader(kSkyDomeFvf);
}

// Locks the whole buffer. A null result means that no lock is held, so callers unlock only after a
// non-null one.
SkyDomeVertex* lockVertices(IDirect3DVertexBuffer8* buffer) {
    BYTE* data = nullptr;
    if (FAILED(buffer->Lock(0, 0, &data, 0))) {
        return nullptr;
    }
    return reinterpret_cast<SkyDomeVertex*>(data);
}

} // namespace

// Release reaches the Direct3D device through the stored wrapper, so the wrapper must outlive the
// dome.
SkyDome::~SkyDome() {
    Release();
}

// True says only that an archive was given. A mesh that fails to load still gives true and leaves
// a dome that draws nothing.
bool SkyDome::Create(CArchiveFile* archive, D3DWrapper* wrapper) {
    if (!archive) {
        return false;
    }
    device = wrapper;
    InitStateBlocks();
    if (BuildVertexBuffer(archive)) {
        LoadGradient(archive);
    }
    return true;
}

bool SkyDome::BuildVertexBuffer(CArchiveFile* archive) {
    const int entry = archive->Find("util_objects\\sky_mesh");
    if (entry < 0) {
        logDebug(":: error :: SKYDOME: mesh file not found !\n");
        return false;
    }
    CMemFile file;
    TriMesh mesh;
    // The dome needs its positions and both coordinate sets.
    if (archive->LoadMemFileAt(file, entry) != 1 ||
        mesh.LoadFromMemory(file.GetData(), file.GetSize()) != 1 || !(mesh.flags & TRIMESH_POSITIONS) ||
        mesh.uvSetCount < 2) {
        logDebug(":: error :: SKYDOME: failed to load sky mesh from archive !\n");
        return false;
    }
    // The vertices are not indexed: each triangle has three of its own, so 200 triangles take 600
    // vertices.
    const UINT corners = static_cast<UINT>(mesh.triangleCount) * 3;
    vertexBuffer = device ? device->createVertexBuffer(corners, 0, kSkyDomeFvf, D3DPOOL_MANAGED) : nullptr;
    SkyDomeVertex* vertices = vertexBuffer ? lockVertices(vertexBuffer) : nullptr;
    if (!vertices) {
        logDebug(":: error :: SKYDOME: vertex-buffer for sky mesh could not be created !\n");
        ReleaseVertexBuffer();
        return false;
    }
    for (UINT i = 0; i < corners; ++i) {
        const D3DXVECTOR3& p = mesh.positions[i];
        // The sets change places: the mesh's second set is written first, for the clouds at stage
        // 0, and its first set second, for the gradient at stage 1.
        const D3DXVECTOR2& cloud = mesh.uvSets[1][i];
        const D3DXVECTOR2& gradient = mesh.uvSets[0][i];
        vertices[i] = {p.x, p.y, p.z, skyColor, cloud.x, cloud.y, gradient.x, gradient.y};
    }
    vertexBuffer->Unlock();
    // Set only once the buffer is filled, so a failed build leaves the count at zero.
    triangleCount = mesh.triangleCount;
    return true;
}

// Runs only after a successful BuildVertexBuffer, which guarantees a non-null device. If the
// archive lacks the file, the dome stays and is drawn without a gradient; if the texture cannot be
// created, the geometry goes too and nothing is drawn.
void SkyDome::LoadGradient(CArchiveFile* archive) {
    std::unique_ptr<CMemFile> file(archive->LoadNewMemFile("util_textures\\sky_gradient"));
    if (!file) {
        logDebug(":: error :: SKYDOME: failed to load sky-gradient texture in archive !\n");
        return;
    }
    const HRESULT result = D3DXCreateTextureFromFileInMemoryEx(
        device->m_pDevice, file->GetData(), static_cast<UINT>(file->GetSize()), D3DX_DEFAULT, D3DX_DEFAULT, 1,
        0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_LINEAR | D3DX_FILTER_MIRROR, D3DX_FILTER_NONE, 0,
        nullptr, nullptr, &gradientTexture);
    if (FAILED(result)) {
        gradientTexture = nullptr;
        logHResult(result, ":: error :: SKYDOME: failed to create gradient texture !\n");
        ReleaseVertexBuffer();
    }
}

void SkyDome::Render(D3DWrapper* wrapper, const D3DXVECTOR3& centre, IDirect3DTexture8* cloudTexture) {
    if (!vertexBuffer || triangleCount <= 0 || !cloudTexture || !wrapper || !wrapper->m_pDevice) {
        return;
    }
    IDirect3DDevice8* d = wrapper->m_pDevice;
    D3DXMATRIX world;
    // The dome sits 75 units below the centre: a centre height of 100 puts its origin at 25.
    D3DXMatrixTranslation(&world, centre.x, centre.y - kDomeDrop, centre.z);
    d->SetTransform(D3DTS_WORLD, &world);
    // The capture must come before the apply, or the dome's own states would be saved as the
    // previous ones. Both blocks belong to the device given to Create, so the wrapper passed here
    // must hold that same device.
    d->CaptureStateBlock(saveBlock);
    d->ApplyStateBlock(applyBlock);
    d->SetTexture(0, cloudTexture);
    if (gradientTexture) {
        d->SetTexture(1, gradientTexture);
    } else {
        // Has to follow the apply, which would otherwise switch the stage back to modulate.
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    }
    d->SetStreamSource(0, vertexBuffer, sizeof(SkyDomeVertex));
    d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(triangleCount));
    d->SetTransform(D3DTS_WORLD, &g_matIdentity);
    d->ApplyStateBlock(saveBlock);
}

void SkyDome::SetColor(D3DCOLOR color) {
    // Stored even without a buffer, so a colour set before Create is written into the vertices
    // when they are built.
    skyColor = color;
    SkyDomeVertex* vertices = vertexBuffer ? lockVertices(vertexBuffer) : nullptr;
    if (!vertices) {
        return;
    }
    for (int i = 0; i < triangleCount * 3; ++i) {
        vertices[i].color = color;
    }
    vertexBuffer->Unlock();
}

void SkyDome::InitStateBlocks() {
    if (device) {
        recordStateBlockPair(device->m_pDevice, applyBlock, saveBlock, setDomeStates, "world\\AtmSkyDome",
                             140);
    }
}

void SkyDome::ReleaseStateBlocks() {
    if (device) {
        releaseStateBlockPair(device->m_pDevice, applyBlock, saveBlock);
    }
}

void SkyDome::ReleaseVertexBuffer() {
    if (vertexBuffer) {
        vertexBuffer->Release();
        vertexBuffer = nullptr;
    }
    triangleCount = 0;
}

void SkyDome::Release() {
    ReleaseStateBlocks();
    ReleaseVertexBuffer();
    if (gradientTexture) {
        gradientTexture->Release();
        gradientTexture = nullptr;
    }
}
