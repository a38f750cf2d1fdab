/*
 * Builds small parts, runs reset() on them and checks the collapse order it works out. reset()
 * renumbers the vertices so that the one to go first has the highest number, and fills a map from
 * each vertex to the lower one it collapses onto. A level is then simply a vertex count, and
 * mapVertex and mapKeptFace follow the map until the numbers lie below it. Geometry, minimum
 * vertex count and the discrete level switch must be set before reset().
 */
#include "models/ProgressiveMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

namespace {

using Triangle = std::array<int, 3>;

// A part of the given vertices and faces; texture coordinate offsets are taken from texOffsets (one
// per corner, 3 per face) when given, else each corner uses its vertex's coordinate pair.
void fillPart(ProgressiveMesh& part, const std::vector<D3DXVECTOR3>& positions,
              const std::vector<Triangle>& faces, const std::vector<D3DXVECTOR2>& texCoords = {},
              const std::vector<int>& texOffsets = {}) {
    part.SetVertexCount(static_cast<int>(positions.size()));
    part.Skinning.BindPositions = positions;
    part.TexCoords = texCoords;
    // Faces are appended to those already there, so a part must be empty when it is filled.
    for (size_t k = 0; k < faces.size(); ++k) {
        MeshFace face;
        for (int i = 0; i < 3; ++i) {
            // Faces store offsets into float arrays, not vertex numbers: vertex 2 has its position
            // at float 6 and its coordinate pair at float 4.
            face.aiVertex[i] = 3 * faces[k][static_cast<size_t>(i)];
            if (!texCoords.empty()) {
                face.aiTexCoord[i] = 2 * (texOffsets.empty() ? faces[k][static_cast<size_t>(i)]
                                                             : texOffsets[k * 3 + static_cast<size_t>(i)]);
            }
        }
        face.iFaceNumber = static_cast<int>(k);
        part.Faces.push_back(face);
    }
    // One influence per vertex on bone 0, so that the renumbering of the offsets can be seen.
    part.Skinning.editInfluenceLists().resize(1);
    for (size_t v = 0; v < positions.size(); ++v) {
        // Vertex v gets the offset 3 * v, so entry 5 holds 15. After reset() the offset in entry 5
        // tells which number vertex 5 was given.
        part.Skinning.editInfluenceLists()[0].Entries.push_back({static_cast<int32_t>(3 * v), 1.0f});
    }
}

// A closed cube of side 2 around the origin, each side cut into n x n squares of two triangles,
// outward facing, vertices shared along the edges.
void makeSubdividedCube(int n, std::vector<D3DXVECTOR3>& positions, std::vector<Triangle>& faces) {
    // Keyed by whole lattice numbers and not by float positions, so the sides of the cube find
    // each other's edge and corner vertices exactly. A vertex made twice would leave the surface
    // open along that edge.
    std::map<std::tuple<int, int, int>, int> index;
    const auto vertex = [&](int x, int y, int z) {
        const auto key = std::make_tuple(x, y, z);
        const auto found = index.find(key);
        if (found != index.end()) {
            return found->second;
        }
        // The lattice runs from 0 to n and is scaled to -1 to 1: for n = 2 the step is 1 and the
        // positions are -1, 0 and 1.
        const float s = 2.0f / static_cast<float>(n);
        positions.emplace_back(static_cast<float>(x) * s - 1.0f, static_cast<float>(y) * s - 1.0f,
                               static_cast<float>(z) * s - 1.0f);
        index[key] = static_cast<int>(positions.size()) - 1;
        return index[key];
    };
    // For each axis and side, map (a, b) on the square to lattice coordinates.
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            const auto at = [&](int a, int b) {
                int c[3];
                // The other two axes follow in cyclic order, so the directions of a and b always
                // span a normal along the positive axis.
                c[axis] = side * n;
                c[(axis + 1) % 3] = a;
                c[(axis + 2) % 3] = b;
                return vertex(c[0], c[1], c[2]);
            };
            for (int a = 0; a < n; ++a) {
                for (int b = 0; b < n; ++b) {
                    const int p00 = at(a, b), p10 = at(a + 1, b), p01 = at(a, b + 1), p11 = at(a + 1, b + 1);
                    // That normal points outward on side 1 only. On side 0 the last two corners of
                    // each triangle are swapped, which turns the normal to the negative axis. With
                    // mixed winding the test of directed edges would fail.
                    if (side == 1) {
                        faces.push_back({p00, p10, p11});
                        faces.push_back({p00, p11, p01});
                    } else {
                        faces.push_back({p00, p11, p10});
                        faces.push_back({p00, p01, p11});
                    }
                }
            }
        }
    }
}

