/*
 * Builds two meshes and twelve TGA pictures in memory and puts them into a game archive. The mesh
 * functions list corners that encodeTriangles turns into one byte stream, and the picture
 * functions fill pixel rows that encodeTga turns into file bytes. holoArchiveEntries pairs the
 * results with their archive names, appendHoloEntries hands them one by one to an open archive,
 * and writeHoloArchive creates and finishes an archive around that step.
 */
#include "tools/shopwriter/HoloWriter.h"

#include "engine/ArchiveFile.h"
#include "tools/common/ByteSink.h"
#include "tools/demogen/DemoImages.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// One corner in the file's axes (z up): position, normal and a coordinate pair (used for both sets).
struct HoloCorner {
    float position[3];
    float normal[3];
    float u, v;
};

using HoloTriangle = std::array<HoloCorner, 3>;

// A triangle takes 30 floats, 120 bytes. Values are grouped by kind and not by corner: all three
// positions, then all three normals, then the coordinates.
std::vector<uint8_t> encodeTriangles(const std::vector<HoloTriangle>& triangles) {
    ByteSink out;
    out.u32(0x7); // positions, normals, coordinates
    out.i32(static_cast<int32_t>(triangles.size()));
    for (const HoloTriangle& t : triangles) {
        for (const HoloCorner& c : t) {
            for (float v : c.position) {
                out.f32(v);
            }
        }
        for (const HoloCorner& c : t) {
            for (float v : c.normal) {
                out.f32(v);
            }
        }
        // The stream has two coordinate sets but a corner carries one pair, so the same three
        // pairs go out twice.
        for (int set = 0; set < 2; ++set) {
            for (const HoloCorner& c : t) {
                out.f32(c.u);
                out.f32(c.v);
            }
        }
    }
    return out.take();
}

// A picture of 128 x 256: a panel in the hologram's hue with scan lines and a band per number,
// transparent around it.
DemoImage holoPicture(int number) {
    DemoImage image;
    image.width = 128;
    image.height = 256;
    image.channels = 4;
    const float hue = static_cast<float>(number) / 11.0f * 2.0f * std::numbers::pi_v<float>;
    // Gives 30 to 250, which fits a byte. Number 11 is a full turn of the hue, so its red is 140 +
    // 110 = 250.
    const auto level = [hue](float shift) {
        return static_cast<uint8_t>(140.0f + 110.0f * std::cos(hue + shift));
    };
    const uint8_t r = level(0.0f);
    const uint8_t g = level(2.1f);
    const uint8_t b = level(4.2f);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool panel = x >= 12 && x < 116 && y >= 16 && y < 240;
            // The band sits 16 rows lower for each number: rows 40 to 51 for 1, rows 200 to 211
            // for 11, still inside the panel, whose last row is 239.
            const bool band = y >= 40 + 16 * (number - 1) && y < 52 + 16 * (number - 1) && x >= 24 && x < 104;
            const bool scan = (y / 2) % 2 == 0;
            const uint8_t alpha = !panel ? 0 : band ? 255 : scan ? 170 : 120;
            // Blue goes first, the channel order of TGA pixels.
            image.pixels.insert(image.pixels.end(), {b, g, r, alpha});
        }
    }
    return image;
}

// The projector's texture: a bluish metal with rings.
DemoImage holoTexturePicture() {
    DemoImage image;
    image.width = 64;
    image.height = 64;
    image.channels = 4;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The centre lies between the middle pixels, which keeps the rings symmetric. Distance
            // 9.4 gives 9 % 8 = 1, a bright pixel; distance 10.2 gives 2, a dark one.
            const float d = std::hypot(static_cast<float>(x) - 31.5f, static_cast<float>(y) - 31.5f);
            const auto ring = static_cast<uint8_t>(static_cast<int>(d) % 8 < 2 ? 230 : 120);
            image.pixels.insert(image.pixels.end(), {ring, static_cast<uint8_t>(ring * 3 / 4), 90, 255});
        }
    }
    return image;
}

} // namespace

