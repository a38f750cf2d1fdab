// The generated humanoid drawn by CCreatureObject on the GL back end (Mesa, read back): its walk poses
// cover their skinned vertices, the blink, the transparency, an injury texture on its slot, a sword in
// its hand, the inflation of the skin, and the same picture after a lost device.

#include "ModelPixels.h"
#include "models/StaticObject.h"
#include "tools/gamedata/DemoContent.h"

#include <gtest/gtest.h>

namespace {

class CreaturePixels : public ModelPixels {
protected:
    void SetUp() override {
        ModelPixels::SetUp();
        background = 0xFFFF00FF;
        look(D3DXVECTOR3(0.0f, 0.9f, -2.6f), D3DXVECTOR3(0.0f, 0.9f, 0.0f));
        humanoid = assembleHumanoid(device);
        ASSERT_NE(humanoid, nullptr);
        D3DXMatrixIdentity(&world);
        humanoid->SetTransform(world, 1.0f);
        humanoid->SetDrawOptions(0, 0); // the main pass: the cloak keeps its bind pose
        humanoid->PlayAnimation(demo::kAnimWalk, 0);
    }
    void TearDown() override {
        humanoid.reset();
        ModelPixels::TearDown();
    }
    // Advances the walk to the frame and draws it.
    void drawAt(int32_t frame) {
        humanoid->SetCurrentFrame(frame);
        uint8_t blending = 0;
        int32_t counter = frame;
        humanoid->AdvanceAnimation(&blending, &counter, 0, 1);
        ModelPixels::frame([&] { humanoid->Render(); });
    }
    // The screen rectangle of the skinned vertices the main buffer draws.
    RECT skinnedRect() const {
        RECT r{static_cast<LONG>(kSize), static_cast<LONG>(kSize), -1, -1};
        for (const st_material* bin : humanoid->GetMainDrawList()) {
            for (const BinTriangle& t : bin->Triangles) {
                for (int32_t corner : t.aiCorner) {
                    const POINT p = project(t.pPart->Skinning.SkinnedPositions[static_cast<size_t>(corner)]);
                    r.left = std::min(r.left, p.x);
                    r.right = std::max(r.right, p.x);
                    r.top = std::min(r.top, p.y);
                    r.bottom = std::max(r.bottom, p.y);
                }
            }
        }
        return r;
    }
    // A point on the front of the torso, between the shoulders.
    POINT chest() const { return project(D3DXVECTOR3(0.0f, 1.15f, -0.2f)); }

