// The creature pass on the GL back end (Mesa, read back), with the generated humanoid behind the real
// mesh adapter: a creature at see-through factor 0.5 over a known background reads back as a mix of
// about 35 % creature; the picked creature's silhouette is wider; a creature just hit is redder.

#include "client/LogicMeshes.h"
#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "engine/Frustum.h"
#include "logic/MobClient.h"
#include "net/NetScreens.h"
#include "net/PlayerLogic.h"
#include "tests/models/CreatureFixtures.h"
#include "tests/models/ModelPixels.h"
#include "tests/net/PlayerLogicScene.h"

#include <cmath>

namespace {

const D3DXVECTOR3 kWhere{0.25f, 0.0f, 0.4f};
Model* g_pPicked = nullptr;

Model* picked() {
    return g_pPicked;
}

} // namespace

class CreaturePassGLTest : public ModelPixels {
protected:
    void SetUp() override {
        ModelPixels::SetUp();
        background = 0xFFFF00FF;
        g_pD3DDevice = device;
        g_pPicked = nullptr;
        scene.Enter();
        NetScreenCalls calls;
        calls.pickedCreature = picked;
        setNetScreenCalls(calls);
        savedCloseness = g_Camera.m_fCloseUpBlend;
        g_Camera.m_fCloseUpBlend = 0.0f;
        logic = std::make_unique<PlayerLogic>();
        mesh = std::make_unique<ModelCreatureMesh>(assembleHumanoid(device));
        creature = new MobClient(logic.get());
        creature->m_iId = 5;
        creature->SetType(1);
        creature->m_vPos = kWhere;
        creature->m_pMesh = mesh.get();
        logic->JoinModels(*creature);
    }

    void TearDown() override {
        creature->m_pMesh = nullptr;
        logic.reset();
        mesh.reset();
        g_Camera.m_fCloseUpBlend = savedCloseness;
        setNetScreenCalls({});
        scene.Leave();
        g_pD3DDevice = nullptr;
        ModelPixels::TearDown();
    }

    // The eye at the distance from the creature, level with its chest, the view volume to match.
    void LookFrom(float distance) {
        const float height = 0.9f;
        const float back = std::sqrt(distance * distance - height * height);
        look(D3DXVECTOR3(kWhere.x, height, kWhere.z - back), D3DXVECTOR3(kWhere.x, height, kWhere.z));
        g_vEyePosition = eye;
        D3DXMATRIX viewProjection = view * projection;
        g_Frustum.Update(viewProjection);
    }

    std::vector<D3DCOLOR> Pass() {
        frame([&] { logic->Render(0.0f); });
        return pixels;
    }

    PlayerLogicScene scene{"creature_pass_gl"};
    std::unique_ptr<PlayerLogic> logic;
    std::unique_ptr<ModelCreatureMesh> mesh;
    MobClient* creature = nullptr;
    float savedCloseness = 0.0f;
};

TEST_F(CreaturePassGLTest, HalfSeeThroughMixesWithTheBackground) {
    LookFrom(2.5f);                   // f = 2.5 - 0.8 x 2.5 = 0.5
    g_Camera.m_fCloseUpBlend = 0.95f; // the camera at the eyes: drawn without blending
    const std::vector<D3DCOLOR> opaque = Pass();
    ASSERT_GT(drawnCount(), 200);
    g_Camera.m_fCloseUpBlend = 0.0f;
    const std::vector<D3DCOLOR> blended = Pass();
    double sum = 0.0;
    int count = 0;
    for (size_t i = 0; i < opaque.size(); ++i) {
        const int g = green(opaque[i]);
        if ((opaque[i] & 0x00FFFFFF) != (background & 0x00FFFFFF) && g > 30) {
            sum += static_cast<double>(green(blended[i])) / g;
            ++count;
        }
    }
    ASSERT_GT(count, 50);
    EXPECT_NEAR(sum / count, 89.0 / 255.0, 0.05);
}

TEST_F(CreaturePassGLTest, ThePickedCreatureIsWiderAndAHitOneRedder) {
    LookFrom(6.0f); // far: opaque
    const std::vector<D3DCOLOR> plain = Pass();
    const int plainCount = drawnCount();
    ASSERT_GT(plainCount, 100);
    g_pPicked = creature;
    Pass();
    EXPECT_GT(drawnCount(), plainCount + plainCount / 20) << "the picked creature is drawn inflated";
    g_pPicked = nullptr;
    creature->m_fHitTimer = 0.0f;
    const std::vector<D3DCOLOR> hit = Pass();
    // The red light of the flash: red's share of the creature's colour rises.
    double plainRed = 0.0;
    double plainOther = 0.0;
    double hitRed = 0.0;
    double hitOther = 0.0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if ((plain[i] & 0x00FFFFFF) != (background & 0x00FFFFFF)) {
            plainRed += red(plain[i]);
            plainOther += green(plain[i]) + blue(plain[i]);
            hitRed += red(hit[i]);
            hitOther += green(hit[i]) + blue(hit[i]);
        }
    }
    ASSERT_GT(plainOther, 0.0);
    ASSERT_GT(hitOther, 0.0);
    EXPECT_GT(hitRed / hitOther, 1.5 * plainRed / plainOther) << "the hit flash reddens the creature";
}
