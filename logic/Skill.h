#pragma once
// Skills and sub-skills: the definitions read once from the game-logic archive (".ssl" sub-skills in
// "SubSkillsDirectory", ".skl" skills in "SkillsDirectory", their counts in the "SubSkillsInfo" and
// "SkillsInfo" entries). A sub-skill lists steps with a level threshold per player race; a skill owns
// up to eight sub-skills. g_apSkills and g_apSubSkills hold them by index.

#include "logic/ValueList.h"

#include <cstdint>
#include <string>

class ActionStep;
class CMemFile;
class RecordReader;

class SubSkill {
public:
    static constexpr int kThresholdTypes = 16; // player races 0 to 15

    // A step list with, per player race, the level threshold of each step (the same order).
    struct StepList {
        ValueList<ActionStep*> steps;
        ValueList<int32_t> thresholds[kThresholdTypes];

        void Clear();
        // The threshold of step i for a player race; false for any other type.
        bool Threshold(int32_t type, int step, int32_t& threshold) const;
    };

    explicit SubSkill(int32_t index) : m_iIndex(index) {}

    // Reads "<SubSkillsDirectory><index + 1>.ssl"; a missing entry leaves the sub-skill empty. 1 when
    // the index is negative, the file's index differs or its counts run past the entry (the lists are
    // emptied then), else 0.
    int Load();
    int LoadFrom(CMemFile& file, const std::string& name);

    int32_t m_iIndex;
    char m_szName[17] = {};  // 16 bytes of the file and a terminator
    uint8_t m_uCategory = 0; // item category and kind of the things the sub-skill goes with
    uint8_t m_uKind = 0;
    StepList m_First;  // granted by the skill's level
    StepList m_Second; // granted by things and bonuses

private:
    bool ReadList(RecordReader& reader, StepList& list, const std::string& name);
};

class Skill {
public:
    static constexpr int kSubSkills = 8;
    static constexpr int kRecordSize = 132;

    explicit Skill(int32_t id) : m_iId(id) {}

    // Reads "<SkillsDirectory><id + 1>.skl"; a missing entry keeps the record as created. 1 when the
    // id is negative or the file is shorter than its record, else 0. The 16 object slots of the record
    // are never taken from the file.
    int Load();
    int LoadFrom(CMemFile& file, const std::string& name);

    int32_t m_iId;             // also the skill's icon index
    int32_t m_iOwnerValue = 0; // the attack-skills page picks a skill by it
    char m_szName[17] = {};    // 16 bytes of the file and a terminator
    int8_t m_cCategory = 0;    // 0, 1 or 2
    SubSkill* m_apSubSkills[kSubSkills] = {};
    int32_t m_iStepIconValue = 0; // passed along with each step icon of the skill
};

extern int32_t g_iSubSkillCount;
extern SubSkill** g_apSubSkills;
extern int32_t g_iSkillCount;
extern Skill** g_apSkills;

// Reads both counts, then every sub-skill and every skill in index order. 1 when a count entry is
// missing or a definition fails (the later entries stay null), else 0.
int LoadSkills();
// Deletes every definition and both tables.
void FreeSkills();
// The skill of an index; null outside the table or where none loaded.
Skill* skillAt(int32_t index);
