/*
 * Pins down how CEMFSegment::Decode turns an encoded entry into arrays and which entries it
 * refuses. The tests start from makeSampleSegment, a small valid entry for segment 5 of a 4 x 4
 * map, change it where needed, encode it and decode the bytes. The fixture keeps its segment, so
 * that arrays can be inspected and a second decode can follow the first, while the free decode
 * function gives back just the result code and the captured log. The layout tests add up the
 * entry's size by hand, and the table of bad segments checks both the code and the message of each
 * refusal.
 */
#include "emf_tools/EMFSegment.h"
#include "emf_tools/EMFErrors.h"
#include "tests/emf_tools/EMFTestMaps.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::HasSubstr;

namespace {

struct Decoded {
    int code;
    std::string log;
};

// The defaults fit the sample entry: it is segment 5, and its batches use textures 0 and 1 of the
// two. The log is whatever Decode wrote to stderr.
Decoded decode(const std::vector<uint8_t>& bytes, int segmentNumber = 5, uint32_t textures = 2) {
    auto map = makeShellMap(4, 4, textures);
    CEMFSegment segment;
    segment.m_pMap = map.get();
    segment.m_nSegment = segmentNumber;
    testing::internal::CaptureStderr();
    int code = segment.Decode(bytes.data(), bytes.size());
    return {code, testing::internal::GetCapturedStderr()};
}

class SegmentDecode : public testing::Test {
protected:
    void SetUp() override {
        m_pMap = makeShellMap(4, 4, 2);
        m_Segment.m_pMap = m_pMap.get();
        m_Segment.m_nSegment = 5;
    }
    int Decode(const EMFSegmentSource& source) {
        std::vector<uint8_t> bytes = emfEncodeSegment(source);
        return m_Segment.Decode(bytes.data(), bytes.size());
    }

