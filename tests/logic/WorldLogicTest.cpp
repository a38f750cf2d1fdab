// The world logic: construction in its order over data written by our game-data writers, the base
// slots, the creature list, the destruction order and the race meshes.

#include "logic/WorldLogic.h"
#include "engine/MemFile.h"
#include "logic/Action.h"
#include "logic/AttributeOffsetTable.h"
#include "logic/BallManager.h"
#include "logic/CreatureTypes.h"
#include "logic/MeshCache.h"
#include "logic/ModelPreset.h"
#include "logic/MotionGrid.h"
#include "logic/OptimizationPoints.h"
#include "logic/Race.h"
#include "logic/Skill.h"
#include "logic/ThingPresetCache.h"
#include "tests/logic/LogicFakes.h"
#include "tests/logic/LogicFiles.h"
#include "tests/sound/SoundTestSupport.h"
#include "tools/gamedata/CreatureListWriter.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoGameData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// What exists at the moment of an event of the construction.
struct StepState {
    // The rows of ConstructsInOrder fill these flags by position, and their order follows the
    // construction: later events turn on flags further down. Inserting or moving a field shifts
    // the meaning of those rows.
    bool registry = false;
    bool table = false;
    bool archive = false;
    bool creatureTypes = false;
    bool actions = false;
    bool skills = false;
    bool races = false;
    bool presetCache = false;
    bool attributeTable = false;
    bool modelPresets = false;
    bool grid = false;
    bool balls = false;
    bool meshCache = false;

    // The defaulted comparison takes in new fields by itself, and a row that leaves out a trailing
    // field expects false for it.
    bool operator==(const StepState&) const = default;
};

// The constructor has not returned while the events arrive, so the test has no pointer of its own
// yet. The known-characters factory stores the owner here, which lets noteState look into the
// half-built world.
WorldLogic* g_pConstructing = nullptr;
std::vector<std::pair<std::string, StepState>> g_Seen;

void noteState(const std::string& event) {
    if (event.starts_with("part ")) {
        return; // the race parts load beside their race's creature project
    }
    StepState state;
    state.registry =
        g_pOptimizationPoints != nullptr && std::string(g_pOptimizationPoints->Find("")->szName) == "All";
    // Existence alone is not enough: the table must have entries and the archive must be open, so
    // an object created but not yet loaded still counts as missing.
    state.table = g_pDirectoryTable != nullptr && g_pDirectoryTable->Count() > 0;
    state.archive = g_pProfilesArchive != nullptr && g_pProfilesArchive->IsOpen();
    state.creatureTypes = std::string(g_CreatureTypes.aszPaths[demo::kCreatureWolf]) == "creatures\\wolf.prj";
    state.actions = g_apActions[0] != nullptr && g_apActions[0]->StepAt(0) != nullptr;
    state.skills = skillAt(demo::kSkillRangedWeapon) != nullptr;
    // The black wolf's project is the last of the five to load, so its race stands for all of
    // them. The flag is still false during that project's own event, since the race is found only
    // afterwards.
    state.races = raceOfType(demo::kCreatureBlackWolf) != nullptr;
    state.attributeTable = attributeOffsetTableReady();
    state.modelPresets = g_ModelPresets.Sentinel() != nullptr;
    // Until the factory has run there is no world to look into, and the four flags kept in its
    // members stay false.
    if (g_pConstructing != nullptr) {
        state.presetCache = g_pConstructing->m_pThingPresetCache != nullptr;
        state.grid = g_pConstructing->m_pMapBoxes != nullptr;
        state.balls = g_pConstructing->m_pBallManager != nullptr;
        state.meshCache = g_pConstructing->m_pMeshCache != nullptr;
    }
    g_Seen.emplace_back(event, state);
}

class WorldLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The type tables are global and outlive a world, so they are cleared before and after
        // each test to keep one test's paths and radii out of the next.
        g_CreatureTypes = CreatureTypeTables{};
        g_Seen.clear();
        g_pConstructing = nullptr;
    }
    void TearDown() override { g_CreatureTypes = CreatureTypeTables{}; }

    ScratchGameDir dir{"world"};
    FakeServices services;
};

// Each event raised during construction is paired with a snapshot of what exists at that moment.
// Comparing the pairs row by row checks the order of the events and also the steps between them
// that raise none.
TEST_F(WorldLogicTest, ConstructsInOrder) {
    dir.writeGameData(demoLogicInfo(), demoProfilesArchive());
    LogicServices table = services.Table();
    // The function captures nothing, so it reaches the event log through FakeServices::Current().
    // It records its own event by hand, after storing the owner so that the snapshot can read the
    // world's members.
    table.createKnownCharacters = [](WorldLogic* owner) -> KnownCharacters* {
        g_pConstructing = owner;
        noteState("known characters");
        return new FakeKnownCharacters(FakeServices::Current()->events);
    };
    // The table has to be installed before the world is built, because the constructor calls the
    // factory.
    setLogicServices(table);
    services.onEvent = noteState;
    auto world = std::make_unique<WorldLogic>();
    // The hook is removed once construction ends. Later events, such as the deletions when the
    // test finishes, would otherwise have noteState read through g_pConstructing while its world
    // is being torn down.
    services.onEvent = nullptr;

    struct Row {
        const char* event;
        StepState state;
    };
    // The first row has four flags set, the five projects have six, and the humanoid mesh has
    // twelve. The last flag stays false there because the world's mesh cache pointer is not yet
    // set while that mesh loads.
    const Row rows[] = {
        {"known characters",
         {true, true, true, true, false, false, false, false, false, false, false, false, false}},
        {"project creatures\\hirudon.prj",
         {true, true, true, true, true, true, false, false, false, false, false, false, false}},
        {"project creatures\\humanm.prj",
         {true, true, true, true, true, true, false, false, false, false, false, false, false}},
        {"project creatures\\wolf.prj",
         {true, true, true, true, true, true, false, false, false, false, false, false, false}},
        {"project creatures\\wolfgrey.prj",
         {true, true, true, true, true, true, false, false, false, false, false, false, false}},
        {"project creatures\\wolfblack.prj",
         {true, true, true, true, true, true, false, false, false, false, false, false, false}},
        {"load models\\humanoid.msh kind 0",
         {true, true, true, true, true, true, true, true, true, true, true, true, false}},
    };
    // The loop below indexes g_Seen by row, so a shorter list must end the test here.
    ASSERT_EQ(g_Seen.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].event);
        EXPECT_EQ(g_Seen[i].first, rows[i].event);
        EXPECT_EQ(g_Seen[i].second, rows[i].state);
    }
    EXPECT_EQ(world->m_iCreatureCount, demo::kCreatureTypeCount);
    ASSERT_NE(world->m_pCharacterNames, nullptr);
    ASSERT_NE(world->m_pMeshCache, nullptr);
    EXPECT_EQ(world->m_pMeshCache->Sentinel()->m_iId, 0);
    // The sentinel carries a real mesh when data and services are present; without them the next
    // test finds it with a null object.
    EXPECT_NE(world->m_pMeshCache->Sentinel()->m_pObject, nullptr);
    // The races of the demo hand their base creatures to the creature meshes; no other type has one.
    for (int i = 0; i < WorldLogic::kCreatureMeshes; ++i) {
        SCOPED_TRACE(i);
        // Races and creature meshes share one index, the creature type, so the same number looks
        // up both.
        Race* race = raceOfType(i);
        EXPECT_EQ(race != nullptr, i == demo::kRaceHirudon || i == demo::kRaceHumanM ||
                                       i == demo::kCreatureWolf || i == demo::kCreatureGreyWolf ||
                                       i == demo::kCreatureBlackWolf);
        // The two arrays hold the same pointer, not two copies. Destruction must therefore delete
        // each base creature once, as DestroysInOrder checks.
        EXPECT_EQ(world->m_apCreatureMeshes[i], race != nullptr ? race->m_pBaseCreature : nullptr);
    }
    MotionGrid* grid = world->m_pMapBoxes;
    ASSERT_NE(grid, nullptr);
    // The sector grid with the demo's balls, each in the ball map of its sector.
    ASSERT_NE(world->m_pBallManager, nullptr);
    EXPECT_EQ(world->m_pBallManager->Balls(1, 0).Count(), 1);
    EXPECT_EQ(world->m_pBallManager->Balls(1, 1).Count(), 4);
    EXPECT_EQ(world->m_pBallManager->CoreZones().Count(), 1);
    ASSERT_NE(world->m_pThingPresetCache, nullptr);
    EXPECT_EQ(world->m_pThingPresetCache->Owner(), world.get());
}

