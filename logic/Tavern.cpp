/*
 * Keeps a player's stored things and moves them between the owner's backpack, the goods lists and
 * the lost-items lists. A move hands on the same Thing pointer without copying it, so once the
 * move is done the thing belongs to one container, and it is deleted when its list is emptied or
 * the tavern ends. PutThing and Resize measure against Capacity(), so the room quality has to be
 * set before them. The server's view arrives page by page through ReadContents.
 */
#include "logic/Tavern.h"

#include "logic/Model.h"
#include "logic/RecordReader.h"
#include "logic/Thing.h"
#include "logic/ThingLimit.h"
#include "logic/ThingPreset.h"
#include "logic/ThingPresetCache.h"
#include "logic/WorldLogic.h"

namespace {

// The server's message of the tavern's contents.
constexpr int kContentsRecord = 86;

// Deletes the things first, then drops the nodes, which would otherwise keep pointers to deleted
// things. Thing's destructor writes to its preset, so the presets must outlive these lists.
void destroyThings(PtrList<Thing>& list) {
    for (auto* node = list.Head(); node != nullptr; node = node->next) {
        delete node->value;
    }
    list.Clear();
}

PtrList<Thing>::Node* nodeOf(const PtrList<Thing>& list, int32_t id) {
    for (auto* node = list.Head(); node != nullptr; node = node->next) {
        if (node->value->m_iId == id) {
            return node;
        }
    }
    return nullptr;
}

} // namespace

Tavern::Tavern(Model* owner) : m_pOwner(owner), m_iOwnerId(owner != nullptr ? owner->m_iId : 0) {}

Tavern::~Tavern() {
    for (int i = 0; i < kLists; ++i) {
        destroyThings(m_aGoods[i]);
        destroyThings(m_aLost[i]);
    }
}

int Tavern::ListOfCategory(int32_t category) {
    switch (category) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 4:
        return 2;
    default:
        return 3;
    }
}

int Tavern::PutThing(int32_t id) {
    if (m_pOwner == nullptr || id == 0) {
        return 1;
    }
    Thing* thing = findThing(m_pOwner->m_Backpack, id);
    if (thing == nullptr) {
        return 1;
    }
    PtrList<Thing>& goods = m_aGoods[ListOfCategory(thing->m_pPreset->m_iCategory)];
    // Room is checked before the thing leaves the backpack, so a refusal moves nothing. At quality
    // 2 a list takes 18 things and the next one is refused.
    if (goods.Count() >= Capacity()) {
        return 2;
    }
    eraseThing(m_pOwner->m_Backpack, thing);
    goods.Append(thing);
    return 0;
}

int Tavern::GetThing(int32_t id, int& lost) {
    if (m_pOwner == nullptr) {
        return 1;
    }
    for (int kind = 0; kind < 2; ++kind) {
        PtrList<Thing>* lists = kind == 0 ? m_aGoods : m_aLost;
        for (int i = 0; i < kLists; ++i) {
            if (auto* node = nodeOf(lists[i], id)) {
                // The pass number doubles as the lost value and is written only on a hit. The
                // pointer is read from the node, so it goes into the backpack before the node is
                // removed.
                lost = kind;
                m_pOwner->m_Backpack.Insert(node->value);
                lists[i].Remove(node);
                return 0;
            }
        }
    }
    return 1;
}

void Tavern::ClearLostItems() {
    for (PtrList<Thing>& list : m_aLost) {
        destroyThings(list);
    }
}

void Tavern::Resize() {
    ClearLostItems();
    for (int i = 0; i < kLists; ++i) {
        // With 12 goods and quality 1 the capacity is 9, so the 12th, 11th and 10th things move in
        // that order. Quality 0 moves the whole list.
        while (m_aGoods[i].Count() > Capacity()) {
            m_aLost[i].Append(m_aGoods[i].Tail()->value);
            m_aGoods[i].Remove(m_aGoods[i].Tail());
        }
    }
}

int Tavern::ReadContents(RecordReader& reader, int32_t& list) {
    list = 0;
    // The first test makes byte 4, the count, readable for the second. A count of 10 needs 5 + 12
    // x 10 = 125 bytes.
    if (!reader.Has(kContentsHeader) || !reader.Has(kContentsHeader + kContentsEntry * reader.Cursor()[4])) {
        reader.Fail();
        return -1;
    }
    const uint8_t quality = reader.U8();
    list = reader.U8();
    const int continuation = reader.U16();
    const int count = reader.U8();
    if (list >= kLists) {
        reader.Skip(kContentsEntry * count);
        return continuation;
    }
    m_uRoomQuality = quality;
    // A nonzero value appends to what earlier pages left in the list.
    if (continuation == 0) {
        destroyThings(m_aLost[list]);
        destroyThings(m_aGoods[list]);
    }
    ThingPresetCache* cache = m_pOwner != nullptr && m_pOwner->m_pOwner != nullptr
                                  ? m_pOwner->m_pOwner->m_pThingPresetCache
                                  : nullptr;
    ListedPresets presets(cache, kContentsRecord);
    // A list holds what the best room holds: pages that continue without end add nothing beyond.
    ThingLimit stored("Record 86", ThingLimit::kMostStored);
    for (int i = 0; i < count; ++i) {
        const int32_t id = reader.I32();
        const int32_t presetId = reader.I32();
        const float condition = reader.F32();
        // The three fields are read before an entry can be refused, so a skipped entry still
        // leaves the reader at the next one.
        if (!stored.Takes(m_aGoods[list].Count())) {
            continue;
        }
        ThingPreset* preset = cache != nullptr ? presets.Find(id, presetId) : nullptr;
        if (preset == nullptr) {
            continue;
        }
        auto* thing = new Thing(*preset, id);
        thing->m_fCondition = condition;
        m_aGoods[list].Append(thing);
    }
    presets.LogRefusals();
    stored.LogRefusals();
    return continuation;
}

int Tavern::HasThing(int32_t id) const {
    for (const PtrList<Thing>& goods : m_aGoods) {
        if (nodeOf(goods, id) != nullptr) {
            return 0;
        }
    }
    return 1;
}

void Tavern::CopyFrom(PtrList<Thing> (&lists)[kLists]) {
    for (int i = 0; i < kLists; ++i) {
        for (auto* node = lists[i].Head(); node != nullptr; node = node->next) {
            // Ownership passes with the pointer, so the source list is cleared without deleting.
            // Capacity is not checked here.
            m_aGoods[i].Append(node->value);
        }
        lists[i].Clear();
    }
}
