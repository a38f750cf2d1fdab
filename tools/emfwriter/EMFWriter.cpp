/*
 * Generates a complete terrain map and writes it as three archives: segments (.gm), textures (.gt)
 * and liquids (.gl). emfGenerateMap walks the segments row by row, takes each from buildFeature
 * and EMFSegmentBuilder or, for plain ground, from emfBuildTerrainSegment, and has
 * emfEncodeSegment turn it into bytes. The results gather in EMFMapFiles, which emfWriteMap
 * encodes further and stores. The ground shape comes from hills and lakeBed, which emfHillHeight
 * and emfGroundHeight hand to other code, so a change to them moves everything built on the
 * ground.
 */
#include "tools/emfwriter/EMFWriter.h"

#include "tools/emfwriter/EMFPictures.h"
#include "tools/emfwriter/EMFSegmentBuilder.h"

#include "emf_tools/EMFTools.h"
#include "engine/ArchiveFile.h"
#include "platform/sys/WinTypes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void putU8(std::vector<uint8_t>& out, uint8_t value) {
    out.push_back(value);
}

// Low byte first, whatever the byte order of the machine: 0x1234 is written as 34 12.
void putU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void putF32(std::vector<uint8_t>& out, float value) {
    // The float's bits are written unchanged, so 1.0 becomes 00 00 80 3F.
    putU32(out, std::bit_cast<uint32_t>(value));
}

// The list sizes are taken from the lists themselves, while heights, index, flags and the ranges
// of the kinds come from the header. SetFaceKinds and SetBatchKinds therefore have to be called
// before encoding.
void putSegmentHeader(std::vector<uint8_t>& out, const EMFSegmentSource& source) {
    const EMFSegmentHeader& h = source.header;
    putU32(out, EMF_SEGMENT_MAGIC);
    putF32(out, h.fMinY);
    putF32(out, h.fMaxY);
    putU32(out, h.nIndex);
    putU32(out, h.dwFlags);
    putU16(out, static_cast<uint16_t>(source.positions.size()));
    putU16(out, static_cast<uint16_t>(source.normals.size()));
    // Unused sets are written too, with a count of 0, which keeps the header the same length for
    // any number of sets.
    for (const EMFSegmentSource::UVSet& set : source.uvSets) {
        putU16(out, static_cast<uint16_t>(set.coordinates.size()));
    }
    putU16(out, static_cast<uint16_t>(source.colours.size()));
    putU16(out, static_cast<uint16_t>(source.extraPoints.size()));
    // Collision triangles count as faces here because they are stored right after the drawn ones;
    // their own number follows further down.
    putU16(out, static_cast<uint16_t>(source.faces.size() + source.collisionTriangles.size()));
    putU16(out, static_cast<uint16_t>(source.batches.size()));
    for (uint16_t field :
         {h.nFirstOpaqueFace, h.nOpaqueFaces, h.nFirstAlphaFace, h.nAlphaFaces, h.nFirstSortedFace,
          h.nSortedFaces, h.nFirstLiquidFace, h.nLiquidFaces, h.wUnused56}) {
        putU16(out, field);
    }
    putU16(out, static_cast<uint16_t>(source.collisionTriangles.size()));
    for (uint16_t field : {h.nFirstOpaqueBatch, h.nOpaqueBatches, h.nFirstAlphaBatch, h.nAlphaBatches,
                           h.nFirstSortedBatch, h.nSortedBatches, h.nFirstLiquidBatch, h.nLiquidBatches}) {
        putU16(out, field);
    }
}

// The record's length depends on the number of UV sets: 28 bytes with one set, 34 with two. The
// caller has to pass the same number it used for the coordinate lists, or the faces no longer
// match the header.
void putFace(std::vector<uint8_t>& out, const EMFFace& face, int uvSets) {
    putU32(out, face.dwFlags);
    for (const uint16_t* indices : {face.wPosition, face.wNormal, face.wColour}) {
        for (int corner = 0; corner < 3; ++corner) {
            putU16(out, indices[corner]);
        }
    }
    for (int set = 0; set < uvSets; ++set) {
        for (int corner = 0; corner < 3; ++corner) {
            putU16(out, face.wUV[set][corner]);
        }
    }
}

// The entries point at bytes owned by the caller, which have to stay alive and unmoved until this
// returns.
bool writeArchive(const std::string& path,
                  const std::vector<std::pair<std::string, const std::vector<uint8_t>*>>& entries) {
    CArchiveFile archive;
    if (!archive.Create(path.c_str(), 0)) {
        std::fprintf(stderr, "cannot create %s\n", path.c_str());
        return false;
    }
    for (const auto& [name, bytes] : entries) {
        if (archive.Append(name.c_str(), bytes->data(), static_cast<uint32_t>(bytes->size())) < 0) {
            std::fprintf(stderr, "cannot add %s to %s\n", name.c_str(), path.c_str());
            // The archive is finished after a failed add as well, but the result stays false.
            archive.Finish();
            return false;
        }
    }
    // Finishing can fail too, so its result decides whether the archive counts as written.
    return archive.Finish();
}

std::string pathWithExtension(const std::string& basePath, const char* extension) {
    char path[MAX_PATH];
    emfMakePath(path, sizeof(path), basePath.c_str(), nullptr, nullptr, nullptr, extension);
    return path;
}

} // namespace

uint16_t emfQuantise(float value, float minimum, float maximum) {
    // Maps minimum to 0 and maximum to 65535: 45 in a range of 40 to 50 gives 32767.5, rounded to
    // 32768. Values outside are clamped to the ends, and a range without extent gives 0.
    float t = maximum > minimum ? (value - minimum) / (maximum - minimum) : 0.0f;
    return static_cast<uint16_t>(std::lround(std::clamp(t, 0.0f, 1.0f) * 65535.0f));
}

