// Character development of a Model: experience turned into level and attribute rises, the derived
// stats computed from the primary values with the race's coefficients, the carried load, and the
// removal of a timed effect's bonuses.

#include "engine/Log.h"
#include "logic/CreatureEffect.h"
#include "logic/ItemHolder.h"
#include "logic/LogicServices.h"
#include "logic/Model.h"
#include "logic/Race.h"
#include "logic/ThingPreset.h"
#include "logic/Truncate.h"
#include "platform/sys/CrtRand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace {

constexpr int32_t kLevelEffect = 5555;
// A gain must exceed this before it is counted. Smaller gains stay pending: 60 leaves the counted
// total alone, and 50 more makes the pending gain 110, which is then counted whole.
constexpr int32_t kExperienceThreshold = 100;

const char* const kAttributeTexts[Model::kAttributes] = {
    "You feel that the whole time spent on physical training wasn't in vain.\nYou grow STRONGER.\n",
    "You realizes than your moves are faster, and reactions quicker.\nYou have become more DEXTROUS.\n",
    ("Watching your body reactions you suddenly realize that your health is much better than before.\nYour "
     "CONDITION gets better.\n"),
    "Your sight is sharper and you feel that nothing can escape your attention.\nYou PERCEPTION raises.\n",
    "What was once beyond your comprehension seems easier now.\nYou have become more INTELLIGENT.\n",
    "Nothing can push you out of your way now.\nYour WILL strenghten.\n",
    "Your feel more attractive and convincing.\nThe aura of your CHARISMA is stronger.\n",
};

const char* const kOverloadTexts[8] = {
    "You are overloaded.\n",
    "You're way overloaded.\n",
    "That equipment is too much for you to carry.\n",
    "That weight is killing you.\n",
    "You're too weak for all this weight.\n",
    "This is way too much to carry.\n",
    "Your muscles tremble under terrible weight.\n",
    "You tendons are about to break under weight.\n",
};

// trunc(base cubedToInt32) in the int32 range.
int32_t cubedToInt32(float base) {
    const double value = static_cast<double>(base);
    return truncateToInt32(value * value * value);
}

// left += amount, kept in the int32 range.
void addClamped(int32_t& left, int64_t amount) {
    left = static_cast<int32_t>(std::clamp<int64_t>(left + amount, INT32_MIN, INT32_MAX));
}

// The base rises by 1, the total follows and the experience left gains the new base cubedToInt32.
void raise(StatValue& value, int32_t& left) {
    // The new base is cubed, not the old one: base 10 with -50 left becomes base 11 with -50 +
    // 1331 = 1281 left. One call gives one rise, even if the result is still negative.
    value.fBase += 1.0f;
    value.UpdateTotal();
    addClamped(left, cubedToInt32(value.fBase));
}

// A negative base with a fractional exponent yields NaN here; SetDerivedBase is what keeps such a
// result out of the derived stats.
float power(float base, float exponent) {
    return std::pow(base, exponent);
}

// The derived values by the race's coefficient pair their formula uses (the bit of
// Model::m_uUnsoundValues that notes a log line), then the two values without a pair.
constexpr int kDexPerValues = 24;
constexpr int kLoadFactorValue = 25;
// Indexed by coefficient pair, so the order must match the pair numbers in UpdateDerivedStats. The
// empty names hold the places of pairs 7 and 19, for which no value is computed there.
const char* const kDerivedNames[] = {
    "the physical fatigue maximum",
    "the mental fatigue maximum",
    "the health maximum",
    "the physical fatigue regeneration",
    "the mental fatigue regeneration",
    "the health regeneration",
    "the maximum load",
    "",
    "the run speed",
    "the head armour",
    "the torso armour",
    "the arm and hand armour",
    "the leg and foot armour",
    "the psionic armour",
    "the fire resistance",
    "the cold resistance",
    "the poison resistance",
    "the radiation resistance",
    "the parasitism resistance",
    "",
    "the stab protection",
    "the slash protection",
    "the hack protection",
    "the thump protection",
    "the DEX-PER stats",
    "the load factor",
};

} // namespace

