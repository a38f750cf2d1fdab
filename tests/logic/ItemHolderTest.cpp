// Item holders: moving things between the backpack and the own holder, emptying, the four draw modes,
// and the pile handlers (picking up, sending the contents, the two holder messages).

#include "logic/ItemHolder.h"
#include "engine/LittleEndian.h"
#include "logic/Action.h"
#include "logic/HolderActions.h"
#include "logic/MessageBuffer.h"
#include "logic/ThingPresetCache.h"
#include "tests/logic/HandlerHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The low four bits of a step id number the step inside its action, so the shift gives step 0 of
// the entry. The request helper below builds its ids by the same rule.
constexpr int32_t kPickUpStep = kPickUpFromHolderEntry << 4;
constexpr int32_t kSendContentsStep = kSendHolderContentsEntry << 4;
// The fixture's action table and the expected strength share this value: a pick-up that sends its
// request leaves 100 - 2 = 98.
constexpr float kPickUpCost = 2.0f;

// Gives four bytes per value in the given order with no count in front, so a list that needs a
// count must carry it as its first value.
std::vector<uint8_t> le32(std::initializer_list<int32_t> values) {
    std::vector<uint8_t> bytes;
    for (int32_t value : values) {
        uint8_t word[4];
        writeLeI32(word, value);
        bytes.insert(bytes.end(), word, word + 4);
    }
    return bytes;
}

// Bytes 4 to 10 of a request: the step id of the action's step 0 shifted left by 11, the parameter.
std::vector<uint8_t> request(int action, int32_t parameter) {
    // The two shifts add up to 15 bits: action 56 gives 56 << 15 = 0x1C0000, whose three low bytes
    // go out as 00 00 1C. The fourth byte is dropped, which loses nothing for actions up to 511.
    const uint32_t word = static_cast<uint32_t>(action << 4) << 11;
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                                  static_cast<uint8_t>(word >> 16)};
    const std::vector<uint8_t> param = le32({parameter});
    bytes.insert(bytes.end(), param.begin(), param.end());
    return bytes;
}

} // namespace

// The fixture owns the piles through unique pointers while the world's holder map refers to the
// same objects by raw pointer. The actions get one step each, and the pick-up alone is given a
// cost, so a change of strength in a row can come from nothing else.
class ItemHolderTest : public HandlerHarness {
protected:
    void SetUp() override {
        LoadActions({OneStepAction(kHolderContentsMessageEntry, 0.0f),
                     OneStepAction(kHolderOwnerMessageEntry, 0.0f),
                     OneStepAction(kPickUpFromHolderEntry, 0.0f, kPickUpCost),
                     OneStepAction(kSendHolderContentsEntry, 0.0f)});
    }
    // Returns a raw pointer that the caller puts into a backpack or a holder; the tests never
    // delete a thing themselves.
    Thing* NewThing(int32_t id) {
        return new Thing(*world->m_pThingPresetCache->Get(demo::kPresetSword), id);
    }
    // The piles belong to their creator: out of the map and deleted while the world logic lives.
    void TearDown() override {
        // The map goes first, because freeing the piles before it would leave it with dangling
        // pointers.
        world->m_ItemHolders.Clear();
        piles.clear();
    }
    // A pile of the world at a position, in the holder map.
    ItemHolder* AddPile(int32_t id, const D3DXVECTOR3& at) {
        // The null owner makes this a pile of the world, unlike the holder a creature carries.
        // Insert gets only the pointer, so the id is set on the pile before it.
        piles.push_back(std::make_unique<ItemHolder>(world.get(), at.x, at.y, at.z, nullptr));
        ItemHolder* pile = piles.back().get();
        pile->m_iId = id;
        world->m_ItemHolders.Insert(pile);
        return pile;
    }

    // Unique pointers keep each pile at a fixed address when the vector grows, which the raw
    // pointers in the map rely on.
    std::vector<std::unique_ptr<ItemHolder>> piles;
};