int8_t emfNormalByte(float component) {
    // Scales to -127 to 127, the same reach both ways, so -128 does not occur; 0.5 becomes 64.
    return static_cast<int8_t>(std::lround(std::clamp(component, -1.0f, 1.0f) * 127.0f));
}

// Lays the four ranges end to end. With 10 opaque, 4 alpha, 0 sorted and 2 liquid faces, alpha
// starts at 10 and both sorted and liquid at 14. This is right only if the faces are stored in
// this order, and their sum has to fit 16 bits.
void EMFSegmentSource::SetFaceKinds(uint16_t opaque, uint16_t alpha, uint16_t sorted, uint16_t liquid) {
    header.nFirstOpaqueFace = 0;
    header.nOpaqueFaces = opaque;
    header.nFirstAlphaFace = opaque;
    header.nAlphaFaces = alpha;
    header.nFirstSortedFace = static_cast<uint16_t>(opaque + alpha);
    header.nSortedFaces = sorted;
    header.nFirstLiquidFace = static_cast<uint16_t>(opaque + alpha + sorted);
    header.nLiquidFaces = liquid;
}

// The same layout for the batches. A batch record holds the number of its faces but not where they
// start, so batches and faces have to be stored in the same order.
void EMFSegmentSource::SetBatchKinds(uint16_t opaque, uint16_t alpha, uint16_t sorted, uint16_t liquid) {
    header.nFirstOpaqueBatch = 0;
    header.nOpaqueBatches = opaque;
    header.nFirstAlphaBatch = opaque;
    header.nAlphaBatches = alpha;
    header.nFirstSortedBatch = static_cast<uint16_t>(opaque + alpha);
    header.nSortedBatches = sorted;
    header.nFirstLiquidBatch = static_cast<uint16_t>(opaque + alpha + sorted);
    header.nLiquidBatches = liquid;
}

// The sections follow each other without padding or offsets, so where one starts can be told only
// from the counts and flags in the header. Any change of order or record size changes the file
// format.
std::vector<uint8_t> emfEncodeSegment(const EMFSegmentSource& source) {
    std::vector<uint8_t> out;
    putSegmentHeader(out, source);
    for (const auto& p : source.positions) {
        putU16(out, p[0]);
        putU16(out, p[1]);
        putU16(out, p[2]);
    }
    for (const auto& n : source.normals) {
        putU8(out, static_cast<uint8_t>(n[0]));
        putU8(out, static_cast<uint8_t>(n[1]));
        putU8(out, static_cast<uint8_t>(n[2]));
    }
    int uvSets = static_cast<int>(source.header.dwFlags & 7);
    // Three bits can say up to 7, so the number is capped before it indexes uvSets; the faces
    // below use the same cap.
    for (int set = 0; set < std::min(uvSets, EMF_MAX_UV_SETS); ++set) {
        const EMFSegmentSource::UVSet& uv = source.uvSets[set];
        putF32(out, uv.minU);
        putF32(out, uv.minV);
        putF32(out, uv.maxU);
        putF32(out, uv.maxV);
        for (const auto& c : uv.coordinates) {
            putU16(out, c[0]);
            putU16(out, c[1]);
        }
    }
    for (const auto& c : source.colours) {
        out.insert(out.end(), c.begin(), c.end());
    }
    // The box is written only along with points; a segment without extra points has neither.
    if (!source.extraPoints.empty()) {
        for (float bound : source.extraBox) {
            putF32(out, bound);
        }
        for (const auto& p : source.extraPoints) {
            putU16(out, p[0]);
            putU16(out, p[1]);
            putU16(out, p[2]);
        }
    }
    for (const EMFFace& face : source.faces) {
        putFace(out, face, std::min(uvSets, EMF_MAX_UV_SETS));
    }
    // Ten bytes each, the flags and three indices into the extra points, with no normals, colours
    // or texture coordinates.
    for (const EMFCollisionTriangle& triangle : source.collisionTriangles) {
        putU32(out, triangle.dwFlags);
        for (uint16_t point : triangle.wPoint) {
            putU16(out, point);
        }
    }
    for (const EMFBatch& batch : source.batches) {
        putU32(out, batch.dwFlags);
        // The cast keeps the bits, so a texture of -1 is stored as 0xFFFF.
        putU16(out, static_cast<uint16_t>(batch.nFirstTexture));
        putU16(out, static_cast<uint16_t>(batch.nSecondTexture));
        putU16(out, batch.wUnused);
        putU16(out, batch.nFaces);
    }
    return out;
}

std::vector<uint8_t> emfEncodeMapHeader(const EMFMapHeader& header, const std::vector<std::string>& names) {
    std::vector<uint8_t> out;
    putU32(out, EMF_MAP_MAGIC);
    putU32(out, 0);
    putF32(out, header.fExtentX);
    putF32(out, header.fExtentY);
    putF32(out, header.fExtentZ);
    putU32(out, static_cast<uint32_t>(header.nColumns));
    putU32(out, static_cast<uint32_t>(header.nRows));
    putU32(out, header.nSegments);
    putU32(out, header.nSegmentSize);
    putU32(out, header.nTextures);
    // The ten fields above take 40 bytes; the rest of the header is filled with zeros so that the
    // names start at a fixed place.
    out.resize(EMF_MAP_HEADER_SIZE, 0);
    for (const std::string& name : names) {
        size_t start = out.size();
        out.resize(start + EMF_TEXTURE_NAME_SIZE, 0);
        // Each name gets a slot of fixed size already filled with zeros. Copying at most one byte
        // less than the slot keeps a closing zero, so longer names are cut. The number of slots
        // comes from `names`, the number in the header from nTextures, and the caller has to keep
        // them equal.
        std::memcpy(&out[start], name.c_str(), std::min(name.size(), EMF_TEXTURE_NAME_SIZE - 1));
    }
    return out;
}

