// The start-up and shut-down sequence, run in a child process per case (the sequence runs once per
// process) on a generated game directory, with hooks that write a mark into the start-up log so that
// the order of the engine's own steps and the hooks' steps is checked in one text.

#include "engine/Startup.h"
#include "ArchiveFixtures.h"
#include "EngineTestDevice.h"
#include "engine/CommandLine.h"
#include "engine/D3DWrapper.h"
#include "engine/EngineGlobals.h"
#include "engine/FixedWaits.h"
#include "engine/FontCache.h"
#include "engine/GameDirectory.h"
#include "engine/JpegImage.h"
#include "engine/Log.h"
#include "engine/MainWindow.h"
#include "engine/Splash.h"
#include "engine/StartupHooks.h"
#include "engine/ViewState.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/d3d8/Direct3DDevice8.h"
#include "platform/win/SdlWindow.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What a case changes in the game directory, the command line and the hooks.
struct StartupCase {
    // Serves as the scratch directory's suffix and, in the failure table, as the test's own name,
    // so there it must be unique and made of letters, digits and underscores. The cases fill these
    // members by position, so a member inserted in the middle would shift the existing lists.
    const char* name;
    std::vector<std::string> switches;
    const char* failingHook = ""; // this recording hook reports failure
    bool gameDirectory = true;    // false: no "archive.dat" anywhere
    bool readableArchive = true;  // false: "archive.dat" is not an archive
    bool soundArchive = true;     // "sounds.dat" present
    bool selectionTexture = true; // "util_textures\selection" in the game archive
    bool failingDevice = false;   // the device cannot be created
    bool hooks = true;            // false: no subsystem above the engine is built
};

// Set in the child before initGame, where the hooks, which capture nothing, can look it up. The
// empty default equals no hook's name, so then none of them fails.
const char* g_failingHook = "";

// Strips the game directory from the front, so that the expected log does not depend on where the
// scratch directory lies: with g_szGameDir "/tmp/a/", "/tmp/a/default.time" becomes
// "default.time". A path outside that directory comes back whole and shows up as a difference in
// the log.
const char* relative(const char* path) {
    size_t length = std::strlen(g_szGameDir);
    return std::strncmp(path, g_szGameDir, length) == 0 ? path + length : path;
}

// Goes through logStartup like the engine's own lines, so both kinds land in one file in the order
// they happened. Without a detail the shorter format is chosen, and the empty string passed along
// only keeps a null pointer out of the arguments.
void mark(const char* hook, const char* detail = nullptr) {
    logStartup(detail ? "[%s %s]\n" : "[%s]\n", hook, detail ? detail : "");
}

// The hooks call this after their mark, so a failing hook still leaves its line, and that line is
// the last one before the shut-down starts.
bool succeeds(const char* hook) {
    return std::strcmp(g_failingHook, hook) != 0;
}

// A global because the mapTextureArchive hook hands out its address, which must stay valid for as
// long as the engine may use it. runChild opens it before it installs the hooks.
CArchiveFile g_MapTextures;

