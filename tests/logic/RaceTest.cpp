// Races: file names, race files from our writer read back field by field and refused at every
// truncation, the race meshes loaded through the fake factory, the races' share of device loss, and the
// start parameters of character creation (Reload, Adjust, Get) on the local player.

#include "logic/Race.h"
#include "engine/LittleEndian.h"
#include "logic/ConsoleCommand.h"
#include "logic/Model.h"
#include "logic/Skill.h"
#include "logic/StartRaceParameters.h"
#include "platform/sys/CrtRand.h"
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
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

const D3DXVECTOR3 kRaceSpot{200.0f, 0.0f, 200.0f};

// A race with a value in every field, two skill lists and a text of five characters.
RaceFile richRace() {
    RaceFile race;
    race.index = 3;
    race.name = "Skirros";
    race.pronounWord = 0x04030201;
    // Three coefficients of each curve are set from the curve's number, so a shifted or swapped
    // curve shows: curve 3 gets 3, 1.5 and -4.
    for (int c = 0; c < 8; ++c) {
        race.curves[c].a[0] = static_cast<float>(c);
        race.curves[c].a[4] = 0.5f * static_cast<float>(c);
        race.curves[c].b[2] = -1.0f - static_cast<float>(c);
    }
    for (int i = 0; i < 32; ++i) {
        race.partMeshIds[i] = 100 + i;
    }
    race.kept.assign(928, 0);
    // Marks on the first and last byte show that the whole block of 928 bytes is read, and from
    // the right place.
    race.kept[0] = 0x11;
    race.kept[927] = 0x99;
    for (int k = 0; k < 26; ++k) {
        race.coefficients[k][0] = 0.25f * static_cast<float>(k);
        race.coefficients[k][1] = 2.0f + static_cast<float>(k);
    }
    race.unused = 77;
    for (int i = 0; i < 7; ++i) {
        race.bases[i] = 8.0f + static_cast<float>(i);
        race.weights[i] = 10.0f + static_cast<float>(i);
    }
    race.attributePoints = 12.0f;
    race.weightPoints = 45.0f;
    // Two skills here and one below: the different lengths tell the lists apart, and the offsets
    // in CountsBeyondTheFileAreRefused rely on them.
    race.firstSkills = {demo::kSkillBasic, demo::kSkillHandToHand};
    race.secondSkills = {demo::kSkillRangedWeapon};
    race.text = "Quick";
    return race;
}

// Holds a scratch game directory, fake services that record events and, on demand, an offline
// world. The world is declared last and so destroyed first, while the services and the directory
// still stand. TearDown clears g_pPlayer because it points into that world, and frees the races,
// which are global and would otherwise pass into the next test.
class RaceTest : public ::testing::Test {
protected:
    void TearDown() override {
        g_pPlayer = nullptr;
        FreeRaces();
    }
    // The offline world on the demo's game data with the local player of the type as g_pPlayer.
    void StartDemoWorld(int32_t localType) {
        // The files have to be there before the world is made, as it loads its races from them.
        dir.writeGameData(demoLogicInfo(), demoProfilesArchive());
        world = std::make_unique<OfflineWorld>(localType, kRaceSpot);
        g_pPlayer = world->Local();
        // Drops what the start itself recorded, so that a test sees its own events only.
        services.events.clear();
    }

    ScratchGameDir dir{"race"};
    FakeServices services;
    std::unique_ptr<OfflineWorld> world;
};