// Nine values of 4 bytes make 36 bytes a record. No count is written, so the number of records
// follows from the length of the entry.
std::vector<uint8_t> emfEncodeLiquidsConfig(const std::vector<EMFLiquidRecord>& records) {
    std::vector<uint8_t> out;
    for (const EMFLiquidRecord& r : records) {
        for (float value : {r.fScrollU, r.fScrollV, r.fRippleFrequency, r.fAlphaDepth, r.fRippleAmplitude,
                            r.fBrightnessDepth, r.fWaveSpeed}) {
            putF32(out, value);
        }
        putU32(out, r.nTexture);
        putU32(out, r.nPlasma);
    }
    return out;
}

std::vector<uint8_t> emfEncodeTga(int width, int height, uint32_t argb) {
    EMFPicture picture{static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                       std::vector<uint32_t>(static_cast<size_t>(width) * height, argb)};
    return emfEncodeTgaPicture(picture, 32);
}

// Unlike the builder, this shares vertices between cells: 10 quads a side give 121 vertices and
// 200 faces. The face count has 16 bits, so quads can go up to 181 (65,522 faces) and must be at
// least 1.
EMFSegmentSource emfBuildTerrainSegment(int index, int columns, uint32_t segmentSize, int quads,
                                        const std::function<float(float, float)>& height, int16_t texture,
                                        int16_t detail) {
    EMFSegmentSource source;
    float size = static_cast<float>(segmentSize);
    float x0 = static_cast<float>(index % columns) * size;
    float z0 = static_cast<float>(index / columns) * size;
    int side = quads + 1;
    std::vector<float> heights;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            // All heights are sampled before any vertex is made, because quantising one needs the
            // lowest and highest of them.
            heights.push_back(height(x0 + size * i / quads, z0 + size * j / quads));
        }
    }
    auto [low, high] = std::minmax_element(heights.begin(), heights.end());
    source.header.fMinY = *low;
    // Level ground gets a range of one unit, so the range is never empty.
    source.header.fMaxY = *high > *low ? *high : *low + 1.0f;
    const float step = size / quads;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            float x = x0 + step * i;
            float z = z0 + step * j;
            // The vertex's place across the segment as a fraction, rounded down: with 4 quads, i =
            // 1 gives 16383, and i = quads gives exactly 65535, the segment's far edge. The same
            // numbers serve as texture coordinates.
            uint16_t a = static_cast<uint16_t>(65535 * i / quads);
            uint16_t c = static_cast<uint16_t>(65535 * j / quads);
            source.positions.push_back(
                {a, emfQuantise(heights[j * side + i], source.header.fMinY, source.header.fMaxY), c});
            // The slope is the height difference over one unit centred on the vertex. The samples
            // reach past the segment's edge, so neighbouring segments get the same normal on their
            // shared border and no seam shows in the light; height therefore has to accept points
            // half a unit off the map.
            float dx = (height(x + 0.5f, z) - height(x - 0.5f, z));
            float dz = (height(x, z + 0.5f) - height(x, z - 0.5f));
            float length = std::sqrt(dx * dx + 1.0f + dz * dz);
            // A surface rising by dx and dz per unit has the normal (-dx, 1, -dz). A rise of 1
            // along x gives (-0.707, 0.707, 0), stored as -90, 90, 0.
            source.normals.push_back(
                {emfNormalByte(-dx / length), emfNormalByte(1.0f / length), emfNormalByte(-dz / length)});
            uint8_t shade = static_cast<uint8_t>(160 + (i * 7 + j * 13) % 64);
            source.colours.push_back({shade, shade, static_cast<uint8_t>(shade - 20)});
            source.uvSets[0].coordinates.push_back({a, c});
            source.uvSets[1].coordinates.push_back({a, c});
        }
    }
    for (int j = 0; j < quads; ++j) {
        for (int i = 0; i < quads; ++i) {
            // Vertices are numbered row by row. With 4 quads a row has 5, so cell i = 1, j = 2 has
            // the corners 11, 12, 16 and 17.
            uint16_t v00 = static_cast<uint16_t>(j * side + i);
            uint16_t v10 = static_cast<uint16_t>(v00 + 1);
            uint16_t v01 = static_cast<uint16_t>(v00 + side);
            uint16_t v11 = static_cast<uint16_t>(v01 + 1);
            // Both faces wind so that they point up and meet along the diagonal from v00 to v11.
            for (const std::array<uint16_t, 3>& corners :
                 {std::array<uint16_t, 3>{v00, v01, v11}, std::array<uint16_t, 3>{v00, v11, v10}}) {
                EMFFace face{};
                face.dwFlags = EMF_FACE_SOLID;
                for (int k = 0; k < 3; ++k) {
                    // Every list has one entry per vertex in the same order, so one index fits
                    // them all. The second set is filled even when it goes unused; putFace then
                    // leaves it out.
                    face.wPosition[k] = face.wNormal[k] = face.wColour[k] = face.wUV[0][k] = face.wUV[1][k] =
                        corners[k];
                }
                source.faces.push_back(face);
            }
        }
    }
    uint16_t faces = static_cast<uint16_t>(source.faces.size());
    source.batches.push_back(
        EMFBatch{EMF_BATCH_WRAP_FIRST | EMF_BATCH_WRAP_SECOND, texture, detail, 0, faces});
    source.header.nIndex = static_cast<uint32_t>(index);
    if (detail == -1) {
        source.header.dwFlags = 1;
        // The header takes the set's size from this list, so it has to be emptied to agree with a
        // single set.
        source.uvSets[1].coordinates.clear();
    } else {
        // The detail texture repeats four times across the segment.
        source.header.dwFlags = 2;
        source.uvSets[1].maxU = 4.0f;
        source.uvSets[1].maxV = 4.0f;
    }
    source.SetFaceKinds(faces, 0, 0, 0);
    source.SetBatchKinds(1, 0, 0, 0);
    return source;
}

