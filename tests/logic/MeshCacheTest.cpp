// The mesh cache over the mesh index written by our index writer and the fake mesh factory.

#include "logic/MeshCache.h"
#include "tests/logic/LogicFakes.h"
#include "tests/logic/LogicFiles.h"
#include "tests/sound/SoundTestSupport.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoGameData.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The cache under test talks to the fake factory in the services, which counts loads and records
// load, release, restore and delete events. SetUp only writes the index and opens the tables; each
// test builds its own cache, because the constructor already loads a mesh and the tests check that
// load too.
class MeshCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.writeGameData(demoLogicInfo(), demoProfilesArchive());
        dir.openTables();
    }

    ScratchGameDir dir{"meshcache"};
    FakeServices services;
};

// Tries the creature class first, then the rigid one. A null object fails both casts and gives an
// empty name, so a missing object shows up as a failed comparison, not a crash.
std::string nameOf(MeshObject* object) {
    if (auto* creature = dynamic_cast<FakeCreatureMesh*>(object)) {
        return creature->Name();
    }
    auto* rigid = dynamic_cast<FakeMeshObject*>(object);
    return rigid != nullptr ? rigid->Name() : std::string();
}

// The constructor alone causes the one load. Asking for number 0 then returns the sentinel's
// object whatever kind is passed (here 1, though it was loaded with kind 0) and raises its count
// from 1 to 2.
TEST_F(MeshCacheTest, SentinelIsMeshOneAnimatedUnderNumberZero) {
    MeshCache cache;
    EXPECT_EQ(services.events, EventList{"load models\\humanoid.msh kind 0"});
    MeshCacheEntry* sentinel = cache.Sentinel();
    EXPECT_EQ(sentinel->m_iId, 0);
    EXPECT_EQ(sentinel->m_iRefCount, 1);
    ASSERT_NE(dynamic_cast<FakeCreatureMesh*>(sentinel->m_pObject), nullptr);
    EXPECT_EQ(cache.Get(0, 1), sentinel->m_pObject);
    EXPECT_EQ(sentinel->m_iRefCount, 2);
    EXPECT_EQ(services.factory.Loads(), 1);
}

TEST_F(MeshCacheTest, OneObjectPerNumberWithARisingCount) {
    MeshCache cache;
    MeshObject* sword = cache.Get(demo::kMeshSword, 1);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(nameOf(sword), "models\\sword.msh");
    EXPECT_EQ(dynamic_cast<FakeCreatureMesh*>(sword), nullptr);
    // The kind of the first request decides the class.
    EXPECT_EQ(cache.Get(demo::kMeshSword, 0), sword);
    EXPECT_EQ(cache.Get(demo::kMeshSword, 1), sword);
    EXPECT_EQ(cache.Entries().First()->Value()->m_iRefCount, 3);
    // Two loads: the sentinel's in the constructor and the sword's on its first request.
    EXPECT_EQ(services.factory.Loads(), 2);
    // The sentinel is held apart from the entries and is not counted.
    EXPECT_EQ(cache.Count(), 1);
}

// A negative number is never matched with an existing entry: -3 loads a new object and files it
// under number 1, where a later request for 1 finds it. -1 loads yet another object although entry
// 1 exists, so two entries remain.
TEST_F(MeshCacheTest, NegativeNumbersLoadMeshOneAgainUnderOne) {
    MeshCache cache;
    MeshObject* first = cache.Get(-3, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, cache.Sentinel()->m_pObject);
    EXPECT_EQ(nameOf(first), "models\\humanoid.msh");
    EXPECT_EQ(cache.Get(1, 0), first);
    EXPECT_EQ(cache.Entries().First()->Value()->m_iId, 1);
    EXPECT_NE(cache.Get(-1, 0), first);
    EXPECT_EQ(cache.Count(), 2);
}

TEST_F(MeshCacheTest, AMissingRecordKeepsAnEmptyEntry) {
    MeshCache cache;
    CapturedLog log;
    EXPECT_EQ(cache.Get(500, 1), nullptr);
    EXPECT_TRUE(log.contains("mesh 500 has no record in the mesh index")) << log.text();
    EXPECT_EQ(cache.Get(500, 1), nullptr);
    EXPECT_EQ(cache.Count(), 1);
    // The single load is the sentinel's; neither request for 500 reached the factory, and the
    // second one reused the empty entry.
    EXPECT_EQ(services.factory.Loads(), 1);
}

TEST_F(MeshCacheTest, ReleasesAndRestoresEveryObjectInNumberOrder) {
    MeshCache cache;
    // Bow is requested before sword, yet the events below name sword first, so the order cannot
    // come from the requests. Entry 500 has no object and must be skipped without an event.
    cache.Get(demo::kMeshBow, 1);
    cache.Get(demo::kMeshSword, 1);
    cache.Get(500, 1);
    services.events.clear();
    cache.ReleaseDeviceObjects();
    cache.RestoreDeviceObjects();
    const EventList expected = {"release models\\humanoid.msh", "release models\\sword.msh",
                                "release models\\bow.msh",      "restore models\\humanoid.msh",
                                "restore models\\sword.msh",    "restore models\\bow.msh"};
    EXPECT_EQ(services.events, expected);
}

TEST_F(MeshCacheTest, DestructionDeletesEntriesThenTheSentinel) {
    auto cache = std::make_unique<MeshCache>();
    cache->Get(demo::kMeshAxe, 1);
    services.events.clear();
    cache.reset();
    const EventList expected = {"delete models\\axe.msh", "delete models\\humanoid.msh"};
    EXPECT_EQ(services.events, expected);
}

TEST_F(MeshCacheTest, WithoutAFactoryNothingLoads) {
    // Has to come before the cache is built, since the constructor loads the sentinel's mesh. The
    // sentinel entry itself still exists, only its object is null.
    setMeshFactory(nullptr);
    MeshCache cache;
    EXPECT_EQ(cache.Sentinel()->m_pObject, nullptr);
    EXPECT_EQ(cache.Get(demo::kMeshSword, 1), nullptr);
}

} // namespace
