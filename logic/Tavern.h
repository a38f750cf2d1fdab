#pragma once
// Tavern: the local player's room in a tavern, mirrored from the server. The room quality q (0 until
// a room is rented) lets each of four goods lists hold 9 x q things, sorted by item class; what no
// longer fits after a change of room waits in four lost-items lists. The tavern owns every thing of
// its eight lists.

#include "engine/PtrList.h"

#include <cstddef>
#include <cstdint>

class Model;
class RecordReader;
class Thing;

class Tavern {
public:
    static constexpr int kLists = 4;
    static constexpr int kPerQuality = 9;
    static constexpr size_t kContentsHeader = 5;
    static constexpr size_t kContentsEntry = 12;

    explicit Tavern(Model* owner);
    ~Tavern();
    Tavern(const Tavern&) = delete;
    Tavern& operator=(const Tavern&) = delete;

    // The goods list of an item category: 0 to 0, 1 to 1, 4 to 2, every other to 3.
    static int ListOfCategory(int32_t category);
    int Capacity() const { return kPerQuality * m_uRoomQuality; }

    // Moves a thing of the owner's backpack into its goods list: 0 done; 1 without an owner, for id 0
    // or a thing the backpack lacks; 2 when that goods list is full.
    int PutThing(int32_t id);
    // Moves a thing back into the backpack, looking in the goods lists first (lost 0) and then in the
    // lost-items lists (lost 1): 0 done, 1 not found.
    int GetThing(int32_t id, int& lost);
    void ClearLostItems();
    // Destroys the lost items, then moves what exceeds each goods list's capacity, last first, to the
    // end of the lost-items list of the same index.
    void Resize();
    // Reads a contents record (room quality, list index, continuation value, count, then per thing its
    // id, preset id and condition) into the goods list; continuation 0 empties that goods list and its
    // lost-items list first. Gives the continuation value and the list index. A record cut short fails
    // the reader and changes nothing (-1); one with a list index outside 0 to 3 is passed over whole.
    int ReadContents(RecordReader& reader, int32_t& list);
    // 0 when a goods list holds the thing, else 1.
    int HasThing(int32_t id) const;
    // Moves the things of four lists to the ends of the goods lists (the given lists end empty).
    void CopyFrom(PtrList<Thing> (&lists)[kLists]);

    Model* m_pOwner;
    PtrList<Thing> m_aGoods[kLists];
    PtrList<Thing> m_aLost[kLists];
    uint8_t m_uRoomQuality = 0;
    int32_t m_aiUnused[2] = {};
    int32_t m_iOwnerId = 0;
};
