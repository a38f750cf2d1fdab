// A creature's drawn body (its type's mesh, the textures of its appearance, the composition), the
// world positions of its marker points, the collision segments of its blows and their test against
// another creature's body parts, all through the fake meshes.

#include "logic/CreatureEffect.h"
#include "logic/Model.h"
#include "tests/logic/LogicFakes.h"
#include "tests/logic/LogicFiles.h"
#include "tests/sound/SoundTestSupport.h"
#include "tools/gamedata/CreatureListWriter.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoGameData.h"
#include "tools/gamedata/IndexFileWriter.h"
#include "tools/gamedata/RaceFileWriter.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

const D3DXVECTOR3 kMeshPlace{300.0f, 2.0f, 400.0f};
// Tilt 2 and radius 0.65 differ from the 0 and 0.8 that the reset test writes into the creature
// first, so finding them afterwards shows they came from the type.
constexpr int kHirudonTilt = 2;
constexpr float kHirudonRadius = 0.65f;

// Mesh record r (1 part a, 2 head ha, 3 part b, 4 head hb): texture number of table t, variant v.
int32_t textureId(int record, int table, int variant) {
    return record * 1000 + table * 100 + variant;
}

// Fills the four tables back to back as one run of 16 + 16 + 8 + 8 = 48 numbers: the index runs
// on, so table 2 begins at 32 and table 3 at 40.
MeshIndexEntry meshEntry(const std::string& path, int record, uint8_t headFlag) {
    MeshIndexEntry entry{path, headFlag, {}};
    const int sizes[] = {16, 16, 8, 8};
    int at = 0;
    for (int table = 0; table < 4; ++table) {
        for (int variant = 0; variant < sizes[table]; ++variant) {
            entry.tables[at++] = textureId(record, table, variant);
        }
    }
    return entry;
}

// Builds the event expected from a texture binding. A table too short for the variant contributes
// 0; record 1 with variant 2 gives "textures 1002 1102 1202 1302".
std::string texturesEvent(int record, int variant) {
    std::string event = "textures";
    // These sizes must match those in meshEntry, or the expected zeros would fall on the wrong
    // tables.
    const int sizes[] = {16, 16, 8, 8};
    for (int table = 0; table < 4; ++table) {
        event += " " + std::to_string(variant < sizes[table] ? textureId(record, table, variant) : 0);
    }
    return event;
}

MeshPointSet pointSet(int kind, int handField, std::vector<D3DXVECTOR3> points, float threshold = 1.0f) {
    MeshPointSet set;
    set.iKind = kind;
    set.iValueD = handField;
    set.fThreshold = threshold;
    set.iPointCount = static_cast<int32_t>(points.size());
    set.Points = std::move(points);
    return set;
}