// Books the experience gained since the last count against the level and, weighted, against each
// attribute. Each can rise at most once per call, and UpdateDerivedStats is not called here, so
// the rises reach the derived stats only when it next runs.
void Model::AddExperience() {
    const int64_t gain = static_cast<int64_t>(m_iExperienceTotal) - m_iExperienceCounted;
    if (gain <= kExperienceThreshold) {
        return;
    }
    m_iExperienceCounted = m_iExperienceTotal;
    int32_t& left = m_aiLevelRecord[1];
    // Entry 1 counts down to the next level while entry 0 adds up what was gained. With 500 left,
    // a gain of 800 leaves -300; rising from base 10 to 11 then sets it to 1031.
    addClamped(left, -gain);
    addClamped(m_aiLevelRecord[0], gain);
    if (left < 0) {
        raise(m_Level, left);
        if (m_pCfxManager != nullptr) {
            m_pCfxManager->StartEffect(kLevelEffect);
        }
        char level[16];
        std::snprintf(level, sizeof(level), "%d", truncateToInt32(m_Level.fBase));
        chatAddText("You attained level. ", 2, 0);
        chatAddText(level, 2, 0);
        chatAddText("\n", 2, 0);
    }
    for (int i = 0; i < kAttributes; ++i) {
        AttributeExperience& experience = m_aAttributeExperience[i];
        // The share grows with the 2.5th power of the weight: at weight 25 that is 3125, so a gain
        // of 816 gives 25.5, cut to 25. At weight 100 the share is about the whole gain.
        const int32_t share =
            truncateToInt32(power(experience.weight.fTotal, 2.5f) * static_cast<float>(gain) * 0.00001f);
        addClamped(experience.iLeft, -static_cast<int64_t>(share));
        addClamped(experience.iGained, share);
        if (experience.iLeft < 0) {
            raise(m_aAttributes[i], experience.iLeft);
            chatAddText(kAttributeTexts[i], 2, 0);
        }
    }
}

// Settles rises already due without adding experience, and without AddExperience's messages or
// level effect. A remainder of exactly 0 counts as due here, while AddExperience waits for a
// negative one.
void Model::ApplyAttributeLevels() {
    // The level, then STR, CON, DEX, PER, INT, WIL, CHA.
    static constexpr int kOrder[kAttributes] = {0, 2, 1, 3, 4, 5, 6};
    bool rose = false;
    if (m_aiLevelRecord[1] <= 0) {
        raise(m_Level, m_aiLevelRecord[1]);
        rose = true;
    }
    for (int i : kOrder) {
        if (m_aAttributeExperience[i].iLeft <= 0) {
            raise(m_aAttributes[i], m_aAttributeExperience[i].iLeft);
            rose = true;
        }
    }
    m_Slots.FillFromRace(*this);
    if (rose) {
        UpdateDerivedStats();
    }
}

// Without a race, or for a pair outside its table, both coefficients are 1: the factor then
// changes nothing and the base adds 1 within the formula.
Model::Coefficients Model::RaceCoefficients(int pair) const {
    if (m_pRace == nullptr || pair < 0 || pair >= Race::kCoefficientPairs) {
        return {1.0f, 1.0f};
    }
    return {m_pRace->m_afCoefficients[pair][0], m_pRace->m_afCoefficients[pair][1]};
}

// Logs a value's first failure only, as its bit is then set. The index selects both a bit of a
// 32-bit word and a name, so it must be below 32 and have an entry in kDerivedNames.
void Model::NoteUnsound(int value) {
    const uint32_t bit = 1u << value;
    if ((m_uUnsoundValues & bit) == 0) {
        m_uUnsoundValues |= bit;
        logDebug("Model %d: %s has no sound value; it keeps its previous value\n", m_iId,
                 kDerivedNames[value]);
    }
}