// The first nine names repeat the textureNames of emfGenerateMap and have to stay spelled alike.
// The last two are not in that table, so no batch can refer to them by number.
std::vector<std::pair<std::string, std::vector<uint8_t>>> emfMapPictures() {
    return {
        {"terrain\\grass", emfEncodeTgaPicture(emfGroundPicture(EMFGround::Grass, 256), 32)},
        {"terrain\\rock", emfEncodeDxt1Dds(emfGroundPicture(EMFGround::Rock, 256))},
        {"terrain\\sand", emfEncodeTgaPicture(emfGroundPicture(EMFGround::Sand, 128), 24)},
        // Read with no filter at the water size: it must be exactly 128 x 128.
        {"terrain\\water", emfEncodeTgaPicture(emfWaterPicture(128), 24)},
        {"terrain\\fence", emfEncodeTgaPicture(emfFencePicture(), 32)},
        {"terrain\\glass", emfEncodeTgaPicture(emfGlassPicture(), 32)},
        {"terrain\\lava", emfEncodeTgaPicture(emfGroundPicture(EMFGround::Lava, 128), 24)},
        {"terrain\\moss", emfEncodeTgaPicture(emfGroundPicture(EMFGround::Moss, 128), 24)},
        {"terrain\\detail", emfEncodeTgaPicture(emfDetailPicture(128), 24)},
        {"util_textures\\fogmap", emfEncodeTga(16, 16, 0xFF808080)},
        {"hospital_128x128_32", emfEncodeTgaPicture(emfBoardPicture(), 32)},
    };
}

// The entry lists hold pointers into `files` and to the local header and config, all of which
// outlive the writing. The archives are written one after another and the first failure stops the
// rest; those already written are not removed.
bool emfWriteMap(const std::string& basePath, const EMFMapFiles& files) {
    std::vector<uint8_t> main = emfEncodeMapHeader(files.header, files.textureNames);
    std::vector<std::pair<std::string, const std::vector<uint8_t>*>> mapEntries{{".main.", &main}};
    std::vector<std::string> segmentNames;
    for (size_t n = 0; n < files.segments.size(); ++n) {
        // The number in the name is the segment's place in the list, without leading zeros. It has
        // to equal the index in the segment's own header, which holds because emfGenerateMap adds
        // the segments in order.
        mapEntries.emplace_back("segment" + std::to_string(n), &files.segments[n]);
    }
    std::vector<std::pair<std::string, const std::vector<uint8_t>*>> textureEntries;
    for (const auto& [name, bytes] : files.textures) {
        textureEntries.emplace_back(name, &bytes);
    }
    std::vector<uint8_t> config = emfEncodeLiquidsConfig(files.liquids);
    std::vector<std::pair<std::string, const std::vector<uint8_t>*>> liquidEntries{{"config", &config}};
    for (size_t p = 0; p < files.plasmaImages.size(); ++p) {
        liquidEntries.emplace_back("plasma" + std::to_string(p), &files.plasmaImages[p]);
    }
    return writeArchive(pathWithExtension(basePath, ".gm"), mapEntries) &&
           writeArchive(pathWithExtension(basePath, ".gt"), textureEntries) &&
           writeArchive(pathWithExtension(basePath, ".gl"), liquidEntries);
}

