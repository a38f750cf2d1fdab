#pragma once
// The boid emitter's effect script: a list of commands from a table of 23 keywords, stored compiled in
// FX files (28 bytes a command) and written and read as text by tools.

#include <cstdint>
#include <string>
#include <vector>

// Keyword numbers.
enum FxScriptKeyword : int32_t {
    FX_SCRIPT_WAIT = 0,
    FX_SCRIPT_ANGLE,
    FX_SCRIPT_DRIVE_STYLE,
    FX_SCRIPT_TARGET,
    FX_SCRIPT_TARGET_STYLE,
    FX_SCRIPT_GEN_ENABLE,
    FX_SCRIPT_GEN_STYLE,
    FX_SCRIPT_GEN_PARAM,
    FX_SCRIPT_PARTICLES_PER_FRAME,
    FX_SCRIPT_FRAMES_PER_PARTICLE,
    FX_SCRIPT_VELOCITY,
    FX_SCRIPT_ACCELERATION,
    FX_SCRIPT_MAX_RANGE,
    FX_SCRIPT_MIN_RANGE,
    FX_SCRIPT_RANGE,
    FX_SCRIPT_FADE,
    FX_SCRIPT_OFF,
    FX_SCRIPT_CLEAN,
    FX_SCRIPT_MAX_LIFE,
    FX_SCRIPT_G_TARGET,
    FX_SCRIPT_KILL_RANGE,
    FX_SCRIPT_KILL_ENABLE,
    FX_SCRIPT_POSITION,
    FX_SCRIPT_KEYWORD_COUNT
};

// One command: integer parameters in value, a single float in a, vectors in a, b, c; GenParam puts its
// integer in value and its float in a, Range its two floats in a and b.
struct FxScriptCommand {
    int32_t value = 0;
    int32_t unused[2] = {0, 0};
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    int32_t keyword = 0;
};

constexpr int FX_SCRIPT_COMMAND_SIZE = 28;

struct FxScriptKeywordInfo {
    const char* name;
    // The parameters' scanf format.
    const char* format;
    // In the Windows-1250 code page; kept with the table, never shown.
    const char* description;
};

// The 23 keywords, then an all-empty row.
extern const FxScriptKeywordInfo g_aFxScriptKeywords[FX_SCRIPT_KEYWORD_COUNT + 1];

class FxScript {
public:
    // Parses the text into the command list: null on success, else the message (the commands read up to
    // the failure stay).
    const char* read();
    // The command list as text, into the buffer when one is given.
    void write(std::string* buffer) const;

    void SetText(const char* text) { m_pszText = text; }

    std::vector<FxScriptCommand> m_Commands;
    // The next command to run.
    size_t m_iCursor = 0;

private:
    const char* m_pszText = nullptr;
    char m_szMessage[256] = {};
};
