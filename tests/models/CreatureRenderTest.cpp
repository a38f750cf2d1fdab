// Creature drawing on the null back end: the bins and the draw calls they make, textures, injuries,
// transparency and blending per bin, the double-sided pass, attached objects, blink and the states set
// back, composite fills, the skinned rewrite with its normals and inflation, and device loss.

#include "CreatureFixtures.h"
#include "MeshFixtures.h"
#include "models/MeshSideFiles.h"
#include "models/StaticObject.h"
#include "tests/platform/d3d8/D3D8TestDevice.h"
#include "tools/gamedata/DemoContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kInjuredSlot = 2;
constexpr int kPlainSlot = 5;

// Three boxes in one part: slot 2 on material 0, slot 5 on material 1, no slot on material 1; and a
// double-sided flap in slot 2.
MshFile blockModel() {
    // The boxes lie apart along x (0 to 1, 2 to 3, 4 to 5), so a vertex read back from the buffer
    // shows which box it came from. Each box has 12 triangles: 36 in the body and 12 in the flap.
    MshPart body;
    body.name = "body";
    appendMshBox(body, {0, 0, 0}, {1, 1, 1}, 0, kInjuredSlot);
    appendMshBox(body, {2, 0, 0}, {3, 1, 1}, 1, kPlainSlot);
    appendMshBox(body, {4, 0, 0}, {5, 1, 1}, 1, -1);
    MshPart flap;
    // The flap is built by the same helper as the other boxes; its name is what sets it apart as
    // double-sided.
    flap.name = "!flap";
    appendMshBox(flap, {0, 2, 0}, {1, 2.1f, 1}, 0, kInjuredSlot);
    return makeMshModel({body, flap}, 2);
}

// One part, one slot, boxes on materials 0 to 4 in this order, then one more box on material 4.
MshFile fiveMaterialModel() {
    MshPart body;
    body.name = "body";
    for (int16_t m = 0; m < 5; ++m) {
        appendMshBox(body, {2.0f * m, 0, 0}, {2.0f * m + 1, 1, 1}, m, 3);
    }
    // The second box on material 4 makes that material's share 24 faces, so a bin that receives it
    // can be told from the others by its count.
    appendMshBox(body, {10, 0, 0}, {11, 1, 1}, 4, 3);
    return makeMshModel({body}, 5);
}

// 204 boxes (2,448 faces), more than a composite body holds.
MshFile largeModel() {
    MshPart body;
    body.name = "body";
    for (int i = 0; i < 204; ++i) {
        // The remainder spreads the boxes over slots 0 to 21. Slot 22 is left out because it
        // collects the faces that have no slot.
        appendMshBox(body, {1.0f * i, 0, 0}, {1.0f * i + 0.5f, 1, 1}, 0, i % 22);
    }
    return makeMshModel({body}, 1);
}

std::vector<uint8_t> injuryBytes() {
    InjuryNames injuries;
    // The indices match the calls SetPartInjury(kInjuredSlot, 1, 0) in the tests below; a change
    // here has to be made there too.
    injuries[kInjuredSlot][1][0] = "blue.tga";
    const std::string text = formatInjuryFile(injuries, 1u << kInjuredSlot);
    return {text.begin(), text.end()};
}

// Load gives a textured creature placed at the fixture's world matrix, and draw renders it in a
// scene of its own and returns the draw calls. Device states that a test sets between the two are
// what the creature meets when it draws.
class CreatureRender : public D3D8DeviceFixture {
protected:
    void SetUp() override {
        D3D8DeviceFixture::SetUp();
        ASSERT_TRUE(archive.Build({{"Textures\\red.tga", solidTga(255, 0, 0)},
                                   {"Textures\\green.tga", solidTga(0, 255, 0)},
                                   {"Textures\\blue.tga", solidTga(0, 0, 255)},
                                   {"block.msh", encodeMshFile(blockModel())},
                                   {"block.inj", injuryBytes()},
                                   {"five.msh", encodeMshFile(fiveMaterialModel())},
                                   {"large.msh", encodeMshFile(largeModel())}}));
        g_pTextureManager = &g_TextureManager;
        // A translation, not the identity, so a draw that failed to set the world matrix would
        // show.
        D3DXMatrixTranslation(&world, 3.0f, 0.0f, 5.0f);
    }
    void TearDown() override {
        // The textures go while the global manager pointer is still set and before the base
        // TearDown runs.
        g_TextureManager.releaseAll();
        g_pTextureManager = nullptr;
        D3D8DeviceFixture::TearDown();
    }
    std::unique_ptr<CCreatureObject> load(const char* name, int materials = 2) {
        auto creature = std::make_unique<CCreatureObject>(0);
        creature->SetDevice(device);
        // EXPECT, because an ASSERT cannot be used in a function that returns a value; the
        // creature is returned even when the load failed.
        EXPECT_TRUE(creature->LoadFromArchive(name, 0, 0, -1));
        // Only the first two materials have a texture name. The count passed below limits how many
        // rows are used, so large.msh, loaded with 1, gets red alone.
        char names[5][256] = {"red.tga", "green.tga", "", "", ""};
        const int32_t ids[5] = {-1, -1, 0, 0, 0};
        creature->LoadPartTextures(names, materials, ids, materials);
        creature->SetTransform(world, 1.0f);
        return creature;
    }
    std::vector<const D3D8NullCall*> draw(CCreatureObject& creature) {
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        // Cleared after BeginScene, so the log holds what Render itself does. The next draw clears
        // it again, so use the returned pointers before then or copy what has to last.
        backend->clearLog();
        creature.Render();
        device->EndScene();
        return backend->callsOf(D3D8NullCall::Kind::Draw);
    }
    D3D8Handle textureHandle(const char* name) {
        // The reference is taken just to read the handle and given back at once. The handle serves
        // for comparison only, and 0 means the texture could not be had.
        IDirect3DTexture8* texture = g_TextureManager.getTexture(name, device, -1, 1, D3DFMT_UNKNOWN);
        const D3D8Handle handle = texture != nullptr ? texture->backendTexture() : 0;
        if (texture != nullptr) {
            g_TextureManager.releaseTexture(texture);
        }
        return handle;
    }

