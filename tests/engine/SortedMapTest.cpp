/*
 * Tests a red-black tree map whose nodes are also linked in key order, with duplicate keys
 * allowed. A Find places a cursor that EraseFound then uses up; a miss hands back a sentinel value
 * rather than null and leaves the cursor on the nil node. Random operations run side by side with
 * a std::multimap, and checkMap compares the tree, the links and the count. Smaller tests pin down
 * key 0, equal keys, text keys, signed comparison and who deletes the values, the last also for
 * OwnedMap.
 */
#include "engine/SortedMap.h"
#include "engine/OwnedMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Item {
    // The key. The tag plays no part in the ordering and just labels the items.
    int32_t id = 0;
    int tag = 0;
};

// Shared by the tests that count deletions, so each sets it to zero right before the part it
// measures.
int g_iDeleted = 0;
struct CountingDelete {
    void operator()(Item* item) const {
        ++g_iDeleted;
        delete item;
    }
};

using ItemMap = SortedMap<Item, IntKey<Item, &Item::id>, CountingDelete>;

// Black height of a subtree, checking red children and parent links on the way (-1 on a violation).
template <class Map>
int blackHeight(const Map& map, typename Map::Node* node, std::vector<typename Map::Node*>& inorder) {
    // The nil node counts as one black level, so an empty tree has height 1 and a single black
    // node height 2.
    if (map.IsNil(node)) {
        return 1;
    }
    bool ok = true;
    for (auto* child : {node->Left(), node->Right()}) {
        if (!map.IsNil(child)) {
            // Two faults are caught here: a child that does not point back to its parent, and a
            // red node with a red child.
            ok = ok && child->Parent() == node && !(node->IsRed() && child->IsRed());
        }
    }
    // Left subtree, node, right subtree: this order of calls is what makes inorder a sorted walk
    // of the tree.
    const int left = blackHeight(map, node->Left(), inorder);
    inorder.push_back(node);
    const int right = blackHeight(map, node->Right(), inorder);
    // A violation on the right needs no test of its own: there right is -1, and it either differs
    // from left or left is negative as well.
    if (!ok || left < 0 || left != right) {
        return -1;
    }
    return left + (node->IsRed() ? 0 : 1);
}

// Checks the red-black rules, the parent links, the thread against the tree's in-order walk, the ends
// and the count; returns the values along the thread.
template <class Map> std::vector<Item*> checkMap(const Map& map) {
    using Node = typename Map::Node;
    EXPECT_FALSE(map.Root()->IsRed());
    EXPECT_FALSE(map.Nil()->IsRed());
    std::vector<Node*> inorder;
    EXPECT_GT(blackHeight(map, map.Root(), inorder), 0);
    if (!map.IsNil(map.Root())) {
        EXPECT_TRUE(map.IsNil(map.Root()->Parent()));
    }
    std::vector<Item*> walk;
    // The first entry's Prev must be the nil node, and in an empty map Last must be nil too, so
    // starting from nil covers both.
    Node* previous = map.Nil();
    for (Node* at = map.First(); !map.IsNil(at); at = at->Next()) {
        EXPECT_EQ(at->Prev(), previous);
        EXPECT_EQ(at->GetKey(), at->Value()->id);
        walk.push_back(at->Value());
        previous = at;
    }
    EXPECT_EQ(map.Last(), previous);
    EXPECT_EQ(static_cast<int>(walk.size()), map.Count());
    EXPECT_EQ(inorder.size(), walk.size());
    // The sizes were compared just above, but EXPECT does not stop the function, so the shorter
    // one bounds the loop.
    for (size_t i = 0; i < std::min(inorder.size(), walk.size()); ++i) {
        EXPECT_EQ(inorder[i]->Value(), walk[i]);
        // Successor is held against the tree's own in-order walk, with nil expected after the last
        // node.
        EXPECT_EQ(map.Successor(inorder[i]), i + 1 < inorder.size() ? inorder[i + 1] : map.Nil());
    }
    return walk;
}

// std::multimap keeps equal keys in the order of insertion, so this walk can be compared pointer
// by pointer with the map's.
std::vector<Item*> referenceWalk(const std::multimap<int32_t, Item*>& reference) {
    std::vector<Item*> walk;
    for (const auto& [key, item] : reference) {
        walk.push_back(item);
    }
    return walk;
}

} // namespace

// The value of the first node of the key met on the way down from the root; the sentinel when none.
Item* firstFromRoot(const ItemMap& map, int32_t key) {
    // Among equal keys this yields the one nearest the root, which need not be the first in key
    // order. Rotations can change which one that is.
    for (auto* at = map.Root(); !map.IsNil(at); at = key < at->GetKey() ? at->Left() : at->Right()) {
        if (at->GetKey() == key) {
            return at->Value();
        }
    }
    return map.Sentinel();
}

