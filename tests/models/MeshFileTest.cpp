/*
 * Checks the readers of model files: parts, materials, textures, effects and point lists. A test
 * describes a model as an MshFile, encodes it to bytes, may damage those bytes at offsets reported
 * in an MshLayout, then loads them from memory, from an archive or from a loose file and compares
 * the result. The layout belongs to the encoding that filled it, so patches have to follow that
 * call. Point bodies come back as raw pointers, which the tests delete themselves.
 */
#include "MeshFixtures.h"
#include "models/CreatureEffect.h"
#include "models/PointBody.h"
#include "models/SegmentEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// Loads from memory under the fixed name "test.msh", which the damage test looks for in the log.
// The buffer has one spare byte, so even empty input gets an allocation, but Attach is told the
// real size, so the spare byte is not part of the file.
bool loadBytes(CMeshObject& model, const std::vector<uint8_t>& bytes, bool archive = true) {
    auto* buffer = new uint8_t[bytes.size() + 1];
    std::memcpy(buffer, bytes.data(), bytes.size());
    CMemFile file;
    file.Attach(buffer, static_cast<int>(bytes.size()), true);
    return loadMeshFromMemFile(&model, file, "test.msh", 1, archive);
}

// One cube of edge 2 centred on the origin, with one material. The slots listed are the body slots
// that get injury coordinates.
MshFile cubeModel(const std::vector<int>& slots = {}) {
    return makeMshModel({makeMshCube("box", 2.0f, slots)}, 1);
}

// Writes the low byte first, so 0x8000 becomes 00 80. Nothing checks the range: both bytes must
// already exist in the vector.
void patch16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The low half goes first as well: 1000000 is 0x000F4240 and is stored as 40 42 0F 00.
void patch32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    patch16(bytes, at, static_cast<uint16_t>(value));
    patch16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

TEST(MeshFile, CubeReadsBackInModelSpace) {
    MshFile file = cubeModel();
    file.parts[0].partMatrix[12] = 10.0f; // translated along x
    TestMeshObject model;
    ASSERT_TRUE(loadBytes(model, encodeMshFile(file)));
    ASSERT_EQ(model.GetPartCount(), 1);
    const ProgressiveMesh* part = model.GetPart(0);
    EXPECT_STREQ(part->getName(), "box");
    EXPECT_EQ(part->getKind(), kNodeMeshPart);
    EXPECT_EQ(part->GetVertexCount(), 8);
    EXPECT_EQ(part->GetFaceCount(), 12);
    // Bind positions already include the part matrix: corner 7 is (1, 1, 1) in the cube and moves
    // by 10 along x.
    EXPECT_EQ(part->Skinning.BindPositions[7], D3DXVECTOR3(11, 1, 1));
    EXPECT_EQ(part->Skinning.SkinnedFlags[3], 1);
    EXPECT_EQ(part->Colours[0], 0x00FFFFFFu);
    // Face entries are the index times the floats per element: position 7 is stored as 21, texture
    // coordinate 1 as 2 and normal 1 as 3.
    EXPECT_EQ(part->Faces[2].aiVertex[2], 3 * 7); // offsets, not indices
    EXPECT_EQ(part->Faces[2].aiTexCoord[1], 2 * 1);
    EXPECT_EQ(part->Faces[2].aiNormal[0], 3 * 1);
    EXPECT_EQ(part->Faces[5].iFaceNumber, 5);
    EXPECT_EQ(part->VertexRecords.size(), 8u);
    EXPECT_EQ(part->VertexRecords[0].iPositionIndex, 0);
    EXPECT_FALSE(part->VertexRecords[0].Faces.empty());
    D3DXVECTOR3 minimum, maximum;
    model.GetBoundingBox(&minimum, &maximum);
    // The box is translated too: x runs from -1 + 10 to 1 + 10.
    EXPECT_EQ(minimum, D3DXVECTOR3(9, -1, -1));
    EXPECT_EQ(maximum, D3DXVECTOR3(11, 1, 1));
    EXPECT_EQ(model.GetMaterialCount(), 1);
    EXPECT_EQ(model.GetTotalFaceCount(), 12);
}

TEST(MeshFile, OlderMagicReadsCoordinatesAsSignMagnitudePairs) {
    MshFile file = cubeModel();
    file.parts[0].texCoords = {{1.0f, -1.0f}, {0.5f, 0.25f}, {0, 0}, {0, 0}};
    file.oldMagic = true;
    std::vector<uint8_t> bytes = encodeMshFile(file);
    TestMeshObject old;
    ASSERT_TRUE(loadBytes(old, bytes));
    // Exact comparison works because these values survive the packing without rounding.
    EXPECT_EQ(old.GetPart(0)->TexCoords[0], D3DXVECTOR2(1.0f, -1.0f));
    EXPECT_EQ(old.GetPart(0)->TexCoords[1], D3DXVECTOR2(0.5f, 0.25f));
    // Only the first four bytes change, so a different result proves that the magic alone selects
    // how coordinates are decoded. The load itself still succeeds.
    patch32(bytes, 0, kMeshMagic); // the same bytes read as floats
    TestMeshObject current;
    ASSERT_TRUE(loadBytes(current, bytes));
    EXPECT_NE(current.GetPart(0)->TexCoords[0].x, 1.0f);
}