// A derived base takes the value when it is a number; otherwise it keeps its previous base.
void Model::SetDerivedBase(float& base, float value, int pair) {
    if (std::isfinite(value)) {
        base = value;
    } else {
        NoteUnsound(pair);
    }
}

// Recomputes the bases from the primary totals, so those totals are refreshed first. Bases are
// overwritten rather than added to, which keeps repeated calls from piling up; bonuses are kept,
// except the three regeneration bonuses, which are set to 0.
void Model::UpdateDerivedStats() {
    m_Level.UpdateTotal();
    for (int i = 0; i < kAttributes; ++i) {
        m_aAttributes[i].UpdateTotal();
        m_aAttributeExperience[i].weight.UpdateTotal();
    }
    const float L = m_Level.fTotal;
    const float S = m_aAttributes[0].fTotal;
    const float D = m_aAttributes[1].fTotal;
    const float C = m_aAttributes[2].fTotal;
    const float P = m_aAttributes[3].fTotal;
    const float I = m_aAttributes[4].fTotal;
    const float W = m_aAttributes[5].fTotal;
    auto b = [this](int pair) { return RaceCoefficients(pair).base; };
    auto f = [this](int pair) { return RaceCoefficients(pair).factor; };

    // With level 10, condition 20, factor 1 and base 0: 100 + 15 * 400 = 6100, to the power 0.35
    // about 21.13, times 6 about 126.8.
    SetDerivedBase(m_Health.maximum.fBase, power(L * L + 15.0f * C * C, 0.35f) * f(2) * 6.0f + b(2), 2);
    SetDerivedBase(m_PhysicalFatigue.maximum.fBase, power(5.0f * C + S, 0.7f) * f(0) * 4.0f + b(0), 0);
    SetDerivedBase(m_MentalFatigue.maximum.fBase, power(5.0f * (I + W) + C, 0.7f) * f(1) * 1.5f + b(1), 1);
    // The maximum is refreshed before the comparison, so a lowered maximum pulls the current value
    // down with it; a raised one leaves the current value as it is.
    for (StatPool* pool : {&m_Health, &m_PhysicalFatigue, &m_MentalFatigue}) {
        pool->UpdateMaximum();
        if (pool->fCurrent > pool->Maximum()) {
            pool->fCurrent = pool->Maximum();
        }
    }

    const float h = power((S + 30.0f) * C, 0.3f);
    const float u = power((2.0f * C + I + 30.0f) * W, 0.3f);
    m_Health.regeneration.fBonus = 0.0f;
    SetDerivedBase(m_Health.regeneration.fBase, (h * f(5) + b(5)) * 0.035f, 5);
    m_PhysicalFatigue.regeneration.fBonus = 0.0f;
    SetDerivedBase(m_PhysicalFatigue.regeneration.fBase, (h * f(3) * 0.2f + b(3)) * 0.5f, 3);
    m_MentalFatigue.regeneration.fBonus = 0.0f;
    SetDerivedBase(m_MentalFatigue.regeneration.fBase, u * f(4) * 0.1f + b(4), 4);
    for (StatPool* pool : {&m_Health, &m_PhysicalFatigue, &m_MentalFatigue}) {
        pool->regeneration.UpdateTotal();
    }

    const float v = power(C, 0.7f);
    const int byPair[] = {kFireResistance, kColdResistance, kPoisonResistance, kRadiationResistance};
    for (int k = 0; k < 4; ++k) {
        SetDerivedBase(m_aResistances[byPair[k]].fBase, v * f(14 + k) * 0.1f + b(14 + k), 14 + k);
    }
    SetDerivedBase(m_aResistances[kParasitismResistance].fBase, power(C * W, 0.3f) * f(18) * 0.1f + b(18),
                   18);
    const float s = std::sqrt(S);
    const int protections[] = {kStabProtection, kSlashProtection, kHackProtection, kThumpProtection};
    for (int k = 0; k < 4; ++k) {
        SetDerivedBase(m_aResistances[protections[k]].fBase, s * f(20 + k) * 0.1f + b(20 + k), 20 + k);
    }
    for (int i = 0; i < kResistances; ++i) {
        // No base is computed for the mental attack resistance, so its total is left alone;
        // ClearDerivedModifiers skips it in the same way.
        if (i != kMentalAttackResistance) {
            m_aResistances[i].UpdateTotalAndInverse();
        }
    }

    SetDerivedBase(m_Load.fBase, power(S + 15.0f, 0.65f) * f(6) * 4.0f + b(6), 6);
    m_Load.UpdateTotal();
    // Walking gets a fixed base, while running depends on dexterity: D = 20 gives ln 10 * 1.5,
    // about 3.45, before the race's coefficients.
    m_WalkSpeed.fSecond = 3.2f;
    if (D > 0.0f) {
        SetDerivedBase(m_RunSpeed.fSecond, std::log(D * 0.5f) * f(8) * 1.5f + b(8), 8);
    } else {
        NoteUnsound(8);
    }
    m_WalkSpeed.SumIntoFirst();
    m_RunSpeed.SumIntoFirst();

    const float r = std::sqrt(D);
    for (int k = 0; k < 4; ++k) {
        SetDerivedBase(m_aArmours[k].fBase, r * f(9 + k) + b(9 + k), 9 + k);
    }
    SetDerivedBase(m_aArmours[4].fBase, power((I + 30.0f) * W, 0.4f) * f(13) + b(13), 13);
    for (ArmourValue& armour : m_aArmours) {
        armour.UpdateTotal();
    }

    // Both values are divisors, hence the guard. With D = P = 20 the first two stats get 4 - 1 - 1
    // = 2 and the third gets 1.5 - 20 / 40 = 1.
    if (D > 0.0f && P > 0.0f) {
        const float dexPer = 4.0f - 20.0f / D - 20.0f / P;
        m_aDexPerStats[1].fBase = dexPer;
        m_aDexPerStats[0].fBase = dexPer;
        m_aDexPerStats[2].fBase = 1.5f - 20.0f / (P + D);
    } else {
        NoteUnsound(kDexPerValues);
    }
    for (StatValue& stat : m_aDexPerStats) {
        stat.UpdateTotal();
    }
}