// Ids without an entry, in gaps such as 6 and 15 as well as at -1 and 255, give "unknown?" and not
// null.
TEST(RaceNameTest, TheBuiltInTableWithTheFirstEntryOfAnIdWinning) {
    const struct {
        int32_t id;
        const char* name;
    } cases[] = {{0, "Hirudon"},   {1, "HumanM"},    {4, "Riven"},       {5, "VoidseerKinM"},
                 {6, "unknown?"},  {15, "unknown?"}, {16, "FaderLance"}, {22, "Chromatoraptor"},
                 {29, "Thull"},    {40, "Varth"},    {41, "unknown?"},   {255, "unknown?"},
                 {-1, "unknown?"}, {24, "Vuduvovo"}, {33, "Voidseer"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(RaceName(c.id), c.name) << c.id;
    }
}

// The index is written in base 16 with the letters a to p, over the four characters before the
// extension. 18 is 1 x 16 + 2 and ends in bc; 26 is 16 + 10 and ends in bk; 63 is 3 x 16 + 15 and
// ends in dp.
TEST(RaceFileNameTest, IndexBecomesFourLetters) {
    const struct {
        int32_t index;
        const char* name;
    } cases[] = {{0, "races\\raceaaaa.rac"},
                 {1, "races\\raceaaab.rac"},
                 {18, "races\\raceaabc.rac"},
                 {26, "races\\raceaabk.rac"},
                 {63, "races\\raceaadp.rac"}};
    for (const auto& c : cases) {
        std::string name;
        ASSERT_TRUE(raceFileName("races\\racexxxx.rac", c.index, name));
        EXPECT_EQ(name, c.name) << c.index;
    }
    // A pattern without four characters to replace before its extension is refused, and the output
    // string is left as it was.
    std::string name = "kept";
    EXPECT_FALSE(raceFileName("a.rac", 0, name));
    EXPECT_EQ(name, "kept");
}

// Writes richRace with our writer and compares the fields after LoadFrom. The demo world is
// started first because the file names skills by id while the race holds pointers to the loaded
// skills.
TEST_F(RaceTest, FileReadsBackEveryField) {
    StartDemoWorld(demo::kRaceHirudon);
    const RaceFile written = richRace();
    const std::vector<uint8_t> bytes = raceFileBytes(written);
    Race race(written.index);
    ASSERT_TRUE(race.LoadFrom(bytes.data(), bytes.size(), "rich"));
    EXPECT_STREQ(race.m_szName, "Skirros");
    EXPECT_EQ(race.m_uPronounWord, 0x04030201u);
    for (int c = 0; c < 8; ++c) {
        CProfile& curve = race.m_aProfiles[c];
        EXPECT_EQ(curve.Type(), 1) << c;
        EXPECT_EQ(curve.CurveA()[0], static_cast<float>(c));
        EXPECT_EQ(curve.CurveA()[4], 0.5f * static_cast<float>(c));
        EXPECT_EQ(curve.CurveB()[2], -1.0f - static_cast<float>(c));
    }
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(race.m_aiPartMeshIds[i], 100 + i);
    }
    EXPECT_EQ(race.m_abKept[0], 0x11);
    EXPECT_EQ(race.m_abKept[927], 0x99);
    for (int k = 0; k < 26; ++k) {
        EXPECT_EQ(race.m_afCoefficients[k][0], 0.25f * static_cast<float>(k));
        EXPECT_EQ(race.m_afCoefficients[k][1], 2.0f + static_cast<float>(k));
    }
    const StartParameters& start = race.m_Start;
    EXPECT_EQ(start.iUnused, 77);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(start.afBases[i], 8.0f + static_cast<float>(i));
        EXPECT_EQ(start.afWeights[i], 10.0f + static_cast<float>(i));
    }
    EXPECT_EQ(start.fAttributePoints, 12.0f);
    EXPECT_EQ(start.fWeightPoints, 45.0f);
    const std::vector<Skill*> first = {skillAt(demo::kSkillBasic), skillAt(demo::kSkillHandToHand)};
    const std::vector<Skill*> second = {skillAt(demo::kSkillRangedWeapon)};
    // Compares pointers: the race refers to the shared skills and makes none of its own.
    EXPECT_EQ(start.FirstSkills, first);
    EXPECT_EQ(start.SecondSkills, second);
    ASSERT_NE(race.Text(), nullptr);
    EXPECT_STREQ(race.Text(), "Quick");
    // The equipment defaults are not in the file: every slot stays free.
    for (int32_t slot : race.m_aiDefaultSlots) {
        EXPECT_EQ(slot, 0);
    }
}

