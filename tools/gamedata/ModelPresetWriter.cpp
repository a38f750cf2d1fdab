/*
 * Fills a zeroed block of fixed size by offset, then appends the variable parts, each behind its
 * own count. Offsets that are not written stay zero. The order of the appended parts is the
 * format, as nothing but the counts separates them.
 */
#include "tools/gamedata/ModelPresetWriter.h"

#include "tools/gamedata/RecordBytes.h"

std::vector<uint8_t> modelPresetFileBytes(const ModelPresetFile& preset) {
    std::vector<uint8_t> bytes(368 + 8);
    uint8_t* head = bytes.data();
    writeLeI32(head, preset.id);
    putText(head + 40, preset.name, 32);
    std::memcpy(head + 72, preset.shares, sizeof(preset.shares));
    writeLeI32(head + 88, preset.value88);
    writeLeF32(head + 108, preset.level);
    writeLeI32(head + 112, preset.levelFactor);
    writeLeI32(head + 116, preset.raceIndex);
    for (int k = 0; k < 25; ++k) {
        writeLeF32(head + 120 + 8 * k, preset.pairs[k].value);
        writeLeI32(head + 124 + 8 * k, preset.pairs[k].factor);
    }
    // Appending can reallocate the vector, so head must not be used from here on.
    appendInt32(bytes, static_cast<int32_t>(preset.firstRecords.size()));
    for (const ModelPresetFile::FirstRecord& record : preset.firstRecords) {
        appendFloat(bytes, record.value);
        appendInt32(bytes, record.factor);
        appendInt32(bytes, static_cast<int32_t>(record.word));
    }
    appendInt32(bytes, static_cast<int32_t>(preset.textures.size()));
    for (const std::vector<int32_t>& record : preset.textures) {
        for (size_t i = 0; i < 4; ++i) {
            // A short record is filled up with zeros and a long one cut: {5, 6} is written as 5,
            // 6, 0, 0.
            appendInt32(bytes, i < record.size() ? record[i] : 0);
        }
    }
    appendInt32(bytes, static_cast<int32_t>(preset.thirdRecords.size()));
    for (const std::vector<uint8_t>& record : preset.thirdRecords) {
        for (size_t i = 0; i < 12; ++i) {
            // The last two of the twelve bytes are zero whatever the record holds.
            bytes.push_back(i < 10 && i < record.size() ? record[i] : 0);
        }
    }
    appendInt32(bytes, static_cast<int32_t>(preset.description.size()));
    bytes.insert(bytes.end(), preset.description.begin(), preset.description.end());
    appendInt32(bytes, static_cast<int32_t>(preset.values.size()));
    for (int32_t value : preset.values) {
        appendInt32(bytes, value);
    }
    return bytes;
}
