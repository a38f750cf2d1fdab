#pragma once
// Thing: one item instance, given by the server, with its preset (the item type). Things are kept in
// thing maps keyed by id; id 0 marks a map's sentinel thing.

#include "engine/SortedMap.h"
#include "logic/StatRecords.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>

class ThingPreset;

class Thing {
public:
    int32_t m_iId = 0;
    float m_fCondition = 1.0f; // 1.0 when new
    int32_t m_iPresetId = 0;
    int32_t m_iValue = 0;
    uint8_t m_bEquipped = 0; // the modifiers and granted steps are applied to a creature
    D3DXVECTOR3 m_vPos{0.0f, 0.0f, 0.0f};
    int32_t m_iBagOwner = 0;
    ThingPreset* m_pPreset = nullptr; // shared, never owned
    BodyParts m_BodyParts;
};

using ThingMap = SortedMap<Thing, IntKey<Thing, &Thing::m_iId>>;
