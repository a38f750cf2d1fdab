/*
 * Loads the BASS music module at run time and keeps its entry points in g_AudioLibrary, which the
 * music code calls through. PrepareAudioLibrary may load the module early on a worker thread;
 * BindAudioLibrary waits for that thread, takes its own reference and fills the table.
 * startAudioLibrary then checks the version and opens the output, and stopAudioLibrary must run
 * before UnbindAudioLibrary, since it still calls through the table. g_hAudioLibrary is the mark
 * of a bound library: it and the table are set together and cleared together.
 */
#include "sound/AudioLibrary.h"

#include "engine/Log.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysModule.h"

#include <string>
#include <thread>
#include <utility>

AudioLibraryTable g_AudioLibrary = {};

namespace {

HMODULE g_hAudioLibrary = nullptr;

// The entry is overwritten even when the lookup fails, so a missing optional function leaves null
// in the table while bind still returns true.
template <typename F> bool bind(HMODULE module, const char* name, F& entry, bool required) {
    entry = reinterpret_cast<F>(GetProcAddress(module, name));
    return entry || !required;
}

// Each call stands to the left of "&& ok", so every lookup runs even after an earlier one has
// failed, and one missing required name is enough to make the result false.
bool bindAll(HMODULE module, AudioLibraryTable& t) {
    bool ok = bind(module, "BASS_GetVersion", t.BASS_GetVersion, true);
    ok = bind(module, "BASS_ErrorGetCode", t.BASS_ErrorGetCode, true) && ok;
    ok = bind(module, "BASS_Init", t.BASS_Init, true) && ok;
    ok = bind(module, "BASS_Free", t.BASS_Free, true) && ok;
    ok = bind(module, "BASS_Start", t.BASS_Start, true) && ok;
    ok = bind(module, "BASS_StreamCreateFile", t.BASS_StreamCreateFile, true) && ok;
    ok = bind(module, "BASS_StreamFree", t.BASS_StreamFree, true) && ok;
    ok = bind(module, "BASS_StreamGetLength", t.BASS_StreamGetLength, true) && ok;
    ok = bind(module, "BASS_StreamPlay", t.BASS_StreamPlay, true) && ok;
    ok = bind(module, "BASS_ChannelBytes2Seconds", t.BASS_ChannelBytes2Seconds, true) && ok;
    ok = bind(module, "BASS_ChannelSetAttributes", t.BASS_ChannelSetAttributes, true) && ok;
    ok = bind(module, "BASS_SetVolume", t.BASS_SetVolume, true) && ok;
    ok = bind(module, "BASS_GetVolume", t.BASS_GetVolume, true) && ok;
    ok = bind(module, "BASS_ChannelPause", t.BASS_ChannelPause, true) && ok;
    // The results of these two are dropped because a module without them is still accepted; their
    // entries may be null in a bound table.
    bind(module, "BASS_ChannelSetFX", t.BASS_ChannelSetFX, false);
    bind(module, "BASS_ChannelRemoveFX", t.BASS_ChannelRemoveFX, false);
    return ok;
}

// The directory is joined as it stands, so it must end in a separator: "game\\" gives
// "game\\profiles\\ext\\" plus the file name. Null gives a path relative to the current directory.
std::string modulePath(const char* gameDirectory) {
    return std::string(gameDirectory ? gameDirectory : "") + "profiles\\ext\\" + BASS_MODULE_FILE;
}

// The module loaded quietly; asked to prepare the client's output when it has the right version.
HMODULE loadAndPrepare(const std::string& path) {
    HMODULE module = sysLoadLibraryQuietly(path.c_str());
    BASS_GetVersion_t version = nullptr;
    BASS_PrepareInit_t prepare = nullptr;
    // The order matters: version() is called only once both names are found, and prepare() only on
    // a matching version. A module that fails a test is still returned, so that release() can free
    // it.
    if (bind(module, "BASS_GetVersion", version, true) && bind(module, "BASS_PrepareInit", prepare, true) &&
        version() == BASS_VERSION) {
        prepare(kMusicDevice, kMusicFrequency);
    }
    return module;
}

// The module loaded ahead of BindAudioLibrary, and the thread that loads it.
class AudioLibraryPreparation {
public:
    // A std::thread destroyed while still joinable ends the program, so the worker is joined here
    // first.
    ~AudioLibraryPreparation() { release(); }

