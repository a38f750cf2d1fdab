#pragma once
// ItemHolder: a pile of things at a world position (a creature's own pile, a pile in the world or a
// corpse), kept in the world logic's holder map by id. The pile does not own its things.

#include "engine/SortedMap.h"
#include "logic/Thing.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>

class MeshObject;
class Model;
class WorldLogic;

class ItemHolder {
public:
    virtual ~ItemHolder() = default;

    int32_t m_iId = 0;
    D3DXVECTOR3 m_vPos{0.0f, 0.0f, 0.0f};
    float m_afZero[3] = {};
    float m_fAngle = 0.0f; // spin angle in radians
    int32_t m_iCreatorValue = 0;
    ThingMap m_Things;
    WorldLogic* m_pWorld = nullptr;
    MeshObject* m_pMesh = nullptr; // a marker object of the world logic
    float m_fScale = 0.0f;
    Model* m_pOwner = nullptr;
    int32_t m_iOne = 1;
    uint8_t m_uMarkerIndex = 0; // piles whose index is below 2 spin
};

using ItemHolderMap = SortedMap<ItemHolder, IntKey<ItemHolder, &ItemHolder::m_iId>>;
