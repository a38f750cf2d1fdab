#pragma once
// The four numbers the item screens show of a thing: its weapon and armour ratings, its weight and its
// durability. The armour rating is the thing's own armour quality, varied by the item-value generator
// for its id exactly as equipping it varies it; the other three are its preset's.

#include <cstdint>

class Thing;

struct ItemStats {
    int32_t weapon = 0;     // weapon base + 20 x weapon factor
    int32_t armour = 0;     // the thing's armour quality
    int32_t weight = 0;     // the preset's weight
    int32_t durability = 0; // the preset's durability
};

// All four 0 without a thing or without its preset.
ItemStats itemStats(const Thing* thing);

// A rating as the screens show it: truncated toward zero; not a number gives 0 and a value beyond the
// int32 range its nearer end.
int32_t ratingOf(double value);