// Holds copies, not references, because the next reset() writes over the part's own arrays.
struct BuildResult {
    std::vector<int32_t> map;
    std::vector<int32_t> permutation;
    std::vector<D3DXVECTOR3> positions;
    std::vector<int32_t> influenceOffsets;
    std::vector<MeshFace> kept;
};

BuildResult resultOf(const ProgressiveMesh& part) {
    BuildResult r{
        part.getCollapseMap(), part.getPermutation(), part.Skinning.BindPositions, {}, part.getKeptFaces()};
    for (const SkinInfluence& influence : part.Skinning.influenceLists()[0].Entries) {
        r.influenceOffsets.push_back(influence.iFloatOffset);
    }
    return r;
}

TEST(ProgressiveMesh, MapVertexTable) {
    // A tetrahedron: four vertices, every one collapses onto a lower one.
    ProgressiveMesh built;
    fillPart(built, {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, 0, 1)},
             {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
    built.reset();
    const std::vector<int32_t>& map = built.getCollapseMap();
    ASSERT_EQ(map.size(), 4u);
    // Starts at 1, since vertex 0 has no lower one to collapse onto. That each entry lies below
    // its index is what makes every walk along the map end.
    for (size_t k = 1; k < map.size(); ++k) {
        EXPECT_LT(map[k], static_cast<int32_t>(k)); // every entry lies below its index
    }
    // Works the expected values out separately by walking the map until the vertex lies below the
    // level. The level must be at least 1, as vertex 0 can never fall below 0.
    const auto chain = [&](int v, int level) {
        while (v >= level) {
            v = map[static_cast<size_t>(v)];
        }
        return v;
    };
    // This part is filled but never reset, so it has no collapse map.
    ProgressiveMesh never;
    fillPart(never, {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0)}, {{0, 1, 2}});
    struct Case {
        const ProgressiveMesh* part;
        int vertex;
        int level;
        int expected;
    };
    // Levels of 0 and below give vertex 0 instead of walking on, and a vertex already below the
    // level is returned as it is. Without a map, a vertex at or above the level becomes 0.
    const Case cases[] = {
        {&built, 3, 0, 0},           {&built, 2, -1, 0},          {&built, 2, 3, 2},
        {&built, 0, 1, 0},           {&built, 3, 1, chain(3, 1)}, {&built, 3, 2, chain(3, 2)},
        {&built, 2, 1, chain(2, 1)}, {&never, 1, 2, 1},           {&never, 2, 2, 0},
        {&never, 2, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.part->mapVertex(c.vertex, c.level), c.expected) << c.vertex << " at " << c.level;
    }
    // At level 1 only vertex 0 is left, so each vertex has to end there.
    EXPECT_EQ(built.mapVertex(3, 1), 0);
}

TEST(ProgressiveMesh, IsolatedVertexCollapsesFirstAndMapsToZero) {
    ProgressiveMesh part;
    // The fourth vertex belongs to no face, so removing it costs nothing in the picture and it has
    // no neighbour to collapse onto.
    fillPart(part, {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(5, 5, 5)},
             {{0, 1, 2}});
    part.reset();
    EXPECT_EQ(part.getPermutation()[3], 3); // first out takes the highest number
    EXPECT_EQ(part.getCollapseMap()[3], 0);
    EXPECT_EQ(part.mapVertex(3, 3), 0);
    // It keeps number 3 through the renumbering, so its position stays at index 3.
    EXPECT_EQ(part.Skinning.BindPositions[3], D3DXVECTOR3(5, 5, 5));
}

