/*
 * Builds the count file and the record table from one list, so the number announced and the
 * records written agree. Tables are allocated zeroed at full size and only known fields are filled
 * in, which leaves every other byte zero. Textures and icons share one helper and differ in record
 * size alone.
 */
#include "tools/gamedata/IndexFileWriter.h"

#include "tools/gamedata/RecordBytes.h"

#include <cstring>

namespace {

constexpr size_t kMeshRecord = 580;
constexpr size_t kMeshHeadOffset = 120;
constexpr size_t kMeshTablesOffset = 388;
constexpr size_t kTextureRecord = 300;
constexpr size_t kIconRecord = 304;

std::vector<uint8_t> countFile(size_t count) {
    std::vector<uint8_t> bytes(4);
    writeLeI32(bytes.data(), static_cast<int32_t>(count));
    return bytes;
}

IndexFilePair namedRecords(const std::vector<std::string>& names, size_t recordSize) {
    IndexFilePair files{countFile(names.size()), std::vector<uint8_t>(names.size() * recordSize)};
    for (size_t i = 0; i < names.size(); ++i) {
        uint8_t* record = files.index.data() + i * recordSize;
        writeLeI32(record, static_cast<int32_t>(i + 1));
        // The field is the record less its four number bytes, so a texture name keeps at most 295
        // characters plus the zero.
        putText(record + 4, names[i], recordSize - 4);
    }
    return files;
}

} // namespace

IndexFilePair meshIndexFiles(const std::vector<MeshIndexEntry>& entries) {
    IndexFilePair files{countFile(entries.size()), std::vector<uint8_t>(entries.size() * kMeshRecord)};
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* record = files.index.data() + i * kMeshRecord;
        putText(record, entries[i].path, kMeshHeadOffset);
        record[kMeshHeadOffset] = entries[i].headFlag;
        for (size_t t = 0; t < 48; ++t) {
            // The last number lands at 388 + 4 * 47 = 576 and ends exactly at the record's 580
            // bytes.
            writeLeI32(record + kMeshTablesOffset + 4 * t, entries[i].tables[t]);
        }
    }
    return files;
}

IndexFilePair textureIndexFiles(const std::vector<std::string>& names) {
    return namedRecords(names, kTextureRecord);
}

IndexFilePair iconIndexFiles(const std::vector<std::string>& names) {
    return namedRecords(names, kIconRecord);
}
