// The triangle-mesh file: the reader's axis swap, default coordinate set, short entries and refused
// counts; the writer's round trip over every part combination; vertex formats and buffers; the two
// hologram readers.

#include "world/TriMesh.h"
#include "engine/MemFile.h"
#include "platform/d3dx/D3DXFvf.h"
#include "tests/world/SkyTestDevice.h"

#include <bit>
#include <climits>
#include <cstring>

namespace {

// Bytes of a mesh file written field by field, as the format lays them out.
class MeshBytes {
public:
    // A file opens with two words, the flags and then the triangle count, so 8 bytes stand before
    // the first record. The count is signed because the tests also write negative ones; the cast
    // keeps its bit pattern.
    MeshBytes(uint32_t flags, int32_t count) {
        u32(flags);
        u32(static_cast<uint32_t>(count));
    }
    // Appends one little-endian word. Like the other writers it returns the object, so a record
    // can be written as one chain in file order.
    MeshBytes& u32(uint32_t value) {
        putLE32(bytes, value);
        return *this;
    }
    // A float is stored as its bit pattern, so floats and colours go through the same four-byte
    // path.
    MeshBytes& f(float value) { return u32(std::bit_cast<uint32_t>(value)); }
    MeshBytes& floats(std::initializer_list<float> values) {
        for (float value : values) {
            f(value);
        }
        return *this;
    }
    MeshBytes& cut(size_t bytesOff) {
        bytes.resize(bytes.size() - bytesOff);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// The bytes come by value, so a braced list can be passed directly. The copy is gone when this
// returns, so what a test checks afterwards has to be held by the mesh itself.
int load(TriMesh& mesh, std::vector<uint8_t> bytes) {
    return mesh.LoadFromMemory(bytes.data(), static_cast<int>(bytes.size()));
}

void expectPoint(const D3DXVECTOR3& p, float x, float y, float z) {
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.z, z);
}

// A mesh of two triangles with every part the flags name, each value different, in game axes.
void fillMesh(TriMesh& mesh, uint32_t parts, int sets) {
    // Clearing first lets one mesh be filled again: the arrays below are appended to, and corners
    // from an earlier fill would otherwise stay in front.
    mesh.Clear();
    // The set count travels inside the flags, above the part bits, and is added only together with
    // the coordinates bit. The round trip compares whole flags, so a count left out here would
    // come back as a difference after loading.
    mesh.flags = parts | (parts & TRIMESH_TEXCOORDS ? static_cast<uint32_t>(sets) << TRIMESH_SET_SHIFT : 0);
    mesh.triangleCount = 2;
    mesh.uvSetCount = parts & TRIMESH_TEXCOORDS ? sets : 0;
    // Two triangles share no corners, so there are six entries in each array that is filled.
    for (int i = 0; i < 6; ++i) {
        const auto v = static_cast<float>(i);
        if (parts & TRIMESH_POSITIONS) {
            // The offsets 0.25 and 0.5 keep y and z apart for the same corner, so a swap of the
            // two axes shows up in the comparison.
            mesh.positions.push_back({v, v + 0.25f, v + 0.5f});
        }
        if (parts & TRIMESH_NORMALS) {
            mesh.normals.push_back({-v, v * 2.0f, v * 3.0f});
        }
        if (parts & TRIMESH_COLORS) {
            // The colour grows by 1, 2 and 3 in red, green and blue per corner; corner 5 is
            // 0xFF050A0F.
            mesh.colors.push_back(0xFF000000u | static_cast<uint32_t>(i * 0x010203));
        }
    }
    mesh.uvSets.resize(static_cast<size_t>(mesh.uvSetCount));
    for (int set = 0; set < mesh.uvSetCount; ++set) {
        for (int i = 0; i < 6; ++i) {
            // Set and corner both enter the pair, with opposite signs for u and v. Corner 5 of set
            // 1 is (1.5, -0.75), so a mixed-up set, corner or component gives another number.
            mesh.uvSets[static_cast<size_t>(set)].push_back({0.1f * i + set, 0.05f * i - set});
        }
    }
}

class TriMeshTest : public SkyDeviceTest {};

} // namespace

// A record holds one triangle part by part: nine position floats, nine normal floats, six floats
// per coordinate set, three colours. The record lengths follow from that, such as 9 + 6 = 15 for
// positions with one set, or 9 + 12 + 3 = 24 for two sets and colours.
TEST(TriMesh, ReadsThePartsTheFlagsName) {
    struct Case {
        const char* what;
        uint32_t flags;
        uint32_t storedFlags;
        int sets;
        int recordFloats;
    };
    const Case cases[] = {
        {"positions and coordinates, no set count: one set", 0x5, 0x01000005, 1, 15},
        {"positions and normals", 0x3, 0x3, 0, 18},
        {"two sets and colours", 0x0200000D, 0x0200000D, 2, 9 + 12 + 3},
        {"a set count without the coordinates bit", 0x03000001, 0x03000001, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshBytes file(c.flags, 1);
        for (int i = 0; i < c.recordFloats; ++i) {
            // The values count up from 1, so a number read back tells its place in the record.
            file.f(static_cast<float>(i + 1));
        }
        TriMesh mesh;
        ASSERT_EQ(load(mesh, file.bytes), 1);
        // The stored flags may differ from the file's. With the coordinates bit and a set count of
        // zero, the reader takes one set and writes that into the flags, 0x5 becoming 0x01000005.
        // A count without the coordinates bit stays in the flags but gives no sets.
        EXPECT_EQ(mesh.flags, c.storedFlags);
        EXPECT_EQ(mesh.uvSetCount, c.sets);
        EXPECT_EQ(mesh.triangleCount, 1);
        ASSERT_EQ(mesh.positions.size(), 3u);
        expectPoint(mesh.positions[0], 1, 3, 2); // the file's (1, 2, 3), z up
        // The third corner is the file's (7, 8, 9) with its last two values exchanged.
        expectPoint(mesh.positions[2], 7, 9, 8);
        ASSERT_EQ(mesh.uvSets.size(), static_cast<size_t>(c.sets));
        if (c.flags & TRIMESH_NORMALS) {
            ASSERT_EQ(mesh.normals.size(), 3u);
            expectPoint(mesh.normals[0], 10, 12, 11); // normals are swapped too
        }
        if (c.sets > 0) {
            // Neither case with coordinates has normals, so the first pair follows the nine
            // position floats directly and is (10, 11).
            EXPECT_FLOAT_EQ(mesh.uvSets[0][0].x, 10.0f); // coordinates are taken as they are
            EXPECT_FLOAT_EQ(mesh.uvSets[0][0].y, 11.0f);
        }
        if (c.flags & TRIMESH_COLORS) {
            ASSERT_EQ(mesh.colors.size(), 3u);
            // Colours come after the coordinate sets and are copied as raw words. The last one is
            // the 24th value of the record, so it has the bits of the float 24.
            EXPECT_EQ(mesh.colors[2], std::bit_cast<uint32_t>(24.0f));
        }
    }
}

TEST(TriMesh, SaveThenLoadRoundTripsEveryPartCombination) {
    ScratchDir scratch("trimesh");
    // Starts at 1 because Save refuses a mesh whose flags are 0.
    for (uint32_t parts = 1; parts < 16; ++parts) {
        // The number of sets matters only with the coordinates bit, so the other combinations run
        // once. That makes 8 combinations with three runs and 7 with one, 31 meshes.
        for (int sets = 1; sets <= ((parts & TRIMESH_TEXCOORDS) ? 3 : 1); ++sets) {
            SCOPED_TRACE(::testing::Message() << "parts " << parts << " sets " << sets);
            TriMesh saved;
            fillMesh(saved, parts, sets);
            const std::string path = scratch.path("mesh.bin");
            ASSERT_TRUE(saved.Save(path.c_str()));
            std::vector<uint8_t> bytes = readBytes(path);
            TriMesh loaded;
            ASSERT_EQ(load(loaded, bytes), 1);
            EXPECT_EQ(loaded.flags, saved.flags);
            EXPECT_EQ(loaded.triangleCount, 2);
            ASSERT_EQ(loaded.positions.size(), saved.positions.size());
            for (size_t i = 0; i < saved.positions.size(); ++i) {
                const D3DXVECTOR3& p = saved.positions[i];
                // Save writes x, y, z in memory order and the reader exchanges the last two, so
                // one trip does not give the same mesh back: (1, 1.25, 1.5) returns as (1, 1.5,
                // 1.25).
                expectPoint(loaded.positions[i], p.x, p.z, p.y); // the reader's swap, once
            }
            ASSERT_EQ(loaded.normals.size(), saved.normals.size());
            for (size_t i = 0; i < saved.normals.size(); ++i) {
                const D3DXVECTOR3& n = saved.normals[i];
                expectPoint(loaded.normals[i], n.x, n.z, n.y);
            }
            ASSERT_EQ(loaded.uvSets.size(), saved.uvSets.size());
            for (size_t set = 0; set < saved.uvSets.size(); ++set) {
                for (size_t i = 0; i < 6; ++i) {
                    EXPECT_FLOAT_EQ(loaded.uvSets[set][i].x, saved.uvSets[set][i].x);
                    EXPECT_FLOAT_EQ(loaded.uvSets[set][i].y, saved.uvSets[set][i].y);
                }
            }
            // Compares size and contents together; without the colours bit both arrays are empty.
            EXPECT_EQ(loaded.colors, saved.colors);
            // The same file is also read by path, to cover Load next to LoadFromMemory.
            TriMesh fromFile;
            ASSERT_TRUE(fromFile.Load(path.c_str()));
            EXPECT_EQ(fromFile.triangleCount, 2);
        }
    }
}

TEST(TriMesh, SaveRefusesAMeshWithoutFlagsOrWithArraysThatDoNotMatch) {
    ScratchDir scratch("trimesh_save");
    TriMesh mesh;
    EXPECT_FALSE(mesh.Save(scratch.path("empty.bin").c_str()));
    fillMesh(mesh, TRIMESH_POSITIONS | TRIMESH_COLORS, 1);
    // Five colours are left for two triangles, which need six, so the arrays no longer agree with
    // the triangle count.
    mesh.colors.pop_back();
    EXPECT_FALSE(mesh.Save(scratch.path("short.bin").c_str()));
    // The mesh is made whole again, so the next refusal comes from the directory that does not
    // exist and not from its arrays.
    fillMesh(mesh, TRIMESH_POSITIONS, 1);
    EXPECT_FALSE(mesh.Save(scratch.path("no/such/directory/mesh.bin").c_str()));
    TriMesh missing;
    EXPECT_FALSE(missing.Load(scratch.path("missing.bin").c_str()));
}

TEST(TriMesh, AnEntryEndingEarlyKeepsZerosAndReadsNothingPastIt) {
    // Positions and colours of two triangles; the second record stops inside its second position.
    MeshBytes file(TRIMESH_POSITIONS | TRIMESH_COLORS, 2);
    // One full record of this format is twelve words, 48 bytes: nine floats and three colours.
    file.floats({1, 2, 3, 4, 5, 6, 7, 8, 9}).u32(0xFF0000FF).u32(0xFF00FF00).u32(0xFFFF0000);
    // Five more floats give the second record one whole position and the first two values of the
    // next.
    file.floats({10, 11, 12, 13, 14});
    TriMesh mesh;
    ASSERT_EQ(load(mesh, file.bytes), 1);
    ASSERT_EQ(mesh.positions.size(), 6u);
    expectPoint(mesh.positions[3], 10, 12, 11);
    // The file's second value, 14, lands in z through the swap. The third value is missing, so y
    // keeps its 0.
    expectPoint(mesh.positions[4], 13, 0, 14);
    expectPoint(mesh.positions[5], 0, 0, 0);
    // The colour array has its full six entries although the second record never reached its
    // colours; those three stay 0.
    EXPECT_EQ(mesh.colors, (std::vector<uint32_t>{0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0, 0, 0}));

    // A header cut short is an empty mesh.
    TriMesh empty;
    // Three bytes cannot fill the flags word, so the flags stay 0 even though the first byte holds
    // part bits. The load still counts as a success.
    EXPECT_EQ(load(empty, {0x05, 0x00, 0x00}), 1);
    EXPECT_EQ(empty.triangleCount, 0);
    EXPECT_EQ(empty.flags, 0u);
}

// A count is accepted when its last record at least begins in the data. A position record is 36
// bytes: with 36 bytes a second record has no first byte and is refused, with 40 it has four and
// is read as a short entry. Records without parts have no size to check against, so there the
// limit is that three times the count fits an int: INT_MAX / 3 gives 2147483646, one triangle more
// gives 2147483649.
TEST(TriMesh, NegativeAndOversizedCountsAreRefusedBeforeAnythingIsAllocated) {
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t count;
        size_t recordBytes;
        int expected;
    };
    const Case cases[] = {
        {"negative", TRIMESH_POSITIONS, -1, 36, 0},
        {"two records where only one begins", TRIMESH_POSITIONS, 2, 36, 0},
        {"the second record begins and is cut short", TRIMESH_POSITIONS, 2, 40, 1},
        {"a huge count", TRIMESH_POSITIONS | TRIMESH_COLORS, INT_MAX, 48, 0},
        {"records without parts: 3N would overflow", 0x10, INT_MAX / 3 + 1, 0, 0},
        {"records without parts hold nothing to read", 0x10, 1000, 0, 1},
        {"records without parts allocate nothing", 0xFFFF0A00, INT_MAX / 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshBytes file(c.flags, c.count);
        // Zero bytes stand in for the records, since here the amount of data matters and not its
        // values.
        file.bytes.resize(file.bytes.size() + c.recordBytes, 0);
        TriMesh mesh;
        const std::string log = capturedLog([&] { EXPECT_EQ(load(mesh, file.bytes), c.expected); });
        // A refusal is logged and leaves the mesh as if empty, with the flags at 0 too, so nothing
        // from the bad header remains.
        if (c.expected == 0) {
            EXPECT_NE(log.find("TriMesh: triangle count"), std::string::npos) << log;
            EXPECT_EQ(mesh.triangleCount, 0);
            EXPECT_TRUE(mesh.positions.empty());
            EXPECT_EQ(mesh.flags, 0u);
        } else {
            // A short last record does not lower the count; it stays as the header gave it.
            EXPECT_EQ(mesh.triangleCount, c.count);
        }
    }
}

TEST(TriMesh, VertexFormatAndSizeFollowTheParts) {
    // Nothing is saved here, so the combination without parts is included.
    for (uint32_t parts = 0; parts < 16; ++parts) {
        for (int sets = 1; sets <= 3; ++sets) {
            TriMesh mesh;
            fillMesh(mesh, parts, sets);
            const DWORD fvf = mesh.VertexFormat();
            EXPECT_EQ((fvf & D3DFVF_XYZ) != 0, (parts & TRIMESH_POSITIONS) != 0);
            EXPECT_EQ((fvf & D3DFVF_NORMAL) != 0, (parts & TRIMESH_NORMALS) != 0);
            EXPECT_EQ((fvf & D3DFVF_DIFFUSE) != 0, (parts & TRIMESH_COLORS) != 0);
            EXPECT_EQ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT,
                      (parts & TRIMESH_TEXCOORDS) ? static_cast<DWORD>(sets) : 0u);
            if (parts & TRIMESH_POSITIONS) {
                // Direct3D's own size for the format is the yardstick. With every part and two
                // sets it is 12 + 12 + 4 + 16 = 44 bytes.
                EXPECT_EQ(mesh.VertexSize(), D3DXGetFVFVertexSize(fvf)) << "parts " << parts;
            }
        }
    }
}

TEST(TriMesh, BoundsAndNormalizeMoveTheMinimumToTheOrigin) {
    TriMesh mesh;
    fillMesh(mesh, TRIMESH_POSITIONS, 1);
    mesh.ComputeBounds();
    // Corner i is (i, i + 0.25, i + 0.5), so corner 0 is the minimum and corner 5 the maximum on
    // every axis.
    expectPoint(mesh.boundsMin, 0, 0.25f, 0.5f);
    expectPoint(mesh.boundsMax, 5, 5.25f, 5.5f);
    // The minimum is subtracted before scaling: on y the maximum becomes (5.25 - 0.25) * 2 = 10.
    // Corners and bounds are both updated, so no second ComputeBounds is needed.
    mesh.Normalize(2.0f);
    expectPoint(mesh.boundsMin, 0, 0, 0);
    expectPoint(mesh.boundsMax, 10, 10, 10);
    expectPoint(mesh.positions[1], 2, 2, 2);

    TriMesh empty;
    empty.ComputeBounds();
    // With no corners the bounds keep their starting values, the minimum far above the maximum,
    // which tells an empty mesh from one with a single point at the origin.
    EXPECT_FLOAT_EQ(empty.boundsMin.x, 1e38f);
    EXPECT_FLOAT_EQ(empty.boundsMax.x, -1e38f);
}

TEST_F(TriMeshTest, VertexBuffersHoldTheCornersInFormatOrder) {
    openNull();
    TriMesh mesh;
    fillMesh(mesh, TRIMESH_POSITIONS | TRIMESH_NORMALS | TRIMESH_TEXCOORDS | TRIMESH_COLORS, 2);
    IDirect3DVertexBuffer8* buffer = mesh.CreateVertexBuffer(device, 0, D3DPOOL_MANAGED);
    ASSERT_NE(buffer, nullptr);
    D3DVERTEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    EXPECT_EQ(desc.FVF, mesh.VertexFormat());
    EXPECT_EQ(desc.Size, 6 * mesh.VertexSize());
    BYTE* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    float corner[12];
    uint32_t color = 0;
    // This is the vertex of index 5, the last one, so a wrong stride anywhere before it moves the
    // values read here.
    const BYTE* fifth = data + 5 * mesh.VertexSize();
    // The colour lies between the floats, so the vertex is copied in three pieces: 24 bytes of
    // position and normal, 4 of colour, 16 of two coordinate pairs.
    std::memcpy(corner, fifth, 24);
    std::memcpy(&color, fifth + 24, 4);
    std::memcpy(corner + 6, fifth + 28, 16);
    buffer->Unlock();
    buffer->Release();
    EXPECT_FLOAT_EQ(corner[0], 5.0f);
    // The buffer takes the mesh's axes as they are; the swap belongs to reading a file.
    EXPECT_FLOAT_EQ(corner[2], 5.5f);
    EXPECT_FLOAT_EQ(corner[3], -5.0f);
    EXPECT_EQ(color, mesh.colors[5]);
    EXPECT_FLOAT_EQ(corner[6], 0.5f);
    EXPECT_FLOAT_EQ(corner[8], 1.5f); // the second set

    // A format asking for less takes only that; one asking for a missing part gives nothing.
    buffer = mesh.CreateVertexBufferAs(device, D3DFVF_XYZ | D3DFVF_TEX1, 0, D3DPOOL_MANAGED);
    ASSERT_NE(buffer, nullptr);
    buffer->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 6u * 20u);
    buffer->Release();
    // The mesh has two sets, so a format with three cannot be filled.
    EXPECT_EQ(mesh.CreateVertexBufferAs(device, D3DFVF_XYZ | D3DFVF_TEX3, 0, D3DPOOL_MANAGED), nullptr);
    // The mesh does have colours; it is the transformed position with its fourth value that it
    // cannot supply.
    EXPECT_EQ(mesh.CreateVertexBufferAs(device, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 0, D3DPOOL_MANAGED), nullptr);
    TriMesh plain;
    fillMesh(plain, TRIMESH_POSITIONS, 1);
    EXPECT_EQ(plain.CreateVertexBufferAs(device, D3DFVF_XYZ | D3DFVF_NORMAL, 0, D3DPOOL_MANAGED), nullptr);
    EXPECT_EQ(plain.CreateVertexBuffer(nullptr, 0, D3DPOOL_MANAGED), nullptr);

