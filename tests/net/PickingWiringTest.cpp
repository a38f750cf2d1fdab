// The client's picking and target selection over the player logic: creatures and piles that world
// updates delivered are picked under the pointer (a creature first, a pile when no living creature is
// hit), and the target hot keys choose among the creature map.

#include "client/PickingWiring.h"
#include "client/FrameWiring.h"
#include "client/ShadowWiring.h"
#include "engine/CreaturePicking.h"
#include "engine/Frame.h"
#include "engine/SelectionColorFade.h"
#include "engine/shadows/ProjectiveShadow.h"
#include "logic/ItemHolder.h"
#include "platform/sys/SysClock.h"
#include "tests/net/PlayerLogicFixture.h"
#include "tests/support/PickingCamera.h"
#include "tools/gamedata/CharacterRecords.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/testserver/ReportRecords.h"
#include "tools/testserver/WorldUpdates.h"
#include "ui/UIHooks.h"
#include "world/PlayerSelection.h"

#include <fstream>

using testserver::CreatureRecord;
using testserver::WorldUpdate;

namespace {

constexpr int32_t kNearWolf = 5101;
constexpr int32_t kFarWolf = 5102;
constexpr int32_t kPile = 7101;
constexpr int32_t kPileUnderWolf = 7102;

CreatureRecord standing(int32_t id, float x, float z) {
    CreatureRecord record;
    record.id = id;
    record.motion = CreatureRecord::Motion::kStill;
    record.x = x;
    record.y = 21.0f;
    record.z = z;
    return record;
}

class PickingWiringTest : public PlayerLogicTest {
protected:
    void SetUp() override {
        PlayerLogicTest::SetUp();
        g_iStartInforamtionsStatus = 0;
        logic.reset();
        std::ofstream("marker.txt") << "1\nmodels\\pile.msh\n";
        logic = std::make_unique<PlayerLogic>();
        g_pPlayerLogic = logic.get();
        g_pPlayer = logic->Player();
        // The eye south of the creatures looking north over them.
        setPickingCamera(eye, D3DXVECTOR3(300.0f, 21.0f, 400.0f), 200.0f);
        wirePlayerLogicPicking(input);
    }

    void TearDown() override {
        setPickHooks({});
        setInputHooks({});
        setFrameHooks({});
        setUIHooks({});
        setSelectionFadeHooks({});
        setShadowTerrainHooks({});
        g_DeathFade = DeathFade{};
        g_SelectionColorFade = SelectionColorFade{};
        clearPickingCamera();
        PlayerLogicTest::TearDown();
    }

    // A type 1 update with these creatures and two piles, one at the near wolf's feet.
    static WorldUpdate Yard(std::vector<CreatureRecord> creatures) {
        WorldUpdate body;
        body.type = 1;
        body.origin[0] = 300.0f;
        body.origin[1] = 20.0f;
        body.origin[2] = 400.0f;
        body.creatures = std::move(creatures);
        body.piles = {{kPile, 3, 300.0f, 21.0f, 396.0f}, {kPileUnderWolf, 3, 297.0f, 21.0f, 400.0f}};
        return body;
    }

    // Two wolves (the near one appearing) in the yard; both wolves get their meshes.
    void DeliverWolvesAndPiles() {
        std::vector<testserver::Bytes> looks;
        for (int32_t id : {kNearWolf, kFarWolf}) {
            character::ModelAppearance appearance;
            appearance.modelId = id;
            appearance.type = demo::kCreatureWolf;
            looks.push_back(character::appearance(appearance));
        }
        Send(testserver::worldUpdateMessage(
            Yard({standing(kNearWolf, 297.0f, 400.0f), standing(kFarWolf, 303.0f, 410.0f)}),
            testserver::extendedReport(0x101, looks)));
    }

    void Send(const testserver::Bytes& message) {
        logic->Dispatch(message.data(), static_cast<int>(message.size()));
    }

    // Picks at the screen point of a world point.
    bool PickAt(const D3DXVECTOR3& point, void** object, bool* isThing) const {
        const POINT at = pickingPixel(point);
        return pickCreature(eye, at.x, at.y, object, isThing);
    }

    Model* Creature(int32_t id) const {
        Model* found = logic->FindCreatureById(id);
        Model* own = nullptr;
        CreatureMap* mobs = nullptr;
        logic->GetMobs(&own, &mobs);
        return found == mobs->Sentinel() ? nullptr : found;
    }