// Neither oddity fails the load. A text of length 0 leaves Text null, not an empty string, and an
// unknown skill id, too large or negative, is left out with a log line while the valid one is
// kept.
TEST_F(RaceTest, EmptyTextAndUnknownSkills) {
    StartDemoWorld(demo::kRaceHirudon);
    RaceFile written = richRace();
    written.text.clear();
    written.firstSkills = {demo::kSkillSurvival, 500, -2};
    const std::vector<uint8_t> bytes = raceFileBytes(written);
    Race race(written.index);
    CapturedLog log;
    ASSERT_TRUE(race.LoadFrom(bytes.data(), bytes.size(), "odd"));
    EXPECT_EQ(race.Text(), nullptr);
    const std::vector<Skill*> first = {skillAt(demo::kSkillSurvival)};
    EXPECT_EQ(race.m_Start.FirstSkills, first);
    EXPECT_TRUE(log.contains("names skill 500"));
    EXPECT_TRUE(log.contains("names skill -2"));
}

// Tries every length from 0 to one byte less than the whole, so a field read without a length
// check shows as a load that succeeds or as a read past the end.
TEST_F(RaceTest, EveryTruncationIsRefused) {
    const std::vector<uint8_t> bytes = raceFileBytes(richRace());
    for (size_t size = 0; size < bytes.size(); ++size) {
        // An exactly sized copy, so that a read past the end is caught under the address sanitizer.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        Race race(3);
        EXPECT_FALSE(race.LoadFrom(cut.data(), cut.size(), "cut")) << size;
    }
}

// Each case breaks one count in an otherwise whole file. p, the count of first skills, is at 1957;
// two ids follow, so q is at 1957 + 4 + 2 x 4 = 1969, and after one id the text length L is at
// 1969 + 4 + 4 = 1977. An L of 6 asks for one character more than "Quick" has. A change to
// richRace's lists, or to the layout before them, moves these offsets.
TEST_F(RaceTest, CountsBeyondTheFileAreRefused) {
    std::vector<uint8_t> bytes = raceFileBytes(richRace());
    const struct {
        const char* field;
        size_t offset;
        int32_t value;
    } cases[] = {{"p", 1957, 1000}, {"p negative", 1957, -1}, {"q", 1969, 3}, {"L", 1977, 6}};
    for (const auto& c : cases) {
        std::vector<uint8_t> changed = bytes;
        writeLeI32(changed.data() + c.offset, c.value);
        Race race(3);
        EXPECT_FALSE(race.LoadFrom(changed.data(), changed.size(), "counts")) << c.field;
    }
}

// Only the five races of the demo get an object; the other entries of g_apRaces stay null, so
// whoever indexes the table has to check.
TEST_F(RaceTest, DemoRacesLoadAndMissingOnesStayEmpty) {
    StartDemoWorld(demo::kRaceHirudon);
    for (int i = 0; i < Race::kCount; ++i) {
        const bool present = i == demo::kRaceHirudon || i == demo::kRaceHumanM || i == demo::kCreatureWolf ||
                             i == demo::kCreatureGreyWolf || i == demo::kCreatureBlackWolf;
        ASSERT_EQ(g_apRaces[i] != nullptr, present) << i;
        if (present) {
            EXPECT_EQ(g_apRaces[i]->m_iIndex, i);
        }
    }
    EXPECT_STREQ(g_apRaces[demo::kRaceHumanM]->m_szName, "HumanM");
    EXPECT_EQ(g_apRaces[demo::kCreatureWolf]->m_iTiltMode, 1);
    EXPECT_EQ(world->Local()->m_pRace, g_apRaces[demo::kRaceHirudon]);
}

