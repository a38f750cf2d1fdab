/*
 * Checks the grid of 25-unit boxes that lies over a map's 50-unit segments: how it is sized on
 * opening, how loaded segments enter and leave it, and how a position becomes a box index. A
 * position query can itself load the segment it falls in, which goes through the published
 * g_pGameMap. Calls wrapped in Logged replace m_Log, so a log check sees the output of the last
 * wrapped call alone.
 */
#include "tests/world/GameMapTestDevice.h"

using testing::HasSubstr;

namespace {

// With 50-unit segments, 8 by 6 of them give 16 by 12 boxes, 192 in all; the logged 0.040 is the
// inverse box size, 1 / 25.
TEST_F(GameMapTest, TheGridIsHalfASegmentWideWithItsLine) {
    ASSERT_EQ(OpenFiles(builtMapFiles(8, 6, {})), EMF_OK) << m_Log;
    EXPECT_THAT(m_Log, HasSubstr(":: info :: map opened: invboxsize: 0.040, 16x12 boxes !\n"));
    EXPECT_EQ(Grid().W, 16);
    EXPECT_EQ(Grid().H, 12);
    EXPECT_EQ(Grid().count, 192);
    EXPECT_FLOAT_EQ(Grid().invBoxSize, 1.0f / 25.0f);
    EXPECT_EQ(Grid().m_Boxes.size(), 192u);
    m_Map.Close();
    EXPECT_FALSE(Grid().HasTable());
}

// In a map 8 segments wide, segment 9 is column 1, row 1, so it starts at box column 2, row 2: 2 *
// 16 + 2 = 34. Its quadrants run along x first, then one grid row of 16 further: 34, 35, 50, 51.
TEST_F(GameMapTest, ASegmentEntersItsFourQuadrantsAndLeavesThem) {
    EMFSegmentBuilder builder(9, 8);
    builder.Floor(55, 55, 95, 95, 3.0f);
    ASSERT_EQ(OpenFiles(builtMapFiles(8, 6, {builder})), EMF_OK) << m_Log;
    auto* segment = static_cast<CGameSegment*>(Logged([&] { return m_Map.LoadSegment(9); }));
    ASSERT_NE(segment, nullptr) << m_Log;
    EXPECT_THAT(m_Log, HasSubstr(":: info :: segment 9 loaded to boxes 34,35,50,51 !\n"));
    EXPECT_EQ(segment->BoxIndex(), 34);
    const int indices[4] = {34, 35, 50, 51};
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(Grid().m_Boxes[indices[q]], &segment->m_Boxes[q]) << q;
    }
    EXPECT_EQ(Grid().getBoxNumber({60.0f, 0.0f, 60.0f}), 34);
    EXPECT_EQ(Grid().getBoxNumber({99.0f, 0.0f, 99.0f}), 51);
    CEMFSegment* gone = segment;
    ASSERT_EQ(m_Map.UnloadSegment(gone), EMF_OK);
    // The grid points into the segment's own m_Boxes, so an entry left behind after unloading
    // would dangle.
    for (int index : indices) {
        EXPECT_EQ(Grid().m_Boxes[index], nullptr);
    }
}

TEST_F(GameMapTest, PositionsAreClampedToTheTable) {
    ASSERT_EQ(OpenFiles(builtMapFiles(8, 6, {})), EMF_OK) << m_Log;
    LoadAll();
    struct Case {
        EMFVec3 position;
        int index;
    };
    // The index is row * 16 + column, each clamped to the table: x = 900 stops at column 15, z =
    // 1e9 at row 11, which gives 11 * 16 = 176. A box owns its lower border, so 25 is already
    // column 1 while 24.99 is column 0. A NaN x counts as column 0, leaving row 1 and index 16.
    const Case cases[] = {
        {{-3.0f, 0.0f, 10.0f}, 0},  {{399.0f, 0.0f, 10.0f}, 15},        {{900.0f, 0.0f, 10.0f}, 15},
        {{10.0f, 0.0f, -50.0f}, 0}, {{10.0f, 0.0f, 1e9f}, 176},         {{25.0f, 0.0f, 25.0f}, 17},
        {{24.99f, 0.0f, 0.0f}, 0},  {{std::nanf(""), 0.0f, 30.0f}, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Grid().getBoxNumber(c.position), c.index) << c.position.x << ", " << c.position.z;
    }
}

// Two segments make the grid 4 boxes wide, so the quadrants of segment 0 are boxes 0, 1, 4 and 5,
// each carrying one case.
TEST_F(GameMapTest, BoxesKnowStackedFloorsWaterAndLethalFaces) {
    EMFSegmentBuilder bridge(0, 2);
    bridge.Floor(2, 2, 20, 20, 0.0f);  // the path
    bridge.Floor(5, 5, 15, 15, 6.0f);  // the bridge over it
    bridge.Floor(30, 2, 40, 20, 0.0f); // quadrant 1: two floors sharing an edge
    bridge.Floor(40, 2, 48, 20, 0.0f);
    bridge.Floor(2, 30, 20, 48, 1.0f, EMF_FACE_SOLID | FACE_FLAG_WATER);                 // quadrant 2
    bridge.Floor(30, 30, 48, 48, 1.0f, EMF_FACE_SOLID | FACE_FLAG_LETHAL | 0x10000000u); // quadrant 3
    ASSERT_EQ(OpenFiles(builtMapFiles(2, 1, {bridge})), EMF_OK) << m_Log;
    LoadAll();
    EXPECT_EQ(Grid().m_Boxes[0]->flags, BOX_STACKED);
    // Floors that merely touch along x = 40 do not count as stacked; one has to lie over the
    // other.
    EXPECT_EQ(Grid().m_Boxes[1]->flags, 0u);
    EXPECT_EQ(Grid().m_Boxes[4]->flags, BOX_WATER);
    // The additional face bit 0x10000000 leaves no mark of its own on the box.
    EXPECT_EQ(Grid().m_Boxes[5]->flags, BOX_LETHAL);
}

