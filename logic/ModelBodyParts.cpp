// The body parts of a creature: the spurt of a hit, and broken and healed parts with their effects,
// hidden mesh parts and blocked equipment slots.

#include "logic/CreatureEffect.h"
#include "logic/MeshObject.h"
#include "logic/Model.h"

#include <vector>

namespace {

// Breaks and heals the body parts of a creature by changing three things together: the mask of
// hidden mesh parts, the blocked equipment slots and the health regeneration. In m_iPartState a
// set bit means a whole part and a cleared bit a broken one, with the bit number equal to the part
// index. PlayOwnPartEffect breaks a part and clears its bit here, while SetPartState takes a
// complete new state and acts on the bits that differ. PlayPartEffect changes only the looks,
// leaving state, slots and regeneration alone.
constexpr int kLastTypeWithOwnParts = 20;
constexpr unsigned int kSpurtMilliseconds = 150;
constexpr unsigned int kBreakMilliseconds = 3000;
constexpr float kOwnBreakRegeneration = -5.0f;
constexpr float kBrokenRegeneration = -3.0f;
constexpr int kMaskBits = 32;

// The body parts of the model's mesh; none without a mesh.
std::vector<CreaturePart> partsOf(const Model& model) {
    std::vector<CreaturePart> parts;
    if (model.m_pMesh != nullptr) {
        model.m_pMesh->GetParts(parts);
    }
    return parts;
}

bool validPart(const std::vector<CreaturePart>& parts, int part) {
    return part >= 0 && part < static_cast<int>(parts.size());
}

} // namespace

// Starts the first effect of the category in the part's list and stops there; an unknown part or a
// list without a match does nothing.
void Model::StartPartEffect(int part, int category, unsigned int milliseconds) {
    if (part < 0 || part >= static_cast<int>(m_PartFxLists.size())) {
        return;
    }
    for (CreatureEffect* effect : m_PartFxLists[part]) {
        if (effect != nullptr && effect->Category() == category) {
            effect->Start(milliseconds);
            return;
        }
    }
}

void Model::PlayPartSpurt(int part) {
    // Part 0 gets no spurt.
    if (part > 0) {
        StartPartEffect(part, CreatureEffect::kSpurt, kSpurtMilliseconds);
    }
}

void Model::PlayPartEffect(int part) {
    const std::vector<CreaturePart> parts = partsOf(*this);
    if (!validPart(parts, part) || !parts[part].canBreak) {
        return;
    }
    StartPartEffect(part, CreatureEffect::kMesh, kBreakMilliseconds);
    m_uPartMask |= parts[part].meshPartMask;
    // Sub-parts are hidden even if they can't break by themselves, and their own sub-parts are not
    // followed.
    for (int sub : parts[part].subParts) {
        if (validPart(parts, sub)) {
            m_uPartMask |= parts[sub].meshPartMask;
        }
    }
}

void Model::PlayOwnPartEffect(int part) {
    if (m_iType > kLastTypeWithOwnParts) {
        return;
    }
    const std::vector<CreaturePart> parts = partsOf(*this);
    if (!validPart(parts, part) || !parts[part].canBreak) {
        return;
    }
    StartPartEffect(part, CreatureEffect::kMesh, kBreakMilliseconds);
    BreakOwnPart(parts[part], part);
    for (int sub : parts[part].subParts) {
        // Unlike in PlayPartEffect, a sub-part that can't break stays visible and keeps its slots.
        if (validPart(parts, sub) && parts[sub].canBreak) {
            StartPartEffect(sub, CreatureEffect::kMesh, kBreakMilliseconds);
            BreakOwnPart(parts[sub], sub);
        }
    }
    // Set once the blocked slots' things are off: taking a thing off recomputes the derived values.
    m_Health.regeneration.fBase = kOwnBreakRegeneration;
    m_Health.regeneration.UpdateTotal();
}

void Model::BreakOwnPart(const CreaturePart& part, int index) {
    m_uPartMask |= part.meshPartMask;
    for (int32_t slot : part.slots) {
        m_Slots.Block(*this, slot);
    }
    // Shifting a 32-bit value by 32 or more is undefined, so a part from index 32 on is hidden and
    // blocked but has no state bit. For index 1, state 0b111 becomes 0b101.
    if (index < kMaskBits) {
        m_iPartState = static_cast<int32_t>(static_cast<uint32_t>(m_iPartState) & ~(1u << index));
    }
}

void Model::SetPartState(int32_t state) {
    const std::vector<CreaturePart> parts = partsOf(*this);
    float regeneration = 0.0f;
    const auto before = static_cast<uint32_t>(m_iPartState);
    const auto after = static_cast<uint32_t>(state);
    for (int part = 0; part < static_cast<int>(parts.size()) && part < kMaskBits; ++part) {
        const uint32_t bit = 1u << part;
        // Going from 0b0110 to 0b0011 breaks part 2, heals part 0 and leaves part 1 untouched.
        if ((before & bit) != 0 && (after & bit) == 0) {
            // Several parts breaking in one call still give -3, not a sum.
            regeneration = kBrokenRegeneration;
            m_uPartMask |= parts[part].meshPartMask;
            StartPartEffect(part, CreatureEffect::kMesh, kBreakMilliseconds);
            for (int32_t slot : parts[part].slots) {
                m_Slots.Block(*this, slot);
            }
        } else if ((before & bit) == 0 && (after & bit) != 0) {
            m_uPartMask &= ~parts[part].meshPartMask;
            for (int32_t slot : parts[part].slots) {
                m_Slots.Unblock(*this, slot);
            }
        }
    }
    // Set once the slots' things are off: taking a thing off recomputes the derived values.
    m_Health.regeneration.fBase = regeneration;
    m_Health.regeneration.UpdateTotal();
    m_iPartState = state;
}