TEST_F(WorldLogicTest, ConstructsWithoutTableOrServices) {
    setLogicServices(LogicServices{});
    // Without a mesh factory the mesh cache is still built, but its sentinel has no object.
    setMeshFactory(nullptr);
    auto world = std::make_unique<WorldLogic>();
    EXPECT_EQ(world->m_iCreatureCount, 0);
    EXPECT_EQ(world->m_pCharacterNames, nullptr);
    // The directory table and the archive exist even when there is nothing to load. Callers see an
    // empty table and a closed archive, not null pointers, for as long as the world lives.
    EXPECT_EQ(g_pDirectoryTable->Count(), 0);
    EXPECT_FALSE(g_pProfilesArchive->IsOpen());
    // The sector grid gets an empty path and stays empty.
    ASSERT_NE(world->m_pBallManager, nullptr);
    EXPECT_EQ(world->m_pBallManager->Balls(1, 1).Count(), 0);
    ASSERT_NE(world->m_pMeshCache, nullptr);
    EXPECT_EQ(world->m_pMeshCache->Sentinel()->m_pObject, nullptr);
    EXPECT_TRUE(attributeOffsetTableReady());
    // The world is destroyed by hand so that the globals can be checked afterwards: the three
    // pointers go back to null and the attribute table is no longer ready.
    world.reset();
    EXPECT_FALSE(attributeOffsetTableReady());
    EXPECT_EQ(g_pDirectoryTable, nullptr);
    EXPECT_EQ(g_pProfilesArchive, nullptr);
    EXPECT_EQ(g_pOptimizationPoints, nullptr);
}

TEST_F(WorldLogicTest, EmptyListLeavesTheTables) {
    LogicInfoWriter info = demoLogicInfo();
    ProfilesArchive archive;
    // The list is present but names no creatures, which is a different path from the missing data
    // of the test above.
    archive.AddText(info.Path("CreaturesInfo"), creatureListText({}));
    dir.writeGameData(info, archive);
    // Entry 3 is filled after SetUp has cleared the tables. Its survival shows that the reader
    // does not wipe entries the list does not name.
    std::strcpy(g_CreatureTypes.aszPaths[3], "kept");
    g_CreatureTypes.afRadius[3] = 2.5f;
    auto world = std::make_unique<WorldLogic>();
    EXPECT_EQ(world->m_iCreatureCount, 0);
    EXPECT_STREQ(g_CreatureTypes.aszPaths[3], "kept");
    EXPECT_EQ(g_CreatureTypes.afRadius[3], 2.5f);
}

