/*
 * Generates the sky dome from a grid of rings and segments and packs it with the sky's pictures as
 * archive entries. domePoint computes a grid point in game axes, addTriangle and addCorner store
 * points in file axes, and buildSkyMesh walks the grid. encodeSkyMesh turns the mesh into bytes
 * for skyArchiveEntries.
 */
#include "tools/skywriter/SkyWriter.h"

#include "engine/MemFile.h"
#include "tools/demogen/DemoImages.h"
#include "world/TriMesh.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kRadius = 100.0f;
constexpr float kHeight = 115.0f;
constexpr int kRings = 8;
constexpr int kSegments = 24;
constexpr float kCloudRepeats = 2.0f;

struct DomePoint {
    D3DXVECTOR3 position; // game axes, y up
    D3DXVECTOR2 gradient;
    D3DXVECTOR2 cloud;
};

// Ring 0 is the rim, ring kRings the zenith; segments run round the dome.
DomePoint domePoint(int ring, int segment) {
    const float elevation = static_cast<float>(ring) / kRings * std::numbers::pi_v<float> / 2.0f;
    const float around = static_cast<float>(segment) / kSegments * 2.0f * std::numbers::pi_v<float>;
    const float x = kRadius * std::cos(elevation) * std::cos(around);
    const float z = kRadius * std::cos(elevation) * std::sin(around);
    // Ring 4, segment 0 lies at 45 degrees: x 70.7, y 81.3, gradient v 0.5. The cloud coordinate
    // runs from -0.5 at x -100 to 1.5 at x 100, two repeats centred on the zenith.
    return {{x, kHeight * std::sin(elevation), z},
            {static_cast<float>(segment) / kSegments, 1.0f - static_cast<float>(ring) / kRings},
            {x / (2.0f * kRadius) * kCloudRepeats + 0.5f, z / (2.0f * kRadius) * kCloudRepeats + 0.5f}};
}

// Stores one corner, its position turned to the file's axes (z up).
void addCorner(TriMesh& mesh, const DomePoint& point) {
    // The three lists must grow together, since a corner is found by the same index in each.
    // uvSets needs its two sets before the first call.
    mesh.positions.push_back({point.position.x, point.position.z, point.position.y});
    mesh.uvSets[0].push_back(point.gradient);
    mesh.uvSets[1].push_back(point.cloud);
}

// Seen from inside the dome the corners run counter-clockwise, the side the dome's culling keeps.
void addTriangle(TriMesh& mesh, const DomePoint& a, const DomePoint& b, const DomePoint& c) {
    addCorner(mesh, a);
    addCorner(mesh, b);
    addCorner(mesh, c);
    ++mesh.triangleCount;
}

} // namespace

void buildSkyMesh(TriMesh& mesh) {
    mesh.Clear();
    // The set count is stated three times, in the flags, in uvSetCount and in the size of uvSets,
    // and they must agree.
    mesh.flags = TRIMESH_POSITIONS | TRIMESH_TEXCOORDS | (2u << TRIMESH_SET_SHIFT);
    mesh.uvSetCount = 2;
    mesh.uvSets.resize(2);
    for (int ring = 0; ring < kRings; ++ring) {
        for (int segment = 0; segment < kSegments; ++segment) {
            const DomePoint lowHere = domePoint(ring, segment);
            // The last segment uses 24 and not 0: its u is then 1, where a wrap to 0 would squeeze
            // the whole gradient picture backwards into one segment.
            const DomePoint lowNext = domePoint(ring, segment + 1);
            const DomePoint highHere = domePoint(ring + 1, segment);
            const DomePoint highNext = domePoint(ring + 1, segment + 1);
            addTriangle(mesh, lowHere, highHere, lowNext);
            // In the top ring both upper points meet at the zenith, so the second triangle would
            // have no area. That leaves 7 * 48 + 24 = 360 triangles.
            if (ring + 1 < kRings) {
                addTriangle(mesh, lowNext, highHere, highNext);
            }
        }
    }
}

std::vector<uint8_t> encodeSkyMesh() {
    TriMesh mesh;
    buildSkyMesh(mesh);
    CMemFile out;
    // An empty result stands for a failed encoding.
    if (!mesh.Encode(out)) {
        return {};
    }
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> skyArchiveEntries() {
    return {{"util_objects\\sky_mesh", encodeSkyMesh()},
            {"util_textures\\sky_gradient", encodeTga(skyGradientPicture())},
            {"util_textures\\sun", encodeTga(sunPicture())},
            {"util_textures\\moon", encodeTga(moonPicture())}};
}
