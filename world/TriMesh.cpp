/*
 * Turns triangle meshes from a packed binary form into arrays and Direct3D vertex buffers, and
 * writes the arrays out again. The data starts with flags and a triangle count, followed by one
 * record per triangle that groups its three corners part by part: positions, normals, coordinate
 * sets, colours. LoadFromMemory fills one array per part, without indices, and buildBuffer
 * interleaves those arrays corner by corner into the vertex layout asked for. The readHoloMesh
 * functions skip the arrays and go from a file straight to a buffer. Flags, counts and array sizes
 * have to agree, and Encode and buildBuffer refuse a mesh where they do not.
 */
#include "world/TriMesh.h"

#include "engine/D3DWrapper.h"
#include "engine/Log.h"
#include "engine/MemFile.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace {

constexpr int kHeaderBytes = 8;
constexpr int kPointsBytes = 36; // three corners of x, y, z
constexpr int kPairsBytes = 24;  // three corners of u, v
constexpr int kColorsBytes = 12; // three corners of one u32
// Two point groups and two coordinate sets make 120 bytes; the colour is not in the record but
// comes from the caller.
constexpr int kHoloRecordBytes = 2 * kPointsBytes + 2 * kPairsBytes;
constexpr DWORD kHoloFvf1 = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kHoloFvf2 = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

int setCountOf(uint32_t flags) {
    if (!(flags & TRIMESH_TEXCOORDS)) {
        return 0;
    }
    // Coordinates flagged with a set count of 0 mean one set. Without the flag the count bits are
    // ignored.
    return std::max(1, static_cast<int>((flags & TRIMESH_SET_MASK) >> TRIMESH_SET_SHIFT));
}

// Bytes of one triangle: positions, normals, one set and colours take 36 + 36 + 24 + 12 = 108.
int recordBytes(uint32_t flags, int sets) {
    return ((flags & TRIMESH_POSITIONS) ? kPointsBytes : 0) + ((flags & TRIMESH_NORMALS) ? kPointsBytes : 0) +
           sets * kPairsBytes + ((flags & TRIMESH_COLORS) ? kColorsBytes : 0);
}

// A count is taken when every record at least begins inside the bytes left (the last one may be cut
// short) and 3N stays an int.
bool countFits(int count, int remaining, int bytesPerRecord, const char* reader) {
    // Records of no bytes have only this limit, as the division below would fail for them.
    int64_t most = INT_MAX / 3;
    if (bytesPerRecord > 0) {
        // Rounds up to admit a last record that is cut short: 250 bytes left at 108 a record allow
        // 3. The 64-bit sum cannot overflow.
        most = std::min(most, (static_cast<int64_t>(remaining) + bytesPerRecord - 1) / bytesPerRecord);
    }
    if (count >= 0 && count <= most) {
        return true;
    }
    logDebug("%s: triangle count %d refused: %d bytes of records of %d bytes\n", reader, count, remaining,
             bytesPerRecord);
    return false;
}

// Three floats; those the entry no longer holds stay 0.
D3DXVECTOR3 readPoint(CMemFile& file) {
    D3DXVECTOR3 point{0.0f, 0.0f, 0.0f};
    file.ReadFloat32(point.x);
    file.ReadFloat32(point.y);
    file.ReadFloat32(point.z);
    return point;
}

// Exchanging two axes mirrors the mesh, so the winding of its triangles turns over as well.
// Applying it twice gives the point back.
D3DXVECTOR3 swapYZ(const D3DXVECTOR3& point) {
    return {point.x, point.z, point.y};
}

D3DXVECTOR2 readPair(CMemFile& file) {
    D3DXVECTOR2 pair{0.0f, 0.0f};
    file.ReadFloat32(pair.x);
    file.ReadFloat32(pair.y);
    return pair;
}

