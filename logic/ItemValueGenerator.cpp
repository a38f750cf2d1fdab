/*
 * Turns a seed word and an item id into a repeatable float: shifted copies of the seed, mixed with
 * the id, fill the mantissa of a number in [1, 2), which is then stretched to [-1, 1). Draws leave
 * the seeds alone, so their order does not matter.
 */
#include "logic/ItemValueGenerator.h"

#include <cstring>

const ItemValueGenerator::Words kItemValueWords = {VR_ITEM_VALUE_WORDS};

ItemValueGenerator g_ItemValueGenerator(kItemValueWords);

ItemValueGenerator::ItemValueGenerator(const Words& words) {
    const uint32_t derivation[4] = {words[kSeeds], words[kSeeds + 1], words[kSeeds + 2], words[kSeeds + 3]};
    for (int i = 0; i < kStates; ++i) {
        m_aStates[i].pTarget = &m_aStates[i].fResult;
        if (i < kSeeds) {
            m_aStates[i].uSeed = words[i];
        } else {
            // Armour shares number 7 with the first extra modifier, so states 7 and 11 give equal
            // values for one id.
            m_aStates[i].uSeed = DerivedSeed(derivation, i == kArmour ? kFirstExtra : i);
        }
    }
    m_Spare.pTarget = &m_Spare.fResult;
    m_Spare.uSeed = words[kWords - 1];
}

uint32_t ItemValueGenerator::DerivedSeed(const uint32_t (&derivation)[4], int n) {
    const uint32_t word = derivation[static_cast<uint32_t>(n) % 4];
    const uint32_t shift = static_cast<uint32_t>(n) & 31;
    // For n = 5, word 1 goes left by 5 and right by 26.
    return (word << shift) | (word >> (31 - shift));
}

float ItemValueGenerator::Value(ItemValueState& state, int32_t id) {
    const uint32_t seed = state.uSeed;
    const auto u = static_cast<uint32_t>(id);
    const uint32_t k = (u >> 4) & 15;
    const uint32_t spread = (seed >> k) | (seed << k); // the same k on both sides: not a rotation
    state.uSpread = spread;
    const uint32_t mantissa = ((seed >> ((0u - u) & 15)) | (seed << (u & 15))) & 0x007FFFFF;
    const uint32_t bits = (mantissa ^ ((spread ^ u) & 0x007FFFFF)) | 0x3F800000; // a float in [1, 2)
    state.uBits = bits;
    std::memcpy(state.pTarget != nullptr ? state.pTarget : &state.fResult, &bits, sizeof(bits));
    // Reads fResult, so the target must be that word for the draw to count; 1.0 ends as -1 and 1.5
    // as 0.
    state.fResult = (state.fResult - 1.5f) * 2.0f;
    return state.fResult;
}
