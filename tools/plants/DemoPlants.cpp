/*
 * Supplies the demo's plants as three parts that must agree: a text listing the meshes by kind,
 * the meshes with their textures, and a function giving plant densities for each map cell. The
 * kPlants table drives the meshes and textures, while the text repeats the mesh names by hand. The
 * densities refer to kinds by index, one below the KIND_ number in the text.
 */
#include "tools/plants/DemoPlants.h"

#include "tools/demogen/DemoImages.h"
#include "tools/models/MshWriter.h"

#include <cmath>

namespace {

// A sector spans two segments each way and 25 cells. A segment is 12.5 cells wide, so its border
// can fall inside a cell.
constexpr float kSegment = 50.0f;
constexpr float kSectorSize = 100.0f;
constexpr float kCell = 4.0f;

// A picture of leaves: vertical strokes of the colour on a transparent ground, thicker at the foot.
std::vector<uint8_t> leafTga(uint32_t rgb, int seed) {
    DemoImage image;
    image.width = 32;
    image.height = 32;
    image.channels = 4;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Multiplying by 7 modulo 9 scatters the strokes over the columns, and the seed shifts
            // them. The limit grows from 2 in the top rows to 5 in the bottom ones, which widens
            // the foot; the second test adds stray leaf pixels below row 6.
            const int blade = (x * 7 + seed * 13) % 9;
            const bool leaf = blade < 2 + y / 8 || ((x + y * 3 + seed) % 11 == 0 && y > 6);
            const int shade = (x * 5 + y * 3 + seed) % 40;
            for (int shift : {0, 8, 16}) {
                // Shade darkens by 0 to 39, and the clamp keeps dark channels from wrapping round
                // to bright values. Transparent pixels get the colour too; only alpha separates
                // leaf from ground.
                const int c = static_cast<int>((rgb >> shift) & 0xFF) - shade;
                image.pixels.push_back(static_cast<uint8_t>(std::max(0, c)));
            }
            image.pixels.push_back(leaf ? 255 : 0);
        }
    }
    return encodeTga(image);
}

// The quad always stands on y = 0: the heights in a and b are ignored, and addCross does the
// lifting. Indices are 16-bit, so a part must stay below 32768 positions and texture coordinates.
void addQuad(MshPart& part, std::array<float, 3> a, std::array<float, 3> b, float height, int16_t material) {
    const auto first = static_cast<int16_t>(part.positions.size());
    part.positions.push_back({a[0], 0.0f, a[2]});
    part.positions.push_back({b[0], 0.0f, b[2]});
    part.positions.push_back({a[0], height, a[2]});
    part.positions.push_back({b[0], height, b[2]});
    const auto uv = static_cast<int16_t>(part.texCoords.size());
    part.texCoords.insert(part.texCoords.end(), {{0, 1}, {1, 1}, {0, 0}, {1, 0}});
    // Both triangles share the diagonal 1-2 and wind the same way, so the quad faces one side as a
    // whole.
    for (const std::array<int16_t, 3> tri :
         {std::array<int16_t, 3>{0, 2, 1}, std::array<int16_t, 3>{1, 2, 3}}) {
        MshFace face;
        for (int i = 0; i < 3; ++i) {
            face.vertex[static_cast<size_t>(i)] = static_cast<int16_t>(first + tri[static_cast<size_t>(i)]);
            face.texCoord[static_cast<size_t>(i)] = static_cast<int16_t>(uv + tri[static_cast<size_t>(i)]);
        }
        face.material = material;
        part.faces.push_back(face);
    }
}

// Two quads crossing at the origin, width w and height h, lifted by base.
void addCross(MshPart& part, float w, float h, float base, int16_t material) {
    // Remembering the count first limits the lift to the new vertices; the trunk and earlier
    // crosses in the part stay put.
    const auto first = part.positions.size();
    addQuad(part, {-w / 2, 0, 0}, {w / 2, 0, 0}, h, material);
    addQuad(part, {0, 0, -w / 2}, {0, 0, w / 2}, h, material);
    for (size_t i = first; i < part.positions.size(); ++i) {
        part.positions[i][1] += base;
    }
}