namespace {

// The values are the texture numbers stored in the batches, so their order has to match
// textureNames in emfGenerateMap. The first three are also the plain grounds chosen there by n %
// 3.
enum GeneratedTexture : int16_t { kGrass, kRock, kSand, kWater, kFence, kGlass, kLava, kMoss, kDetail };

// Face flags of the hazards and liquids.
constexpr uint32_t kLethalBit = 0x80000000u;
constexpr uint32_t kWaterBit = 0x20000000u;
constexpr uint32_t kHeat1 = 0x10000000u;
constexpr uint32_t kHeat3 = 0x04000000u;
constexpr uint32_t kGas2 = 0x01000000u;

float hills(float x, float z) {
    // Stays between 28 and 52. One full wave takes about 483 units along x and 370 along z. It
    // works on world coordinates, so segments meet without steps at their borders.
    return 40.0f + 12.0f * std::sin(x * 0.013f) * std::cos(z * 0.017f);
}

// Points on the border count as inside, which matters for grid corners that fall exactly on a
// rectangle's edge.
bool inside(float x, float z, float x0, float z0, float x1, float z1) {
    return x >= x0 && x <= x1 && z >= z0 && z <= z1;
}

// The lowest ground on the border of a rectangle, sampled every unit.
float lowestOnBorder(float x0, float z0, float x1, float z1) {
    float lowest = hills(x0, z0);
    // One step is one unit along the longer side and less along the shorter: a rectangle of 15 by
    // 10 moves 1 and 0.67 units a step. Opposite sides are sampled together. The longer side must
    // be greater than 0.
    for (float t = 0.0f; t <= 1.0f; t += 1.0f / std::max(x1 - x0, z1 - z0)) {
        const float x = x0 + t * (x1 - x0);
        const float z = z0 + t * (z1 - z0);
        lowest = std::min({lowest, hills(x, z0), hills(x, z1), hills(x0, z), hills(x1, z)});
    }
    return lowest;
}

// A lake of two by two segments from (x0, z0): its bed falls from the surrounding ground at its border
// to 3 units under the water in its middle, so that its shores are shallow; the water lies just under
// the lowest ground of the border, solid and marked as water.
float lakeWater(float x0, float z0) {
    // Depends on the lake's corner alone, so the four segments of a lake arrive at the same level.
    return lowestOnBorder(x0, z0, x0 + 100.0f, z0 + 100.0f) - 0.5f;
}

// The lake's bed at (x, z) for the lake from (x0, z0) whose water lies at that height.
float lakeBed(float x, float z, float x0, float z0, float water) {
    // Distance to the nearest side of the lake; it is negative outside, where the clamp below
    // leaves the plain hills.
    const float inward = std::min({x - x0, x0 + 100.0f - x, z - z0, z0 + 100.0f - z});
    const float t = std::clamp(inward / 20.0f, 0.0f, 1.0f);
    // Eases in and out over the first 20 units, so the bed has no kink at the border or at the
    // bottom. With hills at 40 and water at 38, a point 10 units in has t = 0.5 and bowl = 0.5,
    // and the bed lies at 40 - 5 * 0.5 = 37.5. On the border bowl is 0, so the bed joins the
    // ground next to the lake exactly.
    const float bowl = t * t * (3.0f - 2.0f * t);
    return hills(x, z) + (water - 3.0f - hills(x, z)) * bowl;
}

// Called once for each of the lake's four segments. x0 and z0 are the corner of the lake, while
// the builder's origin is that of the segment; mixing them up would give every segment a bowl of
// its own.
void buildLake(float x0, float z0, int quads, EMFSegmentBuilder& builder) {
    const float water = lakeWater(x0, z0);
    builder.BeginBatch(EMFFaceKind::Opaque, kSand, -1, EMF_BATCH_WRAP_FIRST);
    builder.HeightField(quads, [=](float x, float z) { return lakeBed(x, z, x0, z0, water); });
    builder.BeginBatch(EMFFaceKind::Liquid, kWater, -1, EMF_BATCH_WRAP_FIRST);
    // The sheet spans the whole segment. On the lake's border the ground is at least 0.5 higher
    // and hides it, so the shoreline appears where the bed crosses the water level.
    builder.Floor(builder.OriginX(), builder.OriginZ(), builder.OriginX() + 50.0f, builder.OriginZ() + 50.0f,
                  water, EMF_FACE_SOLID | kWaterBit);
}

// A lava pit, its rim hot to the feet, a patch of gas by the lake and a poison pool.
void buildHazards(int quads, EMFSegmentBuilder& builder) {
    // The rectangles below are x0, z0, x1, z1 in world units. Heights are tested at the corners of
    // cells but face flags at their centres, so a cell on an edge can slope into the pit and still
    // carry the flags of the ground outside.
    const float x0 = builder.OriginX();
    const float z0 = builder.OriginZ();
    const float pit[4] = {x0 + 15.0f, z0 + 10.0f, x0 + 30.0f, z0 + 25.0f};
    const float gas[4] = {x0 + 5.0f, z0 + 35.0f, x0 + 20.0f, z0 + 48.0f};
    const float pool[4] = {x0 + 38.0f, z0 + 38.0f, x0 + 44.0f, z0 + 44.0f};
    // Taken from the lowest point of the rim, so the surface lies below the ground all along the
    // pit's edge.
    const float lava = lowestOnBorder(pit[0], pit[1], pit[2], pit[3]) - 0.3f;
    const float poison = lowestOnBorder(pool[0], pool[1], pool[2], pool[3]) - 0.3f;
    auto ground = [=](float x, float z) {
        if (inside(x, z, pit[0], pit[1], pit[2], pit[3])) {
            return lava - 1.5f;
        }
        return inside(x, z, pool[0], pool[1], pool[2], pool[3]) ? poison - 1.0f : hills(x, z);
    };
    auto inGas = [=](float x, float z) { return inside(x, z, gas[0], gas[1], gas[2], gas[3]); };
    builder.BeginBatch(EMFFaceKind::Opaque, kGrass, -1, EMF_BATCH_WRAP_FIRST);
    // The order of the tests matters: gas cells return 0 and are left for the moss batch, and the
    // pit is tested before its rim because the rim's rectangle includes it.
    builder.HeightField(quads, ground, [=](float x, float z) {
        if (inGas(x, z)) {
            return 0u;
        }
        if (inside(x, z, pit[0], pit[1], pit[2], pit[3])) {
            return EMF_FACE_SOLID | kHeat3;
        }
        return inside(x, z, pit[0] - 5.0f, pit[1] - 5.0f, pit[2] + 5.0f, pit[3] + 5.0f)
                   ? EMF_FACE_SOLID | kHeat1
                   : EMF_FACE_SOLID;
    });
    // Draws exactly the cells that the grass batch left out. Both calls use the same ground
    // function, so the edges of the two batches fit together.
    builder.BeginBatch(EMFFaceKind::Opaque, kMoss, -1, EMF_BATCH_WRAP_FIRST);
    builder.HeightField(quads, ground,
                        [=](float x, float z) { return inGas(x, z) ? EMF_FACE_SOLID | kGas2 : 0u; });
    // The pool's surface: deadly, its gas rising as the ambient poison.
    builder.Floor(pool[0] - 1.0f, pool[1] - 1.0f, pool[2] + 1.0f, pool[3] + 1.0f, poison,
                  EMF_FACE_SOLID | kLethalBit | kGas2);
    builder.BeginBatch(EMFFaceKind::Opaque, kLava, -1, EMF_BATCH_WRAP_FIRST);
    // Reaches 2.5 units past the pit on each side, out over the ground that slopes down into it.
    builder.Floor(pit[0] - 2.5f, pit[1] - 2.5f, pit[2] + 2.5f, pit[3] + 2.5f, lava,
                  EMF_FACE_SOLID | kLethalBit | kHeat3);
}

// A spring, a fire pit and a poison puddle west of the town, each in a box of its own, within reach of
// the ambient water, fire and poison that rise around a player standing at the town's centre. Each is
// sunk into the ground (its bed 1.5 or 1 under its surface, which lies 0.3 under the lowest ground one
// cell around it) with its surface reaching half a cell beyond.
void buildSprings(int quads, EMFSegmentBuilder& builder) {
    const float x0 = builder.OriginX();
    const float z0 = builder.OriginZ();
    // The size of one ground cell. With 10 quads it is 5 units, and the edges of the three
    // rectangles then fall on grid lines.
    const float cell = 50.0f / static_cast<float>(quads);
    const float spring[4] = {x0 + 5.0f, z0 + 10.0f, x0 + 20.0f, z0 + 20.0f};
    const float puddle[4] = {x0 + 5.0f, z0 + 30.0f, x0 + 15.0f, z0 + 40.0f};
    const float pit[4] = {x0 + 30.0f, z0 + 30.0f, x0 + 40.0f, z0 + 40.0f};
    // Samples the ground one cell outside the rectangle, because the corners on the rectangle
    // itself are lowered and the sides slope up to the next grid line.
    const auto surface = [cell](const float r[4]) {
        return lowestOnBorder(r[0] - cell, r[1] - cell, r[2] + cell, r[3] + cell) - 0.3f;
    };
    const float water = surface(spring);
    const float poison = surface(puddle);
    const float lava = surface(pit);
    // The beds are cut from levels computed beforehand, since `surface` looks at the untouched
    // hills and not at this function.
    auto ground = [=](float x, float z) {
        if (inside(x, z, spring[0], spring[1], spring[2], spring[3])) {
            return water - 1.5f;
        }
        if (inside(x, z, puddle[0], puddle[1], puddle[2], puddle[3])) {
            return poison - 1.0f;
        }
        return inside(x, z, pit[0], pit[1], pit[2], pit[3]) ? lava - 1.0f : hills(x, z);
    };
    const float reach = 0.5f * cell;
    // Rock with its detail, as on the plain rock segments.
    builder.SetUVSets(2);
    builder.BeginBatch(EMFFaceKind::Opaque, kRock, kDetail, EMF_BATCH_WRAP_FIRST);
    builder.HeightField(quads, ground);
    builder.BeginBatch(EMFFaceKind::Liquid, kWater, -1, EMF_BATCH_WRAP_FIRST);
    builder.Floor(spring[0] - reach, spring[1] - reach, spring[2] + reach, spring[3] + reach, water,
                  EMF_FACE_SOLID | kWaterBit);
    builder.BeginBatch(EMFFaceKind::Opaque, kMoss, -1, EMF_BATCH_WRAP_FIRST);
    builder.Floor(puddle[0] - reach, puddle[1] - reach, puddle[2] + reach, puddle[3] + reach, poison,
                  EMF_FACE_SOLID | kLethalBit | kGas2);
    builder.BeginBatch(EMFFaceKind::Opaque, kLava, -1, EMF_BATCH_WRAP_FIRST);
    builder.Floor(pit[0] - reach, pit[1] - reach, pit[2] + reach, pit[3] + reach, lava,
                  EMF_FACE_SOLID | kLethalBit | kHeat3);
}

// A walled stone courtyard on a levelled plaza with a gate in the south, a walled stair of six steps of
// 0.3 and a ramp up to a walled platform in the north-east, and a bridge from the platform west over the
// plaza.
void buildCourtyard(int quads, EMFSegmentBuilder& builder) {
    const float x0 = builder.OriginX();
    const float z0 = builder.OriginZ();
    constexpr float kPlaza = 39.0f;
    // Seven rises of 0.3: six steps and the last riser.
    constexpr float kPlatform = kPlaza + 2.1f;
    builder.BeginBatch(EMFFaceKind::Opaque, kGrass, -1, EMF_BATCH_WRAP_FIRST);
    builder.HeightField(quads, [=](float x, float z) {
        // Lies 0.05 under the stone floor, because two faces at the same height would flicker
        // through each other.
        return inside(x, z, x0 + 5.0f, z0 + 5.0f, x0 + 45.0f, z0 + 45.0f) ? kPlaza - 0.05f : hills(x, z);
    });
    builder.BeginBatch(EMFFaceKind::Opaque, kRock, -1, EMF_BATCH_WRAP_FIRST);
    builder.Floor(x0 + 5.0f, z0 + 5.0f, x0 + 45.0f, z0 + 45.0f, kPlaza);
    const float bottom = kPlaza - 3.0f;
    const float top = kPlaza + 4.0f;
    // Each wall is built twice with opposite normals, to be seen from inside and outside. The west
    // and south walls have their outer side towards the negative axis, so they take !outer where
    // the others take outer.
    for (bool outer : {true, false}) {
        builder.WallX(x0 + 5.0f, z0 + 5.0f, z0 + 45.0f, bottom, top, !outer);
        builder.WallX(x0 + 45.0f, z0 + 5.0f, z0 + 45.0f, bottom, top, outer);
        builder.WallZ(z0 + 45.0f, x0 + 5.0f, x0 + 45.0f, bottom, top, outer);
        // The south wall comes in two pieces; the gap from 20 to 28 is the gate.
        builder.WallZ(z0 + 5.0f, x0 + 5.0f, x0 + 20.0f, bottom, top, !outer);
        builder.WallZ(z0 + 5.0f, x0 + 28.0f, x0 + 45.0f, bottom, top, !outer);
    }
    // The stair: each step 0.8 deep and 0.3 high with its riser, the last riser up to the platform.
    for (int step = 1; step <= 6; ++step) {
        // Step 1 starts at 27.2 with its top at 39.3, step 6 at 31.2 with its top at 40.8. It ends
        // at 32, where the last riser goes up to the platform at 41.1.
        const float z = z0 + 27.2f + 0.8f * static_cast<float>(step - 1);
        const float height = kPlaza + 0.3f * static_cast<float>(step);
        // The riser faces south, towards someone climbing the stair.
        builder.WallZ(z, x0 + 36.0f, x0 + 42.0f, height - 0.3f, height, false);
        builder.Floor(x0 + 36.0f, z, x0 + 42.0f, z + 0.8f, height);
    }
    builder.WallZ(z0 + 32.0f, x0 + 36.0f, x0 + 42.0f, kPlatform - 0.3f, kPlatform, false);
    // Side walls of the stair, again with both faces, standing at the platform's full height along
    // all the steps.
    for (bool outer : {true, false}) {
        builder.WallX(x0 + 36.0f, z0 + 27.2f, z0 + 32.0f, kPlaza, kPlatform, !outer);
        builder.WallX(x0 + 42.0f, z0 + 27.2f, z0 + 32.0f, kPlaza, kPlatform, outer);
    }
    builder.Floor(x0 + 32.0f, z0 + 32.0f, x0 + 45.0f, z0 + 45.0f, kPlatform);
    // The platform's sides, and the ramp down its west side with its own sides.
    builder.WallZ(z0 + 32.0f, x0 + 32.0f, x0 + 36.0f, kPlaza, kPlatform, false);
    // The south side leaves out 36 to 42, where the stair arrives, and the west side 38 to 44,
    // where the ramp does. North and east need no sides, as the platform ends at the courtyard
    // walls there.
    builder.WallZ(z0 + 32.0f, x0 + 42.0f, x0 + 45.0f, kPlaza, kPlatform, false);
    builder.WallX(x0 + 32.0f, z0 + 32.0f, z0 + 38.0f, kPlaza, kPlatform, false);
    builder.WallX(x0 + 32.0f, z0 + 44.0f, z0 + 45.0f, kPlaza, kPlatform, false);
    // Climbs 2.1 units over a length of 10.
    builder.RampX(x0 + 22.0f, z0 + 38.0f, x0 + 32.0f, z0 + 44.0f, kPlaza, kPlatform);
    for (float z : {z0 + 38.0f, z0 + 44.0f}) {
        const EMFVec3 low{x0 + 22.0f, kPlaza, z};
        const EMFVec3 high{x0 + 32.0f, kPlatform, z};
        const EMFVec3 foot{x0 + 32.0f, kPlaza, z};
        // The triangle under the ramp is added in both windings, so that it shows from either
        // side.
        builder.AddTriangle(low, high, foot);
        builder.AddTriangle(low, foot, high);
    }
    // The bridge: from the platform west over the plaza, at platform height.
    builder.Floor(x0 + 10.0f, z0 + 32.0f, x0 + 32.0f, z0 + 36.0f, kPlatform);
}

// The segment's ground with the feature that the map's plan puts there, or false for plain ground.
bool buildFeature(int column, int row, int columns, int rows, int quads, EMFSegmentBuilder& builder) {
    // The middle segment; features are placed by their distance from it. On a map of 16 x 16
    // segments both are 8.
    const int cx = columns / 2;
    const int cz = rows / 2;
    const float x0 = builder.OriginX();
    const float z0 = builder.OriginZ();
    // These four segments have to match emfLakeArea: with 16 x 16 they are columns 5 and 6, rows 7
    // and 8, the area from (250, 350) to (350, 450).
    const bool lake = (column == cx - 3 || column == cx - 2) && (row == cz - 1 || row == cz);
    if (lake) {
        float area[4];
        emfLakeArea(columns, rows, area);
        buildLake(area[0], area[1], quads, builder);
        return true;
    }
    if (column == cx - 1 && row == cz - 1) {
        buildHazards(quads, builder);
        return true;
    }
    // West of the town centre at (200, 200) on a map of 16 x 16 segments.
    if (column == cx - 5 && row == cz - 4) {
        // On 16 x 16 segments this is column 3, row 4, with its origin at (150, 200). With 8 or 9
        // columns cx - 5 is negative, so such a map has no springs.
        buildSprings(quads, builder);
        return true;
    }
    if (column == cx - 1 && row == cz + 1) {
        // Ground in a white batch: lit by the light alone, whatever the vertex colours.
        builder.BeginBatch(EMFFaceKind::Opaque, kSand, -1, EMF_BATCH_WRAP_FIRST | EMF_BATCH_WHITE);
        builder.HeightField(quads, hills);
        return true;
    }
    if (column == cx && row == cz + 1) {
        // A translucent fence following the ground, in an alpha batch.
        builder.BeginBatch(EMFFaceKind::Opaque, kGrass, -1, EMF_BATCH_WRAP_FIRST);
        builder.HeightField(quads, hills);
        builder.BeginBatch(EMFFaceKind::Alpha, kFence);
        const float z = z0 + 10.0f;
        // Eight panels of 5 units. Each takes the ground height at both of its ends, so neighbours
        // share an edge. The foot is sunk 0.5 into the ground to hide gaps where the ground dips
        // between the ends.
        for (float x = x0 + 5.0f; x < x0 + 45.0f; x += 5.0f) {
            const float h0 = hills(x, z);
            const float h1 = hills(x + 5.0f, z);
            builder.Panel({x, h0 - 0.5f, z}, {x, h0 + 2.5f, z}, {x + 5.0f, h1 + 2.5f, z},
                          {x + 5.0f, h1 - 0.5f, z});
        }
        return true;
    }
    if (column == cx + 1 && row == cz - 1) {
        buildCourtyard(quads, builder);
        return true;
    }
    if (column == cx + 1 && row == cz) {
        // A few glass panes, drawn back to front with every other depth-sorted face.
        builder.BeginBatch(EMFFaceKind::Opaque, kGrass, -1, EMF_BATCH_WRAP_FIRST);
        builder.HeightField(quads, hills);
        builder.BeginBatch(EMFFaceKind::Sorted, kGlass);
        // Three panes at 15, 25 and 35 along x, each 10 wide and 4 high. The flags of 0 replace
        // the default, so the glass is not marked solid; unlike in HeightField, a 0 here does not
        // leave out the face.
        for (int pane = 0; pane < 3; ++pane) {
            const float x = x0 + 15.0f + 10.0f * static_cast<float>(pane);
            const float h = hills(x, z0 + 25.0f);
            builder.Panel({x, h, z0 + 20.0f}, {x, h + 4.0f, z0 + 20.0f}, {x, h + 4.0f, z0 + 30.0f},
                          {x, h, z0 + 30.0f}, 0);
        }
        return true;
    }
    return false;
}

} // namespace

