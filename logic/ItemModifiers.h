#pragma once
// The modifiers one item gives its wearer: each bonus of the preset varied by the item-value generator
// for the item's id, so that two items of one preset differ and one item always gives the same. Equip
// and Unequip compute them here, and the item screens show the same values.

#include <cstdint>

class ThingPreset;

struct ItemModifiers {
    static constexpr int kAttributes = 7;
    static constexpr int kExtras = 4;

    float afAttributes[kAttributes] = {}; // STR, DEX, CON, PER, INT, WIL, CHA
    float fArmour = 0.0f;                 // the armour quality
    float afExtras[kExtras] = {};
    int32_t aiIndices[kExtras] = {}; // the extras' attribute indexes (1 to 18; others change nothing)
};

// value = Value(state, id) x spread + base for every bonus: states 0 to 6 the attributes, 7 to 10 the
// extras, 11 the armour quality.
ItemModifiers computeItemModifiers(const ThingPreset& preset, int32_t id);
