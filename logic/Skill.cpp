/*
 * Loads the skill definitions into two global tables and turns their links into pointers.
 * LoadSkills reads both counts, makes the tables and fills the sub-skills first, because
 * Skill::LoadFrom looks its sub-skill indices up in g_apSubSkills. Each Load opens the entry
 * numbered one above its index and passes it to LoadFrom, which reads it through a RecordReader.
 * The sub-skill table owns the sub-skills and a skill only points to them, so no skill pointer may
 * be used after FreeSkills.
 */
#include "logic/Skill.h"

#include "engine/Log.h"
#include "engine/MemFile.h"
#include "logic/Action.h"
#include "logic/DataFiles.h"
#include "logic/DirectoryTable.h"
#include "logic/RecordReader.h"

#include <memory>
#include <vector>

int32_t g_iSubSkillCount = 0;
SubSkill** g_apSubSkills = nullptr;
int32_t g_iSkillCount = 0;
Skill** g_apSkills = nullptr;

namespace {

// More definitions than this are not read: a count is data, and each definition costs memory.
constexpr int32_t kMaxDefinitions = 4096;
// 64 bytes: one 32-bit threshold for each of the 16 types.
constexpr size_t kThresholdRow = 4 * SubSkill::kThresholdTypes;

// Reads "<directory of the key><number><extension>" with the definition's LoadFrom; a missing entry is
// no failure (0).
template <class Definition>
int loadEntry(Definition& definition, const char* directoryKey, int32_t number, const char* extension) {
    std::string name;
    std::unique_ptr<CMemFile> file(OpenNumberedEntry(directoryKey, number, extension, name));
    return file ? definition.LoadFrom(*file, name) : 0;
}

template <class T> T** newTable(int32_t count) {
    // The braces set every entry to null, so a table that loading left half filled can still be
    // indexed and deleted.
    return new T* [static_cast<size_t>(count)] {};
}

} // namespace

void SubSkill::StepList::Clear() {
    steps.Clear();
    for (ValueList<int32_t>& list : thresholds) {
        list.Clear();
    }
}

bool SubSkill::StepList::Threshold(int32_t type, int step, int32_t& threshold) const {
    if (type < 0 || type >= kThresholdTypes || step < 0 || step >= thresholds[type].Count()) {
        return false;
    }
    threshold = thresholds[type][step];
    return true;
}

int SubSkill::Load() {
    return m_iIndex < 0 ? 1 : loadEntry(*this, "SubSkillsDirectory", m_iIndex + 1, ".ssl");
}

int SubSkill::LoadFrom(CMemFile& file, const std::string& name) {
    // The read below overwrites m_iIndex, so the index given at creation is kept for the
    // comparison.
    const int32_t expected = m_iIndex;
    RecordReader reader(file.GetData(), static_cast<size_t>(file.GetSize()));
    m_iIndex = reader.I32();
    // The 17th byte stays 0 and ends a name that fills all 16.
    reader.Read(m_szName, 16);
    m_uCategory = reader.U8();
    m_uKind = reader.U8();
    reader.Skip(2);
    const bool read = ReadList(reader, m_First, name) && ReadList(reader, m_Second, name);
    if (!read || reader.Failed()) {
        logDebug("SubSkill: \"%s\" ends before its lists do\n", name.c_str());
    }
    if (!read || reader.Failed() || m_iIndex != expected) {
        // The first list may be complete when the second fails; both are emptied so that no
        // half-read sub-skill remains.
        m_First.Clear();
        m_Second.Clear();
        return 1;
    }
    return 0;
}

