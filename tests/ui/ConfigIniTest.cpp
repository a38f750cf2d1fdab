/*
 * Checks how config.ini is read into and written from the global graphics, sound, key binding and
 * display mode settings. The fixture resets those globals, gives the Direct3D wrapper a small
 * table of modes and points the game directory at a temporary folder. Tables of cases feed text to
 * readConfigIniText, or a file to readConfigIni, and then compare the global that the case names.
 * Since the settings outlive a read, the table loops reset them before each case. The writing
 * tests compare whole files with configIniText, which serves as a snapshot of the settings.
 */
#include "ui/ConfigIni.h"

#include "engine/D3DWrapper.h"
#include "engine/Frame.h"
#include "engine/GameDirectory.h"
#include "engine/InputStep.h"
#include "engine/MainWindow.h"
#include "sound/SoundSettings.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR LF as it stands in the file. A file that cannot be opened gives an empty
// string, so it shows up as a failed comparison.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// reader opens it.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every setting as at the start of the program.
void resetAllSettings() {
    // Only the current values are cleared; the bounds stay, except for the resolution's below. A
    // test that resets and then reads a display mode has to set that bound again.
    for (GfxOption& option : g_aGfxOptions) {
        option.current = 0;
    }
    g_aGfxOptions[GFX_OPTION_RESOLUTION].upper = 0;
    resetSoundSettings();
    std::copy(std::begin(g_aDefaultKeyBindings), std::end(g_aDefaultKeyBindings), std::begin(g_aKeyBindings));
    g_bMouseInvert = 0;
    g_iGfxWidth = 800;
    g_iGfxHeight = 600;
    g_iGfxBpp = 16;
    // Cleared so that a non-zero state after a read can only come from that read.
    g_iDeviceResetState = 0;
}

// Modes are appended, so a mode's index is the order of the calls: in the fixture 0 is 640 x 480 x
// 16 and 3 is 800 x 600 x 32.
void addMode(DWORD width, DWORD height, D3DFORMAT format) {
    g_D3DWrapper.m_Modes[g_D3DWrapper.m_nModes++] = {width, height, format, 0, D3DFMT_D16};
}

