#pragma once
// "config.ini" in the game directory: the display mode, the graphics details, the sound levels, the
// key bindings and the mouse inversion, read at start-up and written by the option screens. Each key's
// value is read from the first line that the key names ("Jump= 32", also "Jump=32" or "Jump = 32"),
// never from a line after it; sections are only for the reader's eye. A line ends at CR LF, at a line
// feed or at a carriage return alone. Only the first MiB of the file is read, with a log line when it
// is longer.

#include <cstdint>
#include <string>
#include <string_view>

// One graphics option: its label and the value buttons the video page shows, then the current value,
// the default and the bounds.
struct GfxOption {
    char label[32];
    int32_t buttonCount;
    char valueNames[5][32];
    int32_t current;
    int32_t defaultValue;
    int32_t lower;
    int32_t upper;
};

enum GfxOptionIndex {
    GFX_OPTION_RESOLUTION,
    GFX_OPTION_FX_DETAILS,
    GFX_OPTION_PROCEDURAL_LEVEL,
    GFX_OPTION_WEATHER,
    GFX_OPTION_TERRAIN_DETAILS,
    GFX_OPTION_CREATURE_QUALITY,
    GFX_OPTION_PANEL_COLORS,
    GFX_OPTION_GAMMA,
    GFX_OPTION_TEXEL,
    GFX_OPTION_COUNT
};

extern GfxOption g_aGfxOptions[GFX_OPTION_COUNT];

struct KeyBinding {
    char name[32];
    int32_t virtualKey; // -1: unbound
};

constexpr int kMaxKeyBindingsInGroup = 10;

struct KeyBindingGroup {
    char name[32];
    int32_t count;
    KeyBinding entries[kMaxKeyBindingsInGroup];
};

enum KeyBindingGroupIndex {
    KEY_GROUP_MOVEMENT,
    KEY_GROUP_INTERFACE,
    KEY_GROUP_CAMERA,
    KEY_GROUP_OTHERS,
    KEY_GROUP_COUNT
};

extern KeyBindingGroup g_aKeyBindings[KEY_GROUP_COUNT];
// The bindings at start, for the control page's reset.
extern const KeyBindingGroup g_aDefaultKeyBindings[KEY_GROUP_COUNT];

// The five sound keys into g_aSoundSettings, taken as written; false when the file cannot be opened.
bool readSoundConfig();
// Everything: step 1's defaults, the display mode checked against the adapter's modes (a mode other
// than the current one asks the frame for a display-mode change), the graphics options clamped to
// their bounds, the sound keys, the bindings by command name and the mouse inversion. A missing file
// leaves step 1's defaults and gives false; nothing is logged.
bool readConfigIni();
// Replaces "config.ini" with configIniText(); false (with a log line, the old file kept) on failure.
bool writeConfigIni();

// Step 1 of readConfigIni: options 0 to 5 and the sound settings take their defaults.
void restoreConfigDefaults();
// The readers over the text of a file.
void readSoundConfigText(std::string_view text);
void readConfigIniText(std::string_view text);
// The bytes of the file for the current settings, CR LF after every line.
std::string configIniText();

// The virtual key bound to an entry of the Movement or the Camera group (the input step's hooks).
int boundMovementKey(int entry);
int boundCameraKey(int entry);
