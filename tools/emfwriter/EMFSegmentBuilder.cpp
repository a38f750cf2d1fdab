/*
 * Collects faces in world units and turns them into one stored segment whose positions and texture
 * coordinates are 16-bit fractions of measured ranges. The shape methods all end in AddFace, which
 * appends to the newest batch, so BeginBatch has to come before the faces meant for it. Collision
 * triangles are gathered apart from the batches. Build changes nothing in the builder: it first
 * measures the ranges over every corner, then writes the batches kind by kind, then the extra
 * points. SetUVSets counts for the whole segment and has to be called before Build.
 */
#include "tools/emfwriter/EMFSegmentBuilder.h"

#include <algorithm>
#include <cmath>

namespace {

// Cross product of (b - a) and (c - a), scaled to length 1. With a = (0, 0, 0), b = (0, 0, 1), c =
// (1, 0, 1) it gives (0, 1, 0), straight up; swapping two corners turns it round. A face without
// area keeps the zero vector, which avoids a division by zero.
EMFVec3 faceNormal(const EMFVec3& a, const EMFVec3& b, const EMFVec3& c) {
    const float ex = b.x - a.x, ey = b.y - a.y, ez = b.z - a.z;
    const float fx = c.x - a.x, fy = c.y - a.y, fz = c.z - a.z;
    EMFVec3 n{ey * fz - ez * fy, ez * fx - ex * fz, ex * fy - ey * fx};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0.0f) {
        n = {n.x / length, n.y / length, n.z / length};
    }
    return n;
}

// Range of values with room when they are all equal.
struct Range {
    // Starts inside out, so that the first Add sets both ends and a range that got no value can be
    // told by minimum > maximum. Build tests for that before it calls Widen.
    float minimum = 1e30f;
    float maximum = -1e30f;

    void Add(float value) {
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }
    // Gives a single value a span of one unit: 39 to 39 becomes 39 to 40, and 39 is then stored as
    // 0. Without it, the stored range would have no extent.
    void Widen() {
        if (maximum <= minimum) {
            maximum = minimum + 1.0f;
        }
    }
};

// One per value of EMFFaceKind. The values index the count arrays in Build and follow the
// parameter order of SetFaceKinds and SetBatchKinds, so a new kind has to be added in all of these
// places.
constexpr int kKinds = 4;

} // namespace

// Segments are numbered along x first, so index 18 on a map 16 columns wide is column 2, row 1,
// with its origin at (100, 50). The number of columns must not be 0.
EMFSegmentBuilder::EMFSegmentBuilder(int index, int columns, uint32_t segmentSize)
    : m_nIndex(index), m_nSegmentSize(segmentSize),
      m_fOriginX(static_cast<float>(index % columns) * static_cast<float>(segmentSize)),
      m_fOriginZ(static_cast<float>(index / columns) * static_cast<float>(segmentSize)) {}

void EMFSegmentBuilder::BeginBatch(EMFFaceKind kind, int16_t firstTexture, int16_t secondTexture,
                                   uint32_t batchFlags) {
    if (kind == EMFFaceKind::Sorted) {
        batchFlags |= EMF_BATCH_SORTED;
    }
    // The face count in the record stays 0 here; Build sets it on its own copy once the faces are
    // known.
    m_Batches.push_back(Batch{kind, EMFBatch{batchFlags, firstTexture, secondTexture, 0, 0}, {}});
}

// Faces added before any BeginBatch land in an opaque batch with texture 0. The reference holds
// until the next BeginBatch, which may move the batches in memory.
EMFSegmentBuilder::Batch& EMFSegmentBuilder::CurrentBatch() {
    if (m_Batches.empty()) {
        BeginBatch(EMFFaceKind::Opaque, 0);
    }
    return m_Batches.back();
}

void EMFSegmentBuilder::AddFace(const EMFCorner& a, const EMFCorner& b, const EMFCorner& c,
                                uint32_t faceFlags) {
    CurrentBatch().faces.push_back(Face{{a, b, c}, faceFlags});
}

