// The appearance composition on the null back end: the generated humanoid as the race base model and
// small body-part models of boxes on its chest bone: which models are chosen, the merged geometry and its
// offsets, seam welds at the threshold, materials and the painted skin with the race image's layers and
// tints, capacity refusals, and switching between composites.

#include "CreatureFixtures.h"
#include "MeshFixtures.h"
#include "engine/PsdImage.h"
#include "models/CreatureParams.h"
#include "models/PointBody.h"
#include "models/SeamWelds.h"
#include "tests/platform/d3d8/D3D8TestDevice.h"
#include "tests/support/ExitTimeStatics.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/images/PsdWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

namespace {

constexpr int kHumanoidBones = 21;
constexpr int kChestBone = 2;
constexpr int kHeadBone = 4;

// A part whose vertices all hang on the chest bone.
MshPart onChest(MshPart part) {
    part.skinGroups.assign(kHumanoidBones, {});
    for (int v = 0; v < static_cast<int>(part.positions.size()); ++v) {
        part.skinGroups[kChestBone].push_back({v, 1.0f});
    }
    return part;
}

struct Box {
    std::array<float, 3> lo, hi;
    int slot;
    int16_t material = 0;
};

MshFile boxModel(const std::vector<Box>& boxes, int materials = 1) {
    MshPart part;
    part.name = "body";
    for (const Box& b : boxes) {
        appendMshBox(part, b.lo, b.hi, b.material, b.slot);
    }
    return makeMshModel({onChest(part)}, materials);
}

// The largest float whose square (in floats) is still the weld threshold.
float weldReach() {
    float d = std::sqrt(0.000005f);
    while (d * d > 0.000005f) {
        d = std::nextafter(d, 0.0f);
    }
    while (std::nextafter(d, 1.0f) * std::nextafter(d, 1.0f) <= 0.000005f) {
        d = std::nextafter(d, 1.0f);
    }
    return d;
}

// The torso: two boxes in slot 5 meeting at y 0.4 (so two torso vertices stand at each seam point);
// the arm (slot 7, a seam partner of 5) reaches to x = gap, its top corners beside the torso's.
MshFile torsoModel() {
    return boxModel(
        {{{-0.4f, 0.0f, -0.1f}, {0.0f, 0.4f, 0.1f}, 5}, {{-0.4f, 0.4f, -0.1f}, {0.0f, 0.8f, 0.1f}, 5}});
}
MshFile armModel(float gap) {
    return boxModel({{{gap, 0.2f, -0.1f}, {0.4f, 0.4f, 0.1f}, 7, 1}}, 2);
}

std::vector<uint8_t> racePsd() {
    std::vector<PsdTestLayer> layers;
    for (int group = 1; group <= 5; ++group) {
        for (int n = 0; n < 2; ++n) {
            const int top = 20 * group + 10 * n;
            layers.push_back({top, 0, top + 10, 64, "slot" + std::to_string(group) + "_" + std::to_string(n),
                              255, 200, 200, 200});
        }
    }
    return makePsd(64, 128, layers);
}

class Composition : public D3D8DeviceFixture {
protected:
    void SetUp() override {
        D3D8DeviceFixture::SetUp();
        ArchiveEntries entries;
        for (GeneratedFile& f : makeHumanoid()) {
            entries.push_back({f.name, f.bytes});
        }
        MshFile head = boxModel({{{-0.1f, 1.0f, -0.1f}, {0.1f, 1.2f, 0.1f}, 0}});
        MshPointList marker;
        marker.kind = 3;
        marker.boneIndex = kHeadBone;
        marker.valueD = 1;
        marker.threshold = 0.25f;
        marker.points = {{0, 1.1f, 0}, {0, 1.2f, 0}};
        head.pointLists = {marker};
        const float reach = weldReach();
        const std::pair<const char*, MshFile> models[] = {
            {"torso.msh", torsoModel()},
            {"arm.msh", armModel(reach)},
            {"farArm.msh", armModel(std::nextafter(reach, 1.0f))},
            {"head.msh", head},
            {"armour.msh", boxModel({{{-0.45f, 0.0f, -0.15f}, {0.05f, 0.8f, 0.15f}, 5},
                                     {{0.5f, 0.0f, -0.1f}, {0.6f, 0.1f, 0.1f}, 6}})},
            {"sleeve.msh", boxModel({{{0.6f, 0.0f, -0.1f}, {0.7f, 0.1f, 0.1f}, 6},
                                     {{0.8f, 0.0f, -0.1f}, {0.9f, 0.1f, 0.1f}, 9}})},
            {"hands.msh", boxModel({{{0.8f, 0.0f, -0.1f}, {0.9f, 0.1f, 0.1f}, 8}})},
        };
        for (const auto& [name, file] : models) {
            entries.push_back({name, encodeMshFile(file)});
        }
        ASSERT_TRUE(archive.Build(entries));
        g_pTextureManager = &g_TextureManager;
        base = assembleHumanoid(device);
        ASSERT_NE(base, nullptr);
        base->FreeGeometry();
        base->FreeMaterials();
        for (const auto& [name, file] : models) {
            auto model = std::make_unique<CCreatureObject>(0);
            model->SetDevice(device);
            ASSERT_TRUE(model->LoadFromArchive(name, 1, 0, -1)) << name;
            parts[name] = std::move(model);
        }
        ASSERT_EQ(g_RaceImageA.LoadFromMemory(racePsd().data(), racePsd().size()), 1);
        ASSERT_EQ(g_RaceImageB.LoadFromMemory(racePsd().data(), racePsd().size()), 1);
        ASSERT_EQ(g_RaceImageC.LoadFromMemory(racePsd().data(), racePsd().size()), 1);
    }
    void TearDown() override {
        for (IDirect3DTexture8* texture : textures) {
            texture->Release();
        }
        params.clear();
        base.reset();
        parts.clear();
        g_TextureManager.releaseAll();
        g_pTextureManager = nullptr;
        g_pRaceImage = nullptr;
        D3D8DeviceFixture::TearDown();
    }
    CCreatureObject* part(const char* name) { return parts.at(name).get(); }
    CCreatureParams& newBody() { return *params.emplace_back(std::make_unique<CCreatureParams>()); }
    // The head's first material shows a texture of that size and format, filled with one pixel value.
    void giveHeadTexture(UINT size, D3DFORMAT format, uint32_t pixel) {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(size, size, 1, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
        if (format == D3DFMT_A8R8G8B8) {
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
            for (UINT y = 0; y < size; ++y) {
                auto* row =
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
                std::fill(row, row + size, pixel);
            }
            texture->UnlockRect(0);
        }
        textures.push_back(texture);
        part("head.msh")->GetMaterials()[0].FirstRecord().pTexture = texture;
    }
    uint32_t skinPixel(const CCreatureParams& body, int x, int y) const {
        D3DLOCKED_RECT locked{};
        body.GetSkinTexture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                 y * locked.Pitch)[x];
        body.GetSkinTexture()->UnlockRect(0);
        return pixel & 0x00FFFFFFu;
    }
    // The composite's arrays as the base model holds them while switched to it.
    CMeshPart& held() { return *base->GetCompositePart(); }
    // The draws of one frame, copied out of the log.
    std::vector<D3D8NullCall> draw() {
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        backend->clearLog();
        base->Render();
        device->EndScene();
        std::vector<D3D8NullCall> draws;
        for (const D3D8NullCall* call : backend->callsOf(D3D8NullCall::Kind::Draw)) {
            draws.push_back(*call);
        }
        return draws;
    }

