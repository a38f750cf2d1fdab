// Character development: experience into level and attribute rises, the level rule of construction,
// the derived stats against hand-computed values, the load factor with its overload texts, and the
// removal of a timed effect's bonuses.

#include "logic/ItemHolder.h"
#include "logic/Race.h"
#include "platform/sys/CrtRand.h"
#include "tests/logic/ItemFixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace {

using DevelopmentTest = ItemFixture;

// Every value the development rules write, by name.
std::vector<std::pair<std::string, float*>> developmentValues(Model& m) {
    // The pointers lead into m, so a caller can both read and write through them, but the list
    // must not outlive the model. The names are keys for the tests below: the effect table and the
    // list of kept values match on them, so renaming one here silently changes what those tests
    // check.
    std::vector<std::pair<std::string, float*>> values;
    const char* attributes[] = {"STR", "DEX", "CON", "PER", "INT", "WIL", "CHA"};
    for (int i = 0; i < Model::kAttributes; ++i) {
        values.push_back({attributes[i], &m.m_aAttributes[i].fBonus});
        // Only the attributes list their total beside the bonus. An effect on STR is therefore
        // expected to move two entries, "STR" and "STR total", while an effect on any other value
        // moves one.
        values.push_back({std::string(attributes[i]) + " total", &m.m_aAttributes[i].fTotal});
    }
    const char* pools[] = {"health", "physical", "mental"};
    StatPool* poolValues[] = {&m.m_Health, &m.m_PhysicalFatigue, &m.m_MentalFatigue};
    for (int i = 0; i < 3; ++i) {
        values.push_back({std::string(pools[i]) + " maximum", &poolValues[i]->maximum.fBonus});
        values.push_back({std::string(pools[i]) + " regeneration", &poolValues[i]->regeneration.fBonus});
    }
    values.push_back({"load", &m.m_Load.fBonus});
    // For the two speeds the bonus is the third field. The first field holds the resulting speed,
    // which the tests read separately.
    values.push_back({"walk", &m.m_WalkSpeed.fThird});
    values.push_back({"run", &m.m_RunSpeed.fThird});
    const char* armours[] = {"head", "torso", "arm", "leg", "psionic"};
    for (int i = 0; i < Model::kArmours; ++i) {
        values.push_back({armours[i], &m.m_aArmours[i].fBonus});
    }
    // The names stand in index order of m_aResistances, so their order has to follow the index
    // constants of Model. "mental attack" is the odd one: no effect kind names it, and
    // ClearDerivedModifiers leaves it alone.
    const char* resistances[] = {"fire",          "cold", "radiation", "poison", "parasitism",
                                 "mental attack", "stab", "slash",     "hack",   "thump"};
    for (int i = 0; i < Model::kResistances; ++i) {
        values.push_back({resistances[i], &m.m_aResistances[i].fBonus});
    }
    const char* dexPer[] = {"dexper 1", "dexper 2", "dexper 3"};
    for (int i = 0; i < 3; ++i) {
        values.push_back({dexPer[i], &m.m_aDexPerStats[i].fBonus});
    }
    return values;
}

// Pins the threshold from both sides. A pending gain of exactly 100 changes nothing, and 101 is
// booked in full: it is added to m_iExperienceCounted and to the first field of the level record,
// and taken off the second, which holds what is left to the next level.
TEST_F(DevelopmentTest, ExperienceWaitsForMoreThanAHundredPoints) {
    for (int i = 0; i < Model::kAttributes; ++i) {
        model->m_aAttributeExperience[i].weight.fBase = 10.0f;
    }
    model->UpdateDerivedStats();
    const int32_t left = model->m_aiLevelRecord[1];
    model->m_iExperienceTotal = 100;
    model->AddExperience();
    EXPECT_EQ(model->m_iExperienceCounted, 0);
    EXPECT_EQ(model->m_aiLevelRecord[1], left);
    model->m_iExperienceTotal = 101;
    model->AddExperience();
    EXPECT_EQ(model->m_iExperienceCounted, 101);
    EXPECT_EQ(model->m_aiLevelRecord[1], left - 101);
    EXPECT_EQ(model->m_aiLevelRecord[0], 101);
    // trunc(10^2.5 x 101 x 0.00001) = 0 for every attribute.
    EXPECT_EQ(model->m_aAttributeExperience[0].iGained, 0);
}