// Hologram n has its label at index n - 1. The extern declaration in the header is what makes this
// const array visible to other sources.
const char* const kHoloLabels[11] = {"bank",  "shop", "tavern", "kiosk", "armour", "weapons",
                                     "magic", "food", "tools",  "guild", "inn"};

std::vector<uint8_t> encodeHoloProjectorMesh() {
    std::vector<HoloTriangle> triangles;
    constexpr int kSides = 6;
    constexpr float kRadius = 0.6f;
    for (int i = 0; i < kSides; ++i) {
        const float a0 = static_cast<float>(i) / kSides * 2.0f * std::numbers::pi_v<float>;
        const float a1 = static_cast<float>(i + 1) / kSides * 2.0f * std::numbers::pi_v<float>;
        const HoloCorner centre{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.5f, 0.5f};
        const HoloCorner p0{{kRadius * std::cos(a0), kRadius * std::sin(a0), 0.0f},
                            {0.0f, 0.0f, 1.0f},
                            0.5f + 0.5f * std::cos(a0),
                            0.5f + 0.5f * std::sin(a0)};
        const HoloCorner p1{{kRadius * std::cos(a1), kRadius * std::sin(a1), 0.0f},
                            {0.0f, 0.0f, 1.0f},
                            0.5f + 0.5f * std::cos(a1),
                            0.5f + 0.5f * std::sin(a1)};
        // p1 before p0 makes the triangle clockwise seen from above, the side its normal points
        // to.
        triangles.push_back({centre, p1, p0});
    }
    return encodeTriangles(triangles);
}

std::vector<uint8_t> encodeHoloUfoMesh() {
    // The picture's top (v 0 after the reader's flip from 1) at the top of the quad.
    const HoloCorner bottomLeft{{-1.0f, 0.0f, -2.0f}, {0.0f, -1.0f, 0.0f}, 0.0f, 0.0f};
    const HoloCorner bottomRight{{1.0f, 0.0f, -2.0f}, {0.0f, -1.0f, 0.0f}, 1.0f, 0.0f};
    const HoloCorner topRight{{1.0f, 0.0f, 2.0f}, {0.0f, -1.0f, 0.0f}, 1.0f, 1.0f};
    const HoloCorner topLeft{{-1.0f, 0.0f, 2.0f}, {0.0f, -1.0f, 0.0f}, 0.0f, 1.0f};
    // Both triangles share the diagonal from bottomLeft to topRight and run clockwise seen from
    // the normal's side, as in the projector mesh.
    return encodeTriangles({{bottomLeft, topLeft, topRight}, {bottomLeft, topRight, bottomRight}});
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> holoArchiveEntries() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> entries = {
        {"util_textures\\holo_projector", encodeHoloProjectorMesh()},
        {"util_textures\\holo_ufo", encodeHoloUfoMesh()},
        {"util_textures\\holo_texture", encodeTga(holoTexturePicture())},
    };
    for (int n = 1; n <= 11; ++n) {
        char name[96];
        // The size in the name must agree with what holoPicture makes: 128 by 256 with four
        // channels of 8 bits.
        std::snprintf(name, sizeof(name), "util_textures\\holo_%02d_%s_128x256_32", n, kHoloLabels[n - 1]);
        entries.emplace_back(name, encodeTga(holoPicture(n)));
    }
    return entries;
}

bool appendHoloEntries(CArchiveFile& archive, const std::string& without) {
    for (const auto& [name, bytes] : holoArchiveEntries()) {
        // A negative result from Append ends the loop, and the entries appended before it stay in
        // the archive.
        if (name != without &&
            archive.Append(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())) < 0) {
            return false;
        }
    }
    return true;
}

bool writeHoloArchive(const std::string& path) {
    CArchiveFile archive;
    // The order matters: a failed step keeps the later ones from running, so an incomplete archive
    // is not finished.
    return archive.Create(path.c_str(), 0) && appendHoloEntries(archive) && archive.Finish();
}