    GameArchiveFixture archive;
    std::unique_ptr<CCreatureObject> base;
    std::map<std::string, std::unique_ptr<CCreatureObject>> parts;
    std::vector<std::unique_ptr<CCreatureParams>> params;
    std::vector<IDirect3DTexture8*> textures;
    const int32_t appearance[6] = {0, 0x01, 0x20, 0x31, 0x40, 0x51};
};

TEST_F(Composition, TheBaseModelKeepsItsSkeletonWithoutGeometry) {
    EXPECT_EQ(held().GetVertexCount(), 0);
    EXPECT_EQ(base->GetMaterialCount(), 0);
    EXPECT_EQ(base->GetMainBuffer(), nullptr);
    EXPECT_EQ(base->GetSecondBuffer(), nullptr);
    EXPECT_TRUE(base->GetPointBodies().empty());
    EXPECT_EQ(base->GetBoneCount(), kHumanoidBones);
    base->SetPartMeshes({part("torso.msh"), part("arm.msh"), part("torso.msh"), part("hands.msh")});
    EXPECT_EQ(base->GetPartMeshes().size(), 3u);
    EXPECT_EQ(base->GetPartMeshMask(), (1u << 5) | (1u << 7) | (1u << 8));
}

TEST_F(Composition, ModelsAreChosenBySlotMasks) {
    base->SetPartMeshes({part("torso.msh"), part("arm.msh"), part("hands.msh")});
    CCreatureParams& body = newBody();
    // The armour (5, 6) takes the torso's slot: the torso is left out; the sleeve (6, 9) overlaps the
    // armour and is skipped whole although 9 is free; the defaults fill 7 and 8.
    ASSERT_TRUE(base->ComposeAppearance({part("armour.msh"), part("sleeve.msh")}, &body, part("head.msh"),
                                        nullptr, 1));
    uint32_t mask = 0;
    base->GetUsedSlotMask(&mask);
    EXPECT_EQ(mask, (1u << 0) | (1u << 5) | (1u << 6) | (1u << 7) | (1u << 8));
    EXPECT_EQ(held().GetVertexCount(), 16 + 8 + 8 + 8);
    EXPECT_TRUE(body.IsComposed());
    EXPECT_STREQ(body.GetName(), base->GetMeshName());
    // The head's marker body became the base model's, on the head bone.
    ASSERT_EQ(base->GetPointBodies().size(), 1u);
    EXPECT_EQ(base->GetPointBodies()[0]->getKind(), 3);
    EXPECT_EQ(base->GetPointBodies()[0]->getBone(), base->GetBone(kHeadBone));
    MeshPointSet** points = nullptr;
    int count = 0;
    ASSERT_TRUE(base->PoseAndGetMarkerPoints(0, 0, &points, &count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(points[0]->iValueD, 1);
}

TEST_F(Composition, TwoModelsMergeWithTheirOffsetsAndWeldedSeams) {
    CCreatureParams& body = newBody();
    ASSERT_TRUE(base->ComposeAppearance({part("torso.msh"), part("arm.msh")}, &body, nullptr, nullptr, 1));
    const CMeshPart& torso = *part("torso.msh")->GetCompositePart();
    const CMeshPart& arm = *part("arm.msh")->GetCompositePart();
    const CMeshPart& c = held();
    ASSERT_EQ(c.GetVertexCount(), 24);
    ASSERT_EQ(c.GetFaceCount(), 36);
    EXPECT_EQ(c.TexCoords.size(), 12u);
    EXPECT_EQ(c.InjuryCoords[5].size(), 4u);
    EXPECT_EQ(c.InjuryCoords[7].size(), 4u);
    EXPECT_EQ(base->GetMaterialCount(), 3); // one of the torso, two of the arm
    // The arm's two top inner corners lie at the weld threshold of the torso's: each is dropped once for
    // a torso vertex (the torso has two at each point), never the other way round.
    const std::vector<SeamWeld>& welds = seamWelds();
    ASSERT_EQ(welds.size(), 2u);
    for (const SeamWeld& weld : welds) {
        EXPECT_LT(weld.iKept, 3 * 16);
        EXPECT_GE(weld.iDropped, 3 * 16);
        EXPECT_EQ(weld.iModel, 1);
        EXPECT_EQ(c.Position(weld.iKept).y, 0.4f);
        EXPECT_EQ(c.Position(weld.iKept).x, 0.0f);
    }
    // Faces: the torso's as they were, the arm's moved by 16 vertices, 4 coordinate pairs and one
    // material, the welded corners on the kept vertex; injury coordinates moved within their slot.
    for (int f = 0; f < 24; ++f) {
        EXPECT_EQ(c.Faces[f].aiVertex[0], torso.Faces[f].aiVertex[0]);
    }
    int welded = 0;
    for (int f = 0; f < 12; ++f) {
        const MeshFace& from = arm.Faces[f];
        const MeshFace& to = c.Faces[24 + f];
        EXPECT_EQ(to.iMaterial, from.iMaterial + 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(to.aiTexCoord[i], from.aiTexCoord[i] + 2 * 8);
            EXPECT_EQ(to.aiInjuryCoord[i], from.aiInjuryCoord[i]); // the first of slot 7
            const int32_t moved = from.aiVertex[i] + 3 * 16;
            const bool dropped = moved == welds[0].iDropped || moved == welds[1].iDropped;
            if (dropped) {
                ++welded;
                EXPECT_TRUE(to.aiVertex[i] == welds[0].iKept || to.aiVertex[i] == welds[1].iKept);
            } else {
                EXPECT_EQ(to.aiVertex[i], moved);
            }
        }
    }
    EXPECT_GT(welded, 2); // every face around a dropped vertex
    // Influences of the chest bone: the torso's, then the arm's moved by the torso's vertices.
    const auto& chest = c.Skinning.influenceLists()[kChestBone].Entries;
    ASSERT_EQ(c.Skinning.influenceLists().size(), static_cast<size_t>(kHumanoidBones));
    ASSERT_EQ(chest.size(), 24u);
    EXPECT_EQ(chest[16].iFloatOffset, arm.Skinning.influenceLists()[kChestBone].Entries[0].iFloatOffset + 48);
    // Bins: slot 5 and 7, each on its material, within the slot budget; the buffer holds 2,320.
    EXPECT_EQ(base->GetMainCapacity(), 2320);
    EXPECT_EQ(base->GetMainSlot(5).pBins[0].iCount, 24);
    EXPECT_EQ(base->GetMainSlot(5).pBins[0].iCapacity, 170);
    EXPECT_EQ(base->GetMainSlot(7).pBins[0].iCount, 12);
    EXPECT_EQ(base->GetMainSlot(7).pBins[0].iMaterial, 2);
    EXPECT_EQ(body.GetDrawList().size(), 2u);
}

TEST_F(Composition, PosingKeepsTheWeldedSeamClosed) {
    CCreatureParams& body = newBody();
    ASSERT_TRUE(base->ComposeAppearance({part("torso.msh"), part("arm.msh")}, &body, nullptr, nullptr, 1));
    base->PlayAnimation(demo::kAnimAttack, 0);
    base->SetFrameStep(0);
    base->SetCurrentFrame(300);
    uint8_t blending = 0;
    int32_t counter = 0;
    base->AdvanceAnimation(&blending, &counter, 0, 1);
    // Every corner that names a kept vertex is drawn where that vertex is skinned to: the arm's faces
    // at the seam touch the torso's.
    const auto* vertices = reinterpret_cast<const CreatureVertex*>(base->GetMainBuffer()->data());
    const CMeshPart& c = held();
    const st_material& armBin = base->GetMainSlot(7).pBins[0];
    int touching = 0;
    for (int t = 0; t < armBin.iCount; ++t) {
        for (int i = 0; i < 3; ++i) {
            const int32_t corner = armBin.Triangles[t].aiCorner[i];
            const CreatureVertex& v = vertices[3 * (armBin.iFirstTriangle + t) + i];
            EXPECT_FLOAT_EQ(v.x, c.Skinning.SkinnedPositions[corner].x);
            touching += corner < 16 ? 1 : 0;
        }
    }
    EXPECT_GT(touching, 0);
}

TEST_F(Composition, BeyondTheThresholdNothingIsWelded) {
    CCreatureParams& body = newBody();
    ASSERT_TRUE(base->ComposeAppearance({part("torso.msh"), part("farArm.msh")}, &body, nullptr, nullptr, 1));
    EXPECT_TRUE(seamWelds().empty());
    // Without a head no material gets a texture and no skin is made.
    EXPECT_EQ(body.GetSkinTexture(), nullptr);
    for (int m = 0; m < base->GetMaterialCount(); ++m) {
        const MeshMaterial& material = base->GetMaterials()[m];
        EXPECT_TRUE(material.pFirst == nullptr || material.pFirst->pTexture == nullptr);
    }
}

TEST_F(Composition, TheSkinIsTheHeadTexturePaintedWithTheRaceImage) {
    giveHeadTexture(128, D3DFMT_A8R8G8B8, 0xFF102030);
    CCreatureParams& body = newBody();
    g_RaceImageC.SetLayerColor("slot3", 0x00123456);
    ASSERT_TRUE(base->ComposeAppearance({part("torso.msh")}, &body, part("head.msh"), appearance, 3));
    ASSERT_NE(body.GetSkinTexture(), nullptr);
    EXPECT_EQ(g_pRaceImage, &g_RaceImageC);
    // Every material has the head's texture id (-1): all show the skin.
    for (int m = 0; m < base->GetMaterialCount(); ++m) {
        EXPECT_EQ(base->GetMaterials()[m].pFirst->pTexture, body.GetSkinTexture());
    }
    // Layers: the word's low four bits of each group; tints: race 3 keeps slot3's.
    EXPECT_TRUE(g_RaceImageC.FindLayer("slot1_1")->enabled);
    EXPECT_FALSE(g_RaceImageC.FindLayer("slot1_0")->enabled);
    EXPECT_TRUE(g_RaceImageC.FindLayer("slot2_0")->enabled);
    EXPECT_EQ(g_RaceImageC.FindLayer("slot2_0")->tintColor, 0x4D352Bu); // word 1, colour 0
    EXPECT_EQ(g_RaceImageC.FindLayer("slot3_0")->tintColor, 0x123456u);
    EXPECT_EQ(g_RaceImageC.FindLayer("slot4_0")->tintColor, 0xD6CBA0u); // word 3, colour 3
    EXPECT_EQ(g_RaceImageC.FindLayer("slot5_0")->tintColor, 0x5A3030u); // word 4, colour 4
    // Outside the layers the head's pixels; "slot1_1" (rows 30 to 39, painted a row higher) untinted.
    EXPECT_EQ(skinPixel(body, 100, 5), 0x102030u);
    EXPECT_EQ(skinPixel(body, 10, 29), 0xC8C8C8u);
}

TEST_F(Composition, RaceZeroTintsTheGroupsBlack) {
    giveHeadTexture(128, D3DFMT_A8R8G8B8, 0xFF102030);
    CCreatureParams& body = newBody();
    ASSERT_TRUE(base->ComposeAppearance({}, &body, part("head.msh"), appearance, 0));
    EXPECT_EQ(g_pRaceImage, &g_RaceImageA);
    for (const char* group : {"slot2_0", "slot3_0", "slot4_0", "slot5_0"}) {
        EXPECT_TRUE(g_RaceImageA.FindLayer(group)->tinted) << group;
        EXPECT_EQ(g_RaceImageA.FindLayer(group)->tintColor, 0u) << group;
    }
    EXPECT_FALSE(g_RaceImageA.FindLayer("slot1_0")->tinted);
}

TEST_F(Composition, TheSkinFollowsTheHeadTexturesSizeAndFormat) {
    CCreatureParams& body = newBody();
    giveHeadTexture(128, D3DFMT_A8R8G8B8, 0xFF102030);
    ASSERT_TRUE(base->ComposeAppearance({}, &body, part("head.msh"), appearance, 1));
    D3DSURFACE_DESC desc{};
    body.GetSkinTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 128u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    // A smaller head: the skin is made again at its size.
    giveHeadTexture(64, D3DFMT_A8R8G8B8, 0xFF405060);
    ASSERT_TRUE(base->ComposeAppearance({}, &body, part("head.msh"), appearance, 1));
    body.GetSkinTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(skinPixel(body, 60, 5), 0x405060u);
    // A compressed head is not copied: the layers are painted on a cleared skin.
    giveHeadTexture(64, D3DFMT_DXT1, 0);
    ASSERT_TRUE(base->ComposeAppearance({}, &body, part("head.msh"), appearance, 1));
    EXPECT_EQ(skinPixel(body, 60, 5), 0u);
    // A head without a texture gives no skin texture to the materials.
    part("head.msh")->GetMaterials()[0].FirstRecord().pTexture = nullptr;
    ASSERT_TRUE(base->ComposeAppearance({}, &body, part("head.msh"), appearance, 1));
    EXPECT_EQ(base->GetMaterials()[0].pFirst->pTexture, nullptr);
}

// A body of the pool holds its bins' budgets but no room for geometry or triangles until it is first
// composed; composing makes the room for the largest body.
TEST_F(Composition, ABodyTakesItsRoomWhenFirstComposed) {
    CCreatureParams& body = newBody();
    const CompositeGeometry& empty = body.GetGeometry();
    EXPECT_EQ(empty.BindPositions.capacity(), 0u);
    EXPECT_EQ(empty.Faces.capacity(), 0u);
    EXPECT_EQ(empty.TexCoords.capacity(), 0u);
    EXPECT_EQ(body.GetMaterials().capacity(), 0u);
    for (int s = 0; s < CCreatureParams::kSlotGroups; ++s) {
        const std::vector<st_material>& bins = body.GetBins(s);
        ASSERT_EQ(bins.size(), static_cast<size_t>(CCreatureParams::kBinsPerSlot));
        for (int b = 0; b < CCreatureParams::kBinsPerSlot; ++b) {
            EXPECT_EQ(bins[static_cast<size_t>(b)].iCapacity, CCreatureParams::kSlotBudgets[s]);
            EXPECT_EQ(bins[static_cast<size_t>(b)].iMaterial, b);
            EXPECT_EQ(bins[static_cast<size_t>(b)].Triangles.capacity(), 0u);
        }
    }

    ASSERT_TRUE(base->ComposeAppearance({part("torso.msh"), part("arm.msh")}, &body, nullptr, nullptr, 1));
    const CMeshPart& c = held();
    EXPECT_GE(c.Skinning.BindPositions.capacity(), static_cast<size_t>(CCreatureParams::kMaxVertices));
    EXPECT_GE(c.Faces.capacity(), static_cast<size_t>(CCreatureParams::kMaxFaces));
    EXPECT_GE(c.TexCoords.capacity(), static_cast<size_t>(CCreatureParams::kMaxTexCoords));
    for (int s = 0; s < CCreatureParams::kSlotGroups; ++s) {
        for (const st_material& bin : body.GetBins(s)) {
            EXPECT_GE(bin.Triangles.capacity(), static_cast<size_t>(CCreatureParams::kSlotBudgets[s]));
        }
    }
}

TEST_F(Composition, SwitchingBetweenCharacters) {
    CCreatureParams& never = newBody();
    EXPECT_FALSE(base->SetCurrentMesh(&never));
    EXPECT_EQ(base->GetCurrentComposite(), nullptr);
    CCreatureParams& first = newBody();
    CCreatureParams& second = newBody();
    ASSERT_TRUE(base->ComposeAppearance({part("torso.msh"), part("arm.msh")}, &first, nullptr, nullptr, 1));
    ASSERT_TRUE(base->ComposeAppearance({part("armour.msh")}, &second, nullptr, nullptr, 1));
    EXPECT_EQ(held().GetVertexCount(), 16);
    const auto secondDraws = draw();
    ASSERT_TRUE(base->SetCurrentMesh(&first));
    EXPECT_EQ(held().GetVertexCount(), 24);
    EXPECT_EQ(first.GetBase(), base.get());
    EXPECT_EQ(second.GetBase(), nullptr);
    const auto firstDraws = draw();
    const auto triangles = [](const std::vector<D3D8NullCall>& draws) {
        UINT total = 0;
        for (const D3D8NullCall& call : draws) {
            total += call.primitiveCount;
        }
        return total;
    };
    EXPECT_EQ(triangles(firstDraws), 36u);
    EXPECT_EQ(triangles(secondDraws), 24u);
    // Never composed: refused, the base model stays switched to the first.
    EXPECT_FALSE(base->SetCurrentMesh(&never));
    EXPECT_EQ(held().GetVertexCount(), 24);
    // Detached and switched again: the same draws.
    base->NullCurrentMesh();
    EXPECT_EQ(held().GetVertexCount(), 0);
    EXPECT_TRUE(base->GetMainDrawList().empty());
    EXPECT_EQ(base->GetMaterialCount(), 0);
    EXPECT_TRUE(draw().empty());
    ASSERT_TRUE(base->SetCurrentMesh(&first));
    const auto again = draw();
    ASSERT_EQ(again.size(), firstDraws.size());
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].vertexOffset, firstDraws[i].vertexOffset);
        EXPECT_EQ(again[i].primitiveCount, firstDraws[i].primitiveCount);
    }
    // A body destroyed while switched to gives its arrays back first.
    params.erase(params.begin() + 1);
    EXPECT_EQ(base->GetCurrentComposite(), nullptr);
    EXPECT_EQ(held().GetVertexCount(), 0);
    // Device loss: the race model re-creates in composite mode.
    ASSERT_TRUE(base->SetCurrentMesh(&second));
    base->ReleaseVertexBuffers();
    ASSERT_TRUE(base->RecreateVertexBuffers(1));
    EXPECT_EQ(draw().size(), secondDraws.size());
}

