/*
 * Holds one effect mesh: the loaders pass imported vertices to build, which copies them into a
 * triangle-list primitive and reports whether that worked. The texture is either owned, and so
 * given back to the texture manager, or borrowed from another owner. Code that replaces the
 * texture releases the old one first, while m_bOwnsTexture still describes it, and then sets the
 * flag for the new one.
 */
#include "fx/FxMesh.h"

#include "engine/Log.h"
#include "engine/TextureManager.h"
#include "fx/FxManager.h"

#include <cstring>
#include <string>

namespace {

// Texture coordinates from the vertex's direction from the origin.
void coordinatesFromDirections(FxVertex* vertices, int count) {
    // Components from -1 to 1 become coordinates from 0 to 1: a vertex straight up the y axis gets
    // u 0.5 and v 1.
    for (int i = 0; i < count; ++i) {
        D3DXVECTOR3 n(vertices[i].x, vertices[i].y, vertices[i].z);
        D3DXVec3Normalize(&n, &n);
        vertices[i].u = (n.x + 1.0f) * 0.5f;
        vertices[i].v = (n.y + 1.0f) * 0.5f;
    }
}

} // namespace

FxMesh::FxMesh(IDirect3DDevice8* device) : m_pDevice(device) {}

FxMesh::~FxMesh() {
    delete m_pPrimitive;
    releaseTexture();
}

void FxMesh::releaseTexture() {
    if (m_pTexture != nullptr && m_bOwnsTexture) {
        g_TextureManager.releaseTexture(m_pTexture);
    }
    m_pTexture = nullptr;
}

int FxMesh::SetTexture(IDirect3DDevice8* device, const char* name) {
    if (device == nullptr || name == nullptr || name[0] == 0) {
        return 0;
    }
    // The caller may pass the mesh's own name buffer, and strncpy must not copy a buffer onto
    // itself.
    if (name != m_szTextureName) {
        std::strncpy(m_szTextureName, name, sizeof(m_szTextureName) - 1);
        m_szTextureName[sizeof(m_szTextureName) - 1] = 0;
    }
    releaseTexture();
    m_pTexture = g_TextureManager.getTexture(m_szTextureName, device, -1, 1, static_cast<D3DFORMAT>(0));
    m_bOwnsTexture = 1;
    return 1;
}

void FxMesh::CopyFrom(const FxMesh& other, IDirect3DDevice8* device) {
    m_pDevice = device;
    if (other.m_szTextureName[0] != 0) {
        SetTexture(device, other.m_szTextureName);
    } else {
        // A nameless texture is borrowed: its owner must keep it alive as long as this copy draws
        // with it.
        releaseTexture();
        m_pTexture = other.m_pTexture;
        m_bOwnsTexture = 0;
    }
    m_iVertexCount = other.m_iVertexCount;
    m_iTriangleCount = other.m_iTriangleCount;
    if (other.m_pPrimitive == nullptr) {
        return;
    }
    delete m_pPrimitive;
    m_pPrimitive = new FxPrimitive(device);
    if (FAILED(m_pPrimitive->create(other.m_pPrimitive->m_iPrimitiveCount, other.m_pPrimitive->m_Type))) {
        return;
    }
    const FxVertex* source = other.m_pPrimitive->lock();
    FxVertex* target = m_pPrimitive->lock();
    if (source != nullptr && target != nullptr) {
        std::memcpy(target, source, static_cast<size_t>(m_pPrimitive->m_iByteSize));
    }
    m_pPrimitive->unlock();
    other.m_pPrimitive->unlock();
}

// Takes the vertices over. Triangles share no vertices, so 12 of them need 36. A failed import
// arrives as null and gives 0, with the old primitive and counts untouched.
int FxMesh::build(FxMeshVertices vertices, int triangleCount) {
    if (vertices == nullptr) {
        return 0;
    }
    m_iTriangleCount = triangleCount;
    m_iVertexCount = triangleCount * 3;
    if (g_szFxImportedTextureName[0] == 0) {
        coordinatesFromDirections(vertices.get(), m_iVertexCount);
    }
    delete m_pPrimitive;
    m_pPrimitive = new FxPrimitive(m_pDevice);
    if (FAILED(m_pPrimitive->create(triangleCount, D3DPT_TRIANGLELIST))) {
        return 0;
    }
    FxVertex* target = m_pPrimitive->lock();
    if (target == nullptr) {
        return 0;
    }
    for (int i = 0; i < m_iVertexCount; ++i) {
        target[i] = vertices[static_cast<size_t>(i)];
        target[i].colour = 0xFFFFFFFF;
    }
    m_pPrimitive->unlock();
    return 1;
}

int FxMesh::LoadFromFile(const char* path) {
    if (m_pDevice == nullptr) {
        return 0;
    }
    int vertexCount = 0;
    int triangleCount = 0;
    FxMeshVertices vertices = importMeshByExtension(path, &vertexCount, &triangleCount);
    return build(std::move(vertices), triangleCount);
}

int FxMesh::LoadFromArchive(const char* entryName) {
    int vertexCount = 0;
    int triangleCount = 0;
    FxMeshVertices vertices;
    // Any other extension, mixed case such as ".Vtf" included, leaves the vertices null, and build
    // then answers 0.
    if (std::strstr(entryName, ".vtf") != nullptr || std::strstr(entryName, ".VTF") != nullptr) {
        vertices = importMeshVTFFromArchive(entryName, &vertexCount, &triangleCount);
    }
    return build(std::move(vertices), triangleCount);
}

int FxMesh::LoadFromMeshDirectory(const char* name) {
    // Two dots anywhere refuse the name, even in "a..b.ase"; a name inside a plain subdirectory
    // passes.
    const bool leaves = std::strstr(name, "..") != nullptr || name[0] == '\\' || name[0] == '/' ||
                        std::strchr(name, ':') != nullptr;
    if (leaves) {
        logDebug("FxMesh: mesh name %s leaves the mesh directory, refused\n", name);
        return 0;
    }
    return LoadFromFile((std::string(g_szFxMeshDirectory) + name).c_str());
}

void FxMesh::UseTexture(IDirect3DTexture8* texture) {
    // Without this test an owned texture would be released and then kept in use.
    if (texture == m_pTexture) {
        return;
    }
    releaseTexture();
    m_pTexture = texture;
    m_bOwnsTexture = 0;
}

void FxMesh::AdvanceFrame() {
    if (m_pPrimitive != nullptr) {
        m_pPrimitive->rebuild();
    }
}
