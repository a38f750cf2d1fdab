/*
 * Fills a preset from its archive entry. The fixed header is decoded at byte offsets from a
 * zero-filled copy, then one RecordReader walks the lists behind it, so the order of the reads is
 * the file format. Each list starts with a count that is checked before its records are read, and
 * a bad count ends the load with what is already stored. The effects are filled in three passes:
 * ids, values, then class masks. Step ids become ActionStep pointers during the load, so the steps
 * must exist before a preset is read.
 */
#include "logic/ThingPreset.h"

#include "engine/LittleEndian.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "logic/Action.h"
#include "logic/DataFiles.h"
#include "logic/DirectoryTable.h"
#include "logic/RecordReader.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Step ids resolved to steps; an id that names no step is left out with a log line.
ActionStep* resolveStep(int32_t id, const std::string& name) {
    ActionStep* step = findStep(id);
    if (step == nullptr) {
        logDebug("ThingPreset: \"%s\" names step %d, which does not exist; it is left out\n", name.c_str(),
                 id);
    }
    return step;
}

// A list count, checked against what remains for its records; false (reading ends) when it runs past
// the entry.
bool readCount(RecordReader& reader, size_t recordSize, int32_t& count, const std::string& name) {
    count = reader.I32();
    if (reader.Failed()) {
        return false;
    }
    // A negative count is refused before the cast, which would turn it into a huge unsigned
    // number. With 20 bytes left and records of 8 bytes, a count of 3 needs 24 and ends the
    // reading.
    if (count < 0 || !reader.CheckCount(static_cast<uint32_t>(count), recordSize)) {
        logDebug("ThingPreset: \"%s\" gives %d records of %zu bytes where %zu bytes remain\n", name.c_str(),
                 count, recordSize, reader.Remaining());
        count = 0;
        return false;
    }
    return true;
}

} // namespace

int ThingPreset::Load() {
    std::string name;
    std::unique_ptr<CMemFile> file(OpenNumberedEntry(kDirectoryKey, m_iId, kExtension, name));
    if (file) {
        LoadFrom(*file, name);
    }
    return 0;
}

void ThingPreset::ReadHeader(const uint8_t* h) {
    // The header's id replaces the one given to the constructor; ThingPresetCache::Get compares
    // the two after loading. An empty entry gives id 0.
    m_iId = readLeI32(h + 4);
    m_cOrder = static_cast<int8_t>(h[8]);
    m_iCategory = readLeI32(h + 12);
    // The 17th character keeps its initial zero, so a name that fills all 16 bytes is still
    // terminated.
    std::memcpy(m_szName, h + 16, 16);
    m_uByte32 = h[32];
    m_uSlotMask = readLeU16(h + 33);
    m_uArrivalFlags = h[35];
    m_uRepairFlags = h[36];
    m_uClassMask = h[37];
    m_uFixedFlags = h[38];
    m_uWeight = h[41];
    m_iRequiredLevel = readLeI32(h + 44);
    for (int i = 0; i < kAttributes; ++i) {
        // Records are 12 bytes apart with bytes 5 to 7 unread; the last one (i = 6) starts at 120
        // and ends at 132, where the armour begins.
        const uint8_t* record = h + 48 + 12 * i;
        m_aAttributes[i] = {readLeF32(record), record[4], readLeF32(record + 8)};
    }
    m_Armour = {readLeF32(h + 132), h[136], readLeF32(h + 140)};
    m_fAmount = readLeF32(h + 144);
    m_iOrderValue = readLeI32(h + 148);
    m_iUnnamed152 = readLeI32(h + 152);
    for (int k = 0; k < kExtras; ++k) {
        const uint8_t* record = h + 156 + 8 * k;
        m_aExtras[k] = {readLeF32(record), record[4], record[5]};
    }
    m_fDurability = readLeF32(h + 188);
    m_fWearFactor = readLeF32(h + 192);
    m_fUseCost = readLeF32(h + 196);
    std::memcpy(m_abUnnamed200, h + 200, sizeof(m_abUnnamed200));
    for (int i = 0; i < kArmourParts; ++i) {
        m_afArmourByPart[i] = readLeF32(h + 212 + 4 * i);
    }
    m_iInstanceCounter = readLeI32(h + 244);
    m_cSlot = static_cast<int8_t>(h[248]);
    m_cAltSlot = static_cast<int8_t>(h[249]);
    m_uIcon = readLeU16(h + 272);
    m_iKind = readLeI32(h + 276);
    m_fWeaponValue1 = readLeF32(h + 284);
    m_fWeaponValue2 = readLeF32(h + 288);
}