// A count, the step ids, and when the count is above 0 a row of 16 thresholds per step. A step id that
// names no step is left out together with its row.
bool SubSkill::ReadList(RecordReader& reader, StepList& list, const std::string& name) {
    const int32_t count = reader.I32();
    // A step takes 4 + 64 = 68 bytes, so a count of 2 needs 136. Testing this before the vector is
    // made keeps a wrong count from allocating memory, and means the reads below cannot run out.
    if (reader.Failed() || count < 0 || !reader.CheckCount(static_cast<uint32_t>(count), 4 + kThresholdRow)) {
        return false;
    }
    // Keeps a null for each unknown id, so that the threshold rows, which follow after all the
    // ids, still match their steps.
    std::vector<ActionStep*> steps(static_cast<size_t>(count));
    for (ActionStep*& step : steps) {
        const int32_t id = reader.I32();
        step = findStep(id);
        if (step == nullptr) {
            logDebug("SubSkill: \"%s\" names step %d, which does not exist; it is left out\n", name.c_str(),
                     id);
        } else {
            list.steps.PushFront(step);
        }
    }
    for (const ActionStep* step : steps) {
        for (ValueList<int32_t>& thresholds : list.thresholds) {
            const int32_t threshold = reader.I32();
            if (step != nullptr) {
                // PushFront as for the steps, so that both lists have the same order and Threshold
                // finds a step's value under the step's own position.
                thresholds.PushFront(threshold);
            }
        }
    }
    return true;
}

int Skill::Load() {
    return m_iId < 0 ? 1 : loadEntry(*this, "SkillsDirectory", m_iId + 1, ".skl");
}

int Skill::LoadFrom(CMemFile& file, const std::string& name) {
    RecordReader reader(file.GetData(), static_cast<size_t>(file.GetSize()));
    // One test covers the whole record: 4 + 4 + 16 + 1 + 3 + 32 + 64 + 4 + 4 = 132 bytes.
    if (!reader.Has(kRecordSize)) {
        logDebug("Skill: \"%s\" holds %d bytes, less than a skill record\n", name.c_str(), file.GetSize());
        return 1;
    }
    m_iId = reader.I32();
    m_iOwnerValue = reader.I32();
    reader.Read(m_szName, 16);
    m_cCategory = reader.I8();
    reader.Skip(3);
    for (SubSkill*& subSkill : m_apSubSkills) {
        const int32_t index = reader.I32();
        subSkill = index >= 0 && index < g_iSubSkillCount ? g_apSubSkills[index] : nullptr;
    }
    // The 16 object slots and the word after them are not taken from the file.
    reader.Skip(64 + 4);
    m_iStepIconValue = reader.I32();
    return 0;
}

int LoadSkills() {
    FreeSkills();
    int32_t subSkills = 0;
    int32_t skills = 0;
    if (!ReadCountEntry("SubSkillsInfo", kMaxDefinitions, subSkills) ||
        !ReadCountEntry("SkillsInfo", kMaxDefinitions, skills)) {
        return 1;
    }
    g_iSubSkillCount = subSkills;
    g_apSubSkills = newTable<SubSkill>(subSkills);
    g_iSkillCount = skills;
    g_apSkills = newTable<Skill>(skills);
    for (int32_t index = 0; index < subSkills; ++index) {
        auto* subSkill = new SubSkill(index);
        // Entered in the table before it loads, so that FreeSkills also deletes a definition that
        // failed.
        g_apSubSkills[index] = subSkill;
        if (subSkill->Load() != 0) {
            logDebug("Skills: sub-skill %d did not load; the later ones are not read\n", index);
            return 1;
        }
    }
    for (int32_t index = 0; index < skills; ++index) {
        auto* skill = new Skill(index);
        g_apSkills[index] = skill;
        if (skill->Load() != 0) {
            logDebug("Skills: skill %d did not load; the later ones are not read\n", index);
            return 1;
        }
    }
    return 0;
}

void FreeSkills() {
    for (int32_t i = 0; i < g_iSkillCount && g_apSkills != nullptr; ++i) {
        delete g_apSkills[i];
    }
    for (int32_t i = 0; i < g_iSubSkillCount && g_apSubSkills != nullptr; ++i) {
        delete g_apSubSkills[i];
    }
    delete[] g_apSkills;
    delete[] g_apSubSkills;
    // With null tables and zero counts skillAt returns null and a second FreeSkills does nothing.
    g_apSkills = nullptr;
    g_apSubSkills = nullptr;
    g_iSkillCount = 0;
    g_iSubSkillCount = 0;
}

Skill* skillAt(int32_t index) {
    return index >= 0 && index < g_iSkillCount ? g_apSkills[index] : nullptr;
}
