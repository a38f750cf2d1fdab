/*
 * Sorts a creature's health ratio and level difference into numbered classes, turns them into a
 * sentence and keeps the view in step with its target. DescribeStrength stores the target and its
 * classes and rewrites the description only after a change. Refresh, on its due calls, looks the
 * stored target up again and either describes it or hides the view. Both work on m_iTarget, where
 * -1 means none.
 */
#include "screens/TargetStatsView.h"

#include "engine/Log.h"
#include "logic/Model.h"
#include "net/CombatTexts.h"
#include "net/PlayerLogic.h"

// Indexed by the result of healthClass, so the order runs from full health down and has to agree
// with kHealthSteps.
const char* const kHealthTexts[kHealthClasses] = {
    "seems to be at full strength.",
    "appears to have been in a fight recently.",
    "looks slightly injured.",
    "is injured.",
    "looks wounded.",
    "seems badly injured.",
    "appears seriously injured.",
    "is in critical condition.",
    "looks crippled.",
    "is dying.",
};

const char* const kStrengthTexts[kStrengthClasses] = {
    "You don't stand a chance against it.",
    "This is going to be the fight of your life.",
    "This is going to be a tough one.",
    "It's much stronger than you.",
    "It's stronger than you.",
    "You are probably evenly-matched.",
    "With a bit of skill and luck, you should win.",
    "It's definitely a bit weaker than you.",
    "It's much weaker than you.",
    "It's no challenge at all.",
    "This will be a walk in the park.",
};

namespace {

// The lowest ratio of health classes 1 to 9.
constexpr float kHealthSteps[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.0f};

struct StrengthStep {
    float bound;
    bool inclusive;
};
// Classes 0 to 9: the level difference at most (inclusive) or below the bound; 10 beyond them all.
constexpr StrengthStep kStrengthSteps[] = {{-30.0f, true}, {-20.0f, true}, {-10.0f, true}, {-5.0f, true},
                                           {-0.5f, false}, {1.0f, false},  {2.0f, false},  {3.0f, false},
                                           {5.0f, false},  {10.0f, false}};

} // namespace

int healthClass(float current, float maximum) {
    // Written as a negation so that a NaN maximum is caught along with zero and negative ones.
    if (!(maximum > 0.0f)) {
        return 0;
    }
    const float ratio = current / maximum;
    logDebug("Health %.2f\n", static_cast<double>(ratio));
    if (ratio >= 1.0f) {
        return 0;
    }
    // The bounds fall, so the first one reached decides. 45 of 60 gives 0.75, which misses 0.9 and
    // 0.8 but reaches 0.7 at step 2, hence class 3, "is injured."
    for (int step = 0; step < static_cast<int>(std::size(kHealthSteps)); ++step) {
        if (ratio >= kHealthSteps[step]) {
            return step + 1;
        }
    }
    return 0;
}

int strengthClass(float playerLevel, float creatureLevel) {
    const float difference = playerLevel - creatureLevel;
    logDebug("Exp %.2f\n", static_cast<double>(difference));
    for (int step = 0; step < static_cast<int>(std::size(kStrengthSteps)); ++step) {
        const StrengthStep& s = kStrengthSteps[step];
        // The bounds rise, so the first match is the class. Level 10 against 15 gives -5, which
        // the inclusive bound puts in class 3; equal levels give 0, which is first below 1 and
        // lands in class 5.
        if (s.inclusive ? difference <= s.bound : difference < s.bound) {
            return step;
        }
    }
    return kStrengthClasses - 1;
}

std::string targetDescription(const char* name, int health, int strength) {
    std::string text = name && *name ? name : "Somebody";
    text += ' ';
    // A class out of range falls back to the first text instead of reading past the table.
    text += kHealthTexts[health >= 0 && health < kHealthClasses ? health : 0];
    text += ' ';
    text += kStrengthTexts[strength >= 0 && strength < kStrengthClasses ? strength : 0];
    if (text.size() > static_cast<size_t>(CSelView::kTextSize - 1)) {
        text.resize(CSelView::kTextSize - 1);
    }
    return text;
}

CTargetStatsView::CTargetStatsView(const char* name, const FRect& rect, IDirect3DDevice8* device,
                                   CinWnd* parent, CUIModule* owner)
    : CSelView(name, rect, device, parent, owner) {
    Setup("", "", true, "Deselect", true, "Trade");
}

void CTargetStatsView::DescribeStrength(Model* creature) {
    if (!creature) {
        return;
    }
    // Compared before the new id is stored. A different creature counts as a change even if its
    // name and classes are the same.
    bool changed = creature->m_iId != m_iTarget;
    m_iTarget = creature->m_iId;
    const int health = healthClass(creature->m_Health.fCurrent, creature->m_Health.Maximum());
    changed = changed || health != m_iHealthClass;
    m_iHealthClass = health;
    // Without a player the creature is compared with level 0.
    const float playerLevel = g_pPlayer ? g_pPlayer->m_Level.fTotal : 0.0f;
    const int strength = strengthClass(playerLevel, creature->m_Level.fTotal);
    changed = changed || strength != m_iStrengthClass;
    m_iStrengthClass = strength;
    // Zeroed so that the name is empty when no name source exists; the description then says
    // "Somebody".
    char name[CombatTexts::kNameBuffer] = {};
    if (g_pPlayerLogic && g_pPlayerLogic->Texts()) {
        g_pPlayerLogic->Texts()->GetName(creature->m_iId, name, sizeof(name), 0);
    }
    // No name is kept before the first description, so that one is written even if the name is
    // empty and nothing else changed.
    if (m_KeptName && *m_KeptName == name && !changed) {
        return;
    }
    m_KeptName = std::string(name);
    SetDescription(targetDescription(name, m_iHealthClass, m_iStrengthClass).c_str());
}

void CTargetStatsView::Refresh() {
    if (--m_iCountdown != 0) {
        return;
    }
    // Restarted before any of the returns below, so each outcome waits another 50 calls.
    m_iCountdown = kRefreshEvery;
    if (m_iTarget == -1) {
        Show(false, true, kNow);
        return;
    }
    Model* own = nullptr;
    CreatureMap* mobs = nullptr;
    Model* entry = g_pPlayerLogic && g_pPlayerLogic->GetMobs(&own, &mobs) ? mobs->Find(m_iTarget) : nullptr;
    // An id of 0 does not count as a target here, even if an entry is found for it.
    if (entry && entry->m_iId == m_iTarget && m_iTarget != 0 && entry->m_bAlive != 0) {
        if (!IsVisible()) {
            Show(true, true, kNow);
        }
        DescribeStrength(entry);
        return;
    }
    Show(false, true, kNow);
    // A target that is merely not found keeps its id, so the view comes back once it is found
    // again. A dead one is dropped for good, here with -1 and in the player's model with 0.
    if (entry && entry->m_bAlive == 0) {
        if (g_pPlayer) {
            g_pPlayer->m_iTargetId = 0;
        }
        m_iTarget = -1;
    }
}