// Writes the fields of one vertex one after another.
class VertexWriter {
public:
    explicit VertexWriter(BYTE* out) : m_out(out) {}
    // Copies without a bounds check: the caller has to put exactly the fields of the vertex
    // format, in its order, or all later vertices shift.
    void put(const void* data, size_t bytes) {
        std::memcpy(m_out, data, bytes);
        m_out += bytes;
    }
    void point(const D3DXVECTOR3& p) { put(&p.x, 3 * sizeof(float)); }
    void pair(const D3DXVECTOR2& p) { put(&p.x, 2 * sizeof(float)); }
    void color(D3DCOLOR c) { put(&c, sizeof c); }

private:
    BYTE* m_out;
};

// The formats the mesh can fill: a position, then any of normal, diffuse and 2D coordinate pairs.
bool meshFormat(DWORD fvf) {
    // Coordinate sets of other than two floats set bits outside this mask and are refused, as are
    // transformed or blended positions, because the writer has no fields for them.
    const DWORD known = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEXCOUNT_MASK;
    return (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZ && (fvf & ~known) == 0;
}

int texCountOf(DWORD fvf) {
    return static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
}

// A vertex buffer of 3 x triangleCount vertices, locked whole: its bytes, or null (and no buffer) when
// it cannot be made or locked.
BYTE* createLocked(IDirect3DDevice8* device, int triangleCount, DWORD fvf, DWORD usage, D3DPOOL pool,
                   IDirect3DVertexBuffer8*& buffer) {
    buffer = nullptr;
    // Worked out in 64 bits, since a count that passes countFits can still exceed 32 bits once
    // multiplied by the vertex size. A mesh without triangles gives 0 bytes and so no buffer.
    const uint64_t bytes = static_cast<uint64_t>(triangleCount) * 3 * D3DXGetFVFVertexSize(fvf);
    if (!device || bytes == 0 || bytes > UINT_MAX ||
        FAILED(device->CreateVertexBuffer(static_cast<UINT>(bytes), usage, fvf, pool, &buffer))) {
        buffer = nullptr;
        return nullptr;
    }
    BYTE* data = nullptr;
    // Offset and size 0 lock the whole buffer. On failure it is released here, so callers need to
    // test only the returned pointer.
    if (FAILED(buffer->Lock(0, 0, &data, 0)) || !data) {
        logDebug("TriMesh: failed to lock vertex buffer !\n");
        buffer->Release();
        buffer = nullptr;
        return nullptr;
    }
    return data;
}

// The corners of the mesh in the layout of fvf; color, when given, replaces the mesh's colours.
IDirect3DVertexBuffer8* buildBuffer(const TriMesh& mesh, IDirect3DDevice8* device, DWORD fvf, DWORD usage,
                                    D3DPOOL pool, const D3DCOLOR* color) {
    const int sets = texCountOf(fvf);
    const size_t corners = static_cast<size_t>(mesh.triangleCount) * 3;
    auto holds = [corners](size_t size) { return size == corners; };
    // Each part the format asks for must hold exactly three entries per triangle; parts it leaves
    // out are not looked at. The number of sets is compared before the iterator moves by it, which
    // keeps the range inside uvSets. Given a colour, the mesh needs none of its own.
    if (!meshFormat(fvf) || !holds(mesh.positions.size()) ||
        ((fvf & D3DFVF_NORMAL) && !holds(mesh.normals.size())) ||
        ((fvf & D3DFVF_DIFFUSE) && !color && !holds(mesh.colors.size())) ||
        sets > static_cast<int>(mesh.uvSets.size()) ||
        !std::all_of(mesh.uvSets.begin(), mesh.uvSets.begin() + sets,
                     [&holds](const std::vector<D3DXVECTOR2>& set) { return holds(set.size()); })) {
        return nullptr;
    }
    IDirect3DVertexBuffer8* buffer = nullptr;
    BYTE* data = createLocked(device, mesh.triangleCount, fvf, usage, pool, buffer);
    if (!data) {
        return nullptr;
    }
    VertexWriter out(data);
    // The order of the writes is the fixed order of a Direct3D vertex: position, normal, diffuse,
    // coordinates.
    for (size_t i = 0; i < corners; ++i) {
        out.point(mesh.positions[i]);
        if (fvf & D3DFVF_NORMAL) {
            out.point(mesh.normals[i]);
        }
        if (fvf & D3DFVF_DIFFUSE) {
            out.color(color ? *color : mesh.colors[i]);
        }
        for (int set = 0; set < sets; ++set) {
            out.pair(mesh.uvSets[static_cast<size_t>(set)][i]);
        }
    }
    buffer->Unlock();
    return buffer;
}

// keptSets must equal the number of sets in fvf, since the vertices are written back to back: one
// set makes 36 bytes a vertex, two make 44. A null result leaves the triangle count at 0.
IDirect3DVertexBuffer8* readHoloMesh(CMemFile& file, D3DCOLOR color, int* triangleCount, int keptSets,
                                     DWORD fvf) {
    if (triangleCount) {
        *triangleCount = 0;
    }
    uint32_t flags = 0;
    int32_t count = 0;
    // The flags are read only to get past them; the record layout is fixed.
    file.ReadUInt32(flags);
    file.ReadInt32(count);
    if (!countFits(count, file.GetRemaining(), kHoloRecordBytes, "readHoloMesh")) {
        return nullptr;
    }
    IDirect3DVertexBuffer8* buffer = nullptr;
    BYTE* data = createLocked(g_D3DWrapper.m_pDevice, count, fvf, 0, D3DPOOL_MANAGED, buffer);
    if (!data) {
        return nullptr;
    }
    VertexWriter out(data);
    for (int t = 0; t < count; ++t) {
        // A whole triangle is read before any of it is written, because the file groups by part
        // and the buffer by corner.
        D3DXVECTOR3 points[3], normals[3];
        D3DXVECTOR2 pairs[2][3];
        for (D3DXVECTOR3& point : points) {
            point = swapYZ(readPoint(file));
        }
        for (D3DXVECTOR3& normal : normals) {
            normal = readPoint(file);
        }
        // Both sets are read even when one is kept, so that the next record starts in the right
        // place.
        for (auto& set : pairs) {
            for (D3DXVECTOR2& pair : set) {
                pair = readPair(file);
                // Turns v over: 0.25 in the file becomes 0.75.
                pair.y = 1.0f - pair.y;
            }
        }
        for (int corner = 0; corner < 3; ++corner) {
            out.point(points[corner]);
            out.point(normals[corner]);
            out.color(color);
            for (int set = 0; set < keptSets; ++set) {
                out.pair(pairs[set][corner]);
            }
        }
    }
    buffer->Unlock();
    if (triangleCount) {
        *triangleCount = count;
    }
    return buffer;
}

} // namespace