    std::unique_ptr<CCreatureObject> humanoid;
    D3DXMATRIX world;
};

TEST_F(CreaturePixels, WalkFramesCoverTheirSkinnedVerticesAndDifferInTheLegs) {
    std::vector<D3DCOLOR> poses[2];
    int i = 0;
    for (int32_t frame : {0, 250}) {
        drawAt(frame);
        const RECT drawn = drawnRect();
        const RECT skinned = skinnedRect();
        EXPECT_NEAR(drawn.left, skinned.left, 2) << frame;
        EXPECT_NEAR(drawn.right, skinned.right, 2) << frame;
        EXPECT_NEAR(drawn.top, skinned.top, 2) << frame;
        EXPECT_NEAR(drawn.bottom, skinned.bottom, 2) << frame;
        poses[i++] = pixels;
    }
    // The legs (below the hips) differ between the two frames; the head does not.
    const int hips = project(D3DXVECTOR3(0.0f, 0.9f, 0.0f)).y;
    const int neck = project(D3DXVECTOR3(0.0f, 1.5f, 0.0f)).y;
    int legs = 0;
    int head = 0;
    for (int y = 0; y < static_cast<int>(kSize); ++y) {
        for (int x = 0; x < static_cast<int>(kSize); ++x) {
            const size_t k = static_cast<size_t>(y) * kSize + static_cast<size_t>(x);
            if (poses[0][k] != poses[1][k]) {
                legs += y > hips ? 1 : 0;
                head += y < neck ? 1 : 0;
            }
        }
    }
    EXPECT_GT(legs, 40);
    EXPECT_EQ(head, 0);
}

TEST_F(CreaturePixels, BlinkIsRedderTransparencyMixesWithTheBackground) {
    drawAt(0);
    const D3DCOLOR plain = at(chest());
    ASSERT_NE(plain & 0x00FFFFFF, background & 0x00FFFFFF);
    humanoid->SetBlink(0xFF6F0000, 0.0f, 1);
    drawAt(0);
    const D3DCOLOR blinking = at(chest());
    EXPECT_GT(red(blinking) * 100 / std::max(1, blue(blinking) + green(blinking)),
              red(plain) * 100 / std::max(1, blue(plain) + green(plain)) + 20);
    // The blink lasts one draw.
    drawAt(0);
    EXPECT_TRUE(colorNear(at(chest()), plain, 2));
    // Half transparent: half the creature's colour and half the background's.
    humanoid->SetTransparency(0.5f);
    drawAt(0);
    const D3DCOLOR mixed = at(chest());
    EXPECT_NEAR(red(mixed), (red(plain) + red(background)) / 2, 8);
    EXPECT_NEAR(green(mixed), (green(plain) + green(background)) / 2, 8);
    EXPECT_NEAR(blue(mixed), (blue(plain) + blue(background)) / 2, 8);
}

TEST_F(CreaturePixels, AnInjuryTextureShowsOnItsSlotOnly) {
    const POINT thigh = project(D3DXVECTOR3(0.11f, 0.7f, -0.05f));
    drawAt(0);
    const D3DCOLOR chestBefore = at(chest());
    const D3DCOLOR thighBefore = at(thigh);
    ASSERT_NE(thighBefore & 0x00FFFFFF, background & 0x00FFFFFF);
    humanoid->SetPartInjury(modelgen::kSlotTorso, 0, 2);
    drawAt(0);
    EXPECT_FALSE(colorNear(at(chest()), chestBefore, 20));
    EXPECT_GT(red(at(chest())), green(at(chest())));
    EXPECT_TRUE(colorNear(at(thigh), thighBefore, 2));
    humanoid->ClearSlotPointers();
    drawAt(0);
    EXPECT_TRUE(colorNear(at(chest()), chestBefore, 2));
}

TEST_F(CreaturePixels, TheSwordHangsInTheHand) {
    CStaticObject sword(0);
    sword.SetDevice(device);
    ASSERT_TRUE(sword.LoadFromArchive("models\\sword.msh", 0, -1, -1));
    sword.SetDrawOptions(0, 0);
    const BoneNode* hand = humanoid->GetBone(humanoid->FindBone(modelgen::kWeaponI));
    // Seen from its right: the weapon bone holds the blade forward, out of the fist.
    look(D3DXVECTOR3(-2.6f, 0.9f, 0.0f), D3DXVECTOR3(0.0f, 0.9f, 0.0f));
    drawAt(0);
    D3DXVECTOR3 bladeLocal(0.0f, 0.7f, 0.0f);
    D3DXVECTOR3 blade;
    D3DXVec3TransformCoord(&blade, &bladeLocal, &hand->getWorldMatrix());
    const POINT p = project(blade);
    ASSERT_EQ(at(p) & 0x00FFFFFF, background & 0x00FFFFFF) << "the blade's place is empty without the sword";
    ASSERT_TRUE(humanoid->AttachToWeaponBoneI(&sword));
    drawAt(0);
    EXPECT_NE(at(p) & 0x00FFFFFF, background & 0x00FFFFFF);
    humanoid->DetachFromWeaponBoneI();
}

TEST_F(CreaturePixels, InflationWidensTheSilhouetteAndZeroIsThePlainDraw) {
    drawAt(400);
    const std::vector<D3DCOLOR> plain = pixels;
    const int plainCount = drawnCount();
    const RECT plainRect = drawnRect();
    g_fSkinInflation = 0.1f;
    drawAt(400);
    g_fSkinInflation = 0.0f;
    EXPECT_GT(drawnCount(), plainCount + 200);
    const RECT wide = drawnRect();
    EXPECT_LT(wide.left, plainRect.left);
    EXPECT_GT(wide.right, plainRect.right);
    drawAt(400);
    EXPECT_EQ(pixels, plain);
}

TEST_F(CreaturePixels, TheSamePictureAfterALostDevice) {
    drawAt(300);
    const std::vector<D3DCOLOR> before = pixels;
    device->emulateDeviceLoss();
    humanoid->ReleaseVertexBuffers();
    D3DPRESENT_PARAMETERS pp = glTestPresentParameters(kSize, kSize, D3DFMT_A8R8G8B8);
    device->emulateFocusRegained();
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    setUpScene();
    ASSERT_TRUE(humanoid->RecreateVertexBuffers(0));
    drawAt(300);
    EXPECT_EQ(pixels, before);
}

} // namespace