TEST(SortedMapTest, MatchesOrderedMultimapUnderRandomOperations) {
    ItemMap map;
    // The key of 77 is overwritten: ResetSentinel sets it to 0, as the check on a missed find
    // confirms.
    map.ResetSentinel(new Item{77, -1});
    std::multimap<int32_t, Item*> reference;
    std::vector<std::unique_ptr<Item>> items;
    // The fixed seed repeats the same sequence, so a failing step can be reproduced.
    std::mt19937 random(12345);
    // 81 possible keys over 60000 steps make duplicates common, and the range takes in negative
    // keys and 0.
    std::uniform_int_distribution<int32_t> keyOf(-40, 40);
    std::uniform_int_distribution<int> operationOf(0, 99);

    for (int step = 0; step < 60000; ++step) {
        const int operation = operationOf(random);
        const int32_t key = keyOf(random);
        if (operation < 45) {
            items.push_back(std::make_unique<Item>(Item{key, step}));
            const int count = map.Insert(items.back().get());
            reference.emplace(key, items.back().get());
            ASSERT_EQ(count, static_cast<int>(reference.size()));
        } else if (operation < 75) {
            Item* found = map.Find(key);
            auto range = reference.equal_range(key);
            // Key 0 counts as a miss even when entries with that key are stored, since 0 is the
            // sentinel's own key.
            if (key == 0 || range.first == range.second) {
                ASSERT_EQ(found, map.Sentinel());
                ASSERT_EQ(found->id, 0);
                ASSERT_TRUE(map.IsNil(map.Cursor()));
            } else {
                ASSERT_EQ(found->id, key);
                ASSERT_EQ(found, firstFromRoot(map, key));
                ASSERT_EQ(map.Cursor()->Value(), found);
                ASSERT_TRUE(
                    std::any_of(range.first, range.second, [&](auto& e) { return e.second == found; }));
            }
        } else if (operation < 98) {
            Item* found = map.Find(key);
            // The sentinel's id is 0, so for any other key a different id means a miss. Key 0
            // needs its own test because there the ids would agree.
            if (found->id != key || key == 0) {
                ASSERT_FALSE(map.EraseFound());
                continue;
            }
            ASSERT_TRUE(map.EraseFound());
            ASSERT_TRUE(map.IsNil(map.Cursor()));
            // Removes the very pointer the map found. Taking out another entry with the same key
            // would leave the two walks in different orders.
            auto range = reference.equal_range(key);
            reference.erase(
                std::find_if(range.first, range.second, [&](auto& e) { return e.second == found; }));
        } else {
            // Erase while walking: every entry of one residue class goes, none is skipped.
            const int32_t residue = (key % 5 + 5) % 5;
            for (auto* node = map.First(); !map.IsNil(node);) {
                // The following node has to come from EraseAndNext, since the erased node can no
                // longer be asked for its Next.
                node = (node->GetKey() % 5 + 5) % 5 == residue ? map.EraseAndNext(node) : node->Next();
            }
            std::erase_if(reference, [&](const auto& e) { return (e.first % 5 + 5) % 5 == residue; });
        }
        // The full check visits every node, so it runs at intervals and once more after the loop.
        if (step % 500 == 0) {
            ASSERT_EQ(checkMap(map), referenceWalk(reference)) << "step " << step;
        }
    }
    ASSERT_EQ(checkMap(map), referenceWalk(reference));
    g_iDeleted = 0;
    // The entries belong to the unique_ptrs in items, so Destroy must leave them alone; deleting
    // them here would free them twice.
    map.Destroy();
    EXPECT_EQ(g_iDeleted, 1); // only the sentinel
    EXPECT_EQ(map.Count(), 0);
}

TEST(SortedMapTest, EmptyMapAndKeyZeroYieldTheSentinel) {
    ItemMap map;
    auto* sentinel = new Item{5, 0};
    map.ResetSentinel(sentinel);
    EXPECT_EQ(sentinel->id, 0);
    EXPECT_EQ(map.Find(3), sentinel);
    EXPECT_TRUE(map.IsNil(map.Cursor()));
    Item zero{0, 1};
    Item three{3, 2};
    map.Insert(&zero);
    map.Insert(&three);
    // The entry with key 0 is stored and counted, as the final count of 1 shows, but Find cannot
    // reach it.
    EXPECT_EQ(map.Find(0), sentinel);
    EXPECT_TRUE(map.IsNil(map.Cursor()));
    EXPECT_EQ(map.Find(3), &three);
    EXPECT_TRUE(map.EraseFound());
    EXPECT_FALSE(map.EraseFound()); // the cursor left the erased entry
    EXPECT_EQ(map.Count(), 1);
}