// Leaves the bounds as they are; ComputeBounds sets them anew.
void TriMesh::Clear() {
    positions.clear();
    normals.clear();
    uvSets.clear();
    colors.clear();
    triangleCount = 0;
    flags = 0;
    uvSetCount = 0;
}

int TriMesh::LoadFromMemory(uint8_t* data, int size) {
    // Cleared before the header is checked, so a refused count leaves an empty mesh rather than
    // the previous one.
    Clear();
    CMemFile file;
    file.Attach(data, data ? std::max(size, 0) : 0, false);
    uint32_t fileFlags = 0;
    int32_t count = 0;
    file.ReadUInt32(fileFlags);
    file.ReadInt32(count);
    const int sets = setCountOf(fileFlags);
    const int bytesPerRecord = recordBytes(fileFlags, sets);
    if (!countFits(count, file.GetRemaining(), bytesPerRecord, "TriMesh")) {
        return 0;
    }
    flags = fileFlags;
    // Writes the implied single set into the flags, so that they agree with uvSetCount.
    if (sets == 1 && (flags & TRIMESH_SET_MASK) == 0) {
        flags |= 1u << TRIMESH_SET_SHIFT;
    }
    triangleCount = count;
    uvSetCount = sets;
    const size_t corners = static_cast<size_t>(count) * 3;
    positions.resize((flags & TRIMESH_POSITIONS) ? corners : 0);
    normals.resize((flags & TRIMESH_NORMALS) ? corners : 0);
    uvSets.resize(static_cast<size_t>(sets));
    for (std::vector<D3DXVECTOR2>& set : uvSets) {
        set.resize(corners);
    }
    colors.resize((flags & TRIMESH_COLORS) ? corners : 0);
    // Records without parts hold nothing to read.
    const size_t readCorners = bytesPerRecord > 0 ? corners : 0;
    for (size_t first = 0; first < readCorners; first += 3) {
        // An array is empty here exactly when its flag is missing, so this test skips parts the
        // record does not have.
        for (size_t i = 0; i < 3 && !positions.empty(); ++i) {
            positions[first + i] = swapYZ(readPoint(file));
        }
        for (size_t i = 0; i < 3 && !normals.empty(); ++i) {
            normals[first + i] = swapYZ(readPoint(file));
        }
        for (std::vector<D3DXVECTOR2>& set : uvSets) {
            for (size_t i = 0; i < 3; ++i) {
                set[first + i] = readPair(file);
            }
        }
        for (size_t i = 0; i < 3 && !colors.empty(); ++i) {
            file.ReadUInt32(colors[first + i]);
        }
    }
    return 1;
}

