#pragma once
// Structures: the buildings the server places at the balls of the sector grid (shops, taverns and
// others). The sector grid builds a plain Structure for every structure record of a loaded sector and
// owns it; the player logic links the structure under the player to it as its visitor. The shop's
// goods live in one ItemListStructure, which the player logic makes.

#include "engine/SortedMap.h"
#include "logic/Thing.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>

class Model;
class RecordReader;
class WorldLogic;

class Structure {
public:
    static constexpr int32_t kShop = 9;
    static constexpr int32_t kTavern = 11;
    static constexpr size_t kRecordSize = 52;
    static constexpr size_t kNameSize = 32;

    // An empty structure (id 0): the sentinel of a cell map.
    explicit Structure(WorldLogic* owner);
    // A structure that a visitor still stands in tells the server the visitor left it: a shop sends
    // step 640 and a tavern step 7712, each with 0, through the owner. The visitor's structure in use
    // is forgotten when it is this one.
    virtual ~Structure();
    Structure(const Structure&) = delete;
    Structure& operator=(const Structure&) = delete;

    // Reads a 52-byte structure record (id, type, icon, texture 1, texture 2, name); null, with the
    // reader failed and nothing read, when fewer bytes remain.
    static Structure* FromRecord(WorldLogic* owner, RecordReader& reader);

    int32_t m_iId = 0;
    int32_t m_iType = 0;
    D3DXVECTOR3 m_vPos{0.0f, 0.0f, 0.0f};
    int32_t m_iIcon = 0;
    int32_t m_iTexture1 = 0;
    int32_t m_iTexture2 = 0; // after loading, the hologram index
    char m_szName[kNameSize] = {};
    Model* m_pVisitor = nullptr; // the model for which this is the structure in use
    WorldLogic* m_pOwner;
};

using StructureMap = SortedMap<Structure, IntKey<Structure, &Structure::m_iId>>;

// What the player logic does with the structure found under the player in a frame: the previous
// structure in use forgets its visitor, the found one becomes the structure in use with the player as
// its visitor. A frame without a structure changes nothing (the caller does not call this).
void useStructure(Model& player, Structure& found);

// The shop's goods: four maps of things by id, filled by item category (0 to A, 1 to B, 4 to C, 2, 3
// and 5 to D) and cleared by the list numbers of the shop list packet and the shop screen (0 C, 1 A,
// 2 B, 3 D). The maps own their things.
class ItemListStructure : public Structure {
public:
    static constexpr int kLists = 4;

    explicit ItemListStructure(WorldLogic* owner);
    ~ItemListStructure() override;

    // Updates the thing's value and files it by its item category; false (the thing stays the
    // caller's) for any other category.
    bool AddItem(Thing* thing);
    // Destroys the things of one list number 0 to 3; other numbers change nothing.
    void ClearCategory(int list);
    void ClearAll();
    // Takes the thing of that id out of whichever map holds it and gives it to the caller; null when
    // none does.
    Thing* RemoveItem(int32_t id);
    // The map of a list number 0 to 3, or null.
    ThingMap* List(int list);

    ThingMap m_A;
    ThingMap m_B;
    ThingMap m_C;
    ThingMap m_D;
};
