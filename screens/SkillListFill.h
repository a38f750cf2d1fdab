#pragma once
// Filling the two icon lists of the skills lists from the local player's model: the skills of one
// category, and the attack steps of one skill that the player owns, highest level first. A skill's icon
// is the icon record of its id; it carries the skill's owner value and its category. A step's icon is
// its own icon record; it carries the step id and the skill's category.

#include <cstdint>
#include <string>
#include <vector>

class ActionStep;
class CListView;
class Model;
class Skill;

// One owned step of a skill with its level threshold for the player's type; the key sorts the list:
// threshold x 10000 + icon index (64 bits, so that no threshold overflows it).
struct StepSortEntry {
    ActionStep* step = nullptr;
    int32_t threshold = 0;
    int64_t key = 0;
};

// A name as the lists show it: a leading '@' dropped, the first letter in upper case; empty for none.
std::string skillListText(const char* name);

// The player's skills whose category byte is `category`, in the stored order (the first stored skill,
// the basic one every model has, left out).
std::vector<const Skill*> skillsOfCategory(const Model& player, int category);
// The steps of both lists of every sub-skill of the skill that the player owns, largest key first.
std::vector<StepSortEntry> ownedSkillSteps(const Model& player, const Skill& skill);
// The player's skill of that id, or null.
const Skill* playerSkill(const Model& player, int32_t skillId);
// The entries in the places a shown list gives them: the steps of `shown` (step ids, in the order
// shown) that are still there keep that order, the others follow in their own order.
std::vector<StepSortEntry> keepShownPlaces(std::vector<StepSortEntry> entries,
                                           const std::vector<int32_t>& shown);

// The list cleared and filled with the skills of the category, its page kept.
void fillSkillList(CListView* list, const Model& player, int category);
// The list cleared and filled with the owned steps of the player's skill of that id (nothing for an id
// no skill of the player has), its page kept; with `shown`, the steps it lists keep their places
// (keepShownPlaces). The step ids in the order listed.
std::vector<int32_t> fillStepList(CListView* list, const Model& player, int32_t skillId,
                                  const std::vector<int32_t>* shown = nullptr);
// Every icon and page gone; nothing without a list.
void clearList(CListView* list);
