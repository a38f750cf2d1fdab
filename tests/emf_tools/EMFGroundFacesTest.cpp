// Decals and shadow receivers: which ground faces around a point they take and what they write.

#include "emf_tools/EMFRenderSegment.h"
#include "tests/emf_tools/EMFRenderTestDevice.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A small triangle facing up with its corners at (x, z), (x, z + 1) and (x + 1, z).
void smallTriangle(EMFSegmentBuilder& builder, float x, float y, float z, uint32_t flags = EMF_FACE_SOLID) {
    // The edges (0, 0, 1) and (1, 0, 0) in this corner order have the cross product (0, 1, 0),
    // straight up; swapping two corners would turn the face away from the light in the shadow
    // tests.
    builder.AddTriangle({x, y, z}, {x, y, z + 1.0f}, {x + 1.0f, y, z}, flags);
}

// Segment 0 of a 1 x 1 map: a floor at 0 (x 0..10, z 0..10), a platform at 3 (x 10..20, z 0..10), a ramp
// rising 10 over x 20..30, a wall at x = 35 and a floor over the whole width at z 40..50 (two faces listed
// in all four grid columns).
EMFSegmentBuilder decalGround() {
    // Each shape adds two faces, numbered in the order of these calls. The expected lists and
    // Raised go by those numbers, so a new shape belongs at the end.
    EMFSegmentBuilder builder(0, 1);
    builder.BeginBatch(EMFFaceKind::Opaque, kGreen);
    builder.Floor(0, 0, 10, 10, 0.0f);
    builder.Floor(10, 0, 20, 10, 3.0f);
    builder.RampX(20, 0, 30, 10, 0.0f, 10.0f);
    builder.WallX(35, 0, 10, 0, 10);
    builder.Floor(0, 40, 50, 50, 0.0f);
    return builder;
}

class GroundFaces : public EMFRenderMapTest {
protected:
    // Both globals outlive a test, so a depth bias or light value left set would change what the
    // next test's faces look like.
    void TearDown() override {
        g_bEMFZBias = false;
        g_dwEMFLightValue = 0;
        EMFRenderMapTest::TearDown();
    }

    // Runs ProjectDecal into a buffer of exactly capacity vertices and cuts it to the count
    // returned, so that the tests see just what was written. A negative capacity gives an empty
    // buffer.
    std::vector<EMFRaisedVertex> Project(const EMFVec3& centre, float radius, int capacity, float size) {
        std::vector<EMFRaisedVertex> out(static_cast<size_t>(std::max(capacity, 0)));
        const int count = m_Map.ProjectDecal(centre, radius, out.data(), capacity, size, 0x11223344);
        out.resize(static_cast<size_t>(count));
        return out;
    }

    // The raised corner k of face f of segment 0.
    const EMFRaisedVertex& Raised(int face, int k) {
        // Three corners a face lie one after another: corner 0 of face 2 is element 6.
        return Segment(0)->m_RaisedFaces[static_cast<size_t>(face) * 3 + k];
    }
};

// The faces of segment 0 whose corners the vertex triples lie on (x and z of all three corners), sorted.
std::vector<int> facesOf(const std::vector<EMFRaisedVertex>& vertices, const CEMFRenderSegment& segment) {
    // Heights are left out of the comparison because the written vertices are lifted. A face
    // written twice is listed twice, which is how the tests notice duplicates.
    std::vector<int> faces;
    for (size_t v = 0; v + 2 < vertices.size(); v += 3) {
        for (int f = 0; f < segment.m_nFaceCount; ++f) {
            const EMFRaisedVertex* corner = &segment.m_RaisedFaces[static_cast<size_t>(f) * 3];
            bool same = true;
            for (int k = 0; k < 3; ++k) {
                // Exact float comparison works as long as x and z are passed on unchanged; the
                // corners must also come in the same order.
                same = same && corner[k].x == vertices[v + k].x && corner[k].z == vertices[v + k].z;
            }
            if (same) {
                faces.push_back(f);
            }
        }
    }
    // The order in which the grid cells are walked is not part of what the tests promise.
    std::sort(faces.begin(), faces.end());
    return faces;
}