// Builds hooks that do no work beyond leaving a mark. Where an argument can be checked, the mark
// says "ok" or "?", so a wrong argument fails the comparison of the whole log without a check of
// its own.
StartupHooks recordingHooks() {
    StartupHooks h;
    h.detectProcessorFeatures = [] { mark("detectProcessorFeatures"); };
    h.shareGameDirectory = [](const char* dir) {
        // Compares addresses, not text: the hook must be given the global buffer itself, and a
        // copy with the same contents would be marked "?".
        mark("shareGameDirectory", dir == g_szGameDir ? "ok" : "?");
    };
    h.initSoundManager = [](HWND window, bool sound3D) {
        mark("initSoundManager", window == g_hWnd ? (sound3D ? "3D" : "2D") : "?");
        return succeeds("initSoundManager");
    };
    h.readSoundConfig = [] { mark("readSoundConfig"); };
    h.initAmbientMusic = [](HWND) { mark("initAmbientMusic"); };
    h.startUpdateInfoDownload = [] { mark("startUpdateInfoDownload"); };
    h.openMap = [](const char* path) {
        mark("openMap", relative(path));
        // This hook reports success as 0 and failure as another number, the reverse of the bool
        // hooks around it.
        return succeeds("openMap") ? 0 : 3;
    };
    h.loadShops = [](const char* path) {
        mark("loadShops", relative(path));
        return succeeds("loadShops");
    };
    h.loadSpheres = [](const char* path) {
        mark("loadSpheres", relative(path));
        return succeeds("loadSpheres");
    };
    h.loadHoloObjects = [] {
        mark("loadHoloObjects");
        return succeeds("loadHoloObjects");
    };
    h.createAtmospherics = [] {
        mark("createAtmospherics");
        return succeeds("createAtmospherics");
    };
    h.loadTimeSettings = [](const char* path) { mark("loadTimeSettings", relative(path)); };
    h.initWeather = [] { mark("initWeather"); };
    h.loadFogMap = [] {
        mark("loadFogMap");
        return succeeds("loadFogMap");
    };
    h.setCloudTexture = [](bool none) { mark("setCloudTexture", none ? "none" : "clouds"); };
    h.initParticles = [] { mark("initParticles"); };
    h.initShadows = [] {
        mark("initShadows");
        return succeeds("initShadows");
    };
    h.loadSelectionTexture = [](IDirect3DDevice8* device, const BYTE*, DWORD size) {
        // The size 5 is the length of "marks", the content makeGameDirectory stores under this
        // entry. A case that makes this hook fail still logs "ok", because the mark judges the
        // arguments and not the result.
        mark("loadSelectionTexture", device == g_pD3DDevice && size == 5 ? "ok" : "?");
        return succeeds("loadSelectionTexture");
    };
    h.createPlayerLogic = [] { mark("createPlayerLogic"); };
    h.loadStartRaceParameters = [] { mark("loadStartRaceParameters"); };
    h.mapTextureArchive = [] {
        mark("mapTextureArchive");
        return &g_MapTextures;
    };
    h.linkMapBoxes = [] { mark("linkMapBoxes"); };
    h.initPlants = [](const char* path) { mark("initPlants", relative(path)); };
    h.createUserInterface = [](IDirect3DDevice8* device, TextureManager*) {
        mark("createUserInterface", device == g_pD3DDevice ? "ok" : "?");
    };
    h.loadScreens = [] { mark("loadScreens"); };
    h.createShadowStateBlocks = [](IDirect3DDevice8* device) {
        mark("createShadowStateBlocks", device == g_pD3DDevice ? "ok" : "?");
    };
    h.closeAmbientMusic = [] { mark("closeAmbientMusic"); };
    h.destroySoundManager = [] { mark("destroySoundManager"); };
    h.destroyUserInterface = [] { mark("destroyUserInterface"); };
    h.releasePlants = [] { mark("releasePlants"); };
    h.releasePlayerLogic = [] { mark("releasePlayerLogic"); };
    h.releaseEffects = [] { mark("releaseEffects"); };
    h.releasePlayerSelection = [] { mark("releasePlayerSelection"); };
    h.releaseShadows = [] { mark("releaseShadows"); };
    h.destroyAtmospherics = [] { mark("destroyAtmospherics"); };
    h.freeShops = [] { mark("freeShops"); };
    h.closeMap = [] { mark("closeMap"); };
    return h;
}

// Fails only when the device is opened, so the Direct3D object is still created and the log
// reaches the "Direct3D rendering device" line before the start-up gives up.
class NoDeviceBackend : public D3D8NullBackend {
public:
    HRESULT open(HWND, D3DPRESENT_PARAMETERS&, D3D8SwapChain&) override { return D3DERR_NOTAVAILABLE; }
};

class NoDeviceFactory : public D3D8NullBackendFactory {
public:
    std::unique_ptr<D3D8Backend> createBackend() override { return std::make_unique<NoDeviceBackend>(); }
};

// The colour is 0xRRGGBB and the pixels are stored blue first: 0xFF0000 becomes the bytes 0, 0,
// 255. The fourth byte of each pixel stays 0.
void writeJpeg(const std::string& path, uint32_t colour) {
    std::vector<uint8_t> pixels(64 * 48 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<uint8_t>(colour);
        pixels[i + 1] = static_cast<uint8_t>(colour >> 8);
        pixels[i + 2] = static_cast<uint8_t>(colour >> 16);
    }
    SaveJpegFrom32(path.c_str(), 64, 48, pixels.data(), 64 * 4);
}

