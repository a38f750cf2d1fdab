/*
 * Builds an action from a file in memory: a fixed header, then 16 step slots, then an optional
 * text for one step. The constructor takes a number, Load turns it into a file name and LoadFrom
 * parses the contents, with readStep and ReadText for the parts. Steps copy their handler from the
 * handler table as they load, so that table must be filled before an action is made. findStep
 * leads from a step id back to the loaded step.
 */
#include "logic/Action.h"

#include "engine/LittleEndian.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "logic/ActionHandlers.h"
#include "logic/DataFiles.h"
#include "logic/DirectoryTable.h"
#include "logic/RecordReader.h"

#include <cstring>
#include <memory>
#include <string>

Action* g_apActions[kActionCount] = {};
int32_t Action::s_iCounter = 0;

namespace {

// Reads one 112-byte step record field by field into a new step of the action; the two pointer slots
// of the record are passed over. The caller has checked that the record is whole.
ActionStep* readStep(RecordReader& reader, Action* action) {
    auto* step = new ActionStep;
    step->m_iIconIndex = reader.I32();
    step->m_fCooldown = reader.F32();
    step->m_fPhysicalCost = reader.F32();
    step->m_fMentalCost = reader.F32();
    reader.Skip(4);
    for (float& param : step->m_afParams) {
        param = reader.F32();
    }
    step->m_iHandlerIndex = reader.I32();
    step->m_iStepId = reader.I32();
    reader.Skip(4);
    step->m_pAction = action;
    step->m_pfnHandler = actionHandlerAt(step->m_iHandlerIndex);
    if (step->m_iHandlerIndex < 0 || step->m_iHandlerIndex >= kActionCount) {
        logDebug("Action %d: step %d names handler %d outside the table and has no handler\n", action->m_iId,
                 step->m_iStepId, step->m_iHandlerIndex);
    }
    return step;
}

} // namespace

Action::Action() : m_iId(s_iCounter++) {
    Load();
}

Action::~Action() {
    for (ActionStep*& step : m_apSteps) {
        delete step;
        step = nullptr;
    }
}

int8_t Action::TableAt(int offset, int32_t type, int attack) const {
    if (type < 0 || type >= kTableTypes || attack < 0 || attack >= kAttackTypes) {
        return -1;
    }
    // Each creature type has a row of 8 attack types: type 2, attack 3 of the animation table is
    // byte 88 + 16 + 3 = 107, and the table's last entry, 88 + 632 + 7 = 727, lies just before the
    // weight table.
    return static_cast<int8_t>(m_abHeader[offset + type * kAttackTypes + attack]);
}

void Action::Load() {
    std::string name;
    if (g_pDirectoryTable != nullptr) {
        g_pDirectoryTable->GetPath("ActionsDirectory", name);
    }
    // The number is appended directly, so the directory path must already end in its separator;
    // action 12 reads "12.akt".
    name += std::to_string(m_iId) + ".akt";
    std::unique_ptr<CMemFile> file(OpenArchiveFile(name.c_str()));
    if (file) {
        LoadFrom(*file, name);
    }
}

void Action::LoadFrom(CMemFile& file, const std::string& name) {
    RecordReader reader(file.GetData(), static_cast<size_t>(file.GetSize()));
    if (!reader.Read(m_abHeader, kHeaderSize)) {
        // A header cut short keeps what it holds; the action has no steps.
        logDebug("Action %d: \"%s\" holds %d bytes, less than its header\n", m_iId, name.c_str(),
                 file.GetSize());
        if (file.GetSize() > 0) {
            std::memcpy(m_abHeader, file.GetData(), static_cast<size_t>(file.GetSize()));
        }
        // The number takes four whole bytes; with fewer, the counter's number stays.
        if (file.GetSize() >= 4) {
            m_iId = readLeI32(m_abHeader);
        }
        return;
    }
    m_iId = readLeI32(m_abHeader);
    for (int index = 0; index < kStepsPerAction && reader.Has(1); ++index) {
        // A byte before each slot tells whether a record follows. For any value but 1 the slot
        // stays null and the next byte belongs to the next slot.
        if (reader.U8() != 1) {
            continue;
        }
        if (!reader.Has(ActionStep::kRecordSize)) {
            logDebug("Action %d: \"%s\" ends inside the record of step %d\n", m_iId, name.c_str(), index);
            // Leaves without ReadText, as the remaining bytes belong to a step record.
            return;
        }
        m_apSteps[index] = readStep(reader, this);
    }
    if (reader.Remaining() > 0) {
        ReadText(reader, name);
    }
}

// The text record: int8 step index, int32 length n, n bytes. A length beyond the entry is refused
// before anything is allocated; a record naming an empty slot is ignored.
void Action::ReadText(RecordReader& reader, const std::string& name) {
    const int index = reader.I8();
    const int32_t length = reader.I32();
    if (reader.Failed()) {
        logDebug("Action %d: \"%s\" ends inside its text record\n", m_iId, name.c_str());
        return;
    }
    if (length < 0 || static_cast<size_t>(length) > reader.Remaining()) {
        logDebug("Action %d: \"%s\" gives a text of %d bytes where %zu remain\n", m_iId, name.c_str(), length,
                 reader.Remaining());
        return;
    }
    ActionStep* step = StepAt(index);
    if (step == nullptr) {
        logDebug("Action %d: \"%s\" gives a text to step %d, which it does not have\n", m_iId, name.c_str(),
                 index);
        return;
    }
    // The extra byte holds the terminating zero, which the length in the record does not count.
    step->m_pszText = new char[static_cast<size_t>(length) + 1];
    reader.Read(step->m_pszText, static_cast<size_t>(length));
    step->m_pszText[length] = 0;
}

ActionStep* findStep(int32_t stepId) {
    // The low four bits are the step and the rest the action: id 37 is action 2, step 5, and 8191
    // is action 511, step 15.
    if (stepId < 0 || (stepId >> 4) >= kActionCount) {
        return nullptr;
    }
    const Action* action = g_apActions[stepId >> 4];
    return action != nullptr ? action->StepAt(stepId & 15) : nullptr;
}