struct DecalCase {
    const char* name;
    EMFVec3 centre;
    float radius;
    // Counted in vertices, with room left over: a face goes in while the count plus 3 stays below
    // it. With 6, the first face fits (3 < 6) and the second does not (6 < 6 fails); with 7 both
    // do.
    int capacity;
    std::vector<int> faces; // faces 0-1 floor, 2-3 platform, 4-5 ramp, 6-7 wall, 8-9 wide floor
};

TEST_F(GroundFaces, ProjectDecalTakesTheGroundNearTheCentresHeight) {
    OpenAll(1, 1, {decalGround()});
    // Grid cells are 12.5 wide, and whole cells are searched: around x = 10 with radius 3 the
    // range 7 to 13 touches cells 0 and 1, and cell 1 (12.5 to 25) also lists the ramp starting at
    // x = 20. Height then decides: 1.5 is within 2 of the floor, the platform and the ramp's foot.
    const DecalCase cases[] = {
        {"the floor around its centre", {5, 0, 5}, 2, 12288, {0, 1}},
        {"the platform from its own height", {15, 3, 5}, 2, 12288, {2, 3}},
        {"both floors and the ramp's foot from between them", {10, 1.5f, 5}, 3, 12288, {0, 1, 2, 3, 4, 5}},
        {"the ramp's top, not the wall", {27, 9, 5}, 6, 12288, {4, 5}},
        {"nothing more than 2 below the floor", {5, -2.1f, 5}, 2, 12288, {}},
        {"a face in four cells once", {25, 0, 45}, 20, 12288, {8, 9}},
        {"capacity 6 takes one face", {5, 0, 5}, 2, 6, {0}},
        {"capacity 7 takes two", {5, 0, 5}, 2, 7, {0, 1}},
        {"capacity 3 takes none", {5, 0, 5}, 2, 3, {}},
    };
    for (const DecalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto vertices = Project(c.centre, c.radius, c.capacity, 4.0f);
        // Faces are written whole or not at all, even when the capacity runs out.
        EXPECT_EQ(vertices.size() % 3, 0u);
        EXPECT_EQ(facesOf(vertices, *Segment(0)), c.faces);
    }
}

TEST_F(GroundFaces, ADecalCornerExactlyTwoUnitsAwayIsTaken) {
    OpenAll(1, 1, {decalGround()});
    // From 2 units above the platform (and 5 above the floor in the same grid cell).
    const float platform = Raised(2, 0).y;
    EMFVec3 centre{11, platform + 2.0f, 5};
    // Adding 2 to the platform's height may round; without this check the test could pass beside
    // the limit instead of on it.
    ASSERT_EQ(std::fabs(platform - centre.y), 2.0f);
    EXPECT_EQ(facesOf(Project(centre, 1, 12288, 4.0f), *Segment(0)), (std::vector<int>{2, 3}));
    // The next float up is the smallest step past the limit, so 2 itself is taken and anything
    // above it is not.
    centre.y = std::nextafter(platform + 2.0f, 100.0f);
    EXPECT_TRUE(Project(centre, 1, 12288, 4.0f).empty());
}

TEST_F(GroundFaces, ProjectedCornersAreCentredOnThePointAndRaisedWithoutDepthBias) {
    OpenAll(1, 1, {decalGround()});
    // With the depth bias on, the vertices keep the ground's height; without it they are lifted by
    // 0.04 to stay clear of the ground.
    for (const bool zBias : {false, true}) {
        g_bEMFZBias = zBias;
        const auto vertices = Project({5, 0, 5}, 2, 12288, 4.0f);
        ASSERT_EQ(vertices.size(), 6u);
        for (const EMFRaisedVertex& v : vertices) {
            EXPECT_FLOAT_EQ(v.y, Raised(0, 0).y + (zBias ? 0.0f : 0.04f));
            EXPECT_EQ(v.colour, 0x11223344u);
            // The centre maps to 0.5. The floor's corner at x = 0 gives -5 / 4 + 0.5 = -0.75 and
            // the one at x = 10 gives 1.75, so faces are not clipped to the texture's 0 to 1.
            EXPECT_FLOAT_EQ(v.u, (v.x - 5.0f) / 4.0f + 0.5f);
            EXPECT_FLOAT_EQ(v.v, (v.z - 5.0f) / 4.0f + 0.5f);
            EXPECT_FLOAT_EQ(v.ny, Raised(0, 0).ny);
        }
    }
    // A size of no extent takes nothing instead of dividing by it.
    EXPECT_TRUE(Project({5, 0, 5}, 2, 12288, 0.0f).empty());
    EXPECT_TRUE(Project({5, 0, 5}, 2, 12288, -1.0f).empty());
}

