#pragma once
// A small textured triangle mesh of the effects: the effect mesh of an emitter, the meshes of the
// mesh-particle and shock-wave types and the optional mesh of a particle. One of the importers reads
// it; its triangles live in a primitive that draws them.

#include "fx/FxMeshImport.h"
#include "fx/FxPrimitive.h"

class FxMesh {
public:
    explicit FxMesh(IDirect3DDevice8* device);
    ~FxMesh();
    FxMesh(const FxMesh&) = delete;
    FxMesh& operator=(const FxMesh&) = delete;

    // This (new) mesh becomes a copy of the other for the device: the texture by its name (or the
    // other's texture, not owned, when it has no name), the counts and a primitive with the other's
    // vertices.
    void CopyFrom(const FxMesh& other, IDirect3DDevice8* device);
    // 0 without device or with an empty name; else the texture of the name, owned.
    int SetTexture(IDirect3DDevice8* device, const char* name);
    // A loose ASE, ASC or VTF file by its extension; 1 when the mesh has triangles.
    int LoadFromFile(const char* path);
    // A VTF entry of the game archive; 1 when the mesh has triangles.
    int LoadFromArchive(const char* entryName);
    // A file of the effect mesh directory. Names come from effect files: one that would leave the
    // directory (a "..", a leading separator or a drive) is refused with a log line.
    int LoadFromMeshDirectory(const char* name);
    // Draws with a texture that stays its owner's.
    void UseTexture(IDirect3DTexture8* texture);
    // Builds the primitive's buffer again.
    void AdvanceFrame();
    // A primitive with a vertex buffer to draw.
    bool HasGeometry() const { return m_pPrimitive != nullptr && m_pPrimitive->m_pVertexBuffer != nullptr; }

    IDirect3DDevice8* m_pDevice;
    IDirect3DTexture8* m_pTexture = nullptr;
    FxPrimitive* m_pPrimitive = nullptr;
    char m_szTextureName[FX_MESH_NAME_SIZE] = {};
    int32_t m_iVertexCount = 0;
    int32_t m_iTriangleCount = 0;
    // The texture goes back to the texture manager with the mesh.
    int32_t m_bOwnsTexture = 1;

private:
    int build(FxMeshVertices vertices, int triangleCount);
    void releaseTexture();
};
