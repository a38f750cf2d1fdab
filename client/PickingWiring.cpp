#include "client/PickingWiring.h"

#include "engine/CreaturePicking.h"
#include "logic/ItemHolder.h"
#include "logic/MeshObject.h"
#include "logic/Model.h"
#include "net/PlayerLogic.h"

namespace {

// The value at the index of a map walked in key order; null past its end.
template <class Map> auto* mapEntryAt(const Map* map, int index) {
    using Value = decltype(*map->begin());
    if (map == nullptr || index < 0 || index >= map->Count()) {
        return static_cast<Value>(nullptr);
    }
    auto at = map->begin();
    for (; index > 0; --index) {
        ++at;
    }
    return *at;
}

// The player list's creature at the index; null past its end or without a player logic.
Model* playerListEntry(int index) {
    if (g_pPlayerLogic == nullptr || index < 0) {
        return nullptr;
    }
    Model* own = nullptr;
    PtrList<Model>* list = nullptr;
    g_pPlayerLogic->GetPlayers(&own, &list);
    auto* node = list->Head();
    for (; node != nullptr && index > 0; --index) {
        node = node->next;
    }
    return node != nullptr ? node->value : nullptr;
}

const CreatureMap* creatureMap() {
    if (g_pPlayerLogic == nullptr) {
        return nullptr;
    }
    Model* own = nullptr;
    CreatureMap* map = nullptr;
    g_pPlayerLogic->GetMobs(&own, &map);
    return map;
}

// A creature of the player list, boxed by its posed skeleton's bounds. One still waiting for its
// creature mesh is not drawn, so it is no candidate either.
bool creatureCandidate(int index, PickCandidate* out, bool* alive) {
    Model* creature = playerListEntry(index);
    if (creature == nullptr) {
        return false;
    }
    *out = PickCandidate{};
    out->pObject = creature;
    out->vPosition = creature->m_vPos;
    out->fHeading = creature->m_fHeading;
    if (creature->m_pMesh != nullptr) {
        creature->m_pMesh->GetPoseBounds(out->vMin, out->vMax);
    }
    *alive = creature->m_pMesh != nullptr && creature->m_bAlive != 0;
    return true;
}

// A pile of the world things, boxed by its marker mesh.
bool thingCandidate(int index, PickCandidate* out) {
    ItemHolder* pile =
        g_pPlayerLogic != nullptr ? mapEntryAt(&g_pPlayerLogic->m_ItemHolders, index) : nullptr;
    if (pile == nullptr) {
        return false;
    }
    *out = PickCandidate{};
    out->pObject = pile;
    out->vPosition = pile->m_vPos;
    out->bHasBox = pile->m_pMesh != nullptr;
    if (out->bHasBox) {
        pile->m_pMesh->GetBoundingBox(out->vMin, out->vMax);
    }
    return true;
}

int targetCreatureCount() {
    const CreatureMap* map = creatureMap();
    return map != nullptr ? map->Count() : 0;
}

bool targetCreatureAt(int index, Model** creature, int* id, D3DXVECTOR3* position) {
    Model* found = mapEntryAt(creatureMap(), index);
    if (found == nullptr) {
        return false;
    }
    *creature = found;
    *id = found->m_iId;
    *position = found->m_vPos;
    return true;
}

} // namespace

void wirePlayerLogicPicking(InputHooks& input) {
    PickHooks picks;
    picks.creature = creatureCandidate;
    picks.thing = thingCandidate;
    setPickHooks(picks);
    input.creatureCount = targetCreatureCount;
    input.creatureAt = targetCreatureAt;
}