TEST_F(GroundFaces, BuildDecalMakesABufferOfTheSameFaces) {
    OpenAll(1, 1, {decalGround()});
    g_bEMFZBias = false;
    // Different sizes along x and z show that each texture coordinate is divided by its own.
    IDirect3DVertexBuffer8* buffer = m_Map.BuildDecal({5, 0, 5}, 2, 2.0f, 8.0f, 0xFF00FF00);
    ASSERT_NE(buffer, nullptr);
    D3DVERTEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    // The buffer holds exactly the vertices of the two floor faces, 2 * 3, with no spare room.
    EXPECT_EQ(desc.Size, 6 * sizeof(EMFRaisedVertex));
    EXPECT_EQ(desc.FVF, EMF_RAISED_FVF);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    BYTE* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    std::vector<EMFRaisedVertex> vertices(6);
    std::memcpy(vertices.data(), data, desc.Size);
    buffer->Unlock();
    // The caller owns the buffer BuildDecal returns; the vertices were copied out while it was
    // locked, so the checks below no longer need it.
    buffer->Release();
    EXPECT_EQ(facesOf(vertices, *Segment(0)), (std::vector<int>{0, 1}));
    for (const EMFRaisedVertex& v : vertices) {
        EXPECT_FLOAT_EQ(v.y, Raised(0, 0).y + 0.02f);
        EXPECT_EQ(v.colour, 0xFF00FF00u);
        EXPECT_FLOAT_EQ(v.u, (v.x - 5.0f) / 2.0f + 0.5f);
        EXPECT_FLOAT_EQ(v.v, (v.z - 5.0f) / 8.0f + 0.5f);
    }
    EXPECT_EQ(m_Map.BuildDecal({5, -2.1f, 5}, 2, 1.0f, 1.0f, 0), nullptr) << "no faces";
    EXPECT_EQ(m_Map.BuildDecal({5, 0, 5}, 2, 0.0f, 1.0f, 0), nullptr);
    EXPECT_EQ(m_Map.BuildDecal({5, 0, 5}, 2, 1.0f, -2.0f, 0), nullptr);
}

// Segment 0 of a 1 x 1 map with small triangles around (25, 0, 25).
EMFSegmentBuilder shadowGround() {
    // The limits are measured from (25, 0, 25) with dx = x - 25 and dz = 25 - z, both from -3 to
    // 4. A face is dropped when all three corners lie beyond the same limit, so one corner inside
    // is enough. Face 6 has dz -3.1 and -4.1 and is out. Tests use the numbers, so keep the order.
    EMFSegmentBuilder builder(0, 1);
    builder.BeginBatch(EMFFaceKind::Opaque, kGreen);
    smallTriangle(builder, 24.0f, 0.0f, 24.0f); // 0 taken
    smallTriangle(builder, 20.5f, 0.0f, 24.0f); // 1 every dx below -3
    smallTriangle(builder, 20.9f, 0.0f, 24.0f); // 2 dx -4.1, -4.1, -3.1: all below
    smallTriangle(builder, 21.1f, 0.0f, 24.0f); // 3 dx -2.9 on one corner: taken
    smallTriangle(builder, 29.1f, 0.0f, 24.0f); // 4 every dx above 4
    smallTriangle(builder, 28.9f, 0.0f, 24.0f); // 5 dx 3.9 on two corners: taken
    smallTriangle(builder, 24.0f, 0.0f, 28.1f); // 6 every dz below -3
    smallTriangle(builder, 24.0f, 0.0f, 19.9f); // 7 every dz above 4
    smallTriangle(builder, 26.0f, 0.0f, 26.0f, EMF_FACE_SOLID | EMF_FACE_NO_SHADOW); // 8 no shadow
    smallTriangle(builder, 22.0f, 2.9f, 22.0f);                                      // 9 within 3 above
    smallTriangle(builder, 22.0f, 3.1f, 26.0f);                                      // 10 more than 3 above
    builder.WallZ(23.0f, 25.0f, 26.0f, 0.0f, 1.0f);                                  // 11, 12 steep
    return builder;
}

