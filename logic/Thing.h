#pragma once
// Thing: one item instance, given by the server, with its preset (the item type). Things are kept in
// thing maps keyed by id; id 0 marks a map's sentinel thing. A thing on a creature is placed into its
// equipment slots or its backpack, equipped (its granted steps, modifiers, armour, weapon values and
// on-equip steps applied) while its requirements hold, and unequipped when they fail or it comes off.
//
// Every thing lowers its preset's instance counter while it exists, so the counter shows leaks.

#include "engine/SortedMap.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>

class Model;
class ThingPreset;

// The presets of the sentinel things: of a creature's thing maps, and of the item holders.
constexpr int32_t kNothingPresetId = 16;
constexpr int32_t kPilePresetId = 1;

class Thing {
public:
    // Bit 31 of the parameter of an on-equip step: the thing is put on (clear: taken off).
    static constexpr uint32_t kEquipBit = 0x80000000u;

    Thing(ThingPreset& preset, int32_t id);
    ~Thing();
    Thing(const Thing&) = delete;
    Thing& operator=(const Thing&) = delete;

    // value = price x condition, truncated toward zero (kept in the int32 range); returns it.
    int32_t UpdateValue();
    // Lowers the condition by amount x the preset's wear factor; 1 when it is then below 0.
    int Wear(float amount);
    // A fixed thing passes at once (0, nothing changes). Otherwise the required level, the seven
    // attribute minimums (against the totals) and the class mask are tested: a failure sets the
    // model's requirements-failed flag, unequips the thing and gives 1; else the thing is equipped, 0.
    int CheckRequirements(Model& model);
    // Applies (removes) the thing's granted steps, modifiers, armour by body part and weapon values,
    // the skill rows of its item category and kind, and runs its on-equip steps with the id, bit 31 set
    // on equipping and clear on unequipping. Each does nothing when the flag already says so; a fixed
    // thing is never unequipped.
    void Equip(Model& model);
    void Unequip(Model& model);
    // Puts the thing into the slots its preset names (or the backpack for slot 100): 0 done, 1 not.
    int Place(Model& model);
    // Takes the thing out of the slots, unequips it and re-tests what is worn.
    void Remove(Model& model);
    // Takes the thing out of the model's worn things and backpack; it is not deleted but goes to the
    // model's released things when no map holds it any more.
    void Detach(Model& model);

    int32_t m_iId = 0;
    float m_fCondition = 1.0f; // 1.0 when new
    int32_t m_iPresetId = 0;
    int32_t m_iValue = 0;
    uint8_t m_bEquipped = 0; // the modifiers and granted steps are applied to a creature
    D3DXVECTOR3 m_vPos{0.0f, 0.0f, 0.0f};
    int32_t m_iBagOwner = 0;
    ThingPreset* m_pPreset; // shared, never owned

private:
    void ApplyModifiers(Model& model, float sign) const;
    void MatchSkillRows(Model& model, bool equip) const;
    void RunOnEquipSteps(Model& model, int32_t parameter);
};

using ThingMap = SortedMap<Thing, IntKey<Thing, &Thing::m_iId>>;

// The thing of that id in the map, or null (also for id 0 and when the map has no sentinel).
Thing* findThing(ThingMap& map, int32_t id);
// The node that holds this very thing (things of one id may stand side by side), or null.
ThingMap::Node* nodeOfThing(ThingMap& map, const Thing* thing);
// Erases the node that holds the thing; false when the map does not hold it.
bool eraseThing(ThingMap& map, const Thing* thing);

// Detaches every worn thing that is used up (condition 0 or below) and not repairable.
void RemoveBrokenThings(Model& model);