void ThingPreset::LoadFrom(CMemFile& file, const std::string& name) {
    // A header cut short keeps what it holds; the rest of it reads as zero.
    uint8_t header[kHeaderSize] = {};
    const size_t size = static_cast<size_t>(file.GetSize());
    if (size > 0) {
        std::memcpy(header, file.GetData(), std::min(size, static_cast<size_t>(kHeaderSize)));
    }
    ReadHeader(header);
    // The reader starts behind the header, or at the end of a shorter entry, where the first count
    // fails and the lists stay empty.
    RecordReader reader(file.GetData(), size, std::min(size, static_cast<size_t>(kHeaderSize)));
    int32_t count = 0;
    if (!readCount(reader, 8, count, name)) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Both words are read before the id is resolved, so an unknown step cannot shift the
        // records after it.
        const int32_t id = reader.I32();
        const int32_t parameter = reader.I32();
        if (ActionStep* step = resolveStep(id, name)) {
            m_GrantedSteps.push_back({step, parameter});
        }
    }
    if (!readCount(reader, 4, count, name)) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (ActionStep* step = resolveStep(reader.I32(), name)) {
            m_OnEquipSteps.push_back(step);
        }
    }
    int32_t effects = 0;
    if (!readCount(reader, 4, effects, name)) {
        return;
    }
    m_Effects.resize(static_cast<size_t>(effects), Effect{0, 0, {}});
    for (Effect& effect : m_Effects) {
        effect.iId = reader.I32();
    }
    // Effect i takes record i; an effect without its record keeps zero values.
    if (!readCount(reader, 16, count, name)) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t values[4];
        for (int32_t& value : values) {
            value = reader.I32();
        }
        // The value records have their own count. With 2 effects and 3 records the third is read,
        // to keep the cursor in step, and dropped.
        if (i < effects) {
            std::copy(values, values + 4, m_Effects[static_cast<size_t>(i)].aiValues);
        }
    }
    const int32_t length = reader.I32();
    if (length > 0) {
        // The length leaves out the terminator, hence the extra byte here and in the skip below. A
        // length of 0 has no terminator to skip.
        if (!reader.Has(static_cast<size_t>(length) + 1)) {
            logDebug("ThingPreset: \"%s\" gives a text of %d bytes where %zu remain\n", name.c_str(), length,
                     reader.Remaining());
            return;
        }
        m_Text.assign(reinterpret_cast<const char*>(reader.Cursor()), static_cast<size_t>(length));
        // Cuts the text at its first zero byte. The flag is set even when nothing is left, so
        // Text() then gives an empty string and not null.
        m_Text.resize(std::strlen(m_Text.c_str()));
        m_bHasText = true;
        reader.Skip(static_cast<size_t>(length) + 1);
    }
    reader.Skip(4);
    if (effects > 0) {
        if (!reader.CheckCount(static_cast<uint32_t>(effects), 4)) {
            return;
        }
        for (Effect& effect : m_Effects) {
            effect.iClassMask = reader.I32();
        }
    }
    const float price = reader.F32();
    // A price cut off by the end of the entry is not stored, and the field stays 0.
    if (!reader.Failed()) {
        m_fPrice = price;
    }
}