// Reload returns 1 both for a player whose type has no race and for no player at all. It logs "Bad
// Race" before it gets to its own line, so that line in the log means the reload went ahead.
TEST_F(RaceTest, ReloadRefusesATypeWithoutRace) {
    StartDemoWorld(2); // the demo has no race 2
    CStartRaceParameters parameters;
    CapturedLog log;
    EXPECT_EQ(parameters.Reload(), 1);
    EXPECT_TRUE(log.contains("Bad Race\n"));
    EXPECT_FALSE(log.contains("CStartRaceParameters::Reload\n"));
    g_pPlayer = nullptr;
    EXPECT_EQ(parameters.Reload(), 1);
}

// The mesh index and races of the mesh tests: records 2 and 4 are heads, 1 and 3 part models.
class RaceMeshTest : public RaceTest {
protected:
    // Writes the game data but starts nothing, so each test makes its own WorldLogic and can watch
    // the load from its first event.
    void SetUp() override {
        const LogicInfoWriter info = demoLogicInfo();
        ProfilesArchive archive;
        archive.AddText(info.Path("CreaturesInfo"), creatureListText(demoCreatureList()));
        const IndexFilePair mesh = meshIndexFiles(
            {{"models\\a", 0, {}}, {"heads\\ha", 2, {}}, {"models\\b", 0, {}}, {"heads\\hb", 2, {}}});
        archive.Add(info.Path("OrselDataDirectory") + "meshno.dat", mesh.count);
        archive.Add(info.Path("OrselDataDirectory") + "mesh.idx", mesh.index);
        RaceFile player = richRace();
        player.index = demo::kRaceHirudon;
        std::fill(std::begin(player.partMeshIds), std::end(player.partMeshIds), 0);
        // Part models 1 and 3 alternate with heads 2 and 4, 0 is an empty place, and 9 is beyond
        // the four records of the index.
        const int32_t ids[] = {1, 2, 0, 3, 4, 0, 9};
        std::copy(std::begin(ids), std::end(ids), player.partMeshIds);
        // Seventeen heads: one more than a race holds.
        RaceFile manyHeads = player;
        manyHeads.index = demo::kRaceHumanM;
        std::fill(manyHeads.partMeshIds, manyHeads.partMeshIds + 17, 2);
        // The creature keeps the mesh ids of the player race, so if it ends up without heads and
        // part models, that is due to its type.
        RaceFile creature = player;
        creature.index = demo::kCreatureWolf;
        for (const RaceFile* race : {&player, &manyHeads, &creature}) {
            archive.Add(raceFilePath(info.Path("RaceDirectory"), race->index), raceFileBytes(*race));
        }
        dir.writeGameData(info, archive);
    }
};

