#pragma once
// Writer of bns skeleton and animation files for tests, fixtures and the demo data. A file is
// described node by node (name, parent, children, bind pose, matrices, keys in floats) and encoded
// into the little-endian layout: 12-byte header, 99-byte animation records, then per node the 306-byte
// record, the child indices, the 8-byte track header and the position and rotation keys.

#include <cstdint>
#include <string>
#include <vector>

struct BnsPositionKey {
    int16_t frame;
    float x, y, z;
};

struct BnsRotationKey {
    int16_t frame;
    float x, y, z, w;
};

struct BnsNode {
    std::string name;
    // Written as given; completeBnsFile fills it from the parent when empty.
    std::string parentName;
    int32_t parent = -1;
    std::vector<int32_t> children;
    float offset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float bindWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float bindPosition[3] = {0, 0, 0};
    float bindRotation[4] = {0, 0, 0, 1};
    float bindScale[3] = {1, 1, 1};
    std::vector<BnsPositionKey> positionKeys;
    std::vector<BnsRotationKey> rotationKeys;
};

struct BnsAnimationRecord {
    int16_t first = 0;
    std::string name;
    int32_t frameCount = 0;
    int32_t framesPerSecond = 30;
};

struct BnsFile {
    std::vector<BnsAnimationRecord> records; // the reader takes 0 or 1
    std::vector<BnsNode> nodes;
};

// A value in 16-bit sign-magnitude with the given units per 1 (1024 for positions, 2048 for rotation
// components), rounded to the nearest step and saturated at the largest magnitude.
uint16_t encodeBnsValue(float value, float unitsPerOne);

// Child lists from the parent indices, parent names, and the bind world matrices (rotation, then
// translation, times the parent's) with their inverses as offset matrices.
void completeBnsFile(BnsFile& file);

std::vector<uint8_t> encodeBnsFile(const BnsFile& file);
bool saveBnsFile(const BnsFile& file, const char* path);

// Sample files: a chain of bones along x, each one unit from its parent, turning about z over the
// animation; and a small branching tree with weapon and effect bones.
BnsFile makeBnsChain(int bones, int frameCount, int keyStep);
BnsFile makeBnsTree();
