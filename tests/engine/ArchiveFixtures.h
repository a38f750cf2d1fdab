/*
 * Builds complete archive images in memory, so that tests know the place of each field and can
 * damage it on purpose. handArchive collects streams and directory records side by side and joins
 * them at the end, when the directory's offset is known; directoryOffsetOf reads that offset back
 * from the header.
 */
#pragma once
// Archive bytes built by hand from the file layout (independently of the archive writer), for the
// reader's tests.

#include "TestFiles.h"

#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

constexpr char kArchiveSignatureV1[] = "Velkari Reruva archive 1.0";
constexpr char kArchiveSignatureV2[] = "Velkari Reruva archive 2.0";

inline std::vector<uint8_t> zlibPack(const std::vector<uint8_t>& data) {
    uLongf size = compressBound(data.size());
    std::vector<uint8_t> out(size);
    // Level 9 matters: the write tests expect the archive code to produce exactly these bytes. On
    // return, size holds the real length instead of the upper bound.
    compress2(out.data(), &size, data.data(), data.size(), 9);
    out.resize(size);
    return out;
}

struct HandEntry {
    std::string name;
    std::vector<uint8_t> data;
};

// Header (64 bytes for version 1, 68 for version 2), the streams back to back, then the directory.
inline std::vector<uint8_t> handArchive(int version, const std::vector<HandEntry>& entries,
                                        uint32_t headerValue = 0) {
    size_t headerSize = version == 1 ? 64 : 68;
    std::vector<uint8_t> bytes(headerSize, 0);
    const char* signature = version == 1 ? kArchiveSignatureV1 : kArchiveSignatureV2;
    std::memcpy(bytes.data(), signature, std::strlen(signature));
    std::vector<uint8_t> directory;
    for (const HandEntry& entry : entries) {
        std::vector<uint8_t> stream = zlibPack(entry.data);
        putLE32(directory, static_cast<uint32_t>(stream.size()));
        putLE32(directory, static_cast<uint32_t>(entry.data.size()));
        // Taken before the stream is added, so it is where the stream will start: 68 for the first
        // entry of version 2.
        putLE32(directory, static_cast<uint32_t>(bytes.size()));
        // The length counts the terminating zero: "readme.txt" is stored as 11.
        putLE32(directory, static_cast<uint32_t>(entry.name.size() + 1));
        directory.insert(directory.end(), entry.name.begin(), entry.name.end());
        directory.push_back(0);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
    }
    setLE32(bytes, 56, static_cast<uint32_t>(bytes.size()));
    setLE32(bytes, 60, static_cast<uint32_t>(entries.size()));
    if (version == 2) {
        setLE32(bytes, 64, headerValue);
    }
    bytes.insert(bytes.end(), directory.begin(), directory.end());
    return bytes;
}

inline size_t directoryOffsetOf(const std::vector<uint8_t>& archive) {
    return readLE32(archive, 56);
}