TEST_F(RaceMeshTest, PlayerRacesGetHeadsAndPartModels) {
    // Loading must leave the working directory as it found it.
    const std::filesystem::path before = std::filesystem::current_path();
    CapturedLog log;
    auto logic = std::make_unique<WorldLogic>();
    EXPECT_EQ(std::filesystem::current_path(), before);
    services.events.erase(services.events.begin()); // "create known characters"
    // The meshes are loaded in the order of the ids, with 0 and 9 leaving no event. Heads are
    // loaded along with the part models but do not appear among the part meshes in the last event.
    const EventList expected = {"project creatures\\hirudon.prj",
                                "part models\\a.msh id 1",
                                "part models\\ha.msh id 2",
                                "part models\\b.msh id 3",
                                "part models\\hb.msh id 4",
                                "free geometry creatures\\hirudon.prj",
                                "free materials creatures\\hirudon.prj",
                                "part meshes creatures\\hirudon.prj: models\\a.msh models\\b.msh"};
    ASSERT_GE(services.events.size(), expected.size());
    EXPECT_EQ(EventList(services.events.begin(), services.events.begin() + expected.size()), expected);
    Race* race = g_apRaces[demo::kRaceHirudon];
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->m_pBaseCreature, logic->m_apCreatureMeshes[demo::kRaceHirudon]);
    ASSERT_EQ(race->m_iHeadCount, 2);
    EXPECT_EQ(static_cast<FakeCreatureMesh*>(race->m_apHeads[0])->Name(), "models\\ha.msh");
    EXPECT_EQ(static_cast<FakeCreatureMesh*>(race->m_apHeads[1])->Name(), "models\\hb.msh");
    EXPECT_EQ(race->m_PartModels.Count(), 2);
    EXPECT_TRUE(log.contains("Head 0 \nHead 1 \n"));
    // Mesh 9 has no record: left out with a line.
    EXPECT_TRUE(log.contains("mesh 9 has no record"));

    Race* crowded = g_apRaces[demo::kRaceHumanM];
    ASSERT_NE(crowded, nullptr);
    // Seventeen head ids against room for 16: the extra one is left out with a log line and the
    // race still loads.
    EXPECT_EQ(crowded->m_iHeadCount, Race::kMaxHeads);
    EXPECT_TRUE(log.contains("beyond the 16 heads"));

    // A creature type loads its project and nothing else.
    Race* wolf = g_apRaces[demo::kCreatureWolf];
    ASSERT_NE(wolf, nullptr);
    EXPECT_EQ(wolf->m_PartModels.Count(), 0);
    EXPECT_EQ(wolf->m_iHeadCount, 0);
    const std::string wolfProject = "project creatures\\wolf.prj";
    const auto at = std::find(services.events.begin(), services.events.end(), wolfProject);
    ASSERT_NE(at, services.events.end());
    ASSERT_NE(at + 1, services.events.end());
    EXPECT_EQ(*(at + 1), "load models\\a.msh kind 0"); // the mesh cache's sentinel, made next
}

// Release and restore go through the races by index, each with its project first and then its part
// models. HumanM has only heads, so its project stands alone. The projects of the player races are
// restored as composite, the wolf's is not.
TEST_F(RaceMeshTest, DeviceLossReleasesAndRecreatesRaceModels) {
    auto logic = std::make_unique<WorldLogic>();
    services.events.clear();
    releaseRaceDeviceObjects();
    restoreRaceDeviceObjects();
    // Heads feed compositions only and keep no buffers of their own.
    const EventList expected = {"release creatures\\hirudon.prj",
                                "release models\\a.msh",
                                "release models\\b.msh",
                                "release creatures\\humanm.prj",
                                "release creatures\\wolf.prj",
                                "restore creatures\\hirudon.prj composite",
                                "restore models\\a.msh",
                                "restore models\\b.msh",
                                "restore creatures\\humanm.prj composite",
                                "restore creatures\\wolf.prj"};
    EXPECT_EQ(services.events, expected);
}

// The races end with the WorldLogic, without a call from the test, and the global table is cleared
// so that no pointer to a freed race remains. TearDown's FreeRaces then meets an empty table.
TEST_F(RaceMeshTest, FreeingTheWorldFreesRacesAfterTheirBaseCreatures) {
    auto logic = std::make_unique<WorldLogic>();
    services.events.clear();
    logic.reset();
    ASSERT_GE(services.events.size(), 3u);
    EXPECT_EQ(services.events[0], "delete creatures\\hirudon.prj");
    for (Race* race : g_apRaces) {
        EXPECT_EQ(race, nullptr);
    }
    // Part and head models of both player races (2 + 2 + 16) and the mesh cache's sentinel.
    EXPECT_EQ(std::count_if(services.events.begin(), services.events.end(),
                            [](const std::string& e) { return e.starts_with("delete models\\"); }),
              21);
}

