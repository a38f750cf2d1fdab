/*
 * Reduces a thing to the four whole numbers the item screens show, reading weapon, weight and
 * durability from its preset and armour from the modifiers computed for its preset and id.
 */
#include "screens/ItemStats.h"

#include "logic/ItemModifiers.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kWeaponFactorWeight = 20.0;

} // namespace

int32_t ratingOf(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // Both limits are exact as doubles, so the cast after the clamp cannot overflow: 3e9 gives
    // 2147483647 and -2.7 gives -2.
    constexpr double low = std::numeric_limits<int32_t>::min();
    constexpr double high = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(std::clamp(value, low, high)));
}

ItemStats itemStats(const Thing* thing) {
    if (!thing || !thing->m_pPreset) {
        return {};
    }
    const ThingPreset& preset = *thing->m_pPreset;
    const ItemModifiers modifiers = computeItemModifiers(preset, thing->m_iId);
    ItemStats stats;
    // Summed as doubles and truncated once: 12.5 and 1.5 give 42.5, shown as 42.
    stats.weapon = ratingOf(static_cast<double>(preset.m_fWeaponValue1) +
                            kWeaponFactorWeight * static_cast<double>(preset.m_fWeaponValue2));
    stats.armour = ratingOf(modifiers.fArmour);
    stats.weight = preset.m_uWeight;
    stats.durability = ratingOf(preset.m_fDurability);
    return stats;
}