// Writes the files a start-up looks for, leaving out or spoiling what the case asks for. With
// gameDirectory false the scratch directory stays empty, so the search for the game has nothing to
// find.
void makeGameDirectory(const ScratchDir& dir, const StartupCase& c) {
    if (!c.gameDirectory) {
        return;
    }
    std::vector<HandEntry> entries = {{"hospital_128x128_32", makeTga(4, 4, 0xFF336699)}};
    if (c.selectionTexture) {
        entries.push_back({"util_textures\\selection", bytesOf("marks")});
    }
    // The unreadable variant still exists under the right name, so the directory is accepted as
    // the game's and the failure comes later, when the archive is opened.
    writeBytes(dir.path("archive.dat"),
               c.readableArchive ? handArchive(2, entries) : bytesOf("not an archive"));
    // Opened by runChild for the mapTextureArchive hook. It shares the entries of "archive.dat",
    // so a case without the selection texture lacks it in both.
    writeBytes(dir.path("map_textures.dat"), handArchive(2, entries));
    if (c.soundArchive) {
        std::filesystem::create_directories(dir.path("sound"));
        writeBytes(dir.path("sound/sounds.dat"), handArchive(2, {{"hit.wav", bytesOf("RIFF")}}));
    }
    writeBytes(dir.path("default.time"), bytesOf("time"));
    writeJpeg(dir.path("copyrights.jpg"), 0xFF0000);
    writeJpeg(dir.path("velkari.jpg"), 0x0000FF);
}

// Returns the number of failures, 0 or 1, so that callers can add the results up and go on to the
// next check. The message goes to the child's redirected stderr, which the parent prints when an
// expectation fails.
int check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "CHECK FAILED: %s\n", what);
    }
    return condition ? 0 : 1;
}

