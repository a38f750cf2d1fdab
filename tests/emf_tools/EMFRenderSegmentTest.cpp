/*
 * Builds small maps with EMFSegmentBuilder, opens and loads them through a render map, and
 * compares the loaded segment with what went in: the vertex buffer, face flags, second UV set,
 * face grid, collision boxes and sorted faces. The fixture tests share one order of calls:
 * describe batches and faces, open the built map, load a segment, then read its members directly.
 * A map subclass makes loading fail on demand, to show that texture reference counts return to
 * their former values. The last test needs no map and files hand-made faces straight into a
 * collision box.
 */
#include "emf_tools/EMFRenderSegment.h"
#include "tests/emf_tools/EMFRenderTestDevice.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>

using testing::HasSubstr;

namespace {

class RenderSegmentTest : public EMFRenderMapTest {
protected:
    CEMFRenderSegment* Load(int index) {
        CEMFSegment* segment = Logged([&] { return m_Map.LoadSegment(index); });
        // A failed load gives null and the cast keeps it null, so each test checks the result
        // before using the segment.
        return static_cast<CEMFRenderSegment*>(segment);
    }

    // The segment's vertices as the buffer holds them.
    std::vector<EMFVertex> Vertices(CEMFRenderSegment& segment) {
        // The buffer holds three vertices per face with none shared, so corner k of face f is
        // vertex 3 * f + k.
        std::vector<EMFVertex> vertices(static_cast<size_t>(segment.m_nFaceCount) * 3);
        BYTE* data = nullptr;
        // A size of zero locks the whole buffer, and the read-only flag fits because the vertices
        // are just copied out.
        EXPECT_EQ(segment.m_pVertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        std::memcpy(vertices.data(), data, vertices.size() * sizeof(EMFVertex));
        segment.m_pVertexBuffer->Unlock();
        return vertices;
    }

    int Refs(int texture) { return m_Map.RenderTexture(texture)->m_nRefs; }

    // Searches the cells one by one, since a face is listed in each cell it reaches and finding it
    // in one is enough.
    static bool InGrid(const CEMFRenderSegment& segment, int face) {
        for (const std::vector<int>& cell : segment.m_FaceGrid) {
            if (std::find(cell.begin(), cell.end(), face) != cell.end()) {
                return true;
            }
        }
        return false;
    }

    // A box keeps pointers into the segment's m_CollisionFaces, so a face is recognised by its
    // address and not by its contents.
    static bool Filed(const CEMFRenderSegment& segment, int face) {
        for (const CollisionBox& box : segment.m_Boxes) {
            for (const CollisionFace* filed : box.Sorted()) {
                if (filed == &segment.m_CollisionFaces[face]) {
                    return true;
                }
            }
        }
        return false;
    }
};

struct FaceCase {
    const char* name;
    uint32_t batchFlags;
    uint32_t faceFlags;
    bool collinear;
    bool white;
    // The face's flags once loaded, which may have gained or lost bits against faceFlags.
    uint32_t flagsAfter;
    // Whether the face must be found in both the grid and the boxes. It is kept apart from
    // flagsAfter because a collinear face has the loaded-solid flag and is still left out of both.
    bool solid;
};

constexpr uint32_t kWaterSolidIfWhite = 0x20000000u | EMF_FACE_SOLID_IF_WHITE;

// A white batch alone does not make a face solid: it takes EMF_FACE_SOLID_IF_WHITE as well. With
// both, the face gains the loaded-solid flag and loses 0x20000000; without the white batch the
// same flags pass through unchanged.
const FaceCase kFaceCases[] = {
    {"solid face", 0, EMF_FACE_SOLID, false, false, EMF_FACE_SOLID | EMF_FACE_SOLID_LOADED, true},
    {"face that does not collide", 0, 0, false, false, 0, false},
    {"white batch", EMF_BATCH_WHITE, 0, false, true, 0, false},
    {"solid when white, water bit cleared", EMF_BATCH_WHITE, kWaterSolidIfWhite, false, true,
     EMF_FACE_SOLID_IF_WHITE | EMF_FACE_SOLID_LOADED, true},
    {"solid when white, in a coloured batch", 0, kWaterSolidIfWhite, false, false, kWaterSolidIfWhite, false},
    {"collinear corners are drawn but do not collide", 0, EMF_FACE_SOLID, true, false,
     EMF_FACE_SOLID | EMF_FACE_SOLID_LOADED, false},
};

TEST_F(RenderSegmentTest, OneFaceAsTheFrameAndTheGridSeeIt) {
    for (const FaceCase& c : kFaceCases) {
        SCOPED_TRACE(c.name);
        // Segment 53 of an 8-column map: column 5, row 6, in the block of segments from (200, 200).
        EMFSegmentBuilder builder(53, 8);
        builder.BeginBatch(EMFFaceKind::Opaque, kGreen, -1, c.batchFlags);
        // Segments are 50 units wide, so column 5, row 6 covers x from 250 to 300 and z from 300
        // to 350, and the corners lie inside it.
        EMFCorner a{{260.0f, 10.0f, 310.0f}, 0x102030, {0.25f, 0.5f}};
        EMFCorner b{{260.0f, 10.0f, 340.0f}, 0x405060, {0.25f, 1.0f}};
        // Collinear: the third corner on the line of the first two.
        EMFCorner k{
            {c.collinear ? 260.0f : 290.0f, 10.0f, c.collinear ? 330.0f : 340.0f}, 0x708090, {0.75f, 1.0f}};
        builder.AddFace(a, b, k, c.faceFlags);
        // One map object serves all the cases, so the previous case's map is closed before the
        // next is opened.
        m_Map.Close();
        ASSERT_EQ(OpenBuilt(8, 8, {builder}), EMF_OK) << m_Log;
        CEMFRenderSegment* segment = Load(53);
        ASSERT_NE(segment, nullptr) << m_Log;
        std::vector<EMFVertex> vertices = Vertices(*segment);
        const EMFVertex& v = vertices[0];
        EXPECT_NEAR(v.x, 260.0f, 1e-3f);
        EXPECT_NEAR(v.y, 10.0f, 1e-3f);
        EXPECT_NEAR(v.z, 310.0f, 1e-3f);
        // The edges (0, 0, 30) and (30, 0, 30) have a cross product pointing straight up, so ny is
        // 1. Collinear corners have a zero cross product, and the normal must stay zero and not
        // become a division by zero.
        EXPECT_NEAR(v.ny, c.collinear ? 0.0f : 1.0f, 1e-6f);
        // A white batch overrides the stored corner colours; otherwise the stored RGB is kept and
        // the alpha is filled in as 0xFF.
        EXPECT_EQ(v.colour, c.white ? 0xFFFFFFFFu : 0xFF102030u);
        EXPECT_EQ(vertices[2].colour, c.white ? 0xFFFFFFFFu : 0xFF708090u);
        EXPECT_NEAR(v.u0, 0.25f, 1e-4f);
        EXPECT_NEAR(v.v0, 0.5f, 1e-4f);
        // No second texture: coordinates across the 200-unit block from (200, 200).
        EXPECT_NEAR(v.u1, (260.0f - 200.0f) / 200.0f, 1e-5f);
        // With x = 260 and z = 310 this gives u1 = 60 / 200 = 0.3 and v1 = 110 / 200 = 0.55.
        EXPECT_NEAR(v.v1, (310.0f - 200.0f) / 200.0f, 1e-5f);
        // The raised copy differs in height by 0.02 and keeps the vertex colour, which in a white
        // batch is the overridden one.
        EXPECT_NEAR(segment->m_RaisedFaces[0].y, v.y + 0.02f, 1e-6f);
        EXPECT_EQ(segment->m_RaisedFaces[0].colour, v.colour);
        EXPECT_EQ(segment->m_Faces[0].dwFlags, c.flagsAfter);
        EXPECT_EQ(InGrid(*segment, 0), c.solid);
        EXPECT_EQ(Filed(*segment, 0), c.solid);
        ASSERT_EQ(segment->m_UVs[1].size(), 3u);
        EXPECT_NEAR(segment->m_UVs[1][2].u, (vertices[2].x - 200.0f) / 200.0f, 1e-5f);
        EXPECT_EQ(segment->m_Faces[0].wUV[1][2], 2);
        EXPECT_TRUE(segment->m_SortedFaces.empty());
        // Capacity is checked as well as emptiness: a segment without sorted faces must not hold
        // memory for them.
        EXPECT_EQ(segment->m_SortedFaces.capacity(), 0u);
        EXPECT_EQ(segment->m_SortedVertices.capacity(), 0u);
    }
}

TEST_F(RenderSegmentTest, SecondTexturesTakeUVSetOneAndTheSetIsRebuilt) {
    EMFSegmentBuilder builder(0, 2);
    builder.SetUVSets(2);
    // This batch has a second texture and the next has none, so one segment mixes stored
    // coordinates with ones worked out from position.
    builder.BeginBatch(EMFFaceKind::Opaque, kGreen, kGrey);
    EMFCorner a{{10.0f, 0.0f, 10.0f}, 0xFFFFFF, {0.0f, 0.0f}, {0.1f, 0.2f}};
    EMFCorner b{{10.0f, 0.0f, 20.0f}, 0xFFFFFF, {0.0f, 1.0f}, {0.3f, 0.4f}};
    EMFCorner c{{20.0f, 0.0f, 20.0f}, 0xFFFFFF, {1.0f, 1.0f}, {0.5f, 0.6f}};
    builder.AddFace(a, b, c);
    builder.BeginBatch(EMFFaceKind::Opaque, kGreen);
    builder.Floor(30, 30, 40, 40, 0.0f);
    ASSERT_EQ(OpenBuilt(2, 1, {builder}), EMF_OK) << m_Log;
    CEMFRenderSegment* segment = Load(0);
    ASSERT_NE(segment, nullptr) << m_Log;
    std::vector<EMFVertex> vertices = Vertices(*segment);
    EXPECT_NEAR(vertices[1].u1, 0.3f, 1e-4f);
    EXPECT_NEAR(vertices[2].v1, 0.6f, 1e-4f);
    // Vertex 3 is the first of the floor, at x = 30, so its u1 is 30 / 200 = 0.15 and not a stored
    // value.
    EXPECT_NEAR(vertices[3].u1, 30.0f / 200.0f, 1e-5f);
    // One triangle and a floor of two make three faces, so the rebuilt set has nine entries, one
    // per vertex.
    ASSERT_EQ(segment->m_UVs[1].size(), 9u);
    for (int f = 0; f < 3; ++f) {
        for (int k = 0; k < 3; ++k) {
            // The face's indices into set one are renumbered to match the vertex order: face 2,
            // corner 1 must point at entry 7.
            EXPECT_EQ(segment->m_Faces[f].wUV[1][k], 3 * f + k);
            EXPECT_FLOAT_EQ(segment->m_UVs[1][3 * f + k].u, vertices[3 * f + k].u1);
        }
    }
}

TEST_F(RenderSegmentTest, SortedFacesKeepTheirCentresAndVertices) {
    EMFSegmentBuilder builder(0, 1);
    builder.BeginBatch(EMFFaceKind::Opaque, kGreen);
    // These two opaque triangles take vertices 0 to 5 of the buffer, so the sorted faces start at
    // vertex 6 there but at 0 in m_SortedVertices.
    builder.Floor(0, 0, 10, 10, 0.0f);
    builder.BeginBatch(EMFFaceKind::Sorted, kGlass);
    builder.AddTriangle(EMFVec3{1.0f, 2.0f, 3.0f}, EMFVec3{1.0f, 5.0f, 3.0f}, EMFVec3{2.0f, 5.0f, 3.0f}, 0);
    builder.AddTriangle(EMFVec3{4.0f, 2.0f, 3.0f}, EMFVec3{4.0f, 5.0f, 3.0f}, EMFVec3{5.0f, 5.0f, 3.0f}, 0);
    ASSERT_EQ(OpenBuilt(1, 1, {builder}), EMF_OK) << m_Log;
    CEMFRenderSegment* segment = Load(0);
    ASSERT_NE(segment, nullptr) << m_Log;
    ASSERT_EQ(segment->m_SortedFaces.size(), 2u);
    const EMFSortedFace& first = segment->m_SortedFaces[0];
    std::vector<EMFVertex> vertices = Vertices(*segment);
    const float sumX = vertices[6].x + vertices[7].x + vertices[8].x;
    // The comparison is exact, so the centre has to be the sum times this constant; a division by
    // 3 could differ in the last bit. Here the sum is about 1 + 1 + 2 = 4, giving roughly 1.333.
    EXPECT_EQ(first.vCentre.x, sumX * 0.33333334f);
    EXPECT_EQ(first.iFirstVertex, 0);
    // The index counts within m_SortedVertices: the second face starts at 3 there, although its
    // vertices begin at 9 in the buffer.
    EXPECT_EQ(segment->m_SortedFaces[1].iFirstVertex, 3);
    EXPECT_EQ(first.pSegment, segment);
    EXPECT_EQ(first.nTexture, kGlass);
    ASSERT_EQ(segment->m_SortedVertices.size(), 6u);
    // Compared byte for byte, so the copies must match the buffer in each field, including colour
    // and both UV sets.
    EXPECT_EQ(std::memcmp(&segment->m_SortedVertices[3], &vertices[9], 3 * sizeof(EMFVertex)), 0);
}

TEST_F(RenderSegmentTest, GridCellsClampAndTheWalkTakesEachFaceOnce) {
    EMFSegmentBuilder builder(0, 1);
    builder.BeginBatch(EMFFaceKind::Opaque, kGreen);
    builder.WallX(50.0f, 2.0f, 8.0f, 0.0f, 5.0f);  // on the far edge x = x1
    builder.Floor(0.0f, 0.0f, 50.0f, 50.0f, 0.0f); // in every cell
    ASSERT_EQ(OpenBuilt(1, 1, {builder}), EMF_OK) << m_Log;
    CEMFRenderSegment* segment = Load(0);
    ASSERT_NE(segment, nullptr) << m_Log;
    // The grid is four cells wide and the index is row * 4 + column. The far edge x = 50 would
    // fall in column 4 and is clamped to 3, in row 0.
    EXPECT_EQ(segment->GridCell(50.0f, 5.0f), 3);
    // Points outside the segment are clamped too: x = -7 gives column 0 and z = 60 gives row 3, so
    // 3 * 4 + 0 = 12.
    EXPECT_EQ(segment->GridCell(-7.0f, 60.0f), 12);
    EXPECT_THAT(segment->m_FaceGrid[3], testing::ElementsAre(0, 1, 2, 3));
    // Cells 0 and 3 both list both floor triangles. Whichever way the square is cut, one triangle
    // misses one of these corners, so faces are filed by their extent and not by their exact
    // shape.
    EXPECT_THAT(segment->m_FaceGrid[0], testing::ElementsAre(2, 3));
    // Valid faces are 0 to 3, so this adds 4, one past the end, to a cell the full walk crosses.
    segment->m_FaceGrid[5].push_back(segment->m_nFaceCount); // not a face: passed over
    std::vector<int> visited;
    EXPECT_TRUE(segment->VisitGridFaces(0.0f, 0.0f, 50.0f, 50.0f, [&](int face) {
        visited.push_back(face);
        return true;
    }));
    // The order of the walk is not part of the check, so the faces are sorted first. A repeated
    // face would still show as an extra element.
    std::sort(visited.begin(), visited.end());
    EXPECT_THAT(visited, testing::ElementsAre(0, 1, 2, 3));
    visited.clear();
    // A callback that returns false ends the walk at once, and the walk returns false too. Faces
    // seen by the earlier walk are offered again, so the once-only rule holds within a single
    // walk.
    EXPECT_FALSE(segment->VisitGridFaces(0.0f, 0.0f, 10.0f, 10.0f, [&](int face) {
        visited.push_back(face);
        return false;
    }));
    EXPECT_EQ(visited.size(), 1u);
}

TEST_F(RenderSegmentTest, FacesAcrossQuadrantLinesAreFiledIntoEachBoxAndPreparedOnce) {
    EMFSegmentBuilder builder(0, 1);
    builder.BeginBatch(EMFFaceKind::Opaque, kGreen);
    builder.AddTriangle(EMFVec3{20.0f, 0.0f, 5.0f}, EMFVec3{20.0f, 0.0f, 10.0f},
                        EMFVec3{30.0f, 0.0f, 10.0f}); // across x = 25
    builder.AddTriangle(EMFVec3{20.0f, 0.0f, 20.0f}, EMFVec3{20.0f, 3.0f, 30.0f},
                        EMFVec3{30.0f, 0.0f, 30.0f}); // across both
    ASSERT_EQ(OpenBuilt(1, 1, {builder}), EMF_OK) << m_Log;
    CEMFRenderSegment* segment = Load(0);
    ASSERT_NE(segment, nullptr) << m_Log;
    // Collects the quadrants that hold a face. The quadrants split at 25 and are numbered by x
    // half plus twice the z half.
    auto boxesOf = [&](int face) {
        std::vector<int> boxes;
        for (int q = 0; q < 4; ++q) {
            const auto& sorted = segment->m_Boxes[q].Sorted();
            if (std::find(sorted.begin(), sorted.end(), &segment->m_CollisionFaces[face]) != sorted.end()) {
                boxes.push_back(q);
            }
        }
        return boxes;
    };
    // x runs from 20 to 30 across the line, but z stays within 5 to 10, so just the two low-z
    // boxes get the face.
    EXPECT_THAT(boxesOf(0), testing::ElementsAre(0, 1));
    EXPECT_THAT(boxesOf(1), testing::ElementsAre(0, 1, 2, 3));
    // The tilted face: its stored ny is the reciprocal of the true one, taken once.
    const CollisionFace& tilted = segment->m_CollisionFaces[1];
    const EMFVec3 e{0.0f, 3.0f, 10.0f};
    const EMFVec3 f{10.0f, 0.0f, 10.0f};
    // The cross product is (30, 100, -30), of length about 108.6, so the true ny is about 0.92 and
    // the stored one about 1.086. The face lies in four boxes, and inverting once per box would
    // bring it back to 0.92.
    const float ny = e.z * f.x - e.x * f.z;
    const float length =
        std::sqrt(std::pow(e.y * f.z - e.z * f.y, 2.0f) + ny * ny + std::pow(e.x * f.y - e.y * f.x, 2.0f));
    EXPECT_NEAR(tilted.ny, length / ny, 1e-4f);
    EXPECT_TRUE(tilted.IsPrepared());
    EXPECT_EQ(tilted.Kind(), FACE_KIND_FLOOR);
    // Box 3 holds just the tilted face, so its heights are that face's lowest and highest corners,
    // 0 and 3.
    EXPECT_FLOAT_EQ(segment->m_Boxes[3].maxY, 3.0f);
    EXPECT_FLOAT_EQ(segment->m_Boxes[3].minY, 0.0f);
    EXPECT_EQ(segment->m_Boxes[0].hasFaces, 1);
}

TEST_F(RenderSegmentTest, SolidTexturesMakeTheirFacesCollide) {
    // A map of 263 textures, all small pictures: the solid textures lie among them.
    EMFMapFiles files = builtMapFiles(1, 1, {});
    files.textureNames.clear();
    files.textures.clear();
    for (int t = 0; t < 263; ++t) {
        files.textureNames.push_back("t\\" + std::to_string(t));
        files.textures.emplace_back(files.textureNames.back(), emfEncodeTga(2, 2, 0xFF000000u + t));
    }
    files.header.nTextures = 263;
    files.liquids.clear();
    // The indices come in fours: just before a solid run, its first, its last, and just after it,
    // so a limit that is off by one shows up.
    const int16_t textures[] = {169, 170, 181, 182, 249, 250, 252, 253, 258, 259, 261, 262};
    const bool solid[] = {false, true, true, false, false, true, true, false, false, true, true, false};
    EMFSegmentBuilder builder(0, 1);
    for (int16_t texture : textures) {
        builder.BeginBatch(EMFFaceKind::Opaque, texture);
        // The flags are 0, so a face can become solid here through its texture alone.
        builder.AddTriangle(EMFVec3{1.0f, 0.0f, 1.0f}, EMFVec3{1.0f, 0.0f, 2.0f}, EMFVec3{2.0f, 0.0f, 2.0f},
                            0);
    }
    files.segments[0] = emfEncodeSegment(builder.Build());
    m_Files = files;
    ASSERT_EQ(Open(), EMF_OK) << m_Log;
    CEMFRenderSegment* segment = Load(0);
    ASSERT_NE(segment, nullptr) << m_Log;
    for (size_t i = 0; i < std::size(textures); ++i) {
        // Each batch holds one triangle, so face i belongs to the batch of textures[i].
        EXPECT_EQ((segment->m_Faces[i].dwFlags & EMF_FACE_SOLID_LOADED) != 0, solid[i]) << textures[i];
    }
}

// A render map whose segments fail at the vertex buffer or at its lock.
class FailingMap : public CEMFRenderMap {
public:
    enum class Failure { None, Create, Lock };

