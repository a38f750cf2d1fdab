/*
 * Writes the header by fixed offset into a zeroed buffer, then appends the lists in file order.
 * Header bytes without a field stay zero because the buffer starts that way. The effects are
 * spread over three separate places: their ids, their value records and, near the end, their class
 * masks.
 */
#include "tools/gamedata/PresetFileWriter.h"

#include "engine/LittleEndian.h"
#include "tools/gamedata/RecordBytes.h"

namespace {

constexpr size_t kPresetHeaderSize = 292;

// Takes up 12 bytes, of which 5 to 7 are left untouched between the spread and the required value.
void writeAttribute(uint8_t* record, const PresetFile::Attribute& attribute) {
    writeLeF32(record, attribute.base);
    record[4] = attribute.spread;
    writeLeF32(record + 8, attribute.required);
}

void writeHeader(uint8_t* h, const PresetFile& p) {
    writeLeI32(h + 4, p.id);
    h[8] = static_cast<uint8_t>(p.order);
    writeLeI32(h + 12, p.category);
    // A name of 16 characters fills its field without a terminator; byte 32 is not written and
    // stays zero behind it.
    putField(h + 16, p.name, 16);
    // The mask is stored low byte first: 0x0102 puts 02 at 33 and 01 at 34.
    h[33] = static_cast<uint8_t>(p.slotMask);
    h[34] = static_cast<uint8_t>(p.slotMask >> 8);
    h[35] = p.arrivalFlags;
    h[36] = p.repairFlags;
    h[37] = p.classMask;
    h[38] = p.fixedFlags;
    h[41] = p.weight;
    writeLeI32(h + 44, p.requiredLevel);
    for (int i = 0; i < 7; ++i) {
        writeAttribute(h + 48 + 12 * i, p.attributes[i]);
    }
    writeAttribute(h + 132, p.armour);
    writeLeF32(h + 144, p.amount);
    writeLeI32(h + 148, p.orderValue);
    // Four steps of 8 bytes from 156 end at 188, where the durability begins.
    for (int k = 0; k < 4; ++k) {
        writeLeF32(h + 156 + 8 * k, p.extras[k].base);
        h[160 + 8 * k] = p.extras[k].spread;
        h[161 + 8 * k] = p.extras[k].attribute;
    }
    writeLeF32(h + 188, p.durability);
    writeLeF32(h + 192, p.wearFactor);
    writeLeF32(h + 196, p.useCost);
    for (int i = 0; i < 8; ++i) {
        writeLeF32(h + 212 + 4 * i, p.armourByPart[i]);
    }
    writeLeI32(h + 244, p.instanceCounter);
    h[248] = static_cast<uint8_t>(p.slot);
    h[249] = static_cast<uint8_t>(p.altSlot);
    h[272] = static_cast<uint8_t>(p.icon);
    h[273] = static_cast<uint8_t>(p.icon >> 8);
    writeLeI32(h + 276, p.kind);
    writeLeF32(h + 284, p.weaponValue1);
    writeLeF32(h + 288, p.weaponValue2);
}

} // namespace

std::vector<uint8_t> presetFileBytes(const PresetFile& preset) {
    std::vector<uint8_t> bytes(kPresetHeaderSize);
    writeHeader(bytes.data(), preset);
    appendInt32(bytes, static_cast<int32_t>(preset.grantedSteps.size()));
    for (const auto& [step, parameter] : preset.grantedSteps) {
        appendInt32(bytes, step);
        appendInt32(bytes, parameter);
    }
    appendInt32(bytes, static_cast<int32_t>(preset.onEquipSteps.size()));
    for (int32_t step : preset.onEquipSteps) {
        appendInt32(bytes, step);
    }
    appendInt32(bytes, static_cast<int32_t>(preset.effects.size()));
    for (const PresetFile::Effect& effect : preset.effects) {
        appendInt32(bytes, effect.id);
    }
    // Any negative number means one record per effect; otherwise the announced number is used,
    // even if it differs from the effects listed.
    const size_t records =
        preset.effectRecords < 0 ? preset.effects.size() : static_cast<size_t>(preset.effectRecords);
    appendInt32(bytes, static_cast<int32_t>(records));
    for (size_t i = 0; i < records; ++i) {
        // Records beyond the list are zeros: two effects with effectRecords 3 give a third record
        // of four zero values.
        const PresetFile::Effect effect =
            i < preset.effects.size() ? preset.effects[i] : PresetFile::Effect{};
        for (int32_t value : effect.values) {
            appendInt32(bytes, value);
        }
    }
    // The length leaves out the terminator: "ab" is written as 2 and three bytes, an empty text as
    // 0 and nothing more.
    appendInt32(bytes, static_cast<int32_t>(preset.text.size()));
    if (!preset.text.empty()) {
        bytes.insert(bytes.end(), preset.text.begin(), preset.text.end());
        bytes.push_back(0);
    }
    appendInt32(bytes, 0);
    // The masks carry no count of their own; there is one per listed effect, whatever
    // effectRecords says.
    for (const PresetFile::Effect& effect : preset.effects) {
        appendInt32(bytes, effect.classMask);
    }
    appendFloat(bytes, preset.price);
    return bytes;
}
