#pragma once
// ModelSkill: a creature's hold of one skill, with its level and points. Granting creates the model's
// action instances of the steps the level (or a thing) allows; revoking removes them again.

#include <cstdint>

class ActionInstance;
class ActionStep;
class Model;
class Skill;
class SubSkill;

class ModelSkill {
public:
    ModelSkill(Skill* skill, Model* model);

    // The first-list steps of every sub-skill that the level allows: every step for a creature type
    // outside 0 to 15 or a model whose local flag is clear, else those whose threshold for its type is
    // at most the level. With notify 1 each new instance also goes to the model's newly granted steps.
    void GrantLevelSteps(int notify);
    // Removes and deletes the model's instance of every first-list (second-list) step of every
    // sub-skill, whichever skill granted it.
    void RevokeLevelSteps();
    void RevokeBonusSteps();
    // The same, removing every instance of those steps however often they were granted.
    void ClearLevelSteps();
    void ClearBonusSteps();
    // The second-list steps of the sub-skill in slot row: kind 2 every step; otherwise for a player
    // race those whose threshold is at most the level, for another type every step; kind 1 also notes
    // them as newly granted.
    void GrantRow(int row, int kind);
    // Every second-list step of every sub-skill.
    void GrantBonusSteps();
    // The second-list steps that the level allows in the sub-skills of that item category and kind (for
    // a type without thresholds, every such step).
    void GrantForThing(int category, int kind);
    // Adds skill points: one level per call when the points left run out ((level + 9) cubed for the
    // next); returns the model's experience total after the points are added to it.
    int32_t AddPoints(int32_t points);
    // Level and points left from the skill points alone.
    void LevelFromPoints();
    // The (item category, item kind) that sub-skill slot 0 to 7 governs; false for an empty slot.
    bool GovernedKind(int slot, uint8_t& category, uint8_t& kind) const;

    int32_t m_iSkillId;
    float m_fLevel = 1.0f;
    int32_t m_iPointsLeft = 1000;
    int32_t m_iPoints = 0;
    Model* m_pModel;
    Skill* m_pSkill;

private:
    template <class Visit> void ForEachSubSkill(Visit visit) const;
    void Grant(ActionStep* step, SubSkill* subSkill, bool notify);
    // One instance of the step, or every instance of it.
    void Revoke(ActionStep* step, bool every = false);
    // Whether step i of a list is allowed by the level for the model's type; true without thresholds.
    bool LevelAllows(const SubSkill* subSkill, bool second, int step) const;
};