// Writes a small game directory, then opens a world on it with a player of the Hirudon race and a
// wolf at the same place. The services are declared before the world, so the world goes first and
// its creatures can still log events while they are destroyed.
class ModelMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        const LogicInfoWriter info = demoLogicInfo();
        ProfilesArchive archive;
        std::vector<CreatureListEntry> creatures = demoCreatureList();
        creatures[demo::kRaceHirudon].tilt = kHirudonTilt;
        creatures[demo::kRaceHirudon].radius = kHirudonRadius;
        archive.AddText(info.Path("CreaturesInfo"), creatureListText(creatures));
        // The race refers to these entries by numbers counted from 1, with parts at 1 and 3 and
        // heads at 2 and 4. The order has to agree with its part list and with the records
        // textureId encodes.
        const IndexFilePair mesh =
            meshIndexFiles({meshEntry("models\\a", 1, 0), meshEntry("heads\\ha", 2, 2),
                            meshEntry("models\\b", 3, 0), meshEntry("heads\\hb", 4, 2)});
        archive.Add(info.Path("OrselDataDirectory") + "meshno.dat", mesh.count);
        archive.Add(info.Path("OrselDataDirectory") + "mesh.idx", mesh.index);
        RaceFile race;
        race.index = demo::kRaceHirudon;
        race.name = "Hirudon";
        const int32_t parts[] = {1, 2, 3, 4};
        std::copy(std::begin(parts), std::end(parts), race.partMeshIds);
        RaceFile wolfRace;
        wolfRace.index = demo::kCreatureWolf;
        wolfRace.name = "Wolf";
        for (const RaceFile* file : {&race, &wolfRace}) {
            archive.Add(raceFilePath(info.Path("RaceDirectory"), file->index), raceFileBytes(*file));
        }
        dir.writeGameData(info, archive);
        world = std::make_unique<OfflineWorld>(demo::kRaceHirudon, kMeshPlace);
        player = world->Local();
        wolf = world->AddCreature(100, demo::kCreatureWolf, kMeshPlace);
        ASSERT_NE(wolf, nullptr);
        services.events.clear();
    }
    // A set-up that stopped early leaves the creatures unset: only those it made are touched.
    void TearDown() override {
        for (ProbeCreature* creature : {wolf, player}) {
            if (creature) {
                // Derived fixtures lend meshes that are their own members, and those are destroyed
                // before this class's world. Clearing the pointer keeps a creature's destructor,
                // which can call its mesh, from reaching a dead object.
                creature->m_pMesh = nullptr;
            }
        }
    }

    CreatureMesh* baseCreature() const { return world->m_apCreatureMeshes[demo::kRaceHirudon]; }

    ScratchGameDir dir{"model_mesh"};
    FakeServices services;
    std::unique_ptr<OfflineWorld> world;
    ProbeCreature* player = nullptr;
    ProbeCreature* wolf = nullptr;
    int bodyStorage = 0;
    // A non-null address to pass as the body. The tests compare the pointer or look whether it is
    // null; nothing here reads through it.
    CCreatureParams* body = reinterpret_cast<CCreatureParams*>(&bodyStorage);
};

} // namespace

TEST_F(ModelMeshTest, AttachMeshBindsTheSkinVariantComposesAndTakesTheTypesRadius) {
    player->m_Appearance.aBytes[0] = 0x12; // head 1, skin variant 2
    // The bytes sit around the sign boundary: 0xFF must come out as -1 and 0x80 as -128, where an
    // unsigned read would give 255 and 128.
    const uint8_t values[] = {1, 0xFF, 0x80, 0x7F, 5, 6};
    std::copy(std::begin(values), std::end(values), player->m_Appearance.aBytes + 1);
    player->m_pMesh = nullptr;
    player->AttachMesh(body);
    EXPECT_EQ(player->m_pBody, body);
    EXPECT_EQ(player->m_pMesh, baseCreature());
    // The part models last first (b, then a), then the head of index 1 (hb); the six values
    // sign-extended, three zeros and the type.
    const EventList expected = {
        texturesEvent(3, 2), texturesEvent(1, 2), texturesEvent(4, 2),
        "compose creatures\\hirudon.prj body head models\\hb.msh: 1 -1 -128 127 5 6 0 0 0 race 0 parts 0",
        "shadow scale"};
    EXPECT_EQ(services.events, expected);
    EXPECT_FLOAT_EQ(player->m_vRadius.x, kHirudonRadius);
    EXPECT_FLOAT_EQ(player->m_vRadius.z, kHirudonRadius);
    EXPECT_FLOAT_EQ(player->m_vRadius.y, 1.0f);
}

// Neither problem stops the attachment: the variant is bound in the tables long enough for it, the
// missing head is composed as "none" without textures, and each leaves a log line.
TEST_F(ModelMeshTest, AVariantBeyondATableAndAMissingHeadBindNothingThere) {
    CapturedLog log;
    player->m_Appearance.aBytes[0] = 0x59; // head 5 (the race has two), skin variant 9
    player->AttachMesh(body);
    // Tables 2 and 3 hold eight entries: variant 9 takes nothing from them.
    const EventList expected = {
        texturesEvent(3, 9), texturesEvent(1, 9),
        "compose creatures\\hirudon.prj body head none: 0 0 0 0 0 0 0 0 0 race 0 parts 0", "shadow scale"};
    EXPECT_EQ(services.events, expected);
    // Checks the helper against a literal, since the expected list above is built by that same
    // helper and would repeat its mistake.
    EXPECT_EQ(texturesEvent(3, 9), "textures 3009 3109 0 0");
    EXPECT_TRUE(log.contains("skin variant 9 lies beyond a texture table of mesh 3"));
    EXPECT_TRUE(log.contains("skin variant 9 lies beyond a texture table of mesh 1"));
    EXPECT_TRUE(log.contains("the race has no head 5"));
}