// Fills the player with leftovers, reloads and checks that they are gone. What replaces them comes
// from the race: bases and weights go to the player with their bonuses cleared, the pools, skills
// and text go to the parameters, and the base creature becomes the player's mesh.
TEST_F(RaceTest, ReloadPreparesTheLocalPlayer) {
    StartDemoWorld(demo::kRaceHirudon);
    Model& player = *world->Local();
    const Race& race = *g_apRaces[demo::kRaceHirudon];
    // Both objects are on the test's stack, so Reload may only let go of them, not delete them. It
    // has to let go, as the world outlives this test body.
    FakeMeshObject held(services.events, "held");
    FakeCreatureMesh part(services.events, "part");
    player.m_Appearance.aBytes[3] = 9;
    player.m_uClassBit = 0;
    player.m_pRace = nullptr;
    player.m_aAttributes[2].fBonus = 4.0f;
    player.m_aAttributeExperience[5].weight.fBonus = 3.0f;
    player.m_iAnim = 5;
    player.m_iPrevAnim = 6;
    player.m_iNextAnim = 7;
    player.m_dSimTime = 12.5;
    const int32_t values[4] = {1, 2, 3, 4};
    player.m_Effects.Insert(new EffectEntry(55, values));
    player.m_Composition.Append(&part);
    player.m_apHeldMesh[1] = &held;
    player.m_aHeldItems[1].iMeshId = 6;

    crtSrand(4321);
    // Two statements, because C++ does not fix the order in which the operands of + are evaluated,
    // and the first draw has to be the high part. Seeding again with the same number then lets
    // Reload draw the same two values.
    const auto high = static_cast<uint32_t>(crtRand());
    const uint32_t random = high * 64000u + static_cast<uint32_t>(crtRand());
    crtSrand(4321);
    CStartRaceParameters parameters;
    CapturedLog log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(parameters.Reload(), 0);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(parameters.m_uRandom, random);
    EXPECT_TRUE(log.contains("CStartRaceParameters::Reload\n"));
    char line[128];
    // %lx takes an unsigned long, so the address is turned into that type first; where it is
    // narrower than a pointer, the high bits are cut.
    std::snprintf(line, sizeof(line), "CStartRaceParameters::Reload Set Gracz m_pCreature %lx\n",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(race.m_pBaseCreature)));
    EXPECT_EQ(out, line);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(parameters.afBases[i], race.m_Start.afBases[i]);
        EXPECT_EQ(player.m_aAttributes[i].fBase, race.m_Start.afBases[i]);
        EXPECT_EQ(player.m_aAttributes[i].fBonus, 0.0f);
        EXPECT_EQ(player.m_aAttributes[i].fTotal, race.m_Start.afBases[i]);
        EXPECT_EQ(parameters.afWeights[i], race.m_Start.afWeights[i]);
        EXPECT_EQ(player.m_aAttributeExperience[i].weight.fBase, race.m_Start.afWeights[i]);
        EXPECT_EQ(player.m_aAttributeExperience[i].weight.fBonus, 0.0f);
    }
    EXPECT_EQ(parameters.fAttributePoints, race.m_Start.fAttributePoints);
    EXPECT_EQ(parameters.fAttributePointsLeft, race.m_Start.fAttributePoints);
    EXPECT_EQ(parameters.fWeightPoints, race.m_Start.fWeightPoints);
    EXPECT_EQ(parameters.fWeightPointsLeft, race.m_Start.fWeightPoints);
    EXPECT_EQ(parameters.FirstSkills, race.m_Start.FirstSkills);
    EXPECT_EQ(parameters.SecondSkills, race.m_Start.SecondSkills);
    EXPECT_EQ(parameters.Text, race.m_Start.Text);
    EXPECT_EQ(player.m_uClassBit, 1);
    EXPECT_EQ(player.m_pRace, &race);
    for (uint8_t byte : player.m_Appearance.aBytes) {
        EXPECT_EQ(byte, 0);
    }
    EXPECT_EQ(player.m_pMesh, race.m_pBaseCreature);
    EXPECT_EQ(player.m_iAnim, 0);
    EXPECT_EQ(player.m_iPrevAnim, 0);
    EXPECT_EQ(player.m_iNextAnim, 0);
    EXPECT_EQ(player.m_Effects.Count(), 0);
    EXPECT_EQ(player.m_dSimTime, 0.0);
    EXPECT_EQ(player.m_Composition.Count(), 0);
    EXPECT_EQ(player.m_apHeldMesh[1], nullptr);
    EXPECT_EQ(player.m_aHeldItems[1].iMeshId, 0);
    // The mesh is rebuilt last: detached from the body, no composition without one, the shadow scale.
    const auto detached =
        std::find(services.events.begin(), services.events.end(), "null mesh creatures\\hirudon.prj");
    ASSERT_NE(detached, services.events.end());
    EXPECT_EQ(services.events.back(), "shadow scale");
    EXPECT_EQ(std::count_if(detached, services.events.end(),
                            [](const std::string& e) { return e.starts_with("compose"); }),
              0);
}

