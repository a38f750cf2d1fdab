#pragma once
// Our writers of the server's character and model records, each whole from its type byte: the character
// list (93), the player record (94), the own character (95), the position message (111) and the
// appearance record (120, with its model id); and a reader of the new-character record the client sends,
// for the tests, the probe and the test server.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace character {

using Appearance = std::array<uint8_t, 10>;

// A thing entry: the condition in 1/8192 steps (8192 is condition 1.0).
struct ThingEntry {
    uint16_t presetId;
    int32_t id;
    uint16_t condition;
};

struct OwnCharacter {
    std::array<float, 3> position{};
    int8_t type = 0;
    int32_t credits = 0;
    std::vector<ThingEntry> worn;
    std::vector<ThingEntry> backpack;
    std::optional<int32_t> wornCount; // the counts announced, when they differ from the entries that follow
    std::optional<int32_t> backpackCount;
};
std::vector<uint8_t> ownCharacter(const OwnCharacter& record); // 95

struct SkillEntry {
    int32_t index;
    float level;
    int32_t points;
    int32_t left;
};

struct PlayerInfo {
    std::array<float, 3> position{};
    int32_t id = 0;
    int8_t weather = 0;
    int8_t second = 0;
    int8_t minute = 0;
    int8_t hour = 0;
    int32_t fame = 0;
    int32_t experienceTotal = 0;
    int32_t experienceLeft = 0;
    uint16_t kills[2] = {};
    uint16_t deaths[2] = {};      // written second first, as the record has them
    std::array<float, 8> bases{}; // the level and STR to CHA
    int8_t type = 0;
    std::array<float, 7> bonuses{};
    std::array<int16_t, 7> weightBonuses{};
    std::array<int16_t, 7> weightBases{};
    std::array<int32_t, 7> gained{};
    std::array<int32_t, 7> left{};
    int32_t idAgain = 0;
    std::vector<SkillEntry> skills;
    std::optional<int8_t> skillCount;
    std::string name;  // the field is filled up to 16 bytes, without a terminator when full
    std::string title; // up to 32 bytes likewise
    std::array<uint8_t, 3> pools{100, 100, 100}; // percent
    Appearance appearance{};
};
std::vector<uint8_t> playerInfo(const PlayerInfo& record); // 94

struct Slot {
    int32_t id = 0;
    std::string name; // up to 16 bytes, without a terminator when full
    int32_t value = 0;
};
std::vector<uint8_t> characterList(const std::array<float, 3>& start, const std::array<Slot, 3>& slots); // 93

std::vector<uint8_t> position(float x, float y, float z); // 111

struct HeldRecord {
    uint16_t meshId = 0;
    uint16_t values[2] = {};
};

struct ModelAppearance {
    int32_t modelId = 0;
    int8_t type = 0;
    // A creature (type 16 and up).
    uint8_t presetId = 0;
    float scale = 1.0f;
    // A player race.
    std::array<HeldRecord, 3> held{};             // hand 11, hand 10, two-handed
    std::vector<std::array<uint16_t, 3>> effects; // effect id, two values
    std::optional<int8_t> effectCount;
    Appearance appearance{};
    uint16_t level = 0;
    uint16_t runSpeed = 0;
    uint8_t loadPercent = 100;
};
std::vector<uint8_t> appearance(const ModelAppearance& record); // 120

// The longest new-character record: both free texts of 255 bytes.
constexpr size_t kNewCharacterMaxBytes = 131 + 2 * 255;
struct NewCharacter {
    uint32_t modelId = 0;
    uint8_t type = 0;
    uint32_t random = 0;
    float scale = 0.0f;
    std::string name;
    std::string title;
    std::string firstText;
    std::string secondText;
    std::array<float, 7> bonuses{};
    std::array<float, 7> weightBonuses{};
    Appearance appearance{};
};
// False when the bytes do not hold exactly one record (131 + a + b bytes, texts terminated).
bool readNewCharacter(const std::vector<uint8_t>& bytes, NewCharacter& out);

} // namespace character