TEST_F(ModelMeshTest, ReloadDetachesAndComposesAgainAndResetTakesTheRacesTilt) {
    player->AttachMesh(nullptr);
    services.events.clear();
    player->ReloadMesh();
    // Without a body nothing is composed.
    EXPECT_EQ(services.events.front(), "null mesh creatures\\hirudon.prj");
    EXPECT_EQ(std::count_if(services.events.begin(), services.events.end(),
                            [](const std::string& e) { return e.starts_with("compose"); }),
              0);
    player->m_pBody = body;
    services.events.clear();
    player->ReloadMesh();
    EXPECT_EQ(services.events.front(), "null mesh creatures\\hirudon.prj");
    // The shadow scale is the last event of an attachment, so the composition is one place before
    // the end.
    EXPECT_TRUE(
        services.events[services.events.size() - 2].starts_with("compose creatures\\hirudon.prj body"));

    services.events.clear();
    player->m_uTilt = 0;
    player->m_vRadius = D3DXVECTOR3(0.8f, 1.0f, 0.8f);
    player->ResetMesh();
    EXPECT_EQ(services.events, (EventList{"null mesh creatures\\hirudon.prj", "shadow scale"}));
    EXPECT_EQ(player->m_pBody, nullptr);
    EXPECT_EQ(player->m_pMesh, baseCreature());
    EXPECT_EQ(player->m_uTilt, kHirudonTilt);
    EXPECT_FLOAT_EQ(player->m_vRadius.x, kHirudonRadius);

    // A creature type keeps its mesh attached: no detach.
    services.events.clear();
    wolf->ResetMesh();
    EXPECT_EQ(services.events, (EventList{"shadow scale"}));
    EXPECT_EQ(wolf->m_pMesh, world->m_apCreatureMeshes[demo::kCreatureWolf]);
}

// Each marker is turned by the creature's sine and cosine, then moved to its position. With sine 1
// and cosine 0, local (x, z) becomes (z, -x), so the first marker (1, 2, 3) ends at the place plus
// (3, 2, -1).
TEST_F(ModelMeshTest, MeshPointsAreTurnedAndMovedAndKeepToTheCapacity) {
    FakeCreatureMesh mesh{services.events, "wolf"};
    for (int i = 0; i < 12; ++i) {
        mesh.markers.emplace_back(1.0f, 2.0f, static_cast<float>(3 + i));
    }
    const LentMesh lent(*wolf, mesh);
    wolf->m_iAnim = 4;
    wolf->m_fAnimTime = 120.9f;
    wolf->m_fSin = 1.0f; // a quarter turn
    wolf->m_fCos = 0.0f;
    float out[3 * 12 + 1];
    // The first float after ten points of three. If the capacity were ignored, the eleventh marker
    // would overwrite it.
    out[30] = -7.0f;
    EXPECT_EQ(wolf->GetMeshPoints(out, 10), 10);
    EXPECT_EQ(out[30], -7.0f);
    EXPECT_EQ(mesh.lastPoseAnimation, 4);
    EXPECT_EQ(mesh.lastPoseFrame, 120);
    EXPECT_FLOAT_EQ(out[0], kMeshPlace.x + 3.0f);
    EXPECT_FLOAT_EQ(out[1], kMeshPlace.y + 2.0f);
    EXPECT_FLOAT_EQ(out[2], kMeshPlace.z - 1.0f);
    EXPECT_FLOAT_EQ(out[27], kMeshPlace.x + 12.0f);
    EXPECT_EQ(wolf->GetMeshPoints(out, 12), 12);
    // The effects see the same points.
    D3DXVECTOR3 points[2];
    EXPECT_EQ(static_cast<const FxModelView&>(*wolf).MarkerPoints(points, 2), 2);
    EXPECT_EQ(points[0], D3DXVECTOR3(kMeshPlace.x + 3.0f, kMeshPlace.y + 2.0f, kMeshPlace.z - 1.0f));
    wolf->m_pMesh = nullptr;
    EXPECT_EQ(wolf->GetMeshPoints(out, 10), 0);
}