// With 5 left, a gain of 101 brings the level record to -96, which is below 0 and so raises the
// level from 10 to 11. The rise adds the cube of the new level, 1331, to the remainder instead of
// replacing it, so the overshoot counts towards the next level: -96 + 1331 = 1235.
TEST_F(DevelopmentTest, ALevelRiseWithItsTextAndEffect) {
    auto* effects = new FakeCompoundEffects(services.events, "compound effects");
    model->m_pCfxManager = effects;
    model->m_Level.fBase = 10.0f;
    model->m_aiLevelRecord[1] = 5;
    model->m_iExperienceTotal = 101;
    // Both logs are emptied so that the exact comparisons below see only what this one call
    // produces.
    services.events.clear();
    services.chat.clear();
    model->AddExperience();
    EXPECT_EQ(model->m_Level.fBase, 11.0f);
    EXPECT_EQ(model->m_Level.fTotal, 11.0f);
    EXPECT_EQ(model->m_aiLevelRecord[1], -96 + 11 * 11 * 11);
    EXPECT_EQ(services.events, EventList({"effect 5555"}));
    // The message arrives as three separate chat lines, lead text, number and line break, and all
    // three must carry the same style and value.
    ASSERT_EQ(services.chat.size(), 3u);
    EXPECT_EQ(services.chat[0].text, "You attained level. ");
    EXPECT_EQ(services.chat[1].text, "11");
    EXPECT_EQ(services.chat[2].text, "\n");
    for (const ChatLine& line : services.chat) {
        EXPECT_EQ(line.style, 2);
        EXPECT_EQ(line.value, 0);
    }
    // At most one level a call.
    model->m_iExperienceTotal = 101 + 50000;
    // The remainder goes from 1235 to 1235 - 50000 = -48765, and the cube of 12 brings it only to
    // -47037. It is still below 0, yet the level stops at 12, so the rest has to wait for later
    // calls.
    model->AddExperience();
    EXPECT_EQ(model->m_Level.fBase, 12.0f);
}

// An attribute's share is weight^2.5 x gain x 0.00001, cut to a whole number. For weight 10 and
// gain 1000 that is 316.2 x 0.01 = 3.16, so 3. For weight 20 and gain 5000 it is 1788.9 x 0.05 =
// 89.4, so 89. Weight 7.5 with gain 20000 gives 30.8 and shows that the fraction is dropped, not
// rounded.
TEST_F(DevelopmentTest, AttributeShareOfAGain) {
    const struct {
        float weight;
        int32_t gain;
        int32_t share;
    } cases[] = {{0.0f, 5000, 0}, {1.0f, 150, 0}, {10.0f, 1000, 3}, {20.0f, 5000, 89}, {7.5f, 20000, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weight);
        model->m_aAttributeExperience[3].weight.fBase = c.weight;
        model->m_aAttributeExperience[3].weight.UpdateTotal();
        model->m_aAttributeExperience[3].iGained = 0;
        // 1000 is more than the largest share, 89, so the attribute never rises here and the
        // subtraction can be checked on its own.
        model->m_aAttributeExperience[3].iLeft = 1000;
        // Marks all earlier experience as counted, so that exactly this row's gain is pending.
        // Every gain in the table is above 100 and therefore passes the threshold.
        model->m_iExperienceCounted = model->m_iExperienceTotal;
        model->m_iExperienceTotal += c.gain;
        model->AddExperience();
        EXPECT_EQ(model->m_aAttributeExperience[3].iGained, c.share);
        EXPECT_EQ(model->m_aAttributeExperience[3].iLeft, 1000 - c.share);
    }
}