TEST_F(WorldLogicTest, BaseSlotsGiveNothing) {
    auto world = std::make_unique<WorldLogic>();
    // The address 1 is never followed. It only makes the pointer non-null beforehand, so a null
    // afterwards proves that the call wrote to it; player is set again before each call that
    // should clear it.
    Model* player = reinterpret_cast<Model*>(1);
    PtrList<Model>* list = reinterpret_cast<PtrList<Model>*>(1);
    EXPECT_EQ(world->GetPlayers(&player, &list), nullptr);
    EXPECT_EQ(player, nullptr);
    EXPECT_EQ(list, nullptr);
    player = reinterpret_cast<Model*>(1);
    CreatureMap* map = reinterpret_cast<CreatureMap*>(1);
    EXPECT_EQ(world->GetMobs(&player, &map), nullptr);
    EXPECT_EQ(player, nullptr);
    EXPECT_EQ(map, nullptr);
    PtrArray<MeshObject>* markers = reinterpret_cast<PtrArray<MeshObject>*>(1);
    world->GetMarkers(&markers);
    EXPECT_EQ(markers, nullptr);
    player = reinterpret_cast<Model*>(1);
    EXPECT_EQ(world->GetShadowPlayer(&player), nullptr);
    EXPECT_EQ(player, nullptr);
    EXPECT_EQ(world->AddShoot(nullptr), 0);
}

TEST_F(WorldLogicTest, DestroysInOrder) {
    dir.writeGameData(demoLogicInfo(), demoProfilesArchive());
    auto world = std::make_unique<WorldLogic>();
    // The world takes ownership of this mesh and deletes it. Slot 40 lies beyond the races' base
    // creatures, so its deletion comes after theirs.
    world->m_apCreatureMeshes[40] = new FakeCreatureMesh(services.events, "creature 40");
    // Fetching the sword puts a second mesh in the cache beside the sentinel, which shows that the
    // sentinel's humanoid goes last.
    world->m_pMeshCache->Get(demo::kMeshSword, 1);
    services.events.clear();
    world.reset();
    // The creature meshes (the races' base creatures among them), then the races with their parts.
    EventList expected = {"delete creatures\\hirudon.prj",   "delete creatures\\humanm.prj",
                          "delete creatures\\wolf.prj",      "delete creatures\\wolfgrey.prj",
                          "delete creatures\\wolfblack.prj", "delete creature 40"};
    // The part meshes of the two races have consecutive ids, so one loop covers both. Ids start at
    // 1 and the array at 0, hence mesh - 1.
    for (int32_t mesh = demo::kMeshHirudonParts; mesh < demo::kMeshHumanMParts + demo::kRacePartMeshCount;
         ++mesh) {
        expected.push_back("delete " + std::string(demo::kMeshes[mesh - 1].path) + ".msh");
    }
    // Known characters are saved before they are deleted, while the cached meshes still exist.
    expected.insert(expected.end(), {"save known characters", "delete known characters",
                                     "delete models\\sword.msh", "delete models\\humanoid.msh"});
    // Comparing the whole list also catches a mesh deleted twice or not at all.
    EXPECT_EQ(services.events, expected);
    EXPECT_EQ(g_pDirectoryTable, nullptr);
    EXPECT_EQ(g_pProfilesArchive, nullptr);
    EXPECT_EQ(g_pOptimizationPoints, nullptr);
    EXPECT_EQ(g_ModelPresets.Sentinel(), nullptr);
    EXPECT_EQ(g_ModelPresets.Count(), 0);
    for (int i = 0; i < Race::kCount; ++i) {
        EXPECT_EQ(g_apRaces[i], nullptr) << i;
    }
}

// Slots 15 and 16 stand on either side of a boundary: slot 15 has its mesh set to null first, slot
// 16 is just deleted. The work takes two passes, so race 15 is detached before race 1 is deleted.
TEST_F(WorldLogicTest, FreeRaceMeshesDetachesRaceBodiesFirst) {
    auto world = std::make_unique<WorldLogic>();
    world->m_apCreatureMeshes[1] = new FakeCreatureMesh(services.events, "race 1");
    world->m_apCreatureMeshes[15] = new FakeCreatureMesh(services.events, "race 15");
    world->m_apCreatureMeshes[16] = new FakeCreatureMesh(services.events, "creature 16");
    services.events.clear();
    world->FreeRaceMeshes();
    const EventList expected = {"null mesh race 1", "null mesh race 15", "delete race 1", "delete race 15",
                                "delete creature 16"};
    EXPECT_EQ(services.events, expected);
    // The slots must be null afterwards, because the world's destructor still runs at the end of
    // the test and would delete the meshes again.
    for (int i = 0; i < WorldLogic::kCreatureMeshes; ++i) {
        EXPECT_EQ(world->m_apCreatureMeshes[i], nullptr);
    }
}