// The child: the window, the device back end, the start-up, two shut-downs, the state checks. Its
// exit code is 0 or 1 for the start-up's result, 5 when a check failed.
[[noreturn]] void runChild(const ScratchDir& dir, const StartupCase& c) {
    // From here on the debug log, the message boxes' text and the failed checks all go to one
    // file, which the parent reads after the child has ended. This comes first so that nothing
    // printed later is missed.
    int err = ::open(dir.path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, 2);
    // The program path given below does not exist, so the game can be found only through the
    // current directory. Exit code 7 keeps a failed change of directory apart from 0, 1 and 5.
    if (::chdir(dir.root().c_str()) != 0) {
        _exit(7);
    }
    // Static, so the strings and the pointer array outlive this block of set-up for whatever keeps
    // the pointers. The strings are all inserted before the first data() is taken, because a
    // growing vector would move them and leave argv dangling.
    static std::vector<std::string> args;
    args = {"/nonexistent/velkari", "TOKEN"};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    static std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    setCommandLine(static_cast<int>(argv.size()), argv.data());
    sdlSetWindowFlags(0);
    // The factory has to be in place before initGame, which creates the device through it.
    if (c.failingDevice) {
        d3d8SetBackendFactory(std::make_shared<NoDeviceFactory>());
    } else {
        d3d8SetBackendFactory(std::make_shared<D3D8NullBackendFactory>());
    }
    registerWindowClass("pod4", mainWndProc, nullptr, 136);
    // initGame works on this window, and the sound hook compares the handle it gets with g_hWnd,
    // so the window must exist first.
    g_hWnd = createMainWindow("pod4", WS_POPUP, nullptr);
    g_failingHook = c.failingHook;
    if (c.hooks) {
        g_MapTextures.Open(dir.path("map_textures.dat").c_str());
        setStartupHooks(recordingHooks());
    }
    bool started = initGame();
    // Checked for both outcomes: a start-up that fails halfway must have stopped the splash thread
    // too.
    int failures = check(!splashRunning(), "the splash runs after the start-up");
    if (started) {
        char title[256] = {};
        GetWindowText(g_hWnd, title, sizeof(title));
        // The fixed part of the title is 22 characters long, counting its two trailing spaces, so
        // the next check, a length above 22, proves that some text follows it.
        failures += check(std::strncmp(title, "Velkari Reruva V1.22  ", 22) == 0, "window title");
        failures += check(std::strlen(title) > 22, "build notice in the title");
        failures +=
            check(g_pD3DDevice == g_D3DWrapper.m_pDevice && g_pD3DDeviceCopy == g_pD3DDevice, "devices");
        // The texture must exist exactly when the hooks are installed; the run without them
        // reports the board texture as a skipped step.
        failures += check((g_pBoardTexture != nullptr) == c.hooks, "board texture");
        // _41 is the matrix's shift in x, so -1 puts x = 0 on the left edge of the screen, and a
        // zero _11 would flatten all widths to nothing.
        failures += check(g_matOrtho._11 != 0.0f && g_matOrtho._41 == -1.0f, "screen matrix");
        failures += check(g_bFullScreen == 1, "full screen flag");
        failures += check(g_pFontCache != nullptr, "font cache");
        failures += check(IsWindowVisible(g_hWnd) && IsWindowEnabled(g_hWnd), "window shown");
        failures += check(fixedWaits().windowShowMs >= 200.0 && fixedWaits().deviceResetMs == 0.0,
                          "the minimised window's wait counted as it took");
        // Starts at 0, which is not a blend mode, so a query that left it untouched would fail the
        // check.
        DWORD value = 0;
        g_pD3DDevice->GetRenderState(D3DRS_DESTBLEND, &value);
        failures += check(value == D3DBLEND_INVSRCALPHA, "default states");
        // The engine's string ends in a backslash, while the directory looked up next is a plain
        // "screenshots" on disk, so the pair also covers the translation of Windows paths.
        std::string screenshots = std::string(g_szGameDir) + "screenshots\\";
        failures += check(screenshots == g_szScreenshotDir, "screenshot directory");
        failures += check(std::filesystem::is_directory(dir.path("screenshots")), "screenshots created");
    }
    // Asked before exitGame, since afterwards the pointer is null in each case and would prove
    // nothing. Without the switch the condition holds whatever the pointer is.
    bool noSound = hasCommandLineSwitch("/nosound");
    failures += check(!noSound || g_pSoundArchive == nullptr, "no sound archive with /nosound");
    // The second call must find nothing left to release. kShutdown ends with another "Exiting
    // game:" line and lists no other step twice, so a repeated release would show in the log.
    exitGame();
    exitGame();
    failures +=
        check(!g_pGameArchive && !g_pSoundArchive && !g_pCfxArchive && !g_pBoardTexture, "archives released");
    failures += check(!g_D3DWrapper.m_pDevice && !g_pD3DDevice, "device released");
    failures += check(g_GameSubdirectories.count() == 0, "sub-directories emptied");
    failures += check(g_pFontCache == nullptr, "font cache deleted");
    // _exit skips destructors and exit handlers, which in this forked copy of the test program
    // belong to the parent. A failed check outranks the start-up's result, so 0 and 1 also mean
    // that the child's checks held.
    _exit(failures ? 5 : (started ? 0 : 1));
}

struct ChildResult {
    // Holds the child's exit code, or 100 plus the signal number if a signal ended it.
    int code = -1;
    std::string log;
    std::string err;
};

// Runs one case from directory to result. The files are made before the fork, so parent and child
// share one path, and they are read back before the local ScratchDir goes out of scope.
ChildResult runStartup(const StartupCase& c) {
    ScratchDir dir(std::string("startup_") + c.name);
    makeGameDirectory(dir, c);
    pid_t child = fork();
    if (child == 0) {
        // Does not return, so what follows runs in the parent alone.
        runChild(dir, c);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ChildResult result;
    // A child killed by signal 11 gives 111, clear of the exit codes 0, 1, 5 and 7, so a crash is
    // not taken for a failed start-up.
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    std::vector<uint8_t> log = readBytes(dir.path("startup.log"));
    std::vector<uint8_t> err = readBytes(dir.path("stderr.txt"));
    result.log.assign(log.begin(), log.end());
    result.err.assign(err.begin(), err.end());
    return result;
}

// Adds no separators, since the pieces bring their own newlines. The last start-up line has none,
// and the shut-down's first line follows it directly.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
    }
    return text;
}

