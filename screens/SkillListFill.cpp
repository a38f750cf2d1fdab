/*
 * Turns the player's model into the icons of two list views. A fill notes the current page, clears
 * the list, collects skills or steps from the model, adds one icon for each and then goes back to
 * the noted page. Steps are sorted by descending key and, when the caller passes the ids shown
 * before, sorted a second time to put those back in their places. The ids one step fill returns
 * are in the form the next one takes, so the caller holds the state between fills and nothing is
 * kept here.
 */
#include "screens/SkillListFill.h"

#include "logic/ActionInstance.h"
#include "logic/ActionStep.h"
#include "logic/Model.h"
#include "logic/ModelSkill.h"
#include "logic/Skill.h"
#include "ui/ListView.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

// Leaves room for the icon index below the threshold: threshold 12 with icon 345 gives 120345,
// above threshold 11 with icon 9999 at 119999. The threshold decides the order only while icon
// indices stay within 0 to 9999.
constexpr int64_t kThresholdWeight = 10000;

// The id is compared again after Find, so an instance that belongs to another step does not count
// as owned.
bool ownsStep(const Model& player, int32_t stepId) {
    const ActionInstance* instance = const_cast<Model&>(player).m_Steps.Find(stepId);
    return instance && instance->m_iStepId == stepId;
}

void appendOwnedSteps(const Model& player, const SubSkill::StepList& list, std::vector<StepSortEntry>* out) {
    int index = 0;
    for (ActionStep* step : list.steps) {
        int32_t threshold = 0;
        // The index advances for null and unowned steps too, so that each step gets the threshold
        // of its own position in the list.
        list.Threshold(player.m_iType, index++, threshold);
        if (step && ownsStep(player, step->m_iStepId)) {
            out->push_back(StepSortEntry{step, threshold, threshold * kThresholdWeight + step->m_iIconIndex});
        }
    }
}

// Where a filling ends: the page the list showed before, when it had one and still has pages.
void restorePage(CListView* list, int page) {
    if (page != -1 && list->GetCurrentPage() != -1) {
        list->SetPage(page);
    }
}

} // namespace

std::string skillListText(const char* name) {
    std::string text = name ? name : "";
    // The '@' goes first so that the letter behind it is the one raised: "@fire ball" becomes
    // "Fire ball". A lone "@" leaves nothing, hence the second check for empty.
    if (!text.empty() && text.front() == '@') {
        text.erase(0, 1);
    }
    if (!text.empty()) {
        // toupper is undefined for negative values other than EOF, which a plain char above 127
        // can be, so the character goes through unsigned char.
        text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    }
    return text;
}

std::vector<const Skill*> skillsOfCategory(const Model& player, int category) {
    std::vector<const Skill*> skills;
    const auto* node = player.m_Skills.Head();
    for (node = node ? node->next : nullptr; node; node = node->next) {
        const Skill* skill = node->value ? node->value->m_pSkill : nullptr;
        if (skill && skill->m_cCategory == category) {
            skills.push_back(skill);
        }
    }
    return skills;
}

const Skill* playerSkill(const Model& player, int32_t skillId) {
    // Starts at the head, unlike skillsOfCategory, so the first stored skill can be found by its
    // id.
    for (const auto* node = player.m_Skills.Head(); node; node = node->next) {
        const Skill* skill = node->value ? node->value->m_pSkill : nullptr;
        if (skill && skill->m_iId == skillId) {
            return skill;
        }
    }
    return nullptr;
}

std::vector<StepSortEntry> ownedSkillSteps(const Model& player, const Skill& skill) {
    std::vector<StepSortEntry> entries;
    for (const SubSkill* subSkill : skill.m_apSubSkills) {
        if (subSkill) {
            appendOwnedSteps(player, subSkill->m_First, &entries);
            appendOwnedSteps(player, subSkill->m_Second, &entries);
        }
    }
    // Steps with equal keys stay in sub-skill order, those of m_First before those of m_Second. A
    // step owned through several lists has an entry for each.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const StepSortEntry& a, const StepSortEntry& b) { return a.key > b.key; });
    return entries;
}

std::vector<StepSortEntry> keepShownPlaces(std::vector<StepSortEntry> entries,
                                           const std::vector<int32_t>& shown) {
    // A step that is not in shown gets the place shown.size(), behind the others, and the stable
    // sort leaves such steps in the order they came. With shown {7, 3}, the entries 3, 9, 7 become
    // 7, 3, 9.
    const auto place = [&shown](const StepSortEntry& entry) {
        const auto found = std::find(shown.begin(), shown.end(), entry.step->m_iStepId);
        return found == shown.end() ? shown.size() : static_cast<size_t>(found - shown.begin());
    };
    std::stable_sort(
        entries.begin(), entries.end(),
        [&place](const StepSortEntry& a, const StepSortEntry& b) { return place(a) < place(b); });
    return entries;
}

void clearList(CListView* list) {
    if (list) {
        list->Clear();
    }
}

void fillSkillList(CListView* list, const Model& player, int category) {
    if (!list) {
        return;
    }
    // Read before Clear, which takes the pages away.
    const int page = list->GetCurrentPage();
    list->Clear();
    for (const Skill* skill : skillsOfCategory(player, category)) {
        list->AddItemIcon(skill->m_iId, "", skillListText(skill->m_szName).c_str(), skill->m_iOwnerValue,
                          category);
    }
    restorePage(list, page);
}

std::vector<int32_t> fillStepList(CListView* list, const Model& player, int32_t skillId,
                                  const std::vector<int32_t>* shown) {
    std::vector<int32_t> listed;
    if (!list) {
        return listed;
    }
    const int page = list->GetCurrentPage();
    list->Clear();
    const Skill* skill = playerSkill(player, skillId);
    // The list is already cleared here, so an unknown id leaves it empty instead of showing the
    // former skill's steps.
    if (!skill) {
        return listed;
    }
    std::vector<StepSortEntry> entries = ownedSkillSteps(player, *skill);
    if (shown) {
        entries = keepShownPlaces(std::move(entries), *shown);
    }
    for (const StepSortEntry& entry : entries) {
        list->AddItemIcon(entry.step->m_iIconIndex, "", skillListText(entry.step->m_pszText).c_str(),
                          entry.step->m_iStepId, skill->m_cCategory);
        listed.push_back(entry.step->m_iStepId);
    }
    restorePage(list, page);
    return listed;
}