    GameArchiveFixture archive;
    D3DXMATRIX world;
};

TEST_F(CreatureRender, BinsByBodySlotAndMaterial) {
    auto block = load("block.msh");
    // Three boxes of 12 faces. The flap's 12 are not counted here, as double-sided faces go to the
    // second buffer.
    EXPECT_EQ(block->GetMainCapacity(), 36);
    // One bin per material, so two here, even though slot 2 has faces on material 0 alone; empty
    // bins stay out of the draw list.
    ASSERT_EQ(block->GetMainSlot(kInjuredSlot).iCount, 2);
    EXPECT_EQ(block->GetMainSlot(kInjuredSlot).nSlotBit, 1u << kInjuredSlot);
    // Slot 22 takes the faces whose slot is -1 and has a mask bit of its own.
    EXPECT_EQ(block->GetMainSlot(22).nSlotBit, 1u << 22);
    EXPECT_EQ(block->GetMainSlot(kInjuredSlot).pBins[0].iCount, 12);
    // Any single bin can hold all 36 faces of the model, whatever its present count.
    EXPECT_EQ(block->GetMainSlot(kInjuredSlot).pBins[0].iCapacity, 36);
    EXPECT_EQ(block->GetMainSlot(kPlainSlot).pBins[1].iCount, 12);
    EXPECT_EQ(block->GetMainSlot(22).pBins[1].iCount, 12);
    ASSERT_EQ(block->GetMainDrawList().size(), 3u);
    // The bins lie one after another in the buffer, 12 triangles each: slot 2 starts at 0, slot 5
    // at 12 and the faces without a slot at 24.
    EXPECT_EQ(block->GetMainDrawList()[0]->iFirstTriangle, 0);
    EXPECT_EQ(block->GetMainDrawList()[1]->iFirstTriangle, 12);
    EXPECT_EQ(block->GetMainDrawList()[2]->iFirstTriangle, 24);
    ASSERT_EQ(block->GetSecondDrawList().size(), 1u);
    EXPECT_EQ(block->GetSecondDrawList()[0]->iCount, 12);
    // The fill writes the bind positions with the vertex colours made opaque.
    const auto* vertices = reinterpret_cast<const CreatureVertex*>(block->GetMainBuffer()->data());
    EXPECT_EQ(vertices[0].diffuse >> 24, 0xFFu);
    // Vertex 36 is the first of the second bin: 12 triangles of 3 vertices come before it. Its x
    // between 2 and 3 identifies the box of slot 5.
    EXPECT_EQ(vertices[36].x >= 2.0f && vertices[36].x <= 3.0f, true); // slot 5's box second
}

TEST_F(CreatureRender, OneDrawPerBinAndTheTextureSetOnlyOnChange) {
    auto block = load("block.msh");
    // Leaves out the double-sided pass, so three draws are expected; with options 1, 0 the flap
    // adds a fourth.
    block->SetDrawOptions(0, 0);
    // Empties stage 0, so red can be there at the first draw only if the creature set it.
    device->SetTexture(0, nullptr);
    auto draws = draw(*block);
    ASSERT_EQ(draws.size(), 3u);
    const UINT starts[] = {0, 36, 72};
    for (size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i]->primitiveCount, 12u);
        // First vertex times the 44-byte vertex: the draws start at bytes 0, 1584 and 3168.
        EXPECT_EQ(draws[i]->vertexOffset, starts[i] * 44);
        // Position 0x002, normal 0x010, diffuse colour 0x040 and two texture coordinate sets 0x200
        // add up to 0x252; their sizes, 12 + 12 + 4 + 16 bytes, give the stride of 44.
        EXPECT_EQ(draws[i]->fvf, 0x252u);
        EXPECT_EQ(draws[i]->stride, 44u);
        EXPECT_EQ(std::memcmp(&draws[i]->state.transforms[D3DTS_WORLD], &world, sizeof(D3DMATRIX)), 0);
        EXPECT_EQ(draws[i]->state.renderStates[D3DRS_DIFFUSEMATERIALSOURCE],
                  static_cast<DWORD>(D3DMCS_COLOR1));
    }
    EXPECT_EQ(draws[0]->state.textures[0].texture, textureHandle("red.tga"));
    EXPECT_EQ(draws[1]->state.textures[0].texture, textureHandle("green.tga"));
    // Material 1 without a texture: its bins keep the texture set last.
    block->GetMaterials()[1].pFirst->pTexture = nullptr;
    draws = draw(*block);
    EXPECT_EQ(draws[1]->state.textures[0].texture, textureHandle("red.tga"));
    EXPECT_EQ(draws[2]->state.textures[0].texture, textureHandle("red.tga"));
    // A masked slot's draws are gone.
    block->SetPartMask(1u << kPlainSlot);
    draws = draw(*block);
    ASSERT_EQ(draws.size(), 2u);
    // Hiding a slot skips its draw without moving the others: the faces without a slot still start
    // at vertex 72.
    EXPECT_EQ(draws[1]->vertexOffset, 72u * 44);
}