TEST(ProgressiveMesh, EqualCoordinatesUnderOtherOffsetsAreNoSeam) {
    std::vector<D3DXVECTOR3> positions;
    std::vector<Triangle> faces;
    makeSubdividedCube(3, positions, faces);
    // Coordinates from the position, so that every vertex has one pair.
    std::vector<D3DXVECTOR2> perVertex;
    for (const D3DXVECTOR3& p : positions) {
        perVertex.emplace_back(p.x * 0.3f + p.z * 0.1f, p.y * 0.4f - p.z * 0.2f);
    }
    // Every corner its own offset, holding its vertex's pair.
    std::vector<D3DXVECTOR2> perCorner;
    std::vector<int> cornerOffsets;
    for (const Triangle& t : faces) {
        // The cube has 108 triangles and 56 vertices, so this makes 324 separate pairs where the
        // shared part has 56, though the values at each vertex agree.
        for (int v : t) {
            cornerOffsets.push_back(static_cast<int>(perCorner.size()));
            perCorner.push_back(perVertex[static_cast<size_t>(v)]);
        }
    }
    ProgressiveMesh shared;
    fillPart(shared, positions, faces, perVertex);
    shared.reset();
    ProgressiveMesh duplicated;
    fillPart(duplicated, positions, faces, perCorner, cornerOffsets);
    duplicated.reset();
    // The same order in both parts shows that a seam is found by comparing coordinates. Comparing
    // offsets would make every edge of the second part a seam and change the costs.
    EXPECT_EQ(duplicated.getPermutation(), shared.getPermutation());
    EXPECT_EQ(duplicated.getCollapseMap(), shared.getCollapseMap());

    // The same offsets with distinct coordinates are seams everywhere, and the order changes.
    std::vector<D3DXVECTOR2> distinct;
    for (size_t i = 0; i < perCorner.size(); ++i) {
        // The running number makes each pair unique, so no two corners that meet at a vertex
        // agree.
        distinct.emplace_back(static_cast<float>(i), 0.5f);
    }
    ProgressiveMesh seams;
    fillPart(seams, positions, faces, distinct, cornerOffsets);
    seams.reset();
    EXPECT_NE(seams.getPermutation(), shared.getPermutation());
}

TEST(ProgressiveMesh, BuildingTwiceEqualsBuildingOnce) {
    std::vector<D3DXVECTOR3> positions;
    std::vector<Triangle> faces;
    makeSubdividedCube(2, positions, faces);
    for (const bool discrete : {false, true}) {
        ProgressiveMesh part;
        fillPart(part, positions, faces);
        part.setDiscreteLevels(discrete);
        part.setMinimumVertexCount(8);
        part.reset();
        const BuildResult once = resultOf(part);
        // The first build has already renumbered positions and influences, so the second must not
        // take that new order for the original one. Otherwise the permutation would describe a
        // renumbering of the renumbered part.
        part.reset();
        const BuildResult twice = resultOf(part);
        EXPECT_EQ(twice.map, once.map);
        EXPECT_EQ(twice.permutation, once.permutation);
        EXPECT_EQ(twice.positions, once.positions);
        EXPECT_EQ(twice.influenceOffsets, once.influenceOffsets);
        EXPECT_EQ(twice.kept, once.kept);
        // The renumbering moved each vertex's position and influence together.
        for (size_t v = 0; v < positions.size(); ++v) {
            // The permutation leads from old number to new. If it maps 5 to 2, the position of old
            // vertex 5 is now at index 2 and influence entry 5 holds offset 6.
            const int32_t renumbered = once.permutation[v];
            EXPECT_EQ(once.positions[static_cast<size_t>(renumbered)], positions[v]);
            EXPECT_EQ(once.influenceOffsets[v], 3 * renumbered);
        }
        // The cube has 48 faces, so the snapshot holds 144 offsets when discrete levels are on.
        // When they are off it stays empty.
        EXPECT_EQ(part.getLevelSnapshot(0).size(), discrete ? faces.size() * 3 : 0u);
    }
}

