// Appearance changes: the own player's and one other creature's look rebuilt a frame, the held-thing
// texture names from the demo's texture index, the part meshes, and the composite bodies' accounting
// over a seeded run of arrivals, departures and changes.

#include "logic/EffectEntry.h"
#include "logic/IndexFiles.h"
#include "models/CreatureParams.h"
#include "tests/net/CreatureUpdatesFixture.h"
#include "tools/gamedata/DemoContent.h"

#include <algorithm>
#include <random>
#include <set>
#include <string>

namespace {

const std::string kDir = "textures\\";

std::string nameOf(const Model& creature, int set, int texture) {
    return creature.m_aszHeldTextureNames[set][texture];
}

character::ModelAppearance characterWithSword(int32_t id) {
    character::ModelAppearance record;
    record.modelId = id;
    record.type = static_cast<int8_t>(demo::kRaceHumanM);
    record.held[1].meshId = static_cast<uint16_t>(demo::kMeshSword);
    record.held[1].values[0] = static_cast<uint16_t>(demo::kTextureSword);
    record.effects.push_back(
        {static_cast<uint16_t>(demo::kMeshDagger), static_cast<uint16_t>(demo::kTextureWolf), 0});
    return record;
}

class AppearanceChangeTest : public CreatureUpdatesTest {
protected:
    int Events(const std::string& prefix) const {
        return static_cast<int>(std::count_if(fakes.events.begin(), fakes.events.end(),
                                              [&](const std::string& e) { return e.starts_with(prefix); }));
    }
    bool HasEvent(const std::string& event) const {
        return std::find(fakes.events.begin(), fakes.events.end(), event) != fakes.events.end();
    }
    // Two frames: both creatures join the drawn ones, their flags still set.
    void JoinBoth(int32_t first, int32_t second) {
        Send(update(0, {mentioned(first), mentioned(second)}));
        Appear(characterWithSword(first));
        Appear(characterWithSword(second));
        logic->StepNewAppear();
        logic->StepNewAppear();
        logic->Player()->m_bAppearanceChanged = 0;
    }
};

// The own player gets its effect lists with its body, before any appearance rebuild: a level rise or a
// consumable plays its compound effect from the first frame.
TEST_F(AppearanceChangeTest, TheOwnPlayerHasItsEffectListsFromTheStart) {
    fakes.events.clear();
    logic.reset();
    logic = std::make_unique<PlayerLogic>();
    g_pPlayerLogic = logic.get();
    g_pPlayer = logic->Player();
    PlayerClient& player = *logic->Player();
    ASSERT_NE(player.m_pMesh, nullptr);
    ASSERT_NE(player.m_pCfxManager, nullptr);
    EXPECT_EQ(Events("copy effects "), 1) << "the own player's bone effects, not the shadow's";
    EXPECT_EQ(player.m_PartFxLists.size(), player.m_pMesh->GetPartBones().size());
}

TEST_F(AppearanceChangeTest, TheOwnPlayerAloneIsRebuilt) {
    PlayerClient& player = *logic->Player();
    player.m_aHeldItems[0].iMeshId = demo::kMeshSword;
    const int32_t held[4] = {demo::kTextureSword, 0, demo::kTextureWolf, 0};
    std::copy(std::begin(held), std::end(held), player.m_aHeldItems[0].aiValues);
    const int32_t part[4] = {demo::kTextureWolf, 0, 0, 0};
    player.m_Effects.Insert(new EffectEntry(demo::kMeshDagger, part));
    player.m_bAppearanceChanged = 1;
    const int freeBodies = logic->FreeBodies();
    fakes.events.clear();

    logic->ChPl();
    EXPECT_EQ(player.m_bAppearanceChanged, 0);
    ASSERT_NE(player.m_pBody, nullptr);
    EXPECT_EQ(logic->FreeBodies(), freeBodies);
    EXPECT_EQ(Events("compose "), 1);
    // The held set's names; a texture id of 0 leaves its name empty; the sets without a mesh keep the
    // directory alone.
    EXPECT_EQ(nameOf(player, 0, 0), kDir + "sword.tga");
    EXPECT_EQ(nameOf(player, 0, 1), "");
    EXPECT_EQ(nameOf(player, 0, 2), kDir + "wolf.tga");
    EXPECT_EQ(nameOf(player, 0, 3), "");
    for (int set = 1; set < Model::kHeldItems; ++set) {
        for (int texture = 0; texture < 4; ++texture) {
            EXPECT_EQ(nameOf(player, set, texture), kDir);
        }
    }
    // The part's own animated mesh with its textures by id; the own player's held meshes are not loaded.
    ASSERT_EQ(player.m_PartMeshes.Count(), 1);
    EXPECT_TRUE(HasEvent("load models\\dagger.msh kind 0"));
    EXPECT_TRUE(HasEvent("textures by id models\\dagger.msh 4 0 0 0 | " + kDir + "wolf.tga   "));
    EXPECT_EQ(Events("load models\\sword.msh"), 0);
    // Rebuilt again: the part-mesh list starts empty.
    player.m_bAppearanceChanged = 1;
    logic->ChPl();
    EXPECT_EQ(player.m_PartMeshes.Count(), 1);
}

TEST_F(AppearanceChangeTest, TwoFlaggedCreaturesAreRebuiltInTwoFramesInListOrder) {
    JoinBoth(931, 932);
    Model* first = Creature(931);
    Model* second = Creature(932);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->m_bAppearanceChanged, 1);
    ASSERT_EQ(second->m_bAppearanceChanged, 1);
    const int freeBodies = logic->FreeBodies();
    fakes.events.clear();