// Unlike the main texture coordinates, injury coordinates decode the same way whichever magic the
// file has. Slot 3 gets its own values, slot 0 keeps those of the fixture, and slot 1, which was
// not requested, must stay empty.
TEST(MeshFile, InjuryCoordinatesArePackedInBothMagics) {
    for (const bool oldMagic : {false, true}) {
        MshFile file = cubeModel({0, 3});
        file.parts[0].injuryCoords[3] = {{0.5f, -0.25f}, {1, 0}, {1, 1}, {0, 1}};
        file.oldMagic = oldMagic;
        TestMeshObject model;
        ASSERT_TRUE(loadBytes(model, encodeMshFile(file)));
        const ProgressiveMesh* part = model.GetPart(0);
        ASSERT_EQ(part->InjuryCoords[3].size(), 4u);
        EXPECT_EQ(part->InjuryCoords[3][0], D3DXVECTOR2(0.5f, -0.25f));
        EXPECT_EQ(part->InjuryCoords[0][2], D3DXVECTOR2(1.0f, 1.0f));
        EXPECT_TRUE(part->InjuryCoords[1].empty());
    }
}

TEST(MeshFile, SlotMasksGiveTheBodySlot) {
    struct Case {
        uint32_t mask;
        int32_t slot;
    };
    // Slots start at bit 10 of the mask: 0x400 is slot 0, 0x1000 (bit 12) slot 2 and 0x80000000
    // (bit 31) slot 21. The answer is -1 unless exactly one such bit is set: 0xC00 has two, and
    // 0x3FF has only bits below the range.
    const Case cases[] = {{0x00000400, 0}, {0x80000000, 21}, {0x00000C00, -1},
                          {0, -1},         {0x3FF, -1},      {0x1000, 2}};
    // The slots that the masks resolve to need injury coordinates, since every face changed below
    // is marked as injury mapped.
    MshFile file = cubeModel({0, 2, 21});
    for (size_t i = 0; i < std::size(cases); ++i) {
        file.parts[0].faces[i].slotMask = cases[i].mask;
        file.parts[0].faces[i].injuryMapped = 1;
    }
    TestMeshObject model;
    ASSERT_TRUE(loadBytes(model, encodeMshFile(file)));
    const ProgressiveMesh* part = model.GetPart(0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const MeshFace& face = part->Faces[i];
        EXPECT_EQ(face.iBodySlot, cases[i].slot) << std::hex << cases[i].mask;
        // The shifted mask is kept even when it gives no single slot: 0xC00 becomes 3 while
        // iBodySlot is -1.
        EXPECT_EQ(face.nSlotMask, cases[i].mask >> 10);
        // Injury mapping without a body slot reads as unmapped.
        EXPECT_EQ(face.bInjuryMapped, cases[i].slot >= 0 ? 1 : 0);
        if (cases[i].slot < 0) {
            EXPECT_EQ(face.aiInjuryCoord[1], 0);
        }
    }
    // Slot 0's list holds each vertex of its faces once.
    std::vector<int32_t> listed;
    for (const SlotFaceEntry& entry : part->SlotFaces[0]) {
        EXPECT_EQ(std::count(listed.begin(), listed.end(), entry.iPositionIndex), 0);
        listed.push_back(entry.iPositionIndex);
        // An entry's iPositionIndex is the same multiplied offset that the face corner holds, so
        // it can be compared with aiVertex directly, without dividing by 3.
        EXPECT_EQ(part->Faces[static_cast<size_t>(entry.iFaceNumber)].aiVertex[entry.iCorner],
                  entry.iPositionIndex);
    }
    EXPECT_FALSE(listed.empty());
    // Slot 21 is the highest that a mask can give. Entry 22 exists all the same and must not
    // collect the faces that have no slot.
    EXPECT_TRUE(part->SlotFaces[22].empty());
}