TEST_F(ItemHolderTest, MovesThingsBetweenTheBackpackAndTheHolder) {
    Model& model = *world->Local();
    Thing* sword = NewThing(5);
    model.m_Backpack.Insert(sword);
    ItemHolder& holder = *model.m_pHolder;
    EXPECT_EQ(holder.m_pOwner, &model);
    EXPECT_EQ(holder.m_pMesh, nullptr);
    // The rows run in order on one sword, so each starts where the last one left it: it enters the
    // holder in the second row, stays there through three moves that must do nothing, and returns
    // in the last.
    const struct {
        const char* name;
        bool toHolder;
        int32_t id;
        bool inHolder;
    } cases[] = {
        {"an id the backpack lacks", true, 6, false},
        {"into the holder", true, 5, true},
        {"again: the backpack lacks it now", true, 5, true},
        {"an id the holder lacks", false, 6, true},
        {"id 0", false, 0, true},
        {"back to the backpack", false, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.m_fSpeedFactor = 0.5f; // the load update sets it back
        if (c.toHolder) {
            holder.AddFromInventory(model, c.id);
        } else {
            holder.RemoveToInventory(model, c.id);
        }
        // Holds for the rows that move nothing too: the load is worked out again on each call,
        // found or not.
        EXPECT_EQ(model.m_fSpeedFactor, 1.0f);
        // The two checks together say that the sword is in exactly one of the two lists after
        // every row, neither lost nor doubled.
        EXPECT_EQ(findThing(holder.m_Things, 5) != nullptr, c.inHolder);
        EXPECT_EQ(findThing(model.m_Backpack, 5) != nullptr, !c.inHolder);
    }
}

TEST_F(ItemHolderTest, ClearingLeavesTheThingsAliveWithTheOwner) {
    Model& model = *world->Local();
    Thing* first = NewThing(5);
    Thing* second = NewThing(6);
    model.m_pHolder->m_Things.Insert(first);
    model.m_pHolder->m_Things.Insert(second);
    model.m_pHolder->Clear();
    EXPECT_EQ(model.m_pHolder->m_Things.Count(), 0);
    // The things are compared by pointer, so they must be the same objects and not copies. The
    // expected order is that of the inserts and also of the ids.
    EXPECT_EQ(model.m_ReleasedThings, (std::vector<Thing*>{first, second}));
    // A pile of the world gives its things to the world logic.
    ItemHolder* pile = AddPile(40, D3DXVECTOR3(1.0f, 0.0f, 1.0f));
    Thing* third = NewThing(7);
    pile->m_Things.Insert(third);
    pile->Clear();
    EXPECT_EQ(world->m_ReleasedThings, std::vector<Thing*>{third});
}

TEST_F(ItemHolderTest, ThePileSentinelGivesItsInstanceBack) {
    ThingPreset& pilePreset = *world->m_pThingPresetCache->Get(demo::kPresetPile);
    const int32_t before = pilePreset.m_iInstanceCounter;
    {
        // The inner scope ends the pile's life before the last check, so the counter is seen both
        // while the pile exists and after its destructor has run.
        ItemHolder pile(world.get(), 0.0f, 0.0f, 0.0f, nullptr);
        EXPECT_EQ(pilePreset.m_iInstanceCounter, before - 1); // the counter counts instances down
    }
    EXPECT_EQ(pilePreset.m_iInstanceCounter, before);
}

TEST_F(ItemHolderTest, TheFourDrawModes) {
    // Declared before the pile and so destroyed after it, which keeps the pile's mesh pointer
    // valid for the pile's whole life.
    FakeMeshObject marker(services.events, "marker");
    ItemHolder pile(world.get(), 3.0f, 4.0f, 5.0f, nullptr);
    pile.m_pMesh = &marker;
    pile.m_fScale = 2.5f;
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, 3.0f, 4.0f, 5.0f);
    // Mode 0 is the one that ignores the pile's scale of 2.5 and draws at 1, and mode 1 is the one
    // that does not turn the mesh. Modes 2 and 3 use the scale and differ in the axis, Y against
    // Z.
    const struct {
        int mode;
        D3DXMATRIX (*rotation)(float angle);
        float scale;
    } cases[] = {
        {0,
         [](float a) {
             D3DXMATRIX m;
             D3DXMatrixRotationY(&m, a);
             return m;
         },
         1.0f},
        {1,
         [](float) {
             D3DXMATRIX m;
             D3DXMatrixIdentity(&m);
             return m;
         },
         2.5f},
        {2,
         [](float a) {
             D3DXMATRIX m;
             D3DXMatrixRotationY(&m, a);
             return m;
         },
         2.5f},
        {3,
         [](float a) {
             D3DXMATRIX m;
             D3DXMatrixRotationZ(&m, a);
             return m;
         },
         2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        services.events.clear();
        // Render advances the angle before it draws, so the expected matrix is built from the
        // advanced angle. Mode 1 advances it as well, although its matrix does not show it.
        const float angle = pile.m_fAngle + ItemHolder::kSpinStep;
        pile.Render(c.mode);
        EXPECT_FLOAT_EQ(pile.m_fAngle, angle);
        D3DXMATRIX rotation = c.rotation(angle);
        D3DXMATRIX expected;
        // D3DX matrices act on row vectors, so the left factor applies first: the mesh turns about
        // its own origin and is then moved to the pile. The other order would swing it around the
        // world's origin.
        D3DXMatrixMultiply(&expected, &rotation, &translation);
        // Index i runs through the rows: i = 13 is row 3, column 1, the y of the translation, 4.0.
        // The scale is not in the matrix; it is checked through the event text.
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(marker.world.m[i / 4][i % 4], expected.m[i / 4][i % 4], 1e-5f) << i;
        }
        const EventList drawn = {"transform marker " + std::to_string(c.scale), "render marker"};
        EXPECT_EQ(services.events, drawn);
    }
    // Another mode draws nothing and does not spin.
    services.events.clear();
    const float angle = pile.m_fAngle;
    pile.Render(4);
    pile.Render(-1);
    EXPECT_TRUE(services.events.empty());
    EXPECT_EQ(pile.m_fAngle, angle);
    // Marker index 2 and above does not spin.
    pile.m_uMarkerIndex = 2;
    // Only the angle is checked here, since the mesh is still set and the event list is left
    // alone.
    pile.Render(0);
    EXPECT_EQ(pile.m_fAngle, angle);
    // Without a mesh nothing is drawn.
    pile.m_pMesh = nullptr;
    services.events.clear();
    pile.Render(0);
    EXPECT_TRUE(services.events.empty());
}

