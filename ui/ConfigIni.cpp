#include "ui/ConfigIni.h"

#include "engine/D3DWrapper.h"
#include "engine/Frame.h"
#include "engine/GameDirectory.h"
#include "engine/InputStep.h"
#include "engine/Log.h"
#include "engine/MainWindow.h"
#include "platform/sys/SysPath.h"
#include "sound/SoundSettings.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// The video options page's names of the five detail levels.
constexpr const char* kDetailLevelNames[] = {"VeryLow", "Low", "Medium", "High", "Very High"};

constexpr void copyName(char (&to)[32], const char* from) {
    for (int i = 0; i < 31 && from[i] != '\0'; ++i) {
        to[i] = from[i];
    }
}

// A detail option: five value buttons with the level names, 0 to 4, default 4.
constexpr GfxOption detailOption(const char* label) {
    GfxOption option{};
    copyName(option.label, label);
    option.buttonCount = static_cast<int32_t>(std::size(kDetailLevelNames));
    for (int i = 0; i < option.buttonCount; ++i) {
        copyName(option.valueNames[i], kDetailLevelNames[i]);
    }
    option.defaultValue = 4;
    option.upper = 4;
    return option;
}

} // namespace

GfxOption g_aGfxOptions[GFX_OPTION_COUNT] = {
    // Four resolutions and the colour depth, captioned by the page from the adapter's modes.
    {"Game resolution", 5, {}, 0, 0, 0, 0},
    detailOption("FX details"),
    detailOption("Procedural level"),
    detailOption("Weather"),
    detailOption("Terrain details"),
    detailOption("Creature quality"),
    {"Panel colors", 2, {"Prev", "Next"}, 0, 0, 0, 8},
    // A slider; no control on the page.
    {"Gamma", 0, {}, 0, 0, -100, 100},
    {"Texel", 0, {}, 0, 0, -100, 100},
};

const KeyBindingGroup g_aDefaultKeyBindings[KEY_GROUP_COUNT] = {
    {"Movement",
     8,
     {{"Walk forward", 38},
      {"Walk backward", 40},
      {"Step left", 37},
      {"Step right", 39},
      {"Strafe", 17},
      {"Run", 16},
      {"Auto run", 20},
      {"Jump", 32}}},
    {"Interface",
     10,
     {{"Gear", 69},
      {"Inventory", 73},
      {"Computer", 67},
      {"SkillList 1", 49},
      {"SkillList 2", 50},
      {"SkillList 3", 51},
      {"Nearest Target", 65},
      {"Next Target", 88},
      {"Prev Target", 90},
      {"Battle Mode", 66}}},
    {"Camera",
     9,
     {{"Camera view 1", 97},
      {"Camera view 2", 98},
      {"Camera view 3", 99},
      {"Camera view 4", 100},
      {"Camera view 5", 101},
      {"Camera view 6", 102},
      {"Camera view 7", 103},
      {"Camera view 8", 104},
      {"Camera view 9", 105}}},
    {"Others", 2, {{"Screen shot", 115}, {"UI ON/OFF", 116}}},
};

KeyBindingGroup g_aKeyBindings[KEY_GROUP_COUNT] = {g_aDefaultKeyBindings[0], g_aDefaultKeyBindings[1],
                                                   g_aDefaultKeyBindings[2], g_aDefaultKeyBindings[3]};