    // The hologram layouts with one colour for every vertex.
    for (int sets = 1; sets <= 2; ++sets) {
        buffer =
            sets == 1 ? vertexBufferFromMesh1(mesh, 0xFF123456) : vertexBufferFromMesh2(mesh, 0xFF123456);
        ASSERT_NE(buffer, nullptr);
        buffer->GetDesc(&desc);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        EXPECT_EQ(desc.Size, 6u * (28u + 8u * sets));
        ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        // The mesh's own first colour is 0xFF000000, so 0xFF123456 at this place can only come
        // from the argument.
        std::memcpy(&color, data + 24, 4);
        buffer->Unlock();
        buffer->Release();
        EXPECT_EQ(color, 0xFF123456u);
    }
    EXPECT_EQ(vertexBufferFromMesh1(plain, 0xFFFFFFFF), nullptr); // no normals or coordinates
}

TEST_F(TriMeshTest, HologramReadersSwapPositionsOnlyAndFlipV) {
    openNull();
    // Two triangles of positions, normals and two sets; the second triangle's values are the first's
    // plus 100.
    MeshBytes file(0xDEAD, 2);
    for (float base : {0.0f, 100.0f}) {
        for (int i = 0; i < 9; ++i) {
            file.f(base + 1 + i); // positions
        }
        for (int i = 0; i < 9; ++i) {
            file.f(base + 11 + i); // normals
        }
        // The coordinates are stored set by set: six floats of the first set for the three
        // corners, then six of the second. A record is thus 30 floats, 120 bytes.
        for (int i = 0; i < 12; ++i) {
            file.f(0.25f + 0.01f * i); // first set, then second set
        }
    }
    for (int sets = 1; sets <= 2; ++sets) {
        SCOPED_TRACE(sets);
        // Both readers run over the same bytes, each with a CMemFile of its own, so the second
        // starts at the header again.
        CMemFile memory;
        memory.Attach(file.bytes.data(), static_cast<int>(file.bytes.size()), false);
        int count = -1;
        IDirect3DVertexBuffer8* buffer =
            sets == 1 ? readHoloMesh1(memory, 0xFF00FF00, &count) : readHoloMesh2(memory, 0xFF00FF00, &count);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(count, 2);
        const size_t stride = 28 + 8 * static_cast<size_t>(sets);
        D3DVERTEXBUFFER_DESC desc{};
        buffer->GetDesc(&desc);
        EXPECT_EQ(desc.Size, 6 * stride);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        BYTE* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        // The whole buffer is viewed as floats, 9 or 11 per vertex, and the colour is turned back
        // into its bits where it is checked.
        std::vector<float> v(stride / 4 * 6);
        std::memcpy(v.data(), data, 6 * stride);
        buffer->Unlock();
        buffer->Release();
        const size_t w = stride / 4; // floats per vertex
        // First vertex: position (1, 3, 2), normal (11, 12, 13) as stored, colour, u and 1 - v.
        EXPECT_FLOAT_EQ(v[0], 1);
        EXPECT_FLOAT_EQ(v[1], 3);
        EXPECT_FLOAT_EQ(v[2], 2);
        EXPECT_FLOAT_EQ(v[3], 11);
        EXPECT_FLOAT_EQ(v[4], 12);
        EXPECT_FLOAT_EQ(v[5], 13);
        EXPECT_EQ(std::bit_cast<uint32_t>(v[6]), 0xFF00FF00u);
        EXPECT_FLOAT_EQ(v[7], 0.25f);
        // The file's v is 0.26, so the buffer holds 0.74.
        EXPECT_FLOAT_EQ(v[8], 1.0f - 0.26f);
        if (sets == 2) {
            EXPECT_FLOAT_EQ(v[9], 0.31f); // the second set's first pair
            EXPECT_FLOAT_EQ(v[10], 1.0f - 0.32f);
        }
        // The fourth vertex starts the second triangle: the reader skipped the unused set.
        EXPECT_FLOAT_EQ(v[3 * w + 0], 101);
        // The second triangle's file position is (101, 102, 103), so y becomes 103. Had the
        // one-set reader left the second set unread, this vertex would start at that set's 0.31
        // instead.
        EXPECT_FLOAT_EQ(v[3 * w + 1], 103);
        EXPECT_FLOAT_EQ(v[3 * w + 3], 111);
    }
}

