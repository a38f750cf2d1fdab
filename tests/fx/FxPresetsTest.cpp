// Effect presets and effect shots: "fxpresets.txt", shared and started shots on creatures, projectiles
// and fixed points, their emission rate and time, bolts fired along a projectile's path, and the
// emitters of finished shots leaving the manager.

#include "fx/FxPresets.h"
#include "FxFakeViews.h"
#include "FxTestSupport.h"
#include "fx/FxEmitter17.h"
#include "fx/FxEmitter18.h"
#include "fx/FxGameHooks.h"
#include "tests/support/ExitTimeStatics.h"
#include "tools/fxwriter/FxGeometryFiles.h"
#include "tools/fxwriter/FxPresetsFile.h"
#include "tools/fxwriter/FxTypeFiles.h"

#include <filesystem>
#include <map>

namespace {

// The game model's stand-ins: creatures and projectiles by id, the data directory of the presets.
std::map<int32_t, FakeModel> g_Models;
// Tests keep references to entries, and a projectile points at its owner's entry. A std::map
// leaves these valid when other entries are added or erased.
std::map<int32_t, FxProjectileView> g_Projectiles;
std::string g_Directory;

// Looks up with find, since operator[] would create a creature for an unknown id instead of
// returning null. The pointer leads into the map, so a test's later changes to the model are seen
// at the next lookup.
const FxModelView* creatureById(int32_t id) {
    const auto found = g_Models.find(id);
    return found != g_Models.end() ? &found->second : nullptr;
}

const FxProjectileView* projectileById(int32_t id) {
    const auto found = g_Projectiles.find(id);
    return found != g_Projectiles.end() ? &found->second : nullptr;
}

bool dataDirectory(const char* key, char* out, size_t size) {
    // The directory must be shorter than the buffer to leave room for the terminating zero: with a
    // size of 10, nine characters fit and ten are refused.
    if (std::string(key) != "FXDirectory" || g_Directory.size() >= size) {
        return false;
    }
    std::snprintf(out, size, "%s", g_Directory.c_str());
    return true;
}

} // namespace

// Gives each test a directory of its own with effect files and a preset list, and game hooks that
// answer from the maps above. The tests make their FxPresets themselves, after they have arranged
// the files.
class FxPresetsTest : public FxManagerTest {
protected:
    void SetUp() override {
        FxManagerTest::SetUp();
        useEffectTextures();
        // The closing slash is needed because file names are simply appended to the directory,
        // here and in the preset paths.
        g_Directory = scratch.path("fx") + "/";
        std::filesystem::create_directories(g_Directory);
        // Streaks that never move or die, so that the particles count the emissions.
        FxFileDesc streak = fxStreakFile();
        streak.base.particleLifetime = 1000.0f;
        streak.base.move = 0;
        streak.base.accelerate = 0;
        writeBytes(g_Directory + "streak.pep", encodeFxFile(streak));
        writeBytes(g_Directory + "bolt.pep", encodeFxFile(fxBoltFile()));
        // Ids 7 and 3 share the streak, so the lowest preset, from which the sentinels are made,
        // is a streak too. 120 and 121 share the bolt, so any difference between them comes from
        // the id alone.
        writeText({{7, "streak.pep"}, {3, "streak.pep"}, {120, "bolt.pep"}, {121, "bolt.pep"}});
        FxGameHooks hooks;
        hooks.creatureById = creatureById;
        hooks.projectileById = projectileById;
        hooks.dataDirectory = dataDirectory;
        setFxGameHooks(hooks);
    }
    void TearDown() override {
        // The hooks go before the maps are emptied, so that nothing can look up an entry while it
        // is being removed.
        setFxGameHooks(FxGameHooks{});
        g_Models.clear();
        g_Projectiles.clear();
        FxManagerTest::TearDown();
    }

