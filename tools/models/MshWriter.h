#pragma once
// Writer of .msh model files for tests, fuzz seeds and the demo data. A model is described part by part
// (geometry in floats, faces with corner indices, slot bit, material and injury flag, matrices, an
// animation record, optional key tracks, skin groups), with its materials, texture table, effect records
// and point lists, and encoded into the little-endian layout: the 34-byte header, the 650-byte part
// records, every part's arrays, then the material table, the texture table, the effect records with their
// data, the point-list records and their points. Either magic: the older one stores texture coordinates
// as 16-bit sign-magnitude pairs.

#include "tools/bns/BnsWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct MshFace {
    std::array<int16_t, 3> colour{};
    std::array<int16_t, 3> vertex{};
    std::array<int16_t, 3> texCoord{};
    std::array<int16_t, 3> normal{};
    std::array<int16_t, 3> injuryCoord{};
    uint8_t injuryMapped = 0;
    uint32_t slotMask = 0; // bit 10 + s for body slot s
    int16_t material = 0;
};

struct MshThirdKey {
    int16_t frame = 0;
    uint8_t values[3] = {1, 1, 1};
};

struct MshPart {
    std::string name;
    std::string parentName;
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> colours; // red, green, blue from 0 to 1
    std::vector<std::array<float, 2>> texCoords;
    std::array<std::vector<std::array<float, 2>>, 22> injuryCoords; // per body slot
    std::vector<std::array<float, 3>> normals;                      // written as bytes x 128
    std::vector<MshFace> faces;
    // The box in the part's own space; computed from the positions when not given.
    bool hasBox = false;
    std::array<float, 3> boxMin{};
    std::array<float, 3> boxMax{};
    float partMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float bindPosition[3] = {0, 0, 0};
    float bindRotation[4] = {0, 0, 0, 1};
    float bindScale[3] = {1, 1, 1};
    float bindWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    BnsAnimationRecord animation;
    bool hasTracks = false;
    std::vector<BnsPositionKey> positionKeys;
    std::vector<BnsRotationKey> rotationKeys;
    std::vector<MshThirdKey> thirdKeys;
    // One group per skeleton bone: (vertex number, weight) entries.
    std::vector<std::vector<std::pair<int32_t, float>>> skinGroups;
};

struct MshMaterial {
    int16_t number = 0;
    int16_t firstTexture = 0;
    int16_t secondTexture = 0;
    int32_t value = 0;
    uint8_t flag = 0;
    uint8_t hasFirst = 1;
    uint8_t hasSecond = 0;
};

struct MshTexture {
    std::string name;
    int16_t id = 0;
};

struct MshEffect {
    std::string presetName;
    std::string name;
    std::string boneName;
    int32_t kind = 1;
    int32_t value = 0;
    int32_t boneKind = 0;
    float position[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};
    std::vector<std::array<float, 6>> segments; // kind 2: two end points each
};

struct MshPointList {
    bool longForm = false; // the 95-byte record (version 11) with the flag byte
    std::string name;
    int32_t boneIndex = -1;
    float threshold = 1.5f;
    int32_t kind = 0;
    int32_t valueA = 0;
    int32_t valueB = 0;
    uint8_t colour[3] = {0, 255, 255};
    std::vector<std::array<float, 3>> points;
    int32_t valueC = -1;
    int32_t valueD = -1;
    uint8_t flag = 0;
};

struct MshFile {
    bool oldMagic = false;
    std::vector<MshPart> parts;
    std::vector<MshMaterial> materials;
    std::vector<MshTexture> textures;
    std::vector<MshEffect> effects;
    std::vector<MshPointList> pointLists;
};

// Where the blocks landed, for tests that damage a file on purpose.
struct MshLayout {
    struct Part {
        size_t record = 0;
        size_t positions = 0;
        size_t colours = 0;
        size_t texCoords = 0;
        std::array<size_t, 22> injuryCoords{};
        size_t normals = 0;
        size_t faces = 0;
        size_t skinGroups = 0;
        size_t positionKeys = 0;
    };
    std::vector<Part> parts;
    size_t materials = 0;
    size_t textures = 0;
    size_t effects = 0;
    std::vector<size_t> effectRecords;
    size_t pointLists = 0;
    std::vector<size_t> pointListRecords;
    std::vector<size_t> points;
};

// Record sizes and offsets of the layout.
constexpr size_t kMshHeaderSize = 34;
constexpr size_t kMshPartRecordSize = 650;
constexpr size_t kMshFaceSize = 37;

std::vector<uint8_t> encodeMshFile(const MshFile& file, MshLayout* layout = nullptr);
bool saveMshFile(const MshFile& file, const char* path);

// The slot bit of a face in body slot s.
inline uint32_t mshSlotBit(int slot) {
    return 1u << (10 + slot);
}

// Appends a box from lo to hi to a part (8 vertices, 12 faces, its own 4 texture pairs and 6 normals,
// colour 0, made white when the part has none) on the material, its faces in the body slot (-1: none; a
// slot gets 4 injury coordinate pairs when it has none). Returns the box's first vertex.
int appendMshBox(MshPart& part, const std::array<float, 3>& lo, const std::array<float, 3>& hi,
                 int16_t material, int slot);

// A unit cube part (8 vertices, 12 faces, one colour, four texture pairs, six normals) on material 0,
// its faces spread over the given body slots (none: no slot); a small sample for tests and seeds.
MshPart makeMshCube(const std::string& name, float size, const std::vector<int>& slots = {});
// A model of the given parts with one material per distinct face material and a texture per material.
MshFile makeMshModel(std::vector<MshPart> parts, int materials);
