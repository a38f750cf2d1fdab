// The creature object without drawing: animation records and lengths, playing now and queued, the blend
// over the caller's frame counter, the wrap and hold of the advance, bones and attachments, injuries,
// body-slot masks, part and marker points after a pose, and the release.

#include "CreatureFixtures.h"
#include "models/PointBody.h"
#include "models/StaticObject.h"
#include "tests/platform/d3d8/D3D8TestDevice.h"
#include "tools/gamedata/DemoContent.h"

#include <gtest/gtest.h>

namespace {

// Checks the creature's playback state and links by reading them back, with no picture compared.
// Tests that need only frame ranges build bare records through recordsOnly, while those that need
// bones, key tracks, textures or a mesh use this fixture's humanoid, assembled from a temporary
// archive. A playback test picks an animation with PlayAnimation, sets a frame or a blend time and
// step, calls AdvanceAnimation, then compares the returned frame, the caller's counter and the
// blend state. The archive has to exist before the humanoid is assembled, and the humanoid has to
// go before the device does.
class CreaturePlayback : public D3D8DeviceFixture {
protected:
    void SetUp() override {
        D3D8DeviceFixture::SetUp();
        // The archive is a member, so it is already written and opened when SetUp runs. Stopping
        // here tells a failed archive apart from a creature that would not assemble.
        ASSERT_TRUE(archive.ok());
        humanoid = assembleHumanoid(device);
        ASSERT_NE(humanoid, nullptr);
    }
    void TearDown() override {
        // The creature goes first, then the textures, then the device they were made on. The
        // archive's destructor also releases the textures, but it runs only after the base
        // TearDown, which is too late for this order.
        humanoid.reset();
        g_TextureManager.releaseAll();
        D3D8DeviceFixture::TearDown();
    }

