/*
 * Checks the segment builder by a round trip: shapes go into a builder, Build and emfEncodeSegment
 * turn them into entry bytes, and CEMFSegment::Decode reads those back. The assertions look at the
 * decoded side, after the result code has shown that the entry was accepted. Builder and decoder
 * must agree on the cell, so the builders are made with index 5 and four columns, matching the 4 x
 * 4 shell map used for decoding.
 */
#include "tools/emfwriter/EMFSegmentBuilder.h"
#include "emf_tools/EMFSegment.h"
#include "tests/emf_tools/EMFTestMaps.h"

#include <gtest/gtest.h>

namespace {

// Segment 5 of a 4 x 4 map (column 1, row 1: x and z from 50 to 100) decoded from the builder's entry.
struct BuiltSegment {
    // Declared before the segment, which points to it, so it is destroyed after it. Its eight
    // textures make the batch textures 0 to 3 valid.
    std::unique_ptr<CEMFMap> map = makeShellMap(4, 4, 8);
    CEMFSegment segment;
    int code = -1;

    explicit BuiltSegment(const EMFSegmentBuilder& builder) {
        std::vector<uint8_t> bytes = emfEncodeSegment(builder.Build());
        // Map and number must be set before Decode, which refuses a segment without a map and
        // compares the number with the header's index.
        segment.m_pMap = map.get();
        segment.m_nSegment = 5;
        code = segment.Decode(bytes.data(), bytes.size());
    }

    // Reads the first corner's normal only, which is enough for a flat face.
    EMFVec3 Normal(int face) const { return segment.m_Normals[segment.m_Faces[face].wNormal[0]]; }
    EMFVec3 Corner(int face, int k) const { return segment.m_Positions[segment.m_Faces[face].wPosition[k]]; }
};

TEST(SegmentBuilder, ShapesFaceTheirWay) {
    struct Case {
        const char* name;
        void (*build)(EMFSegmentBuilder&);
        EMFVec3 normal;
    };
    // The ramp climbs 10 over 10 units, so its normal is (-1, 1, 0) divided by the square root of
    // 2.
    const Case cases[] = {
        {"floor", [](EMFSegmentBuilder& b) { b.Floor(60, 60, 70, 70, 10.0f); }, {0, 1, 0}},
        {"wall along x, facing +x", [](EMFSegmentBuilder& b) { b.WallX(75, 55, 65, 0, 8, true); }, {1, 0, 0}},
        {"wall along x, facing -x",
         [](EMFSegmentBuilder& b) { b.WallX(75, 55, 65, 0, 8, false); },
         {-1, 0, 0}},
        {"wall along z, facing +z", [](EMFSegmentBuilder& b) { b.WallZ(80, 55, 65, 0, 8, true); }, {0, 0, 1}},
        {"wall along z, facing -z",
         [](EMFSegmentBuilder& b) { b.WallZ(80, 55, 65, 0, 8, false); },
         {0, 0, -1}},
        {"ramp rising along x",
         [](EMFSegmentBuilder& b) { b.RampX(60, 60, 70, 70, 0, 10); },
         {-0.70710677f, 0.70710677f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EMFSegmentBuilder builder(5, 4);
        c.build(builder);
        BuiltSegment decoded(builder);
        ASSERT_EQ(decoded.code, 0);
        ASSERT_EQ(decoded.segment.m_nFaceCount, 2);
        for (int face = 0; face < 2; ++face) {
            // Normals are stored as signed bytes in steps of 1/127: 0.7071 becomes 90/127 =
            // 0.7087, well within the tolerance.
            EXPECT_NEAR(decoded.Normal(face).x, c.normal.x, 0.01f);
            EXPECT_NEAR(decoded.Normal(face).y, c.normal.y, 0.01f);
            EXPECT_NEAR(decoded.Normal(face).z, c.normal.z, 0.01f);
            EXPECT_EQ(decoded.segment.m_Faces[face].dwFlags, EMF_FACE_SOLID);
        }
    }
}

TEST(SegmentBuilder, FloorsKeepTheirExactHeight) {
    EMFSegmentBuilder builder(5, 4);
    builder.Floor(50, 50, 100, 100, 10.0f);
    builder.Floor(60, 60, 70, 70, 25.0f);
    BuiltSegment decoded(builder);
    ASSERT_EQ(decoded.code, 0);
    // The low edges are compared exactly, while values scaled by 1/65535 get a tolerance.
    EXPECT_EQ(decoded.Corner(0, 0).y, 10.0f);
    EXPECT_EQ(decoded.Corner(0, 0).x, 50.0f);
    EXPECT_NEAR(decoded.Corner(0, 2).x, 100.0f, 1e-4f);
    EXPECT_NEAR(decoded.Corner(2, 1).y, 25.0f, 1e-3f);
}

TEST(SegmentBuilder, BatchesComeInKindOrderWithTheirRanges) {
    EMFSegmentBuilder builder(5, 4);
    // Begun out of order on purpose. After Build the faces are opaque 0 and 1, alpha 2, sorted 3
    // and 4, liquid 5 and 6.
    builder.BeginBatch(EMFFaceKind::Liquid, 3);
    builder.Floor(60, 60, 70, 70, 1.0f, 0x20000000u);
    builder.BeginBatch(EMFFaceKind::Sorted, 2);
    builder.WallX(80, 60, 70, 0, 3, true, 0);
    builder.BeginBatch(EMFFaceKind::Opaque, 0);
    builder.Floor(50, 50, 100, 100, 0.0f);
    builder.BeginBatch(EMFFaceKind::Alpha, 1);
    builder.AddTriangle(EMFVec3{51, 1, 51}, EMFVec3{51, 1, 52}, EMFVec3{52, 1, 52}, 0);
    builder.CollisionTriangle({55, 0, 55}, {55, 9, 55}, {58, 0, 55}, 0x80000000u);
    BuiltSegment decoded(builder);
    ASSERT_EQ(decoded.code, 0);
    const EMFSegmentHeader& h = decoded.segment.m_Header;
    EXPECT_EQ(h.nOpaqueFaces, 2);
    EXPECT_EQ(h.nAlphaFaces, 1);
    EXPECT_EQ(h.nFirstAlphaFace, 2);
    EXPECT_EQ(h.nSortedFaces, 2);
    EXPECT_EQ(h.nLiquidFaces, 2);
    EXPECT_EQ(h.nFirstLiquidFace, 5);
    ASSERT_EQ(decoded.segment.m_Batches.size(), 4u);
    EXPECT_EQ(decoded.segment.m_Batches[0].nFirstTexture, 0);
    EXPECT_EQ(decoded.segment.m_Batches[2].dwFlags & EMF_BATCH_SORTED, EMF_BATCH_SORTED);
    EXPECT_EQ(decoded.segment.m_Batches[3].nFirstTexture, 3);
    EXPECT_EQ(decoded.segment.m_Faces[5].dwFlags, 0x20000000u);
    ASSERT_EQ(decoded.segment.m_CollisionTriangles.size(), 1u);
    EXPECT_EQ(decoded.segment.m_CollisionTriangles[0].dwFlags, 0x80000000u);
    // Found through the triangle's index, so the order of the stored points does not matter.
    const EMFVec3& top = decoded.segment.m_ExtraPoints[decoded.segment.m_CollisionTriangles[0].wPoint[1]];
    EXPECT_NEAR(top.y, 9.0f, 1e-3f);
    EXPECT_NEAR(top.x, 55.0f, 1e-3f);
}

} // namespace