void EMFSegmentBuilder::AddTriangle(const EMFVec3& a, const EMFVec3& b, const EMFVec3& c,
                                    uint32_t faceFlags) {
    const EMFVec3 n = faceNormal(a, b, c);
    // The largest part of the normal decides which plane the texture is laid on; on a tie with y
    // the ground mapping wins. A floor corner 20 units along x and 5 along z from the origin gets
    // (2, 0.5), and (1, 0.25) in the second set.
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    auto corner = [&](const EMFVec3& p) {
        EMFCorner k;
        k.position = p;
        // Measured from the segment's origin, so the first set runs from 0 to 5 over 50 units.
        // That is a whole number of repeats, so a wrapped ground texture carries on into the next
        // segment.
        const float x = p.x - m_fOriginX;
        const float z = p.z - m_fOriginZ;
        if (ay >= ax && ay >= az) {
            k.uv = {x / 10.0f, z / 10.0f};
        } else if (ax >= az) {
            // The minus makes v grow downwards, as texture rows do; without it walls would show
            // their texture upside down.
            k.uv = {z / 10.0f, -p.y / 10.0f};
        } else {
            k.uv = {x / 10.0f, -p.y / 10.0f};
        }
        k.uv2 = {k.uv.u * 0.5f, k.uv.v * 0.5f};
        return k;
    };
    AddFace(corner(a), corner(b), corner(c), faceFlags);
}

void EMFSegmentBuilder::Panel(const EMFVec3& a, const EMFVec3& b, const EMFVec3& c, const EMFVec3& d,
                              uint32_t faceFlags) {
    // The bottom corners a and d have v = 1 because v = 0 is the top row. The coordinates stay
    // within 0 to 1, so the batch needs no wrap flag.
    const EMFCorner ka{a, 0xFFFFFF, {0.0f, 1.0f}, {0.0f, 1.0f}};
    const EMFCorner kb{b, 0xFFFFFF, {0.0f, 0.0f}, {0.0f, 0.0f}};
    const EMFCorner kc{c, 0xFFFFFF, {1.0f, 0.0f}, {1.0f, 0.0f}};
    const EMFCorner kd{d, 0xFFFFFF, {1.0f, 1.0f}, {1.0f, 1.0f}};
    AddFace(ka, kb, kc, faceFlags);
    AddFace(ka, kc, kd, faceFlags);
}

// The corners have to run round the outline, since the faces share the edge from a to c; out of
// order, they would overlap. In a bent quad each face gets a normal and a texture plane of its
// own.
void EMFSegmentBuilder::AddQuad(const EMFVec3& a, const EMFVec3& b, const EMFVec3& c, const EMFVec3& d,
                                uint32_t faceFlags) {
    AddTriangle(a, b, c, faceFlags);
    AddTriangle(a, c, d, faceFlags);
}

void EMFSegmentBuilder::Floor(float x0, float z0, float x1, float z1, float y, uint32_t faceFlags) {
    // Wound so that (b - a) x (c - a) points up.
    AddQuad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, faceFlags);
}