    // Declared before the humanoid so that it is destroyed after it. Its constructor points the
    // global archive and texture manager at itself and its destructor sets them to null, so two of
    // these must not overlap.
    ModelSetArchive archive;
    std::unique_ptr<CCreatureObject> humanoid;
};

// A creature of records only (no mesh, no skeleton), its animations loaded.
std::unique_ptr<CCreatureObject> recordsOnly(std::initializer_list<std::array<int32_t, 3>> records) {
    auto creature = std::make_unique<CCreatureObject>(0);
    for (const auto& [id, first, last] : records) {
        // The null is the cache entry: such a record has a frame range but no key tracks, which is
        // enough while the creature has no skeleton to pose.
        creature->AddAnimation(new CreatureAnimation(id, first, last, nullptr, 0));
    }
    // Without this flag PlayAnimation returns 0 even for an id that has a record.
    creature->SetAnimationsLoaded(true);
    return creature;
}

TEST(CreatureObject, ConstructionAndACreatureWithoutAnimations) {
    CCreatureObject creature(0);
    EXPECT_EQ(creature.getKind(), kNodeCreatureModel);
    EXPECT_EQ(creature.GetVertexFormat(), 0x252);
    EXPECT_EQ(creature.GetCurrentAnimationId(), -1);
    EXPECT_EQ(creature.GetAnimationRecordCount(), 0);
    EXPECT_FALSE(creature.IsLoaded());
    EXPECT_EQ(creature.GetSkeleton(), nullptr);
    creature.AddAnimation(new CreatureAnimation(3, 0, 30, nullptr, 0));
    // Not loaded yet: every playback operation does nothing.
    EXPECT_EQ(creature.PlayAnimation(3, 0), 0);
    EXPECT_EQ(creature.SetCurrentFrame(12), 0);
    EXPECT_EQ(creature.GetCurrentFrame(), 0);
    // Arbitrary nonzero start values, so that a call which wrongly wrote 0 to the counter would
    // show.
    uint8_t blending = 7;
    int32_t counter = 5;
    EXPECT_EQ(creature.AdvanceAnimation(&blending, &counter, 0, 1), 0);
    EXPECT_EQ(counter, 5);
    MeshPointSet** points = nullptr;
    int count = 9;
    EXPECT_FALSE(creature.GetPartPoints(&points, &count));
    // GetPartPoints sets the count to 0 even when it fails, while PoseAndGetPartPoints below
    // returns before it writes anything. Callers of the second must not read the count after a
    // failure on a creature that is not loaded.
    EXPECT_EQ(count, 0);
    count = 9;
    EXPECT_FALSE(creature.PoseAndGetPartPoints(3, 0, &points, &count));
    EXPECT_EQ(count, 9); // untouched
    EXPECT_FALSE(creature.PoseAndGetMarkerPoints(3, 0, &points, &count));
    // Lengths need no loaded flag; -1 is the default record's id and is never found.
    EXPECT_EQ(creature.GetAnimationLength(3), 30);
    EXPECT_EQ(creature.FindAnimation(-1), nullptr);
    EXPECT_EQ(creature.FindAnimation(0x7FFFFFFF), nullptr);
}

TEST(CreatureObject, AnimationLengthsAndRecords) {
    auto creature = recordsOnly({{1, 10, 40}, {2, 0, 0}, {7, 5, 1005}});
    struct Row {
        int32_t id;
        int32_t length;
    };
    // The length is last minus first, without counting both ends: 40 - 10 = 30 and 1005 - 5 =
    // 1000. Record 2 exists and has length 0, the same answer as for the unknown id 3, so a length
    // of 0 does not prove that an animation is absent.
    for (const Row& row : {Row{1, 30}, Row{2, 0}, Row{7, 1000}, Row{3, 0}, Row{-1, 0}}) {
        EXPECT_EQ(creature->GetAnimationLength(row.id), row.length) << row.id;
    }
    ASSERT_NE(creature->FindAnimation(7), nullptr);
    EXPECT_EQ(creature->FindAnimation(7)->GetKey(), 8);
    EXPECT_EQ(creature->FindAnimation(7)->GetFramesPerSecond(), 30);
    EXPECT_EQ(creature->GetAnimationRecordCount(), 3);
}

TEST(CreatureObject, PlayModesNowQueuedAndOthers) {
    auto creature = recordsOnly({{1, 0, 100}, {2, 0, 100}, {3, 0, 100}});
    struct Row {
        int32_t id;
        int32_t mode;
        int result;
    };
    // Mode 2 (and any other) changes nothing and returns mode - 1; an unknown id returns 0 first.
    for (const Row& row : {Row{1, 2, 1}, Row{1, 5, 4}, Row{1, -1, -2}, Row{9, 2, 0}, Row{9, 0, 0}}) {
        EXPECT_EQ(creature->PlayAnimation(row.id, row.mode), row.result) << row.id << " " << row.mode;
        EXPECT_EQ(creature->GetCurrentAnimation(), nullptr);
        EXPECT_EQ(creature->GetCurrentAnimationId(), -1);
    }
    EXPECT_EQ(creature->PlayAnimation(1, 0), 1);
    EXPECT_EQ(creature->GetCurrentAnimationId(), 1);
    EXPECT_EQ(creature->GetCurrentAnimation(), creature->FindAnimation(1));
    EXPECT_FALSE(creature->IsBlending());
    // Two queues before the blend ends: the second replaces the first, weight from 0, current kept.
    creature->SetBlendTime(10);
    creature->SetFrameStep(4);
    EXPECT_EQ(creature->PlayAnimation(2, 1), 1);
    uint8_t blending = 0;
    int32_t counter = 0;
    // One step of 4 over a blend time of 10 gives the weight 4 / 10 = 0.4. The weight has to be
    // above 0 here, or the reset by the second queue could not be seen.
    creature->AdvanceAnimation(&blending, &counter, 0, 1);
    EXPECT_FLOAT_EQ(creature->GetBlendWeight(), 0.4f);
    EXPECT_EQ(creature->PlayAnimation(3, 1), 1);
    EXPECT_EQ(creature->GetQueuedAnimation(), creature->FindAnimation(3));
    EXPECT_EQ(creature->GetBlendWeight(), 0.0f);
    EXPECT_EQ(creature->GetCurrentAnimation(), creature->FindAnimation(1));
    EXPECT_EQ(creature->GetCurrentAnimationId(), 1);
    EXPECT_TRUE(creature->IsBlending());
    // Mode 0 while blending: the blend stops and the new animation is current.
    EXPECT_EQ(creature->PlayAnimation(2, 0), 1);
    EXPECT_FALSE(creature->IsBlending());
    EXPECT_EQ(creature->GetQueuedAnimation(), nullptr);
    EXPECT_EQ(creature->GetCurrentAnimation(), creature->FindAnimation(2));
    EXPECT_EQ(creature->GetCurrentAnimationId(), 2);
}

TEST_F(CreaturePlayback, BlendOfLengthTenWithStepFour) {
    ASSERT_EQ(humanoid->PlayAnimation(demo::kAnimIdle, 0), 1);
    humanoid->SetBlendTime(10);
    humanoid->SetFrameStep(4);
    ASSERT_EQ(humanoid->PlayAnimation(demo::kAnimWalk, 1), 1);
    // Entry 1 of the record's key tracks belongs to bone 1. Queuing hands it to the bone as blend
    // tracks at once, before any advance, and the end of the blend makes the same pointer the
    // bone's key tracks.
    const KeyTrackSet* walkTrack = humanoid->FindAnimation(demo::kAnimWalk)->ppKeyTracks[1];
    EXPECT_EQ(humanoid->GetBone(1)->getBlendTracks(), walkTrack);
    struct Row {
        int32_t counter;
        uint8_t blending;
        float weight;
        int32_t current;
    };
    // Declared outside the loop because the rows are consecutive advances of one blend, each
    // adding the step of 4 to this counter.
    int32_t counter = 0;
    // Traced: 4 / 10 = 0.4 and 8 / 10 = 0.8 with idle still current. At 12 the counter has passed
    // the blend time of 10, so the blend ends, the weight returns to 0 and walk becomes current.
    for (const Row& row : {Row{4, 1, 0.4f, demo::kAnimIdle}, Row{8, 1, 0.8f, demo::kAnimIdle},
                           Row{12, 0, 0.0f, demo::kAnimWalk}}) {
        // Neither 0 nor 1, so the check below passes only if the advance writes the flag on every
        // call.
        uint8_t blending = 9;
        const int32_t frame = humanoid->AdvanceAnimation(&blending, &counter, 0, 1);
        EXPECT_EQ(counter, row.counter);
        EXPECT_EQ(blending, row.blending) << row.counter;
        EXPECT_FLOAT_EQ(humanoid->GetBlendWeight(), row.weight);
        EXPECT_EQ(humanoid->GetCurrentAnimation(), humanoid->FindAnimation(row.current));
        if (row.blending != 0) {
            EXPECT_EQ(humanoid->GetSkeleton()->getBlendFrame(), row.counter);
        } else {
            // The walk goes on from the counter's 12, not from 0, so it continues at the frame the
            // blend had reached.
            EXPECT_EQ(frame, 12);
            EXPECT_EQ(humanoid->GetCurrentFrame(), 12);
            EXPECT_EQ(humanoid->GetBone(1)->getKeyTracks(), walkTrack);
        }
    }
}

TEST(CreatureObject, AdvanceWrapsOrHoldsBeyondTheLastFrame) {
    struct Row {
        int32_t first;
        int32_t last;
        int32_t frame;
        uint8_t wrap;
        int32_t result;
    };
    // A wrapped result fits first + frame % last: 150 in 5-100 gives 5 + 50 = 55, and 250 gives 55
    // as well. The last frame itself is still in range, so 1000 stays 1000. With a last frame of 0
    // there is nothing to divide by, and the result is the first frame when wrapping and 0 when
    // holding.
    for (const Row& row :
         {Row{0, 1000, 1100, 1, 100}, Row{0, 1000, 1100, 0, 1000}, Row{0, 1000, 1000, 1, 1000},
          Row{0, 1000, 999, 0, 999}, Row{5, 100, 150, 1, 55}, Row{5, 100, 250, 1, 55},
          Row{5, 100, 150, 0, 100}, Row{3, 0, 7, 1, 3}, Row{3, 0, 7, 0, 0}}) {
        // A new creature for each row, so no frame or animation carries over from the row before.
        auto creature = recordsOnly({{1, row.first, row.last}});
        creature->PlayAnimation(1, 0);
        creature->SetCurrentFrame(row.frame);
        uint8_t blending = 0;
        int32_t counter = row.frame;
        EXPECT_EQ(creature->AdvanceAnimation(&blending, &counter, 0, row.wrap), row.result)
            << row.first << "-" << row.last << " at " << row.frame << " wrap " << int{row.wrap};
        EXPECT_EQ(counter, row.frame); // the caller's counter moves only during a blend
    }
}

TEST_F(CreaturePlayback, SkeletonLinkAndBones) {
    EXPECT_EQ(humanoid->GetBoneCount(), 21);
    EXPECT_GE(humanoid->FindBone(modelgen::kWeaponI), 0);
    EXPECT_EQ(humanoid->FindBone("no such bone"), -1);
    // With 21 bones the valid indices run from 0 to 20, so 21 and -1 are the nearest values
    // outside on either side.
    EXPECT_EQ(humanoid->GetBone(21), nullptr);
    EXPECT_EQ(humanoid->GetBone(-1), nullptr);
    D3DXMATRIX m;
    EXPECT_TRUE(humanoid->GetWeaponBoneMatrix(0, &m));
    EXPECT_FALSE(humanoid->GetWeaponBoneMatrix(3, &m));
    // A skeleton that is not loaded is refused; null unlinks and stops the posing.
    Skeleton empty;
    // The refusal leaves the old link alone, as the count of 21 below shows, so the creature never
    // keeps a pointer to this local skeleton.
    EXPECT_FALSE(humanoid->SetSkeleton(&empty));
    EXPECT_EQ(humanoid->GetBoneCount(), 21);
    EXPECT_TRUE(humanoid->SetSkeleton(nullptr));
    EXPECT_EQ(humanoid->GetSkeleton(), nullptr);
    EXPECT_EQ(humanoid->GetBoneCount(), 0);
    uint8_t blending = 0;
    int32_t counter = 0;
    humanoid->SetCurrentFrame(400);
    // The frame is still kept and returned without a skeleton; 400 lies inside the current
    // animation, so neither wrap nor hold changes it.
    EXPECT_EQ(humanoid->AdvanceAnimation(&blending, &counter, 0, 1), 400);
}

TEST_F(CreaturePlayback, AttachmentsToBonesAndWeaponBones) {
    // These live on the test's stack and the creature keeps plain pointers to them, so each must
    // be off its bone before the test ends.
    CStaticObject a, b, c;
    BoneNode* bone = humanoid->GetBone(3);
    EXPECT_FALSE(humanoid->AttachToBone(nullptr, &a));
    EXPECT_FALSE(humanoid->AttachToBone(bone, nullptr));
    // Twice on one bone: once, at the end.
    EXPECT_TRUE(humanoid->AttachToBone(bone, &a));
    EXPECT_TRUE(humanoid->AttachToBone(bone, &b));
    EXPECT_TRUE(humanoid->AttachToBone(bone, &a));
    ASSERT_EQ(humanoid->GetAttachments().size(), 1u);
    EXPECT_EQ(humanoid->GetAttachments()[0].Objects, (std::vector<CMeshObject*>{&b, &a}));
    EXPECT_EQ(a.GetAttachBone(), bone);
    // Detaching a bone of three objects empties its entry and clears the bone of all three.
    EXPECT_TRUE(humanoid->AttachToBone(bone, &c));
    humanoid->DetachFromBone(bone);
    // The bone's entry stays in the list with no objects in it. Code that walks the attachments
    // must expect empty entries and cannot take the list's size as the number of attached objects.
    ASSERT_EQ(humanoid->GetAttachments().size(), 1u);
    EXPECT_TRUE(humanoid->GetAttachments()[0].Objects.empty());
    for (const CStaticObject* object : {&a, &b, &c}) {
        EXPECT_EQ(object->GetAttachBone(), nullptr);
    }
    // The weapon bones by name; one object taken off wherever it hangs.
    EXPECT_TRUE(humanoid->AttachToWeaponBoneI(&a));
    EXPECT_TRUE(humanoid->AttachToWeaponBoneII(&b));
    EXPECT_TRUE(humanoid->AttachToTwoHandedBone(&c));
    EXPECT_EQ(a.GetAttachBone(), humanoid->GetBone(humanoid->FindBone(modelgen::kWeaponI)));
    EXPECT_EQ(c.GetAttachBone(), humanoid->GetBone(humanoid->FindBone(modelgen::kTwoHanded)));
    // No bone is named here: the creature finds the object itself, which hangs on the second
    // weapon bone.
    humanoid->DetachObject(&b);
    EXPECT_EQ(b.GetAttachBone(), nullptr);
    humanoid->DetachFromWeaponBoneI();
    humanoid->DetachFromTwoHandedBone();
    EXPECT_EQ(a.GetAttachBone(), nullptr);
    EXPECT_EQ(c.GetAttachBone(), nullptr);
    // Without a skeleton the weapon bones do not exist.
    CCreatureObject bare(0);
    EXPECT_FALSE(bare.AttachToWeaponBoneI(&a));
    // Nothing to compare: the call only has to return when there is no bone to look up.
    bare.DetachFromWeaponBoneII();
    // The release takes every object off the bones of the skeleton it deletes.
    humanoid->AttachToWeaponBoneI(&a);
    // The object outlives the skeleton, so a bone pointer left in it would point at deleted
    // memory.
    humanoid->Release();
    EXPECT_EQ(a.GetAttachBone(), nullptr);
    EXPECT_TRUE(humanoid->GetAttachments().empty());
}

TEST_F(CreaturePlayback, InjuriesOutOfRangeAreIgnored) {
    BodySlotInjuries& torso = humanoid->GetSlotInjuries(modelgen::kSlotTorso);
    // The texture must exist, or the one row that selects would compare null with null and pass
    // without proving anything.
    ASSERT_NE(torso.Get(0, 1), nullptr);
    struct Row {
        int32_t slot, type, level;
        bool selects;
    };
    // Values out of range are ignored, not moved to the nearest valid one: slot 22, type 8 and
    // level 6 select nothing, just like -1.
    for (const Row& row :
         {Row{modelgen::kSlotTorso, 0, 1, true}, Row{22, 0, 1, false}, Row{-1, 0, 1, false},
          Row{modelgen::kSlotTorso, 8, 1, false}, Row{modelgen::kSlotTorso, 0, 6, false},
          Row{modelgen::kSlotTorso, -1, 1, false}, Row{modelgen::kSlotTorso, 0, -1, false}}) {
        // Clears the selection of the row before; otherwise the first row's texture would still be
        // current and the ignored rows would fail.
        humanoid->ClearSlotPointers();
        humanoid->SetPartInjury(row.slot, row.type, row.level);
        EXPECT_EQ(torso.Current(), row.selects ? torso.Get(0, 1) : nullptr)
            << row.slot << " " << row.type << " " << row.level;
    }
    // Another creature's injury record copied into a slot: its textures without a current one.
    humanoid->CopySlotInjuries(modelgen::kSlotLeftLeg, torso);
    // Both slots return the same texture pointer, so the copy shares the texture instead of
    // loading a second one.
    EXPECT_EQ(humanoid->GetSlotInjuries(modelgen::kSlotLeftLeg).Get(0, 1), torso.Get(0, 1));
    humanoid->CopySlotInjuries(22, torso);
    // Gives the clear below something to reset, since the copies leave no slot with a current
    // texture.
    humanoid->SetPartInjury(modelgen::kSlotTorso, 0, 2);
    humanoid->ClearSlotPointers();
    for (int slot = 0; slot < kBodySlotCount; ++slot) {
        EXPECT_EQ(humanoid->GetSlotInjuries(slot).Current(), nullptr);
    }
}

TEST_F(CreaturePlayback, SlotMasksAndTheMainDrawList) {
    uint32_t used = 0;
    ASSERT_TRUE(humanoid->GetUsedSlotMask(&used));
    uint32_t expected = 0;
    for (int slot :
         {modelgen::kSlotHead, modelgen::kSlotTorso, modelgen::kSlotLeftArm, modelgen::kSlotRightArm,
          modelgen::kSlotLeftHand, modelgen::kSlotRightHand, modelgen::kSlotLeftLeg, modelgen::kSlotRightLeg,
          modelgen::kSlotLeftFoot, modelgen::kSlotRightFoot}) {
        // One bit per body slot, at the slot's own number; the ten slots listed are those the
        // generated humanoid has geometry for.
        expected |= 1u << slot;
    }
    EXPECT_EQ(used, expected);
    CCreatureObject empty(0);
    // Starts above 0 to show that the mask is written as 0 even though the call returns false.
    uint32_t none = 5;
    EXPECT_FALSE(empty.GetUsedSlotMask(&none));
    EXPECT_EQ(none, 0u);

    const size_t all = humanoid->GetMainDrawList().size();
    // A set bit hides its slot, so a mask of 0 draws everything.
    const uint32_t hidden = 1u << modelgen::kSlotLeftArm | 1u << modelgen::kSlotTorso;
    humanoid->SetPartMask(hidden);
    EXPECT_EQ(humanoid->GetPartMask(), hidden);
    EXPECT_LT(humanoid->GetMainDrawList().size(), all);
    int previousSlot = -1;
    for (const st_material* bin : humanoid->GetMainDrawList()) {
        // The bin's first triangle stands for the whole bin, which works because a bin holds
        // triangles of one slot and empty bins stay out of the list.
        const int slot = bin->Triangles.front().pFace->iBodySlot;
        EXPECT_EQ(hidden & (1u << slot), 0u);
        EXPECT_GE(slot, previousSlot); // by slot, then by bin
        previousSlot = slot;
        EXPECT_NE(bin->iCount, 0);
    }
    humanoid->SetPartMask(0);
    EXPECT_EQ(humanoid->GetMainDrawList().size(), all);
}

TEST_F(CreaturePlayback, PartAndMarkerPointsAfterAPose) {
    const int hand = humanoid->FindBone(modelgen::kRightHand);
    auto marker = std::make_unique<CPointBody>();
    marker->storePoints({D3DXVECTOR3(0.0f, 0.1f, 0.0f), D3DXVECTOR3(0.0f, -0.1f, 0.0f)}, 3);
    marker->setBoneIndex(hand);
    auto shape = std::make_unique<CPointBody>();
    shape->storePoints({D3DXVECTOR3(0.0f, 0.0f, 0.0f)}, 0);
    shape->setBoneIndex(hand);
    // Kept because the move below empties the unique_ptr; the creature owns the body from then on
    // and deletes it in DeletePointBodies.
    CPointBody* markerBody = marker.get();
    humanoid->AddPointBody(std::move(marker), true);
    humanoid->AddPointBody(std::move(shape), true);
    // Only the marker goes to the skeleton, not the shape. The marker query below therefore
    // returns one set, while the part query returns both bodies.
    humanoid->GetSkeleton()->attachPointBodies({markerBody});
    ASSERT_EQ(markerBody->getBone(), humanoid->GetBone(hand));

    MeshPointSet** points = nullptr;
    int count = 0;
    ASSERT_TRUE(humanoid->PoseAndGetMarkerPoints(demo::kAnimWalk, 250, &points, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(humanoid->GetCurrentAnimationId(), demo::kAnimWalk);
    const D3DXMATRIX& world = humanoid->GetBone(hand)->getWorldMatrix();
    D3DXVECTOR3 expected;
    const D3DXVECTOR3 local(0.0f, 0.1f, 0.0f);
    // A body's points are stored relative to its bone, so the expected position is the local point
    // taken through the bone's world matrix for the pose just set.
    D3DXVec3TransformCoord(&expected, &local, &world);
    ASSERT_EQ(points[0]->Points.size(), 2u);
    EXPECT_NEAR(points[0]->Points[0].x, expected.x, 1e-5f);
    EXPECT_NEAR(points[0]->Points[0].y, expected.y, 1e-5f);
    EXPECT_NEAR(points[0]->Points[0].z, expected.z, 1e-5f);
    // A different frame moves the hand.
    const D3DXVECTOR3 at250 = points[0]->Points[0];
    ASSERT_TRUE(humanoid->PoseAndGetMarkerPoints(demo::kAnimWalk, 750, &points, &count));
    const D3DXVECTOR3 moved = points[0]->Points[0] - at250;
    EXPECT_GT(D3DXVec3Length(&moved), 0.01f);

    // Part points: every body in order, after the pose.
    ASSERT_TRUE(humanoid->PoseAndGetPartPoints(demo::kAnimRun, 100, &points, &count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(humanoid->GetCurrentFrame(), 100);
    EXPECT_EQ(humanoid->GetCurrentAnimation(), humanoid->FindAnimation(demo::kAnimRun));
    // Deleting the bodies empties the skeleton's list too.
    humanoid->DeletePointBodies();
    EXPECT_TRUE(humanoid->GetSkeleton()->getPointBodies().empty());
    ASSERT_TRUE(humanoid->PoseAndGetMarkerPoints(demo::kAnimWalk, 750, &points, &count));
    EXPECT_EQ(count, 0);
    // An id the creature does not have: the id is taken, the count is 0.
    EXPECT_FALSE(humanoid->PoseAndGetPartPoints(99, 0, &points, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(humanoid->GetCurrentAnimationId(), 99);
    EXPECT_FALSE(humanoid->PoseAndGetMarkerPoints(98, 0, &points, &count));
    EXPECT_EQ(humanoid->GetCurrentAnimationId(), 98);
}

TEST_F(CreaturePlayback, PoseAtFrameAndItsBounds) {
    humanoid->PlayAnimation(demo::kAnimWalk, 0);
    humanoid->PoseAtFrame(0, 0);
    D3DXVECTOR3 low0, high0, low1, high1;
    humanoid->GetPoseBounds(&low0, &high0);
    humanoid->PoseAtFrame(250, 250);
    humanoid->GetPoseBounds(&low1, &high1);
    EXPECT_GT(high0.y, 1.0f);
    // Comparing the low z of two poses shows that the bounds follow the skinned pose and are not
    // fixed to the bind pose.
    EXPECT_NE(low0.z, low1.z); // a leg swings forward
    // The bounds with an attached sword reach around it.
    CStaticObject sword(0);
    sword.SetDevice(device);
    ASSERT_TRUE(sword.LoadFromArchive("models\\sword.msh", 0, -1, -1));
    ASSERT_TRUE(humanoid->AttachToWeaponBoneI(&sword));
    D3DXVECTOR3 low2, high2;
    // No new pose is set in between, so low1 and high1 are still the bare bounds of this same
    // pose. Adding an object can only lower the minimum and raise the maximum, and the longer
    // diagonal proves that the sword was really counted.
    humanoid->GetBoundsWithAttachments(&low2, &high2);
    EXPECT_LE(low2.x, low1.x);
    EXPECT_GE(high2.x, high1.x);
    const D3DXVECTOR3 withSword = high2 - low2;
    const D3DXVECTOR3 without = high1 - low1;
    EXPECT_GT(D3DXVec3Length(&withSword), D3DXVec3Length(&without));
    // The sword is a local object and is destroyed before TearDown deletes the humanoid.
    humanoid->DetachFromWeaponBoneI();
}

TEST_F(CreaturePlayback, ReleaseClearsThePlaybackAndTheBuffers) {
    humanoid->SetBlendTime(100);
    // Queued and never advanced, so the release meets a creature in the middle of a blend, with
    // both a current and a queued animation to clear.
    humanoid->PlayAnimation(demo::kAnimWalk, 1);
    humanoid->Release();
    EXPECT_FALSE(humanoid->IsLoaded());
    EXPECT_EQ(humanoid->GetAnimationRecordCount(), 0);
    EXPECT_EQ(humanoid->GetCurrentAnimation(), nullptr);
    EXPECT_EQ(humanoid->GetQueuedAnimation(), nullptr);
    EXPECT_FALSE(humanoid->IsBlending());
    EXPECT_EQ(humanoid->GetBlendLength(), 0);
    EXPECT_EQ(humanoid->GetSkeleton(), nullptr);
    EXPECT_EQ(humanoid->GetMainBuffer(), nullptr);
    EXPECT_EQ(humanoid->GetSecondBuffer(), nullptr);
    EXPECT_TRUE(humanoid->GetMainDrawList().empty());
    EXPECT_STREQ(humanoid->GetMeshName(), "");
    // The id was valid before the release; with the records gone and the loaded flag down, playing
    // it is refused without an error. TearDown then destroys a creature that has already been
    // released.
    EXPECT_EQ(humanoid->PlayAnimation(demo::kAnimWalk, 0), 0);
}

} // namespace
