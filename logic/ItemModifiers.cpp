/*
 * Turns a preset's bonuses into one item's values by feeding the generator a state number for each
 * bonus together with the item's id.
 */
#include "logic/ItemModifiers.h"

#include "logic/ItemValueGenerator.h"
#include "logic/ThingPreset.h"

namespace {

float vary(int state, int32_t id, uint8_t spread, float base) {
    // A spread of 0 leaves the base alone; a generator value of 0.5 with spread 10 and base 3
    // gives 8.
    return g_ItemValueGenerator.Value(state, id) * static_cast<float>(spread) + base;
}

} // namespace

ItemModifiers computeItemModifiers(const ThingPreset& preset, int32_t id) {
    ItemModifiers modifiers;
    for (int i = 0; i < ItemModifiers::kAttributes; ++i) {
        const ThingPreset::AttributeRecord& record = preset.m_aAttributes[i];
        // The loop index doubles as the generator state, so reordering the attributes would change
        // the values of existing items.
        modifiers.afAttributes[i] = vary(i, id, record.uSpread, record.fBase);
    }
    modifiers.fArmour = vary(ItemValueGenerator::kArmour, id, preset.m_Armour.uSpread, preset.m_Armour.fBase);
    for (int k = 0; k < ItemModifiers::kExtras; ++k) {
        const ThingPreset::ExtraModifier& extra = preset.m_aExtras[k];
        modifiers.afExtras[k] = vary(ItemValueGenerator::kFirstExtra + k, id, extra.uSpread, extra.fBase);
        // The attribute index is copied unvaried, since it selects what the extra changes.
        modifiers.aiIndices[k] = extra.uAttribute;
    }
    return modifiers;
}
