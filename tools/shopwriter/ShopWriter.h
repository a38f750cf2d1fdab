#pragma once
// The shops file (shop chunks in a chunk file) and the spheres file, as the terrain map's shops read
// them; and the demo's kiosk, a small booth of walls, a counter and a roof.

#include <cstdint>
#include <string>
#include <vector>

// A shop's geometry: faces of twelve indices (positions a, b, c; texture coordinates a, b, c; colours
// a, b, c; normals a, b, c).
struct ShopMeshSource {
    std::vector<float> positions; // x, y, z
    std::vector<float> texCoords; // u, v
    std::vector<float> normals;   // x, y, z
    std::vector<uint32_t> colours;
    std::vector<int16_t> faces; // 12 per face
};

struct ShopSource {
    float sphereCentre[3] = {};
    float sphereRadius = 0.0f;
    float position[3] = {};
    int32_t hologramNumber = 0;
    uint32_t mark = 0;
    uint8_t flags = 0; // 4: a hologram
    ShopMeshSource mesh;
    // Counts written instead of the mesh's own, for refused files (-1: the mesh's).
    int32_t countOverride[4] = {-1, -1, -1, -1};
};

struct SphereSource {
    float x, y, z, radius;
    int32_t id;
    int32_t extra;
};

// The data of one shop chunk.
std::vector<uint8_t> encodeShopChunk(const ShopSource& shop);
// A shops file of these chunks (type 0xA0000 each) through the chunk file's write side.
bool writeShopsFile(const std::string& path, const std::vector<ShopSource>& shops);
// The same file's bytes.
std::vector<uint8_t> encodeShopsFile(const std::vector<ShopSource>& shops);
// "Spheres" and its zero byte, then the 24-byte records.
std::vector<uint8_t> encodeSpheresFile(const std::vector<SphereSource>& spheres);
// That file written to the path.
bool writeSpheresFile(const std::string& path, const std::vector<SphereSource>& spheres);

// A kiosk standing on the ground at (x, y, z): three walls (open to the south, -z), a counter across
// the opening and a flat roof; its bounding sphere around it, 1.5 units above the roof for the hologram.
ShopSource kioskShop(float x, float y, float z, bool hologram);
