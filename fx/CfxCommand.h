#pragma once
// The commands of a compound-effect script: the record (also its 36-byte file form) and the table of
// names and argument formats that the text reader parses.

#include <cstdint>
#include <string>

// Ids that have no name in the table.
constexpr int32_t CFX_END_MARK = 1;
constexpr int32_t CFX_DECLARATION = 40;
// The highest command id.
constexpr int32_t CFX_LAST_COMMAND = 59;

constexpr int CFX_COMMAND_SIZE = 36;
constexpr int CFX_SLOTS = 64;
constexpr int CFX_PARAMETERS = 64;
constexpr int CFX_SOUNDS = 64;
// Longest text of a binary script's command.
constexpr int CFX_MAX_TEXT = 1023;

struct CfxCommand {
    int32_t id = 0;
    // The emitter slot the command works on; -1 none.
    int32_t slot = -1;
    float f[3] = {0.0f, 0.0f, 0.0f};
    int32_t i[3] = {0, 0, 0};
    bool hasText = false;
    std::string text;
};

// How the text reader fills a command's arguments from the rest of its line.
enum class CfxArguments {
    None,     // "%%"
    Floats,   // "%f" forms: f[0..count)
    Integers, // "%i" forms: i[0..count)
    Text,     // "%s": the rest of the line
};

struct CfxCommandInfo {
    int32_t id;
    const char* name;
    CfxArguments arguments;
    int count;
};

// True for a parameter or sound index (0 to 63).
inline bool cfxValidIndex(int32_t index) {
    return index >= 0 && index < CFX_PARAMETERS;
}

// The index a float argument names (truncated), or -1 outside 0 to 63 (NaN included).
inline int32_t cfxFloatIndex(float value) {
    return value >= 0.0f && value < static_cast<float>(CFX_PARAMETERS) ? static_cast<int32_t>(value) : -1;
}

// The named command (case ignored), or null.
const CfxCommandInfo* cfxFindCommand(const char* name);
// The command of the id, or null (ids 1 and 40 have no entry).
const CfxCommandInfo* cfxCommandInfo(int32_t id);