    // Declared before the segment so that it outlives it; the segment is only given the plain
    // pointer.
    std::unique_ptr<CEMFMap> m_pMap;
    CEMFSegment m_Segment;
};

TEST_F(SegmentDecode, PositionsSpanTheSegmentCellAndTheHeightRange) {
    ASSERT_EQ(Decode(makeSampleSegment(2)), EMF_OK);
    ASSERT_EQ(m_Segment.m_Positions.size(), 3u);
    // Segment 5 of four columns is column 1, row 1: x and z from 50 to 100; y from 10 to 30.
    const EMFVec3& nearEdge = m_Segment.m_Positions[0];
    // A stored 0 adds nothing to the cell's corner or the lowest height, so these hold exactly.
    EXPECT_EQ(nearEdge.x, 50.0f);
    EXPECT_EQ(nearEdge.y, 10.0f);
    EXPECT_EQ(nearEdge.z, 50.0f);
    const EMFVec3& farEdge = m_Segment.m_Positions[1];
    EXPECT_FLOAT_EQ(farEdge.x, 100.0f);
    EXPECT_FLOAT_EQ(farEdge.y, 30.0f);
    EXPECT_FLOAT_EQ(farEdge.z, 100.0f);
    // a x S / 65535 + column x S, with 1/65535 as the float 1.5259022e-5, in float steps.
    const EMFVec3& inside = m_Segment.m_Positions[2];
    // 32768 x 50 / 65535 is 25.00038, plus 50 for column 1. The exact comparison also fixes the
    // order of the float operations, which could otherwise change the last bit.
    EXPECT_EQ(inside.x, 32768.0f * 50.0f * 1.5259022e-5f + 50.0f);
    EXPECT_NEAR(inside.x, 75.000381f, 1e-4f);
    // The height uses the range instead of the cell: 16384 x 20 / 65535 is about 5.0001, plus the
    // lowest height of 10.
    EXPECT_EQ(inside.y, 16384.0f * 20.0f * 1.5259022e-5f + 10.0f);
    EXPECT_NEAR(inside.z, 50.076295f, 1e-4f);
    EXPECT_EQ(m_Segment.m_nFaceCount, 2);
}

TEST_F(SegmentDecode, NormalsColoursUVsAndExtraPoints) {
    ASSERT_EQ(Decode(makeSampleSegment(2)), EMF_OK);
    // Signed bytes times 1/127: 0x81 is -1, 0x80 is -128/127, not renormalised.
    EXPECT_EQ(m_Segment.m_Normals[0].x, -1.0f);
    EXPECT_FLOAT_EQ(m_Segment.m_Normals[0].y, -128.0f / 127.0f);
    EXPECT_EQ(m_Segment.m_Normals[0].z, 1.0f);
    // Colours take three bytes in the entry; the alpha is filled in as 0xFF.
    EXPECT_EQ(m_Segment.m_Colours[0], 0xFF123456u);
    EXPECT_EQ(m_Segment.m_Colours[1], 0xFF000000u);
    EXPECT_EQ(m_Segment.m_Colours[2], 0xFFFFFFFFu);
    EXPECT_EQ(m_Segment.m_UVs[0][0].u, 2.0f);
    EXPECT_EQ(m_Segment.m_UVs[0][0].v, 0.0f);
    EXPECT_EQ(m_Segment.m_UVs[1][1].u, -1.0f);
    EXPECT_FLOAT_EQ(m_Segment.m_UVs[1][1].v, 1.0f);
    // The sample was made with two UV sets, so the arrays of the other two stay empty.
    EXPECT_TRUE(m_Segment.m_UVs[2].empty());
    EXPECT_TRUE(m_Segment.m_UVs[3].empty());
    ASSERT_EQ(m_Segment.m_ExtraPoints.size(), 1u);
    // Extra points are scaled within a box of their own, not within the segment's cell: x = 10
    // lies outside 50 to 100.
    EXPECT_FLOAT_EQ(m_Segment.m_ExtraPoints[0].x, 10.0f);
    EXPECT_NEAR(m_Segment.m_ExtraPoints[0].y, 10.0f, 1e-3f);
    EXPECT_EQ(m_Segment.m_ExtraPoints[0].z, 0.0f);
}

TEST_F(SegmentDecode, FacesTrianglesAndBatchesAreCopiedIntoTheirSlots) {
    ASSERT_EQ(Decode(makeSampleSegment(2)), EMF_OK);
    ASSERT_EQ(m_Segment.m_Faces.size(), 2u);
    const EMFFace& face = m_Segment.m_Faces[1];
    EXPECT_EQ(face.dwFlags, EMF_FACE_NO_SHADOW);
    EXPECT_EQ(face.wPosition[0], 1);
    EXPECT_EQ(face.wNormal[2], 0);
    EXPECT_EQ(face.wColour[1], 2);
    EXPECT_EQ(face.wUV[1][0], 1);
    EXPECT_EQ(face.wUV[2][0], 0); // absent sets stay zero in the slot
    EXPECT_EQ(face.wUV[3][2], 0);
    ASSERT_EQ(m_Segment.m_CollisionTriangles.size(), 1u);
    EXPECT_EQ(m_Segment.m_CollisionTriangles[0].dwFlags, 0x80000000u);
    ASSERT_EQ(m_Segment.m_Batches.size(), 2u);
    EXPECT_EQ(m_Segment.m_Batches[1].dwFlags, EMF_BATCH_ALPHA_FIRST);
    EXPECT_EQ(m_Segment.m_Batches[1].nFirstTexture, 1);
    // A second texture of -1 means the batch has none, and it is accepted; a first texture of -1
    // is refused.
    EXPECT_EQ(m_Segment.m_Batches[1].nSecondTexture, -1);
    EXPECT_EQ(m_Segment.m_Header.nAlphaFaces, 1);
}

TEST_F(SegmentDecode, UnloadReturnsTheSegmentToItsConstructedState) {
    ASSERT_EQ(Decode(makeSampleSegment(1)), EMF_OK);
    // Any age other than -1 will do here, so that the check below proves that Unload resets it.
    m_Segment.m_iAge = 4;
    m_Segment.Unload();
    EXPECT_EQ(m_Segment.m_iAge, -1);
    EXPECT_EQ(m_Segment.m_nFaceCount, 0);
    EXPECT_EQ(m_Segment.m_Header.dwMagic, 0u);
    EXPECT_TRUE(m_Segment.m_Positions.empty());
    EXPECT_TRUE(m_Segment.m_Faces.empty());
    EXPECT_TRUE(m_Segment.m_UVs[0].empty());
}

TEST_F(SegmentDecode, ASecondDecodeKeepsNothingOfTheFirst) {
    // The larger entry comes first, so that anything left over from it would show after the
    // smaller one.
    ASSERT_EQ(Decode(makeSampleSegment(4)), EMF_OK);
    EMFSegmentSource smaller = makeSampleSegment(1);
    smaller.extraPoints.clear();
    smaller.collisionTriangles.clear();
    ASSERT_EQ(Decode(smaller), EMF_OK);
    EXPECT_TRUE(m_Segment.m_UVs[1].empty());
    EXPECT_TRUE(m_Segment.m_UVs[3].empty());
    EXPECT_TRUE(m_Segment.m_ExtraPoints.empty());
    EXPECT_TRUE(m_Segment.m_CollisionTriangles.empty());
    // A face slot has room for four UV sets whatever the entry holds, so the indices of the fourth
    // set from the first decode must be zeroed.
    EXPECT_EQ(m_Segment.m_Faces[0].wUV[3][0], 0);
}

TEST(SegmentLayout, FaceSizeFollowsTheUVSetCount) {
    struct Case {
        int uvSets;
        size_t faceBytes;
    };
    // A face is 4 bytes of flags, nine 16-bit indices for position, normal and colour, and three
    // more for each UV set: 4 + 18 + 6 = 28 with one set, then 6 more for each further set.
    for (Case c : {Case{1, 28}, Case{2, 34}, Case{3, 40}, Case{4, 46}}) {
        EMFSegmentSource source = makeSampleSegment(c.uvSets);
        std::vector<uint8_t> bytes = emfEncodeSegment(source);
        // Header, three positions, normals, UV sets (a 16-byte range and 4 bytes per pair),
        // colours, the extra points' box with one point, two faces, one collision triangle and two
        // batches. With one UV set this comes to 260 bytes.
        size_t expected =
            76 + 3 * 6 + 3 * 3 + c.uvSets * (16 + 3 * 4) + 3 * 3 + (24 + 6) + 2 * c.faceBytes + 10 + 2 * 12;
        EXPECT_EQ(bytes.size(), expected) << c.uvSets << " UV sets";
        EXPECT_EQ(decode(bytes).code, EMF_OK) << c.uvSets << " UV sets";
        // One byte too few is enough for a refusal, so the length is held against the counts
        // exactly.
        bytes.pop_back();
        Decoded shortEntry = decode(bytes);
        EXPECT_EQ(shortEntry.code, EMFERR_INVALID_DATA_FORMAT);
        EXPECT_THAT(shortEntry.log, HasSubstr("is shorter than its counts"));
    }
}

TEST(SegmentLayout, NoExtraPointsMeansNoBoxAndNoCollisionTriangles) {
    EMFSegmentSource source = makeSampleSegment(1);
    source.extraPoints.clear();
    source.collisionTriangles.clear();
    std::vector<uint8_t> bytes = emfEncodeSegment(source);
    // The 260 bytes of the full sample less the 24-byte box, the 6-byte point and the 10-byte
    // triangle: 220.
    EXPECT_EQ(bytes.size(), 76u + 18 + 9 + 28 + 9 + 2 * 28 + 2 * 12);
    auto map = makeShellMap(4, 4, 2);
    CEMFSegment segment;
    segment.m_pMap = map.get();
    segment.m_nSegment = 5;
    ASSERT_EQ(segment.Decode(bytes.data(), bytes.size()), EMF_OK);
    EXPECT_TRUE(segment.m_ExtraPoints.empty());
    EXPECT_TRUE(segment.m_CollisionTriangles.empty());
}

struct BadSegment {
    const char* name;
    // Runs before encoding, for faults that the source structure can express. An empty function is
    // skipped, so a row fills in just the edit it needs.
    std::function<void(EMFSegmentSource&)> editSource;
    // Runs on the finished bytes, for damage such as a wrong magic or a cut header.
    std::function<void(std::vector<uint8_t>&)> editBytes;
    const char* log;
};

class SegmentRefused : public testing::TestWithParam<BadSegment> {};

TEST_P(SegmentRefused, WithInvalidDataFormatAndALogLine) {
    const BadSegment& bad = GetParam();
    EMFSegmentSource source = makeSampleSegment(2);
    if (bad.editSource) {
        bad.editSource(source);
    }
    std::vector<uint8_t> bytes = emfEncodeSegment(source);
    if (bad.editBytes) {
        bad.editBytes(bytes);
    }
    Decoded result = decode(bytes);
    EXPECT_EQ(result.code, EMFERR_INVALID_DATA_FORMAT);
    EXPECT_THAT(result.log, HasSubstr("\n:: error ::\n\t"));
    EXPECT_THAT(result.log, HasSubstr(bad.log));
}

// The sample has one opaque face and one alpha face with a batch each, three entries in each
// vertex array, one extra point and two textures. Index 3, point 1 and texture 2 are thus the
// first values out of range. The log counts entries from 1, so segment 5 is entry 6.
const BadSegment kBadSegments[] = {
    {"Magic", nullptr, [](auto& b) { b[3] = '2'; }, "invalid segment file header format !\n"},
    {"NoUVSets", [](auto& s) { s.header.dwFlags = 0; }, nullptr, "invalid number of uv sets (0)"},
    {"FiveUVSets", [](auto& s) { s.header.dwFlags = 5; }, nullptr, "invalid number of uv sets (5)"},
    {"HeaderIndexNotEntryIndexMinusOne", [](auto& s) { s.header.nIndex = 6; }, nullptr,
     "segment entry 6 holds segment 6 instead of 5 !\n"},
    {"ShortHeader", nullptr, [](auto& b) { b.resize(75); }, "is shorter than its header"},
    {"CollisionRecordCount", nullptr, [](auto& b) { b[36] = 2; }, "2 collision records for 2 faces"},
    {"PositionIndex", [](auto& s) { s.faces[1].wPosition[2] = 3; }, nullptr,
     "face 1 indexes past its arrays"},
    {"NormalIndex", [](auto& s) { s.faces[0].wNormal[0] = 3; }, nullptr, "face 0 indexes past its arrays"},
    {"ColourIndex", [](auto& s) { s.faces[0].wColour[1] = 0xFFFF; }, nullptr,
     "face 0 indexes past its arrays"},
    {"UVIndex", [](auto& s) { s.faces[1].wUV[1][2] = 3; }, nullptr, "face 1 indexes past its arrays"},
    {"CollisionTriangleIndex", [](auto& s) { s.collisionTriangles[0].wPoint[1] = 1; }, nullptr,
     "collision triangle 0 indexes point 1 of 1"},
    {"FirstTexture", [](auto& s) { s.batches[0].nFirstTexture = 2; }, nullptr,
     "batch 0 names textures 2 and -1"},
    {"NegativeTexture", [](auto& s) { s.batches[1].nFirstTexture = -1; }, nullptr,
     "batch 1 names textures -1"},
    {"SecondTexture", [](auto& s) { s.batches[1].nSecondTexture = 2; }, nullptr,
     "batch 1 names textures 1 and 2"},
    {"SecondTextureWithOneUVSet",
     [](auto& s) {
         // Texture 0 exists, so the refusal comes from having no second UV set for it.
         s.header.dwFlags = 1;
         s.batches[1].nSecondTexture = 0;
     },
     nullptr, "batch 1 names textures 1 and 0"},
    {"EmptyBatch",
     [](auto& s) {
         // The batches still add up to two faces, so the total alone would not reveal the empty
         // one.
         s.batches[0].nFaces = 0;
         s.batches[1].nFaces = 2;
     },
     nullptr, "batch 0 has no faces"},
    {"BatchesMissFaces", [](auto& s) { s.batches.pop_back(); }, nullptr,
     "batches hold 1 faces (0 sorted) of 2"},
    {"BatchesExceedFaces", [](auto& s) { s.batches[1].nFaces = 2; }, nullptr, "batches hold 3 faces"},
    {"SortedFacesOutsideSortedBatches", [](auto& s) { s.batches[1].dwFlags |= EMF_BATCH_SORTED; }, nullptr,
     "batches hold 2 faces (1 sorted) of 2 (0 sorted)"},
    {"OpaqueBatchRangePastBatches", [](auto& s) { s.header.nFirstOpaqueBatch = 2; }, nullptr,
     "opaque batches 2+1 do not cover faces 0+1"},
    {"AlphaBatchesCoverOtherFaces", [](auto& s) { s.header.nFirstAlphaBatch = 0; }, nullptr,
     "alpha batches 0+1 do not cover faces 1+1"},
    {"LiquidFacesWithoutBatches",
     [](auto& s) {
         // The second face becomes liquid but no batch does. The total of two faces still holds,
         // and only the comparison of ranges by kind finds the fault.
         s.SetFaceKinds(1, 0, 0, 1);
         s.SetBatchKinds(1, 0, 0, 0);
     },
     nullptr, "liquid batches 1+0 do not cover faces 1+1"},
    {"FirstOpaqueFaceNotZero", [](auto& s) { s.header.nFirstOpaqueFace = 1; }, nullptr,
     "face ranges (opaque 1+1"},
    {"AlphaRangePastFaces", [](auto& s) { s.header.nFirstAlphaFace = 2; }, nullptr, "alpha 2+1"},
};

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Segment, SegmentRefused, testing::ValuesIn(kBadSegments),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SegmentRefusedWithoutMap, NullParameter) {
    std::vector<uint8_t> bytes = emfEncodeSegment(makeSampleSegment(1));
    CEMFSegment segment;
    segment.m_nSegment = 5;
    testing::internal::CaptureStderr();
    EXPECT_EQ(segment.Decode(bytes.data(), bytes.size()), EMFERR_NULL_PARAMATER);
    // Ends the capture even though the text is not needed; googletest allows just one at a time.
    testing::internal::GetCapturedStderr();
}

TEST(SegmentRefusedWithoutMap, SegmentNumberOutsideTheMap) {
    EMFSegmentSource source = makeSampleSegment(1);
    // A 4 x 4 map has segments 0 to 15, so 16 is the first one outside. Header and number agree,
    // which leaves the map's range as the reason and makes the log say 16 instead of 16.
    source.header.nIndex = 16;
    Decoded result = decode(emfEncodeSegment(source), 16);
    EXPECT_EQ(result.code, EMFERR_INVALID_DATA_FORMAT);
    EXPECT_THAT(result.log, HasSubstr("segment entry 17 holds segment 16 instead of 16"));
}

} // namespace