// An adapter with 640 x 480, 800 x 600 and 1024 x 768 in 16 bits and the first two in 32 bits, running
// 640 x 480 in 16 bits; the resolution option goes up to 2.
class ConfigIni : public ::testing::Test {
protected:
    void SetUp() override {
        resetAllSettings();
        g_D3DWrapper.m_nModes = 0;
        addMode(640, 480, D3DFMT_R5G6B5);
        addMode(640, 480, D3DFMT_X8R8G8B8);
        addMode(800, 600, D3DFMT_R5G6B5);
        addMode(800, 600, D3DFMT_X8R8G8B8);
        addMode(1024, 768, D3DFMT_R5G6B5);
        g_D3DWrapper.m_iCurrentMode = 0;
        g_D3DWrapper.m_PresentParams.Windowed = FALSE;
        // The back buffer has 32 bits while the current mode has 16, so a windowed case can show
        // which of the two depths was taken.
        g_D3DWrapper.m_PresentParams.BackBufferFormat = D3DFMT_X8R8G8B8;
        g_aGfxOptions[GFX_OPTION_RESOLUTION].upper = 2;
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        m_dir = fs::temp_directory_path() / ("vr_configini_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        std::snprintf(g_szGameDir, sizeof(g_szGameDir), "%s/", m_dir.c_str());
    }

    void TearDown() override {
        ::chmod(m_dir.c_str(), 0755);
        // The permissions are restored first because entries of a read-only directory cannot be
        // removed, and FailedWriteKeepsTheOldFile can leave it read-only.
        fs::remove_all(m_dir);
        g_szGameDir[0] = '\0';
        g_D3DWrapper.m_nModes = 0;
        g_D3DWrapper.m_PresentParams = {};
        resetAllSettings();
    }

    fs::path file() const { return m_dir / "config.ini"; }

    fs::path m_dir;
};

std::string goldenDefaultFile() {
    return readBytes(fs::path(VR_UI_GOLDEN_DIR) / "default-config.ini");
}

TEST_F(ConfigIni, DefaultFileHasTheLayoutByteForByte) {
    // The fixture's reset leaves the graphics options at zero, which are not the file's defaults:
    // FXDetails, for one, defaults to 4.
    restoreConfigDefaults();
    EXPECT_EQ(configIniText(), goldenDefaultFile());
    ASSERT_TRUE(writeConfigIni());
    EXPECT_EQ(readBytes(file()), goldenDefaultFile());
    // The text is written to this temporary name first, so none may remain after a successful
    // write.
    EXPECT_FALSE(fs::exists(m_dir / "config.ini.tmp"));
}

// The expected outcome of one read: the chosen mode, the position of the resolution option, and
// whether a device reset is asked for (1) or not (0).
struct ModeCase {
    const char* name;
    const char* text;
    bool windowed;
    int width, height, bpp, resolution, resetState;
};

TEST_F(ConfigIni, DisplayModeIsCheckedAgainstTheAdapter) {
    // Positions count from 1 among the sizes of the chosen depth: 640 x 480 gives 1, 800 x 600
    // gives 2, and 1024 x 768 would be third but is limited to the bound of 2. A refused mode
    // falls back to 800 x 600 x 16 with position 0, whereas missing keys give the same mode with
    // position 2. For example, 1024 x 768 exists in 16 bits only, so asking for it in 32 bits
    // falls back.
    const ModeCase cases[] = {
        {"no mode keys: 800 x 600 x 16", "", false, 800, 600, 16, 2, 1},
        {"keys without their blanks are read", "Width=1024\r\nHeight =768\r\nBpp=16\r\n", false, 1024, 768,
         16, 2, 1},
        {"absent mode falls back", "Width= 1024\r\nHeight= 768\r\nBpp= 32\r\n", false, 800, 600, 16, 0, 1},
        {"current mode asks for no change", "Width= 640\r\nHeight= 480\r\nBpp= 16\r\n", false, 640, 480, 16,
         1, 0},
        {"position limited to the upper bound", "Width= 1024\r\nHeight= 768\r\nBpp= 16\r\n", false, 1024, 768,
         16, 2, 1},
        {"windowed takes the back buffer's depth", "Width= 800\r\nHeight= 600\r\nBpp= 16\r\n", true, 800, 600,
         32, 2, 1},
        {"windowed fallback keeps 16 bits", "Width= 1280\r\nHeight= 1024\r\nBpp= 16\r\n", true, 800, 600, 16,
         0, 1},
        {"height with a fraction is refused", "Width= 1024\r\nHeight= 768.5\r\nBpp= 16\r\n", false, 800, 600,
         16, 0, 1},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetAllSettings();
        // The reset has just cleared this bound; left at zero, it would no longer match the
        // positions expected in the table.
        g_aGfxOptions[GFX_OPTION_RESOLUTION].upper = 2;
        g_D3DWrapper.m_PresentParams.Windowed = c.windowed ? TRUE : FALSE;
        readConfigIniText(c.text);
        EXPECT_EQ(g_iGfxWidth, c.width);
        EXPECT_EQ(g_iGfxHeight, c.height);
        EXPECT_EQ(g_iGfxBpp, c.bpp);
        EXPECT_EQ(g_aGfxOptions[GFX_OPTION_RESOLUTION].current, c.resolution);
        EXPECT_EQ(g_iDeviceResetState, c.resetState);
    }
}

// The pointer leads straight to the global, which the reset and the read change in place, so it is
// still valid when the result is compared.
struct ValueCase {
    const char* name;
    const char* text;
    int32_t* setting;
    int32_t expected;
};

TEST_F(ConfigIni, ValuesAreReadClampedOrTakenAsWritten) {
    int32_t* fx = &g_aGfxOptions[GFX_OPTION_FX_DETAILS].current;
    int32_t* gamma = &g_aGfxOptions[GFX_OPTION_GAMMA].current;
    int32_t* panel = &g_aGfxOptions[GFX_OPTION_PANEL_COLORS].current;
    int32_t* jump = &g_aKeyBindings[KEY_GROUP_MOVEMENT].entries[kKeyJump].virtualKey;
    int32_t* forward = &g_aKeyBindings[KEY_GROUP_MOVEMENT].entries[kKeyWalkForward].virtualKey;
    int32_t* uiToggle = &g_aKeyBindings[KEY_GROUP_OTHERS].entries[1].virtualKey;
    // Graphics options are clamped (9 becomes 4, -250 becomes -100), while volumes and key codes
    // are taken as written. Where the expected value is 38 or 32, the read must have left the
    // default binding alone. 2147483648 is one more than an int32_t can hold, so it is refused
    // rather than wrapped or cut to the largest value.
    const ValueCase cases[] = {
        {"detail above its bound", "FXDetails= 9\r\n", fx, 4},
        {"gamma below its bound", "Gamma= -250\r\n", gamma, -100},
        {"panel colours inside", "PanelColors= 7\r\n", panel, 7},
        {"missing detail takes the default", "", fx, 4},
        {"volume not clamped", "MusicVolume= 250\r\n", &g_aSoundSettings[SOUND_SETTING_MUSIC_VOLUME], 250},
        {"negative key code is unbound", "Jump= -1\r\n", jump, -1},
        {"mouse invert non-zero is on", "Mouse invert= 5\r\n", &g_bMouseInvert, 1},
        {"mouse invert zero is off", "Mouse invert= 0\r\n", &g_bMouseInvert, 0},
        {"first of two wins", "Jump= 74\r\nJump= 75\r\n", jump, 74},
        {"number of 40 digits leaves the value", "Walk forward= 1234567890123456789012345678901234567890\r\n",
         forward, 38},
        {"number just past 32 bits leaves the value", "Walk forward= 2147483648\r\n", forward, 38},
        {"key at the very end", "Walk forward", forward, 38},
        {"equals without a number", "Walk forward= \r\n", forward, 38},
        {"binding with a slash in its name", "UI ON/OFF= 123\r\n", uiToggle, 123},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetAllSettings();
        readConfigIniText(c.text);
        EXPECT_EQ(*c.setting, c.expected);
    }
}

// Adds the expected number of log lines, since a refused value may leave the same setting as an
// accepted one. The text is a std::string because some cases build a whole file.
struct LineCase {
    const char* name;
    std::string text;
    int32_t* setting;
    int32_t expected;
    int logLines;
};

// A file of `size` bytes whose last bytes are `tail`, the rest a comment line.
std::string fileEndingIn(size_t size, const std::string& tail) {
    // The 3 stands for "#" and CR LF. For 1048576 bytes and the 8 bytes of "Jump= 74" this makes
    // 1048565 dashes. The tail must be at least 3 bytes shorter than the size, or the unsigned
    // subtraction wraps.
    return "#" + std::string(size - tail.size() - 3, '-') + "\r\n" + tail;
}

// A key's value comes from the first line that the key names, with or without blanks around "=", and
// never from the lines after it; a key's line without a readable value keeps the setting with one log
// line. A line ends at CR LF, at a line feed or at a carriage return alone. Only the first MiB of the
// file is read, and one line says so.
TEST_F(ConfigIni, KeysAreReadFromTheirOwnLineOnly) {
    int32_t* jump = &g_aKeyBindings[KEY_GROUP_MOVEMENT].entries[kKeyJump].virtualKey;
    int32_t* backward = &g_aKeyBindings[KEY_GROUP_MOVEMENT].entries[kKeyWalkBackward].virtualKey;
    int32_t* music = &g_aSoundSettings[SOUND_SETTING_MUSIC_VOLUME];
    int32_t* fx = &g_aGfxOptions[GFX_OPTION_FX_DETAILS].current;
    // Jump defaults to 32, so in the cases that write 32 only the log count tells a read value
    // from a kept one. In the file one byte past the limit, the last digit of 745 is cut off: 74
    // is read and the one log line reports the cut. In the last case the whole tail lies beyond
    // the limit, so the volume keeps its default of 100.
    const LineCase cases[] = {
        {"no blank after the equals sign", "Jump=32\r\nGear= 69\r\n", jump, 32, 0},
        {"a blank before the equals sign", "Jump =32\r\nGear= 69\r\n", jump, 32, 0},
        {"the value on the next line", "Jump\n= 74\r\nGear= 69\r\n", jump, 32, 1},
        {"the value on the next line, as the default", "Jump\n= 32\r\n", jump, 32, 1},
        {"a width without its value", "Width=\n1024\r\nHeight= 768\r\n", &g_iGfxWidth, 800, 1},
        {"a binding before the next one", "Walk backward=40\r\nStep left= 37\r\n", backward, 40, 0},
        {"a detail without blanks", "FXDetails=2\r\nProceduralLevel= 3\r\n", fx, 2, 0},
        {"blanks everywhere", "  Jump \t=\t 74  \r\n", jump, 74, 0},
        {"the key inside another line", "My Jump key= 5\r\nJump= 74\r\n", jump, 74, 0},
        {"a longer name", "Jumpy= 5\r\n", jump, 32, 0},
        {"the key alone at the end", "Gear= 69\r\nJump", jump, 32, 1},
        {"an unreadable first line wins", "Jump= x\r\nJump= 75\r\n", jump, 32, 1},
        {"a volume without its value", "MusicVolume =\r\n55\r\n", music, 100, 1},
        {"CR only", "Gear= 70\rJump= 74\r", jump, 74, 0},
        {"LF only", "Gear= 70\nJump= 74\n", jump, 74, 0},
        {"CR LF", "Gear= 70\r\nJump= 74\r\n", jump, 74, 0},
        {"mixed", "Gear= 70\r\nWeather= 2\nJump= 74\rMusicVolume= 55\r\n", music, 55, 0},
        {"an empty line between CRs", "Gear= 70\r\rJump= 74", jump, 74, 0},
        {"the value after a lone CR", "Jump\r= 74\r\n", jump, 32, 1},
        {"a file of exactly one MiB", fileEndingIn(1 << 20, "Jump= 74"), jump, 74, 0},
        {"one byte past one MiB", fileEndingIn((1 << 20) + 1, "Jump= 745"), jump, 74, 1},
        {"a key after the first MiB", fileEndingIn((1 << 20) + 20, "\r\nMusicVolume= 55\r\n"), music, 100, 1},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetAllSettings();
        writeBytes(file(), c.text);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(readConfigIni());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(*c.setting, c.expected);
        int lines = 0;
        // Counts the log lines by their prefix; searching on from one past the last match keeps
        // the loop moving.
        for (size_t at = log.find("config.ini: "); at != std::string::npos;
             at = log.find("config.ini: ", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(lines, c.logLines) << log;
    }
}

// A value is a decimal integer with its sign, alone on its line but for blanks; anything else leaves
// the setting as it was, whatever digits the value begins with.
TEST_F(ConfigIni, MalformedNumbersKeepTheSetting) {
    int32_t* forward = &g_aKeyBindings[KEY_GROUP_MOVEMENT].entries[kKeyWalkForward].virtualKey;
    int32_t* jump = &g_aKeyBindings[KEY_GROUP_MOVEMENT].entries[kKeyJump].virtualKey;
    int32_t* music = &g_aSoundSettings[SOUND_SETTING_MUSIC_VOLUME];
    int32_t* effects = &g_aSoundSettings[SOUND_SETTING_FX_VOLUME];
    int32_t* gamma = &g_aGfxOptions[GFX_OPTION_GAMMA].current;
    // The refused values begin with digits that a lenient parser would accept: 17.5 would give 17,
    // 12abc would give 12 and 0x27 would give 0. The expected numbers are the defaults instead.
    // The later cases are the valid neighbours: blanks, a sign, or a missing line end do not spoil
    // a number.
    const ValueCase cases[] = {
        {"exponent", "Walk forward= 1e999\r\n", forward, 38},
        {"hexadecimal", "Jump= 0x27\r\n", jump, 32},
        {"fraction", "MusicVolume= 17.5\r\n", music, 100},
        {"letters after the digits", "Gamma= 12abc\r\n", gamma, 0},
        {"a word after a blank", "Mouse invert= 1 on\r\n", &g_bMouseInvert, 0},
        {"a sign alone", "Jump= -\r\n", jump, 32},
        {"blanks around the number", "Jump=   42 \t \r\n", jump, 42},
        {"minus one unbinds", "Jump= -1\r\n", jump, -1},
        {"plus sign", "SoundFXVolume= +5\r\n", effects, 5},
        {"last line without its end", "MusicVolume= 250", music, 250},
        {"line feed alone ends the line", "Gamma= -7\nGamma x\n", gamma, -7},
        {"words on the next line", "Jump= 74\r\nnot a number\r\n", jump, 74},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetAllSettings();
        readConfigIniText(c.text);
        EXPECT_EQ(*c.setting, c.expected);
    }
}

// readSoundConfig refuses the same values and keeps what the settings held (it restores no defaults).
TEST_F(ConfigIni, SoundReaderRefusesMalformedNumbers) {
    // 5 and 6 differ from both the default of 100 and the digits in the file, so finding them
    // again shows that nothing was parsed or restored.
    g_aSoundSettings[SOUND_SETTING_MUSIC_VOLUME] = 5;
    g_aSoundSettings[SOUND_SETTING_SOUND_VOLUME] = 6;
    writeBytes(file(), "MusicVolume= 17.5\r\nSoundVolume= 0x27\r\nSoundFXVolume= 42  \r\n3DSound= 0");
    EXPECT_TRUE(readSoundConfig());
    EXPECT_EQ(g_aSoundSettings[SOUND_SETTING_MUSIC_VOLUME], 5);
    EXPECT_EQ(g_aSoundSettings[SOUND_SETTING_SOUND_VOLUME], 6);
    EXPECT_EQ(g_aSoundSettings[SOUND_SETTING_FX_VOLUME], 42);
    EXPECT_EQ(g_aSoundSettings[SOUND_SETTING_3D_SOUND], 0);
}

// The default file's keys with other values, lines in another order and no section lines.
TEST_F(ConfigIni, SectionsReorderedOrMissingReadTheSame) {
    const std::string ordered =
        "[GFXSettings]\r\nFXDetails= 2\r\nGamma= 40\r\n[SoundSettings]\r\nSoundVolume= 30\r\n"
        "[ControlSettings]\r\n[Movement]\r\nJump= 74\r\nMouse invert= 1\r\n";
    // Gamma stands under the sound heading and Jump under none, so the result can only match if
    // headings play no part in finding a key.
    const std::string shuffled = "Mouse invert= 1\r\nJump= 74\r\n[SoundSettings]\r\nGamma= 40\r\n"
                                 "SoundVolume= 30\r\n[Others]\r\nFXDetails= 2\r\n";
    readConfigIniText(ordered);
    const std::string expected = configIniText();
    restoreConfigDefaults();
    // Guards the comparison below: if these values gave the same text as the defaults, a read that
    // ignored the file would pass as well.
    EXPECT_NE(expected, configIniText());
    // Clears what the first read left, so that the second text has to supply the values itself.
    resetAllSettings();
    readConfigIniText(shuffled);
    EXPECT_EQ(configIniText(), expected);
}

TEST_F(ConfigIni, WriteThenReadRestoresEverySetting) {
    g_D3DWrapper.m_iCurrentMode = 3; // 800 x 600 x 32
    // With the 800 x 600 left by the reset this is exactly the current mode, which is why the read
    // at the end asks for no device reset.
    g_iGfxBpp = 32;
    // One running counter feeds the options, the sound settings and the key codes, so neighbouring
    // settings differ and a value that lands in the wrong place shows.
    int value = 1;
    for (int option = GFX_OPTION_FX_DETAILS; option <= GFX_OPTION_GAMMA; ++option) {
        g_aGfxOptions[option].current = value++ % 4;
    }
    g_aGfxOptions[GFX_OPTION_GAMMA].current = -60;
    for (int32_t& setting : g_aSoundSettings) {
        setting = value++;
    }
    for (KeyBindingGroup& group : g_aKeyBindings) {
        for (int entry = 0; entry < group.count; ++entry) {
            group.entries[entry].virtualKey = 150 + value++;
        }
    }
    // An unbound key has to survive the round trip too.
    g_aKeyBindings[KEY_GROUP_OTHERS].entries[0].virtualKey = -1;
    g_bMouseInvert = 1;
    const std::string written = configIniText();
    ASSERT_TRUE(writeConfigIni());
    EXPECT_EQ(readBytes(file()), written);

    resetAllSettings();
    g_aGfxOptions[GFX_OPTION_RESOLUTION].upper = 2;
    EXPECT_TRUE(readSoundConfig());
    // 12 is what the counter had reached at this setting. Another graphics option in the loop
    // above, or another sound setting before this one, shifts the number.
    EXPECT_EQ(g_aSoundSettings[SOUND_SETTING_SENSITIVE], 12);
    EXPECT_TRUE(readConfigIni());
    EXPECT_EQ(configIniText(), written);
    // The file holds the mode that is already running, so nothing has to be reset.
    EXPECT_EQ(g_iDeviceResetState, 0);
}

// The log line names the file as the system does, whatever form the game directory has.
TEST_F(ConfigIni, FailedWriteKeepsTheOldFile) {
    writeBytes(file(), "old\r\n");
    // The game directory in the game's own form, as the start-up sets it.
    std::string gameForm = m_dir.string() + "/";
    // Backslashes are put in so that the log check below can tell whether the name was converted.
    std::replace(gameForm.begin(), gameForm.end(), '/', '\\');
    std::snprintf(g_szGameDir, sizeof(g_szGameDir), "%s", gameForm.c_str());
    // The temporary file cannot be created where a directory stands.
    fs::create_directory(m_dir / "config.ini.tmp");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writeConfigIni());
    const std::string log = testing::internal::GetCapturedStderr();
    // The blank before and the line feed after make the search match the whole path, not just part
    // of a longer one.
    EXPECT_NE(log.find(" " + file().string() + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find('\\'), std::string::npos) << log;
    EXPECT_EQ(readBytes(file()), "old\r\n");
    // The obstacle goes away so that the next failure comes from the directory's permissions
    // alone.
    fs::remove(m_dir / "config.ini.tmp");

    if (::geteuid() != 0) { // the super-user writes into read-only directories
        ::chmod(m_dir.c_str(), 0555);
        EXPECT_FALSE(writeConfigIni());
        EXPECT_EQ(readBytes(file()), "old\r\n");
    }
}

// The two readers differ when there is no file: both return false, but readSoundConfig leaves the
// settings alone while readConfigIni restores the defaults, here 4 and 100.
TEST_F(ConfigIni, MissingFileGivesTheDefaultsAndFalse) {
    g_aGfxOptions[GFX_OPTION_FX_DETAILS].current = 1;
    g_aSoundSettings[SOUND_SETTING_MUSIC_VOLUME] = 5;
    EXPECT_FALSE(readSoundConfig());
    EXPECT_EQ(g_aSoundSettings[SOUND_SETTING_MUSIC_VOLUME], 5);
    EXPECT_FALSE(readConfigIni());
    EXPECT_EQ(g_aGfxOptions[GFX_OPTION_FX_DETAILS].current, 4);
    EXPECT_EQ(g_aSoundSettings[SOUND_SETTING_MUSIC_VOLUME], 100);
    // An empty text asks for a reset to 800 x 600 x 16, but a missing file does not, although its
    // defaults were taken.
    EXPECT_EQ(g_iDeviceResetState, 0);
}

TEST_F(ConfigIni, DamagedFileReadsEachReadableKey) {
    // Two MiB of zero bytes, with readable text copied over the start and the middle; the size
    // does not change.
    std::string bytes(2 << 20, '\0');
    const std::string start = "Jump= 74\r\nGamma= \x01\x02\r\nMusicVolume= 3";
    std::memcpy(bytes.data(), start.data(), start.size());
    const std::string late = "SoundVolume= 20\r\n"; // beyond the first megabyte: not read
    // 3 << 19 is 1572864, one and a half MiB into the file.
    std::memcpy(bytes.data() + (3 << 19), late.data(), late.size());
    writeBytes(file(), bytes);
    EXPECT_TRUE(readConfigIni());
    EXPECT_EQ(g_aKeyBindings[KEY_GROUP_MOVEMENT].entries[kKeyJump].virtualKey, 74);
    EXPECT_EQ(g_aGfxOptions[GFX_OPTION_GAMMA].current, 0);
    // The digit is followed directly by zero bytes, which end the number without making it
    // unreadable.
    EXPECT_EQ(g_aSoundSettings[SOUND_SETTING_MUSIC_VOLUME], 3);
    EXPECT_EQ(g_aSoundSettings[SOUND_SETTING_SOUND_VOLUME], 100);
}

} // namespace