// The log of both exitGame calls together. It is the same after a failed start-up as after a full
// one: the closing hooks run even when their opening counterparts were never reached, so real
// hooks must cope with that.
const std::vector<std::string> kShutdown = {
    "Exiting game:\n",
    "Closing ambient music system\n",
    "[closeAmbientMusic]\n",
    "Closing sounds system\n",
    "[destroySoundManager]\n",
    "Closing archive (1)\n",
    "Closing user-interface system\n",
    "[destroyUserInterface]\n",
    "Closing font manager\n",
    "Closing texture manager system\n",
    "Closing archive (2)\n",
    "Closing plants system\n",
    "[releasePlants]\n",
    "Closing logic\n",
    "[releasePlayerLogic]\n",
    "[releaseEffects]\n",
    "Closing locals\n",
    "[releasePlayerSelection]\n",
    "[releaseShadows]\n",
    "[destroyAtmospherics]\n",
    "Closing world\n",
    "[freeShops]\n",
    "[closeMap]\n",
    "Closing direct-x\n",
    "Exiting game:\n",
};

// Also the complete start-up log of the two cases whose archive cannot be opened, as both stop
// right after the last of these lines.
const std::vector<std::string> kBeforeSound = {
    "Game initialization\n",
    "[detectProcessorFeatures]\n",
    "[shareGameDirectory ok]\n",
    "Initializing game archives\n",
};

// Kept apart from the rest because the case without a device ends exactly here, before "Done!".
const std::vector<std::string> kGraphics = {
    "Initializing graphics system ...\n",
    "\t. Direct3D\n",
    "\t. Videocard vendor\n",
    "\t. Direct3D rendering device\n",
};

// Builds the expected log of a successful run, shut-down included. soundMark is the complete line
// the sound hook leaves; null drops it together with its heading, as with "/nosound". The
// shut-down still lists the sound steps then, because they run regardless.
std::vector<std::string> fullStartup(const char* soundMark) {
    std::vector<std::string> lines = kBeforeSound;
    if (soundMark) {
        lines.push_back("Initalizing sound system ...\n");
        lines.push_back(soundMark);
    }
    lines.insert(lines.end(), kGraphics.begin(), kGraphics.end());
    std::vector<std::string> rest = {
        "\tDone!\n",
        "[readSoundConfig]\n",
        "Initializing start graphics thread ...\n",
        "Initializing ambient music system ...\n",
        "[initAmbientMusic]\n",
        "Starting home server data receiver thread ...\n",
        "[startUpdateInfoDownload]\n",
        "Initializing world ...\n",
        "\t. loading map\n",
        "[openMap map\\kgb.gm]\n",
        "\t. loading shops\n",
        "[loadShops map\\kgb.shop]\n",
        "\t. loading spheres\n",
        "[loadSpheres map\\kgb.sph]\n",
        "\t. loading holograms\n",
        "[loadHoloObjects]\n",
        "\tDone\n",
        "Initializing locals ...\n",
        "\t. atmospherics\n",
        "[createAtmospherics]\n",
        "[loadTimeSettings default.time]\n",
        "[initWeather]\n",
        "\t. dynamic fog map\n",
        "[loadFogMap]\n",
        "[setCloudTexture clouds]\n",
        "\t. particles\n",
        "[initParticles]\n",
        "\t. projective shadows\n",
        "[initShadows]\n",
        "\t. player selection\n",
        "[loadSelectionTexture ok]\n",
        "\tDone !\n",
        "Initializing logic ...\n",
        "\t. constructing\n",
        "[createPlayerLogic]\n",
        "\t. acquiring\n",
        "[loadStartRaceParameters]\n",
        "\tDone !\n",
        "[mapTextureArchive]\n",
        "[linkMapBoxes]\n",
        "Initializing plants system ...\n",
        "[initPlants map.xbm]\n",
        "Initializing players appearance ...\n",
        "Initializing user-interface system ...\n",
        "[createUserInterface ok]\n",
        "[loadScreens]\n",
        "Stopping start graphics threads ...\n",
        "[createShadowStateBlocks ok]\n",
        "Initialization succeeded !!! Ready to play !!!",
    };
    lines.insert(lines.end(), rest.begin(), rest.end());
    lines.insert(lines.end(), kShutdown.begin(), kShutdown.end());
    return lines;
}

