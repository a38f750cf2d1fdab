// The player logic's creature pass on the null back end, with recording meshes: the order far to near,
// the see-through factor from the camera's closeness, the distance and the dying steps, the blended
// states with their texture factor and their restore, depth writes, the hit flash, the picked
// creature's blink and inflation, the frame sounds, the drawn list, the attachments, the collision
// tests and the selection marker.

#include "engine/Camera.h"
#include "engine/Frame.h"
#include "engine/Frustum.h"
#include "logic/ItemHolder.h"
#include "logic/MobClient.h"
#include "logic/PlayerClient.h"
#include "models/CreatureObject.h"
#include "net/NetScreens.h"
#include "net/PlayerLogic.h"
#include "tests/engine/EngineTestDevice.h"
#include "tests/net/PlayerLogicScene.h"
#include "world/PlayerSelection.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// The states a draw saw.
struct DrawSeen {
    std::string name;
    DWORD srcBlend = 0;
    DWORD destBlend = 0;
    DWORD alphaBlend = 0;
    DWORD textureFactor = 0;
    DWORD depthWrites = 0;
    DWORD stage0AlphaOp = 0;
    DWORD stage0Arg1 = 0;
    DWORD stage0Arg2 = 0;
    DWORD stage1AlphaOp = 0;
    float inflation = 0.0f;
    uint8_t blinkOn = 0;
    D3DCOLOR blinkColour = 0;
    float blinkIntensity = 0.0f;
    float transparency = 0.0f;
};

std::vector<DrawSeen> g_Draws;
std::vector<std::string> g_Collisions;
Model* g_pPicked = nullptr;

DrawSeen currentStates(IDirect3DDevice8* device) {
    DrawSeen seen;
    device->GetRenderState(D3DRS_SRCBLEND, &seen.srcBlend);
    device->GetRenderState(D3DRS_DESTBLEND, &seen.destBlend);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &seen.alphaBlend);
    device->GetRenderState(D3DRS_TEXTUREFACTOR, &seen.textureFactor);
    device->GetRenderState(D3DRS_ZWRITEENABLE, &seen.depthWrites);
    device->GetTextureStageState(0, D3DTSS_ALPHAOP, &seen.stage0AlphaOp);
    device->GetTextureStageState(0, D3DTSS_ALPHAARG1, &seen.stage0Arg1);
    device->GetTextureStageState(0, D3DTSS_ALPHAARG2, &seen.stage0Arg2);
    device->GetTextureStageState(1, D3DTSS_ALPHAOP, &seen.stage1AlphaOp);
    return seen;
}

bool sameStates(const DrawSeen& a, const DrawSeen& b) {
    return a.srcBlend == b.srcBlend && a.destBlend == b.destBlend && a.alphaBlend == b.alphaBlend &&
           a.textureFactor == b.textureFactor && a.depthWrites == b.depthWrites &&
           a.stage0AlphaOp == b.stage0AlphaOp && a.stage0Arg1 == b.stage0Arg1 &&
           a.stage0Arg2 == b.stage0Arg2 && a.stage1AlphaOp == b.stage1AlphaOp;
}

// A creature mesh that notes the device's states, the inflation and its looks at each draw.
class PassMesh : public FakeCreatureMesh {
public:
    PassMesh(EventList& events, const std::string& name) : FakeCreatureMesh(events, name) {}
    void Render() override {
        FakeCreatureMesh::Render();
        DrawSeen seen = currentStates(g_pD3DDevice);
        seen.name = Name();
        seen.inflation = g_fSkinInflation;
        seen.blinkOn = blinkOn;
        seen.blinkColour = blinkColour;
        seen.blinkIntensity = blinkIntensity;
        seen.transparency = transparency;
        g_Draws.push_back(seen);
    }
};

// A pile's marker object that notes the device's states at its draw.
class PassMarker : public FakeMeshObject {
public:
    PassMarker(EventList& events, const std::string& name) : FakeMeshObject(events, name) {}
    void Render() override {
        FakeMeshObject::Render();
        DrawSeen seen = currentStates(g_pD3DDevice);
        seen.name = "pile";
        g_Draws.push_back(seen);
    }
};

