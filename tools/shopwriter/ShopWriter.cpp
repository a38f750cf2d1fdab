/*
 * Serialises shops and bounding spheres into their two binary files, and builds a small kiosk as
 * sample geometry. kioskShop fills a ShopSource through BoxBuilder, which appends vertices,
 * normals, colours and faces that refer to each other by index. encodeShopChunk flattens such a
 * source into the data of one chunk; writeShopsFile and encodeShopsFile both use it, the first
 * through CChunkFile and the second by laying out the chunk headers itself.
 */
#include "tools/shopwriter/ShopWriter.h"

#include "engine/ChunkFile.h"
#include "engine/MemFile.h"
#include "tools/common/ByteSink.h"

#include <array>
#include <fstream>

namespace {

constexpr uint32_t kShopChunk = 0xA0000;

// Appends a box from (x0, y0, z0) to (x1, y1, z1): its six sides, two faces each, facing outwards.
class BoxBuilder {
public:
    // Keeps a reference, so the mesh must outlive the builder. The assignment replaces any texture
    // coordinates already there.
    explicit BoxBuilder(ShopMeshSource& mesh) : m_Mesh(mesh) {
        // Texture corners shared by every side.
        m_Mesh.texCoords = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    }

    void Box(float x0, float y0, float z0, float x1, float y1, float z1, uint32_t colour) {
        // The index is taken before the push, so it names the colour added next. Indices are
        // 16-bit and a box adds 24 positions, so one mesh can hold at most 1365 boxes.
        const int16_t c = static_cast<int16_t>(m_Mesh.colours.size());
        m_Mesh.colours.push_back(colour);
        const std::array<std::array<float, 3>, 8> corners = {{{x0, y0, z0},
                                                              {x1, y0, z0},
                                                              {x1, y1, z0},
                                                              {x0, y1, z0},
                                                              {x0, y0, z1},
                                                              {x1, y0, z1},
                                                              {x1, y1, z1},
                                                              {x0, y1, z1}}};
        // Each side: four corners counter-clockwise seen from outside (x right, y up, looking along +z
        // at the south side), and its normal; the shops' reader turns each face round into the device's
        // clockwise front faces.
        struct Side {
            int corner[4];
            float normal[3];
        };
        // The winding and normals hold only when x0 < x1, y0 < y1 and z0 < z1; swapped bounds
        // would turn sides inside out.
        constexpr Side kSides[6] = {{{0, 1, 2, 3}, {0, 0, -1}}, {{5, 4, 7, 6}, {0, 0, 1}},
                                    {{4, 0, 3, 7}, {-1, 0, 0}}, {{1, 5, 6, 2}, {1, 0, 0}},
                                    {{3, 2, 6, 7}, {0, 1, 0}},  {{4, 5, 1, 0}, {0, -1, 0}}};
        for (const Side& side : kSides) {
            // Each side gets four positions of its own, so a corner's number within the side
            // serves both as its offset from base and as its texture corner.
            const int16_t base = static_cast<int16_t>(m_Mesh.positions.size() / 3);
            const int16_t n = static_cast<int16_t>(m_Mesh.normals.size() / 3);
            m_Mesh.normals.insert(m_Mesh.normals.end(), side.normal, side.normal + 3);
            for (int k : side.corner) {
                m_Mesh.positions.insert(m_Mesh.positions.end(), corners[k].begin(), corners[k].end());
            }
            Face(base, 0, 1, 2, c, n);
            // The second half of the side. With base 24 it uses positions 24, 26 and 27 and
            // texture corners 0, 2 and 3.
            Face(base, 0, 2, 3, c, n);
        }
    }

private:
    void Face(int16_t base, int16_t a, int16_t b, int16_t d, int16_t colour, int16_t normal) {
        // The order is fixed by the file: three positions, three texture corners, three colours,
        // three normals. Only the positions are offset by base; one colour and one normal serve
        // the whole face.
        const int16_t face[12] = {static_cast<int16_t>(base + a),
                                  static_cast<int16_t>(base + b),
                                  static_cast<int16_t>(base + d),
                                  a,
                                  b,
                                  d,
                                  colour,
                                  colour,
                                  colour,
                                  normal,
                                  normal,
                                  normal};
        m_Mesh.faces.insert(m_Mesh.faces.end(), face, face + 12);
    }

    ShopMeshSource& m_Mesh;
};

} // namespace

