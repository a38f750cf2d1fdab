/*
 * Sorts things into categories, puts them in order and works out their prices and weights from
 * their presets and the model. The comparison dereferences both presets, so things without one
 * must be filtered out before sorting. Pricing briefly changes the thing it is given, which is why
 * it takes it non-const.
 */
#include "screens/InventoryRules.h"

#include "logic/ItemHolder.h"
#include "logic/Model.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "logic/Truncate.h"
#include "ui/DescriptionTexts.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

constexpr int32_t kWeaponsType = 0;
constexpr int32_t kArmourType = 1;
constexpr int32_t kMedicalType = 4;

// Negative: a before b; positive: b before a; 0: equal keys.
int compareInventoryKeys(const Thing& a, const Thing& b) {
    const ThingPreset& pa = *a.m_pPreset;
    const ThingPreset& pb = *b.m_pPreset;
    if (pa.m_cOrder != pb.m_cOrder) {
        return pa.m_cOrder < pb.m_cOrder ? -1 : 1;
    }
    if (pa.m_iOrderValue != pb.m_iOrderValue) {
        return pa.m_iOrderValue < pb.m_iOrderValue ? -1 : 1;
    }
    const char* ta = pa.Text();
    const char* tb = pb.Text();
    // A missing text sorts first: without ta but with tb the result is 0 - 1 = -1. Both missing
    // gives 0.
    if (!ta || !tb) {
        return (ta ? 1 : 0) - (tb ? 1 : 0);
    }
    return strcasecmp(thingTitle(ta).c_str(), thingTitle(tb).c_str());
}

int32_t weightsOf(ThingMap& things) {
    int32_t weight = 0;
    for (const Thing* thing : things) {
        if (thing->m_pPreset) {
            weight += thing->m_pPreset->m_uWeight;
        }
    }
    return weight;
}

} // namespace

int inventoryCategory(int32_t presetType) {
    switch (presetType) {
    case kMedicalType:
        return kMedicalCategory;
    case kWeaponsType:
        return kWeaponsCategory;
    case kArmourType:
        return kArmourCategory;
    default:
        return kOtherCategory;
    }
}

bool inventoryOrderBefore(const Thing& a, const Thing& b) {
    return compareInventoryKeys(a, b) < 0;
}

void sortForInventory(std::vector<Thing*>* things) {
    std::stable_sort(things->begin(), things->end(),
                     [](const Thing* a, const Thing* b) { return inventoryOrderBefore(*a, *b); });
}

ShopPrices shopPrices(Thing* thing, int32_t fame) {
    ShopPrices prices;
    if (!thing || !thing->m_pPreset) {
        return prices;
    }
    const int32_t value = thing->UpdateValue();
    // With a value of 101, fame -101 gives 70.7, cut to 70; fame -100 still gives 101.
    prices.sell = fame < kInfamousFame ? truncateToInt32(value * kInfamousSellFactor) : value;
    const float condition = thing->m_fCondition;
    // UpdateValue works from the condition, so the thing is priced as new for a moment: 200 new
    // against 150 now makes a repair of 50. The second UpdateValue puts the stored value back in
    // line with the restored condition.
    thing->m_fCondition = 1.0f;
    const int32_t whole = thing->UpdateValue();
    thing->m_fCondition = condition;
    thing->UpdateValue();
    prices.repair = truncateToInt32(static_cast<double>(whole) - value);
    return prices;
}

int32_t carriedLoad(Model& model) {
    int32_t load = weightsOf(model.m_Worn) + weightsOf(model.m_Backpack);
    // Things in the holder still weigh, so moving one between backpack and holder leaves the load
    // unchanged.
    if (model.m_pHolder) {
        load += weightsOf(model.m_pHolder->m_Things);
    }
    return load;
}
