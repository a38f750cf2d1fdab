#pragma once
// ItemHolder: a pile of things at a world position (a creature's own pile, a pile in the world or a
// corpse), kept in the world logic's holder map by id and drawn as a spinning marker. Every creature
// also owns one holder of its own, without a position, into which the item screens move things from
// the backpack before they go to the server. The pile does not own its things.

#include "engine/SortedMap.h"
#include "logic/Thing.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>

class MeshObject;
class Model;
class WorldLogic;

class ItemHolder {
public:
    // Draw modes.
    static constexpr int kSpinning = 0;      // the piles of the world: spun about the vertical axis, scale 1
    static constexpr int kStill = 1;         // no rotation, the holder's scale
    static constexpr int kBall = 2;          // spun about the vertical axis, the holder's scale
    static constexpr int kSpinningZ = 3;     // spun about the depth axis, the holder's scale
    static constexpr float kSpinStep = 0.1f; // radians a draw

    // A pile at a position; its mesh is the world logic's first marker object; the thing, when given, is
    // put into it.
    ItemHolder(WorldLogic* world, float x, float y, float z, Thing* thing);
    // A creature's own holder: no position and no mesh.
    explicit ItemHolder(Model* owner);
    // Frees the map's nodes and its sentinel thing; the things stay.
    virtual ~ItemHolder();
    ItemHolder(const ItemHolder&) = delete;
    ItemHolder& operator=(const ItemHolder&) = delete;

    // Moves the thing of that id from the creature's backpack into the holder (and back); either way the
    // creature's load is recomputed.
    void AddFromInventory(Model& model, int32_t id);
    void RemoveToInventory(Model& model, int32_t id);
    // Forgets every thing (they are not deleted).
    void Clear();
    // Draws the pile's mesh in a draw mode; piles whose marker index is below 2 spin a step a draw.
    // Nothing without a mesh or in another mode.
    void Render(int mode);
    // The world matrix of a draw mode for the current angle; false for a mode outside 0 to 3.
    bool WorldMatrix(int mode, D3DXMATRIX& world, float& scale) const;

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

private:
    void SetSentinel();
};

using ItemHolderMap = SortedMap<ItemHolder, IntKey<ItemHolder, &ItemHolder::m_iId>>;
