// A client creature drawn through the real mesh adapter on the GL back end (Mesa, read back): the
// generated humanoid as the local player's creature at heading pi/2 gives the same picture as the
// humanoid drawn directly with rotation about the vertical axis by pi/2 and the translation to the
// creature's position, and another picture than at heading 0.

#include "client/LogicMeshes.h"
#include "logic/PlayerClient.h"
#include "tests/models/ModelPixels.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr float kPi = 3.14159265358979f;
const D3DXVECTOR3 kWhere{0.25f, 0.0f, 0.4f};

class CreatureGLTest : public ModelPixels {
protected:
    void SetUp() override {
        ModelPixels::SetUp();
        background = 0xFFFF00FF;
        look(D3DXVECTOR3(0.0f, 0.9f, -2.6f), D3DXVECTOR3(0.0f, 0.9f, 0.0f));
    }
    // The humanoid as the local player's creature, drawn by PlayerClient::Render.
    std::vector<D3DCOLOR> drawnByTheCreature(float heading) {
        ModelCreatureMesh mesh(assembleHumanoid(device));
        OfflineWorld world(0, kWhere);
        PlayerClient player(&world);
        player.m_pMesh = &mesh;
        player.m_vPos = kWhere;
        player.m_fHeading = heading;
        player.m_iAnim = 0;
        player.m_fAnimTime = 0.0f;
        frame([&] { player.Render(0.0f); });
        player.m_pMesh = nullptr;
        return pixels;
    }

    std::vector<D3DCOLOR> drawnDirectly(float heading) {
        std::unique_ptr<CCreatureObject> humanoid = assembleHumanoid(device);
        D3DXMATRIX rotation;
        D3DXMATRIX translation;
        D3DXMATRIX world;
        D3DXMatrixRotationY(&rotation, heading);
        D3DXMatrixTranslation(&translation, kWhere.x, kWhere.y, kWhere.z);
        D3DXMatrixMultiply(&world, &rotation, &translation);
        humanoid->SetFrameStep(0);
        humanoid->PlayAnimation(0, 0);
        humanoid->SetCurrentFrame(0);
        humanoid->SetTransform(world, 1.0f);
        uint8_t blending = 0;
        int32_t counter = 0;
        humanoid->AdvanceAnimation(&blending, &counter, 0, 1);
        frame([&] { humanoid->Render(); });
        return pixels;
    }
};

TEST_F(CreatureGLTest, ACreatureLandsWhereItsWorldMatrixSays) {
    const std::vector<D3DCOLOR> creature = drawnByTheCreature(kPi / 2.0f);
    const RECT drawn = drawnRect();
    ASSERT_GT(drawnCount(), 200) << "the creature is drawn";
    const POINT foot = project(kWhere);
    EXPECT_LE(drawn.left, foot.x);
    EXPECT_GE(drawn.right, foot.x);
    const std::vector<D3DCOLOR> direct = drawnDirectly(kPi / 2.0f);
    int different = 0;
    for (size_t i = 0; i < creature.size(); ++i) {
        different += (creature[i] & 0x00FFFFFF) != (direct[i] & 0x00FFFFFF) ? 1 : 0;
    }
    EXPECT_EQ(different, 0);
    // Facing the camera the figure shows another outline.
    const std::vector<D3DCOLOR> front = drawnByTheCreature(0.0f);
    int changed = 0;
    for (size_t i = 0; i < creature.size(); ++i) {
        changed += (creature[i] & 0x00FFFFFF) != (front[i] & 0x00FFFFFF) ? 1 : 0;
    }
    EXPECT_GT(changed, 50);
}

} // namespace