MshFile plantMesh(const std::string& name, float width, float height, bool trunk) {
    MshPart part;
    part.name = "plant";
    part.colours = {{1, 1, 1}};
    part.normals = {{0, 1, 0}};
    if (trunk) {
        // For the tree of height 5, the trunk reaches 2.25, the wide cross spans 1.5 to 5.0 and
        // the narrow one 2.25 to 4.75, so the leaves overlap the trunk's top. Material 1 is the
        // bark added below, 0 the leaves.
        appendMshBox(part, {-0.15f, 0.0f, -0.15f}, {0.15f, height * 0.45f, 0.15f}, 1, -1);
        addCross(part, width, height * 0.7f, height * 0.3f, 0);
        addCross(part, width * 0.7f, height * 0.5f, height * 0.45f, 0);
    } else {
        addCross(part, width, height, 0.0f, 0);
    }
    MshFile file;
    file.parts = {part};
    MshMaterial leaves;
    leaves.number = 0;
    leaves.firstTexture = 0;
    file.materials = {leaves};
    file.textures = {{name + ".tga", 0}};
    if (trunk) {
        MshMaterial bark;
        bark.number = 1;
        bark.firstTexture = 1;
        file.materials.push_back(bark);
        file.textures.push_back({name + "_bark.tga", 1});
    }
    return file;
}

struct PlantDesc {
    const char* name;
    float width;
    float height;
    bool trunk;
    uint32_t colour;
};

// Position in the table sets the leaf texture's seed, so reordering the rows changes the pictures.
constexpr PlantDesc kPlants[] = {
    {"grass_a", 1.0f, 0.6f, false, 0x4C9A2A}, {"grass_b", 1.4f, 0.9f, false, 0x6AAE3A},
    {"bush", 2.2f, 1.6f, false, 0x2F6B28},    {"tree", 3.0f, 5.0f, true, 0x3A7D30},
    {"flowers", 0.8f, 0.5f, false, 0xD8C040},
};

} // namespace

// Each path must match an entry from makePlantMeshes, and the sections must follow the demoplants
// indices plus one.
std::string demoPlantsMeshesText() {
    return "KIND_1 grass tufts\r\n"
           "plants\\grass_a.msh 60.0 1\r\n"
           "plants\\grass_b.msh 70.0 1\r\n"
           "END_KIND\r\n"
           "KIND_2 bushes\r\n"
           "plants\\bush.msh 120.0 1\r\n"
           "END_KIND\r\n"
           "KIND_3 small trees\r\n"
           "plants\\tree.msh 250.0 0\r\n"
           "END_KIND\r\n"
           "KIND_4 flowers\r\n"
           "plants\\flowers.msh 50.0\r\n"
           "END_KIND\r\n";
}

std::vector<GeneratedFile> makePlantMeshes() {
    std::vector<GeneratedFile> files;
    int seed = 0;
    for (const PlantDesc& p : kPlants) {
        const std::string name = p.name;
        files.push_back(
            {"plants\\" + name + ".msh", encodeMshFile(plantMesh(name, p.width, p.height, p.trunk))});
        files.push_back({"Textures\\" + name + ".tga", leafTga(p.colour, ++seed)});
        if (p.trunk) {
            files.push_back({"Textures\\" + name + "_bark.tga", leafTga(0x5A3A20, 0)});
        }
    }
    return files;
}

// The lambda copies columns and rows, so it may outlive this call.
PlantDensityMap demoPlantDensities(int columns, int rows) {
    return [columns, rows](int sectorX, int sectorZ, int cellX, int cellZ) {
        PlantCellDensities d{};
        const float x = static_cast<float>(sectorX) * kSectorSize + static_cast<float>(cellX) * kCell;
        const float z = static_cast<float>(sectorZ) * kSectorSize + static_cast<float>(cellZ) * kCell;
        // A cell belongs to the segment holding its lower corner: cell 12 of sector 0 starts at 48
        // and counts to segment 0, though it reaches 52.
        const int column = static_cast<int>(x / kSegment);
        const int row = static_cast<int>(z / kSegment);
        if (column >= columns || row >= rows) {
            return d;
        }
        // The lake, the hazards, the courtyard and the other features lie around the middle.
        const bool feature = column >= columns / 2 - 3 && column <= columns / 2 + 1 && row >= rows / 2 - 1 &&
                             row <= rows / 2 + 1;
        // Grass segments are every third one (then rock, then sand).
        if (feature || (row * columns + column) % 3 != 0) {
            return d;
        }
        // Patches: denser where a slow wave over the ground rises.
        const float wave = 0.5f + 0.5f * std::sin(x * 0.07f) * std::cos(z * 0.05f);
        // Wave lies between 0 and 1, so grass runs from 4 to 12 and flowers from 0 to 3, within
        // the 15 a nibble can hold.
        d[demoplants::kGrass] = static_cast<uint8_t>(4 + 8 * wave);
        d[demoplants::kFlower] = static_cast<uint8_t>(3 * wave);
        d[demoplants::kBush] = static_cast<uint8_t>(wave > 0.7f ? 1 : 0);
        // Depends on the cell alone, so trees repeat at the same places in each grown sector, for
        // example at cells (0, 0) and (2, 3).
        d[demoplants::kTree] = static_cast<uint8_t>((cellX * 7 + cellZ * 3) % 23 == 0 ? 2 : 0);
        return d;
    };
}