void recordCollision(Model& creature, Model& target) {
    g_Collisions.push_back(std::to_string(creature.m_iId) + " on " + std::to_string(target.m_iId));
}

Model* picked() {
    return g_pPicked;
}

DWORD factorAlpha(float f) {
    return static_cast<DWORD>((0.7f - 0.7f * f) * 255.0f);
}

// The creature object's transparency that leaves a blended draw's alpha; 0 for an opaque draw.
float transparencyOf(bool blended, float f) {
    return blended ? 1.0f - static_cast<float>(factorAlpha(f)) / 255.0f : 0.0f;
}

} // namespace

class CreaturePassTest : public EngineDeviceTest {
protected:
    static constexpr float kEyeX = 50.0f;
    static constexpr float kEyeZ = 40.0f;

    void SetUp() override {
        EngineDeviceTest::SetUp();
        g_Draws.clear();
        g_Collisions.clear();
        g_pPicked = nullptr;
        scene.Enter();
        NetScreenCalls calls;
        calls.pickedCreature = picked;
        setNetScreenCalls(calls);
        setCreatureCollisionTest(recordCollision);
        // The eye looks along +z from (50, 2, 40); the creatures stand ahead of it.
        g_vEyePosition = D3DXVECTOR3(kEyeX, 2.0f, kEyeZ);
        D3DXMATRIX view;
        D3DXMATRIX projection;
        const D3DXVECTOR3 at(kEyeX, 2.0f, kEyeZ + 10.0f);
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtLH(&view, &g_vEyePosition, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 4.0f / 3.0f, 0.1f, 500.0f);
        D3DXMATRIX viewProjection = view * projection;
        g_Frustum.Update(viewProjection);
        savedCloseness = g_Camera.m_fCloseUpBlend;
        g_Camera.m_fCloseUpBlend = 0.0f;
        logic = std::make_unique<PlayerLogic>();
        ownMesh = std::make_unique<PassMesh>(scene.fakes.events, "own");
        logic->Player()->m_pMesh = ownMesh.get();
        logic->Player()->m_iId = Model::kLocalPlayerId;
        logic->Player()->m_vPos = D3DXVECTOR3(kEyeX, 0.0f, kEyeZ + 1.5f);
        before = currentStates(device);
    }

    void TearDown() override {
        logic.reset();
        meshes.clear();
        ownMesh.reset();
        g_Camera.m_fCloseUpBlend = savedCloseness;
        setCreatureCollisionTest(nullptr);
        setNetScreenCalls({});
        scene.Leave();
        EngineDeviceTest::TearDown();
    }

    // A creature of that id at the distance ahead of the eye (on the ground, so its distance is a
    // little more: the test gives the distance to the eye directly by raising it to eye height).
    MobClient* AddCreature(int32_t id, float distance, int32_t type = 1) {
        auto* creature = new MobClient(logic.get());
        creature->m_iId = id;
        creature->SetType(type);
        creature->m_vPos = D3DXVECTOR3(kEyeX, 2.0f, kEyeZ + distance);
        meshes.push_back(std::make_unique<PassMesh>(scene.fakes.events, std::to_string(id)));
        creature->m_pMesh = meshes.back().get();
        logic->JoinModels(*creature);
        return creature;
    }

    const DrawSeen* DrawOf(const std::string& name) const {
        for (const DrawSeen& draw : g_Draws) {
            if (draw.name == name) {
                return &draw;
            }
        }
        return nullptr;
    }

    std::vector<std::string> EventsStartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& event : scene.fakes.events) {
            if (event.rfind(prefix, 0) == 0) {
                found.push_back(event);
            }
        }
        return found;
    }

    PlayerLogicScene scene{"creature_pass"};
    // A new player logic in place of the one there is. A world logic's end deletes the global actions,
    // so the old one goes before the new one creates its own.
    void NewLogic() {
        logic.reset();
        logic = std::make_unique<PlayerLogic>();
    }

    std::unique_ptr<PlayerLogic> logic;
    std::unique_ptr<PassMesh> ownMesh;
    std::vector<std::unique_ptr<PassMesh>> meshes;
    DrawSeen before;
    float savedCloseness = 0.0f;
};