    logic->Step(0.0f, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(first->m_bAppearanceChanged, 0);
    EXPECT_EQ(second->m_bAppearanceChanged, 1);
    EXPECT_EQ(Events("compose "), 1);
    ASSERT_NE(first->m_pBody, nullptr);
    EXPECT_EQ(logic->FreeBodies(), freeBodies);
    // Another creature's held set: the shared rigid mesh, a new attachment list, the names.
    ASSERT_NE(first->m_apHeldMesh[1], nullptr);
    EXPECT_NE(first->m_aHeldItems[1].pEffects, nullptr);
    EXPECT_EQ(nameOf(*first, 1, 0), kDir + "sword.tga");
    EXPECT_EQ(nameOf(*first, 1, 1), "");
    EXPECT_EQ(nameOf(*first, 0, 0), kDir);
    EXPECT_EQ(first->m_PartMeshes.Count(), 1);

    logic->Step(0.0f, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(second->m_bAppearanceChanged, 0);
    EXPECT_EQ(Events("compose "), 2);
    EXPECT_EQ(second->m_apHeldMesh[1], first->m_apHeldMesh[1]);
    EXPECT_EQ(logic->FreeBodies(), freeBodies);
    EXPECT_EQ(DebugLog().find("kkk\n"), std::string::npos);
}

TEST_F(AppearanceChangeTest, AMonsterKeepsNoBodyAndShowsItsTypesMesh) {
    Send(update(0, {mentioned(941)}));
    Appear(941, static_cast<int8_t>(demo::kCreatureGreyWolf));
    logic->StepNewAppear();
    Model* wolf = Creature(941);
    ASSERT_NE(wolf, nullptr);
    wolf->m_bAppearanceChanged = 1;
    const int freeBodies = logic->FreeBodies();
    fakes.events.clear();
    logic->ChPl();
    EXPECT_EQ(wolf->m_bAppearanceChanged, 0);
    EXPECT_EQ(wolf->m_pBody, nullptr);
    EXPECT_EQ(wolf->m_pMesh, logic->m_apCreatureMeshes[demo::kCreatureGreyWolf]);
    EXPECT_EQ(Events("compose "), 0);
    EXPECT_EQ(logic->FreeBodies(), freeBodies);

    // A character that turns into a monster gives its body back.
    JoinBoth(942, 943);
    logic->ChPl();
    logic->ChPl();
    Model* turned = Creature(942);
    ASSERT_NE(turned->m_pBody, nullptr);
    character::ModelAppearance record;
    record.modelId = 942;
    record.type = static_cast<int8_t>(demo::kCreatureGreyWolf);
    Appear(record);
    const int before = logic->FreeBodies();
    logic->ChPl();
    logic->ChPl();
    EXPECT_EQ(turned->m_pBody, nullptr);
    EXPECT_EQ(turned->m_pMesh, logic->m_apCreatureMeshes[demo::kCreatureGreyWolf]);
    EXPECT_EQ(logic->FreeBodies(), before + 1);
}

// Texture file names from the demo's generated texture index: the directory, the record's name,
// ".tga"; 0 and unknown numbers empty; a name beyond its buffer cut with a log line.
TEST_F(AppearanceChangeTest, TextureFileNamesFromTheIndex) {
    struct Case {
        int32_t number;
        std::string directory;
        size_t size;
        std::string expected;
        bool logged;
    };
    const std::string longDir(300, 'd');
    const Case cases[] = {
        {demo::kTextureSword, kDir, 256, kDir + "sword.tga", false},
        {demo::kTextureHoloKiosk, "", 256, "holo_04_kiosk.tga", false},
        {0, kDir, 256, "", false},
        {999, kDir, 256, "", true},
        {demo::kTextureWolf, kDir, 12, (kDir + "wolf.tga").substr(0, 11), true},
        {demo::kTextureWolf, longDir, 256, longDir.substr(0, 255), true},
    };
    EXPECT_EQ(TexturesDirectory(), kDir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const size_t logBefore = DebugLog().size();
        char name[256];
        std::fill(std::begin(name), std::end(name), 'x');
        BuildTextureFileName(c.number, c.directory, name, c.size);
        EXPECT_EQ(std::string(name), c.expected);
        EXPECT_EQ(name[std::min(c.expected.size(), c.size - 1)], 0);
        if (c.size < sizeof(name)) {
            EXPECT_EQ(name[c.size], 'x') << "written past the buffer";
        }
        EXPECT_EQ(DebugLog().size() > logBefore, c.logged);
    }
}

// Arrivals, departures and appearance changes drawn from a seeded generator: every character in the
// drawn list holds a body and every monster none, no body is held twice, the pooled bodies held and
// free add up to the pool, and the numbered bodies are those held.
TEST_F(AppearanceChangeTest, BodiesAddUpOverASeededRun) {
    std::mt19937 random(78);
    std::vector<int32_t> alive;
    int32_t nextId = 5000;
    int mostNumbered = 0;
    for (int round = 0; round < 300; ++round) {
        const int choice = static_cast<int>(random() % 100);
        if (choice < 45 || alive.empty()) {
            alive.push_back(nextId++);
            std::vector<CreatureRecord> mentions;
            for (int32_t id : alive) {
                mentions.push_back(mentioned(id));
            }
            Send(update(0, mentions));
            Appear(alive.back(), static_cast<int8_t>(random() % 4 == 0 ? demo::kCreatureGreyWolf : 3));
        } else if (choice < 75) {
            alive.erase(alive.begin() + static_cast<long>(random() % alive.size()));
            std::vector<CreatureRecord> mentions;
            for (int32_t id : alive) {
                mentions.push_back(mentioned(id));
            }
            Send(update(0, mentions));
        } else {
            character::ModelAppearance record = characterWithSword(alive[random() % alive.size()]);
            if (random() % 3 == 0) {
                record.type = static_cast<int8_t>(demo::kCreatureGreyWolf);
            }
            Appear(record);
        }
        if (round % 5 == 0) {
            logic->Player()->m_bAppearanceChanged = 1;
        }
        logic->Step(0.0f, 0, 0, 0, 0, 0, 0);

        std::set<CCreatureParams*> held;
        int pooledHeld = 0;
        int numberedHeld = 0;
        const auto account = [&](Model& creature) {
            if (creature.m_pBody == nullptr) {
                return;
            }
            EXPECT_TRUE(held.insert(creature.m_pBody).second) << "a body held twice";
            if (creature.m_pBody->GetNumber() == -1) {
                ++pooledHeld;
            } else {
                ++numberedHeld;
                const CreatureParamsMap& numbered = logic->NumberedBodies();
                EXPECT_NE(std::find(numbered.begin(), numbered.end(), creature.m_pBody), numbered.end());
            }
        };
        account(*logic->Player());
        Model* player = nullptr;
        PtrList<Model>* list = nullptr;
        logic->GetPlayers(&player, &list);
        for (auto* node = list->Head(); node != nullptr; node = node->next) {
            Model& creature = *node->value;
            if (!creature.m_bAppearanceChanged) {
                EXPECT_EQ(creature.m_pBody != nullptr, creature.m_iType < PlayerLogic::kPlayerRaceTypes)
                    << "creature " << creature.m_iId;
            }
            account(creature);
        }
        ASSERT_EQ(pooledHeld + logic->FreeBodies(), PlayerLogic::kPooledBodies) << "round " << round;
        ASSERT_EQ(numberedHeld, logic->NumberedBodies().Count()) << "round " << round;
        mostNumbered = std::max(mostNumbered, numberedHeld);
    }
    // The run went beyond the pool, and the numbered bodies were logged for other creatures.
    EXPECT_GT(mostNumbered, 0);
    EXPECT_NE(DebugLog().find("kkk\n"), std::string::npos);
    Send(update(0, {}));
    logic->Player()->m_bAppearanceChanged = 1;
    logic->Step(0.0f, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(logic->NumberedBodies().Count(), 0);
    EXPECT_EQ(logic->FreeBodies(), PlayerLogic::kPooledBodies - 1);
}

} // namespace
