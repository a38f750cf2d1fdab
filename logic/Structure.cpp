/*
 * Builds structures from sector records, links the one in use to its visitor, and keeps the shop's
 * goods in four maps. The link is held on both sides, so useStructure and the destructor must
 * update the two pointers together. Goods enter by item category through AddItem but are listed
 * and cleared by list number, which follows a different order. The maps own what they hold until
 * RemoveItem hands a thing back to the caller.
 */
#include "logic/Structure.h"

#include "logic/Model.h"
#include "logic/RecordReader.h"
#include "logic/TavernActions.h"
#include "logic/ThingPreset.h"
#include "logic/ThingPresetCache.h"
#include "logic/WorldLogic.h"

namespace {

constexpr int32_t kQuitShopStep = 640;

// The map of an item category, or null for a category the shop does not keep.
ThingMap* mapOfCategory(ItemListStructure& shop, int32_t category) {
    switch (category) {
    case 0:
        return &shop.m_A;
    case 1:
        return &shop.m_B;
    case 4:
        return &shop.m_C;
    case 2:
    case 3:
    case 5:
        return &shop.m_D;
    default:
        return nullptr;
    }
}

} // namespace

Structure::Structure(WorldLogic* owner) : m_pOwner(owner) {}

Structure::~Structure() {
    if (m_pVisitor == nullptr) {
        return;
    }
    // Without this the visitor would keep a pointer to a freed structure.
    if (m_pVisitor->m_pStructureInUse == this) {
        m_pVisitor->m_pStructureInUse = nullptr;
    }
    if (m_pOwner == nullptr) {
        return;
    }
    if (m_iType == kShop) {
        m_pOwner->SendValue(kQuitShopStep, 0);
    } else if (m_iType == kTavern) {
        m_pOwner->SendValue(kQuitTavernStep, 0);
    }
}

Structure* Structure::FromRecord(WorldLogic* owner, RecordReader& reader) {
    // Checking the whole record first (five 4-byte numbers and a 32-byte name) means no
    // half-filled structure is ever allocated. The caller owns the result.
    if (!reader.Has(kRecordSize)) {
        reader.Fail();
        return nullptr;
    }
    auto* structure = new Structure(owner);
    structure->m_iId = reader.I32();
    structure->m_iType = reader.I32();
    structure->m_iIcon = reader.I32();
    structure->m_iTexture1 = reader.I32();
    structure->m_iTexture2 = reader.I32();
    reader.Text(structure->m_szName, kNameSize);
    return structure;
}

void useStructure(Model& player, Structure& found) {
    if (player.m_pStructureInUse != nullptr) {
        // The old link is cut before the new one is made, so finding the same structure again
        // leaves it correctly linked.
        player.m_pStructureInUse->m_pVisitor = nullptr;
    }
    player.m_pStructureInUse = &found;
    found.m_pVisitor = &player;
}

ItemListStructure::ItemListStructure(WorldLogic* owner) : Structure(owner) {
    m_iType = kShop;
    ThingPresetCache* cache = owner != nullptr ? owner->m_pThingPresetCache : nullptr;
    if (cache == nullptr) {
        return;
    }
    for (ThingMap* map : {&m_A, &m_B, &m_C, &m_D}) {
        map->SetSentinel(new Thing(*cache->Get(kPilePresetId), 0));
    }
}

ItemListStructure::~ItemListStructure() {
    // The things must be destroyed here, while the maps are still alive; members go after this
    // body.
    ClearAll();
}

bool ItemListStructure::AddItem(Thing* thing) {
    if (thing == nullptr) {
        return false;
    }
    // This runs before the category test, so a refused thing has its value updated too.
    thing->UpdateValue();
    ThingMap* map = mapOfCategory(*this, thing->m_pPreset->m_iCategory);
    if (map == nullptr) {
        return false;
    }
    map->Insert(thing);
    return true;
}

ThingMap* ItemListStructure::List(int list) {
    // Not the category order: list 0 is m_C, which holds category 4, while category 0 goes to m_A.
    switch (list) {
    case 0:
        return &m_C;
    case 1:
        return &m_A;
    case 2:
        return &m_B;
    case 3:
        return &m_D;
    default:
        return nullptr;
    }
}

void ItemListStructure::ClearCategory(int list) {
    if (ThingMap* map = List(list)) {
        map->ClearAndDelete();
    }
}

void ItemListStructure::ClearAll() {
    for (ThingMap* map : {&m_A, &m_B, &m_C, &m_D}) {
        map->ClearAndDelete();
    }
}

Thing* ItemListStructure::RemoveItem(int32_t id) {
    for (ThingMap* map : {&m_A, &m_B, &m_C, &m_D}) {
        if (Thing* thing = findThing(*map, id)) {
            // The thing is only taken out of the map, not destroyed, as the caller receives it
            // next.
            eraseThing(*map, thing);
            return thing;
        }
    }
    return nullptr;
}
