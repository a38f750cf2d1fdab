/*
 * Builds an action file in one byte vector: a zero-filled header patched at fixed offsets, then
 * the step slots and the optional text appended behind it.
 */
#include "tools/gamedata/ActionFileWriter.h"

#include "engine/LittleEndian.h"
#include "tools/gamedata/RecordBytes.h"

#include <cstring>

namespace {

// The offsets follow from the table sizes: 88 + 80 * 8 = 728, 728 + 640 + 16 = 1384, and 1384 + 12
// * 16 = 1576.
constexpr size_t kActionHeaderSize = 1576;
constexpr size_t kAnimationOffset = 88;
constexpr size_t kWeightOffset = 728;
constexpr size_t kNamesOffset = 1384;
constexpr size_t kStepRecordSize = 112;

void writeStep(uint8_t* record, const ActionFileStep& step) {
    writeLeI32(record, step.iconIndex);
    writeLeF32(record + 4, step.cooldown);
    writeLeF32(record + 8, step.physicalCost);
    writeLeF32(record + 12, step.mentalCost);
    // Offset 16 is the text pointer of the program's memory: zero in the file.
    for (int i = 0; i < 20; ++i) {
        writeLeF32(record + 20 + 4 * i, step.params[i]);
    }
    writeLeI32(record + 100, step.handlerIndex);
    writeLeI32(record + 104, step.stepId);
    // Offset 108, the owning action's pointer, stays zero too.
}

} // namespace

ActionFileStep& ActionFileStep::Param(int offset, float value) {
    // Offset 20 gives index 0 and 96 gives 19. The offset must be a multiple of four in that
    // range, as nothing checks it here.
    params[(offset - 20) / 4] = value;
    return *this;
}

ActionFile::ActionFile() {
    // A byte of 0xFF reads as -1 in an int8_t.
    std::memset(animation, 0xFF, sizeof(animation));
}

std::vector<uint8_t> actionFileBytes(const ActionFile& action) {
    std::vector<uint8_t> bytes(kActionHeaderSize);
    writeLeI32(bytes.data(), action.number);
    writeLeI32(bytes.data() + 4, action.stepCount);
    std::memcpy(bytes.data() + kAnimationOffset, action.animation, sizeof(action.animation));
    std::memcpy(bytes.data() + kWeightOffset, action.weight, sizeof(action.weight));
    for (int i = 0; i < 12; ++i) {
        putText(bytes.data() + kNamesOffset + 16 * i, "PPPPPPPPPPP", 16);
    }
    for (const std::optional<ActionFileStep>& step : action.steps) {
        // An absent step takes just this zero byte, so later slots have no fixed offset.
        bytes.push_back(step ? 1 : 0);
        if (step) {
            const size_t at = bytes.size();
            // The new bytes are zero, which writeStep relies on for the two pointer fields it
            // skips. The record's address is taken after resizing because growth may move the
            // buffer.
            bytes.resize(at + kStepRecordSize);
            writeStep(bytes.data() + at, *step);
        }
    }
    if (action.textStep >= 0) {
        bytes.push_back(static_cast<uint8_t>(action.textStep));
        appendInt32(bytes, static_cast<int32_t>(action.text.size()));
        bytes.insert(bytes.end(), action.text.begin(), action.text.end());
    }
    return bytes;
}
