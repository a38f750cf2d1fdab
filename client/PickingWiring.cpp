#include "client/PickingWiring.h"

#include "engine/CreaturePicking.h"
#include "engine/D3DWrapper.h"
#include "logic/ItemHolder.h"
#include "logic/MeshObject.h"
#include "logic/Model.h"
#include "net/PlayerLogic.h"

namespace {

// The node at an index of a list or map walked in order. The engine asks for its candidates by index,
// from 0 upwards in one pass, so each answer is one step on from the one before; index 0 or an index
// out of that order walks from the first node. (Walking from the first node for every index made a
// pass quadratic in the creatures.)
template <class Node> class IndexWalk {
public:
    template <class Next>
    const Node* At(const void* container, const Node* first, const Node* end, int index, Next next) {
        if (index < 0) {
            return nullptr;
        }
        if (index == 0 || index < m_iIndex || container != m_pContainer) {
            m_pContainer = container;
            m_pAt = first;
            m_iIndex = 0;
        }
        for (; m_iIndex < index && m_pAt != end; ++m_iIndex) {
            m_pAt = next(m_pAt);
        }
        return m_pAt != end ? m_pAt : nullptr;
    }

private:
    const void* m_pContainer = nullptr;
    const Node* m_pAt = nullptr;
    int m_iIndex = 0;
};

// The value at the index of a map walked in key order; null past its end.
template <class Map> auto* mapEntryAt(const Map* map, int index, IndexWalk<typename Map::Node>& walk) {
    using Node = typename Map::Node;
    const Node* node = map != nullptr ? walk.At(map, map->First(), map->Nil(), index,
                                                [](const Node* at) { return at->Next(); })
                                      : nullptr;
    return node != nullptr ? node->Value() : nullptr;
}

IndexWalk<PtrList<Model>::Node> g_PlayerListWalk;
IndexWalk<ItemHolderMap::Node> g_PileWalk;
IndexWalk<CreatureMap::Node> g_CreatureWalk;

// The player list's creature at the index; null past its end or without a player logic.
Model* playerListEntry(int index) {
    if (g_pPlayerLogic == nullptr) {
        return nullptr;
    }
    Model* own = nullptr;
    PtrList<Model>* list = nullptr;
    g_pPlayerLogic->GetPlayers(&own, &list);
    using Node = PtrList<Model>::Node;
    const Node* node =
        g_PlayerListWalk.At(list, list->Head(), nullptr, index, [](const Node* at) { return at->next; });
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
        g_pPlayerLogic != nullptr ? mapEntryAt(&g_pPlayerLogic->m_ItemHolders, index, g_PileWalk) : nullptr;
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
    Model* found = mapEntryAt(creatureMap(), index, g_CreatureWalk);
    if (found == nullptr) {
        return false;
    }
    *creature = found;
    *id = found->m_iId;
    *position = found->m_vPos;
    return true;
}

// The screen point of the first candidate of the kind whose object has the id and that the picking
// takes (`shown`).
template <typename Object, typename Candidates>
bool candidateScreenPoint(int32_t id, int kind, Candidates candidates, int* x, int* y) {
    PickCandidate candidate;
    bool shown = false;
    for (int i = 0; candidates(i, &candidate, &shown); ++i) {
        if (static_cast<const Object*>(candidate.pObject)->m_iId != id || !shown) {
            continue;
        }
        D3DXVECTOR3 minimum, maximum, screen;
        pickCandidateBox(candidate, kind, &minimum, &maximum);
        if (!pickScreenPoint((minimum + maximum) * 0.5f, &screen)) {
            return false;
        }
        const float width = static_cast<float>(g_D3DWrapper.m_DisplayMode.Width);
        const float height = static_cast<float>(g_D3DWrapper.m_DisplayMode.Height);
        if (screen.x < 0.0f || screen.y < 0.0f || screen.x >= width || screen.y >= height) {
            return false;
        }
        *x = static_cast<int>(screen.x);
        *y = static_cast<int>(screen.y);
        return true;
    }
    return false;
}

} // namespace

// Only a creature the picking takes (drawn with its mesh, alive) is shown where a click picks it.
bool creatureScreenPoint(int32_t id, int* x, int* y) {
    return candidateScreenPoint<Model>(id, kPickCreature, creatureCandidate, x, y);
}

bool pileScreenPoint(int32_t id, int* x, int* y) {
    return candidateScreenPoint<ItemHolder>(
        id, kPickThing,
        [](int i, PickCandidate* out, bool* shown) {
            *shown = true;
            return thingCandidate(i, out);
        },
        x, y);
}

namespace {

// The creature of that id in the player logic's map; null when it holds none.
Model* creatureOfId(int32_t id) {
    Model* creature = nullptr;
    int found = 0;
    D3DXVECTOR3 position;
    for (int i = 0; targetCreatureAt(i, &creature, &found, &position); ++i) {
        if (found == id) {
            return creature;
        }
    }
    return nullptr;
}

} // namespace

bool creatureInWorld(int32_t id) {
    return creatureOfId(id) != nullptr;
}

bool creatureAlive(int32_t id) {
    const Model* creature = creatureOfId(id);
    return creature != nullptr && creature->m_bAlive != 0;
}

void wirePlayerLogicPicking(InputHooks& input) {
    PickHooks picks;
    picks.creature = creatureCandidate;
    picks.thing = thingCandidate;
    setPickHooks(picks);
    input.creatureCount = targetCreatureCount;
    input.creatureAt = targetCreatureAt;
}