// The grid is 12 boxes wide here: x = 260 falls in box 10, which belongs to segment 5. The
// distance warning compares with the position of the last load, at first the origin, so 260 units
// away warns and the next query, 50 units from there, does not.
TEST_F(GameMapTest, AQueryOverAnUnloadedSegmentLoadsIt) {
    EMFSegmentBuilder far(5, 6);
    far.Floor(255, 5, 295, 45, 2.0f);
    ASSERT_EQ(OpenFiles(builtMapFiles(6, 1, {far})), EMF_OK) << m_Log;
    const int index = Logged([&] { return Grid().getBoxNumber({260.0f, 0.0f, 10.0f}); });
    EXPECT_EQ(index, 10);
    ASSERT_NE(Grid().m_Boxes[10], nullptr);
    EXPECT_THAT(m_Log,
                HasSubstr("\n\n:: warning :: getBoxNumber to big position distance:\n0.000,0.000,0.000  -- "
                          "260.000,0.000,10.000\n\n"));
    EXPECT_THAT(m_Log, HasSubstr("\n\n:: info :: loading segment 5 for box 10 in getBoxNumber for position: "
                                 "260.000/0.000/10.000 ...\n\n"));
    // Close to the last load: no warning.
    Logged([&] { return Grid().getBoxNumber({210.0f, 0.0f, 10.0f}); });
    EXPECT_THAT(m_Log, HasSubstr("loading segment 4 for box 8"));
    EXPECT_THAT(m_Log, testing::Not(HasSubstr("warning")));
    // Loaded already: nothing is logged.
    EXPECT_EQ(Logged([&] { return Grid().getBoxNumber({270.0f, 0.0f, 10.0f}); }), 10);
    EXPECT_EQ(m_Log, "");
}

// A broken segment must not be read again by each query that touches it. Both x = 160 and x = 170
// lie in box 6 of segment 3, and the second query still returns the index but logs nothing.
TEST_F(GameMapTest, AFailedLoadIsTriedOncePerStreamingPass) {
    ASSERT_EQ(OpenFiles(builtMapFiles(6, 1, {})), EMF_OK) << m_Log;
    m_Files.segments[3] = std::vector<uint8_t>(40, 0x11);
    ASSERT_TRUE(emfWriteMap(m_Base, m_Files));
    m_Map.Close();
    ASSERT_EQ(Logged([&] { return m_Map.Open(m_Base.c_str()); }), EMF_OK);
    Logged([&] { return Grid().getBoxNumber({160.0f, 0.0f, 10.0f}); });
    EXPECT_THAT(m_Log, HasSubstr("failed to load 3-th segment"));
    EXPECT_EQ(Logged([&] { return Grid().getBoxNumber({170.0f, 0.0f, 10.0f}); }), 6);
    EXPECT_EQ(m_Log, "") << "the same pass: not tried again";
    // SetPosition starts the next pass. Segment 3 begins at x = 150, far outside a view distance
    // of 10 around x = 25, and the message checked below comes from the query, whose capture
    // replaces that of SetPosition.
    m_Map.m_fViewDistance = 10.0f;
    Logged([&] { return m_Map.SetPosition({25.0f, 0.0f, 25.0f}); });
    Logged([&] { return Grid().getBoxNumber({160.0f, 0.0f, 10.0f}); });
    EXPECT_THAT(m_Log, HasSubstr("failed to load 3-th segment")) << "another pass: tried again";
}

TEST_F(GameMapTest, OnlyFiftyUnitSegmentsAreTaken) {
    EMFMapFiles files = builtMapFiles(2, 2, {});
    files.header.nSegmentSize = 40;
    EXPECT_EQ(OpenFiles(files), EMFERR_INVALID_DATA_FORMAT);
    EXPECT_THAT(m_Log, HasSubstr("segments of 40 units are not supported"));
    EXPECT_FALSE(Grid().HasTable());
}

// Each query has its own result for finding nothing: -1, 0, GROUND_NOTHING, 1 from the drop, and a
// sweep that leaves hitFace null.
TEST_F(GameMapTest, WithoutATableOrAMapNothingIsFound) {
    CMapBoxes empty;
    EMFVec3 point{10.0f, 500.0f, 10.0f};
    EXPECT_EQ(empty.getBoxNumber(point), -1);
    EXPECT_EQ(empty.TestLine(point, {10.0f, -5.0f, 10.0f}), 0);
    EXPECT_EQ(empty.GroundUnder(point, {0.0f, -1.0f, 0.0f}), GROUND_NOTHING);
    EMFVec3 normal{};
    EXPECT_EQ(empty.DropToGround(point, normal), 1);
    TrajectoryRecord record;
    record.velocity = {1.0f, 0.0f, 0.0f};
    record.timeLimit = 5.0;
    empty.SweepMove(record);
    EXPECT_EQ(record.hitFace, nullptr);
    // A map with a table but no game map published: nothing loads on demand.
    ASSERT_EQ(OpenFiles(builtMapFiles(2, 1, {})), EMF_OK) << m_Log;
    // The index needs the table alone, so it is still 0; only loading depends on the published
    // map.
    g_pGameMap = nullptr;
    EXPECT_EQ(Logged([&] { return Grid().getBoxNumber({10.0f, 0.0f, 10.0f}); }), 0);
    EXPECT_EQ(m_Log, "");
    EXPECT_EQ(m_Map.m_SegmentTable[0], nullptr);
}

} // namespace
