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
    compress2(out.data(), &size, data.data(), data.size(), 9);
    out.resize(size);
    return out;
}

struct HandEntry {
    std::string name;
    std::vector<uint8_t> data;
};

inline uint32_t readLE32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

inline void setLE32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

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
        putLE32(directory, static_cast<uint32_t>(bytes.size()));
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
