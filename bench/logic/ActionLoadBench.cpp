// Creating the 512 actions (RegisterActionHandlers over the demo's action catalogue in the game-logic
// archive: inflate, parse, steps and texts) against inflating the same entries with
// CArchiveFile::LoadMemFile alone. Prints both times and the ratio load time / inflate time.

#include "engine/ArchiveFile.h"
#include "engine/MemFile.h"
#include "logic/Action.h"
#include "logic/ActionHandlers.h"
#include "logic/DataFiles.h"
#include "logic/DirectoryTable.h"
#include "logic/GameFileLookup.h"
#include "tools/gamedata/DemoGameData.h"
#include "tools/gamedata/LogicInfoWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A load is short, so many rounds are cheap and give the minimum a good chance of an undisturbed
// one.
constexpr int kRounds = 30;

double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Keeps the fastest round and not the mean, so interruptions do not count. It takes a plain
// function pointer, which cannot carry captured data; that is why the entry names are a global.
double bestOf(int rounds, void (*run)()) {
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, seconds(start));
    }
    return best;
}

std::vector<std::string> g_EntryNames;

// Deleting belongs to the round, so the next one creates the actions from nothing. Its time is
// counted in the load time.
void loadActions() {
    RegisterActionHandlers();
    DeleteActions();
}

void inflateEntries() {
    for (const std::string& name : g_EntryNames) {
        // A new file object for each entry, so the release of its memory is timed too.
        CMemFile file;
        g_pProfilesArchive->LoadMemFile(file, name.c_str());
    }
}

} // namespace

int main() {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vr_bench_actions_" + std::to_string(getpid()));
    if (!writeDemoGameData(root.string())) {
        return 1;
    }
    const std::string gameDir = root.string() + "\\";
    setGameFileLookup(gameDir.c_str(), nullptr);
    // Set up before the archive is opened, and deleted after it is closed at the end.
    g_pDirectoryTable = new DirectoryTable;
    if (!openProfilesArchive()) {
        return 1;
    }
    const std::string directory = demoLogicInfo().Path("ActionsDirectory");
    for (int number = 0; number < kActionCount; ++number) {
        const std::string name = directory + std::to_string(number) + ".akt";
        // Find gives a negative number for a missing entry. Such numbers are skipped, so fewer
        // than 512 files may be inflated.
        if (g_pProfilesArchive->Find(name.c_str()) >= 0) {
            g_EntryNames.push_back(name);
        }
    }
    // One untimed pass of each, so that the first timed round does not pay for cold caches and
    // first allocations.
    loadActions();
    inflateEntries();
    const double load = bestOf(kRounds, loadActions);
    const double inflate = bestOf(kRounds, inflateEntries);
    std::printf("actions: %zu files; create 512 actions %.3f ms, inflate the files alone %.3f ms\n",
                g_EntryNames.size(), load * 1000.0, inflate * 1000.0);
    std::printf("RATIO action_load_vs_inflate %.3f target <= 1.5\n", load / inflate);
    closeProfilesArchive();
    delete g_pDirectoryTable;
    g_pDirectoryTable = nullptr;
    std::filesystem::remove_all(root);
    return 0;
}
