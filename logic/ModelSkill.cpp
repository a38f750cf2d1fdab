/*
 * Turns the step lists of a skill's sub-skills into action instances on the model, takes them away
 * again, and counts skill points into levels. Granting and revoking all pass through Grant and
 * Revoke, which change the model's step collection, while ForEachSubSkill supplies the walk over
 * the filled slots. AddPoints and LevelFromPoints change only numbers: after a new level the
 * caller has to revoke and grant again for the steps to follow it.
 */
#include "logic/ModelSkill.h"

#include "logic/ActionInstance.h"
#include "logic/ActionStep.h"
#include "logic/Model.h"
#include "logic/Skill.h"

#include <algorithm>
#include <cstdint>

// A null skill is allowed and gives id 0 and no sub-skills to walk. The model is used without a
// test, so it must be set before steps are granted or points added.
ModelSkill::ModelSkill(Skill* skill, Model* model)
    : m_iSkillId(skill != nullptr ? skill->m_iId : 0), m_pModel(model), m_pSkill(skill) {}

// Does not look for an instance already there, so granting twice leaves two. The new-steps list
// holds a second pointer to the instance that m_Steps received.
void ModelSkill::Grant(ActionStep* step, SubSkill* subSkill, bool notify) {
    auto* instance = new ActionInstance(m_pModel, step, this, subSkill);
    m_pModel->m_Steps.Insert(instance);
    if (notify) {
        m_pModel->m_NewSteps.push_back({instance, 0.0});
    }
}

void ModelSkill::Revoke(ActionStep* step, bool every) {
    // The removal runs before the flag is looked at: once without it, and with it until no
    // instance of the step is left.
    while (m_pModel->RemoveStepInstance(step->m_iStepId) && every) {
    }
}

bool ModelSkill::LevelAllows(const SubSkill* subSkill, bool second, int step) const {
    const SubSkill::StepList& list = second ? subSkill->m_Second : subSkill->m_First;
    int32_t threshold = 0;
    if (!list.Threshold(m_pModel->m_iType, step, threshold)) {
        return true;
    }
    // A threshold equal to the level is enough: level 3 allows 3 but not 4.
    return static_cast<float>(threshold) <= m_fLevel;
}

template <class Visit> void ModelSkill::ForEachSubSkill(Visit visit) const {
    if (m_pSkill == nullptr) {
        return;
    }
    for (SubSkill* subSkill : m_pSkill->m_apSubSkills) {
        if (subSkill != nullptr) {
            visit(*subSkill);
        }
    }
}

void ModelSkill::GrantLevelSteps(int notify) {
    ForEachSubSkill([this, notify](SubSkill& subSkill) {
        const ValueList<ActionStep*>& steps = subSkill.m_First.steps;
        for (int i = 0; i < steps.Count(); ++i) {
            if (!m_pModel->m_bLocal || LevelAllows(&subSkill, false, i)) {
                // First-list instances carry no sub-skill; the second-list grants below pass
                // theirs on.
                Grant(steps[i], nullptr, notify == 1);
            }
        }
    });
}

void ModelSkill::RevokeLevelSteps() {
    ForEachSubSkill([this](SubSkill& subSkill) {
        for (ActionStep* step : subSkill.m_First.steps) {
            // Takes one instance per listed step, the counterpart of one GrantLevelSteps call.
            // Steps granted more often need ClearLevelSteps.
            Revoke(step);
        }
    });
}

void ModelSkill::RevokeBonusSteps() {
    ForEachSubSkill([this](SubSkill& subSkill) {
        for (ActionStep* step : subSkill.m_Second.steps) {
            Revoke(step);
        }
    });
}

void ModelSkill::ClearLevelSteps() {
    ForEachSubSkill([this](SubSkill& subSkill) {
        for (ActionStep* step : subSkill.m_First.steps) {
            Revoke(step, true);
        }
    });
}

