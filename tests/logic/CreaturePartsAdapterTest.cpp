// The body parts of a creature through the client's mesh adapter: each part point set's body gives
// its bone, its mesh-part mask (value A), whether it can break (value B), its equipment slots (the
// ids) and its sub-parts (the links, as indexes into the same list).

#include "client/LogicMeshes.h"
#include "models/CreatureObject.h"
#include "models/PointBody.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<CPointBody> body(int32_t bone, int32_t mask, int32_t canBreak, std::vector<int32_t> slots) {
    auto made = std::make_unique<CPointBody>();
    made->storePoints({D3DXVECTOR3(0.0f, 1.0f, 0.0f), D3DXVECTOR3(0.0f, 0.5f, 0.0f)}, kBodySegment);
    made->setBoneIndex(bone);
    made->setValueA(mask);
    made->setValueB(canBreak);
    made->setIds(std::move(slots));
    return made;
}

TEST(CreaturePartsAdapter, PartsComeFromThePartPointSets) {
    auto creature = std::make_unique<CCreatureObject>(0);
    auto torso = body(1, 0x2, 0, {1});
    auto arm = body(4, 0x10, 1, {2, 10});
    auto hand = body(5, 0x20, 1, {10});
    CPointBody elsewhere;
    arm->setLinks({hand.get(), &elsewhere});
    creature->AddPointBody(std::move(torso), false);
    creature->AddPointBody(std::move(arm), false);
    creature->AddPointBody(std::move(hand), false);
    ModelCreatureMesh mesh(std::move(creature));
    std::vector<CreaturePart> parts;
    EXPECT_EQ(mesh.GetParts(parts), 0) << "no part points before the animations are loaded";
    EXPECT_TRUE(parts.empty());
    mesh.Object()->SetAnimationsLoaded(true);
    ASSERT_EQ(mesh.GetParts(parts), 3);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].bone, 1);
    EXPECT_EQ(parts[0].meshPartMask, 0x2u);
    EXPECT_FALSE(parts[0].canBreak);
    EXPECT_EQ(parts[0].slots, std::vector<int32_t>{1});
    EXPECT_TRUE(parts[0].subParts.empty());
    EXPECT_EQ(parts[1].bone, 4);
    EXPECT_EQ(parts[1].meshPartMask, 0x10u);
    EXPECT_TRUE(parts[1].canBreak);
    EXPECT_EQ(parts[1].slots, (std::vector<int32_t>{2, 10}));
    // The link to a body of no part of this creature names no sub-part.
    EXPECT_EQ(parts[1].subParts, std::vector<int>{2});
    EXPECT_EQ(parts[2].meshPartMask, 0x20u);
}

} // namespace
