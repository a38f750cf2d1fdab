// The weapons a player wears, drawn on the GL back end (Mesa, read back): Tessaly of the demo plays
// against the test server with the demo's race and weapon models behind the client's mesh adapter; she
// wears her sword (hand 10), puts on the dagger from her backpack (it goes to hand 11) and enters battle
// mode. Each weapon then shows where its weapon bone holds it (the sword on "bronie_weapon_I", the
// dagger on "bronie_weapon_II"): the pixels its draw adds lie around its place there, and the attachment
// pass draws the sword's double-sided tassel again at the sword. Out of battle mode the sheathed weapons
// hang on no bone.

#include "client/LogicMeshes.h"
#include "logic/CreatureRender.h"
#include "logic/MeshCache.h"
#include "logic/Thing.h"
#include "models/Skeleton.h"
#include "models/StaticObject.h"
#include "tests/models/CreatureFixtures.h"
#include "tests/models/GLPicture.h"
#include "tests/net/PlayerLogicFixture.h"
#include "tools/gamedata/DemoCharacters.h"
#include "tools/gamedata/DemoContent.h"

#include <algorithm>
#include <vector>

namespace {

// The Gear page's request that puts a backpack thing on, and the battle mode key's two steps.
constexpr int32_t kPutOnStep = 0x260;
constexpr int32_t kEnterBattleMode = demo::kStepEnterCombat;
constexpr int32_t kLeaveBattleMode = 478 * 16;
// The player turned to the camera and a little to her left, so that both hands show.
constexpr float kFacingTheCameraAside = 3.14159265f - 0.6f;
// A weapon shows when its draw changes at least this many pixels of the picture.
constexpr int kWeaponPixels = 12;

// A weapon held: its record, the weapon bone that holds it and the mesh it is drawn with.
struct HeldWeapon {
    const char* name;
    int record;
    const char* bone;
    int32_t mesh;
};
constexpr HeldWeapon kWeapons[] = {{"the sword", Model::kHeldBoneI, "bronie_weapon_I", demo::kMeshSword},
                                   {"the dagger", Model::kHeldBoneII, "bronie_weapon_II", demo::kMeshDagger}};
constexpr size_t kSword = 0;

// The pixels in which two pictures differ: how many, and the rectangle that holds them.
struct Changed {
    static constexpr LONG kNone = 1 << 20;
    int count = 0;
    RECT rect{kNone, kNone, -kNone, -kNone};

    bool Holds(POINT p, LONG margin) const {
        return p.x >= rect.left - margin && p.x <= rect.right + margin && p.y >= rect.top - margin &&
               p.y <= rect.bottom + margin;
    }
};

Changed changedPixels(const std::vector<D3DCOLOR>& a, const std::vector<D3DCOLOR>& b, int size) {
    Changed changed;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
            if ((a[i] & 0x00FFFFFF) == (b[i] & 0x00FFFFFF)) {
                continue;
            }
            ++changed.count;
            changed.rect = {std::min<LONG>(changed.rect.left, x), std::min<LONG>(changed.rect.top, y),
                            std::max<LONG>(changed.rect.right, x), std::max<LONG>(changed.rect.bottom, y)};
        }
    }
    return changed;
}

class HeldWeaponsGLTest : public PlayerLogicTest, protected GLPicture {
protected:
    // The device and the mesh adapter before the player logic, which loads the races' models on it.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenPicture());
        ASSERT_TRUE(models.ok());
        background = 0xFFFF00FF;
        g_pD3DDevice = device;
        setMeshFactory(&factory);
        PlayerLogicTest::SetUp();
    }
    void TearDown() override {
        PlayerLogicTest::TearDown();
        setMeshFactory(nullptr);
        g_pD3DDevice = nullptr;
        ClosePicture();
    }

    // One frame of the player logic with the action and its parameter, then frames until the condition
    // holds.
    bool act(int32_t action, int32_t parameter, const std::function<bool()>& condition) {
        logic->Step(kFrameSeconds, 0, 0, action, 0, 0, parameter);
        return StepUntil(condition, kFrameSeconds, 400);
    }

    // The thing of the preset that the demo character carries in its backpack; 0 for none.
    static int32_t carriedThingOf(int32_t preset) {
        for (const character::ThingEntry& thing : demoCarriedThings()) {
            if (thing.presetId == preset) {
                return thing.id;
            }
        }
        return 0;
    }

    // The own player drawn as the creature pass draws it: its draw, then (unless left out) its attachment
    // pass. A bin without a texture of its own draws with the texture bound before it, so every frame
    // starts with none bound.
    std::vector<D3DCOLOR> draw(bool attachments = true) {
        PlayerClient* player = logic->Player();
        frame([&] {
            setUpScene();
            device->SetTexture(0, nullptr);
            player->Render(0.0f);
            if (attachments) {
                player->RenderAttachments();
            }
        });
        return pixels;
    }

    // Where the weapon's bone holds it on the drawn body: the middle of its edge (the first two points of
    // its first point list), scaled with the body, on the bone, in the world.
    D3DXVECTOR3 placeOf(const HeldWeapon& weapon) {
        PlayerClient* player = logic->Player();
        MeshObject* mesh = logic->m_pMeshCache->Get(weapon.mesh, MeshFactory::kRigid);
        auto* creature = dynamic_cast<ModelCreatureMesh*>(player->m_pMesh);
        if (mesh == nullptr || creature == nullptr) {
            ADD_FAILURE() << "no weapon or no body model";
            return {};
        }
        const std::vector<std::vector<D3DXVECTOR3>> lists = mesh->GetPointLists();
        const int bone = creature->Object()->FindBone(weapon.bone);
        if (lists.empty() || lists[0].size() < 2 || bone < 0) {
            ADD_FAILURE() << "no edge or no bone";
            return {};
        }
        const D3DXVECTOR3 middle = (lists[0][0] + lists[0][1]) * 0.5f;
        D3DXMATRIX placement;
        D3DXMatrixScaling(&placement, player->m_fScale, player->m_fScale, player->m_fScale);
        placement =
            placement * creature->Object()->GetBone(bone)->getWorldMatrix() * creatureWorldMatrix(*player);
        D3DXVECTOR3 place;
        D3DXVec3TransformCoord(&place, &middle, &placement);
        return place;
    }

    static constexpr float kFrameSeconds = 0.05f;

    ModelSetArchive models{true};
    ModelMeshFactory factory;
};