// Zeroes bonuses only; the totals keep the old sums until UpdateDerivedStats or another update
// runs. Attribute and regeneration bonuses are not touched here.
void Model::ClearDerivedModifiers() {
    for (StatPool* pool : {&m_Health, &m_PhysicalFatigue, &m_MentalFatigue}) {
        pool->maximum.fBonus = 0.0f;
    }
    m_Load.fBonus = 0.0f;
    m_WalkSpeed.fThird = 0.0f;
    m_RunSpeed.fThird = 0.0f;
    for (ArmourValue& armour : m_aArmours) {
        armour.fBonus = 0.0f;
    }
    for (int i = 0; i < kResistances; ++i) {
        if (i != kMentalAttackResistance) {
            m_aResistances[i].fBonus = 0.0f;
        }
    }
    for (StatValue& stat : m_aDexPerStats) {
        stat.fBonus = 0.0f;
    }
    std::fill(std::begin(m_afArmourByPart), std::end(m_afArmourByPart), 0.0f);
}

void Model::ApplyThingEffects(const TimedEffect& effect) {
    for (int i = 0; i < 4; ++i) {
        RemoveEffectBonus(effect.m_aiKinds[i], effect.m_afAmounts[i]);
    }
}

// Takes an amount off the bonus of the value of an effect kind (1 to 34) and recomputes its total.
void Model::RemoveEffectBonus(int32_t kind, float amount) {
    // Kinds 8 to 15 in order: DEX-PER stats 2, 1 and 3, then psionic, leg and foot, arm and hand, torso
    // and head armour; 19 to 27: thump, hack, fire, cold, radiation, poison, parasitism, stab, slash.
    static constexpr int kDexPer[3] = {1, 0, 2};
    static constexpr int kArmourOfKind[5] = {4, 3, 2, 1, 0};
    static constexpr int kResistanceOfKind[9] = {
        kThumpProtection,  kHackProtection,       kFireResistance, kColdResistance, kRadiationResistance,
        kPoisonResistance, kParasitismResistance, kStabProtection, kSlashProtection};
    auto take = [amount](StatValue& value) {
        value.fBonus -= amount;
        value.UpdateTotal();
    };
    if (kind >= 1 && kind <= 7) {
        take(m_aAttributes[kind - 1]);
    } else if (kind >= 8 && kind <= 10) {
        take(m_aDexPerStats[kDexPer[kind - 8]]);
    } else if (kind >= 11 && kind <= 15) {
        take(m_aArmours[kArmourOfKind[kind - 11]]);
    } else if (kind == 16 || kind == 17) {
        StatSumFirst& speed = kind == 16 ? m_WalkSpeed : m_RunSpeed;
        speed.fThird -= amount;
        speed.SumIntoFirst();
    } else if (kind == 18) {
        take(m_Load);
    } else if (kind >= 19 && kind <= 27) {
        StatValueInverse& resistance = m_aResistances[kResistanceOfKind[kind - 19]];
        resistance.fBonus -= amount;
        resistance.UpdateTotalAndInverse();
    } else if (kind == 28 || kind == 29 || kind == 31) {
        // The fatigues are numbered differently in the two ranges: mental is 29 and physical 31
        // for the maximum, but physical is 33 and mental 34 for the regeneration. Kind 30 matches
        // no branch.
        StatPool& pool = kind == 28 ? m_Health : kind == 29 ? m_MentalFatigue : m_PhysicalFatigue;
        pool.maximum.fBonus -= amount;
        pool.UpdateMaximum();
    } else if (kind >= 32 && kind <= 34) {
        StatPool& pool = kind == 32 ? m_Health : kind == 33 ? m_PhysicalFatigue : m_MentalFatigue;
        pool.regeneration.fBonus -= amount;
        pool.UpdateMaximum();
    }
}

