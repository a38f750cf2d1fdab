#pragma once
// Action: one of the 512 actions, read from its ".akt" file in the "ActionsDirectory" directory of the
// game-logic archive: the action number, the animation and weight tables by creature type and attack
// type, and up to 16 steps. g_apActions holds them by number; a step is found by its step id.

#include "logic/ActionStep.h"

#include <cstdint>
#include <string>

class CMemFile;
class RecordReader;

class Action {
public:
    static constexpr int kHeaderSize = 1576;
    static constexpr int kTableTypes = 80; // creature types 0 to 79
    static constexpr int kAttackTypes = 8;
    static constexpr int kAnimationTable = 88;
    static constexpr int kWeightTable = 728;

    // Takes the next number of the counter, then loads its file.
    Action();
    ~Action();
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    // Reads "<ActionsDirectory><number>.akt": a missing file leaves the action without steps. Every
    // field is read within the entry; a file cut short keeps what was whole before the cut (log line).
    void Load();
    // Reads the action from a memory file holding an ".akt" file; name is used in the log lines.
    void LoadFrom(CMemFile& file, const std::string& name);

    // The table entries of a creature type (0 to 79) and an attack type (0 to 7); -1 outside them.
    int8_t AnimationAt(int32_t type, int attack) const { return TableAt(kAnimationTable, type, attack); }
    int8_t WeightAt(int32_t type, int attack) const { return TableAt(kWeightTable, type, attack); }
    ActionStep* StepAt(int index) const {
        return index >= 0 && index < kStepsPerAction ? m_apSteps[index] : nullptr;
    }

    // The number the counter gives the next action made; reset when the actions are deleted.
    static void ResetCounter() { s_iCounter = 0; }

    int32_t m_iId;
    uint8_t m_abHeader[kHeaderSize] = {};
    uint8_t m_uCategory = 0;
    ActionStep* m_apSteps[kStepsPerAction] = {};

private:
    void ReadText(RecordReader& reader, const std::string& name);
    int8_t TableAt(int offset, int32_t type, int attack) const;

    static int32_t s_iCounter;
};

extern Action* g_apActions[kActionCount];

// The step of a step id through g_apActions; null for an absent action or step, or an id outside 0 to
// 8191.
ActionStep* findStep(int32_t stepId);