    D3DXVECTOR3 eye{300.0f, 24.0f, 385.0f};
    InputHooks input;
};

TEST_F(PickingWiringTest, PicksACreatureThenAPileThatUpdatesDelivered) {
    DeliverWolvesAndPiles();
    void* object = nullptr;
    bool isThing = true;
    // Both wolves still wait for their meshes: not drawn, not picked; the pile at the wolf's feet is.
    ASSERT_TRUE(PickAt(D3DXVECTOR3(297.0f, 21.2f, 400.0f), &object, &isThing));
    EXPECT_TRUE(isThing);
    EXPECT_EQ(object, logic->m_ItemHolders.Find(kPileUnderWolf));
    logic->StepNewAppear();
    logic->StepNewAppear();
    Model* nearWolf = Creature(kNearWolf);
    Model* farWolf = Creature(kFarWolf);
    ASSERT_NE(nearWolf, nullptr);
    ASSERT_NE(farWolf, nullptr);

    // The creature first: the wolf standing over the pile hides it.
    ASSERT_TRUE(PickAt(D3DXVECTOR3(297.0f, 22.0f, 400.0f), &object, &isThing));
    EXPECT_FALSE(isThing);
    EXPECT_EQ(object, nearWolf);
    ASSERT_TRUE(PickAt(D3DXVECTOR3(303.0f, 22.0f, 410.0f), &object, &isThing));
    EXPECT_EQ(object, farWolf);
    // Then a pile where no creature stands, boxed by its marker mesh.
    ASSERT_TRUE(PickAt(D3DXVECTOR3(300.0f, 21.2f, 396.0f), &object, &isThing));
    EXPECT_TRUE(isThing);
    EXPECT_EQ(object, logic->m_ItemHolders.Find(kPile));
    // A dead wolf is not picked: the pile under it is.
    nearWolf->m_bAlive = 0;
    ASSERT_TRUE(PickAt(D3DXVECTOR3(297.0f, 21.2f, 400.0f), &object, &isThing));
    EXPECT_TRUE(isThing);
    EXPECT_EQ(object, logic->m_ItemHolders.Find(kPileUnderWolf));
    // Nothing under an empty patch of the screen.
    EXPECT_FALSE(PickAt(D3DXVECTOR3(292.0f, 28.0f, 400.0f), &object, &isThing));
    EXPECT_EQ(object, nullptr);
}

// The autopilot's click-creature clicks at a creature's screen point: only a creature the picking takes
// (drawn with its mesh, alive) has one, and a click there picks it.
TEST_F(PickingWiringTest, ACreatureHasAScreenPointOnlyWhereAClickPicksIt) {
    DeliverWolvesAndPiles();
    int x = 0;
    int y = 0;
    // Still waiting for its mesh: not drawn, no point.
    EXPECT_FALSE(creatureScreenPoint(kNearWolf, &x, &y));
    logic->StepNewAppear();
    logic->StepNewAppear();
    ASSERT_TRUE(creatureScreenPoint(kFarWolf, &x, &y));
    void* object = nullptr;
    bool isThing = true;
    ASSERT_TRUE(pickCreature(eye, x, y, &object, &isThing));
    EXPECT_FALSE(isThing);
    EXPECT_EQ(object, Creature(kFarWolf));
    // Dead: not picked, no point.
    Creature(kFarWolf)->m_bAlive = 0;
    EXPECT_FALSE(creatureScreenPoint(kFarWolf, &x, &y));
    // A pile has its point where its marker mesh lies.
    ASSERT_TRUE(pileScreenPoint(kPile, &x, &y));
    ASSERT_TRUE(pickCreature(eye, x, y, &object, &isThing));
    EXPECT_TRUE(isThing);
    EXPECT_EQ(object, logic->m_ItemHolders.Find(kPile));
}

TEST_F(PickingWiringTest, TheTargetKeysChooseAmongTheCreatureMap) {
    EXPECT_EQ(input.creatureCount(), 0);
    static int s_Target = 0;
    s_Target = 0;
    input.getPlayerPosition = [](D3DXVECTOR3* position) {
        *position = D3DXVECTOR3(300.0f, 21.0f, 390.0f);
        return true;
    };
    input.targetId = [] { return s_Target; };
    input.setTargetId = [](int id) { s_Target = id; };
    setInputHooks(input);
    EXPECT_EQ(selectTargetByKey(kTargetNearest), nullptr) << "no creatures yet";
    DeliverWolvesAndPiles();
    logic->StepNewAppear();
    logic->StepNewAppear();
    ASSERT_EQ(input.creatureCount(), 2);
    Model* creature = nullptr;
    int id = 0;
    D3DXVECTOR3 position;
    EXPECT_FALSE(input.creatureAt(2, &creature, &id, &position));
    EXPECT_FALSE(input.creatureAt(-1, &creature, &id, &position));
    // The map is walked on from the previous answer; indexes out of that order still find their entry.
    for (int index : {1, 0, 1, 1, 0, 1}) {
        ASSERT_TRUE(input.creatureAt(index, &creature, &id, &position)) << index;
        EXPECT_EQ(id, index == 0 ? kNearWolf : kFarWolf) << index;
        EXPECT_EQ(creature, Creature(id));
    }
    EXPECT_EQ(selectTargetByKey(kTargetNearest), Creature(kNearWolf));
    EXPECT_EQ(s_Target, kNearWolf);
    EXPECT_EQ(selectTargetByKey(kTargetNext), Creature(kFarWolf));
    EXPECT_EQ(s_Target, kFarWolf);
    EXPECT_EQ(selectTargetByKey(kTargetNext), Creature(kNearWolf)) << "wraps to the nearest";
    // One gone between two passes: the next pass walks the map as it is now.
    Send(testserver::worldUpdateMessage(Yard({standing(kFarWolf, 303.0f, 410.0f)})));
    ASSERT_EQ(input.creatureCount(), 1);
    EXPECT_EQ(selectTargetByKey(kTargetNearest), Creature(kFarWolf));
}

// The marker in the running wiring: a target key (the user interface's hot-key entry) makes the marker
// green at once and starts its transition to red again; the death fade holds the transition; a world
// click on a creature does as the key.
TEST_F(PickingWiringTest, ATargetKeyTurnsTheMarkerGreenAndTheDeathFadeHoldsIt) {
    ShellHooks shell;
    wireFrame(shell);
    StartupHooks startup;
    wireShadowsStartup(startup);
    logic->Player()->m_vPos = D3DXVECTOR3(300.0f, 21.0f, 390.0f);
    DeliverWolvesAndPiles();
    logic->StepNewAppear();
    logic->StepNewAppear();
    // The transition ran to its end before: red, its current colour red.
    g_SelectionColorFade.current = g_SelectionColorFade.to;
    g_PlayerSelection.color = g_SelectionColorFade.to;
    ManualClock clock;
    ASSERT_NE(uiHooks().selectTargetByKey, nullptr);
    EXPECT_EQ(uiHooks().selectTargetByKey(kTargetNearest), Creature(kNearWolf));
    EXPECT_EQ(logic->Player()->m_iTargetId, kNearWolf);
    EXPECT_EQ(g_PlayerSelection.color, 0xFF00FF00u);
    EXPECT_EQ(g_SelectionColorFade.current, 0xFF00FF00u);
    // The user interface starts the transition: half way after 500 ms.
    bool running = true;
    g_SelectionColorFade.start = timeGetTime();
    clock.advance(500);
    ASSERT_NE(uiHooks().updateSelectionColorFade, nullptr);
    uiHooks().updateSelectionColorFade(&running);
    EXPECT_EQ(g_PlayerSelection.color & 0x00FF0000u, 0x007F0000u);
    // Dead, with the picture faded out: the transition stays at green.
    logic->Player()->m_bAlive = 0;
    g_DeathFade.brightness = 0.0f;
    uiHooks().updateSelectionColorFade(&running);
    EXPECT_EQ(g_PlayerSelection.color, 0xFF00FF00u);
    EXPECT_TRUE(running);
    logic->Player()->m_bAlive = 1;
    g_DeathFade.brightness = 1.0f;
    clock.advance(500);
    uiHooks().updateSelectionColorFade(&running);
    EXPECT_EQ(g_PlayerSelection.color, 0xFFFF0000u);
    EXPECT_FALSE(running);
    EXPECT_EQ(g_SelectionColorFade.current, 0xFFFF0000u);
    // A click on a creature in the world marks it the same way.
    ASSERT_NE(uiHooks().setSelectionMarkerColour, nullptr);
    uiHooks().setSelectionMarkerColour(0xFF00FF00);
    EXPECT_EQ(g_PlayerSelection.color, 0xFF00FF00u);
    EXPECT_EQ(g_SelectionColorFade.current, 0xFF00FF00u);
}

} // namespace
