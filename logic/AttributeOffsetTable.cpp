/*
 * Turns an attribute index into a pointer at one float of a creature and adds item modifiers to
 * it. The table holds a kind and a record number per index, not an address, so one filled table
 * serves whichever model is passed in. attributeField resolves an entry against that model, and
 * applyAttributeModifier adds to the field found and refreshes the totals that depend on it.
 * Before initAttributeOffsetTable and after clearAttributeOffsetTable, lookups answer null and
 * modifiers are refused.
 */
#include "logic/AttributeOffsetTable.h"

#include "logic/Model.h"

namespace {

// What an index designates: a record of the creature and which of its kind.
struct AttributeTarget {
    enum Kind { kNone, kLoad, kWalkSpeed, kRunSpeed, kArmour, kResistance };
    Kind kind = kNone;
    int record = 0;
};

constexpr int kFirstArmourIndex = 4;
constexpr int kFirstResistanceIndex = kFirstArmourIndex + Model::kArmours;
// Five armours put the first resistance at 4 + 5 = 9, and ten resistances end at 18; changing
// either count without the table size stops the build here.
static_assert(kFirstResistanceIndex + Model::kResistances == kAttributeIndexes);

AttributeTarget g_aTargets[kAttributeIndexes];
bool g_bReady = false;

} // namespace

void initAttributeOffsetTable(WorldLogic*) {
    g_aTargets[0] = {};
    g_aTargets[1] = {AttributeTarget::kLoad, 0};
    g_aTargets[2] = {AttributeTarget::kWalkSpeed, 0};
    g_aTargets[3] = {AttributeTarget::kRunSpeed, 0};
    for (int i = 0; i < Model::kArmours; ++i) {
        g_aTargets[kFirstArmourIndex + i] = {AttributeTarget::kArmour, i};
    }
    for (int i = 0; i < Model::kResistances; ++i) {
        g_aTargets[kFirstResistanceIndex + i] = {AttributeTarget::kResistance, i};
    }
    g_bReady = true;
}

void clearAttributeOffsetTable() {
    for (AttributeTarget& target : g_aTargets) {
        target = {};
    }
    g_bReady = false;
}

bool attributeOffsetTableReady() {
    return g_bReady;
}

// Index 10 gives resistance 10 - 9 = 1, so the answer points at m_aResistances[1].fItems; the
// pointer leads into the model and must not outlive it.
float* attributeField(Model& model, int32_t index) {
    if (!g_bReady || index < 1 || index >= kAttributeIndexes) {
        return nullptr;
    }
    const AttributeTarget& target = g_aTargets[index];
    switch (target.kind) {
    case AttributeTarget::kLoad:
        return &model.m_Load.fBonus;
    case AttributeTarget::kWalkSpeed:
        return &model.m_WalkSpeed.fThird;
    case AttributeTarget::kRunSpeed:
        return &model.m_RunSpeed.fThird;
    case AttributeTarget::kArmour:
        return &model.m_aArmours[target.record].fItems;
    case AttributeTarget::kResistance:
        return &model.m_aResistances[target.record].fItems;
    case AttributeTarget::kNone:
        break;
    }
    return nullptr;
}

bool applyAttributeModifier(Model& model, int32_t index, float amount) {
    float* field = attributeField(model, index);
    if (field == nullptr) {
        return false;
    }
    *field += amount;
    // The load and the speeds hold the modifier in their item bonus: their totals follow at once.
    switch (g_aTargets[index].kind) {
    case AttributeTarget::kLoad:
        model.m_Load.UpdateTotal();
        break;
    case AttributeTarget::kWalkSpeed:
        model.m_WalkSpeed.SumIntoFirst();
        break;
    case AttributeTarget::kRunSpeed:
        model.m_RunSpeed.SumIntoFirst();
        break;
    default:
        break;
    }
    return true;
}