namespace {

// A wolf whose body parts feed the three segment lists by hand field.
class CollisionTest : public ModelMeshTest {
protected:
    void SetUp() override {
        ModelMeshTest::SetUp();
        // Parts differ in x (0 to 4) and in length along z (1 to 5), so a segment found in a list
        // tells which part it came from. Part 3 is a body sum and is expected in none of the
        // lists.
        wolfMesh.partPoints = {pointSet(kBodySegment, 0, {{0, 1, 0}, {0, 1, 1}}),
                               pointSet(kBodySegment, 0, {{1, 1, 0}, {1, 1, 2}}),
                               pointSet(kBodySegment, 1, {{2, 1, 0}, {2, 1, 3}}),
                               pointSet(kBodySum, 0, {{3, 1, 0}, {3, 1, 4}}),
                               pointSet(kBodySegment, 2, {{4, 1, 0}, {4, 1, 5}})};
        wolf->m_pMesh = &wolfMesh;
        wolf->m_fSin = 0.0f;
        wolf->m_fCos = 1.0f;
    }

    // The world ends of the segments of a list.
    std::vector<std::pair<D3DXVECTOR3, D3DXVECTOR3>> segments(int list) const {
        std::vector<std::pair<D3DXVECTOR3, D3DXVECTOR3>> ends;
        for (auto* node = wolf->m_aSegments[list].Head(); node != nullptr; node = node->next) {
            ends.emplace_back(node->value->getWorldStart(), node->value->getWorldEnd());
        }
        return ends;
    }

    // These members are destroyed before the base fixture's world, so the wolf must not keep
    // pointers to them. The base TearDown releases the body mesh; a test that lends the sword or
    // staff releases those itself.
    FakeCreatureMesh wolfMesh{services.events, "wolf"};
    FakeMeshObject sword{services.events, "SWORD"};
    FakeMeshObject staff{services.events, "STAFF"};
};

} // namespace

TEST_F(CollisionTest, BodyPartsFeedTheListsOfTheirHandFieldsWithinTheMask) {
    wolf->m_iAnim = 3;
    wolf->m_fAnimTime = 250.7f;
    // Bit n of the mask admits part n, so 0x2 leaves part 1 alone, and its hand field of 0 sends
    // it to list 0.
    wolf->m_iCollisionPartMask = 0x2;
    wolf->BuildCollisionBodies();
    EXPECT_EQ(services.events, (EventList{"pose parts 3 250"}));
    using Ends = std::vector<std::pair<D3DXVECTOR3, D3DXVECTOR3>>;
    EXPECT_EQ(segments(0), (Ends{{kMeshPlace + D3DXVECTOR3(1, 1, 0), kMeshPlace + D3DXVECTOR3(1, 1, 2)}}));
    EXPECT_TRUE(segments(1).empty());
    EXPECT_TRUE(segments(2).empty());

    wolf->m_iCollisionPartMask = -1;
    wolf->m_fSin = 1.0f; // a quarter turn: local (x, z) goes to (z, -x)
    wolf->m_fCos = 0.0f;
    // A second build replaces the lists instead of adding to them: list 0 then holds parts 0 and 1
    // and nothing from the first build. Part 1's end (1, 1, 2) is turned to (2, 1, -1).
    wolf->BuildCollisionBodies();
    EXPECT_EQ(segments(0), (Ends{{kMeshPlace + D3DXVECTOR3(0, 1, 0), kMeshPlace + D3DXVECTOR3(1, 1, 0)},
                                 {kMeshPlace + D3DXVECTOR3(0, 1, -1), kMeshPlace + D3DXVECTOR3(2, 1, -1)}}));
    EXPECT_EQ(segments(1), (Ends{{kMeshPlace + D3DXVECTOR3(0, 1, -2), kMeshPlace + D3DXVECTOR3(3, 1, -2)}}));
    EXPECT_EQ(segments(2), (Ends{{kMeshPlace + D3DXVECTOR3(0, 1, -4), kMeshPlace + D3DXVECTOR3(5, 1, -4)}}));
    EXPECT_EQ(wolf->m_aSegments[1].Cursor(), wolf->m_aSegments[1].Head());

    wolf->m_iCollisionPartMask = 0;
    wolf->BuildCollisionBodies();
    for (int list = 0; list < Model::kHitRecords; ++list) {
        EXPECT_TRUE(segments(list).empty()) << list;
    }
}