TEST_F(CreatureRender, StageOneAndBlendingPerBinByInjuryAndTransparency) {
    auto block = load("block.msh");
    block->SetDrawOptions(0, 0);
    const D3D8Handle blue = textureHandle("blue.tga");
    struct Row {
        float transparency;
        bool injured;
        // The alpha byte is (1 - transparency) x 255, cut to an integer: 0 gives 0xFF, and 0.5
        // gives 127.5, so 0x7F.
        DWORD factor;
        // Per draw (slot 2, slot 5, no slot): stage 1 operation, blending, stage 1 texture.
        DWORD operation[3];
        DWORD blending[3];
        bool injuryTexture[3];
    };
    const DWORD blend = D3DTOP_BLENDTEXTUREALPHA;
    const DWORD off = D3DTOP_DISABLE;
    // Two independent rules are crossed here. Stage 1 depends on the injury alone and is on for
    // slot 2 when injured; blending is on when the creature is transparent or the bin is injured.
    // An opaque, injured creature thus blends its first draw and not the other two.
    const Row rows[] = {
        {0.0f, true, 0xFF000000u, {blend, off, off}, {TRUE, FALSE, FALSE}, {true, false, false}},
        {0.0f, false, 0xFF000000u, {off, off, off}, {FALSE, FALSE, FALSE}, {false, false, false}},
        {0.5f, true, 0x7F000000u, {blend, off, off}, {TRUE, TRUE, TRUE}, {true, false, false}},
        {0.5f, false, 0x7F000000u, {off, off, off}, {TRUE, TRUE, TRUE}, {false, false, false}},
    };
    for (const Row& row : rows) {
        block->SetTransparency(row.transparency);
        // Removes the injury of the row before; without this the uninjured rows would still draw
        // with blue.
        block->ClearSlotPointers();
        if (row.injured) {
            block->SetPartInjury(kInjuredSlot, 1, 0);
        }
        const auto draws = draw(*block);
        ASSERT_EQ(draws.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const D3D8DrawState& s = draws[i]->state;
            EXPECT_EQ(s.renderStates[D3DRS_TEXTUREFACTOR], row.factor);
            EXPECT_EQ(s.stageStates[1][D3DTSS_COLOROP], row.operation[i]) << row.transparency << " bin " << i;
            EXPECT_EQ(s.renderStates[D3DRS_ALPHABLENDENABLE], row.blending[i])
                << row.transparency << " bin " << i;
            EXPECT_EQ(s.textures[1].texture, row.injuryTexture[i] ? blue : 0u) << i;
        }
    }
}

TEST_F(CreatureRender, TheBinWithoutASlotKeepsWhatTheBinBeforeLeft) {
    // Bins of slot 2 (injured) and slot 22 only: after the injured bin, stage 1 is off again.
    auto block = load("block.msh");
    block->SetDrawOptions(0, 0);
    block->SetPartMask(1u << kPlainSlot);
    block->SetPartInjury(kInjuredSlot, 1, 0);
    // A value the draw would not choose: finding DISABLE at the second draw then proves that the
    // creature switched the stage off, and that it was not simply off from the start.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    const auto draws = draw(*block);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1]->state.stageStates[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_EQ(draws[1]->state.renderStates[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(FALSE));
    EXPECT_EQ(draws[1]->state.textures[1].texture, 0u);
}

TEST_F(CreatureRender, DoubleSidedPassWithoutCullingOrTextureFactor) {
    auto block = load("block.msh");
    // With the second option at 1 the main bins are left out and only the double-sided pass draws,
    // hence a single draw.
    block->SetDrawOptions(1, 1);
    block->SetTransparency(0.5f);
    block->SetPartInjury(kInjuredSlot, 1, 0);
    // A marker value. It has to survive the draw although the creature is half transparent,
    // because this pass does not write the texture factor.
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678);
    const auto draws = draw(*block);
    ASSERT_EQ(draws.size(), 1u);
    const D3D8DrawState& s = draws[0]->state;
    EXPECT_EQ(s.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(s.renderStates[D3DRS_TEXTUREFACTOR], 0x12345678u);
    EXPECT_EQ(s.textures[0].texture, textureHandle("red.tga"));
    EXPECT_EQ(s.textures[1].texture, textureHandle("blue.tga"));
    EXPECT_EQ(s.stageStates[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_BLENDTEXTUREALPHA)); // the block's
    EXPECT_EQ(draws[0]->primitiveCount, 12u);
    // Default options: both passes; a model without double-sided parts has no second pass.
    block->SetDrawOptions(1, 0);
    // Three main bins and the flap.
    EXPECT_EQ(draw(*block).size(), 4u);
    auto five = load("five.msh", 5);
    // With no double-sided part there is no second buffer, so the second pass is skipped and the
    // draw count equals the main draw list.
    EXPECT_EQ(five->GetSecondBuffer(), nullptr);
    EXPECT_EQ(draw(*five).size(), five->GetMainDrawList().size());
}

