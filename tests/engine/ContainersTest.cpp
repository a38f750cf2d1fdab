/*
 * Checks the growth and removal rules of PtrArray and the cursor rules of PtrList. Both hold bare
 * pointers, and the tests fill them with addresses of local variables, so neither container may
 * delete what it points to. PtrArray keeps its entries in one block that grows on demand. PtrList
 * links nodes both ways and has a cursor that must stay on a live node whenever one is removed.
 */
#include "engine/PtrArray.h"
#include "engine/PtrList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
template <class V> std::vector<V*> listValues(const PtrList<V>& list) {
    std::vector<V*> values;
    // Follows the next links from the head, so a broken forward link shows up as missing values.
    // The cursor isn't touched.
    for (auto* node = list.Head(); node != nullptr; node = node->next) {
        values.push_back(node->value);
    }
    return values;
}
} // namespace

TEST(PtrArrayTest, GrowsFromSixteenByDoubling) {
    PtrArray<int> array;
    // 65 is the smallest count that forces the step from 64 to 128. The vector has its full size
    // from the start, so the stored addresses stay valid.
    std::vector<int> values(65);
    std::vector<int> capacities;
    EXPECT_EQ(array.Capacity(), 0);
    EXPECT_EQ(array.Items(), nullptr);
    for (int& value : values) {
        array.Append(&value);
        if (capacities.empty() || capacities.back() != array.Capacity()) {
            capacities.push_back(array.Capacity());
        }
    }
    EXPECT_EQ(capacities, (std::vector<int>{16, 32, 64, 128}));
    for (int i = 0; i < 65; ++i) {
        ASSERT_EQ(array[i], &values[i]);
    }
    array.Free();
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 0);
    EXPECT_EQ(array.Items(), nullptr);
}

TEST(PtrArrayTest, RemoveTakesTheFirstMatchAndKeepsOrder) {
    int a = 0, b = 0, c = 0, absent = 0;
    PtrArray<int> array;
    for (int* p : {&a, &b, &a, &c}) {
        array.Append(p);
    }
    // Only the first of the two equal pointers goes; the second moves up with the rest.
    array.Remove(&a);
    EXPECT_EQ(std::vector<int*>(array.begin(), array.end()), (std::vector<int*>{&b, &a, &c}));
    array.Remove(&absent);
    EXPECT_EQ(std::vector<int*>(array.begin(), array.end()), (std::vector<int*>{&b, &a, &c}));
    array.Remove(&c);
    EXPECT_EQ(std::vector<int*>(array.begin(), array.end()), (std::vector<int*>{&b, &a}));
}

TEST(PtrArrayTest, ReserveNeverDropsEntries) {
    int values[20] = {};
    PtrArray<int> array;
    array.Reserve(40);
    EXPECT_EQ(array.Capacity(), 40);
    for (int& value : values) {
        array.Append(&value);
    }
    // A request below the count shrinks the block to the 20 entries in use, not to 5. The append
    // that follows finds it full and doubles it to 40.
    array.Reserve(5);
    EXPECT_EQ(array.Capacity(), 20);
    EXPECT_EQ(array.Count(), 20);
    EXPECT_EQ(array[19], &values[19]);
    array.Append(&values[0]);
    EXPECT_EQ(array.Capacity(), 40);
}

TEST(PtrListTest, RemoveAtCursorMovesTheCursor) {
    int a = 0, b = 0, c = 0;
    PtrList<int> list;
    list.RemoveAtCursor(); // nothing without a cursor
    for (int* p : {&a, &b, &c}) {
        list.Append(p);
    }
    // Append has left the cursor on the node added last.
    EXPECT_EQ(list.Cursor(), list.Tail());
    // At the tail: the cursor moves back to the new tail.
    list.RemoveAtCursor();
    EXPECT_EQ(listValues(list), (std::vector<int*>{&a, &b}));
    EXPECT_EQ(list.Cursor(), list.Tail());
    EXPECT_EQ(list.Cursor()->value, &b);
    // In front: the cursor moves on to the next node.
    list.SetCursor(list.Head());
    list.RemoveAtCursor();
    EXPECT_EQ(list.Cursor(), list.Head());
    EXPECT_EQ(list.Cursor()->value, &b);
    // The new head must not point back to the removed node.
    EXPECT_EQ(list.Head()->prev, nullptr);
    // The only node: the list is empty.
    list.RemoveAtCursor();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    EXPECT_EQ(list.Cursor(), nullptr);
}

TEST(PtrListTest, RemoveByNodeDuringAWalkAndClear) {
    int values[6] = {};
    PtrList<int> list;
    for (int& value : values) {
        list.Append(&value);
    }
    list.SetCursor(list.Head()->next);
    for (auto* node = list.Head(); node != nullptr;) {
        // The loop header has no step because Remove returns the following node; the removed one
        // can't be asked for its next. The pointer difference is the index, so 0, 2 and 4 go.
        node = (node->value - values) % 2 == 0 ? list.Remove(node) : node->next;
    }
    EXPECT_EQ(listValues(list), (std::vector<int*>{&values[1], &values[3], &values[5]}));
    // The cursor was on the second node and stays there while its neighbours are removed.
    EXPECT_EQ(list.Cursor()->value, &values[1]);
    EXPECT_EQ(list.Tail()->value, &values[5]);
    EXPECT_EQ(list.Count(), 3);
    // The busy flag doesn't keep Clear from emptying the list.
    list.SetBusy(true);
    EXPECT_TRUE(list.IsBusy());
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Cursor(), nullptr);
}