// Reads a creature list text through the reader of the world logic.
int readList(const std::string& text, CreatureTypeTables& tables) {
    // The file reads from this buffer, so the buffer is declared first and outlives it.
    std::vector<uint8_t> bytes(text.begin(), text.end());
    CMemFile file;
    file.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
    return readCreatureList(file, "creatures\\", tables);
}

TEST(CreatureList, ReadsTypesInListOrder) {
    // The tables go on the heap because they are large: 256 paths of up to 255 characters come to
    // about 64 KB.
    auto tables = std::make_unique<CreatureTypeTables>();
    const int count = readList(creatureListText({{"a.prj", -2, 0.75f, 3}, {"b.prj", 1, 1.5f, -1}}), *tables);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(tables->aszPaths[0], "creatures\\a.prj");
    EXPECT_EQ(tables->acTilt[0], -2);
    // 0.75 has an exact binary value, so it survives the trip through text and can be compared for
    // equality.
    EXPECT_EQ(tables->afRadius[0], 0.75f);
    EXPECT_EQ(tables->acSecond[0], 3);
    EXPECT_STREQ(tables->aszPaths[1], "creatures\\b.prj");
    EXPECT_EQ(tables->acSecond[1], -1);
}

TEST(CreatureList, BadCountsAndLongNamesAreBounded) {
    struct Case {
        const char* name;
        std::string text;
        int count;
        const char* log;
    };
    // The count is limited to 0 to 256 and a fraction is dropped, so 2.9 reads two types. The
    // result is the number of types really found: 300 is cut to 256, but the blanks hold no entry
    // and give 0. A list that ends early keeps what it has read.
    const Case cases[] = {
        {"count above 256", "300 " + std::string(300 * 10, ' '), 0, "300 creature types asked for, 256 read"},
        {"negative count", "-4 x 1 1 1", 0, "-4 creature types asked for, 0 read"},
        {"fraction", "2.9 x 1 1 1 y 2 2 2", 2, ""},
        {"ends early", "5 x 1 1 1 y 2 2 2", 2, "the list ends after 2 of 5 creature types"},
        {"long name", "1 " + std::string(300, 'n') + " 1 1 1", 1, "is longer than 255 characters and is cut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own log, so a message from an earlier row cannot satisfy this one.
        CapturedLog log;
        auto tables = std::make_unique<CreatureTypeTables>();
        EXPECT_EQ(readList(c.text, *tables), c.count);
        EXPECT_TRUE(log.contains(c.log)) << log.text();
        for (const auto& path : tables->aszPaths) {
            // The stored path includes the folder prefix and must leave room for its terminating
            // zero, which the 300-character name puts to the test.
            EXPECT_LT(std::strlen(path), static_cast<size_t>(CreatureTypeTables::kPathSize));
        }
    }
}

TEST(CreatureList, TypesOutsideTheTablesGiveNothing) {
    float radius = 4.0f;
    // Valid types run from 0 to 255, and -1 and 256 are the nearest values outside. A failed
    // lookup leaves the caller's radius at 4.0, while the tilt has no failure result and gives 0.
    EXPECT_FALSE(creatureRadius(-1, radius));
    EXPECT_FALSE(creatureRadius(256, radius));
    EXPECT_EQ(radius, 4.0f);
    EXPECT_EQ(creatureTilt(256), 0);
    EXPECT_EQ(creatureTilt(-3), 0);
}

} // namespace