TEST(SortedMapTest, RepeatedFindsSeeInsertsAndErases) {
    ItemMap map;
    map.ResetSentinel(new Item);
    Item a{4, 1}, b{4, 2}, low{1, 0}, high{9, 0};
    for (Item* item : {&low, &a, &high}) {
        map.Insert(item);
    }
    EXPECT_EQ(map.Find(4), &a);
    EXPECT_EQ(map.Find(4), &a);
    EXPECT_EQ(map.Cursor()->Value(), &a);
    EXPECT_TRUE(map.EraseFound());
    EXPECT_EQ(map.Find(4), map.Sentinel()); // the erased entry is not found again
    EXPECT_TRUE(map.IsNil(map.Cursor()));
    map.Insert(&b);
    EXPECT_EQ(map.Find(4), &b);
    map.Insert(&a);
    // Inserts rotate the tree: the find follows the tree, not the earlier hit.
    std::vector<std::unique_ptr<Item>> more;
    for (int32_t key = 10; key < 40; ++key) {
        // Multiples of 3 become further entries with key 4, ten of them, so the equal keys spread
        // over the tree while the others force rotations.
        more.push_back(std::make_unique<Item>(Item{key % 3 == 0 ? 4 : key, key}));
        map.Insert(more.back().get());
        EXPECT_EQ(map.Find(4), firstFromRoot(map, 4)) << key;
        EXPECT_EQ(map.Cursor()->Value(), map.Find(4));
    }
    // Puts the cursor on an entry first, so that a result remembered across Clear would show up in
    // the next find.
    map.Find(1);
    map.Clear();
    EXPECT_EQ(map.Find(1), map.Sentinel());
}

TEST(SortedMapTest, EqualKeysKeepInsertionOrder) {
    ItemMap map;
    map.ResetSentinel(new Item);
    Item a{4, 1}, b{4, 2}, c{4, 3}, low{1, 0}, high{9, 0};
    // Other keys are inserted between the equal ones, so a, b and c have to keep their order
    // through the rebalancing as well.
    for (Item* item : {&a, &high, &b, &low, &c}) {
        map.Insert(item);
    }
    EXPECT_EQ(map.Count(), 5);
    std::vector<Item*> walk(map.begin(), map.end());
    EXPECT_EQ(walk, (std::vector<Item*>{&low, &a, &b, &c, &high}));
    EXPECT_EQ(map.Find(4)->id, 4);
}

TEST(SortedMapTest, ErasingEndsAndTheOnlyEntry) {
    ItemMap map;
    map.ResetSentinel(new Item);
    std::vector<Item> items;
    for (int32_t key : {5, 2, 8, 1, 3, 7, 9}) {
        items.push_back(Item{key, 0});
    }
    // Pointers are taken in a second loop, once the vector is full. Growing it might move the
    // items and leave the map with dangling pointers.
    for (Item& item : items) {
        map.Insert(&item);
    }
    map.Find(1);
    map.EraseFound();
    EXPECT_EQ(map.First()->Value()->id, 2);
    map.Find(9);
    map.EraseFound();
    EXPECT_EQ(map.Last()->Value()->id, 8);
    map.Find(5); // the root, with two children
    map.EraseFound();
    std::vector<int32_t> keys;
    for (Item* item : map) {
        keys.push_back(item->id);
    }
    EXPECT_EQ(keys, (std::vector<int32_t>{2, 3, 7, 8}));
    checkMap(map);

    ItemMap single;
    single.ResetSentinel(new Item);
    Item only{6, 0};
    single.Insert(&only);
    // Erase takes a node directly, without a Find and its cursor.
    single.Erase(single.First());
    EXPECT_TRUE(single.IsNil(single.Root()));
    EXPECT_TRUE(single.IsNil(single.First()));
    EXPECT_TRUE(single.IsNil(single.Last()));
    EXPECT_EQ(single.Count(), 0);
}

TEST(SortedMapTest, ClearAndDeleteKeepsTheMapUsable) {
    ItemMap map;
    map.ResetSentinel(new Item);
    for (int32_t key = 1; key <= 50; ++key) {
        // These entries are allocated one by one, as ClearAndDelete hands them to the delete
        // functor.
        map.Insert(new Item{key, 0});
    }
    g_iDeleted = 0;
    map.ClearAndDelete();
    // 50 and not 51: the sentinel survives, and the next find returns it.
    EXPECT_EQ(g_iDeleted, 50);
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Find(7), map.Sentinel());
    Item again{7, 0};
    map.Insert(&again);
    EXPECT_EQ(map.Find(7), &again);
    g_iDeleted = 0;
    // The entry still in the map lives on the stack; a count of 1 shows that Destroy deletes the
    // sentinel alone.
    map.Destroy();
    EXPECT_EQ(g_iDeleted, 1);
}