// Raises one attribute per round. Weight 10 and a gain of 1000 give a share of 3, which takes a
// remainder of 0 to -3 and triggers the rise. The other attributes have weight 0 and 1000 left, so
// they stay put, and exactly one chat line is expected.
TEST_F(DevelopmentTest, EachAttributeRisesWithItsText) {
    const char* texts[] = {
        "You feel that the whole time spent on physical training wasn't in vain.\nYou grow STRONGER.\n",
        "You realizes than your moves are faster, and reactions quicker.\nYou have become more DEXTROUS.\n",
        "Watching your body reactions you suddenly realize that your health is much better than "
        "before.\nYour CONDITION gets better.\n",
        "Your sight is sharper and you feel that nothing can escape your attention.\nYou PERCEPTION "
        "raises.\n",
        "What was once beyond your comprehension seems easier now.\nYou have become more INTELLIGENT.\n",
        "Nothing can push you out of your way now.\nYour WILL strenghten.\n",
        "Your feel more attractive and convincing.\nThe aura of your CHARISMA is stronger.\n",
    };
    for (int i = 0; i < Model::kAttributes; ++i) {
        SCOPED_TRACE(i);
        // Keeps the level itself from rising, since its three chat lines would break the count of
        // one below. It is set again in each round because every gain is also taken off this
        // remainder.
        model->m_aiLevelRecord[1] = 1000000;
        for (int j = 0; j < Model::kAttributes; ++j) {
            model->m_aAttributeExperience[j].weight.fBase = j == i ? 10.0f : 0.0f;
            model->m_aAttributeExperience[j].weight.UpdateTotal();
            model->m_aAttributeExperience[j].iLeft = j == i ? 0 : 1000;
        }
        const float base = model->m_aAttributes[i].fBase;
        services.chat.clear();
        model->m_iExperienceCounted = model->m_iExperienceTotal;
        model->m_iExperienceTotal += 1000;
        model->AddExperience();
        EXPECT_EQ(model->m_aAttributes[i].fBase, base + 1.0f);
        // As with the level, the cube of the new value is added to the overshoot. For a base of 10
        // this is -3 + 11 x 11 x 11 = 1328.
        EXPECT_EQ(model->m_aAttributeExperience[i].iLeft,
                  -3 + static_cast<int32_t>(std::pow(static_cast<double>(base + 1.0f), 3.0)));
        ASSERT_EQ(services.chat.size(), 1u);
        EXPECT_EQ(services.chat[0].text, texts[i]);
        EXPECT_EQ(services.chat[0].style, 2);
    }
}