// Adds vertex buffers to the ground fixture; the fixture owns them, and tests just borrow the
// pointers.
class ShadowReceivers : public GroundFaces {
protected:
    // The size is in vertices, not faces or bytes. The buffer is remembered so that TearDown can
    // release it.
    IDirect3DVertexBuffer8* Buffer(UINT vertices) {
        IDirect3DVertexBuffer8* buffer = nullptr;
        EXPECT_EQ(m_pDevice->CreateVertexBuffer(vertices * sizeof(EMFRaisedVertex), D3DUSAGE_WRITEONLY,
                                                EMF_RAISED_FVF, D3DPOOL_MANAGED, &buffer),
                  D3D_OK);
        m_Buffers.push_back(buffer);
        return buffer;
    }
    // The buffers go first, before the base fixtures take down what they were created with.
    void TearDown() override {
        for (IDirect3DVertexBuffer8* buffer : m_Buffers) {
            buffer->Release();
        }
        GroundFaces::TearDown();
    }
    // Copies the first faces * 3 vertices out, so the buffer is unlocked again before anything is
    // compared. The face count must not exceed what the buffer holds.
    std::vector<EMFRaisedVertex> Read(IDirect3DVertexBuffer8* buffer, int faces) {
        BYTE* data = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        std::vector<EMFRaisedVertex> vertices(static_cast<size_t>(faces) * 3);
        std::memcpy(vertices.data(), data, vertices.size() * sizeof(EMFRaisedVertex));
        buffer->Unlock();
        return vertices;
    }

    std::vector<IDirect3DVertexBuffer8*> m_Buffers;
};

TEST_F(ShadowReceivers, TheFacesTurnedToTheLightAroundThePoint) {
    OpenAll(1, 1, {shadowGround()});
    g_dwEMFLightValue = 0xFF909090;
    IDirect3DVertexBuffer8* buffer = Buffer(3072);
    const EMFVec3 point{25, 0, 25};
    // The first position and the radius choose the map segments, the second position chooses the
    // grid cells and is the origin of dx and dz.
    const int count = m_Map.CollectShadowFaces(point, 10, point, buffer, {0.3f, -1.0f, 0.2f}, 1.0f, 1.0f, 64);
    ASSERT_EQ(count, 4);
    const auto vertices = Read(buffer, count);
    // Faces 3 and 5 are in by a single limit each (-2.9 and 3.9), and 9 by its height of 2.9. Face
    // 8 is left out by its flag, 10 by its height, 11 and 12 by their slope.
    EXPECT_EQ(facesOf(vertices, *Segment(0)), (std::vector<int>{0, 3, 5, 9}));
    // Each triple is looked up alone, because the sorted list above no longer tells which triple
    // belongs to which face.
    for (size_t v = 0; v < vertices.size(); v += 3) {
        const std::vector<EMFRaisedVertex> triple(vertices.begin() + static_cast<long>(v),
                                                  vertices.begin() + static_cast<long>(v) + 3);
        const int face = facesOf(triple, *Segment(0)).at(0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(triple[k].y, Raised(face, k).y + 0.04f) << face;
        }
    }
    for (const EMFRaisedVertex& v : vertices) {
        EXPECT_EQ(v.colour, 0xFF909090u);
        // Unlike a decal's, these coordinates have no 0.5 added, and v runs against z: the corner
        // at (24, 24) gets u = -1 and v = 1.
        EXPECT_FLOAT_EQ(v.u, v.x - 25.0f);
        EXPECT_FLOAT_EQ(v.v, 25.0f - v.z);
    }
}

