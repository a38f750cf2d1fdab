#pragma once
// Our writers of the server's structure, shop and tavern messages, each whole: the type byte, four
// bytes the client does not read, then the body: the sector contents (108) with its structure records,
// the answer to entering a structure (73) and the tavern's answers (86 to 92).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace structure {

constexpr size_t kBodyOffset = 5;

struct Record {
    int32_t id = 0;
    int32_t type = 0;
    int32_t icon = 0;
    int32_t texture1 = 0;
    int32_t texture2 = 0; // a texture record whose name begins "holo_"
    std::string name;     // keeps 31 characters
};

struct Assignment {
    int32_t ball;
    int32_t structure;
};

using Cash = std::array<int32_t, 3>;

// The 52-byte structure record.
std::vector<uint8_t> record(const Record& structure);
// 108: column, row, the structure records and the ball assignments.
std::vector<uint8_t> sectorContents(uint16_t column, uint16_t row, const std::vector<Record>& structures,
                                    const std::vector<Assignment>& assignments);

// A description field: uint16 length, then the bytes. The length is the text's with its terminator,
// or `length` when given (the bytes then follow the text, cut or padded with zeros).
void appendDescription(std::vector<uint8_t>& out, const std::string& text, int length = -1);

// 73: the result; with result 0 the shop name and description.
std::vector<uint8_t> enterAnswer(uint8_t result, const std::string& name = "",
                                 const std::string& description = "", int descriptionLength = -1);

// The tavern's offer of packet 89.
struct Offer {
    std::string name;
    std::string description;
    int descriptionLength = -1;
    uint8_t rented = 0;
    uint8_t roomMask = 0;
    std::array<int32_t, 7> prices{};
    int8_t hasQuality = 0;
    uint8_t quality = 0;
};

std::vector<uint8_t> tavernInsertAnswer(uint8_t result, const Offer& offer = {});                     // 89
std::vector<uint8_t> tavernReserveAnswer(uint8_t result, uint8_t quality = 0, const Cash& cash = {}); // 88
std::vector<uint8_t> tavernUpgradeAnswer(uint8_t result, const Cash& cash = {}, uint8_t quality = 0); // 90
std::vector<uint8_t> tavernGetAnswer(uint8_t result);                                                 // 91
std::vector<uint8_t> tavernPutAnswer(uint8_t result);                                                 // 92
std::vector<uint8_t> tavernClearAnswer(uint8_t result);                                               // 87

// One thing of the tavern's contents.
struct StoredThing {
    int32_t id;
    int32_t presetId;
    float condition;
};
// 86: the contents of one goods list; count overrides the number announced.
std::vector<uint8_t> tavernContents(uint8_t quality, uint8_t list, uint16_t continuation,
                                    const std::vector<StoredThing>& things, int count = -1);

} // namespace structure