TEST_F(CreatureRender, BlinkLightsOnlyItsDrawAndEveryStateComesBack) {
    auto block = load("block.msh");
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.8f, 0.7f, 0.6f, 1.0f};
    light.Ambient = {0.1f, 0.2f, 0.3f, 1.0f};
    light.Specular = {0.5f, 0.5f, 0.5f, 1.0f};
    light.Direction = {0, 0, 1};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    // Light 1 is a copy of light 0 and is enabled too, so the test can see it go off during the
    // blink and come back afterwards.
    device->SetLight(1, &light);
    device->LightEnable(1, TRUE);
    // Both values differ from what the creature draws with, CCW and LESSEQUAL, so a state that was
    // not set back would be noticed.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    DWORD before[D3DRS_COUNT] = {};
    for (DWORD s = 0; s < D3DRS_COUNT; ++s) {
        device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s), &before[s]);
    }
    DWORD stagesBefore[2][D3DTSS_COUNT] = {};
    for (DWORD stage = 0; stage < 2; ++stage) {
        // Texture stage state types begin at 1, D3DTSS_COLOROP, so index 0 of the snapshot stays
        // unused.
        for (DWORD t = 1; t < D3DTSS_COUNT; ++t) {
            device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(t),
                                         &stagesBefore[stage][t]);
        }
    }
    block->SetBlink(0xFF6F0000, 0.0f, 1);
    block->SetTransparency(0.5f);
    block->SetPartInjury(kInjuredSlot, 1, 0);
    const auto draws = draw(*block);
    // The three main bins and the flap, as the draw options were left at their defaults.
    ASSERT_EQ(draws.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        const D3D8DrawState& s = draws[i]->state;
        ASSERT_EQ(s.lightCount, 1u); // light 1 off
        EXPECT_EQ(s.lights[0].index, 0u);
        // Lit red 150: 0.2 x 0.8 + 150 / 256 x 0.5.
        EXPECT_FLOAT_EQ(s.lights[0].light.Diffuse.r, 0.2f * 0.8f + 150.0f / 256.0f * 0.5f);
        // The blink colour has no green, so only the dimmed light is left: 0.2 x 0.7 = 0.14. Red
        // adds the blink's share: 0.16 + 0.293, about 0.453.
        EXPECT_FLOAT_EQ(s.lights[0].light.Diffuse.g, 0.2f * 0.7f);
        EXPECT_FLOAT_EQ(s.lights[0].light.Ambient.r, 0.2f * 0.1f + 150.0f / 256.0f * 0.5f);
        EXPECT_EQ(s.lights[0].light.Specular.r, 0.0f);
        EXPECT_EQ(s.lights[0].light.Specular.a, 0.0f);
        EXPECT_EQ(s.stageStates[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE2X));
        EXPECT_EQ(s.renderStates[D3DRS_ZFUNC], static_cast<DWORD>(D3DCMP_LESSEQUAL)); // the creature block
        EXPECT_EQ(s.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CCW));
    }
    EXPECT_EQ(draws[3]->state.lightCount, 2u); // the double-sided pass: after the blink
    // The draw itself ends the blink; it lasts for one Render and has to be set again for another.
    EXPECT_EQ(block->GetBlinkOn(), 0);
    for (DWORD s = 0; s < D3DRS_COUNT; ++s) {
        DWORD now = 0;
        device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s), &now);
        if (s != D3DRS_TEXTUREFACTOR) { // the one state the draw leaves set
            EXPECT_EQ(now, before[s]) << "render state " << s;
        }
    }
    for (DWORD stage = 0; stage < 2; ++stage) {
        for (DWORD t = 1; t < D3DTSS_COUNT; ++t) {
            DWORD now = 0;
            device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(t), &now);
            EXPECT_EQ(now, stagesBefore[stage][t]) << "stage " << stage << " state " << t;
        }
    }
    D3DLIGHT8 after{};
    device->GetLight(0, &after);
    // Compares the whole light byte for byte, so the blink must put back the saved light, not a
    // recomputed one.
    EXPECT_EQ(std::memcmp(&after, &light, sizeof(light)), 0);
    BOOL on = FALSE;
    device->GetLightEnable(1, &on);
    EXPECT_TRUE(on);
    // The next frame without a blink draws with light 0 as set.
    const auto next = draw(*block);
    EXPECT_EQ(next[0]->state.lightCount, 2u);
    EXPECT_FLOAT_EQ(next[0]->state.lights[0].light.Diffuse.r, 0.8f);
}

