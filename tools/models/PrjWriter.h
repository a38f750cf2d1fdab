#pragma once
// Writer of creature project files (.prj) for tests, fuzz seeds and the demo data: the 323-byte header
// (magic "prj" and 0x0B), the 275-byte mesh block, the animation records (version 1 of 807 bytes or
// version 2 of 819 bytes), each followed by its sound events (260 bytes) and, in version 2, its effect
// events (12 bytes); the point-body records (version 1 of 91 bytes or version 2 of 95 bytes), each
// followed by its points, ids and link indices; and the effect records (a 264-byte head, then a 280-byte
// emitter block or a 260-byte segment block with 24-byte segments). Every offset field points where its
// data was laid out; the layout tells tests where each block landed.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct PrjSoundEvent {
    std::string name;
    int32_t frame = 0;
};

struct PrjEffectEvent {
    int32_t frame = 0;
    int32_t value = 0;
};

struct PrjAnimation {
    int version = 2;
    int32_t projectValue = 0;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    int32_t id = 0;
    std::string file;
    std::vector<PrjSoundEvent> sounds;
    std::vector<PrjEffectEvent> effects; // version 2 only
};

struct PrjPointBody {
    int version = 1;
    std::string name;
    int32_t boneIndex = -1;
    float threshold = 1.5f;
    int32_t kind = 0;
    int32_t valueA = 0;
    int32_t valueB = 0;
    uint8_t colour[3] = {255, 0, 0};
    std::vector<std::array<float, 3>> points;
    int32_t valueC = 0;
    int32_t valueD = -1;
    int32_t flag = 0; // version 2 only
    std::vector<int32_t> ids;
    std::vector<int32_t> links; // record indices
};

struct PrjEffect {
    std::string name;
    int32_t boneId = -1;
    int32_t kind = 1;
    std::string file;
    float position[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};
    std::vector<std::array<float, 6>> segments; // kind 2: two end points each
};

struct PrjFile {
    bool hasMesh = true;
    std::string meshName;
    float nearDistance = 10.0f;
    float farDistance = 50.0f;
    int32_t lodValue = 0;
    uint8_t lodFlags[6] = {};
    std::string skeleton;
    int32_t blendLength = 300;
    bool animationsPresent = true;
    std::vector<PrjAnimation> animations;
    bool bodiesPresent = true;
    std::vector<PrjPointBody> bodies;
    bool effectsPresent = true;
    std::vector<PrjEffect> effects;
};

struct PrjLayout {
    size_t meshBlock = 0;
    std::vector<size_t> animations; // each record
    std::vector<size_t> bodies;
    std::vector<size_t> effects;
    size_t end = 0;
};

// Header and record offsets of the format.
constexpr size_t kPrjHeaderSize = 323;
constexpr size_t kPrjMeshBlockSize = 275;
constexpr size_t kPrjAnimationV1Size = 807;
constexpr size_t kPrjAnimationV2Size = 819;
constexpr size_t kPrjSoundEventSize = 260;
constexpr size_t kPrjEffectEventSize = 12;
constexpr size_t kPrjBodyV1Size = 91;
constexpr size_t kPrjBodyV2Size = 95;
constexpr size_t kPrjEffectHeadSize = 264;
constexpr size_t kPrjEmitterBlockSize = 280;
constexpr size_t kPrjSegmentBlockSize = 260;
constexpr size_t kPrjSegmentSize = 24;

std::vector<uint8_t> encodePrjFile(const PrjFile& file, PrjLayout* layout = nullptr);