// One part without tracks and one with them are loaded from the same file, so a frame count or key
// that leaked from one to the other would show.
TEST(MeshFile, TracksOnlyWhenThePartHasThem) {
    MshPart still = makeMshCube("still", 1.0f);
    still.animation.frameCount = 30; // ignored without tracks
    MshPart moving = makeMshCube("moving", 1.0f);
    moving.animation.frameCount = 45;
    moving.hasTracks = true;
    // The first number of a key is its frame; the remaining ones are its values.
    moving.positionKeys = {{0, 0, 0, 0}, {44, 1, 2, 3}};
    moving.rotationKeys = {{0, 0, 0, 0, 1}};
    moving.thirdKeys = {{5, {1, 2, 3}}};
    TestMeshObject model;
    ASSERT_TRUE(loadBytes(model, encodeMshFile(makeMshModel({still, moving}, 1))));
    const ProgressiveMesh* a = model.GetPart(0);
    EXPECT_EQ(a->GetFrameCount(), 0);
    ASSERT_NE(a->getKeyTracks(), nullptr);
    // The count is 0 although an element is stored, so the arrays can be read at index 0 but the
    // count must not be taken as their size.
    EXPECT_EQ(a->getKeyTracks()->nPositionKeys, 0);
    EXPECT_EQ(a->getKeyTracks()->pThirdKeys[0].abValue[0], 1); // one default key of each kind
    const ProgressiveMesh* b = model.GetPart(1);
    EXPECT_EQ(b->GetFrameCount(), 45);
    EXPECT_EQ(b->getKeyTracks()->nPositionKeys, 2);
    EXPECT_EQ(b->getKeyTracks()->nRotationKeys, 1);
    EXPECT_EQ(b->getKeyTracks()->nThirdKeys, 1);
    EXPECT_EQ(b->getKeyTracks()->pThirdKeys[0].abValue[2], 3);
    // The longest animation is the maximum over the parts, here of 0 and 45, not their sum.
    EXPECT_EQ(model.GetLongestPartAnimation(), 45);
}

TEST(MeshFile, DoubleSidedPartsComeFirst) {
    std::vector<MshPart> parts;
    for (const char* name : {"a", "!b", "c", "!d"}) {
        parts.push_back(makeMshCube(name, 1.0f));
    }
    TestMeshObject model;
    ASSERT_TRUE(loadBytes(model, encodeMshFile(makeMshModel(parts, 1))));
    ASSERT_EQ(model.GetPartCount(), 4);
    // Names starting with '!' move to the front, and within both groups the file order is kept: a,
    // !b, c, !d becomes !b, !d, a, c. Part indices in the loaded model therefore differ from those
    // in the file.
    const char* expected[] = {"!b", "!d", "a", "c"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(model.GetPart(i)->getName(), expected[i]);
    }
    EXPECT_EQ(model.GetDoubleSidedPartCount(), 2);
    // An index out of range at either end gives null instead of reading beyond the parts.
    EXPECT_EQ(model.GetPart(4), nullptr);
    EXPECT_EQ(model.GetPart(-1), nullptr);
}

TEST(MeshFile, BoxIsTheUnionAndNormalsTurnWithoutTranslation) {
    MshPart first = makeMshCube("first", 2.0f);
    first.partMatrix[12] = 10.0f;
    MshPart second = makeMshCube("second", 2.0f);
    second.partMatrix[13] = 5.0f;
    MshPart turned = makeMshCube("turned", 2.0f);
    // A quarter turn about z, then 100 along x.
    const float quarter[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1};
    std::copy(std::begin(quarter), std::end(quarter), turned.partMatrix);
    // This part brings its own box, shrunk to a point at its origin. It must be used in place of
    // the corners, which would reach x = 101.
    turned.hasBox = true;
    turned.boxMin = {0, 0, 0};
    turned.boxMax = {0, 0, 0};
    TestMeshObject model;
    ASSERT_TRUE(loadBytes(model, encodeMshFile(makeMshModel({first, second, turned}, 1))));
    D3DXVECTOR3 minimum, maximum;
    model.GetBoundingBox(&minimum, &maximum);
    // The first cube covers x 9 to 11, the second y 4 to 6, and the third adds only the point
    // (100, 0, 0). Together that is (-1, -1, -1) to (100, 6, 1).
    EXPECT_EQ(minimum, D3DXVECTOR3(-1, -1, -1));
    EXPECT_EQ(maximum, D3DXVECTOR3(100, 6, 1));
    const ProgressiveMesh* part = model.GetPart(2);
    // Normal 1 is +x, stored as 127/128; turned to +y, not moved.
    EXPECT_NEAR(part->Normals[1].x, 0.0f, 1e-6f);
    EXPECT_NEAR(part->Normals[1].y, 127.0f / 128.0f, 1e-6f);
    EXPECT_NEAR(part->Normals[1].z, 0.0f, 1e-6f);
    // The corner (1, -1, -1) turns to (1, 1, -1) and then moves by 100 along x. Positions take the
    // translation, normals do not.
    EXPECT_EQ(part->Skinning.BindPositions[1], D3DXVECTOR3(101, 1, -1));
}

