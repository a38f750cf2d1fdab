#pragma once
// The unindexed triangle-mesh format of the sky dome and the shops' holograms. A file holds a flags
// word, a triangle count and per triangle, in this order and each only when its flag is set: three
// positions, three normals, three coordinate pairs per coordinate set and three colours. The format
// keeps the vertical axis in z; positions (and the mesh's normals) are turned into the game's axes, y
// up, by swapping y and z when they are read.

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>
#include <vector>

class CMemFile;

// Bits of the flags word: the parts a triangle record holds, and the number of coordinate sets.
constexpr uint32_t TRIMESH_POSITIONS = 0x1;
constexpr uint32_t TRIMESH_NORMALS = 0x2;
constexpr uint32_t TRIMESH_TEXCOORDS = 0x4;
constexpr uint32_t TRIMESH_COLORS = 0x8;
constexpr int TRIMESH_SET_SHIFT = 24;
constexpr uint32_t TRIMESH_SET_MASK = 0x7u << TRIMESH_SET_SHIFT;

class TriMesh {
public:
    TriMesh() = default;
    TriMesh(const TriMesh&) = delete;
    TriMesh& operator=(const TriMesh&) = delete;

    // Frees the arrays and sets the counts and flags to 0.
    void Clear();
    // Reads a mesh from an archive entry: 1, also when the entry ends early (the missing parts stay
    // 0); 0 (and the mesh empty) for a triangle count below 0 or beyond what the entry can hold.
    int LoadFromMemory(uint8_t* data, int size);
    // The same from a loose file; false when it cannot be read.
    bool Load(const char* path);
    // Writes the flags, the count and the records in file order (no axis swap); false without flags,
    // with arrays that do not match the flags and count, or when the file cannot be written.
    bool Save(const char* path) const;
    // The same into a memory file, from its cursor on.
    bool Encode(CMemFile& out) const;

    // The Direct3D vertex format of the mesh's parts, and the size of one such vertex.
    DWORD VertexFormat() const;
    UINT VertexSize() const;
    // A vertex buffer of all 3N corners in order. The "As" form writes the parts of the given format
    // (position, normal, diffuse and coordinate pairs only) and gives null when the mesh lacks one.
    IDirect3DVertexBuffer8* CreateVertexBuffer(IDirect3DDevice8* device, DWORD usage, D3DPOOL pool) const;
    IDirect3DVertexBuffer8* CreateVertexBufferAs(IDirect3DDevice8* device, DWORD fvf, DWORD usage,
                                                 D3DPOOL pool) const;
    // Per-axis minimum and maximum over all corners.
    void ComputeBounds();
    // Moves the bounds' minimum to the origin and scales every corner.
    void Normalize(float scale);

    std::vector<D3DXVECTOR3> positions;
    std::vector<D3DXVECTOR3> normals;
    std::vector<std::vector<D3DXVECTOR2>> uvSets;
    std::vector<uint32_t> colors;
    int triangleCount = 0;
    uint32_t flags = 0;
    int uvSetCount = 0;
    D3DXVECTOR3 boundsMin{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 boundsMax{0.0f, 0.0f, 0.0f};
};

// Managed vertex buffers of the loaded mesh's corners (position, normal, diffuse and one or two
// coordinate pairs) with one colour for every vertex, on the device of g_D3DWrapper; null when the
// mesh lacks a part or the buffer cannot be made.
IDirect3DVertexBuffer8* vertexBufferFromMesh1(const TriMesh& mesh, D3DCOLOR color);
IDirect3DVertexBuffer8* vertexBufferFromMesh2(const TriMesh& mesh, D3DCOLOR color);

// The hologram readers: a mesh of positions, normals and two coordinate sets per triangle, streamed
// from the memory file's cursor into a managed vertex buffer of one (36-byte vertices) or both
// (44-byte vertices) coordinate sets. Positions get y and z swapped (normals do not), every v becomes
// 1 - v, every vertex gets the colour. Null (and a count of 0) when the count is refused or the buffer
// cannot be made.
IDirect3DVertexBuffer8* readHoloMesh1(CMemFile& file, D3DCOLOR color, int* triangleCount);
IDirect3DVertexBuffer8* readHoloMesh2(CMemFile& file, D3DCOLOR color, int* triangleCount);
