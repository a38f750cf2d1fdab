/*
 * Wraps one Direct3D vertex buffer together with the states needed to draw it. Sizes follow from
 * the primitive type and count given to create; vertices are then written between lock and unlock,
 * and draw sends the whole buffer. Without a buffer, lock gives null and draw does nothing, so a
 * failed creation shows up as an absent object. The device pointer is held without a reference and
 * must outlive the primitive.
 */
#include "fx/FxPrimitive.h"

#include "engine/Log.h"
#include "engine/TextureManager.h"
#include "fx/FxMeshImport.h"
#include "platform/sys/SysClock.h"

#include <cstring>
#include <string>
#include <vector>

void fxSetModulatedStage(IDirect3DDevice8* device) {
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    // The colour arguments are left as the device has them; by Direct3D 8's defaults they are the
    // texture and the current colour, which at stage 0 is the diffuse one.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// In a strip or fan the first triangle takes three vertices and each further one adds a single
// vertex: 8 triangles need 10, against 24 as a list.
int fxPrimitiveVertexCount(D3DPRIMITIVETYPE type, int count) {
    switch (type) {
    case D3DPT_TRIANGLELIST:
        return 3 * count;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return count + 2;
    case D3DPT_LINELIST:
        return 2 * count;
    case D3DPT_LINESTRIP:
        return count + 1;
    default:
        return count;
    }
}

FxPrimitive::FxPrimitive(IDirect3DDevice8* device) : m_pDevice(device) {
    D3DXMatrixIdentity(&m_matWorld);
}

FxPrimitive::~FxPrimitive() {
    releaseBuffer();
    releaseTexture();
}

void FxPrimitive::releaseBuffer() {
    if (m_pVertexBuffer != nullptr) {
        m_pVertexBuffer->Release();
        m_pVertexBuffer = nullptr;
    }
    m_pLocked = nullptr;
}

// A borrowed texture is merely forgotten. Clearing the flag matters for useTexture, which stores
// its pointer right afterwards and must not inherit ownership from the previous texture.
void FxPrimitive::releaseTexture() {
    if (m_pTexture != nullptr && m_bOwnsTexture) {
        g_TextureManager.releaseTexture(m_pTexture);
    }
    m_pTexture = nullptr;
    m_bOwnsTexture = false;
}

// The old buffer is gone even when the creation fails, and the new one's contents are undefined
// until written.
HRESULT FxPrimitive::create(int count, D3DPRIMITIVETYPE type) {
    releaseBuffer();
    m_Type = type;
    m_iPrimitiveCount = count;
    // Without the test for a positive count, a strip of 0 triangles would come out as 2 vertices
    // and get a buffer.
    m_iVertexCount = count > 0 ? fxPrimitiveVertexCount(type, count) : 0;
    m_iByteSize = m_iVertexCount * static_cast<int32_t>(sizeof(FxVertex));
    if (m_pDevice == nullptr || m_iByteSize <= 0) {
        m_hrCreate = D3DERR_INVALIDCALL;
        return m_hrCreate;
    }
    m_hrCreate = m_pDevice->CreateVertexBuffer(static_cast<UINT>(m_iByteSize), FX_PRIMITIVE_USAGE,
                                               FX_VERTEX_FVF, D3DPOOL_MANAGED, &m_pVertexBuffer);
    if (FAILED(m_hrCreate)) {
        logDebug("FxPrimitive: vertex buffer of %d bytes not made\n", m_iByteSize);
        m_pVertexBuffer = nullptr;
    }
    return m_hrCreate;
}

FxVertex* FxPrimitive::lock() {
    BYTE* data = nullptr;
    if (m_pVertexBuffer == nullptr || FAILED(m_pVertexBuffer->Lock(0, 0, &data, 0))) {
        m_pLocked = nullptr;
        return nullptr;
    }
    m_pLocked = reinterpret_cast<FxVertex*>(data);
    return m_pLocked;
}

void FxPrimitive::unlock() {
    // The device's Unlock must pair with a successful Lock, so m_pLocked serves as the sign that
    // one is open.
    if (m_pVertexBuffer != nullptr && m_pLocked != nullptr) {
        m_pVertexBuffer->Unlock();
    }
    m_pLocked = nullptr;
}

// The previous texture goes first, so a null device or a failed load leaves the primitive with no
// texture.
void FxPrimitive::setTextureByName(const char* name) {
    releaseTexture();
    if (m_pDevice == nullptr) {
        return;
    }
    m_pTexture = g_TextureManager.getTexture(name, m_pDevice, -1, 1, static_cast<D3DFORMAT>(0));
    m_bOwnsTexture = m_pTexture != nullptr;
}

void FxPrimitive::useTexture(IDirect3DTexture8* texture) {
    // Passing back a texture the primitive owns must not release it: the reference would be given
    // up while the pointer stayed in use.
    if (texture == m_pTexture) {
        return;
    }
    releaseTexture();
    m_pTexture = texture;
}

void FxPrimitive::setWorld(const D3DXMATRIX& world) {
    m_matWorld = world;
    if (m_pDevice != nullptr) {
        m_pDevice->SetTransform(D3DTS_WORLD, &m_matWorld);
    }
}

void FxPrimitive::rebuild() {
    const FxVertex* vertices = lock();
    if (vertices == nullptr) {
        return;
    }
    const std::vector<FxVertex> copy(vertices, vertices + m_iVertexCount);
    unlock();
    if (FAILED(create(m_iPrimitiveCount, m_Type))) {
        return;
    }
    if (FxVertex* target = lock()) {
        std::memcpy(target, copy.data(), copy.size() * sizeof(FxVertex));
        unlock();
    }
}

// The copy runs over three vertices for each triangle, the count create worked out, so the
// imported array must hold that many, already unindexed.
int FxPrimitive::loadMesh(const char* name) {
    if (m_pDevice == nullptr) {
        return 0;
    }
    const std::string entry = std::string("FXResource\\msh\\") + name;
    int vertexCount = 0;
    int triangleCount = 0;
    const FxMeshVertices vertices = importMeshVTFFromArchive(entry.c_str(), &vertexCount, &triangleCount);
    if (vertices == nullptr || FAILED(create(triangleCount, D3DPT_TRIANGLELIST))) {
        return 0;
    }
    FxVertex* target = lock();
    if (target == nullptr) {
        return 0;
    }
    for (int i = 0; i < m_iVertexCount; ++i) {
        target[i] = vertices[static_cast<size_t>(i)];
        // The texture stage multiplies by the diffuse colour, so white shows the texture
        // unchanged.
        target[i].colour = 0xFFFFFFFF;
    }
    unlock();
    return 1;
}

void FxPrimitive::draw() {
    if (m_pVertexBuffer == nullptr || m_pDevice == nullptr) {
        return;
    }
    IDirect3DDevice8* device = m_pDevice;
    device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, static_cast<DWORD>(m_bDepthWrite));
    device->SetRenderState(D3DRS_CULLMODE, m_dwCullMode);
    device->SetRenderState(D3DRS_FILLMODE, m_bWireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
    fxSetModulatedStage(device);
    // With m_bNoBlend set, blending is not switched off: the draw uses whatever the device was
    // last given.
    if (!m_bNoBlend) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, static_cast<DWORD>(m_iSourceBlend));
        device->SetRenderState(D3DRS_DESTBLEND, static_cast<DWORD>(m_iDestinationBlend));
    }
    device->SetVertexShader(FX_VERTEX_FVF);
    device->SetStreamSource(0, m_pVertexBuffer, sizeof(FxVertex));
    device->SetTexture(0, m_pTexture);
    if (!m_bKeepWorld) {
        // The offset goes into a copy, or it would add up from draw to draw. With _42 at 5 and an
        // offset y of 2, each draw uses 7.
        D3DXMATRIX world = m_matWorld;
        world._41 += m_vTranslationOffset.x;
        world._42 += m_vTranslationOffset.y;
        world._43 += m_vTranslationOffset.z;
        device->SetTransform(D3DTS_WORLD, &world);
    }
    device->DrawPrimitive(m_Type, 0, static_cast<UINT>(m_iPrimitiveCount));
    // These two states return to fixed values, not to what they were before. Depth writing, fill
    // mode and blending stay as set here for whatever is drawn next.
    device->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

FxTimedMesh::FxTimedMesh(IDirect3DDevice8* device) : FxPrimitive(device) {}

// Only the float total includes the start offset: 40 ms after a reset with an offset of 100,
// m_iElapsed is 40 and m_fElapsed is 140.
void FxTimedMesh::reset() {
    m_dwStart = m_dwLast = timeGetTime();
    m_iDelta = m_iElapsed = 0;
    m_fDelta = 0.0f;
    m_fElapsed = m_fStartOffset;
    m_bStarted = 1;
}

void FxTimedMesh::update() {
    if (!m_bStarted) {
        reset();
    }
    const DWORD now = timeGetTime();
    // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to 0x10
    // gives 32.
    m_iDelta = static_cast<int32_t>(now - m_dwLast);
    m_dwLast = now;
    m_iElapsed += m_iDelta;
    m_fDelta = static_cast<float>(m_iDelta);
    m_fElapsed += m_fDelta;
}
