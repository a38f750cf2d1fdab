// The demo command's sound check (tools/sound-check.sh): without an ALSA card and without a sound server
// of the user it says so in one line and chooses OpenAL Soft's null device; with any of them, or with a
// device the user chose, it leaves the choice alone. It runs as tools/demo.sh runs it (set -euo
// pipefail), against an ALSA folder and a runtime folder of the test's own.

#include "tests/support/CommandRun.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A listening socket's file at the path, as a sound server leaves it.
bool makeSocketFile(const fs::path& path) {
    fs::create_directories(path.parent_path());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    if (name.size() >= sizeof(address.sun_path)) {
        return false;
    }
    name.copy(address.sun_path, name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return bound;
}

enum class Alsa { None, NoCard, Card };

struct Case {
    const char* name;
    Alsa alsa;
    const char* runtimeSocket; // a socket file under the runtime folder, or null
    const char* runtimeFile;   // a plain file under the runtime folder, or null
    const char* environment;   // more variables for the check
    const char* output;        // what it says, then the choice
};

constexpr const char* kSilent = "No sound device: the demo plays silent.\nALSOFT_DRIVERS=null\n";
constexpr const char* kLeft = "ALSOFT_DRIVERS unset\n";

const Case kCases[] = {
    {"no ALSA folder, no server", Alsa::None, nullptr, nullptr, "", kSilent},
    {"an ALSA folder without a card", Alsa::NoCard, nullptr, nullptr, "", kSilent},
    {"a PulseAudio socket's name that is no socket", Alsa::NoCard, nullptr, "pulse/native", "", kSilent},
    {"an ALSA card", Alsa::Card, nullptr, nullptr, "", kLeft},
    {"a PulseAudio server", Alsa::None, "pulse/native", nullptr, "", kLeft},
    {"a PipeWire server", Alsa::None, "pipewire-0", nullptr, "", kLeft},
    {"a PipeWire server of another name", Alsa::None, "pipewire-1", nullptr, "PIPEWIRE_REMOTE=pipewire-1",
     kLeft},
    {"a PulseAudio server the user names", Alsa::None, nullptr, nullptr, "PULSE_SERVER=tcp:localhost", kLeft},
    {"no device, a driver the user chose", Alsa::None, nullptr, nullptr, "ALSOFT_DRIVERS=pulse",
     "ALSOFT_DRIVERS=pulse\n"},
};

TEST(SoundCheck, ChoosesTheSilentDeviceOnlyWhereNoSoundOutputCanOpen) {
    const fs::path root = fs::temp_directory_path() / ("vr_sound_" + std::to_string(getpid()));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        const fs::path alsa = root / "asound";
        const fs::path runtime = root / "run";
        fs::create_directories(runtime);
        if (c.alsa != Alsa::None) {
            fs::create_directories(alsa);
            std::ofstream(alsa / "cards")
                << (c.alsa == Alsa::Card ? " 0 [Fake]: fake card\n" : "--- no soundcards ---\n");
        }
        if (c.alsa == Alsa::Card) {
            fs::create_directories(alsa / "card0");
        }
        if (c.runtimeSocket != nullptr) {
            ASSERT_TRUE(makeSocketFile(runtime / c.runtimeSocket));
        }
        if (c.runtimeFile != nullptr) {
            fs::create_directories((runtime / c.runtimeFile).parent_path());
            std::ofstream(runtime / c.runtimeFile) << "";
        }
        const std::string command =
            "env -u ALSOFT_DRIVERS -u PULSE_SERVER -u PIPEWIRE_REMOTE VR_ASOUND_DIR='" + alsa.string() +
            "' XDG_RUNTIME_DIR='" + runtime.string() + "' " + c.environment +
            " bash -c 'set -euo pipefail; source \"" VR_SOURCE_ROOT
            "/tools/sound-check.sh\"; choose_sound_device; "
            "if [ -n \"${ALSOFT_DRIVERS+set}\" ]; then echo ALSOFT_DRIVERS=$ALSOFT_DRIVERS; "
            "else echo ALSOFT_DRIVERS unset; fi' 2>&1";
        EXPECT_EQ(runCommand(command).output, c.output);
    }
    fs::remove_all(root);
}

} // namespace