std::vector<uint8_t> encodeShopChunk(const ShopSource& shop) {
    const ShopMeshSource& mesh = shop.mesh;
    // Sizes are in single values, so they are divided by the values per element. The kiosk's five
    // boxes give 60 faces, 120 positions, 4 texture corners and 30 normals.
    const int32_t counts[4] = {
        static_cast<int32_t>(mesh.faces.size() / 12), static_cast<int32_t>(mesh.positions.size() / 3),
        static_cast<int32_t>(mesh.texCoords.size() / 2), static_cast<int32_t>(mesh.normals.size() / 3)};
    ByteSink out;
    // The fixed part up to the face indices takes 80 bytes, and its fields have no tags, so a
    // field added or moved here shifts everything behind it.
    out.zeros(8);
    for (float v : shop.sphereCentre) {
        out.f32(v);
    }
    out.f32(shop.sphereRadius);
    for (float v : shop.position) {
        out.f32(v);
    }
    out.zeros(12);
    out.i32(shop.hologramNumber);
    out.u32(shop.mark);
    for (int k = 0; k < 4; ++k) {
        // Only -1 selects the mesh's own count; 0 and other negative numbers are written as given.
        // An override changes this header alone, and the arrays below still go out whole.
        out.i32(shop.countOverride[k] >= 0 || shop.countOverride[k] < -1 ? shop.countOverride[k] : counts[k]);
    }
    out.zeros(4);
    out.u8(shop.flags);
    out.zeros(3);
    for (int16_t index : mesh.faces) {
        out.i16(index);
    }
    for (float v : mesh.positions) {
        out.f32(v);
    }
    for (float v : mesh.texCoords) {
        out.f32(v);
    }
    for (float v : mesh.normals) {
        out.f32(v);
    }
    // The colours come last and have no count in the header, so their number shows only in the
    // length of the data.
    for (uint32_t colour : mesh.colours) {
        out.u32(colour);
    }
    return out.take();
}

bool writeShopsFile(const std::string& path, const std::vector<ShopSource>& shops) {
    CChunkFile file;
    file.CreateInMemory();
    for (const ShopSource& shop : shops) {
        const std::vector<uint8_t> data = encodeShopChunk(shop);
        // The path is first used in SaveWithHeader, so a chunk that fails here leaves an existing
        // file at the path as it was.
        if (!file.AppendChunkData(kShopChunk, data.data(), static_cast<uint32_t>(data.size()))) {
            return false;
        }
    }
    return file.SaveWithHeader(path.c_str()) != 0;
}

std::vector<uint8_t> encodeShopsFile(const std::vector<ShopSource>& shops) {
    ByteSink out;
    for (char c : {'M', 'P', 'P', '\0'}) {
        out.u8(static_cast<uint8_t>(c));
    }
    for (const ShopSource& shop : shops) {
        const std::vector<uint8_t> data = encodeShopChunk(shop);
        for (char c : {'C', 'H', 'N', 'K'}) {
            out.u8(static_cast<uint8_t>(c));
        }
        out.u32(kShopChunk);
        // The size covers the data alone, without the 12 bytes of tag, type and size before it. A
        // file with one kiosk has 4 + 12 + 3372 = 3388 bytes.
        out.u32(static_cast<uint32_t>(data.size()));
        for (uint8_t b : data) {
            out.u8(b);
        }
    }
    return out.take();
}

std::vector<uint8_t> encodeSpheresFile(const std::vector<SphereSource>& spheres) {
    ByteSink out;
    // No count follows the heading: the number of records is (file size - 8) / 24, so two spheres
    // make 56 bytes.
    out.text("Spheres", 8);
    for (const SphereSource& s : spheres) {
        out.f32(s.x);
        out.f32(s.y);
        out.f32(s.z);
        out.f32(s.radius);
        out.i32(s.id);
        out.i32(s.extra);
    }
    return out.take();
}

bool writeSpheresFile(const std::string& path, const std::vector<SphereSource>& spheres) {
    const std::vector<uint8_t> bytes = encodeSpheresFile(spheres);
    // Binary mode keeps the bytes from being translated as line ends. If the open fails, the write
    // does nothing and the result is false.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

ShopSource kioskShop(float x, float y, float z, bool hologram) {
    ShopSource shop;
    // The builder writes straight into shop.mesh. Each call adds its own colour entry, so the
    // three wooden walls hold kWood three times.
    BoxBuilder box(shop.mesh);
    constexpr float kHalf = 2.0f;
    constexpr float kWall = 0.2f;
    constexpr float kHeight = 2.6f;
    constexpr uint32_t kWood = 0xFFB08850;
    constexpr uint32_t kRoof = 0xFF8C3020;
    box.Box(x - kHalf, y, z + kHalf - kWall, x + kHalf, y + kHeight, z + kHalf, kWood);  // back
    // The side walls run the full depth and overlap the back wall at the corners, which leaves no
    // gap there.
    box.Box(x - kHalf, y, z - kHalf, x - kHalf + kWall, y + kHeight, z + kHalf, kWood);  // west
    box.Box(x + kHalf - kWall, y, z - kHalf, x + kHalf, y + kHeight, z + kHalf, kWood);  // east
    box.Box(x - kHalf, y, z - kHalf, x + kHalf, y + 1.0f, z - kHalf + 0.5f, 0xFFD0C090); // counter
    box.Box(x - kHalf - 0.3f, y + kHeight, z - kHalf - 0.3f, x + kHalf + 0.3f, y + kHeight + 0.2f,
            z + kHalf + 0.3f, kRoof); // roof
    shop.position[0] = x;
    shop.position[1] = y;
    shop.position[2] = z;
    shop.sphereCentre[0] = x;
    // For a kiosk at y = 0 the centre is at 2.6 + 1.5 = 4.1.
    shop.sphereCentre[1] = y + kHeight + 1.5f;
    shop.sphereCentre[2] = z;
    shop.sphereRadius = 3.5f;
    // Only the flag is set here; hologramNumber keeps its default 0 until a caller chooses one.
    shop.flags = hologram ? 4 : 0;
    return shop;
}