bool TriMesh::Load(const char* path) {
    CMemFile file;
    if (!file.LoadFile(path)) {
        return false;
    }
    // The mesh copies what it needs, so the file's bytes may go when this returns.
    return LoadFromMemory(file.GetData(), file.GetSize()) == 1;
}

bool TriMesh::Encode(CMemFile& out) const {
    const size_t corners = static_cast<size_t>(triangleCount) * 3;
    const int sets = setCountOf(flags);
    // A part that is not flagged must be empty, not merely ignored.
    auto holds = [corners](size_t size, bool present) { return size == (present ? corners : 0); };
    // Checked before anything is written. A mesh without flags, such as one just cleared, is
    // refused.
    if (flags == 0 || triangleCount < 0 || uvSetCount != sets || uvSets.size() != static_cast<size_t>(sets) ||
        !holds(positions.size(), flags & TRIMESH_POSITIONS) ||
        !holds(normals.size(), flags & TRIMESH_NORMALS) || !holds(colors.size(), flags & TRIMESH_COLORS) ||
        !std::all_of(uvSets.begin(), uvSets.end(),
                     [&holds](const std::vector<D3DXVECTOR2>& set) { return holds(set.size(), true); })) {
        return false;
    }
    const int bytesPerRecord = recordBytes(flags, sets);
    // Ten triangles with positions and one set take 8 + 10 x 60 = 608 bytes.
    const int64_t bytes = kHeaderBytes + static_cast<int64_t>(triangleCount) * bytesPerRecord;
    // Asks only for the bytes beyond those the file still has ahead, and does so before the first
    // write, so a refusal leaves no partial mesh.
    if (bytes > INT_MAX || !out.Reserve(static_cast<int>(std::max<int64_t>(0, bytes - out.GetRemaining())))) {
        return false;
    }
    // Passes the float's bit pattern on unchanged, without converting the number.
    auto putFloat = [&out](float value) { out.PutUInt32(std::bit_cast<uint32_t>(value)); };
    auto putPoints = [&putFloat](const std::vector<D3DXVECTOR3>& points, size_t first) {
        for (size_t i = first; i < first + 3 && !points.empty(); ++i) {
            putFloat(points[i].x);
            putFloat(points[i].y);
            putFloat(points[i].z);
        }
    };
    out.PutUInt32(flags);
    out.PutInt32(triangleCount);
    const size_t writtenCorners = bytesPerRecord > 0 ? corners : 0;
    for (size_t first = 0; first < writtenCorners; first += 3) {
        putPoints(positions, first);
        putPoints(normals, first);
        for (const std::vector<D3DXVECTOR2>& set : uvSets) {
            for (size_t i = first; i < first + 3; ++i) {
                putFloat(set[i].x);
                putFloat(set[i].y);
            }
        }
        for (size_t i = first; i < first + 3 && !colors.empty(); ++i) {
            out.PutUInt32(colors[i]);
        }
    }
    return true;
}

bool TriMesh::Save(const char* path) const {
    CMemFile out;
    // Nothing is saved unless the encoding succeeded, so an inconsistent mesh does not touch the
    // file at path.
    return Encode(out) && out.SaveToFile(path);
}