TEST_F(ShadowReceivers, AGroundTurnedFromTheLightReceivesNothing) {
    OpenAll(1, 1, {shadowGround()});
    IDirect3DVertexBuffer8* buffer = Buffer(3072);
    const EMFVec3 point{25, 0, 25};
    // An upward normal and a light direction going up have a dot product of 1, so the faces are
    // turned away. At 0, as in the next call, they still count as receivers.
    EXPECT_EQ(m_Map.CollectShadowFaces(point, 10, point, buffer, {0.0f, 1.0f, 0.0f}, 1.0f, 1.0f, 64), 0);
    // Light along the ground: the faces' normals are turned neither way.
    EXPECT_EQ(m_Map.CollectShadowFaces(point, 10, point, buffer, {1.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 64), 4);
}

TEST_F(ShadowReceivers, AtMost1024FacesAndNeverMoreThanTheBufferHolds) {
    EMFSegmentBuilder builder(0, 1);
    builder.BeginBatch(EMFFaceKind::Opaque, kGreen);
    // The triangles start between x = 23 and about 25.2, all well inside the dx limits, so nothing
    // but the face limit and the buffer size can reduce the count.
    for (int f = 0; f < 1100; ++f) {
        smallTriangle(builder, 23.0f + 0.002f * static_cast<float>(f), 0.0f, 24.0f);
    }
    OpenAll(1, 1, {builder});
    const EMFVec3 point{25, 0, 25};
    // 3072 vertices are exactly 1024 faces. The next buffer has room for 1110, which shows that
    // 1024 is a limit of its own.
    EXPECT_EQ(m_Map.CollectShadowFaces(point, 5, point, Buffer(3072), {0, -1, 0}, 1.0f, 1.0f, 64), 1024);
    EXPECT_EQ(m_Map.CollectShadowFaces(point, 5, point, Buffer(3 * 1100 + 30), {0, -1, 0}, 1.0f, 1.0f, 64),
              1024);
    // 32 vertices hold 10 whole faces with 2 vertices unused; 2 vertices hold none.
    EXPECT_EQ(m_Map.CollectShadowFaces(point, 5, point, Buffer(32), {0, -1, 0}, 1.0f, 1.0f, 64), 10);
    EXPECT_EQ(m_Map.CollectShadowFaces(point, 5, point, Buffer(2), {0, -1, 0}, 1.0f, 1.0f, 64), 0);
}

TEST_F(ShadowReceivers, ABufferThatCannotBeLockedGivesMinusOne) {
    OpenAll(1, 1, {shadowGround()});
    const EMFVec3 point{25, 0, 25};
    // -1 keeps a failed lock apart from 0, which means that no face receives the shadow.
    EXPECT_EQ(m_Map.CollectShadowFaces(point, 10, point, nullptr, {0, -1, 0}, 1.0f, 1.0f, 64), -1);
}

TEST_F(ShadowReceivers, SegmentsAroundTheCentreAndCellsAroundThePoint) {
    OpenAll(2, 1, {shadowGround()});
    IDirect3DVertexBuffer8* buffer = Buffer(3072);
    // The centre in the second segment: the first is not walked.
    EXPECT_EQ(m_Map.CollectShadowFaces({75, 0, 25}, 10, {25, 0, 25}, buffer, {0, -1, 0}, 1.0f, 1.0f, 64), 0);
    // The point far from the triangles: their cells are not walked.
    EXPECT_EQ(m_Map.CollectShadowFaces({25, 0, 25}, 2, {45, 0, 45}, buffer, {0, -1, 0}, 1.0f, 1.0f, 64), 0);
    // The same map and buffer give the usual four faces here, so the zeros above come from the
    // positions alone.
    EXPECT_EQ(m_Map.CollectShadowFaces({25, 0, 25}, 10, {25, 0, 25}, buffer, {0, -1, 0}, 1.0f, 1.0f, 64), 4);
}

} // namespace