// Adds up the preset weights of worn, backpack, equipped and holder things. A thing may stand in
// more than one of these, so the set of addresses makes it count once.
int32_t Model::CarriedWeight() {
    std::unordered_set<const Thing*> counted;
    int32_t weight = 0;
    auto add = [&counted, &weight](const Thing* thing) {
        if (counted.insert(thing).second) {
            weight += thing->m_pPreset->m_uWeight;
        }
    };
    for (const ThingMap* map : {&m_Worn, &m_Backpack}) {
        for (const Thing* thing : *map) {
            add(thing);
        }
    }
    for (auto* node = m_CarriedEquipped.Head(); node != nullptr; node = node->next) {
        add(node->value);
    }
    if (m_pHolder != nullptr) {
        for (const Thing* thing : m_pHolder->m_Things) {
            add(thing);
        }
    }
    return weight;
}

void Model::UpdateLoad() {
    const float weight = static_cast<float>(CarriedWeight());
    const float maximum = m_Load.fTotal;
    if (weight <= maximum) {
        m_fSpeedFactor = 1.0f;
        return;
    }
    // Written as a negation so that a NaN maximum lands here too; dividing by it is avoided and
    // the speed factor keeps its last value.
    if (!(maximum > 0.0f)) {
        NoteUnsound(kLoadFactorValue);
    } else {
        // Each 1 percent of excess costs 2.5 percent of speed: maximum 100 and weight 120 give 1 -
        // 0.2 * 2.5 = 0.5. From 28 percent excess on, the floor of 0.3 holds.
        m_fSpeedFactor = std::max(0.3f, 1.0f - (weight - maximum) / maximum * 2.5f);
    }
    if (m_bOverloadTextArmed) {
        // Disarmed on first use so that the text does not come again with each call until the flag
        // is set elsewhere.
        m_bOverloadTextArmed = 0;
        chatAddText(kOverloadTexts[crtRand() & 7], 0, 0);
    }
}