// A mesh without positions yields a format that buildBuffer refuses.
DWORD TriMesh::VertexFormat() const {
    DWORD fvf = 0;
    if (flags & TRIMESH_POSITIONS) {
        fvf |= D3DFVF_XYZ;
    }
    if (flags & TRIMESH_NORMALS) {
        fvf |= D3DFVF_NORMAL;
    }
    if (flags & TRIMESH_COLORS) {
        fvf |= D3DFVF_DIFFUSE;
    }
    if (flags & TRIMESH_TEXCOORDS) {
        fvf |= static_cast<DWORD>(uvSetCount) << D3DFVF_TEXCOUNT_SHIFT;
    }
    return fvf;
}

// Must stay in step with VertexFormat: position, normal, colour and two sets give 12 + 12 + 4 + 16
// = 44.
UINT TriMesh::VertexSize() const {
    return ((flags & TRIMESH_POSITIONS) ? 12u : 0u) + ((flags & TRIMESH_NORMALS) ? 12u : 0u) +
           ((flags & TRIMESH_COLORS) ? 4u : 0u) + ((flags & TRIMESH_TEXCOORDS) ? 8u * uvSetCount : 0u);
}

IDirect3DVertexBuffer8* TriMesh::CreateVertexBuffer(IDirect3DDevice8* device, DWORD usage,
                                                    D3DPOOL pool) const {
    return CreateVertexBufferAs(device, VertexFormat(), usage, pool);
}

// The format may ask for less than the mesh holds, for instance one set out of two; asking for
// more gives null.
IDirect3DVertexBuffer8* TriMesh::CreateVertexBufferAs(IDirect3DDevice8* device, DWORD fvf, DWORD usage,
                                                      D3DPOOL pool) const {
    return buildBuffer(*this, device, fvf, usage, pool, nullptr);
}

void TriMesh::ComputeBounds() {
    // Starts inside out so that the first point sets both corners. Without positions the minimum
    // stays above the maximum.
    boundsMin = {1e38f, 1e38f, 1e38f};
    boundsMax = {-1e38f, -1e38f, -1e38f};
    for (const D3DXVECTOR3& p : positions) {
        D3DXVec3Minimize(&boundsMin, &boundsMin, &p);
        D3DXVec3Maximize(&boundsMax, &boundsMax, &p);
    }
}

// Needs bounds that match the present positions, so ComputeBounds comes first. With a minimum of
// 2, a maximum of 6 and a scale of 0.5, a coordinate of 5 becomes 1.5 and the maximum 2.
void TriMesh::Normalize(float scale) {
    for (D3DXVECTOR3& p : positions) {
        p = (p - boundsMin) * scale;
    }
    // Uses the old minimum, so it has to come before the reset below.
    boundsMax = (boundsMax - boundsMin) * scale;
    boundsMin = {0.0f, 0.0f, 0.0f};
}

// The mesh must have normals and at least one coordinate set; its own colours are not used.
IDirect3DVertexBuffer8* vertexBufferFromMesh1(const TriMesh& mesh, D3DCOLOR color) {
    return buildBuffer(mesh, g_D3DWrapper.m_pDevice, kHoloFvf1, 0, D3DPOOL_MANAGED, &color);
}

// As above, but it takes two coordinate sets and gives null for a mesh with one.
IDirect3DVertexBuffer8* vertexBufferFromMesh2(const TriMesh& mesh, D3DCOLOR color) {
    return buildBuffer(mesh, g_D3DWrapper.m_pDevice, kHoloFvf2, 0, D3DPOOL_MANAGED, &color);
}

// Drops the second coordinate set of each record.
IDirect3DVertexBuffer8* readHoloMesh1(CMemFile& file, D3DCOLOR color, int* triangleCount) {
    return readHoloMesh(file, color, triangleCount, 1, kHoloFvf1);
}

IDirect3DVertexBuffer8* readHoloMesh2(CMemFile& file, D3DCOLOR color, int* triangleCount) {
    return readHoloMesh(file, color, triangleCount, 2, kHoloFvf2);
}