namespace {

// "config.ini" is a few hundred bytes; anything past this is not read (a log line says so).
constexpr size_t kMaxConfigSize = 1 << 20;

constexpr const char* kHeader = "Velkari ZaDozu gfx, sound and game control settings";

// The keys' names; a key's line is "name= value" as written, read with or without blanks around "=".
constexpr const char* kSoundKeys[SOUND_SETTING_COUNT] = {"MusicVolume", "SoundVolume", "SoundFXVolume",
                                                         "3DSound", "Sensitive"};

// The keys of options 1 to 7, in option order.
constexpr const char* kDetailKeys[] = {"FXDetails",       "ProceduralLevel", "Weather", "TerrainDetails",
                                       "CreatureQuality", "PanelColors",     "Gamma"};
constexpr int kFirstDetailOption = GFX_OPTION_FX_DETAILS;

constexpr int kFallbackWidth = 800;
constexpr int kFallbackHeight = 600;
constexpr int kFallbackDepth = 16;

// A blank inside a line.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// A line ends at CR LF, at a line feed alone or at a carriage return alone.
bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

size_t skipBlanks(std::string_view text, size_t at) {
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    return at;
}

// Whether the line ends here: at a line break, at the end of the file or at a zero byte, where a C
// string would end.
bool atLineEnd(std::string_view text, size_t at) {
    return at >= text.size() || isLineBreak(text[at]) || text[at] == '\0';
}

// Whether only blanks follow up to the end of the line.
bool onlyBlanksToLineEnd(std::string_view text, size_t at) {
    return atLineEnd(text, skipBlanks(text, at));
}

// The first line that belongs to the key: its name, the text before its "=" (the whole line when it
// has none) less the blanks around it, is the key. The place right after the key on that line, or
// npos when no line names it.
size_t findKeyLine(std::string_view text, std::string_view key) {
    for (size_t line = 0; line < text.size();) {
        const size_t at = skipBlanks(text, line);
        if (text.substr(at, key.size()) == key) {
            const size_t after = skipBlanks(text, at + key.size());
            if (atLineEnd(text, after) || text[after] == '=') {
                return at + key.size();
            }
        }
        line = text.find_first_of("\r\n", at);
        if (line == std::string_view::npos) {
            break;
        }
        ++line;
    }
    return std::string_view::npos;
}

// "=" and a decimal integer with its sign on the rest of the key's line, blanks allowed around both;
// false when there is none, it does not fit 32 bits, or anything but blanks follows it on its line
// ("1e999", "0x27", "17.5" are no integers, whatever digits they begin with).
bool readEqualsAndInteger(std::string_view text, size_t at, int32_t* value) {
    at = skipBlanks(text, at);
    if (at >= text.size() || text[at] != '=') {
        return false;
    }
    at = skipBlanks(text, at + 1);
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at++] == '-';
    }
    constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
    int64_t number = 0;
    bool digits = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        digits = true;
        number = std::min(number * 10 + (text[at] - '0'), kLimit + 1);
    }
    if (!digits || number > (negative ? kLimit : kLimit - 1) || !onlyBlanksToLineEnd(text, at)) {
        return false;
    }
    *value = static_cast<int32_t>(negative ? -number : number);
    return true;
}

// The value on the key's own line; false (the setting keeps its value) when no line names the key.
// A key's line whose value cannot be read is logged.
bool findValue(std::string_view text, std::string_view key, int32_t* value) {
    const size_t at = findKeyLine(text, key);
    if (at == std::string_view::npos) {
        return false;
    }
    if (!readEqualsAndInteger(text, at, value)) {
        logDebug(
            "config.ini: the line of \"%.*s\" has no whole number after \"=\", the setting keeps its value\n",
            static_cast<int>(key.size()), key.data());
        return false;
    }
    return true;
}

void readInto(std::string_view text, std::string_view key, int32_t* setting) {
    int32_t value = 0;
    if (findValue(text, key, &value)) {
        *setting = value;
    }
}

// The file's text, at most kMaxConfigSize bytes (a longer file is cut there with a log line); false
// when it cannot be opened.
bool readConfigFile(std::string* text) {
    FILE* file = sysFopen(gamePath("config.ini"), "rb");
    if (!file) {
        return false;
    }
    char buffer[4096];
    size_t got = 0;
    while (text->size() <= kMaxConfigSize && (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        text->append(buffer, std::min(got, kMaxConfigSize + 1 - text->size()));
    }
    std::fclose(file);
    if (text->size() > kMaxConfigSize) {
        text->resize(kMaxConfigSize);
        logDebug("config.ini: %s is larger than 1 MiB, only its first MiB was read\n",
                 sysResolvePath(gamePath("config.ini")).c_str());
    }
    return true;
}

int backBufferDepth() {
    const D3DFORMAT format = g_D3DWrapper.m_PresentParams.BackBufferFormat;
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 32 : 16;
}

int modeNumber(int width, int height, int depth) {
    return g_D3DWrapper.modeNumber(static_cast<DWORD>(width), static_cast<DWORD>(height), depth);
}

// Steps 2 to 4: the display mode read, checked against the adapter's modes (in a window at the back
// buffer's depth), and a display-mode change asked for when the device runs in another mode.
void readDisplayMode(std::string_view text) {
    int32_t width = kFallbackWidth;
    int32_t height = kFallbackHeight;
    int32_t depth = kFallbackDepth;
    readInto(text, "Width", &width);
    readInto(text, "Height", &height);
    readInto(text, "Bpp", &depth);
    const bool windowed = g_D3DWrapper.m_PresentParams.Windowed != FALSE;
    GfxOption& resolution = g_aGfxOptions[GFX_OPTION_RESOLUTION];
    int position = modeNumber(width, height, depth);
    if (position > 0 && windowed) {
        depth = backBufferDepth();
        position = modeNumber(width, height, depth);
    }
    int testedDepth = depth;
    if (position > 0) {
        resolution.current = std::min(position, resolution.upper);
        g_iGfxWidth = width;
        g_iGfxHeight = height;
        g_iGfxBpp = depth;
    } else {
        resolution.current = 0;
        g_iGfxWidth = kFallbackWidth;
        g_iGfxHeight = kFallbackHeight;
        g_iGfxBpp = kFallbackDepth;
        testedDepth = windowed ? backBufferDepth() : kFallbackDepth;
    }
    if (!g_D3DWrapper.isCurrentMode(static_cast<DWORD>(g_iGfxWidth), static_cast<DWORD>(g_iGfxHeight),
                                    testedDepth)) {
        g_iDeviceResetState = 1;
    }
}

void readDetails(std::string_view text) {
    for (int i = 0; i < static_cast<int>(std::size(kDetailKeys)); ++i) {
        GfxOption& option = g_aGfxOptions[kFirstDetailOption + i];
        readInto(text, kDetailKeys[i], &option.current);
        option.current = std::clamp(option.current, option.lower, option.upper);
    }
}

void readKeyBindings(std::string_view text) {
    for (KeyBindingGroup& group : g_aKeyBindings) {
        for (int entry = 0; entry < group.count; ++entry) {
            readInto(text, group.entries[entry].name, &group.entries[entry].virtualKey);
        }
    }
}

void readMouseInvert(std::string_view text) {
    int32_t value = 0;
    if (findValue(text, "Mouse invert", &value)) {
        g_bMouseInvert = value != 0 ? 1 : 0;
    }
}

void appendLine(std::string* out, const char* format, const char* text, int value) {
    char line[96];
    const int length = std::snprintf(line, sizeof(line), format, text, value);
    out->append(line, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof(line)) - 1)));
    out->append("\r\n");
}

