/*
 * Writes the skill and sub-skill files: a zeroed block filled by offset, to which a sub-skill adds
 * its two step lists. Both lists go through the same helper, and an empty one still writes its
 * zero count.
 */
#include "tools/gamedata/SkillFileWriter.h"

#include "engine/LittleEndian.h"
#include "tools/gamedata/RecordBytes.h"

namespace {

void appendSteps(std::vector<uint8_t>& out, const std::vector<SubSkillStep>& steps) {
    appendInt32(out, static_cast<int32_t>(steps.size()));
    for (const SubSkillStep& step : steps) {
        appendInt32(out, step.stepId);
    }
    // The thresholds form a second block after all the ids, in the same step order, so the two
    // loops cannot be merged.
    for (const SubSkillStep& step : steps) {
        for (int32_t threshold : step.thresholds) {
            appendInt32(out, threshold);
        }
    }
}

} // namespace

std::vector<uint8_t> countFileBytes(int32_t count) {
    std::vector<uint8_t> bytes;
    appendInt32(bytes, count);
    return bytes;
}

std::vector<uint8_t> subSkillFileBytes(const SubSkillFile& file) {
    std::vector<uint8_t> bytes(24);
    writeLeI32(bytes.data(), file.index);
    // The name may fill all 16 bytes up to the category at 20, leaving no terminator.
    putField(bytes.data() + 4, file.name, 16);
    bytes[20] = file.category;
    bytes[21] = file.kind;
    appendSteps(bytes, file.first);
    appendSteps(bytes, file.second);
    return bytes;
}

std::vector<uint8_t> skillFileBytes(const SkillFile& file) {
    std::vector<uint8_t> bytes(132);
    writeLeI32(bytes.data(), file.id);
    writeLeI32(bytes.data() + 4, file.ownerValue);
    putField(bytes.data() + 8, file.name, 16);
    bytes[24] = static_cast<uint8_t>(file.category);
    // The eight numbers cover 28 to 59; the bytes from 60 to 127 stay zero.
    for (int i = 0; i < 8; ++i) {
        writeLeI32(bytes.data() + 28 + 4 * i, file.subSkills[i]);
    }
    writeLeI32(bytes.data() + 128, file.stepIconValue);
    return bytes;
}

SubSkillStep stepForAllRaces(int32_t stepId, int32_t threshold) {
    SubSkillStep step{stepId, {}};
    for (int32_t& value : step.thresholds) {
        value = threshold;
    }
    return step;
}