TEST(ProgressiveMesh, EveryLevelOfAClosedCubeStaysClosed) {
    std::vector<D3DXVECTOR3> positions;
    std::vector<Triangle> faces;
    makeSubdividedCube(4, positions, faces);
    ProgressiveMesh part;
    fillPart(part, positions, faces);
    part.setMinimumVertexCount(4);
    part.reset();
    const int n = part.GetVertexCount();
    EXPECT_EQ(part.levelVertexCount(1.0f), n);
    EXPECT_EQ(part.levelVertexCount(0.0f), 4);
    // One more than the face count, so the first comparison below passes. After that no level may
    // draw more faces than the one above it.
    size_t previous = faces.size() + 1;
    for (int level = n; level >= part.getMinimumVertexCount(); --level) {
        std::vector<Triangle> drawn;
        for (int k = 0; k < static_cast<int>(faces.size()); ++k) {
            int32_t corners[3];
            // The corners are checked whether or not the face is kept, so they must be valid
            // vertex numbers below the level even for a face that is dropped.
            const bool keeps = part.mapKeptFace(k, level, corners);
            for (int32_t c : corners) {
                ASSERT_LT(c, level);
                ASSERT_GE(c, 0);
            }
            const bool coincide =
                corners[0] == corners[1] || corners[1] == corners[2] || corners[0] == corners[2];
            // A face goes exactly when two of its corners have collapsed onto the same vertex, for
            // it then has no area.
            ASSERT_EQ(keeps, !coincide);
            if (keeps) {
                drawn.push_back({corners[0], corners[1], corners[2]});
            }
        }
        if (level == n) {
            EXPECT_EQ(drawn.size(), faces.size());
        }
        EXPECT_LE(drawn.size(), previous);
        previous = drawn.size();
        // Each directed edge of a closed surface is met once in each direction.
        std::map<std::pair<int, int>, int> edges;
        for (const Triangle& t : drawn) {
            for (int i = 0; i < 3; ++i) {
                ++edges[{t[static_cast<size_t>(i)], t[static_cast<size_t>((i + 1) % 3)]}];
            }
        }
        for (const auto& entry : edges) {
            const std::pair<int, int> reverse(entry.first.second, entry.first.first);
            // Looking up a missing reverse edge adds it with a count of 0, so a hole shows as 1
            // against 0. Adding to a std::map while looping over it is allowed, as its iterators
            // stay valid.
            EXPECT_EQ(entry.second, edges[reverse]) << "level " << level;
        }
    }
}

TEST(ProgressiveMesh, DiscreteLevelsSnapshotTheOffsetsAtFullAndMinimumDetail) {
    std::vector<D3DXVECTOR3> positions;
    std::vector<Triangle> faces;
    makeSubdividedCube(2, positions, faces);
    std::vector<D3DXVECTOR2> coords;
    for (const D3DXVECTOR3& p : positions) {
        coords.emplace_back(p.x, p.y);
    }
    ProgressiveMesh part;
    fillPart(part, positions, faces, coords);
    part.setDiscreteLevels(true);
    // The cube starts with 26 vertices, so going down to 6 is sure to make faces collapse.
    part.setMinimumVertexCount(6);
    part.reset();
    const std::vector<int32_t>& full = part.getLevelSnapshot(0);
    const std::vector<int32_t>& minimum = part.getLevelSnapshot(1);
    ASSERT_EQ(full.size(), faces.size() * 3);
    for (size_t k = 0; k < faces.size(); ++k) {
        for (size_t i = 0; i < 3; ++i) {
            // The snapshot holds the offsets by the old vertex numbers. The coordinate pairs are
            // not moved when the vertices are renumbered, so vertex 5 still has its pair at 10.
            EXPECT_EQ(full[k * 3 + i], 2 * faces[k][i]);
        }
    }
    // At the minimum some faces are gone: their offsets read zero.
    int gone = 0;
    for (size_t k = 0; k < faces.size(); ++k) {
        gone += minimum[k * 3] == 0 && minimum[k * 3 + 1] == 0 && minimum[k * 3 + 2] == 0 ? 1 : 0;
    }
    EXPECT_GT(gone, 0);
}

TEST(ProgressiveMesh, ReleaseFreesThePartAndResetsFactorsAndBox) {
    ProgressiveMesh part;
    fillPart(part, {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0)}, {{0, 1, 2}});
    // These values differ from the defaults, so the checks after Release can tell a reset from
    // something that was never changed.
    part.afFactors[2] = 0.5f;
    part.setBox(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1));
    part.InjuryCoords[4].emplace_back(0.5f, 0.5f);
    part.SlotFaces[4].push_back({0, 0, 0});
    part.Release();
    EXPECT_EQ(part.GetVertexCount(), 0);
    EXPECT_EQ(part.GetFaceCount(), 0);
    EXPECT_TRUE(part.InjuryCoords[4].empty());
    EXPECT_TRUE(part.SlotFaces[4].empty());
    EXPECT_TRUE(part.Skinning.influenceLists().empty());
    EXPECT_EQ(part.afFactors[2], 1.0f);
    // The minimum goes back to a large positive value and not to zero, so the first ordinary point
    // compared with it will be smaller and replace it.
    EXPECT_EQ(part.getBoxMinimum(), D3DXVECTOR3(100000.0f, 100000.0f, 100000.0f));
    EXPECT_EQ(part.getKind(), kNodeMeshPart);
}

} // namespace