TEST_F(CreatureRender, AttachedObjectsAtScaleBoneAndWorld) {
    ModelSetArchive models;
    ASSERT_TRUE(models.ok());
    CStaticObject sword(0);
    sword.SetDevice(device);
    ASSERT_TRUE(sword.LoadFromArchive("models\\sword.msh", 0, -1, -1));
    auto humanoid = assembleHumanoid(device);
    ASSERT_NE(humanoid, nullptr);
    // Keeps the sword's double-sided tassel out of the normal draw, so the sword adds exactly its
    // main bins to the count below.
    sword.SetDrawOptions(0, 0);
    ASSERT_TRUE(humanoid->AttachToWeaponBoneI(&sword));
    uint8_t blending = 0;
    int32_t counter = 300;
    humanoid->PlayAnimation(demo::kAnimWalk, 0);
    // The frame is set and then advanced, so the weapon bone is posed within the walk and its
    // matrix enters the expected product.
    humanoid->SetCurrentFrame(counter);
    humanoid->AdvanceAnimation(&blending, &counter, 0, 1);
    humanoid->SetTransform(world, 2.0f);
    humanoid->SetDrawOptions(0, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    const auto draws = draw(*humanoid);
    const size_t own = humanoid->GetMainDrawList().size();
    // The creature's own bins are drawn first and the attached object after them, which is why the
    // checks below start at index own.
    ASSERT_EQ(draws.size(), own + sword.GetMainBins().size());
    D3DXMATRIX expected;
    // Row-vector order, the leftmost applied first: scale 2, then the bone's pose, then the
    // creature's place in the world.
    D3DXMatrixScaling(&expected, 2.0f, 2.0f, 2.0f);
    const BoneNode* bone = humanoid->GetBone(humanoid->FindBone(modelgen::kWeaponI));
    D3DXMatrixMultiply(&expected, &expected, &bone->getWorldMatrix());
    D3DXMatrixMultiply(&expected, &expected, &world);
    for (size_t i = own; i < draws.size(); ++i) {
        const float* m = &draws[i]->state.transforms[D3DTS_WORLD]._11;
        for (int k = 0; k < 16; ++k) {
            // Compared with a tolerance, since the same product formed in another order can differ
            // in the last bits.
            EXPECT_NEAR(m[k], (&expected._11)[k], 1e-5f);
        }
        EXPECT_EQ(draws[i]->state.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    }
    DWORD cull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    // The attached sword is drawn without culling, and afterwards the caller's mode is back.
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CW));
    // The geometry-only draw: no state of its own, the sword at bone x world without the scale.
    backend->clearLog();
    device->BeginScene();
    humanoid->RenderGeometry();
    device->EndScene();
    const auto geometry = backend->callsOf(D3D8NullCall::Kind::Draw);
    // The geometry-only draw does not heed the sword's draw options, so the tassel comes on top of
    // the bins counted before.
    ASSERT_EQ(geometry.size(), own + sword.GetMainBins().size() + 1); // and the sword's tassel
    D3DXMatrixMultiply(&expected, &bone->getWorldMatrix(), &world);
    const float* m = &geometry[own]->state.transforms[D3DTS_WORLD]._11;
    for (int k = 0; k < 16; ++k) {
        EXPECT_NEAR(m[k], (&expected._11)[k], 1e-5f);
    }
    // The sword is a local object that the humanoid merely refers to, so the link is cut before
    // either is destroyed.
    humanoid->DetachFromWeaponBoneI();
}

TEST_F(CreatureRender, CompositeFillsTakeFourBinsASlotAndNoMoreThanTheyHold) {
    // Five materials in one slot: materials 0 to 3 take the four bins, material 4 goes to bin 4 mod 4
    // and that bin draws with the material of the last face placed in it.
    auto five = load("five.msh", 5);
    // The 1 asks for the composite fill; a plain refill passes 0, as in the device loss test.
    ASSERT_TRUE(five->CreateVertexBuffers(1));
    EXPECT_EQ(five->GetMainCapacity(), CCreatureObject::kCompositeCapacity);
    const SlotBins& slot = five->GetMainSlot(3);
    // Material 0's box and both boxes of material 4, as 4 mod 4 is 0. Material 4 was placed last,
    // so the whole bin draws with it.
    EXPECT_EQ(slot.pBins[0].iCount, 12 + 12 + 12);
    EXPECT_EQ(slot.pBins[0].iMaterial, 4);
    EXPECT_EQ(slot.pBins[1].iCount, 12);
    EXPECT_EQ(slot.pBins[3].iMaterial, 3);
    EXPECT_EQ(slot.pBins[4].iCount, 0); // never used in composite mode
    // Four draws for five materials, since material 4 has no bin of its own.
    EXPECT_EQ(five->GetMainDrawList().size(), 4u);
    // Fewer than four materials: only the slot's own bins are used.
    auto block = load("block.msh");
    ASSERT_TRUE(block->CreateVertexBuffers(1));
    EXPECT_EQ(block->GetMainDrawList().size(), 3u);
    // More faces than the composite buffer holds: the faces beyond are left out with one log line.
    auto large = load("large.msh", 1);
    // 204 boxes of 12 faces: the plain buffer is sized to the model, while the composite one has a
    // fixed capacity.
    EXPECT_EQ(large->GetMainCapacity(), 2448);
    CapturedLog log;
    ASSERT_TRUE(large->CreateVertexBuffers(1));
    int placed = 0;
    for (const st_material* bin : large->GetMainDrawList()) {
        placed += bin->iCount;
    }
    // Of the 2448 faces, 2320 are placed and 128 are left out.
    EXPECT_EQ(placed, CCreatureObject::kCompositeCapacity);
    const std::string text = log.Text();
    EXPECT_NE(text.find("128 faces left out"), std::string::npos) << text;
    // The first and the last match are the same place, so the message was logged once and not once
    // per face.
    EXPECT_EQ(text.find("left out"), text.rfind("left out"));
}