TEST_F(RaceTest, ApplyComposesTheChosenAppearance) {
    StartDemoWorld(demo::kRaceHirudon);
    Model& player = *world->Local();
    CStartRaceParameters parameters;
    ASSERT_EQ(parameters.Reload(), 0);
    int storage = 0;
    // A composition needs a body. Here any pointer that is not null will do, so the address of a
    // local int serves; it is taken away again before the int goes.
    player.m_pBody = reinterpret_cast<CCreatureParams*>(&storage);
    // Set after Reload, which clears the appearance bytes. Byte 1 is the first of the nine numbers
    // in the compose event below.
    player.m_Appearance.aBytes[1] = 3;
    services.events.clear();
    parameters.Apply();
    ASSERT_GE(services.events.size(), 3u);
    EXPECT_EQ(services.events.front(), "null mesh creatures\\hirudon.prj");
    EXPECT_TRUE(
        services.events[services.events.size() - 2].starts_with("compose creatures\\hirudon.prj body"));
    EXPECT_NE(services.events[services.events.size() - 2].find(": 3 0 0 0 0 0 0 0 0 race 0"),
              std::string::npos);
    EXPECT_EQ(services.events.back(), "shadow scale");
    player.m_pBody = nullptr;
    g_pPlayer = nullptr;
    services.events.clear();
    parameters.Apply(); // no player: nothing
    EXPECT_TRUE(services.events.empty());
}