void ModelSkill::ClearBonusSteps() {
    ForEachSubSkill([this](SubSkill& subSkill) {
        for (ActionStep* step : subSkill.m_Second.steps) {
            Revoke(step, true);
        }
    });
}

void ModelSkill::GrantRow(int row, int kind) {
    if (m_pSkill == nullptr || row < 0 || row >= Skill::kSubSkills ||
        m_pSkill->m_apSubSkills[row] == nullptr) {
        return;
    }
    SubSkill* subSkill = m_pSkill->m_apSubSkills[row];
    const ValueList<ActionStep*>& steps = subSkill->m_Second.steps;
    for (int i = 0; i < steps.Count(); ++i) {
        if (kind == 2 || LevelAllows(subSkill, true, i)) {
            Grant(steps[i], subSkill, kind == 1);
        }
    }
}

void ModelSkill::GrantBonusSteps() {
    ForEachSubSkill([this](SubSkill& subSkill) {
        for (ActionStep* step : subSkill.m_Second.steps) {
            Grant(step, &subSkill, false);
        }
    });
}

void ModelSkill::GrantForThing(int category, int kind) {
    ForEachSubSkill([this, category, kind](SubSkill& subSkill) {
        // This return leaves only the visit of this sub-skill; the walk goes on with the next
        // slot.
        if (subSkill.m_uCategory != category || subSkill.m_uKind != kind) {
            return;
        }
        const ValueList<ActionStep*>& steps = subSkill.m_Second.steps;
        for (int i = 0; i < steps.Count(); ++i) {
            if (LevelAllows(&subSkill, true, i)) {
                Grant(steps[i], &subSkill, false);
            }
        }
    });
}

namespace {

// Worked out in 64 bits because cubes from 1291 up no longer fit an int32.
int64_t cubed(int64_t value) {
    return value * value * value;
}

// Points kept inside the int32 range whatever the server's numbers were.
int32_t clampedPoints(int64_t points) {
    return static_cast<int32_t>(std::clamp<int64_t>(points, INT32_MIN, INT32_MAX));
}

} // namespace

int32_t ModelSkill::AddPoints(int32_t points) {
    int64_t left = static_cast<int64_t>(m_iPointsLeft) - points;
    m_iPoints = clampedPoints(static_cast<int64_t>(m_iPoints) + points);
    // With 100 points left at level 1, adding 150 gives -50, then level 2 and -50 + 11 cubed
    // (1331) = 1281 left. If the result is still not positive, the next level waits for the next
    // call.
    if (left <= 0) {
        m_fLevel += 1.0f;
        left += cubed(static_cast<int64_t>(m_fLevel) + 9);
    }
    m_iPointsLeft = clampedPoints(left);
    m_pModel->m_iExperienceTotal = clampedPoints(static_cast<int64_t>(m_pModel->m_iExperienceTotal) + points);
    return m_pModel->m_iExperienceTotal;
}

void ModelSkill::LevelFromPoints() {
    int64_t level = 1;
    int64_t left = 1000 - static_cast<int64_t>(m_iPoints);
    // Unlike AddPoints this goes through as many levels as the points pay for: 2500 points start
    // at -1500, reach -169 at level 2 and end at level 3 with 1559 left.
    while (left <= 0) {
        left += cubed(level + 10);
        ++level;
    }
    m_iPointsLeft = clampedPoints(left);
    m_fLevel = static_cast<float>(level);
}

// The two outputs keep their old values when the result is false.
bool ModelSkill::GovernedKind(int slot, uint8_t& category, uint8_t& kind) const {
    if (m_pSkill == nullptr || slot < 0 || slot >= Skill::kSubSkills ||
        m_pSkill->m_apSubSkills[slot] == nullptr) {
        return false;
    }
    category = m_pSkill->m_apSubSkills[slot]->m_uCategory;
    kind = m_pSkill->m_apSubSkills[slot]->m_uKind;
    return true;
}