// These records have a fixed 120 bytes. With 240 bytes a third record does not begin and the count
// 3 is refused; with 130 the second has ten bytes and is accepted. Zero triangles give no buffer
// either, but no message is asked for there.
TEST_F(TriMeshTest, HologramReadersRefuseBadCountsAndKeepZerosOfAShortEntry) {
    openNull();
    struct Case {
        const char* what;
        int32_t count;
        size_t recordBytes;
        bool made;
    };
    const Case cases[] = {
        {"negative", -3, 120, false},
        {"more records than begin in the entry", 3, 240, false},
        {"zero triangles", 0, 0, false},
        {"the last record cut short", 2, 130, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int sets = 1; sets <= 2; ++sets) {
            MeshBytes file(0, c.count);
            file.bytes.resize(file.bytes.size() + c.recordBytes, 0);
            CMemFile memory;
            memory.Attach(file.bytes.data(), static_cast<int>(file.bytes.size()), false);
            int count = -1;
            IDirect3DVertexBuffer8* buffer = nullptr;
            const std::string log = capturedLog([&] {
                buffer = sets == 1 ? readHoloMesh1(memory, 0, &count) : readHoloMesh2(memory, 0, &count);
            });
            EXPECT_EQ(buffer != nullptr, c.made);
            // The count starts at -1, so this also shows that a refusal writes 0 to it.
            EXPECT_EQ(count, c.made ? c.count : 0);
            if (c.count < 0 || c.count > 2) {
                EXPECT_NE(log.find("readHoloMesh: triangle count"), std::string::npos) << log;
            }
            if (buffer) {
                BYTE* data = nullptr;
                ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
                float last[2];
                const size_t stride = 28 + 8 * static_cast<size_t>(sets);
                // Bytes 28 to 35 of the last vertex are its first coordinate pair, which lies
                // beyond the data of the short record.
                std::memcpy(last, data + 5 * stride + 28, 8);
                buffer->Unlock();
                buffer->Release();
                EXPECT_FLOAT_EQ(last[0], 0.0f);
                EXPECT_FLOAT_EQ(last[1], 1.0f); // a missing v of 0 becomes 1
            }
        }
    }
}