    class Segment : public CEMFRenderSegment {
    public:
        // The failure is fixed when the segment is made; changing the map's setting later affects
        // just the segments created afterwards.
        explicit Segment(Failure failure) : m_Failure(failure) {}

    protected:
        IDirect3DVertexBuffer8* NewVertexBuffer(UINT bytes) override {
            // Null stands for a buffer that could not be created, and the other modes use the real
            // one. A lock failure therefore happens one step later, with a buffer already in hand.
            return m_Failure == Failure::Create ? nullptr : CEMFRenderSegment::NewVertexBuffer(bytes);
        }
        HRESULT LockVertexBuffer(BYTE** data) override {
            return m_Failure == Failure::Lock ? D3DERR_INVALIDCALL
                                              : CEMFRenderSegment::LockVertexBuffer(data);
        }

    private:
        Failure m_Failure;
    };

    // Loading goes through this hook, so the map's own load and clean-up code runs on the failing
    // segments.
    std::unique_ptr<CEMFSegment> CreateSegment() override { return std::make_unique<Segment>(m_Failure); }

    Failure m_Failure = Failure::None;
};

TEST_F(EMFRenderMapTest, TextureReferencesBalanceOverLoadsUnloadsAndFailures) {
    EMFSegmentBuilder first(0, 3);
    first.SetUVSets(2);
    first.BeginBatch(EMFFaceKind::Opaque, kGreen, kGrey);
    first.Floor(0, 0, 10, 10, 0.0f);
    EMFSegmentBuilder second(1, 3);
    second.BeginBatch(EMFFaceKind::Opaque, kGreen);
    second.Floor(60, 0, 70, 10, 0.0f);
    second.BeginBatch(EMFFaceKind::Alpha, kGlass);
    second.Floor(70, 0, 80, 10, 1.0f, 0);
    m_Files = builtMapFiles(3, 1, {first, second});
    m_Files.segments[2] = m_Files.segments[1];
    // Segment 2 is a copy of segment 1 with its first byte spoiled, so it is refused at the
    // header, before a vertex buffer is needed.
    m_Files.segments[2][0] = 'X'; // not a segment entry
    ASSERT_TRUE(emfWriteMap(m_Base, m_Files));
    FailingMap map;
    ASSERT_EQ(Logged([&] { return map.Open(m_Base.c_str()); }), EMF_OK) << m_Log;
    auto refs = [&](int texture) { return map.RenderTexture(texture)->m_nRefs; };
    CEMFSegment* loaded = map.LoadSegment(0);
    ASSERT_NE(loaded, nullptr);
    // A segment counts once per texture it uses, not once per face: the floor has two triangles
    // and the count is still 1.
    EXPECT_EQ(refs(kGreen), 1);
    EXPECT_EQ(refs(kGrey), 1);
    EXPECT_THAT(static_cast<CEMFRenderSegment*>(loaded)->TextureReferences(),
                testing::ElementsAre(kGreen, kGrey));
    struct Failing {
        FailingMap::Failure failure;
        int segment;
        const char* line;
    };
    // Segment 1 has two floors of two triangles, so 4 * 3 = 12 vertices, and at 44 bytes each that
    // is 528 bytes.
    const Failing failures[] = {
        {FailingMap::Failure::Create, 1, "vertex buffer of size 528 for 12 vertices cannot be created !\n"},
        {FailingMap::Failure::Lock, 1, "cannot lock vertex buffer !\n"},
        {FailingMap::Failure::None, 2, "invalid segment file header format !\n"},
    };
    for (const Failing& failing : failures) {
        SCOPED_TRACE(failing.line);
        map.m_Failure = failing.failure;
        EXPECT_EQ(Logged([&] { return map.LoadSegment(failing.segment); }), nullptr);
        EXPECT_THAT(m_Log, HasSubstr(failing.line));
        // Segment 0 stays loaded throughout, so its two references must remain while the failed
        // load leaves none of its own. Segment 1 also uses kGreen, so a reference not given back
        // would show here as 2.
        EXPECT_EQ(refs(kGreen), 1);
        EXPECT_EQ(refs(kGrey), 1);
        EXPECT_EQ(refs(kGlass), 0);
    }
    map.m_Failure = FailingMap::Failure::None;
    CEMFSegment* other = map.LoadSegment(1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(refs(kGreen), 2);
    EXPECT_EQ(refs(kGlass), 1);
    // Unloading gives back just this segment's references: kGreen falls from 2 to 1 because the
    // other segment still uses it, and kGrey falls to 0.
    EXPECT_EQ(map.UnloadSegment(loaded), EMF_OK);
    EXPECT_EQ(refs(kGreen), 1);
    EXPECT_EQ(refs(kGrey), 0);
    EXPECT_EQ(map.UnloadSegment(other), EMF_OK);
    for (int t = 0; t < kBuiltTextures; ++t) {
        EXPECT_EQ(refs(t), 0) << t;
    }
    map.Close();
}

TEST(CollisionBoxes, SortByKindWithBoundariesAndHeights) {
    const EMFVec3 points[] = {{0, 1, 0}, {1, 5, 0}, {0, 3, 1}};
    struct Filed {
        float nx, ny, nz;
        uint32_t flags;
        uint32_t kind;
    };
    // The flags decide before the slope does, and lethal wins over water. Unflagged faces are
    // floors when |ny| is at least 0.7, facing up or down; the rest are walls along the larger of
    // the x and z components.
    const Filed faces[] = {
        {0.0f, 1.0f, 0.0f, FACE_FLAG_WATER, FACE_KIND_WATER},
        {0.714142f, 0.7f, 0.0f, 0, FACE_KIND_FLOOR},
        {0.0f, 0.2f, 0.98f, 0, FACE_KIND_WALL_Z},
        {0.0f, 1.0f, 0.0f, FACE_FLAG_LETHAL | FACE_FLAG_WATER, FACE_KIND_LETHAL},
        {0.98f, 0.2f, 0.0f, 0, FACE_KIND_WALL_X},
        {0.0f, 1.0f, 0.0f, FACE_FLAG_TRACE_ONLY, FACE_KIND_TRACE_ONLY},
        {0.6f, 0.0f, 0.6f, 0, FACE_KIND_WALL_Z}, // equal x and z: along z
        {0.0f, -0.9f, 0.1f, 0, FACE_KIND_FLOOR},
    };
    // Sized in advance because the box keeps pointers to these faces, and growing the vector would
    // leave them dangling.
    std::vector<CollisionFace> collision(std::size(faces));
    CollisionBox box;
    box.Clear(true);
    // An empty box starts with a huge minimum, so the first face filed lowers it.
    EXPECT_FLOAT_EQ(box.minY, 1e37f);
    for (size_t i = 0; i < std::size(faces); ++i) {
        collision[i].Set(&points[0], &points[1], &points[2], faces[i].flags);
        // The normals are written after Set and before File, so each kind follows from the table
        // and not from the three corners the faces share.
        collision[i].nx = faces[i].nx;
        collision[i].ny = faces[i].ny;
        collision[i].nz = faces[i].nz;
        box.File(&collision[i]);
    }
    box.Finish();
    EXPECT_EQ(box.total, 8u);
    // Each end is one past the last face of its kind, in the order wall x, wall z, floor, lethal,
    // trace-only, water. Floors are thus entries 3 and 4, and water runs from endTraceOnly to
    // total.
    EXPECT_EQ(box.endWallX, 1u);
    EXPECT_EQ(box.endWallZ, 3u);
    EXPECT_EQ(box.endFloor, 5u);
    EXPECT_EQ(box.endFloorCopy, 5u);
    EXPECT_EQ(box.endLethal, 6u);
    EXPECT_EQ(box.endTraceOnly, 7u);
    EXPECT_FLOAT_EQ(box.minY, 1.0f);
    EXPECT_FLOAT_EQ(box.maxY, 5.0f);
    // Within a kind the faces keep the order they were filed in: 2 before 6 among the z walls, 1
    // before 7 among the floors.
    const CollisionFace* expected[] = {&collision[4], &collision[2], &collision[6], &collision[1],
                                       &collision[7], &collision[3], &collision[5], &collision[0]};
    ASSERT_EQ(box.Sorted().size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(box.Sorted()[i], expected[i]) << i;
        // The pointer's distance from the start of the vector gives the face's row in the table.
        EXPECT_EQ(box.Sorted()[i]->Kind(), faces[box.Sorted()[i] - collision.data()].kind) << i;
        EXPECT_TRUE(box.Sorted()[i]->IsPrepared());
    }
    // |ny| = 0.7 exactly is a floor and carries 1 / ny; a wall along x carries 1 / nx.
    EXPECT_FLOAT_EQ(collision[1].ny, 1.0f / 0.7f);
    // Just the component that decided the kind is inverted, so a floor's nx keeps its value.
    EXPECT_FLOAT_EQ(collision[1].nx, 0.714142f);
    EXPECT_FLOAT_EQ(collision[4].nx, 1.0f / 0.98f);
    EXPECT_FLOAT_EQ(collision[2].nz, 1.0f / 0.98f);
    // The plane constant comes from the raw normal.
    EXPECT_FLOAT_EQ(collision[2].d, -(0.0f * 0 + 0.2f * 1 + 0.98f * 0));
    // A second box finishing the same face leaves it as it is.
    CollisionBox other;
    other.Clear(true);
    other.File(&collision[1]);
    other.Finish();
    // A second inversion would give 0.7 again. The prepared state belongs to the face, so boxes
    // can share it and be finished in turn.
    EXPECT_FLOAT_EQ(collision[1].ny, 1.0f / 0.7f);
}

} // namespace