TEST_F(CreatureRender, TheRewriteWritesSkinnedPositionsNormalsAndTheInflation) {
    ModelSetArchive models;
    ASSERT_TRUE(models.ok());
    auto humanoid = assembleHumanoid(device);
    ASSERT_NE(humanoid, nullptr);
    humanoid->PlayAnimation(demo::kAnimWalk, 0);
    humanoid->SetCurrentFrame(250);
    uint8_t blending = 0;
    int32_t counter = 250;
    humanoid->AdvanceAnimation(&blending, &counter, 0, 1);
    const UINT bytes = humanoid->GetMainBuffer()->size();
    // A copy, because the rewrites below change the same buffer in place and have to be compared
    // with this state.
    const std::vector<BYTE> plain(humanoid->GetMainBuffer()->data(),
                                  humanoid->GetMainBuffer()->data() + bytes);
    const auto* vertex = reinterpret_cast<const CreatureVertex*>(plain.data());
    const st_material* first = humanoid->GetMainDrawList().front();
    const BinTriangle& t = first->Triangles.front();
    // The bin's triangle keeps its part and three corner indices, and the index leads to the
    // skinned position that the rewrite must have copied into the buffer.
    const D3DXVECTOR3& skinned = t.pPart->Skinning.SkinnedPositions[static_cast<size_t>(t.aiCorner[0])];
    const CreatureVertex& v = vertex[3 * first->iFirstTriangle];
    EXPECT_EQ(v.x, skinned.x);
    EXPECT_EQ(v.y, skinned.y);
    EXPECT_EQ(v.z, skinned.z);
    EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
    // Every averaged normal: a mean of unit normals, of length at most 1 and not 0 on a closed box.
    const D3DXVECTOR3 normal(v.nx, v.ny, v.nz);
    // The mean is not brought back to unit length. A box corner touched by one triangle of each of
    // three faces gets (1, 1, 1) / 3, of length about 0.58, hence the bounds.
    EXPECT_GT(D3DXVec3Length(&normal), 0.3f);
    EXPECT_LE(D3DXVec3Length(&normal), 1.0001f);

    // Inflation 0.1: every written position moves by 0.1 along its normal; normals unchanged.
    g_fSkinInflation = 0.1f;
    humanoid->RefreshSkinnedVertices();
    g_fSkinInflation = 0.0f;
    const auto* inflated = reinterpret_cast<const CreatureVertex*>(humanoid->GetMainBuffer()->data());
    for (const st_material* bin : humanoid->GetMainDrawList()) {
        for (int k = 0; k < 3 * bin->iCount; ++k) {
            const CreatureVertex& a = vertex[3 * bin->iFirstTriangle + k];
            const CreatureVertex& b = inflated[3 * bin->iFirstTriangle + k];
            D3DXVECTOR3 n(a.nx, a.ny, a.nz);
            // The buffer holds the averaged normal, shorter than 1 at a corner; the inflation
            // moves along its direction, so the expected shift needs it normalised first.
            D3DXVec3Normalize(&n, &n);
            EXPECT_NEAR(b.x - a.x, 0.1f * n.x, 1e-5f);
            EXPECT_NEAR(b.y - a.y, 0.1f * n.y, 1e-5f);
            EXPECT_EQ(b.nx, a.nx);
        }
    }
    // At 0 the buffer is the plain one, bit for bit.
    humanoid->RefreshSkinnedVertices();
    EXPECT_EQ(std::memcmp(humanoid->GetMainBuffer()->data(), plain.data(), bytes), 0);
    // A refill in between (its colour carries the transparency): the rewrite writes the colour and the
    // coordinates again, not only the positions and normals.
    humanoid->SetTransparency(0.5f);
    ASSERT_TRUE(humanoid->RecreateVertexBuffers(0));
    // The fill alone carries the transparency in its alpha, 0.5 x 255 cut to 127; this checks that
    // the buffer really differs before the rewrite is tried.
    ASSERT_EQ(reinterpret_cast<const CreatureVertex*>(humanoid->GetMainBuffer()->data())->diffuse >> 24,
              127u);
    humanoid->RefreshSkinnedVertices();
    ASSERT_EQ(humanoid->GetMainBuffer()->size(), bytes);
    // Equality with the first copy means the alpha of 127 is opaque white again and the
    // coordinates have not changed.
    EXPECT_EQ(std::memcmp(humanoid->GetMainBuffer()->data(), plain.data(), bytes), 0);
    humanoid->SetTransparency(0.0f);

    // A hidden slot: vertices that no drawn triangle uses keep a zero normal (no 0 / 0).
    humanoid->SetPartMask(1u << modelgen::kSlotHead);
    humanoid->RefreshSkinnedVertices();
    const CMeshPart& part = *t.pPart;
    int zero = 0;
    for (size_t i = 0; i < part.VertexNormals.size(); ++i) {
        EXPECT_FALSE(std::isnan(part.VertexNormals[i].x));
        if (part.VertexFaceCounts[i] == 0) {
            EXPECT_EQ(part.VertexNormals[i], D3DXVECTOR3(0.0f, 0.0f, 0.0f));
            ++zero;
        }
    }
    // Guards the loop above: if no vertex had been left unused, its checks would have passed
    // without testing anything.
    EXPECT_GT(zero, 0);
}