TEST_F(ItemHolderTest, PickingUpAPile) {
    AddPile(77, D3DXVECTOR3(201.0f, 0.0f, 201.0f));
    AddPile(78, D3DXVECTOR3(202.0f, 1.0f, 200.0f)); // squared distance exactly 5.0
    // The limit is exclusive. From (200, 0, 200) pile 77 has the squared distance 1 + 0 + 1 = 2
    // and is taken at once, while pile 78 has 4 + 1 + 0 = 5 and is walked to. The walk is queued
    // as 480 = 30 << 4, the pick-up waits as the pending step, and no strength is spent until a
    // request goes out.
    const HandlerRow rows[] = {
        HandlerRow("within reach: the request of action 56", CreatureStart(), kPickUpStep, {77})
            .Request(request(56, 77))
            .Fields({{"step timer", 0.1}, {"queued step", 0}, {"physical", 100.0 - kPickUpCost}}),
        HandlerRow("at exactly 5.0: walks there first", CreatureStart(), kPickUpStep, {78})
            .Fields({{"queued step", 480}, {"pending step", kPickUpStep}, {"physical", 100.0}}),
        HandlerRow("parameter 0", CreatureStart(), kPickUpStep, {0})
            .Answer(500)
            .Fields({{"physical", 100.0}}),
        HandlerRow("an unknown pile", CreatureStart(), kPickUpStep, {79}).Answer(500),
    };
    // Arming the request starts the count of the server's refusals again.
    world->Local()->m_iHolderRefusals = 4;
    for (const HandlerRow& row : rows) {
        // The walking row leaves a step queued, which must not reach the rows after it.
        world->Local()->m_iQueuedStep = 0;
        RunRow(row);
        // A request still pending would make the next pick-up be refused, as the test of the log
        // lines shows.
        world->Local()->m_bRequestPending = 0;
    }
    EXPECT_EQ(world->Local()->m_iHolderRefusals, 0);
    // The value comes from the second row; the two refused rows after it leave the walk's target
    // as it was.
    EXPECT_EQ(world->Local()->m_iPendingParam, 78);
    // The point to walk to holds x and z only; the pile's height of 1.0 counts for the distance
    // but not here.
    EXPECT_FLOAT_EQ(world->Local()->m_afWalkToPoint[0], 202.0f);
    EXPECT_FLOAT_EQ(world->Local()->m_afWalkToPoint[1], 200.0f);
}