// The start-up lines up to the failing step, then the whole shut-down.
std::string failedAt(std::vector<std::string> lines) {
    lines.insert(lines.end(), kShutdown.begin(), kShutdown.end());
    return joined(lines);
}

// Gives npos when the part is absent, which the tests compare with to assert that a text is
// present or missing.
size_t position(const std::string& text, const std::string& part) {
    return text.find(part);
}

TEST(Startup, FullSequenceInOrderAndShutdownOnce) {
    ChildResult r = runStartup({"full", {}});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.log, joined(fullStartup("[initSoundManager 3D]\n")));
    EXPECT_NE(position(r.err, "3D SOUNDS: ENABLED\n"), std::string::npos);
    EXPECT_LT(position(r.err, "Loading interface... Done\n"), position(r.err, "EXITING GAME"));
    EXPECT_EQ(position(r.err, "MessageBox"), std::string::npos) << r.err;
    // "not built" is what the engine prints for a hook that is not set, so its absence shows that
    // recordingHooks covers the hooks this run asked for.
    EXPECT_EQ(position(r.err, "not built"), std::string::npos) << r.err;
}

TEST(Startup, SoundSwitches) {
    ChildResult plain = runStartup({"disable3d", {"/disable3dsound"}});
    EXPECT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(plain.log, joined(fullStartup("[initSoundManager 2D]\n")));
    EXPECT_NE(position(plain.err, "3D SOUNDS: DISABLED\n"), std::string::npos);

    // No sound archive is needed, none is opened and the sound manager is not started.
    ChildResult none = runStartup({"nosound", {"/NOSOUND"}, "", true, true, false});
    EXPECT_EQ(none.code, 0) << none.err;
    // Null stands for the missing sound heading and mark; the rest of the sequence must be
    // unchanged.
    EXPECT_EQ(none.log, joined(fullStartup(nullptr)));
    EXPECT_EQ(position(none.err, "3D SOUNDS"), std::string::npos);
}

TEST(Startup, WithoutSubsystemsEveryHookIsSkippedAndStartupSucceeds) {
    StartupCase c{"bare", {}};
    c.hooks = false;
    ChildResult r = runStartup(c);
    EXPECT_EQ(r.code, 0) << r.err;
    // Each mark starts with a bracket and none of the engine's own log lines contains one, so
    // finding no bracket means that no hook ran.
    EXPECT_EQ(position(r.log, "["), std::string::npos);
    EXPECT_NE(position(r.log, "Initialization succeeded !!! Ready to play !!!Exiting game:\n"),
              std::string::npos);
    // A sample of steps from the beginning, the middle and the shut-down, each of which must name
    // itself when it is skipped.
    for (const char* step : {"processor test", "sound manager", "emfOpenMap", "player selection", "plants",
                             "user interface", "board texture", "emfCloseMap"}) {
        EXPECT_NE(position(r.err, std::string(step) + ": subsystem not built, step skipped\n"),
                  std::string::npos)
            << step;
    }
}

// One way for the start-up to fail. The log given here stops at the failure, since the test
// appends the shut-down, and the box texts leave out the "MessageBox " prefix that the test adds.
struct FailureCase {
    StartupCase startup;
    std::vector<std::string> logged; // the start-up log up to the failure
    std::vector<std::string> shown;  // message boxes, in order
    const char* debugLine;           // a debug-log line, or null
};

class StartupFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(StartupFailure, ShowsItsBoxesAndShutsDown) {
    const FailureCase& f = GetParam();
    ChildResult r = runStartup(f.startup);
    // Code 1 says two things: initGame reported failure, and the child's own checks of the
    // released state passed, as otherwise it would be 5.
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.log, failedAt(f.logged));
    size_t at = 0;
    for (const std::string& box : f.shown) {
        // The search starts where the previous box was found, so the boxes must appear in the
        // listed order. After a miss the start stays put, and the remaining boxes are still looked
        // for.
        size_t found = r.err.find("MessageBox " + box + "\n", at);
        EXPECT_NE(found, std::string::npos) << box << "\n" << r.err;
        at = found == std::string::npos ? at : found;
    }
    size_t boxes = 0;
    // Counts the boxes actually shown, so that one too many fails as well; the search above would
    // not notice it.
    for (size_t p = r.err.find("MessageBox "); p != std::string::npos; p = r.err.find("MessageBox ", p + 1)) {
        ++boxes;
    }
    EXPECT_EQ(boxes, f.shown.size()) << r.err;
    if (f.debugLine) {
        EXPECT_NE(position(r.err, f.debugLine), std::string::npos) << r.err;
    }
}