void EMFSegmentBuilder::RampX(float x0, float z0, float x1, float z1, float y0, float y1,
                              uint32_t faceFlags) {
    // Same winding as Floor, so it faces up as long as x1 > x0 and z1 > z0.
    AddQuad({x0, y0, z0}, {x0, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, faceFlags);
}

void EMFSegmentBuilder::WallX(float x, float z0, float z1, float y0, float y1, bool facingPositive,
                              uint32_t faceFlags) {
    // The two corner orders run opposite ways round the same rectangle, which turns the normal.
    // Both count on z1 > z0 and y1 > y0; with one pair swapped the wall faces the other way. WallZ
    // works likewise with x.
    if (facingPositive) {
        AddQuad({x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1}, faceFlags);
    } else {
        AddQuad({x, y0, z0}, {x, y0, z1}, {x, y1, z1}, {x, y1, z0}, faceFlags);
    }
}

void EMFSegmentBuilder::WallZ(float z, float x0, float x1, float y0, float y1, bool facingPositive,
                              uint32_t faceFlags) {
    if (facingPositive) {
        AddQuad({x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, faceFlags);
    } else {
        AddQuad({x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}, faceFlags);
    }
}

void EMFSegmentBuilder::HeightField(int quads, const std::function<float(float, float)>& height,
                                    uint32_t faceFlags) {
    // The constant goes through the per-cell overload, so flags of 0 would leave out the whole
    // field here too.
    HeightField(quads, height, [faceFlags](float, float) { return faceFlags; });
}

void EMFSegmentBuilder::HeightField(int quads, const std::function<float(float, float)>& height,
                                    const std::function<uint32_t(float, float)>& cellFlags) {
    const float size = static_cast<float>(m_nSegmentSize);
    // Corners are computed afresh for each cell, so height is called up to four times for the same
    // point and has to give the same result each time, or cracks open between cells.
    auto corner = [&](int i, int j) {
        const float x = m_fOriginX + size * static_cast<float>(i) / static_cast<float>(quads);
        const float z = m_fOriginZ + size * static_cast<float>(j) / static_cast<float>(quads);
        // Lies between 160 and 223, so taking 20 off for blue cannot go below zero. Corner i = 3,
        // j = 2 gives 160 + 47 = 207, that is the colour (207, 207, 187).
        const uint32_t shade = static_cast<uint32_t>(160 + (i * 7 + j * 13) % 64);
        const EMFVec2 uv{static_cast<float>(i) / static_cast<float>(quads),
                         static_cast<float>(j) / static_cast<float>(quads)};
        return EMFCorner{
            {x, height(x, z), z}, (shade << 16) | (shade << 8) | (shade - 20), uv, {uv.u * 4, uv.v * 4}};
    };
    for (int j = 0; j < quads; ++j) {
        for (int i = 0; i < quads; ++i) {
            const EMFCorner c00 = corner(i, j), c10 = corner(i + 1, j), c01 = corner(i, j + 1),
                            c11 = corner(i + 1, j + 1);
            const uint32_t faceFlags =
                cellFlags((c00.position.x + c11.position.x) * 0.5f, (c00.position.z + c11.position.z) * 0.5f);
            if (faceFlags == 0) {
                continue;
            }
            // Both faces wind upwards and share the diagonal from c00 to c11, the same split as in
            // emfBuildTerrainSegment.
            AddFace(c00, c01, c11, faceFlags);
            AddFace(c00, c11, c10, faceFlags);
        }
    }
}

void EMFSegmentBuilder::CollisionTriangle(const EMFVec3& a, const EMFVec3& b, const EMFVec3& c,
                                          uint32_t flags) {
    // Points are not shared: triangle t owns points 3t to 3t + 2. Build works out the indices from
    // this alone, so the two lists must grow together.
    m_ExtraPoints.insert(m_ExtraPoints.end(), {a, b, c});
    m_TriangleFlags.push_back(flags);
}

EMFSegmentSource EMFSegmentBuilder::Build() const {
    EMFSegmentSource source;
    const float size = static_cast<float>(m_nSegmentSize);
    Range heights;
    // Indexed by UV set, then by axis: 0 for u, 1 for v.
    Range uvRanges[2][2];
    for (const Batch& batch : m_Batches) {
        for (const Face& face : batch.faces) {
            for (const EMFCorner& corner : face.corners) {
                heights.Add(corner.position.y);
                uvRanges[0][0].Add(corner.uv.u);
                uvRanges[0][1].Add(corner.uv.v);
                uvRanges[1][0].Add(corner.uv2.u);
                uvRanges[1][1].Add(corner.uv2.v);
            }
        }
    }
    // No faces at all: the inside-out range is replaced by 0 to 0, which Widen makes 0 to 1.
    if (heights.minimum > heights.maximum) {
        heights = Range{0.0f, 0.0f};
    }
    heights.Widen();
    for (auto& set : uvRanges) {
        for (Range& range : set) {
            if (range.minimum > range.maximum) {
                range = Range{0.0f, 0.0f};
            }
            range.Widen();
        }
    }
    source.header.nIndex = static_cast<uint32_t>(m_nIndex);
    // The low three bits of the flags carry the number of UV sets; emfEncodeSegment reads them
    // back to decide how many sets to write.
    source.header.dwFlags = static_cast<uint32_t>(m_nUVSets);
    source.header.fMinY = heights.minimum;
    source.header.fMaxY = heights.maximum;
    for (int set = 0; set < std::min(m_nUVSets, 2); ++set) {
        source.uvSets[set].minU = uvRanges[set][0].minimum;
        source.uvSets[set].minV = uvRanges[set][1].minimum;
        source.uvSets[set].maxU = uvRanges[set][0].maximum;
        source.uvSets[set].maxV = uvRanges[set][1].maximum;
    }
    uint16_t faceCounts[kKinds] = {};
    uint16_t batchCounts[kKinds] = {};
    // Going through the kinds in the outer loop puts the faces of a kind side by side, as the
    // header's ranges require. Within a kind, batches keep the order in which they were begun, and
    // those without faces are dropped.
    for (int kind = 0; kind < kKinds; ++kind) {
        for (const Batch& batch : m_Batches) {
            if (static_cast<int>(batch.kind) != kind || batch.faces.empty()) {
                continue;
            }
            EMFBatch record = batch.record;
            record.nFaces = static_cast<uint16_t>(batch.faces.size());
            source.batches.push_back(record);
            ++batchCounts[kind];
            for (const Face& face : batch.faces) {
                EMFFace stored{};
                stored.dwFlags = face.flags;
                const EMFVec3 normal =
                    faceNormal(face.corners[0].position, face.corners[1].position, face.corners[2].position);
                for (int k = 0; k < 3; ++k) {
                    const EMFCorner& corner = face.corners[k];
                    // Taken before the push, so it is the new entry's place. Each corner adds one
                    // entry to every list, so one index serves position, normal, colour and
                    // texture coordinates. It has 16 bits, which limits a segment to 21,845 drawn
                    // faces.
                    const uint16_t index = static_cast<uint16_t>(source.positions.size());
                    // x and z are fractions of the segment's square, y of the measured heights. A
                    // corner outside the square is pulled to its edge by emfQuantise.
                    source.positions.push_back(
                        {emfQuantise(corner.position.x, m_fOriginX, m_fOriginX + size),
                         emfQuantise(corner.position.y, heights.minimum, heights.maximum),
                         emfQuantise(corner.position.z, m_fOriginZ, m_fOriginZ + size)});
                    source.normals.push_back(
                        {emfNormalByte(normal.x), emfNormalByte(normal.y), emfNormalByte(normal.z)});
                    source.colours.push_back({static_cast<uint8_t>(corner.rgb >> 16),
                                              static_cast<uint8_t>(corner.rgb >> 8),
                                              static_cast<uint8_t>(corner.rgb)});
                    const EMFVec2 uvs[2] = {corner.uv, corner.uv2};
                    for (int set = 0; set < m_nUVSets; ++set) {
                        // Sets beyond the second repeat the second one, coordinates and range
                        // alike; their ranges are copied after the loop.
                        const EMFVec2& uv = uvs[std::min(set, 1)];
                        const EMFSegmentSource::UVSet& range = source.uvSets[std::min(set, 1)];
                        source.uvSets[set].coordinates.push_back({emfQuantise(uv.u, range.minU, range.maxU),
                                                                  emfQuantise(uv.v, range.minV, range.maxV)});
                        stored.wUV[set][k] = index;
                    }
                    stored.wPosition[k] = stored.wNormal[k] = stored.wColour[k] = index;
                }
                source.faces.push_back(stored);
                ++faceCounts[kind];
            }
        }
    }
    for (int set = 2; set < m_nUVSets; ++set) {
        source.uvSets[set].minU = source.uvSets[1].minU;
        source.uvSets[set].minV = source.uvSets[1].minV;
        source.uvSets[set].maxU = source.uvSets[1].maxU;
        source.uvSets[set].maxV = source.uvSets[1].maxV;
    }
    source.SetFaceKinds(faceCounts[0], faceCounts[1], faceCounts[2], faceCounts[3]);
    source.SetBatchKinds(batchCounts[0], batchCounts[1], batchCounts[2], batchCounts[3]);
    if (!m_ExtraPoints.empty()) {
        // The extra points get a box of their own, unrelated to the segment's square and heights.
        // Widening covers triangles that lie flat in one axis.
        Range axes[3];
        for (const EMFVec3& p : m_ExtraPoints) {
            axes[0].Add(p.x);
            axes[1].Add(p.y);
            axes[2].Add(p.z);
        }
        for (Range& axis : axes) {
            axis.Widen();
        }
        source.extraBox = {axes[0].minimum, axes[1].minimum, axes[2].minimum,
                           axes[0].maximum, axes[1].maximum, axes[2].maximum};
        for (const EMFVec3& p : m_ExtraPoints) {
            source.extraPoints.push_back({emfQuantise(p.x, axes[0].minimum, axes[0].maximum),
                                          emfQuantise(p.y, axes[1].minimum, axes[1].maximum),
                                          emfQuantise(p.z, axes[2].minimum, axes[2].maximum)});
        }
        for (size_t t = 0; t < m_TriangleFlags.size(); ++t) {
            const uint16_t first = static_cast<uint16_t>(3 * t);
            source.collisionTriangles.push_back(
                {m_TriangleFlags[t],
                 {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)}});
        }
    }
    return source;
}