TEST(MeshFile, EffectRecordsEndAtAnUnknownKind) {
    MshFile file = cubeModel();
    MshEffect spurt;
    spurt.presetName = "blood.pep";
    spurt.name = "blood";
    spurt.kind = 1;
    spurt.value = 7;
    spurt.position[1] = 2.5f;
    MshEffect trail;
    trail.presetName = "trail.pep";
    trail.kind = 2;
    trail.segments = {{0, 0, 0, 0, 1, 0}, {1, 0, 0, 1, 1, 0}, {2, 0, 0, 2, 1, 0}};
    MshEffect fire = spurt;
    fire.kind = 4;
    fire.rotation[2] = 90.0f;
    MshEffect unknown = spurt;
    unknown.kind = 9;
    // A valid record follows the unknown one on purpose: it tells stopping at an unknown kind
    // apart from merely skipping it.
    file.effects = {spurt, trail, fire, unknown, spurt};
    MshLayout layout;
    const std::vector<uint8_t> bytes = encodeMshFile(file, &layout);
    // A kind 2 record is longer than the others: 398 bytes, 8 more, then 24 for each segment (six
    // floats), which makes 478 for three segments.
    EXPECT_EQ(layout.effectRecords[2] - layout.effectRecords[1], 398u + 8u + 3u * 24u);
    GameArchiveFixture archive;
    ASSERT_TRUE(archive.Build({{"fx.msh", bytes}, {"none.msh", encodeMshFile(cubeModel())}}));
    TestMeshObject model;
    EXPECT_TRUE(loadMeshFxPresets("fx.msh", &model, nullptr));
    const std::vector<CCreatureEffect*>& effects = model.GetBoneEffects();
    // Spurt, trail and fire were read; the unknown kind and the spurt after it were not.
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_STREQ(effects[0]->GetEffectFile(), "FXPresets\\blood.pep");
    EXPECT_STREQ(effects[0]->GetName(), "blood");
    EXPECT_EQ(effects[0]->GetBoneId(), 7);
    // The bone is known only by its number at this point: 7 is stored, but no bone has been looked
    // up for it.
    EXPECT_EQ(effects[0]->GetBone(), nullptr);
    EXPECT_EQ(effects[0]->GetPosition().y, 2.5f);
    EXPECT_EQ(effects[0]->GetCategory(), kFxCategorySpurt);
    EXPECT_EQ(effects[0]->GetReferenceMatrix(), nullptr);
    // The kind decides the class that is created. The cast gives null if a kind 2 record became a
    // plain effect.
    const auto* segments = dynamic_cast<const CSegmentEffect*>(effects[1]);
    ASSERT_NE(segments, nullptr);
    EXPECT_STREQ(segments->GetEffectFile(), "FXPresets\\trail.pep");
    ASSERT_EQ(segments->GetSegmentCount(), 3);
    // A segment is two points of three floats each, so vB of {2, 0, 0, 2, 1, 0} is (2, 1, 0).
    EXPECT_EQ(segments->GetSegment(2)->vB, D3DXVECTOR3(2, 1, 0));
    EXPECT_EQ(effects[2]->GetCategory(), kFxCategoryFire);
    EXPECT_EQ(effects[2]->GetRotation().z, 90.0f);
    // The model's own effects are never started: no emitter is made for them.
    EXPECT_EQ(effects[2]->GetEmitter(), nullptr);
    EXPECT_FALSE(loadMeshFxPresets("none.msh", &model, nullptr)); // no effects
    EXPECT_FALSE(loadMeshFxPresets("missing.msh", &model, nullptr));
    // The two failed loads must leave the effects from the first one in place.
    EXPECT_EQ(model.GetBoneEffects().size(), 3u);
}

// A segment effect whose count cannot fit ends the list without failing the load: the effect read
// before it is kept and the result is still true.
TEST(MeshFile, SegmentCountRunningPastTheEntryEndsTheEffects) {
    MshFile file = cubeModel();
    MshEffect trail;
    trail.kind = 2;
    trail.segments = {{0, 0, 0, 0, 1, 0}};
    MshEffect spurt;
    file.effects = {spurt, trail};
    MshLayout layout;
    std::vector<uint8_t> bytes = encodeMshFile(file, &layout);
    // The segment count sits right behind the 398 bytes common to the records. A million segments
    // would need 24 million bytes, far beyond this entry.
    patch32(bytes, layout.effectRecords[1] + 398, 1000000);
    GameArchiveFixture archive;
    ASSERT_TRUE(archive.Build({{"fx.msh", bytes}}));
    TestMeshObject model;
    EXPECT_TRUE(loadMeshFxPresets("fx.msh", &model, nullptr));
    EXPECT_EQ(model.GetBoneEffects().size(), 1u);
}

