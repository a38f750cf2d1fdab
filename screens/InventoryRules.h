#pragma once
// The inventory's rules on things: the category of the four (medical equipment, weapons, armour, other
// items) a preset type falls in, the order of the backpack list, the shop's sell and repair prices of a
// carried thing for the player's fame, and the load the status line shows.

#include <cstdint>
#include <vector>

class Model;
class Thing;

// The inventory's categories, in the order of their buttons.
enum InventoryCategory {
    kMedicalCategory = 0,
    kWeaponsCategory = 1,
    kArmourCategory = 2,
    kOtherCategory = 3,
    kInventoryCategories = 4,
};

// Type 4 medical equipment, 0 weapons, 1 armour, every other type (2, 3, above 4 and below 0) other
// items.
int inventoryCategory(int32_t presetType);

// The backpack list's order, strict: the preset's first ordering value, then its second, both
// ascending, then the title of its text compared case-blind, a thing without text first. Things of
// equal keys are not before one another. Both things have a preset.
bool inventoryOrderBefore(const Thing& a, const Thing& b);
// Sorted by that order; equal things keep their order.
void sortForInventory(std::vector<Thing*>* things);

// Below this fame a shop buys for less.
constexpr int32_t kInfamousFame = -100;
constexpr double kInfamousSellFactor = 0.7;

struct ShopPrices {
    int32_t sell = 0;
    int32_t repair = 0;
};
// The thing's value (its price at its condition), 70 % of it truncated below fame -100; the repair is
// the value new less the value now. The thing's stored value is its value at its own condition again
// afterwards. Both 0 without a thing or its preset.
ShopPrices shopPrices(Thing* thing, int32_t fame);

// The weights of the worn things, the carried things and those of the model's own holder.
int32_t carriedLoad(Model& model);