    // Replaces the list that SetUp wrote. Call it before making the FxPresets, whose constructor
    // reads the file.
    void writeText(const std::vector<FxPresetLine>& lines) {
        const std::string text = fxPresetsText(lines);
        writeBytes(g_Directory + "fxpresets.txt", std::vector<uint8_t>(text.begin(), text.end()));
    }

    // An emitter may be in either of the manager's lists, so it has left only when neither holds
    // it.
    bool registered(const FxEmitter* emitter) const { return active(emitter) || inactive(emitter); }
};

TEST_F(FxPresetsTest, PresetsAreReadUntilIdZero) {
    writeText({{7, "streak.pep"}, {3, "bolt.pep"}, {0, "ignored.pep"}, {9, "after.pep"}});
    FxPresets presets(*manager);
    EXPECT_EQ(presets.PresetCount(), 2);
    ASSERT_NE(presets.Preset(3), nullptr);
    EXPECT_EQ(presets.Preset(3)->path, g_Directory + "bolt.pep");
    EXPECT_EQ(presets.Preset(9), nullptr);
    // The sentinels are made like the lowest preset's shot and get id 0.
    FxShot* none = presets.Find(55);
    EXPECT_EQ(none->m_iId, 0);
    ASSERT_NE(none->m_pEmitter, nullptr);
    // Id 3 is the lowest although 7 stands first in the file, and 3 names the bolt here, hence
    // type 17.
    EXPECT_EQ(none->m_pEmitter->m_iTypeId, 17);
    FxShot* shared = presets.Find(7);
    EXPECT_EQ(shared->m_iId, 7);
    // Find hands out one shared shot per preset, so a change made through one pointer is seen by
    // later callers.
    EXPECT_EQ(presets.Find(7), shared);
    EXPECT_FLOAT_EQ(shared->m_fRate, 10.0f);
    EXPECT_FLOAT_EQ(shared->m_fTimeLeft, 5.0f);
    // An unknown id gives no started shot at all, where Find falls back to a sentinel.
    EXPECT_EQ(presets.StartOnModel(55, 1, 0), nullptr);
}

TEST_F(FxPresetsTest, NamesTooLongForAPathAndMissingFilesGiveNoPresets) {
    // The name of 304 characters drops only its own line; parsing goes on and still finds preset
    // 5.
    const std::string text = "4 " + std::string(300, 'a') + ".pep\n5 streak.pep\n0\n";
    const std::vector<FxPreset> parsed = fxParsePresets(text, g_Directory);
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0].id, 5);
    // The closing 13 has no file name and is left out, and the text may end without the 0 line. In
    // the next check an id that is not a number ends the reading at once.
    EXPECT_TRUE(fxParsePresets("12 x.pep 13", "dir/").size() == 1);
    EXPECT_TRUE(fxParsePresets("twelve x.pep", "dir/").empty());
    std::filesystem::remove(g_Directory + "fxpresets.txt");
    FxPresets none(*manager);
    EXPECT_EQ(none.PresetCount(), 0);
    // Without presets a start gives null, just as it does for an unknown id.
    EXPECT_EQ(none.StartOnModel(7, 1, 0), nullptr);
    // With no directory hook at all the constructor must cope in the same way as with the missing
    // file.
    setFxGameHooks(FxGameHooks{});
    FxPresets noDirectory(*manager);
    EXPECT_EQ(noDirectory.PresetCount(), 0);
}

TEST_F(FxPresetsTest, TheRateGivesOnePlusItsShareOfTheFrameEmissionsAnUpdate) {
    FxPresets presets(*manager);
    // At 0.033 s the share is rounded up: 10 x 0.033 = 0.33 gives 1 + 1 = 2 emissions, and 90 x
    // 0.033 = 2.97 gives 1 + 3 = 4.
    for (auto [rate, perUpdate] : {std::pair{10.0f, 2}, std::pair{90.0f, 4}}) {
        SCOPED_TRACE(rate);
        g_Models[1].id = 1;
        FxShot* shot = presets.StartOnModel(7, 1, 0);
        ASSERT_NE(shot, nullptr);
        // A started shot begins with rate 0, unlike the shared one with its 10, so the caller has
        // to set the rate.
        EXPECT_FLOAT_EQ(shot->m_fRate, 0.0f);
        shot->m_fRate = rate;
        // Counted by emitter and as a difference, because the shot of the first round is still
        // running in the second and the new emitter may already hold particles.
        const int before = particleCountOf(shot->m_pEmitter);
        presets.Update(0.033f);
        EXPECT_EQ(particleCountOf(shot->m_pEmitter) - before, perUpdate);
    }
}