TEST_F(CreatureRender, DeviceLossReleasesAndRecreatesTheSameDraws) {
    auto block = load("block.msh");
    const auto before = draw(*block);
    std::vector<UINT> counts;
    // The counts are copied now because the second draw clears the log that these calls come from.
    for (const D3D8NullCall* d : before) {
        counts.push_back(d->primitiveCount);
    }
    const std::vector<BYTE> bytes(block->GetMainBuffer()->data(),
                                  block->GetMainBuffer()->data() + block->GetMainBuffer()->size());
    device->emulateDeviceLoss();
    CapturedLog log;
    // Direct3D 8 refuses Reset while default-pool resources or state blocks are alive, so the
    // creature has to give up its buffers and both blocks first.
    block->ReleaseVertexBuffers();
    EXPECT_EQ(block->GetMainBuffer(), nullptr);
    EXPECT_EQ(block->GetSecondBuffer(), nullptr);
    EXPECT_EQ(block->GetSavedStateBlock(), 0u);
    EXPECT_EQ(block->GetModelStateBlock(), 0u);
    D3DPRESENT_PARAMETERS pp = testPresentParams();
    // The device must leave the lost state before Reset can succeed, so this comes first.
    device->emulateFocusRegained();
    EXPECT_EQ(device->Reset(&pp), D3D_OK);
    // Run after the Reset; it makes the state blocks again as well as the buffers.
    EXPECT_TRUE(block->RecreateVertexBuffers(0));
    EXPECT_NE(block->GetModelStateBlock(), 0u);
    const std::string text = log.Text();
    EXPECT_NE(text.find("Releasing VBs for block.msh...DONE\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Recreating VBs for block.msh...DONE\n"), std::string::npos) << text;
    const auto after = draw(*block);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i]->primitiveCount, counts[i]);
    }
    ASSERT_EQ(block->GetMainBuffer()->size(), bytes.size());
    // The refill starts from the model data kept in memory, so the new buffer has to match the old
    // one byte for byte.
    EXPECT_EQ(std::memcmp(block->GetMainBuffer()->data(), bytes.data(), bytes.size()), 0);
    // The fill's alpha follows the transparency.
    block->SetTransparency(0.5f);
    block->RecreateVertexBuffers(0);
    EXPECT_EQ(reinterpret_cast<const CreatureVertex*>(block->GetMainBuffer()->data())->diffuse >> 24, 127u);
}

// A failed state-block call is logged as the tag and the error's name, with no line feed of its own.
TEST_F(CreatureRender, AFailedStateBlockCallIsLoggedAsTheTagAndTheErrorName) {
    auto block = load("block.msh");
    // Deletes the block behind the creature's back. The creature still holds the handle, so using
    // it in the next draw fails.
    device->DeleteStateBlock(block->GetSavedStateBlock());
    CapturedLog log;
    draw(*block);
    const std::string text = log.Text();
    EXPECT_NE(text.find("CreatureRender: D3DERR_INVALIDCALL"), std::string::npos) << text;
    // Searching for the same text with a line feed directly after it must fail, which shows that
    // the message adds none.
    EXPECT_EQ(text.find("CreatureRender: D3DERR_INVALIDCALL\n"), std::string::npos) << text;
}