// Holds one point list in each record form, with different kinds, flags and point counts, so that
// a field read at the other form's offset gives a visibly wrong value.
MshFile pointListModel() {
    MshFile file = cubeModel();
    MshPointList shortForm;
    shortForm.name = "blade";
    shortForm.boneIndex = 3;
    shortForm.threshold = 0.75f;
    shortForm.kind = 2;
    shortForm.valueA = 0x400;
    shortForm.valueB = 1;
    shortForm.valueC = 5;
    shortForm.valueD = 0;
    shortForm.colour[0] = 255;
    shortForm.colour[1] = 0;
    shortForm.colour[2] = 51;
    shortForm.points = {{0, 0, 0}, {0, 1, 0}};
    MshPointList longForm;
    longForm.longForm = true;
    longForm.name = std::string(32, 'n'); // fills its field without a terminator
    longForm.kind = 0;
    longForm.flag = 1;
    longForm.colour[0] = 9;
    longForm.points = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    file.pointLists = {shortForm, longForm};
    return file;
}

TEST(MeshFile, PointListsAndBodiesInBothRecordForms) {
    GameArchiveFixture archive;
    ASSERT_TRUE(archive.Build(
        {{"p.msh", encodeMshFile(pointListModel())}, {"plain.msh", encodeMshFile(cubeModel())}}));
    std::vector<MeshPointList> lists;
    ASSERT_TRUE(loadMeshPointLists("p.msh", lists));
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].iKind, 2);
    EXPECT_EQ(lists[0].fThreshold, 0.75f);
    // Points are stored flat, three floats to a point, so two points make six numbers.
    EXPECT_EQ(lists[0].Points, (std::vector<float>{0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(lists[1].GetPointCount(), 3);
    EXPECT_FALSE(loadMeshPointLists("plain.msh", lists)); // no point lists
    EXPECT_FALSE(loadMeshPointLists("missing.msh", lists));

    std::vector<CPointBody*> bodies;
    ASSERT_TRUE(loadMeshPointBodies("p.msh", bodies));
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_STREQ(bodies[0]->getName(), "blade");
    EXPECT_EQ(bodies[0]->getBoneIndex(), 3);
    EXPECT_EQ(bodies[0]->getThreshold(), 0.75f);
    EXPECT_EQ(bodies[0]->getKind(), 2);
    EXPECT_EQ(bodies[0]->getValueA(), 0x400);
    EXPECT_EQ(bodies[0]->getValueB(), 1);
    EXPECT_EQ(bodies[0]->getValueC(), 5);
    EXPECT_EQ(bodies[0]->getValueD(), 0);
    // Colour bytes are divided by 255: 255, 0, 51 gives 1, 0, 0.2.
    EXPECT_EQ(bodies[0]->getColourA(), D3DXVECTOR3(1.0f, 0.0f, 0.2f));
    EXPECT_EQ(bodies[0]->getFlag(), 0);
    // A name of 32 characters fills its field completely, so the reader has to supply the
    // terminator; otherwise the length would run on into the following bytes.
    EXPECT_EQ(std::strlen(bodies[1]->getName()), 32u);
    EXPECT_EQ(bodies[1]->getColourA(), D3DXVECTOR3(0, 1, 1)); // not read from the long form
    EXPECT_EQ(bodies[1]->getFlag(), 1);
    EXPECT_EQ(bodies[1]->getPointCount(), 3);
    EXPECT_EQ(bodies[1]->getSurface().TriangleCount(), 0); // stored directly, no surface
    // The loader allocates the bodies and the caller owns them.
    for (CPointBody* body : bodies) {
        delete body;
    }

    // The loose reader adds the points one by one: the surface is built; colour from both forms.
    const std::string path = archive.Path("p.msh");
    ASSERT_TRUE(saveMshFile(pointListModel(), path.c_str()));
    std::vector<CPointBody*> loose;
    ASSERT_TRUE(loadMeshPointBodiesFile(path.c_str(), loose));
    ASSERT_EQ(loose.size(), 2u);
    EXPECT_EQ(loose[0]->getKind(), 2);
    EXPECT_EQ(loose[0]->getPointCount(), 2);
    EXPECT_GT(loose[1]->getSurface().TriangleCount(), 0);
    // The first colour byte of the long form is 9. The archive reader above ignores it and keeps
    // the default colour, while this reader uses it.
    EXPECT_NEAR(loose[1]->getColourA().x, 9.0f / 255.0f, 1e-6f);
    for (CPointBody* body : loose) {
        delete body;
    }
    std::vector<MeshPointList> looseLists;
    EXPECT_TRUE(loadMeshPointListsFile(path.c_str(), looseLists));
    EXPECT_EQ(looseLists.size(), 2u);
}

// The loose reader ends where adding each point and setting the kind after it would (a two-point kind
// keeps its first two points, a single point keeps the default kind), but builds the surface once: one
// build per point and kind made a body of many points quadratic to load.
TEST(MeshFile, LoosePointBodiesBuildTheirSurfaceOnce) {
    struct Row {
        int32_t kind;
        int points;
    };
    // Row 2 has a single point for a two-point kind and must end up as kind 0. Row 4 has four
    // points for a two-point kind and must keep two. The last row has enough points for repeated
    // builds to matter.
    const Row rows[] = {{0, 3}, {1, 6}, {2, 1}, {2, 2}, {3, 4}, {0, 60}};
    MshFile file = cubeModel();
    for (const Row& row : rows) {
        MshPointList list;
        list.name = "body";
        list.kind = row.kind;
        list.threshold = 0.5f;
        for (int i = 0; i < row.points; ++i) {
            const float t = static_cast<float>(i);
            // The points follow a curve in space with steadily growing x, so no two coincide and
            // they do not lie on one line.
            list.points.push_back({0.01f * t, 0.3f * std::sin(t), 0.2f * std::cos(0.5f * t)});
        }
        file.pointLists.push_back(list);
    }
    ScratchFolder folder;
    const std::string path = folder.path("bodies.msh");
    ASSERT_TRUE(saveMshFile(file, path.c_str()));
    std::vector<CPointBody*> loaded;
    ASSERT_TRUE(loadMeshPointBodiesFile(path.c_str(), loaded));
    ASSERT_EQ(loaded.size(), std::size(rows));
    for (size_t i = 0; i < loaded.size(); ++i) {
        CPointBody expected; // the per-point way
        expected.setThreshold(0.5f);
        for (const auto& p : file.pointLists[i].points) {
            expected.addPoint(p[0], p[1], p[2]);
            // The kind is set again after every point because a two-point kind does not hold while
            // there is only one point; setting it once after the first would leave the default.
            expected.setKind(rows[i].kind);
        }
        const CPointBody& body = *loaded[i];
        EXPECT_EQ(body.getKind(), expected.getKind()) << i;
        EXPECT_EQ(body.getPoints(), expected.getPoints()) << i;
        EXPECT_EQ(body.getSelectedIndex(), expected.getSelectedIndex()) << i;
        EXPECT_EQ(body.getSurface().Vertices, expected.getSurface().Vertices) << i;
        EXPECT_EQ(body.getSurface().Triangles, expected.getSurface().Triangles) << i;
        // The comparisons above prove the same end state; only this count proves that it was
        // reached with a single build.
        EXPECT_EQ(body.getSurfaceBuilds(), 1) << i;
    }
    EXPECT_EQ(loaded[2]->getKind(), 0) << "one point cannot make a two-point body";
    EXPECT_EQ(loaded[4]->getPointCount(), 2);
    EXPECT_GT(loaded[5]->getSurface().TriangleCount(), 0);
    for (CPointBody* body : loaded) {
        delete body;
    }
}

// A model remembers the archive name it was loaded from, and ReloadPartPoints reads the point
// lists from there. Loading has to come first.
TEST(MeshFile, ModelsLoadedFromTheArchiveReloadTheirPointLists) {
    GameArchiveFixture archive;
    ASSERT_TRUE(archive.Build({{"items\\p.msh", encodeMshFile(pointListModel())}}));
    TestMeshObject model;
    ASSERT_TRUE(model.LoadFromArchive("items\\p.msh", 0, -1, -1));
    EXPECT_STREQ(model.GetPointFileName(), "items\\p.msh");
    ASSERT_TRUE(model.ReloadPartPoints());
    EXPECT_EQ(model.GetMeshPointLists().size(), 2u);
    ASSERT_TRUE(model.ReloadPartPoints()); // replaced, not appended
    EXPECT_EQ(model.GetMeshPointLists().size(), 2u);
    TestMeshObject byIndex;
    // Without a name the last argument selects the archive entry by index; the calls by name pass
    // -1 there.
    EXPECT_TRUE(byIndex.LoadFromArchive(nullptr, 0, -1, 0));
    EXPECT_EQ(byIndex.GetPartCount(), 1);
    TestMeshObject missing;
    EXPECT_FALSE(missing.LoadFromArchive("nothing.msh", 0, -1, -1));
}

// The same loose file is read three ways: as a model, for its materials only and for its textures
// only. The last two need no model object.
TEST(MeshFile, LooseModelFile) {
    ScratchFolder folder;
    const std::string path = folder.path("loose.msh");
    ASSERT_TRUE(saveMshFile(cubeModel({1}), path.c_str()));
    TestMeshObject model;
    ASSERT_TRUE(model.LoadFromFile(path.c_str()));
    EXPECT_EQ(model.GetPart(0)->GetFaceCount(), 12);
    EXPECT_TRUE(model.GetPart(0)->VertexRecords.empty()); // archive reader only
    EXPECT_FALSE(model.LoadFromFile(folder.path("none.msh").c_str()));
    std::vector<MeshMaterial> materials;
    ASSERT_TRUE(loadMeshMaterialsFile(path.c_str(), materials));
    EXPECT_EQ(materials.size(), 1u);
    std::vector<MeshTextureRef> textures;
    ASSERT_TRUE(loadMeshTexturesFile(path.c_str(), textures));
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_STREQ(textures[0].szName, "texture0.tga");
    EXPECT_EQ(textures[0].iId, 0);
}

// One way to spoil a good file. The offsets in the layout describe the undamaged bytes. The
// lambdas capture nothing, which lets them convert to the plain function pointer.
struct Damage {
    const char* what;
    void (*apply)(std::vector<uint8_t>& bytes, const MshLayout& layout);
};

// Contains everything the damages aim at: injury coordinates for slot 1, key tracks and skin
// groups. The group entry for vertex 7 uses the last valid vertex of the cube, so 8 is the first
// invalid one.
MshFile damageBase() {
    MshFile file = cubeModel({1});
    file.parts[0].hasTracks = true;
    file.parts[0].positionKeys = {{0, 0, 0, 0}, {10, 1, 1, 1}};
    file.parts[0].skinGroups = {{{0, 1.0f}, {7, 0.5f}}, {}};
    return file;
}

TEST(MeshFile, DamagedFilesAreRefusedAndLeaveTheModelAsItWas) {
    // Many index damages sit right at the limit, such as vertex 8 of a cube with 8 vertices or
    // material 1 where there is only material 0. An accidental "less or equal" in a check would
    // therefore be noticed.
    const Damage damages[] = {
        {"header cut", [](std::vector<uint8_t>& b, const MshLayout&) { b.resize(20); }},
        {"part records cut", [](std::vector<uint8_t>& b, const MshLayout&) { b.resize(34 + 300); }},
        {"negative part count", [](std::vector<uint8_t>& b, const MshLayout&) { patch16(b, 4, 0xFFFF); }},
        {"positions outside",
         [](std::vector<uint8_t>& b, const MshLayout& l) {
             // The offset still points into the file, but 20 bytes cannot hold eight positions.
             // Checking only the start of the block would miss this; the end has to be checked as
             // well.
             patch32(b, l.parts[0].record + 132, static_cast<uint32_t>(b.size() - 20));
         }},
        {"negative vertex count",
         [](std::vector<uint8_t>& b, const MshLayout& l) { patch16(b, l.parts[0].record + 130, 0xFFFF); }},
        {"negative face count",
         [](std::vector<uint8_t>& b, const MshLayout& l) { patch16(b, l.parts[0].record + 286, 0x8000); }},
        {"faces outside", [](std::vector<uint8_t>& b,
                             const MshLayout& l) { patch32(b, l.parts[0].record + 288, 0x7FFFFFF0); }},
        {"vertex index",
         [](std::vector<uint8_t>& b, const MshLayout& l) { patch16(b, l.parts[0].faces + 6, 8); }},
        {"negative vertex index",
         [](std::vector<uint8_t>& b, const MshLayout& l) { patch16(b, l.parts[0].faces + 8, 0xFFFF); }},
        {"colour index",
         [](std::vector<uint8_t>& b, const MshLayout& l) { patch16(b, l.parts[0].faces, 1); }},
        {"texture index",
         [](std::vector<uint8_t>& b, const MshLayout& l) { patch16(b, l.parts[0].faces + 12, 4); }},
        {"normal index",
         [](std::vector<uint8_t>& b, const MshLayout& l) { patch16(b, l.parts[0].faces + 18, 6); }},
        {"injury index",
         [](std::vector<uint8_t>& b, const MshLayout& l) { patch16(b, l.parts[0].faces + 37 + 24, 4); }},
        {"material index",
         [](std::vector<uint8_t>& b, const MshLayout& l) { patch16(b, l.parts[0].faces + 35, 1); }},
        {"faces without material", [](std::vector<uint8_t>& b, const MshLayout&) { patch16(b, 10, 0); }},
        {"negative material count",
         [](std::vector<uint8_t>& b, const MshLayout&) { patch16(b, 10, 0xFFFF); }},
        {"material table outside",
         [](std::vector<uint8_t>& b, const MshLayout&) {
             patch32(b, 6, static_cast<uint32_t>(b.size() - 5));
         }},
        {"texture table outside",
         [](std::vector<uint8_t>& b, const MshLayout&) { patch32(b, 12, static_cast<uint32_t>(b.size())); }},
        {"colours outside", [](std::vector<uint8_t>& b,
                               const MshLayout& l) { patch32(b, l.parts[0].record + 138, 0xFFFFFFF0); }},
        {"normals outside",
         [](std::vector<uint8_t>& b, const MshLayout& l) { patch16(b, l.parts[0].record + 280, 30000); }},
        {"injury coordinates outside",
         [](std::vector<uint8_t>& b, const MshLayout& l) { patch16(b, l.parts[0].record + 148 + 2, 30000); }},
        {"key tracks outside",
         [](std::vector<uint8_t>& b, const MshLayout& l) {
             patch32(b, l.parts[0].record + 635, static_cast<uint32_t>(b.size() - 4));
         }},
        {"skin group past the end",
         [](std::vector<uint8_t>& b, const MshLayout& l) { patch32(b, l.parts[0].skinGroups, 0x10000000); }},
        {"skin group vertex",
         [](std::vector<uint8_t>& b, const MshLayout& l) { patch32(b, l.parts[0].skinGroups + 4, 8); }},
    };
    MshLayout layout;
    const std::vector<uint8_t> good = encodeMshFile(damageBase(), &layout);
    for (const Damage& damage : damages) {
        TestMeshObject model;
        // The model starts with a part name and a material count that the damaged file does not
        // have ("kept" and 2 against "box" and 1), so even a partial overwrite by the refused load
        // is seen.
        ASSERT_TRUE(loadBytes(model, encodeMshFile(makeMshModel({makeMshCube("kept", 3.0f)}, 2))));
        // Each damage works on a fresh copy; otherwise a refusal could come from an earlier patch.
        std::vector<uint8_t> bytes = good;
        damage.apply(bytes, layout);
        // The log capture has to exist before the load, since the refusal is written during it.
        CapturedLog log;
        EXPECT_FALSE(loadBytes(model, bytes)) << damage.what;
        EXPECT_NE(log.Text().find("test.msh refused"), std::string::npos) << damage.what;
        ASSERT_EQ(model.GetPartCount(), 1) << damage.what;
        EXPECT_STREQ(model.GetPart(0)->getName(), "kept");
        EXPECT_EQ(model.GetMaterialCount(), 2);
    }
    TestMeshObject model;
    // The undamaged bytes must load. Without this, a base file that was refused for some other
    // reason would make every case above pass.
    EXPECT_TRUE(loadBytes(model, good));
}

TEST(MeshFile, DamagedPointListsAreRefused) {
    MshLayout layout;
    std::vector<uint8_t> bytes = encodeMshFile(pointListModel(), &layout);
    // Only the second list is damaged. The first is valid, so the empty results below show that a
    // file is refused as a whole and its good lists are not handed out.
    patch32(bytes, layout.pointListRecords[1] + 59, 1000000); // point count past the end
    std::vector<uint8_t> cutRecord = encodeMshFile(pointListModel(), &layout);
    // Ends the file 50 bytes into the second record, before its point count at offset 59.
    cutRecord.resize(layout.pointListRecords[1] + 50);
    GameArchiveFixture archive;
    ASSERT_TRUE(archive.Build({{"a.msh", bytes}, {"b.msh", cutRecord}}));
    for (const char* name : {"a.msh", "b.msh"}) {
        CapturedLog log;
        std::vector<MeshPointList> lists;
        std::vector<CPointBody*> bodies;
        EXPECT_FALSE(loadMeshPointLists(name, lists));
        EXPECT_FALSE(loadMeshPointBodies(name, bodies));
        EXPECT_TRUE(lists.empty());
        EXPECT_TRUE(bodies.empty());
        EXPECT_NE(log.Text().find("refused"), std::string::npos);
    }
}

TEST(MeshFile, NamesAreCutAndTerminated) {
    MshFile file = cubeModel();
    MshLayout layout;
    std::vector<uint8_t> bytes = encodeMshFile(file, &layout);
    // Fills all 65 bytes of the name field. The reader keeps 64 characters and ends the string
    // itself; the empty parent name checked below shows that the name does not spill over.
    std::memset(bytes.data() + layout.parts[0].record, 'x', 65); // name without a terminator
    // The texture name works the same way with a field of 256 bytes, of which 255 characters
    // remain.
    std::memset(bytes.data() + layout.textures, 'y', 256);
    TestMeshObject model;
    ASSERT_TRUE(loadBytes(model, bytes));
    EXPECT_EQ(std::strlen(model.GetPart(0)->getName()), 64u);
    EXPECT_STREQ(model.GetPart(0)->getParentName(), "");
    ASSERT_EQ(model.GetTextureRecords().size(), 1u);
    EXPECT_EQ(std::strlen(model.GetTextureRecords()[0]->szName), 255u);
}

} // namespace