// Cuts the full log just after the first line equal to the given one. The line must be in that
// log, newline included, because end + 1 relies on a match. "\tDone !\n" occurs twice, for
// example, and would cut at the earlier one.
std::vector<std::string> linesThrough(const std::string& last) {
    std::vector<std::string> lines = fullStartup("[initSoundManager 3D]\n");
    auto end = std::find(lines.begin(), lines.end(), last);
    return std::vector<std::string>(lines.begin(), end + 1);
}

// Takes the first list by value, so shared constants such as kBeforeSound stay as they are.
std::vector<std::string> concat(std::vector<std::string> lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// Built during static initialisation from kBeforeSound, kGraphics and kShutdown, so these must
// stay defined above it in the same source file. A failure inside a larger stage shows the step's
// own box first, if it has one, and then the stage's, as with the map: "Failed to open map !"
// before "initWorld failed". An archive that cannot be opened shows no box and only leaves a debug
// line.
const FailureCase kFailures[] = {
    {{"no_game_directory", {}, "", false},
     {"Game initialization\n", "[detectProcessorFeatures]\n", "Failed to initialize game directory !\n"},
     {"[VelkariZadozu]: Cannot find game install directory !\nCannot continue !\n"},
     "Game was not found in either current or .exe-file directory !"},
    {{"unreadable_archive", {}, "", true, false}, kBeforeSound, {}, "archive.dat not found !\n"},
    {{"no_sound_archive", {}, "", true, true, false}, kBeforeSound, {}, "sounds.dat not found !\n"},
    {{"sound_manager", {}, "initSoundManager"},
     concat(kBeforeSound, {"Initalizing sound system ...\n", "[initSoundManager 3D]\n"}),
     {"[Error]: Failed to init DirectSound !"},
     nullptr},
    {{"device", {}, "", true, true, true, true, true},
     concat(kBeforeSound, concat({"Initalizing sound system ...\n", "[initSoundManager 3D]\n"}, kGraphics)),
     {"[Error]: Failed to init IDirect3DDevice8!", "[Error]: initDirectX failed"},
     "PELORIN-DX8: Failed to init IDirect3DDevice8!\n"},
    {{"map", {}, "openMap"},
     linesThrough("[openMap map\\kgb.gm]\n"),
     {"[]: Failed to open map !", "[Error]: initWorld failed"},
     nullptr},
    {{"holograms", {}, "loadHoloObjects"},
     linesThrough("[loadHoloObjects]\n"),
     {"[Error]: initWorld failed"},
     "::error:: failed to create ufo & rotator objects !\n"},
    {{"fog_map", {}, "loadFogMap"},
     linesThrough("[loadFogMap]\n"),
     {"[Error]: Failed to load fog map from archive !", "[Error]: initLocals failed"},
     "Failed to load fog map from archive !\n"},
    {{"shadows", {}, "initShadows"},
     linesThrough("[initShadows]\n"),
     {"[Error]: Projective shadows creation failed !", "[Error]: initLocals failed"},
     "Projective shadows creation failed !\n"},
    {{"selection_missing", {}, "", true, true, true, false},
     linesThrough("\t. player selection\n"),
     {"[Error]: initLocals failed"},
     "PLAYER_SELECTION: Cannot find selection texture !\n"},
    {{"selection_texture", {}, "loadSelectionTexture"},
     linesThrough("[loadSelectionTexture ok]\n"),
     {"[Error]: initLocals failed"},
     "PLAYER_SELECTION: Cannot load selection texture !\n"},
};

INSTANTIATE_TEST_SUITE_P(Steps, StartupFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             // Names each test after its case instead of its index, so a filter or
                             // a failure report says which step was meant.
                             return info.param.startup.name;
                         });

} // namespace