void appendLine(std::string* out, const char* text) {
    out->append(text);
    out->append("\r\n");
}

} // namespace

void restoreConfigDefaults() {
    for (int option = GFX_OPTION_RESOLUTION; option <= GFX_OPTION_CREATURE_QUALITY; ++option) {
        g_aGfxOptions[option].current = g_aGfxOptions[option].defaultValue;
    }
    resetSoundSettings();
}

void readSoundConfigText(std::string_view text) {
    for (int setting = 0; setting < SOUND_SETTING_COUNT; ++setting) {
        readInto(text, kSoundKeys[setting], &g_aSoundSettings[setting]);
    }
}

void readConfigIniText(std::string_view text) {
    restoreConfigDefaults();
    readDisplayMode(text);
    readDetails(text);
    readSoundConfigText(text);
    readKeyBindings(text);
    readMouseInvert(text);
}

bool readSoundConfig() {
    std::string text;
    if (!readConfigFile(&text)) {
        return false;
    }
    readSoundConfigText(text);
    return true;
}

bool readConfigIni() {
    std::string text;
    if (!readConfigFile(&text)) {
        restoreConfigDefaults();
        return false;
    }
    readConfigIniText(text);
    return true;
}

std::string configIniText() {
    std::string out;
    appendLine(&out, kHeader);
    appendLine(&out, "");
    appendLine(&out, "[GFXSettings]");
    appendLine(&out, "%s= %d", "Width", g_iGfxWidth);
    appendLine(&out, "%s= %d", "Height", g_iGfxHeight);
    appendLine(&out, "%s= %d", "Bpp", g_iGfxBpp);
    for (int i = 0; i < static_cast<int>(std::size(kDetailKeys)); ++i) {
        appendLine(&out, "%s= %d", kDetailKeys[i], g_aGfxOptions[kFirstDetailOption + i].current);
    }
    appendLine(&out, "");
    appendLine(&out, "[SoundSettings]");
    for (int setting = 0; setting < SOUND_SETTING_COUNT; ++setting) {
        appendLine(&out, "%s= %d", kSoundKeys[setting], g_aSoundSettings[setting]);
    }
    appendLine(&out, "");
    appendLine(&out, "[ControlSettings]");
    for (const KeyBindingGroup& group : g_aKeyBindings) {
        appendLine(&out, ("[" + std::string(group.name) + "]").c_str());
        for (int entry = 0; entry < group.count; ++entry) {
            appendLine(&out, "%s= %d", group.entries[entry].name, group.entries[entry].virtualKey);
        }
    }
    appendLine(&out, "%s= %d", "Mouse invert", g_bMouseInvert != 0 ? 1 : 0);
    return out;
}

bool writeConfigIni() {
    if (!sysReplaceFile(gamePath("config.ini"), configIniText())) {
        logDebug("writeConfigIni: could not replace %s\n", sysResolvePath(gamePath("config.ini")).c_str());
        return false;
    }
    return true;
}

int boundMovementKey(int entry) {
    const KeyBindingGroup& group = g_aKeyBindings[KEY_GROUP_MOVEMENT];
    return entry >= 0 && entry < group.count ? group.entries[entry].virtualKey : -1;
}

int boundCameraKey(int entry) {
    const KeyBindingGroup& group = g_aKeyBindings[KEY_GROUP_CAMERA];
    return entry >= 0 && entry < group.count ? group.entries[entry].virtualKey : -1;
}