TEST_F(FxPresetsTest, AShotLastsTheTimeItsCallerGaveIt) {
    FxPresets presets(*manager);
    g_Models[1].id = 1;
    FxShot* shot = presets.StartOnModel(7, 1, 0);
    shot->m_fTimeLeft = 20.0f;
    // Kept now, because the shot itself must not be read once it has ended, while its emitter
    // lives on in the manager.
    FxEmitter* emitter = shot->m_pEmitter;
    // 199 steps of 0.1 make 19.9 s, just short of the 20. Two more follow, since 0.1 is not exact
    // in binary and the rounded sum may still miss the end by a trace after the 200th.
    for (int frame = 0; frame < 199; ++frame) {
        presets.Update(0.1f);
    }
    EXPECT_EQ(presets.StartedCount(), 1);
    presets.Update(0.1f);
    presets.Update(0.1f);
    EXPECT_EQ(presets.StartedCount(), 0);
    // Its emitter stopped and was released: it leaves the manager once its particles are gone.
    EXPECT_FALSE(emitter->m_bEmitting);
    EXPECT_TRUE(emitter->m_bDying);
    // The streak particles live for 1000 and would hold the emitter in the manager far beyond this
    // test.
    manager->ClearParticles();
    manager->Update(1.0);
    manager->Update(1.0);
    EXPECT_FALSE(registered(emitter));
}

TEST_F(FxPresetsTest, ACreatureThatLeftStopsMovingAndEmittingButRunsOutItsTime) {
    FxPresets presets(*manager);
    FakeModel& model = g_Models[1];
    model.id = 1;
    model.position = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    FxShot* shot = presets.StartOnModel(7, 1, 0);
    // With this rate a present creature would add particles at each update, so the unchanged count
    // further down really shows that emission stopped.
    shot->m_fRate = 10.0f;
    EXPECT_EQ(shot->m_pEmitter->m_vPosition, model.position);
    EXPECT_TRUE(shot->m_pEmitter->m_bStarted);
    model.position = D3DXVECTOR3(4.0f, 5.0f, 6.0f);
    presets.Update(0.5f);
    EXPECT_EQ(shot->m_pEmitter->m_vPosition, model.position);
    // This ends the life of the entry that model refers to, so the position is compared with
    // written-out numbers from here on.
    g_Models.erase(1);
    const int particles = particleCountOf(shot->m_pEmitter);
    // One update before the loop and eight in it make 4.5 s; the last one reaches 5.0 and ends the
    // shot. Steps of 0.5 add up exactly, so no spare update is needed.
    for (int i = 0; i < 8; ++i) {
        presets.Update(0.5f);
    }
    EXPECT_EQ(presets.StartedCount(), 1);
    EXPECT_EQ(particleCountOf(shot->m_pEmitter), particles);
    EXPECT_EQ(shot->m_pEmitter->m_vPosition, D3DXVECTOR3(4.0f, 5.0f, 6.0f));
    presets.Update(0.5f);
    EXPECT_EQ(presets.StartedCount(), 0);
}

