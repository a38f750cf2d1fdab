// The game model's preset effects through the adapter over the effects' presets: a started shot on a
// creature or on a projectile runs for the seconds its caller gives, an unknown preset starts nothing.

#include "logic/ModelEffectPresets.h"
#include "fx/FxGameHooks.h"
#include "fx/FxManager.h"
#include "fx/FxPresets.h"
#include "logic/Shoot.h"
#include "tools/fxwriter/FxPresetsFile.h"
#include "tools/fxwriter/FxTypeFiles.h"
#include "tools/fxwriter/FxWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Kept at namespace scope because the hook below is a plain function and cannot reach the
// fixture's members.
std::string g_Directory;

bool dataDirectory(const char* key, char* out, size_t size) {
    // Refuses other keys and any buffer without room for the terminator: a path of 10 characters
    // needs a size of at least 11.
    if (std::string(key) != FxPresets::kDirectoryKey || g_Directory.size() >= size) {
        return false;
    }
    std::snprintf(out, size, "%s", g_Directory.c_str());
    return true;
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each test gets a directory with one effect file and a preset list that maps number 7 to it.
// Shots started through the adapter are counted by the presets, and the tests advance time by hand
// with Update, so no real time passes.
class ModelEffectPresetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart. The closing slash is
        // needed because file names are appended directly.
        g_Directory =
            (std::filesystem::temp_directory_path() / ("vr_model_presets_" + std::to_string(::getpid())))
                .string() +
            "/";
        std::filesystem::create_directories(g_Directory);
        const std::vector<uint8_t> streak = encodeFxFile(fxStreakFile());
        writeFile(g_Directory + "streak.pep", std::string(streak.begin(), streak.end()));
        writeFile(g_Directory + FxPresets::kFileName, fxPresetsText({{7, "streak.pep"}}));
        FxGameHooks hooks;
        hooks.dataDirectory = dataDirectory;
        setFxGameHooks(hooks);
        // Built only after the files are written and the hook is set, so that the directory can be
        // resolved whenever the presets ask for it.
        presets = std::make_unique<FxPresets>(manager);
        adapter = std::make_unique<ModelEffectPresets>(*presets);
    }
    void TearDown() override {
        // Taken down in reverse order: the adapter was built over the presets, and the presets
        // over the manager, which as a member outlives both.
        adapter.reset();
        presets.reset();
        setFxGameHooks(FxGameHooks{});
        std::filesystem::remove_all(g_Directory);
    }

    FxManager manager;
    std::unique_ptr<FxPresets> presets;
    std::unique_ptr<ModelEffectPresets> adapter;
};

} // namespace

TEST_F(ModelEffectPresetsTest, AShotOnACreatureRunsTheGivenSeconds) {
    ASSERT_EQ(presets->PresetCount(), 1);
    adapter->StartOnModel(7, 100, 1, 0.5f);
    EXPECT_EQ(presets->StartedCount(), 1);
    // After 0.4 s the shot still runs; the next step brings the sum to 0.6 s, past the 0.5 s
    // given.
    presets->Update(0.4f);
    EXPECT_EQ(presets->StartedCount(), 1);
    presets->Update(0.2f);
    EXPECT_EQ(presets->StartedCount(), 0) << "0.5 s, not the shot's own 5 s";
}

TEST_F(ModelEffectPresetsTest, AShotOnAProjectileRunsTheGivenSeconds) {
    Shoot shot;
    adapter->StartOnShoot(7, shot, 1.5f);
    EXPECT_EQ(presets->StartedCount(), 1);
    // The same check on a projectile: 1.4 s is short of the 1.5 s given, 1.6 s is past it.
    presets->Update(1.4f);
    EXPECT_EQ(presets->StartedCount(), 1);
    presets->Update(0.2f);
    EXPECT_EQ(presets->StartedCount(), 0);
}

TEST_F(ModelEffectPresetsTest, AnUnknownPresetStartsNothing) {
    Shoot shot;
    // Only number 7 is in the preset list, so 8 and 0 are both unknown, one for each way of
    // starting a shot.
    adapter->StartOnModel(8, 100, 0, 2.0f);
    adapter->StartOnShoot(0, shot, 2.0f);
    EXPECT_EQ(presets->StartedCount(), 0);
}