TEST_F(CollisionTest, HeldMeshesGiveASegmentPerPointListThroughTheirBone) {
    // The sword covers three cases: two points give a segment, one point gives none, and of three
    // points just the first two count, so (9, 9, 9) appears in no segment.
    sword.pointLists = {{{0, 0, 0}, {0, 0, 1}}, {{0, 1, 0}}, {{0, 0, 0}, {0, 2, 0}, {9, 9, 9}}};
    staff.pointLists = {{{0, 0, 0}, {0, 0, 4}}};
    wolf->m_aHeldItems[Model::kHeldBoneII].iMeshId = 5;
    wolf->m_apHeldMesh[Model::kHeldBoneII] = &sword;
    wolf->m_aHeldItems[Model::kHeldTwoHanded].iMeshId = 6;
    wolf->m_apHeldMesh[Model::kHeldTwoHanded] = &staff;
    wolf->BuildCollisionBodies();
    // The fake's bone b sits at (b + 1, 0, 0); a list of one point gives no segment.
    using Ends = std::vector<std::pair<D3DXVECTOR3, D3DXVECTOR3>>;
    // The held slot decides both bone and list: bone 0 puts the sword at x + 1 in list 0, bone 2
    // puts the staff at x + 3 in list 1. Neither list holds a body segment here, while list 2,
    // with no weapon, does.
    EXPECT_EQ(segments(0), (Ends{{kMeshPlace + D3DXVECTOR3(1, 0, 0), kMeshPlace + D3DXVECTOR3(1, 0, 1)},
                                 {kMeshPlace + D3DXVECTOR3(1, 0, 0), kMeshPlace + D3DXVECTOR3(1, 2, 0)}}));
    EXPECT_EQ(segments(1), (Ends{{kMeshPlace + D3DXVECTOR3(3, 0, 0), kMeshPlace + D3DXVECTOR3(3, 0, 4)}}));
    EXPECT_EQ(segments(2).size(), 1u); // hand field 2 from the body
    // The body is posed before the weapons are hung on its bones. Each weapon is attached once
    // more than it gives segments: three times for the sword's two, twice for the staff's one.
    const EventList expected = {"pose parts 0 0", "detach 0", "attach 0 SWORD", "attach 0 SWORD",
                                "attach 0 SWORD", "detach 2", "attach 2 STAFF", "attach 2 STAFF"};
    EXPECT_EQ(services.events, expected);
    wolf->m_apHeldMesh[Model::kHeldBoneII] = nullptr;
    wolf->m_apHeldMesh[Model::kHeldTwoHanded] = nullptr;
}