TEST_F(FxPresetsTest, MarkerPointShotsSitOnTheFirstPointAndLogTheActionDelay) {
    FxPresets presets(*manager);
    FakeModel& model = g_Models[1];
    model.id = 1;
    // The second point lies far off, so that using any point but the first would show.
    model.markers = {D3DXVECTOR3(1.0f, 1.5f, 0.0f), D3DXVECTOR3(9.0f, 9.0f, 9.0f)};
    model.delay = 0.75f;
    FxShot* shot = presets.StartOnModel(7, 1, 1);
    EXPECT_EQ(shot->m_pEmitter->m_vPosition, model.markers[0]);
    // The previous position is set along with the position, at the start and at each update, so
    // the emitter sees no movement between two marker places.
    EXPECT_EQ(shot->m_pEmitter->m_vPreviousPosition, model.markers[0]);
    model.markers[0] = D3DXVECTOR3(2.0f, 2.5f, 0.0f);
    const std::string log = capturedLog([&] { presets.Update(0.1f); });
    EXPECT_NE(log.find("FX Shoot 0.75 \n"), std::string::npos) << log;
    EXPECT_EQ(shot->m_pEmitter->m_vPosition, model.markers[0]);
    EXPECT_EQ(shot->m_pEmitter->m_vPreviousPosition, model.markers[0]);
    // A creature whose id is not the shot's ends it.
    model.id = 2;
    presets.Update(0.1f);
    EXPECT_EQ(presets.StartedCount(), 0);
}

TEST_F(FxPresetsTest, ProjectileShotsFollowTheirModes) {
    FxPresets presets(*manager);
    FakeModel& owner = g_Models[5];
    owner.id = 5;
    owner.markers = {D3DXVECTOR3(0.0f, 3.0f, 0.0f)};
    FxProjectileView& projectile = g_Projectiles[40];
    projectile.id = 40;
    projectile.position = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    projectile.owner = &owner;
    projectile.pathPoints[0] = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    projectile.pathPoints[1] = D3DXVECTOR3(10.0f, 0.0f, 0.0f);
    FxShot* plain = presets.StartOnShoot(7, projectile);
    FxShot* marker = presets.StartOnShoot(7, projectile);
    // The mode is set after the start and before the first update, which is where it takes effect;
    // plain keeps the default and follows the projectile itself.
    marker->m_iMode = 1;
    FxShot* path = presets.StartOnShoot(7, projectile);
    path->m_iMode = 2;
    EXPECT_EQ(plain->m_iShootId, 40);
    EXPECT_FALSE(plain->m_pEmitter->m_bStarted);
    presets.Update(0.1f);
    EXPECT_EQ(plain->m_pEmitter->m_vPosition, projectile.position);
    EXPECT_EQ(marker->m_pEmitter->m_vPosition, owner.markers[0]);
    // The path runs from x = 0 to x = 10. The shot sits at x = 9, short of its end, and at y = 1.2
    // although both path points have y = 0.
    EXPECT_EQ(path->m_pEmitter->m_vPosition, D3DXVECTOR3(9.0f, 1.2f, 0.0f));
    // The shot already follows a projectile that is not under way, but its emitter waits until
    // started is set.
    EXPECT_FALSE(plain->m_pEmitter->m_bStarted);
    projectile.started = 1;
    presets.Update(0.1f);
    EXPECT_TRUE(plain->m_pEmitter->m_bStarted);
    // A shot started on a projectile under way starts its emitter at once.
    EXPECT_TRUE(presets.StartOnShoot(7, projectile)->m_pEmitter->m_bStarted);
    // Once the projectile is gone, its shots end.
    g_Projectiles.erase(40);
    // Unlike the shots of a creature that left, these do not run out their time: all four end at
    // the first update without the projectile.
    presets.Update(0.1f);
    EXPECT_EQ(presets.StartedCount(), 0);
}