// A new creature stands at level 10 with every attribute at 10, and each remainder is 1000, the
// cube of 10. That is what a rise to 10 leaves when nothing was left before it.
TEST_F(DevelopmentTest, ConstructionRaisesEveryValueOnce) {
    ProbeCreature creature(world.get(), demo::kRaceHirudon, 7, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(creature.m_Level.fBase, 10.0f);
    EXPECT_EQ(creature.m_aiLevelRecord[1], 1000);
    for (int i = 0; i < Model::kAttributes; ++i) {
        EXPECT_EQ(creature.m_aAttributes[i].fBase, 10.0f);
        EXPECT_EQ(creature.m_aAttributeExperience[i].iLeft, 1000);
    }
    // 0 left is enough here (AddExperience needs below 0); a positive value is not.
    creature.m_aiLevelRecord[1] = 0;
    // The two attributes sit on either side of the limit: 0 left rises to 11, 1 left stays at 10.
    // The level, also at 0, rises to 11 and gets 0 + 1331 as its new remainder.
    creature.m_aAttributeExperience[2].iLeft = 0;
    creature.m_aAttributeExperience[4].iLeft = 1;
    creature.ApplyAttributeLevels();
    EXPECT_EQ(creature.m_Level.fBase, 11.0f);
    EXPECT_EQ(creature.m_aAttributes[2].fBase, 11.0f);
    EXPECT_EQ(creature.m_aAttributes[4].fBase, 10.0f);
    EXPECT_EQ(creature.m_aiLevelRecord[1], 1331);
}

// The derived stats in double precision from the Part's formulas.
struct Expected {
    // Slash, hack and mental attack have no field, so the formula test says nothing about them.
    double health, physical, mental, healthRegeneration, physicalRegeneration, mentalRegeneration;
    double fire, cold, poison, radiation, parasitism, stab, thump, load, run, head, psionic, dexPer1, dexPer3;
};

// The input array holds the level first and then the seven attributes in the model's order. The
// last entry, CHA, enters none of the formulas.
Expected expectedStats(const float (&v)[8], const Race& race) {
    const double L = v[0], S = v[1], D = v[2], C = v[3], P = v[4], I = v[5], W = v[6];
    // Each coefficient pair is an offset, added at the end, and a factor, which scales the
    // computed term. For two of the regenerations the offset lies inside the bracket and is scaled
    // as well: health by 0.035 and physical by 0.5, while mental adds it unscaled.
    auto b = [&race](int j) { return static_cast<double>(race.m_afCoefficients[j][0]); };
    auto f = [&race](int j) { return static_cast<double>(race.m_afCoefficients[j][1]); };
    const double h = std::pow((S + 30) * C, 0.3);
    const double u = std::pow((2 * C + I + 30) * W, 0.3);
    const double vc = std::pow(C, 0.7);
    Expected e{};
    e.health = std::pow(L * L + 15 * C * C, 0.35) * f(2) * 6 + b(2);
    e.physical = std::pow(5 * C + S, 0.7) * f(0) * 4 + b(0);
    e.mental = std::pow(5 * (I + W) + C, 0.7) * f(1) * 1.5 + b(1);
    e.healthRegeneration = (h * f(5) + b(5)) * 0.035;
    e.physicalRegeneration = (h * f(3) * 0.2 + b(3)) * 0.5;
    e.mentalRegeneration = u * f(4) * 0.1 + b(4);
    e.fire = vc * f(14) * 0.1 + b(14);
    e.cold = vc * f(15) * 0.1 + b(15);
    e.poison = vc * f(16) * 0.1 + b(16);
    e.radiation = vc * f(17) * 0.1 + b(17);
    e.parasitism = std::pow(C * W, 0.3) * f(18) * 0.1 + b(18);
    e.stab = std::sqrt(S) * f(20) * 0.1 + b(20);
    e.thump = std::sqrt(S) * f(23) * 0.1 + b(23);
    e.load = std::pow(S + 15, 0.65) * f(6) * 4 + b(6);
    // The logarithm and the divisions by D and P further down need positive attributes.
    // UnsoundInputKeepsThePreviousValues covers zero and negative ones.
    e.run = std::log(D * 0.5) * f(8) * 1.5 + b(8);
    e.head = std::sqrt(D) * f(9) + b(9);
    e.psionic = std::pow((I + 30) * W, 0.4) * f(13) + b(13);
    // The result may be negative. With D = 9 and P = 11 it is 4 - 2.222 - 1.818 = -0.04, while
    // dexPer3 for the same values is 1.5 - 20 / 20 = 0.5.
    e.dexPer1 = 4 - 20 / D - 20 / P;
    e.dexPer3 = 1.5 - 20 / (P + D);
    return e;
}

// Compares the model's single precision results with the double precision ones for a low and a
// high set of attributes, using a race whose coefficients are made up here.
TEST_F(DevelopmentTest, DerivedStatsFollowTheFormulas) {
    Race race;
    for (int j = 0; j < Race::kCoefficientPairs; ++j) {
        // Offsets repeat every 5 pairs and factors every 7, so no two of the pairs 0 to 23 used by
        // the formulas are alike, and a mixed-up index shows as a wrong value. Pair 2 is 1.0 and
        // 0.95, for example, and pair 20 is 0.5 and 1.35.
        race.m_afCoefficients[j][0] = 0.5f + 0.25f * static_cast<float>(j % 5);
        race.m_afCoefficients[j][1] = 0.75f + 0.1f * static_cast<float>(j % 7);
    }
    // The race is a local object, so the model may point to it only until the end of this test;
    // the pointer is cleared on the last line. Only EXPECT checks stand in between, as an ASSERT
    // would return early and skip that.
    model->m_pRace = &race;
    const float sets[][8] = {{10, 12, 9, 14, 11, 8, 13, 7}, {25, 30, 22, 35, 18, 24, 27, 15}};
    for (const auto& set : sets) {
        SCOPED_TRACE(set[0]);
        model->m_Level.fBase = set[0];
        for (int i = 0; i < Model::kAttributes; ++i) {
            model->m_aAttributes[i].fBase = set[1 + i];
        }
        // One pool starts far above any maximum and one far below, to show both sides of the
        // clamping checked at the end of the loop.
        model->m_Health.fCurrent = 1e6f;
        model->m_PhysicalFatigue.fCurrent = 1.0f;
        model->UpdateDerivedStats();
        const Expected e = expectedStats(set, race);
        // The pool maxima are compared by their base, most other rows by their total. Walking
        // speed is 3.2 for both sets, so it depends on neither attributes nor coefficients, and
        // dexper 1 and 2 share one formula.
        const struct {
            const char* name;
            float actual;
            double expected;
        } rows[] = {
            {"health", model->m_Health.maximum.fBase, e.health},
            {"physical", model->m_PhysicalFatigue.maximum.fBase, e.physical},
            {"mental", model->m_MentalFatigue.maximum.fBase, e.mental},
            {"health regeneration", model->m_Health.regeneration.fTotal, e.healthRegeneration},
            {"physical regeneration", model->m_PhysicalFatigue.regeneration.fTotal, e.physicalRegeneration},
            {"mental regeneration", model->m_MentalFatigue.regeneration.fTotal, e.mentalRegeneration},
            {"fire", model->m_aResistances[Model::kFireResistance].fTotal, e.fire},
            {"cold", model->m_aResistances[Model::kColdResistance].fTotal, e.cold},
            {"poison", model->m_aResistances[Model::kPoisonResistance].fTotal, e.poison},
            {"radiation", model->m_aResistances[Model::kRadiationResistance].fTotal, e.radiation},
            {"parasitism", model->m_aResistances[Model::kParasitismResistance].fTotal, e.parasitism},
            {"stab", model->m_aResistances[Model::kStabProtection].fTotal, e.stab},
            {"thump", model->m_aResistances[Model::kThumpProtection].fTotal, e.thump},
            {"fire inverse", model->m_aResistances[Model::kFireResistance].fInverse, 1.0 / e.fire},
            {"load", model->m_Load.fTotal, e.load},
            {"walk", model->m_WalkSpeed.fFirst, 3.2},
            {"run", model->m_RunSpeed.fFirst, e.run},
            {"head", model->m_aArmours[0].fTotal, e.head},
            {"psionic", model->m_aArmours[4].fTotal, e.psionic},
            {"dexper 1", model->m_aDexPerStats[0].fTotal, e.dexPer1},
            {"dexper 2", model->m_aDexPerStats[1].fTotal, e.dexPer1},
            {"dexper 3", model->m_aDexPerStats[2].fTotal, e.dexPer3},
        };
        for (const auto& row : rows) {
            // The tolerance is relative for large values but never below 1e-5, because a purely
            // relative one would be far too strict for results near 0 such as -0.04.
            EXPECT_NEAR(row.actual, row.expected, 1e-5 * std::max(1.0, std::fabs(row.expected))) << row.name;
        }
        // No pool ends above its maximum; one below it stays.
        EXPECT_EQ(model->m_Health.fCurrent, model->m_Health.Maximum());
        EXPECT_EQ(model->m_PhysicalFatigue.fCurrent, 1.0f);
    }
    model->m_pRace = nullptr;
}

// Dexterity 0 makes the logarithm and the division infinite, and -3 makes the logarithm and the
// square root undefined. The affected values must keep their last sound result, since an infinity
// or a NaN would spread into every total built on them.
TEST_F(DevelopmentTest, UnsoundInputKeepsThePreviousValues) {
    model->UpdateDerivedStats();
    // Taken after a first update with sound attributes. Both rounds compare against these same
    // values, so the second also shows that the first left nothing behind.
    const float run = model->m_RunSpeed.fSecond;
    const float dexPer = model->m_aDexPerStats[0].fBase;
    for (float dex : {0.0f, -3.0f}) {
        model->m_aAttributes[1].fBase = dex;
        model->m_aAttributes[3].fBase = 0.0f;
        model->UpdateDerivedStats();
        EXPECT_EQ(model->m_RunSpeed.fSecond, run);
        EXPECT_EQ(model->m_aDexPerStats[0].fBase, dexPer);
        for (auto& [name, value] : developmentValues(*model)) {
            EXPECT_TRUE(std::isfinite(*value)) << name;
        }
        // The list from developmentValues holds mostly bonuses, so the computed totals that depend
        // on the attributes are checked here as well.
        for (float value :
             {model->m_RunSpeed.fFirst, model->m_aArmours[0].fTotal, model->m_aDexPerStats[2].fTotal,
              model->m_Health.Maximum(), model->m_Load.fTotal}) {
            EXPECT_TRUE(std::isfinite(value));
        }
    }
    // A maximum load of 0 keeps the speed factor.
    model->m_Load.fBase = 0.0f;
    model->m_Load.UpdateTotal();
    model->m_fSpeedFactor = 0.75f;
    // A carried weight of 3 against a limit of 0 would make a plain ratio infinite.
    Give(Preset(30), 1)->m_pPreset->m_uWeight = 3;
    model->UpdateLoad();
    EXPECT_EQ(model->m_fSpeedFactor, 0.75f);
}

// Carried weight is the sum of backpack, worn things and holder, here the row's weight + 2 + 3
// against a limit of 25. The factor is 1.0 up to and including the limit, 0.5 at 30 and 0.3 at 32,
// and it is still 0.3 at 45. The last row drops to 5 and shows that the factor recovers fully.
TEST_F(DevelopmentTest, LoadFactorFromTheCarriedWeight) {
    ThingPreset& heavy = Preset(30);
    Give(heavy, 1);
    ThingPreset& ring = Preset(31);
    ring.m_uWeight = 2;
    ASSERT_EQ(PlaceFromBackpack(Give(ring, 2)), 0);
    model->m_Load.fBase = 25.0f;
    model->m_Load.UpdateTotal();
    ASSERT_NE(model->m_pHolder, nullptr);
    ThingPreset& held = Preset(32);
    held.m_uWeight = 3;
    model->m_pHolder->m_Things.Insert(new Thing(held, 3));
    const struct {
        uint8_t heavyWeight; // beside 2 worn and 3 in the holder
        float factor;
    } cases[] = {{20, 1.0f}, {25, 0.5f}, {27, 0.3f}, {40, 0.3f}, {0, 1.0f}};
    for (const auto& c : cases) {
        // Changing the preset is enough, because a thing takes its weight from its preset and
        // UpdateLoad sums the weights anew.
        heavy.m_uWeight = c.heavyWeight;
        model->UpdateLoad();
        EXPECT_EQ(model->CarriedWeight(), c.heavyWeight + 5);
        EXPECT_FLOAT_EQ(model->m_fSpeedFactor, c.factor) << static_cast<int>(c.heavyWeight);
    }
}

TEST_F(DevelopmentTest, OneOverloadTextPerCycle) {
    const char* texts[] = {
        "You are overloaded.\n",
        "You're way overloaded.\n",
        "That equipment is too much for you to carry.\n",
        "That weight is killing you.\n",
        "You're too weak for all this weight.\n",
        "This is way too much to carry.\n",
        "Your muscles tremble under terrible weight.\n",
        "You tendons are about to break under weight.\n",
    };
    model->m_Load.fBase = 10.0f;
    model->m_Load.UpdateTotal();
    ThingPreset& heavy = Preset(30);
    heavy.m_uWeight = 30;
    Thing* thing = Give(heavy, 1);
    // Draws the two random numbers ahead of time and then seeds again, so that the model gets the
    // same two. The lowest three bits choose one of the eight texts. The unarmed update and the
    // repeated ones must draw nothing, or the second text would no longer match.
    crtSrand(77);
    const int first = crtRand() & 7;
    const int second = crtRand() & 7;
    crtSrand(77);
    services.chat.clear();
    model->UpdateLoad(); // not armed: no text
    model->m_bOverloadTextArmed = 1;
    // The first of these five updates prints a text and disarms the flag, so the other four stay
    // silent although the weight is still 30 against a limit of 10.
    for (int frame = 0; frame < 5; ++frame) {
        model->UpdateLoad();
    }
    model->m_bOverloadTextArmed = 1;
    model->UpdateLoad();
    ASSERT_EQ(services.chat.size(), 2u);
    EXPECT_EQ(services.chat[0].text, texts[first]);
    EXPECT_EQ(services.chat[1].text, texts[second]);
    EXPECT_EQ(services.chat[0].style, 0);
    // Not overloaded: the armed text waits.
    eraseThing(model->m_Backpack, thing);
    model->ReleaseThing(thing);
    model->m_bOverloadTextArmed = 1;
    model->UpdateLoad();
    EXPECT_EQ(services.chat.size(), 2u);
    EXPECT_EQ(model->m_bOverloadTextArmed, 1);
}

TEST_F(DevelopmentTest, TimedEffectsTakeOffTheirKindsBonus) {
    // The value each effect kind names; kinds 0, 30 and 35 name none.
    const std::map<int, std::string> kinds = {
        {1, "STR"},
        {2, "DEX"},
        {3, "CON"},
        {4, "PER"},
        {5, "INT"},
        {6, "WIL"},
        {7, "CHA"},
        {8, "dexper 2"},
        {9, "dexper 1"},
        {10, "dexper 3"},
        {11, "psionic"},
        {12, "leg"},
        {13, "arm"},
        {14, "torso"},
        {15, "head"},
        {16, "walk"},
        {17, "run"},
        {18, "load"},
        {19, "thump"},
        {20, "hack"},
        {21, "fire"},
        {22, "cold"},
        {23, "radiation"},
        {24, "poison"},
        {25, "parasitism"},
        {26, "stab"},
        {27, "slash"},
        {28, "health maximum"},
        {29, "mental maximum"},
        {31, "physical maximum"},
        {32, "health regeneration"},
        {33, "physical regeneration"},
        {34, "mental regeneration"},
    };
    // The range runs one past each end of the table, so -1 and 36 show that an unknown kind
    // changes nothing.
    for (int kind = -1; kind <= 36; ++kind) {
        SCOPED_TRACE(kind);
        std::map<std::string, float> before;
        for (auto& [name, value] : developmentValues(*model)) {
            before[name] = *value;
        }
        // An effect has four slots, each a kind with its amount. Only the first is filled here;
        // the others have kind 0, which names no value.
        TimedEffect effect{7, 0.0f, {kind, 0, 0, 0}, {1.5f, 0.0f, 0.0f, 0.0f}, 1.0f};
        model->ApplyThingEffects(effect);
        for (auto& [name, value] : developmentValues(*model)) {
            const auto found = kinds.find(kind);
            const bool named =
                found != kinds.end() && (found->second == name || found->second + " total" == name);
            // Every listed value is compared, not just the named one, so a kind that touches a
            // second value fails too.
            EXPECT_EQ(*value, named ? before[name] - 1.5f : before[name]) << name;
        }
        // Undo for the next row.
        TimedEffect undo{7, 0.0f, {kind, 0, 0, 0}, {-1.5f, 0.0f, 0.0f, 0.0f}, 1.0f};
        // Applying an effect subtracts its amount, so a negative amount adds the 1.5 back.
        model->ApplyThingEffects(undo);
    }
    // Totals follow: the speeds through their third field, the resistances with their inverse, the
    // pools with their maximum.
    const float fireTotal = model->m_aResistances[Model::kFireResistance].fTotal;
    const float walk = model->m_WalkSpeed.fFirst;
    const float health = model->m_Health.Maximum();
    // All four slots are used in one call: fire loses 1.0, walking 0.5 and maximum health 2.0.
    // Kind 30 names no value, so its 9.0 must not show up anywhere.
    model->ApplyThingEffects(TimedEffect{7, 0.0f, {21, 16, 28, 30}, {1.0f, 0.5f, 2.0f, 9.0f}, 1.0f});
    EXPECT_FLOAT_EQ(model->m_aResistances[Model::kFireResistance].fTotal, fireTotal - 1.0f);
    EXPECT_FLOAT_EQ(model->m_aResistances[Model::kFireResistance].fInverse, 1.0f / (fireTotal - 1.0f));
    EXPECT_FLOAT_EQ(model->m_WalkSpeed.fFirst, walk - 0.5f);
    EXPECT_FLOAT_EQ(model->m_Health.Maximum(), health - 2.0f);
}

// The bonus of 2 is entered by hand because inserting an effect into the list does not add it;
// only the removal is under test. The effect ends at game time 5.0: at 4.0 the total still
// includes the bonus, at 5.5 the bonus is gone and the list is empty.
TEST_F(DevelopmentTest, ExpiringTimedEffectsLoseTheirBonus) {
    const float strength = model->m_aAttributes[0].fTotal;
    model->m_aAttributes[0].fBonus = 2.0f;
    model->m_aAttributes[0].UpdateTotal();
    model->m_TimedEffects.Insert(new TimedEffect{7, 5.0f, {1, 0, 0, 0}, {2.0f, 0.0f, 0.0f, 0.0f}, 1.0f});
    world->m_dGameTime = 4.0;
    model->UpdateMotion(0.05f);
    EXPECT_EQ(model->m_aAttributes[0].fTotal, strength + 2.0f);
    world->m_dGameTime = 5.5;
    model->UpdateMotion(0.05f);
    EXPECT_EQ(model->m_aAttributes[0].fTotal, strength);
    EXPECT_EQ(model->m_TimedEffects.Count(), 0);
    // The two steps of 0.05 add up, whether or not an effect expired during them.
    EXPECT_FLOAT_EQ(model->m_fDevelopmentTime, 0.1f);
}

// Every value starts at 3, so a cleared one (0) and a kept one (3) can be told apart. Pool maxima,
// load, speeds, armour, dexper values and all resistances but one are cleared.
TEST_F(DevelopmentTest, ClearingTheDerivedModifiers) {
    for (auto& [name, value] : developmentValues(*model)) {
        *value = 3.0f;
    }
    model->m_afArmourByPart[5] = 4.0f;
    model->ClearDerivedModifiers();
    const std::set<std::string> attributes = {"STR", "DEX", "CON", "PER", "INT", "WIL", "CHA"};
    for (auto& [name, value] : developmentValues(*model)) {
        // Kept are the attributes with their totals, the three regenerations and the mental attack
        // resistance. The name tests depend on the spelling used in developmentValues.
        const bool kept = name == "mental attack" || name.find("regeneration") != std::string::npos ||
                          attributes.count(name) != 0 || name.find(" total") != std::string::npos;
        EXPECT_EQ(*value, kept ? 3.0f : 0.0f) << name;
    }
    EXPECT_EQ(model->m_afArmourByPart[5], 0.0f);
}

} // namespace