namespace {
struct Named {
    char name[16] = {};
};
Named* named(const char* text) {
    auto* value = new Named;
    // Longer text would be cut to 15 characters and the terminator.
    std::snprintf(value->name, sizeof value->name, "%s", text);
    return value;
}
} // namespace

TEST(SortedMapTest, TextKeysInBothOrders) {
    SortedMap<Named, TextKey<Named, &Named::name, true>> reversed;
    // SetSentinel leaves the name as given, so a miss in this map reads "All". ResetSentinel below
    // blanks the key, so a miss in the other map reads as an empty name.
    reversed.SetSentinel(named("All"));
    SortedMap<Named, TextKey<Named, &Named::name>> ascending;
    ascending.ResetSentinel(named("x"));
    // The bytes \xe5 and \xf6 are negative in a signed char. The expected order puts that name
    // last, while comparing signed chars would put it first.
    const char* names[] = {"beta", "Alpha", "gamma", "alpha", "\xe5ngstr\xf6m", ""};
    std::vector<std::unique_ptr<Named>> owned;
    for (const char* text : names) {
        owned.push_back(std::unique_ptr<Named>(named(text)));
        reversed.Insert(owned.back().get());
        ascending.Insert(owned.back().get());
    }
    EXPECT_EQ(reversed.Count(), 5); // the empty name is ignored
    std::vector<std::string> down, up;
    for (Named* value : reversed) {
        down.push_back(value->name);
    }
    for (Named* value : ascending) {
        up.push_back(value->name);
    }
    const std::vector<std::string> expected = {"Alpha", "alpha", "beta", "gamma", "\xe5ngstr\xf6m"};
    EXPECT_EQ(up, expected);
    EXPECT_EQ(down, std::vector<std::string>(expected.rbegin(), expected.rend()));
    EXPECT_STREQ(reversed.Find("gamma")->name, "gamma");
    EXPECT_STREQ(reversed.Find("delta")->name, "All");
    // No entry is called "All"; the answer is the sentinel again, as it is for empty and null
    // text.
    EXPECT_STREQ(reversed.Find("All")->name, "All");
    EXPECT_STREQ(reversed.Find("")->name, "All");
    EXPECT_STREQ(reversed.Find(nullptr)->name, "All");
    EXPECT_TRUE(reversed.IsNil(reversed.Cursor()));
    EXPECT_STREQ(ascending.Find("nothing")->name, "");
}

TEST(SortedMapTest, UnsignedKeysCompareAsSigned) {
    struct Entry {
        uint32_t id;
    };
    SortedMap<Entry, IntKey<Entry, &Entry::id>> map;
    map.ResetSentinel(new Entry{9});
    // Read as signed, 0x80000000 is -2147483648, so this entry comes before 1.
    Entry high{0x80000000u}, low{1};
    map.Insert(&low);
    map.Insert(&high);
    EXPECT_EQ(map.First()->Value(), &high);
    EXPECT_EQ(map.Find(static_cast<int32_t>(0x80000000u)), &high);
    EXPECT_EQ(map.Sentinel()->id, 0u);
}

TEST(OwnedMapTest, DeletesItsValuesAndHandsBackErased) {
    g_iDeleted = 0;
    {
        // The inner block ends the map's life before the deletions are counted, which is when the
        // destructor frees what is left.
        OwnedMap<Item, IntKey<Item, &Item::id>, CountingDelete> map;
        map.ResetSentinel(new Item);
        for (int32_t key : {3, 1, 2, 2}) {
            map.Insert(new Item{key, 0});
        }
        EXPECT_EQ(map.Find(1)->id, 1);
        // Erase takes the entry out and gives it to the caller, who deletes it below. That plain
        // delete does not pass through CountingDelete.
        Item* taken = map.Erase(map.Cursor());
        EXPECT_EQ(taken->id, 1);
        delete taken;
        EXPECT_EQ(map.Find(1), map.Sentinel());
        // The missed find has left the cursor on nil, and erasing nil yields null instead of a
        // value.
        EXPECT_EQ(map.Erase(map.Cursor()), nullptr);
        EXPECT_EQ(map.Find(2)->id, 2);
    }
    EXPECT_EQ(g_iDeleted, 4); // three values and the sentinel
}