namespace {

// The local player as the target: six shape parts far above, each of which the test can bring onto
// the wolf's blow (list 2: along z, 2 units to the side at height 1, 3 units long).
class StrikeTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        wolf->m_iCollisionPartMask = 0x4; // only part 2: the hand-1 segment of list 2
        player->m_pMesh = &playerMesh;
        player->m_vPos = kMeshPlace;
        player->m_fSin = 0.0f;
        player->m_fCos = 1.0f;
        for (int i = 0; i < 6; ++i) {
            // The fixture keeps ownership and the player's lists get raw pointers. There is one
            // list per part, in part order, so a spurt's name tells which part was struck.
            spurts.push_back(
                std::make_unique<FakeCreatureEffect>(services.events, "spurt" + std::to_string(i)));
            player->m_PartFxLists.emplace_back();
            player->m_PartFxLists.back().Append(spurts.back().get());
        }
        Touch(-1);
    }
    void TearDown() override {
        player->m_PartFxLists.clear();
        CollisionTest::TearDown();
    }
    // Only that part lies on the blow's line.
    void Touch(int part) {
        playerMesh.partPoints.clear();
        for (int i = 0; i < 6; ++i) {
            // The blow runs along x = 2, y = 1 from z = 0 to 3, and the chosen part lies inside it
            // from 1.3 to 1.7. The others are 49 units higher, far beyond the threshold of 1; -1
            // matches no part.
            const float y = i == part ? 1.0f : 50.0f;
            playerMesh.partPoints.push_back(pointSet(kBodySum, -1, {{2.0f, y, 1.3f}, {2.0f, y, 1.7f}}, 1.0f));
        }
    }
    // A record is armed while this pointer is set, and its own hit serves for that. Record n tests
    // the segments of list n, so Arm(1) uses the wolf's hand segment.
    void Arm(int record) { wolf->m_aHitRecords[record].pArming = &wolf->m_aHitRecords[record].hit; }
    std::vector<std::string> Starts() const {
        std::vector<std::string> starts;
        for (const std::string& event : services.events) {
            if (event.starts_with("start")) {
                starts.push_back(event);
            }
        }
        return starts;
    }

    FakeCreatureMesh playerMesh{services.events, "player"};
    std::vector<std::unique_ptr<FakeCreatureEffect>> spurts;
};

} // namespace

TEST_F(StrikeTest, APartIsReportedOnceWhileTheBlowStaysOnIt) {
    Arm(1);
    Touch(3);
    // The age of 4 is a marker: a reported hit sets it to 0, so writing it again before the second
    // call shows whether that call reported.
    player->m_fAge = 4.0f;
    wolf->TestCollisions(player);
    EXPECT_EQ(wolf->m_aHitRecords[1].iLastPart, 3);
    EXPECT_EQ(player->m_fAge, 0.0f);
    player->m_fAge = 4.0f;
    wolf->TestCollisions(player);
    EXPECT_EQ(player->m_fAge, 4.0f);
    EXPECT_EQ(Starts(), (std::vector<std::string>{"start spurt3 150"}));
}

TEST_F(StrikeTest, PartsThreeFiveThreeAreAllReported) {
    Arm(1);
    // Just the last part is remembered, not every part struck so far: once 5 has replaced 3, the
    // return to 3 is a new hit.
    for (int part : {3, 5, 3}) {
        Touch(part);
        wolf->TestCollisions(player);
    }
    EXPECT_EQ(Starts(),
              (std::vector<std::string>{"start spurt3 150", "start spurt5 150", "start spurt3 150"}));
}

TEST_F(StrikeTest, PartZeroIsStruckWithoutASpurt) {
    Arm(1);
    Touch(0);
    player->m_fAge = 4.0f;
    wolf->TestCollisions(player);
    // Part 0 is a real hit and must not be confused with the -1 that means no part; the spurt
    // alone is left out.
    EXPECT_EQ(wolf->m_aHitRecords[1].iLastPart, 0);
    EXPECT_EQ(player->m_fAge, 0.0f);
    EXPECT_TRUE(Starts().empty());
}

TEST_F(StrikeTest, NothingHappensWithoutAnArmedRecordOrATouch) {
    Touch(3);
    player->m_fAge = 4.0f;
    wolf->TestCollisions(player);
    // With no record armed the call ends before it poses a mesh, as the empty list shows.
    EXPECT_TRUE(services.events.empty());
    EXPECT_EQ(player->m_fAge, 4.0f);
    // Armed, but list 1's segments (no parts in its mask) touch nothing: no part is reported.
    Arm(0);
    wolf->TestCollisions(player);
    EXPECT_EQ(services.events, (EventList{"pose parts 0 0"}));
    EXPECT_EQ(wolf->m_aHitRecords[0].iLastPart, -1);
    EXPECT_EQ(player->m_fAge, 4.0f);
    // Disarming forgets the last part: the next blow may strike it again.
    Arm(1);
    wolf->TestCollisions(player);
    wolf->ClearHitRecords();
    Arm(1);
    wolf->TestCollisions(player);
    EXPECT_EQ(Starts(), (std::vector<std::string>{"start spurt3 150", "start spurt3 150"}));
}