TEST_F(CreatureRender, MeshOnlyLoadsFromTheArchiveAndFromAFile) {
    ModelSetArchive models;
    ASSERT_TRUE(models.ok());
    // The sword as a creature: its point list becomes a kind-2 body; the name is the model's name.
    CCreatureObject sword(0);
    sword.SetDevice(device);
    ASSERT_TRUE(sword.LoadFromArchive("models\\sword.msh", 0, 42, -1));
    EXPECT_TRUE(sword.CMeshObject::IsLoaded());
    // The id is the third argument of the load, handed back unchanged.
    EXPECT_EQ(sword.GetMeshId(), 42);
    EXPECT_STREQ(sword.GetMeshName(), "models\\sword.msh");
    EXPECT_STREQ(sword.getName(), "models\\sword.msh");
    EXPECT_NE(sword.GetMainBuffer(), nullptr);
    // The tassel is double-sided, so this model has a second buffer, unlike five.msh.
    EXPECT_NE(sword.GetSecondBuffer(), nullptr);
    // Set by hand, since no animation reader runs for a bare mesh, and before the points are asked
    // for.
    sword.SetAnimationsLoaded(true);
    MeshPointSet** points = nullptr;
    int count = 0;
    ASSERT_TRUE(sword.GetPartPoints(&points, &count));
    EXPECT_EQ(count, 1);
    // Its texture table read on its own, for callers that bind a creature's part textures.
    std::vector<MeshTextureRef> table;
    ASSERT_TRUE(loadMeshTexturesFromArchive("models\\humanoid.msh", table));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_STREQ(table[1].szName, "humanoid_cloth.tga");
    EXPECT_EQ(table[1].iId, 1);
    // A missing entry is reported by the return value, so callers have to check it before using
    // the table.
    EXPECT_FALSE(loadMeshTexturesFromArchive("models\\none.msh", table));
    // Race body parts skip the buffers: bins, no buffers.
    CCreatureObject part(0);
    part.SetDevice(device);
    ASSERT_TRUE(part.LoadFromArchive("models\\humanoid.msh", 1, 0, -1));
    EXPECT_EQ(part.GetMainBuffer(), nullptr);
    // The faces are sorted into bins as usual; the 1 in the load leaves out just the buffers.
    EXPECT_GT(part.GetMainCapacity(), 0);
    EXPECT_EQ(part.GetMainSlot(modelgen::kSlotTorso).iCount, 2);
    // The loose file with its injury file beside it.
    const std::string folder = archive.Path("loose");
    std::filesystem::create_directories(folder);
    for (const GeneratedFile& f : makeHumanoid()) {
        if (f.name == "models\\humanoid.msh" || f.name == "models\\humanoid.inj") {
            // substr(7) cuts off "models\" so both files land side by side in the folder. The
            // stream is a temporary, closed at the end of the statement, so the data is written
            // out before the loads below.
            std::ofstream(folder + "/" + f.name.substr(7), std::ios::binary)
                .write(reinterpret_cast<const char*>(f.bytes.data()),
                       static_cast<std::streamsize>(f.bytes.size()));
        }
    }
    CCreatureObject loose(0);
    loose.SetDevice(device);
    // The failed load comes first on purpose: the same object must still be able to load a file
    // that exists.
    EXPECT_FALSE(loose.LoadFromFile((folder + "/missing.msh").c_str()));
    ASSERT_TRUE(loose.LoadFromFile((folder + "/humanoid.msh").c_str()));
    EXPECT_NE(loose.GetMainBuffer(), nullptr);
    CCreatureObject packed(0);
    packed.SetDevice(device);
    ASSERT_TRUE(packed.LoadFromArchive("models\\humanoid.msh", 0, 0, -1));
    EXPECT_EQ(loose.GetMainDrawList().size(), packed.GetMainDrawList().size());
    // Same draw list size and same bytes: a loose file and an archive entry must give identical
    // vertices.
    EXPECT_EQ(std::memcmp(loose.GetMainBuffer()->data(), packed.GetMainBuffer()->data(),
                          packed.GetMainBuffer()->size()),
              0);
    // The injury came from the .inj file next to the mesh, as nothing here names it.
    EXPECT_NE(loose.GetSlotInjuries(modelgen::kSlotTorso).Get(0, 0), nullptr);
}

TEST_F(CreatureRender, SkeletonDebugViewDrawsTheBonesAndSetsItsStatesBack) {
    ModelSetArchive models;
    ASSERT_TRUE(models.ok());
    auto humanoid = assembleHumanoid(device);
    ASSERT_NE(humanoid, nullptr);
    humanoid->SetShowSkeleton(1);
    humanoid->SetDrawOptions(0, 0);
    // Point fill and lighting are values the skeleton view has to change or put back, so both are
    // set to something recognisable before the draw.
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_POINT);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    const auto draws = draw(*humanoid);
    // The bones add draws to those of the bins and come first, so the front call belongs to the
    // skeleton and the last to a bin.
    ASSERT_GT(draws.size(), humanoid->GetMainDrawList().size());
    EXPECT_EQ(draws.front()->state.renderStates[D3DRS_LIGHTING], static_cast<DWORD>(FALSE));
    EXPECT_EQ(draws.front()->state.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(draws.front()->state.textures[0].texture, 0u);
    // The bins after it draw with the fill mode as it was.
    EXPECT_EQ(draws.back()->state.renderStates[D3DRS_FILLMODE], static_cast<DWORD>(D3DFILL_POINT));
    DWORD lighting = FALSE;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
}

TEST_F(CreatureRender, ACreatureWithoutBuffersMakesNoDeviceCallOnThem) {
    CCreatureObject never(0);
    never.SetDevice(device);
    EXPECT_FALSE(never.LoadFromArchive("missing.msh", 0, 0, -1));
    auto empty = std::make_unique<CCreatureObject>(0);
    empty->SetDevice(device);
    // With an animation to play but no mesh, AdvanceAnimation has work to start on, unlike with
    // the object whose load failed.
    empty->AddAnimation(new CreatureAnimation(0, 0, 10, nullptr, 0));
    empty->SetAnimationsLoaded(true);
    empty->PlayAnimation(0, 0);
    for (CCreatureObject* creature : {&never, empty.get()}) {
        backend->clearLog();
        uint8_t blending = 0;
        int32_t counter = 0;
        creature->AdvanceAnimation(&blending, &counter, 0, 1);
        EXPECT_FALSE(creature->RefreshSkinnedVertices());
        device->BeginScene();
        creature->Render();
        creature->RenderGeometry();
        device->EndScene();
        // Releasing, recreating and freeing must all cope with buffers and bins that were not
        // made, and in this order too.
        creature->ReleaseVertexBuffers();
        creature->RecreateVertexBuffers(0);
        creature->FreeMainBins();
        // Other device calls, such as state changes, are allowed; what must not appear is drawing,
        // creating a buffer or filling one.
        for (const D3D8NullCall& call : backend->calls()) {
            EXPECT_NE(call.kind, D3D8NullCall::Kind::Draw);
            EXPECT_NE(call.kind, D3D8NullCall::Kind::CreateBuffer);
            EXPECT_NE(call.kind, D3D8NullCall::Kind::UploadBuffer);
        }
    }
}

} // namespace
