// The draw of the client creatures against recording meshes: the order of the mesh calls, the world
// matrix with the ground tilt, and the attachment pass of the held items.

#include "logic/CreatureRender.h"
#include "logic/MeshCache.h"
#include "logic/MobClient.h"
#include "logic/PlayerClient.h"
#include "tests/logic/HandlerHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

namespace {

// Checks the creature draw by letting fake meshes and effects append a line per call to one shared
// event list, then comparing that list, or a computed matrix, with the expected result. Dress
// lends the fixture's mesh to a model and fills in its animation and held sword, and Undress takes
// the borrowed pointers back before the model goes. The event list is cleared after the set-up and
// just before the draw under test, so set-up calls do not count. The tilt tests leave the list
// aside and work on matrices alone.
constexpr char kSwordTexture[] = "textures\\sword.tga";

// A creature mesh that also records the frame step, the part mask and the load question.
class OrderMesh : public FakeCreatureMesh {
public:
    // The same list goes to the base and to this class, so the entries of both stand in one
    // sequence.
    OrderMesh(EventList& events) : FakeCreatureMesh(events, "body"), m_List(events) {}
    void SetFrameStep(int milliseconds) override {
        // The base call comes first, so the fake still keeps the value, and the entry is added
        // after it.
        FakeCreatureMesh::SetFrameStep(milliseconds);
        m_List.push_back("frame step " + std::to_string(milliseconds));
    }
    void SetPartMask(uint32_t mask) override {
        FakeCreatureMesh::SetPartMask(mask);
        m_List.push_back("part mask " + std::to_string(mask));
    }

private:
    EventList& m_List;
};

class MatrixEffects : public FakeCompoundEffects {
public:
    MatrixEffects(EventList& events) : FakeCompoundEffects(events, "compound"), m_List(events) {}
    // The matrix is dropped on purpose: what counts is when the call comes, which the lists place
    // between the body and its shadow.
    void SetWorldMatrix(const D3DXMATRIX&) override { m_List.push_back("compound matrix"); }

private:
    EventList& m_List;
};

// Compares with an absolute tolerance of 1e-5 per element, because products of sines and cosines
// do not come out bit for bit equal.
bool matricesNear(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-5f) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

class CreatureRenderTest : public HandlerHarness {
protected:
    void SetUp() override { LoadDemo(); }
    // A creature drawn with the order mesh: idle animation of 1 s, a sword in weapon bone I.
    void Dress(Model& model, int32_t type) {
        model.m_iType = type;
        // Types from the wolf upwards also serve as their own preset id, and lower types get
        // preset 0. This is what makes the wolf case load preset textures where others ask for the
        // current mesh.
        model.m_iModelPresetId = type >= demo::kCreatureWolf ? type : 0;
        model.m_vPos = D3DXVECTOR3(10.0f, 2.0f, 30.0f);
        model.m_pMesh = &mesh;
        model.m_iAnim = demo::kAnimIdle;
        // In milliseconds: the draw shows frame 100 first and then advances by its 16 ms, which
        // gives "advance 116", still inside the 1000 ms animation.
        model.m_fAnimTime = 100.0f;
        model.m_uPartMask = 5;
        mesh.lengths[demo::kAnimIdle] = 1000;
        mesh.frameStep = 10;
        model.m_aHeldItems[Model::kHeldBoneI].iMeshId = demo::kMeshSword;
        // Shows up as the first number of "3 0 0 0" in the expected texture line.
        model.m_aHeldItems[Model::kHeldBoneI].aiValues[0] = 3;
        // The part block the appearance rebuild writes: a texture name per id.
        std::snprintf(model.m_aszHeldTextureNames[Model::kHeldBoneI][0], 256, "%s", kSwordTexture);
    }
    // The mesh belongs to the fixture and is merely let go, while the effects manager is deleted
    // here. Both pointers are nulled so that the model keeps no stale address.
    void Undress(Model& model) {
        model.m_pMesh = nullptr;
        delete model.m_pCfxManager;
        model.m_pCfxManager = nullptr;
    }