// Parameters 0 to 6 are attributes and 7 to 13 their weights, each group with its own pool. A
// change happens whole or not at all: spending 3 with 2 left moves nothing, nor does taking 1 from
// a bonus of 0.5. A weight may rise only while its bonus is at most a third of the weight pool,
// here 30 / 3 = 10, so 10 goes to 11 and 11 stays.
TEST_F(RaceTest, AdjustMovesPointsWithinThePools) {
    StartDemoWorld(demo::kRaceHirudon);
    Model& player = *world->Local();
    CStartRaceParameters parameters;
    ASSERT_EQ(parameters.Reload(), 0);
    ASSERT_EQ(parameters.fWeightPoints, 30.0f);
    const struct {
        const char* name;
        int parameter;
        float amount;
        float left;  // points left of the parameter's pool before
        float bonus; // the parameter's bonus before
        float leftAfter;
        float bonusAfter;
    } cases[] = {
        {"spend within the pool", 0, 3.0f, 10.0f, 0.0f, 7.0f, 3.0f},
        {"spend more than is left", 0, 3.0f, 2.0f, 0.0f, 2.0f, 0.0f},
        {"give back", 6, -2.0f, 1.0f, 2.5f, 3.0f, 0.5f},
        {"give back more than the bonus", 3, -1.0f, 4.0f, 0.5f, 4.0f, 0.5f},
        {"weight at a third may rise", 7, 1.0f, 20.0f, 10.0f, 19.0f, 11.0f},
        {"weight above a third may not", 7, 1.0f, 19.0f, 11.0f, 19.0f, 11.0f},
        {"weight beyond its pool", 13, 5.0f, 4.0f, 0.0f, 4.0f, 0.0f},
        {"weight given back", 12, -4.0f, 0.0f, 4.0f, 4.0f, 0.0f},
        {"unknown parameter", 14, 1.0f, 5.0f, 0.0f, 5.0f, 0.0f},
        {"negative parameter", -1, -1.0f, 5.0f, 0.0f, 5.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool attribute = c.parameter < 7;
        float& left = attribute ? parameters.fAttributePointsLeft : parameters.fWeightPointsLeft;
        // A parameter out of range has no value to watch, so the scratch takes its place. -1
        // counts as an attribute in this test, 14 as a weight, which decides the pool that is
        // watched.
        StatValue scratch;
        StatValue& value = c.parameter < 0 || c.parameter > 13 ? scratch
                           : attribute                         ? player.m_aAttributes[c.parameter]
                                       : player.m_aAttributeExperience[c.parameter - 7].weight;
        // Pool and bonus are set directly for each row, so what an earlier row did to them does
        // not matter.
        left = c.left;
        value.fBonus = c.bonus;
        // Every call recomputes the derived stats, also when it changes nothing.
        player.m_Health.maximum.fBase = -1.0f;
        parameters.Adjust(c.parameter, c.amount);
        EXPECT_EQ(left, c.leftAfter);
        EXPECT_EQ(value.fBonus, c.bonusAfter);
        EXPECT_GT(player.m_Health.maximum.fBase, 0.0f);
        if (c.parameter >= 0 && c.parameter <= 13) {
            // Get reads the total, which the test did not update after setting the bonus, so this
            // also shows that Adjust recomputes it when it refuses the change.
            EXPECT_EQ(parameters.Get(c.parameter), value.fBase + value.fBonus);
        }
    }
}

// Parameter 9 is weight 9 - 7 = 2. The answer is -1 for a number outside 0 to 13, and also for a
// valid number when there is no player.
TEST_F(RaceTest, GetReadsTotalsOnly) {
    StartDemoWorld(demo::kRaceHumanM);
    CStartRaceParameters parameters;
    ASSERT_EQ(parameters.Reload(), 0);
    const Race& race = *g_apRaces[demo::kRaceHumanM];
    parameters.Adjust(4, 2.0f);
    EXPECT_EQ(parameters.Get(4), race.m_Start.afBases[4] + 2.0f);
    EXPECT_EQ(parameters.Get(9), race.m_Start.afWeights[2]);
    EXPECT_EQ(parameters.Get(14), -1.0f);
    EXPECT_EQ(parameters.Get(-1), -1.0f);
    g_pPlayer = nullptr;
    EXPECT_EQ(parameters.Get(0), -1.0f);
}

TEST_F(RaceTest, StartUpStepMakesTheObjectAndReloads) {
    StartDemoWorld(demo::kRaceHumanM);
    testing::internal::CaptureStdout();
    loadStartRaceParameters();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(g_pStartRaceParameters, nullptr);
    EXPECT_EQ(g_pStartRaceParameters->fAttributePointsLeft,
              g_apRaces[demo::kRaceHumanM]->m_Start.fAttributePoints);
    EXPECT_NE(out.find("CStartRaceParameters::Reload Set Gracz"), std::string::npos);
    // A second start-up step begins from an empty object.
    g_pStartRaceParameters->fAttributePointsLeft = 99.0f;
    // Without a player Reload stops before it fills anything, so the pool stays at the 0 of an
    // empty object; a 99 here would mean that the old values were kept.
    g_pPlayer = nullptr;
    loadStartRaceParameters();
    EXPECT_EQ(g_pStartRaceParameters->fAttributePointsLeft, 0.0f);
}

// No answer is a null pointer, not an empty string, so a caller has to check before using it as
// text.
TEST(ConsoleCommandTest, AnswersNothing) {
    EXPECT_EQ(ConsoleCommand("/help"), nullptr);
    EXPECT_EQ(ConsoleCommand(""), nullptr);
}

} // namespace