float emfHillHeight(float x, float z) {
    return hills(x, z);
}

// Of the features, the lake alone is taken into account; pits, springs and the levelled plaza are
// reported as plain hills. The test for 8 x 8 segments has to stay the same as in emfGenerateMap,
// or the reported ground and the built one differ.
float emfGroundHeight(int columns, int rows, float x, float z) {
    float lake[4];
    emfLakeArea(columns, rows, lake);
    const bool features = columns >= 8 && rows >= 8;
    if (features && inside(x, z, lake[0], lake[1], lake[2], lake[3])) {
        // The water level is worked out anew for each call by walking the lake's border, which
        // makes points inside the lake much dearer than others.
        return lakeBed(x, z, lake[0], lake[1], lakeWater(lake[0], lake[1]));
    }
    return hills(x, z);
}

void emfLakeArea(int columns, int rows, float area[4]) {
    // Two by two segments west of the middle.
    area[0] = static_cast<float>((columns / 2 - 3) * 50);
    area[1] = static_cast<float>((rows / 2 - 1) * 50);
    area[2] = area[0] + 100.0f;
    area[3] = area[1] + 100.0f;
}

EMFMapFiles emfGenerateMap(int columns, int rows, int quads) {
    constexpr uint32_t kSegmentSize = 50;
    EMFMapFiles files;
    files.textureNames = {"terrain\\grass", "terrain\\rock",  "terrain\\sand",
                          "terrain\\water", "terrain\\fence", "terrain\\glass",
                          "terrain\\lava",  "terrain\\moss",  "terrain\\detail"};
    files.header.fExtentX = static_cast<float>(columns * kSegmentSize);
    files.header.fExtentY = 512.0f;
    files.header.fExtentZ = static_cast<float>(rows * kSegmentSize);
    files.header.nColumns = columns;
    files.header.nRows = rows;
    files.header.nSegments = static_cast<uint32_t>(columns * rows);
    files.header.nSegmentSize = kSegmentSize;
    // Taken from the table itself, because emfEncodeMapHeader writes one slot per name and the two
    // have to agree.
    files.header.nTextures = static_cast<uint32_t>(files.textureNames.size());
    // The features need room around the map's middle.
    const bool features = columns >= 8 && rows >= 8;
    // n counts along x first, the order that the index of a segment stands for in both builders
    // and in the segment entry names.
    for (int n = 0; n < columns * rows; ++n) {
        EMFSegmentBuilder builder(n, columns, kSegmentSize);
        // When buildFeature returns false it has added nothing, and the unused builder is dropped
        // in favour of plain ground.
        if (features && buildFeature(n % columns, n / columns, columns, rows, quads, builder)) {
            files.segments.push_back(emfEncodeSegment(builder.Build()));
            continue;
        }
        // Rock carries the detail texture.
        const int16_t ground = static_cast<int16_t>(n % 3);
        // Passing a detail texture also gives the segment its second UV set; -1 leaves it with
        // one.
        EMFSegmentSource segment = emfBuildTerrainSegment(n, columns, kSegmentSize, quads, hills, ground,
                                                          ground == kRock ? int16_t{kDetail} : int16_t{-1});
        files.segments.push_back(emfEncodeSegment(segment));
    }
    files.textures = emfMapPictures();
    // The last value is the number of the plasma image, 0 for the one added next, which
    // emfWriteMap stores as plasma0.
    files.liquids.push_back(EMFLiquidRecord{0.01f, 0.005f, 1.0f, 30.0f, 4.0f, 150.0f, 0.4f, kWater, 0});
    files.plasmaImages.push_back(emfEncodeTgaPicture(emfPlasmaPicture(64), 24));
    return files;
}