TEST_F(HeldWeaponsGLTest, EachWeaponShowsOnItsBoneInBattleModeAndNoneOutOfIt) {
    ASSERT_NO_FATAL_FAILURE(StartServer("basic"));
    ASSERT_TRUE(PlayCharacter(*logic, kDemoCharacterId));
    DetachSectorGrid();
    PlayerClient* player = logic->Player();
    ASSERT_NE(player->m_Slots.At(10), nullptr) << "she wears her sword";
    const int32_t dagger = carriedThingOf(demo::kPresetDagger);
    ASSERT_NE(dagger, 0);
    ASSERT_TRUE(act(kPutOnStep, dagger, [&] {
        return player->m_Slots.At(11) != nullptr && player->m_fStepTimer <= 0.0f &&
               player->m_bRequestPending == 0;
    }));
    ASSERT_EQ(player->m_Slots.At(11)->m_iId, dagger);
    ASSERT_TRUE(
        act(kEnterBattleMode, 0, [&] { return player->m_bCombat != 0 && player->m_iWeaponState > 5; }));

    player->m_fHeading = kFacingTheCameraAside;
    const D3DXVECTOR3 at = player->m_vPos;
    look(at + D3DXVECTOR3(0.0f, 1.2f, -1.7f), at + D3DXVECTOR3(0.0f, 0.75f, 0.0f));
    const std::vector<D3DCOLOR> armed = draw();
    Changed shown[std::size(kWeapons)];
    for (size_t w = 0; w < std::size(kWeapons); ++w) {
        const HeldWeapon& weapon = kWeapons[w];
        SCOPED_TRACE(weapon.name);
        HeldItem& held = player->m_aHeldItems[weapon.record];
        ASSERT_EQ(held.iMeshId, weapon.mesh);
        // Its picture: what the draw adds for it.
        held.iMeshId = 0;
        shown[w] = changedPixels(armed, draw(), kSize);
        held.iMeshId = weapon.mesh;
        EXPECT_GE(shown[w].count, kWeaponPixels);
        EXPECT_TRUE(shown[w].Holds(project(placeOf(weapon)), 2));
    }
    // The attachment pass draws the sword's double-sided tassel again, at the sword.
    const Changed tassel = changedPixels(armed, draw(false), kSize);
    EXPECT_GT(tassel.count, 0);
    for (POINT corner :
         {POINT{tassel.rect.left, tassel.rect.top}, POINT{tassel.rect.right, tassel.rect.bottom}}) {
        EXPECT_TRUE(shown[kSword].Holds(corner, 2));
    }

    // Out of battle mode the weapons are put away: neither hangs on a bone.
    ASSERT_TRUE(act(kLeaveBattleMode, 0, [&] {
        return player->m_bCombat == 0 && player->m_iWeaponState <= 0 &&
               player->m_aHeldItems[Model::kHeldBoneI].iMeshId == 0 &&
               player->m_aHeldItems[Model::kHeldBoneII].iMeshId == 0;
    }));
    draw();
    for (const HeldWeapon& weapon : kWeapons) {
        auto* mesh =
            dynamic_cast<ModelMeshObject*>(logic->m_pMeshCache->Get(weapon.mesh, MeshFactory::kRigid));
        ASSERT_NE(mesh, nullptr) << weapon.name;
        EXPECT_EQ(mesh->Object()->GetAttachBone(), nullptr) << weapon.name;
    }
}

} // namespace