TEST_F(CreaturePassTest, SeeThroughFactorsAndTheirBlendedStates) {
    struct Case {
        const char* name;
        float distance;
        int32_t active;
        int32_t step;
        float stepTimer;
        float closeness;
        bool drawn;
        bool blended;
        float f;
        bool depthWrites;
    };
    const Case cases[] = {
        {"near the eye: f 1.7, not drawn", 1.0f, 1, 0, 0.0f, 0.0f, false, false, 0.0f, true},
        {"f 0.9: blended, depth writes on", 2.0f, 1, 0, 0.0f, 0.0f, true, true, 0.9f, true},
        {"f 0.5: blended without depth writes", 2.5f, 1, 0, 0.0f, 0.0f, true, true, 0.5f, false},
        {"f 0.06: opaque", 3.05f, 1, 0, 0.0f, 0.0f, true, false, 0.06f, true},
        {"far: f clamped to 0, opaque", 20.0f, 1, 0, 0.0f, 0.0f, true, false, 0.0f, true},
        {"camera at the eyes: no blend", 2.5f, 1, 0, 0.0f, 0.95f, true, false, 0.5f, true},
        {"dying (448): f by motion time", 20.0f, 0, 448, 5.0f, 0.95f, true, true, 0.55f, false},
        {"dying near the end: f 0.91", 20.0f, 0, 448, 1.0f, 0.0f, true, true, 0.91f, true},
        {"dead (432): f 0", 1.0f, 0, 432, 0.0f, 0.0f, true, false, 0.0f, true},
        {"dying but active: the distance counts", 1.0f, 1, 448, 5.0f, 0.0f, false, false, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Draws.clear();
        NewLogic();
        logic->Player()->m_pMesh = ownMesh.get();
        g_Camera.m_fCloseUpBlend = c.closeness;
        MobClient* creature = AddCreature(7, c.distance);
        creature->m_bActive = c.active;
        creature->m_iCurrentStep = c.step;
        creature->m_fStepTimer = c.stepTimer;
        logic->Render(0.033f);
        const DrawSeen* draw = DrawOf("7");
        ASSERT_EQ(draw != nullptr, c.drawn);
        if (draw == nullptr) {
            continue;
        }
        EXPECT_NEAR(draw->transparency, transparencyOf(c.blended, c.f), 1e-3f);
        EXPECT_EQ(draw->alphaBlend != 0, c.blended);
        EXPECT_EQ(draw->depthWrites != 0, c.depthWrites);
        if (c.blended) {
            EXPECT_EQ(draw->srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
            EXPECT_EQ(draw->destBlend, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
            EXPECT_EQ(draw->stage0AlphaOp, static_cast<DWORD>(D3DTOP_MODULATE));
            EXPECT_EQ(draw->stage0Arg1, static_cast<DWORD>(D3DTA_CURRENT));
            EXPECT_EQ(draw->stage0Arg2, static_cast<DWORD>(D3DTA_TFACTOR));
            EXPECT_EQ(draw->stage1AlphaOp, static_cast<DWORD>(D3DTOP_DISABLE));
            const DWORD alpha = draw->textureFactor >> 24;
            EXPECT_NEAR(static_cast<float>(alpha), static_cast<float>(factorAlpha(c.f)), 1.0f);
            EXPECT_EQ(draw->textureFactor & 0x00FFFFFFu, 0x00FFFFFFu);
        } else {
            EXPECT_TRUE(sameStates(*draw, before)) << "an opaque draw keeps the states the pass found";
        }
        EXPECT_TRUE(sameStates(currentStates(device), before)) << "the pass restores every state";
    }
    // One diagnostic line for each blended creature (the own player's blend logs none).
    const std::string log = scene.DebugLog();
    int blendLines = 0;
    for (size_t at = log.find("Death Blend\n"); at != std::string::npos;
         at = log.find("Death Blend\n", at + 1)) {
        ++blendLines;
    }
    EXPECT_EQ(blendLines, 4);
    // Two values pinned: f 0.5 gives alpha 89, f 0.9 gives 17.
    EXPECT_EQ(factorAlpha(0.5f), 89u);
    EXPECT_EQ(factorAlpha(2.5f - 0.8f * 2.0f), 17u);
}

TEST_F(CreaturePassTest, FarToNearTheOwnPlayerLastAndEveryCreaturesSounds) {
    AddCreature(1, 5.0f);
    AddCreature(2, 12.0f);
    AddCreature(3, 8.0f);
    AddCreature(4, 12.0f);                     // as far as 2: after it, as it arrived later
    AddCreature(5, 1.0f);                      // too near: not drawn, sounds still played
    MobClient* behind = AddCreature(6, -6.0f); // behind the eye: out of view
    behind->m_iId = 6;
    logic->Render(0.033f);
    std::vector<std::string> order;
    for (const DrawSeen& draw : g_Draws) {
        order.push_back(draw.name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"own", "2", "4", "3", "1"}));
    ASSERT_EQ(logic->DrawnModels().Count(), 5);
    EXPECT_EQ(logic->DrawnModels()[4], logic->Player());
    EXPECT_EQ(logic->DrawnModels()[0]->m_iId, 2);
    // One frame-sound call per creature, drawn or not, and the own player's.
    EXPECT_EQ(EventsStartingWith("sounds ").size(), 7u);
    for (const char* name : {"own", "1", "2", "3", "4", "5", "6"}) {
        int count = 0;
        for (const std::string& event : EventsStartingWith(std::string("sounds ") + name + " ")) {
            count += event.empty() ? 0 : 1;
        }
        EXPECT_EQ(count, 1) << name;
    }
    // The collision test for every creature in view, drawn or not, against the own player.
    std::vector<std::string> expected;
    for (const char* id : {"2", "4", "3", "1", "5"}) {
        expected.push_back(std::string(id) + " on " + std::to_string(Model::kLocalPlayerId));
    }
    EXPECT_EQ(g_Collisions, expected);
    EXPECT_EQ(g_fSkinInflation, 0.0f);
    EXPECT_TRUE(sameStates(currentStates(device), before));
}

TEST_F(CreaturePassTest, TheOwnPlayerFadesWithTheCamerasCloseness) {
    struct Case {
        const char* name;
        float closeness;
        int32_t step;
        float stepTimer;
        bool drawn;
        float f;
    };
    const Case cases[] = {
        {"camera far: opaque", 0.0f, 0, 0.0f, true, 0.0f},
        {"closer: f 0.75 blended", 0.5f, 0, 0.0f, true, 0.75f},
        {"at the eyes: f 1, not drawn", 0.7f, 0, 0.0f, false, 1.0f},
        {"dying: 1 - 0.065 x motion time", 0.7f, 448, 10.0f, true, 0.35f},
        {"dead: f 0", 0.7f, 432, 0.0f, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Draws.clear();
        scene.fakes.events.clear();
        g_Camera.m_fCloseUpBlend = c.closeness;
        logic->Player()->m_iCurrentStep = c.step;
        logic->Player()->m_fStepTimer = c.stepTimer;
        logic->Render(0.033f);
        const DrawSeen* draw = DrawOf("own");
        ASSERT_EQ(draw != nullptr, c.drawn);
        EXPECT_EQ(logic->DrawnModels().Count(), c.drawn ? 1 : 0);
        EXPECT_EQ(EventsStartingWith("sounds own").size(), 1u);
        if (draw != nullptr) {
            const bool blended = c.f > 0.1f;
            EXPECT_NEAR(draw->transparency, transparencyOf(blended, c.f), 1e-3f);
            EXPECT_EQ(draw->alphaBlend != 0, blended);
            if (blended) {
                EXPECT_EQ(draw->textureFactor, D3DCOLOR_ARGB(factorAlpha(c.f), 255, 255, 255));
            }
        }
        EXPECT_TRUE(sameStates(currentStates(device), before));
    }
}

TEST_F(CreaturePassTest, TheHitFlashAndThePickedCreaturesBlinkAndInflation) {
    MobClient* hit = AddCreature(1, 10.0f);
    MobClient* chosen = AddCreature(2, 8.0f);
    MobClient* plain = AddCreature(3, 6.0f);
    hit->m_fHitTimer = 0.15f;
    plain->m_fHitTimer = 0.31f;
    g_pPicked = chosen;
    logic->Render(0.033f);
    const DrawSeen* flashed = DrawOf("1");
    const DrawSeen* white = DrawOf("2");
    const DrawSeen* none = DrawOf("3");
    ASSERT_NE(flashed, nullptr);
    ASSERT_NE(white, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(flashed->blinkOn, 1);
    EXPECT_EQ(flashed->blinkColour, 0xFF6F0000u);
    EXPECT_NEAR(flashed->blinkIntensity, 0.15f * 3.3333333f, 1e-4f);
    EXPECT_EQ(flashed->inflation, 0.0f);
    EXPECT_EQ(white->blinkOn, 1);
    EXPECT_EQ(white->blinkColour, 0xFFFFFFFFu);
    EXPECT_EQ(white->blinkIntensity, 1.0f);
    EXPECT_EQ(white->inflation, 0.1f);
    EXPECT_EQ(none->blinkOn, 0);
    EXPECT_EQ(none->inflation, 0.0f);
    EXPECT_EQ(g_fSkinInflation, 0.0f) << "0 after the pass";
}

TEST_F(CreaturePassTest, AttachmentsOfTheDrawnAndTheSelectionMarker) {
    MobClient* target = AddCreature(1, 10.0f);
    AddCreature(2, 1.0f); // not drawn
    meshes[0]->boundsMin = D3DXVECTOR3(-1.5f, 0.0f, -0.5f);
    meshes[0]->boundsMax = D3DXVECTOR3(1.5f, 2.0f, 0.5f);
    logic->Player()->m_iTargetId = target->m_iId;
    g_PlayerSelection.size = 0.0f;
    logic->Render(0.033f);
    EXPECT_EQ(g_PlayerSelection.size, 3.0f) << "the marker took the selected creature's bounds";
    EXPECT_EQ(logic->RenderAttachments(), 2);
    // A target that is not in the map leaves the marker alone.
    g_PlayerSelection.size = 0.0f;
    logic->Player()->m_iTargetId = 99;
    logic->Render(0.033f);
    EXPECT_EQ(g_PlayerSelection.size, 0.0f);
}

// A pile's marker object takes its alpha from the texture factor: it is drawn opaque whatever the frame
// left there (the default state's 0 drew every pile fully see-through), and the factor is given back.
TEST_F(CreaturePassTest, PilesAreDrawnWithAnOpaqueTextureFactor) {
    AddCreature(1, 10.0f);
    PassMarker marker(scene.fakes.events, "marker");
    auto* pile = new ItemHolder(logic.get(), kEyeX, 0.0f, kEyeZ + 5.0f, nullptr);
    pile->m_iId = 6001;
    pile->m_pMesh = &marker;
    logic->m_ItemHolders.Insert(pile);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0);
    logic->Render(0.033f);
    const DrawSeen* drawn = DrawOf("pile");
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->textureFactor, 0xFFFFFFFFu);
    DWORD after = 1;
    device->GetRenderState(D3DRS_TEXTUREFACTOR, &after);
    EXPECT_EQ(after, 0u);
    pile->m_pMesh = nullptr; // the marker ends with the test, the pile with the logic
}

TEST_F(CreaturePassTest, ADeviceLossReleasesAndRestoresTheMarkers) {
    std::ofstream("marker.txt") << "2 pile.msh corpse.msh\n";
    NewLogic();
    logic->Player()->m_pMesh = ownMesh.get();
    scene.fakes.events.clear();
    logic->ReleaseDeviceObjects();
    logic->RestoreDeviceObjects();
    // The mesh cache's objects (the local player's race model), then the markers.
    const std::vector<std::string> expected = {
        "release models\\humanoid.msh", "release pile.msh", "release corpse.msh",
        "restore models\\humanoid.msh", "restore pile.msh", "restore corpse.msh"};
    std::vector<std::string> markers;
    for (const std::string& event : scene.fakes.events) {
        if (event.find(".msh") != std::string::npos) {
            markers.push_back(event);
        }
    }
    EXPECT_EQ(markers, expected);
    // The pass draws as before afterwards.
    AddCreature(1, 10.0f);
    logic->Render(0.033f);
    EXPECT_NE(DrawOf("1"), nullptr);
}