    // The services live in the base class, which is constructed before this member, so the event
    // list exists when the mesh takes its reference.
    OrderMesh mesh{services.events};
};

TEST_F(CreatureRenderTest, DrawsInOrder) {
    // Two rules decide how the lists differ. "current mesh" appears when there is a body and the
    // type is not a preset creature. The sword's four lines appear for the local player in any
    // state, but for another creature in combat alone.
    const struct {
        const char* name;
        bool player;
        int32_t type;
        bool combat;
        bool body;
        uint8_t blend;
        EventList expected;
    } cases[] = {
        {"another creature out of combat",
         false,
         demo::kRaceHirudon,
         false,
         false,
         0,
         {"frame step 16", "play 0 0", "frame 100", "transform 1.000000", "part mask 5", "advance 116 wrap",
          "detach 1", "detach 0", "detach 2", "clear slots", "render body", "compound matrix",
          "render shadow"}},
        {"another creature in combat with its body",
         false,
         demo::kRaceHirudon,
         true,
         true,
         0,
         {"frame step 16", "play 0 0", "frame 100", "transform 1.000000", "current mesh", "part mask 5",
          "advance 116 wrap", "detach 1", "detach 0", "detach 2",
          "textures SWORD 3 0 0 0 | textures\\sword.tga   ", "draw options SWORD 0 0", "attach 1 SWORD",
          "update held 1 placed 116", "clear slots", "render body", "compound matrix", "render shadow"}},
        {"a creature type takes its preset's textures, not a body",
         false,
         demo::kCreatureWolf,
         false,
         true,
         0,
         {"frame step 16", "play 0 0", "frame 100", "transform 1.000000",
          "textures 4 0 0 0 textures\\wolf.tga   ", "part mask 5", "advance 116 wrap", "detach 1", "detach 0",
          "detach 2", "clear slots", "render body", "compound matrix", "render shadow"}},
        {"the local player with a blend pending, held items out of combat",
         true,
         demo::kRaceHirudon,
         false,
         true,
         1,
         {"frame step 16", "play 1 0", "play 2 1", "frame 100", "transform 1.000000", "current mesh",
          "part mask 5", "advance 116 wrap", "detach 1", "detach 0", "detach 2",
          "textures SWORD 3 0 0 0 | textures\\sword.tga   ", "draw options SWORD 0 0", "attach 1 SWORD",
          "update held 1 placed 116", "clear slots", "render body", "compound matrix", "render shadow"}},
        {"the local player without a body draws its base mesh",
         true,
         demo::kRaceHirudon,
         false,
         false,
         0,
         {"frame step 16", "play 0 0", "frame 100", "transform 1.000000", "part mask 5", "advance 116 wrap",
          "detach 1", "detach 0", "detach 2", "textures SWORD 3 0 0 0 | textures\\sword.tga   ",
          "draw options SWORD 0 0", "attach 1 SWORD", "update held 1 placed 116", "clear slots",
          "render body", "compound matrix", "render shadow"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Model> model;
        if (c.player) {
            model = std::make_unique<PlayerClient>(world.get());
        } else {
            model = std::make_unique<MobClient>(world.get());
        }
        Dress(*model, c.type);
        // Belongs to the test, which frees it through Undress.
        model->m_pCfxManager = new MatrixEffects(services.events);
        if (c.combat) {
            model->EnterCombatMode();
        }
        // With the flag at 1 the draw plays animations 1 and 2, seen as "play 1 0" and "play 2 1".
        // With 0 it ignores both and plays the current one. The draw must leave the flag at 0
        // either way.
        model->m_bBlend = c.blend;
        model->m_iPrevAnim = 1;
        model->m_iNextAnim = 2;
        int bodyStandIn = 0;
        // The address of an int serves as a body that is merely not null. It must not be read as
        // creature parameters, and it is taken out again before the int goes out of scope.
        model->m_pBody = c.body ? reinterpret_cast<CCreatureParams*>(&bodyStandIn) : nullptr;
        auto* heldEffects = new PtrArray<CreatureEffect>;
        // This name returns in "update held 1 placed 116", so the line proves that the effects of
        // the held sword were updated with the new time.
        heldEffects->Append(new FakeCreatureEffect(services.events, "held 1"));
        model->m_aHeldItems[Model::kHeldBoneI].pEffects = heldEffects;
        // The mesh name is known at run time only, so it replaces SWORD below. The lookup stands
        // before the clear, so nothing it may log is taken for part of the draw.
        const std::string sword =
            dynamic_cast<FakeMeshObject*>(world->m_pMeshCache->Get(demo::kMeshSword, 1))->Name();
        services.events.clear();
        // 0.016 s becomes the 16 ms of "frame step 16".
        model->Render(0.016f);
        EventList expected;
        for (std::string event : c.expected) {
            // The search restarts at the beginning after each replacement, so the loop ends only
            // as long as the mesh name itself does not contain SWORD.
            for (size_t at = event.find("SWORD"); at != std::string::npos; at = event.find("SWORD")) {
                event.replace(at, 5, sword);
            }
            expected.push_back(event);
        }
        EXPECT_EQ(services.events, expected);
        EXPECT_EQ(model->m_bBlend, 0);
        model->m_pBody = nullptr;
        Undress(*model);
    }
}

TEST_F(CreatureRenderTest, TheWorldMatrixOnLevelGround) {
    MobClient mob(world.get());
    mob.m_vPos = D3DXVECTOR3(10.0f, 2.0f, 30.0f);
    mob.m_fHeading = std::numbers::pi_v<float> / 2.0f;
    D3DXMATRIX rotation;
    D3DXMATRIX translation;
    D3DXMATRIX expected;
    D3DXMatrixRotationY(&rotation, std::numbers::pi_v<float> / 2.0f);
    D3DXMatrixTranslation(&translation, 10.0f, 2.0f, 30.0f);
    // D3DX multiplies row vectors from the left, so rotation times translation turns the creature
    // about its own origin and then moves it. The other order would swing its position around the
    // world's origin.
    D3DXMatrixMultiply(&expected, &rotation, &translation);
    // On level ground the three tilt modes must give the same matrix, as there is nothing to lean
    // towards.
    for (uint8_t tilt : {0, 1, 2}) {
        mob.m_uTilt = tilt;
        EXPECT_TRUE(matricesNear(creatureWorldMatrix(mob), expected)) << int(tilt);
    }
}

TEST_F(CreatureRenderTest, TheTiltOntoTheGround) {
    MobClient mob(world.get());
    mob.m_pMesh = &mesh;
    mob.m_iAnim = demo::kAnimIdle;
    mesh.lengths[demo::kAnimIdle] = 1000; // one second
    // The normal (s, s, 0) has length 1, since 0.5 + 0.5 = 1, and leans 45 degrees from the
    // vertical towards +x.
    const float s = std::sqrt(0.5f);
    mob.m_vGroundNormal = {s, s, 0.0f};
    D3DXMATRIX tilt;
    const struct {
        uint8_t mode;
        // Seconds left of the step. In mode 1 the share f of the lean grows as this falls: with a
        // 1 s animation, 1.0 gives f = 0, 0.5 gives 0.5 and 0.0 gives 1. Half way, y is 0.5 + 0.5
        // x 0.7071 = 0.8536, an angle of about 31.4 degrees and not 22.5.
        float timer;
        bool tilted;
        float angle; // about -z: the up vector leans towards +x
    } cases[] = {
        {0, 0.0f, false, 0.0f},                            // upright
        {2, 0.5f, true, std::numbers::pi_v<float> / 4.0f}, // fully onto the normal
        {1, 0.0f, true, std::numbers::pi_v<float> / 4.0f}, // the step's animation is over
        {1, 1.0f, false, 0.0f},                            // f = 0: the up vector is the vertical
        // Half way: the up vector (f n.x, 1 - f + f n.y, f n.z) is not of unit length; the angle is the
        // arc cosine of its y as it stands.
        {1, 0.5f, true, std::acos(0.5f + 0.5f * s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.timer);
        mob.m_uTilt = c.mode;
        mob.m_fStepTimer = c.timer;
        ASSERT_EQ(creatureTilt(mob, tilt), c.tilted);
        if (c.tilted) {
            D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
            D3DXVECTOR3 out;
            // Turning the vertical by the tilt must give (sin, cos, 0) of the angle, for 45
            // degrees (0.7071, 0.7071, 0).
            D3DXVec3TransformNormal(&out, &up, &tilt);
            EXPECT_NEAR(out.x, std::sin(c.angle), 1e-5f);
            EXPECT_NEAR(out.y, std::cos(c.angle), 1e-5f);
            EXPECT_NEAR(out.z, 0.0f, 1e-5f);
        }
    }
    // Without an animation length, tilt mode 1 draws no tilt.
    mob.m_uTilt = 1;
    mesh.lengths.clear();
    EXPECT_FALSE(creatureTilt(mob, tilt));
    // Without a mesh there is no animation length either, so the answer is the same.
    mob.m_pMesh = nullptr;
    EXPECT_FALSE(creatureTilt(mob, tilt));
}

TEST_F(CreatureRenderTest, TheAttachmentPass) {
    const struct {
        const char* name;
        bool player;
        bool combat;
        bool draws;
    } cases[] = {
        {"another creature out of combat", false, false, false},
        {"another creature in combat", false, true, true},
        {"the local player out of combat", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Model> model;
        if (c.player) {
            model = std::make_unique<PlayerClient>(world.get());
        } else {
            model = std::make_unique<MobClient>(world.get());
        }
        Dress(*model, demo::kRaceHirudon);
        // Sets the bare flag, without the other effects entering combat may have.
        model->m_bCombat = c.combat ? 1 : 0;
        // The pass must draw the sword with this stored matrix as it stands, so the odd position
        // (1, 2, 3) has to arrive at the sword's mesh.
        D3DXMatrixTranslation(&model->m_amHeldWorld[Model::kHeldBoneI], 1.0f, 2.0f, 3.0f);
        auto* sword = dynamic_cast<FakeMeshObject*>(world->m_pMeshCache->Get(demo::kMeshSword, 1));
        ASSERT_NE(sword, nullptr);
        services.events.clear();
        model->RenderAttachments();
        if (!c.draws) {
            EXPECT_TRUE(services.events.empty());
        } else {
            const std::string& name = sword->Name();
            // The textures are the same as in the main draw, but the draw options are 1 1 here
            // where attaching uses 0 0.
            const EventList expected = {"textures " + name + " 3 0 0 0 | textures\\sword.tga   ",
                                        "draw options " + name + " 1 1", "transform " + name + " 1.000000",
                                        "render " + name};
            EXPECT_EQ(services.events, expected);
            EXPECT_TRUE(matricesNear(sword->world, model->m_amHeldWorld[Model::kHeldBoneI]));
        }
        Undress(*model);
    }
}