TEST_F(ItemHolderTest, PickingUpIsRefusedWithItsLogLines) {
    AddPile(77, D3DXVECTOR3(201.0f, 0.0f, 201.0f));
    // A null text means that this side is not checked. The pending row names a pile within reach,
    // so the pending request alone can be the reason, and the absent "BackPack" shows that the
    // refusal comes before the pile's line is logged.
    const struct {
        const char* name;
        bool pending;
        int32_t id;
        const char* logged;
        const char* notLogged;
    } cases[] = {
        {"a pending request", true, 77, "Niewolno\n", "BackPack"},
        {"an unknown pile", false, 79, "BackPack 79\nNie ma go", nullptr},
        {"parameter 0", false, 0, nullptr, "BackPack"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model& model = Prepare(CreatureStart(), kPickUpStep);
        // A velocity other than zero makes it visible that a refused pick-up still stops the
        // creature.
        model.m_vVelocity = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
        model.m_bRequestPending = c.pending ? 1 : 0;
        int32_t params[3] = {c.id, 0, 0};
        CapturedLog log;
        EXPECT_EQ(PickUpFromHolderAction(&model, findStep(kPickUpStep), params, nullptr), 1);
        EXPECT_EQ(model.m_vVelocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(model.m_iQueuedStep, 0);
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        }
        if (c.notLogged != nullptr) {
            EXPECT_FALSE(log.contains(c.notLogged)) << log.text();
        }
    }
}

TEST_F(ItemHolderTest, SendingTheContentsOfTheOwnHolder) {
    Model& model = *world->Local();
    model.m_pHolder->m_Things.Insert(NewThing(9));
    // Put in after 9 but expected before it: the contents go out in the order of the ids, behind
    // their count, and the first id, 5, is also the request's parameter.
    model.m_pHolder->m_Things.Insert(NewThing(5));
    RunRow(HandlerRow("two things", CreatureStart(), kSendContentsStep)
               .Request(request(57, 5))
               .Sends({{7, kSendContentsStep, 0, le32({2, 5, 9})}})
               .Fields({{"step timer", 0.1}}));
    // The first row leaves its request pending, so it is taken back before the second. An empty
    // holder still sends a message, the lone count 0, with the parameter 0.
    model.m_bRequestPending = 0;
    model.m_pHolder->Clear();
    RunRow(HandlerRow("an empty holder", CreatureStart(), kSendContentsStep)
               .Request(request(57, 0))
               .Sends({{7, kSendContentsStep, 0, le32({0})}}));
}

TEST_F(ItemHolderTest, TheHolderMessages) {
    Model& model = *world->Local();
    Thing* sword = NewThing(5);
    sword->m_fCondition = 0.75f;
    model.m_pHolder->m_Things.Insert(sword);
    model.m_iHolderMark = 33;
    model.m_iApproachTarget = 12;
    int32_t params[3] = {33, 0, 0};
    EXPECT_EQ(HolderContentsMessageAction(&model, nullptr, params, nullptr), 0);
    EXPECT_EQ(model.m_iApproachTarget, 0);
    // The head is zero but for the message number at byte 0, the holder id at byte 4 and the flag
    // at byte 8. After it come the count and, for each thing, the preset in 16 bits, the id and
    // the condition, all little-endian.
    std::vector<uint8_t> expected(MessageBuffer::kHeadSize, 0);
    writeLeI32(expected.data(), 70);
    writeLeI32(expected.data() + 4, 33);
    expected[8] = 1;
    const std::vector<uint8_t> count = le32({1});
    expected.insert(expected.end(), count.begin(), count.end());
    expected.push_back(static_cast<uint8_t>(demo::kPresetSword));
    expected.push_back(static_cast<uint8_t>(demo::kPresetSword >> 8));
    const std::vector<uint8_t> id = le32({5});
    expected.insert(expected.end(), id.begin(), id.end());
    uint8_t condition[4];
    writeLeF32(condition, 0.75f);
    expected.insert(expected.end(), condition, condition + 4);
    EXPECT_EQ(g_MessageBuffer.Bytes(), expected);
    // The 10 is the entry of one thing, 2 + 4 + 4 bytes; the 26 covers the head and the four bytes
    // of the count.
    EXPECT_EQ(g_MessageBuffer.Length(), 26 + 10);
    // Without an own holder: flag 0, the head alone.
    ItemHolder* own = model.m_pHolder;
    model.m_pHolder = nullptr;
    HolderContentsMessageAction(&model, nullptr, params, nullptr);
    model.m_pHolder = own;
    EXPECT_EQ(g_MessageBuffer.Length(), MessageBuffer::kHeadSize);
    EXPECT_EQ(g_MessageBuffer.Bytes()[8], 0);
    // The owner message: flag 1 when the holder id is the creature's mark.
    for (int32_t holderId : {33, 34}) {
        params[0] = holderId;
        EXPECT_EQ(HolderOwnerMessageAction(&model, nullptr, params, nullptr), 0);
        std::vector<uint8_t> owner(MessageBuffer::kHeadSize, 0);
        writeLeI32(owner.data(), 71);
        writeLeI32(owner.data() + 4, holderId);
        owner[8] = holderId == 33 ? 1 : 0;
        EXPECT_EQ(g_MessageBuffer.Bytes(), owner);
    }
}
