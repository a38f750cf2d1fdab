#pragma once
// Writers of the terrain map archives: the ".main." header, "ESF1" segment entries and the liquids
// "config" records, byte for byte as the map reader expects them, plus a generator of rolling terrain
// segments and the writing of the three archives beside one base path.

#include "emf_tools/EMFFormat.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One segment in its stored (quantised) form. The encoder takes the counts of the header from the
// arrays (and the collision record count as faces + collision triangles); everything else of the
// header (index, y range, flags with the UV-set count, face-kind and batch ranges) is the caller's.
struct EMFSegmentSource {
    struct UVSet {
        float minU = 0.0f;
        float minV = 0.0f;
        float maxU = 1.0f;
        float maxV = 1.0f;
        std::vector<std::array<uint16_t, 2>> coordinates;
    };

    EMFSegmentHeader header{};
    std::vector<std::array<uint16_t, 3>> positions;
    std::vector<std::array<int8_t, 3>> normals;
    UVSet uvSets[EMF_MAX_UV_SETS];
    std::vector<std::array<uint8_t, 3>> colours; // r, g, b
    std::array<float, 6> extraBox{};             // x-min, y-min, z-min, x-max, y-max, z-max
    std::vector<std::array<uint16_t, 3>> extraPoints;
    std::vector<EMFFace> faces; // stored by kind: opaque, alpha, sorted, liquid
    std::vector<EMFCollisionTriangle> collisionTriangles;
    std::vector<EMFBatch> batches;

    // Face-kind counts with the faces stored in the order opaque, alpha, sorted, liquid.
    void SetFaceKinds(uint16_t opaque, uint16_t alpha, uint16_t sorted, uint16_t liquid);
    // Batch-kind counts with the batches stored in the same order.
    void SetBatchKinds(uint16_t opaque, uint16_t alpha, uint16_t sorted, uint16_t liquid);
};

// A value in [minimum, maximum] as the stored 16-bit fraction of the range (clamped), and a normal
// component as its signed byte.
uint16_t emfQuantise(float value, float minimum, float maximum);
int8_t emfNormalByte(float component);

std::vector<uint8_t> emfEncodeSegment(const EMFSegmentSource& source);
// The 168-byte header (magic "EMF1" whatever the header holds) and 128 bytes per texture name.
std::vector<uint8_t> emfEncodeMapHeader(const EMFMapHeader& header, const std::vector<std::string>& names);
std::vector<uint8_t> emfEncodeLiquidsConfig(const std::vector<EMFLiquidRecord>& records);
// A small uncompressed 32-bit TGA image of one colour (ARGB), as the texture archive holds them.
std::vector<uint8_t> emfEncodeTga(int width, int height, uint32_t argb);

// A segment of quads x quads cells of two opaque, solid faces each, heights from height(x, z) in world
// units, one UV set spanning the segment, one batch with the given texture; with a detail texture a
// second UV set repeats it four times across the segment.
EMFSegmentSource emfBuildTerrainSegment(int index, int columns, uint32_t segmentSize, int quads,
                                        const std::function<float(float, float)>& height, int16_t texture,
                                        int16_t detail = -1);

struct EMFMapFiles {
    EMFMapHeader header{};
    std::vector<std::string> textureNames;
    std::vector<std::vector<uint8_t>> segments; // entry n + 1 of the map archive holds segments[n]
    std::vector<std::pair<std::string, std::vector<uint8_t>>> textures; // textures archive entries
    std::vector<EMFLiquidRecord> liquids;
    std::vector<std::vector<uint8_t>> plasmaImages; // liquids archive entries 1, 2, ...
};

// The textures archive of the generated map: ground pictures named "terrain\grass", "terrain\rock" (a
// DXT1 DDS), "terrain\sand", the water background "terrain\water", "terrain\fence" and
// "terrain\glass" with alpha, "terrain\lava", "terrain\moss", the rock's detail grain
// "terrain\detail", the fog map and the shops' board texture "hospital_128x128_32".
std::vector<std::pair<std::string, std::vector<uint8_t>>> emfMapPictures();

// Writes base.gm, base.gt and base.gl (the base path's extension replaced); false when one fails.
bool emfWriteMap(const std::string& basePath, const EMFMapFiles& files);
// A rolling map of columns x rows segments of 50 units with nine textures, one water record over the
// fourth and one plasma image; rock has a detail texture. Maps of at least 8 x 8 segments also hold,
// around their middle, a lake of two by two segments with shallow shores, a lava pit with a hot rim, a
// gas patch and a poison pool beside it, ground in a white batch, a translucent fence in an alpha batch,
// glass panes among the depth-sorted faces and a walled courtyard with a stair, a ramp, a platform and a
// bridge; maps of at least 10 x 10 a spring, a fire pit and a poison puddle five segments west and four
// south of the middle (west of the demo's town centre on its 16 x 16 map).
EMFMapFiles emfGenerateMap(int columns, int rows, int quads);
// Where emfGenerateMap puts the lake on a map of that many segments: x0, z0, x1, z1.
void emfLakeArea(int columns, int rows, float area[4]);
// The height of emfGenerateMap's plain ground (its rolling hills) at (x, z).
float emfHillHeight(float x, float z);
// The ground of emfGenerateMap's map of that many segments at (x, z): its hills, and the lake's bed
// where the lake lies (the smaller features, a few units across, are left out).
float emfGroundHeight(int columns, int rows, float x, float z);