    // Releasing first joins an earlier worker, because assigning over a joinable std::thread ends
    // the program. The path is moved into the closure, so the thread doesn't depend on the
    // caller's string.
    void start(std::string path) {
        release();
        m_worker = std::thread([this, path = std::move(path)] { m_module = loadAndPrepare(path); });
    }
    // The join also makes the worker's write to m_module visible here, so m_module is read only
    // after it. A second call finds nothing to join and returns at once.
    void wait() {
        if (m_worker.joinable()) {
            m_worker.join();
        }
    }
    // Waits, then lets the early load go: a module bound meanwhile stays loaded.
    void release() {
        wait();
        if (m_module) {
            FreeLibrary(m_module);
            m_module = nullptr;
        }
    }

private:
    std::thread m_worker;
    HMODULE m_module = nullptr;
};

AudioLibraryPreparation g_Preparation;

} // namespace

void PrepareAudioLibrary(const char* gameDirectory) {
    g_Preparation.start(modulePath(gameDirectory));
}

// The early load is let go only after LoadLibrary has taken a second reference: the count goes 1,
// 2, 1 and never reaches 0, so the module and the output it prepared stay in place.
bool BindAudioLibrary(const char* gameDirectory) {
    UnbindAudioLibrary();
    g_Preparation.wait();
    HMODULE module = LoadLibrary(modulePath(gameDirectory).c_str());
    g_Preparation.release();
    // Binding fills a local table, so a failure half way leaves the global one all null.
    AudioLibraryTable table = {};
    if (!module || !bindAll(module, table)) {
        if (module) {
            FreeLibrary(module);
        }
        logDebug("Failed to load dll\n");
        return false;
    }
    g_hAudioLibrary = module;
    g_AudioLibrary = table;
    return true;
}

void UnbindAudioLibrary() {
    if (g_hAudioLibrary) {
        FreeLibrary(g_hAudioLibrary);
        g_hAudioLibrary = nullptr;
    }
    g_AudioLibrary = AudioLibraryTable{};
}

bool audioLibraryBound() {
    return g_hAudioLibrary != nullptr;
}

int startAudioLibrary(HWND window) {
    if (!g_hAudioLibrary) {
        return -1;
    }
    // Each step is tried only if the one before it succeeded, and the text doubles as the failure
    // mark. BASS_Free is called just for a failed start, where BASS_Init has already opened the
    // output.
    const char* refusal = nullptr;
    if (g_AudioLibrary.BASS_GetVersion() != BASS_VERSION) {
        refusal = "Incorrect Bass.dll\n";
    } else if (!g_AudioLibrary.BASS_Init(kMusicDevice, kMusicFrequency, kMusicInitFlags, window)) {
        refusal = "Can't initialize digital sound system\n";
    } else if (!g_AudioLibrary.BASS_Start()) {
        g_AudioLibrary.BASS_Free();
        refusal = "Can't start BASS\n";
    }
    if (refusal) {
        logDebug("%s", refusal);
        UnbindAudioLibrary();
        return -1;
    }
    return 0;
}

void stopAudioLibrary() {
    if (!g_hAudioLibrary) {
        return;
    }
    // From 100 this sets 100, 95 and so on down to 0, 21 steps with a pause of about a millisecond
    // after each. A negative reading skips the loop.
    for (int volume = g_AudioLibrary.BASS_GetVolume(); volume >= 0; volume -= 5) {
        g_AudioLibrary.BASS_SetVolume(static_cast<DWORD>(volume));
        Sleep(1);
    }
    g_AudioLibrary.BASS_Free();
}

// The same code can have a text in one situation and none in the other: BASS_ERROR_INIT gives null
// while playing. Callers must test for null before logging.
const char* audioErrorText(int code, bool playing) {
    if (playing) {
        switch (code) {
        case BASS_ERROR_BUFLOST:
            return "BASS_ERROR_BUFLOST\n";
        case BASS_ERROR_HANDLE:
            return "BASS_ERROR_HANDLE\n";
        case BASS_ERROR_START:
            return "BASS_ERROR_START\n";
        default:
            return nullptr;
        }
    }
    switch (code) {
    case BASS_ERROR_MEM:
        return "BASS_ERROR_MEM\n";
    case BASS_ERROR_FILEOPEN:
        return "BASS_ERROR_FILEOPEN\n";
    case BASS_ERROR_FORMAT:
        return "BASS_ERROR_FORMAT\n";
    case BASS_ERROR_INIT:
        return "BASS_ERROR_INIT\n";
    case BASS_ERROR_ILLPARAM:
        return "BASS_ERROR_ILLPARAM\n";
    case BASS_ERROR_NO3D:
        return "BASS_ERROR_NO3D\n";
    case BASS_ERROR_UNKNOWN:
        return "BASS_ERROR_UNKNOWN\n";
    default:
        return nullptr;
    }
}