// Capacities: a model that alone exceeds one of them is refused and the body keeps its composite.
TEST_F(Composition, CompositionsBeyondTheCapacitiesAreRefused) {
    struct Case {
        const char* what;
        MshFile model;
    };
    const auto many = [](int boxes) {
        std::vector<Box> list;
        for (int i = 0; i < boxes; ++i) {
            list.push_back({{0.1f * i, 0, 0}, {0.1f * i + 0.05f, 0.1f, 0.1f}, 10});
        }
        return boxModel(list);
    };
    std::vector<Case> cases;
    cases.push_back({"faces", many(194)}); // 2,328 faces, 1,552 vertices
    {
        MshFile vertices = many(1);
        for (int v = 0; v < 1616; ++v) {
            vertices.parts[0].positions.push_back({0, 0, 0});
        }
        vertices.parts[0] = onChest(vertices.parts[0]);
        cases.push_back({"vertices", vertices});
    }
    {
        MshFile coords = many(1);
        coords.parts[0].texCoords.resize(2321, {0, 0});
        cases.push_back({"texture coordinates", coords});
    }
    {
        MshFile injuries = many(1);
        injuries.parts[0].injuryCoords[10].resize(51, {0, 0});
        cases.push_back({"injury coordinates", injuries});
    }
    cases.push_back({"materials", boxModel({{{0, 0, 0}, {1, 1, 1}, 10}}, 85)});
    ArchiveEntries entries;
    for (const Case& c : cases) {
        entries.push_back({std::string(c.what) + ".msh", encodeMshFile(c.model)});
    }
    CCreatureParams& body = newBody();
    ASSERT_TRUE(base->ComposeAppearance({part("torso.msh")}, &body, nullptr, nullptr, 1));
    for (const Case& c : cases) {
        GameArchiveFixture more;
        ASSERT_TRUE(more.Build({{"big.msh", encodeMshFile(c.model)}}));
        CCreatureObject big(0);
        big.SetDevice(device);
        ASSERT_TRUE(big.LoadFromArchive("big.msh", 1, 0, -1)) << c.what;
        CapturedLog log;
        EXPECT_FALSE(base->ComposeAppearance({&big}, &body, nullptr, nullptr, 1)) << c.what;
        EXPECT_NE(log.Text().find("exceed the composite"), std::string::npos) << c.what;
        EXPECT_TRUE(body.IsComposed());
        ASSERT_TRUE(base->SetCurrentMesh(&body)) << c.what;
        EXPECT_EQ(held().GetVertexCount(), 16) << c.what;
    }
}

// The seam partners outlive exit's static destructors: the client's exit guard runs its shut-down after
// them, and a frame that composes the appearance of a newcomer goes on while another thread's exit()
// runs them.
TEST_F(Composition, SeamPartnersOutliveTheStaticDestructors) {
    const auto composeTorsoAndArm = [this] {
        return base->ComposeAppearance({part("torso.msh"), part("arm.msh")}, &newBody(), nullptr, nullptr,
                                       1) &&
               seamWelds().size() == 2;
    };
    expectStaticsOutliveExit({{"seam partners", [&] { composeTorsoAndArm(); }, composeTorsoAndArm}},
                             [this] { std::filesystem::remove_all(archive.Path("")); });
}

} // namespace