TEST_F(FxPresetsTest, BoltShotsFireOnceExceptPresetOneTwentyOne) {
    FxPresets presets(*manager);
    FxProjectileView& projectile = g_Projectiles[40];
    projectile.id = 40;
    projectile.pathPoints[0] = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    projectile.pathPoints[1] = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    FxShot* once = presets.StartOnShoot(120, projectile);
    once->m_iState = 1;
    FxShot* again = presets.StartOnShoot(121, projectile);
    again->m_iState = 1;
    // The cast gives access to the ring child and the end point, which the base emitter does not
    // offer; null would mean that the preset made another type of emitter.
    auto* onceBolt = dynamic_cast<FxEmitter17*>(once->m_pEmitter);
    auto* againBolt = dynamic_cast<FxEmitter17*>(again->m_pEmitter);
    ASSERT_NE(onceBolt, nullptr);
    ASSERT_NE(againBolt, nullptr);
    // Not under way: nothing fired, both wait.
    presets.Update(0.1f);
    EXPECT_EQ(particleCountOf(onceBolt->m_pRingChild), 0);
    EXPECT_EQ(presets.StartedCount(), 2);
    projectile.started = 1;
    presets.Update(0.1f);
    // |B - A| = |(0, 1.2, 1)| = 1.56 over the ring child's step 0.1: 15 steps, 16 rings at once.
    EXPECT_EQ(particleCountOf(onceBolt->m_pRingChild), 16);
    // The shot of preset 120 has ended by now, but its emitter can still be read: it stays with
    // the manager while it has particles. The end point is the second path point raised by 1.2.
    EXPECT_EQ(onceBolt->m_vEndPoint, D3DXVECTOR3(0.0f, 1.2f, 1.0f));
    EXPECT_EQ(presets.StartedCount(), 1);
    // Preset 121 fires anew at every update while the projectile is under way.
    presets.Update(0.1f);
    // The second firing adds 16 rings to the first 16. None have gone in between, since the test
    // never updates the manager, which ages the particles.
    EXPECT_EQ(particleCountOf(againBolt->m_pRingChild), 32);
    EXPECT_EQ(presets.StartedCount(), 1);
}

TEST_F(FxPresetsTest, FixedShotsEmitAtTheirPoint) {
    FxPresets presets(*manager);
    FxShot* shared = presets.Find(7);
    shared->m_vPosition = D3DXVECTOR3(3.0f, 0.0f, 0.0f);
    // Nothing starts a shared shot on its own: the test sets its point, starts its emitter and
    // calls its Update itself.
    shared->m_pEmitter->Start();
    // One emission, then 1 + ceil(10 x 0.05) more.
    EXPECT_EQ(shared->Update(0.05f), 0);
    EXPECT_EQ(particleCountOf(shared->m_pEmitter), 3);
    EXPECT_EQ(shared->m_pEmitter->m_vPosition, D3DXVECTOR3(3.0f, 0.0f, 0.0f));
    // Update does not run the shared shots.
    presets.Update(1.0f);
    // Had the shot been run for this second, its rate of 10 would have added 1 + 10 emissions.
    EXPECT_EQ(particleCountOf(shared->m_pEmitter), 3);
}

// The empty preset that the sentinels of a game without presets are made from outlives exit's static
// destructors: the showcase's first frame reads it, and an exit() on another thread runs them while the
// frame goes on.
TEST_F(FxPresetsTest, TheEmptyPresetOutlivesTheStaticDestructors) {
    const auto presetsOfNoFile = [this] {
        FxGameHooks hooks = fxGameHooks();
        // Without a directory no preset is read, so the sentinels have to be made from the empty
        // preset.
        hooks.dataDirectory = nullptr;
        setFxGameHooks(hooks);
        FxPresets presets(*manager);
        const FxShot* sentinel = presets.Find(55);
        // With nothing to make an emitter from, the sentinel still has id 0 but a null emitter, so
        // callers of Find must check m_pEmitter.
        return presets.PresetCount() == 0 && sentinel->m_iId == 0 && sentinel->m_pEmitter == nullptr;
    };
    // The same lambda serves twice: once run only for its effect, with the result dropped, and
    // once as the check whose result counts.
    expectStaticsOutliveExit({{"empty preset", [&] { presetsOfNoFile(); }, presetsOfNoFile}},
                             [this] { std::filesystem::remove_all(scratch.path("")); });
}
