#pragma once
// Shared fixtures of the terrain map tests: a scratch directory, a map shell without archives (for
// decoding segments) and a small segment that uses every part of the entry layout.

#include "emf_tools/EMFMap.h"
#include "tools/emfwriter/EMFWriter.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

class MapScratchDir {
public:
    MapScratchDir() {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("emf_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(m_path);
    }
    ~MapScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// A map with a header and an empty segment table but no archives.
inline std::unique_ptr<CEMFMap> makeShellMap(int columns, int rows, uint32_t textures,
                                             uint32_t segmentSize = 50) {
    auto map = std::make_unique<CEMFMap>();
    map->m_Header.dwMagic = EMF_MAP_MAGIC;
    map->m_Header.nColumns = columns;
    map->m_Header.nRows = rows;
    map->m_Header.nSegments = static_cast<uint32_t>(columns * rows);
    map->m_Header.nSegmentSize = segmentSize;
    map->m_Header.nTextures = textures;
    map->m_fInvSegmentSize = 1.0f / static_cast<float>(segmentSize);
    map->m_SegmentTable.assign(map->m_Header.nSegments, nullptr);
    return map;
}

// Segment 5 of a 4-column map (column 1, row 1) with uvSets UV sets: 3 positions, 3 normals, 3 colours,
// one extra point with one collision triangle, one opaque and one alpha face in a batch each.
inline EMFSegmentSource makeSampleSegment(int uvSets) {
    EMFSegmentSource s;
    s.header.nIndex = 5;
    s.header.dwFlags = static_cast<uint32_t>(uvSets);
    s.header.fMinY = 10.0f;
    s.header.fMaxY = 30.0f;
    s.positions = {{0, 0, 0}, {65535, 65535, 65535}, {32768, 16384, 100}};
    s.normals = {{-127, -128, 127}, {0, 127, 0}, {10, -10, 64}};
    float ranges[4][4] = {{0, 0, 2, 4}, {-1, -1, 1, 1}, {0, 0, 1, 1}, {5, 5, 6, 6}};
    for (int set = 0; set < uvSets; ++set) {
        s.uvSets[set] = {ranges[set][0],
                         ranges[set][1],
                         ranges[set][2],
                         ranges[set][3],
                         {{65535, 0}, {0, 65535}, {32768, 32768}}};
    }
    s.colours = {{0x12, 0x34, 0x56}, {0, 0, 0}, {255, 255, 255}};
    s.extraBox = {0, 0, 0, 10, 20, 30};
    s.extraPoints = {{65535, 32768, 0}};
    for (int f = 0; f < 2; ++f) {
        EMFFace face{};
        face.dwFlags = f == 0 ? EMF_FACE_SOLID : EMF_FACE_NO_SHADOW;
        for (int k = 0; k < 3; ++k) {
            face.wPosition[k] = face.wNormal[k] = face.wColour[k] = static_cast<uint16_t>((k + f) % 3);
            for (int set = 0; set < uvSets; ++set) {
                face.wUV[set][k] = static_cast<uint16_t>((k + set) % 3);
            }
        }
        s.faces.push_back(face);
    }
    s.collisionTriangles = {{0x80000000u, {0, 0, 0}}};
    s.batches = {{EMF_BATCH_WRAP_FIRST, 0, -1, 0, 1}, {EMF_BATCH_ALPHA_FIRST, 1, -1, 0, 1}};
    s.SetFaceKinds(1, 1, 0, 0);
    s.SetBatchKinds(1, 1, 0, 0);
    return s;
}

#include "engine/ArchiveFile.h"

#include <cstdio>
#include <utility>
#include <vector>

// Writes an archive of the given entries in order; false when the archive cannot be written.
inline bool writeEntries(const std::string& path,
                         const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
    CArchiveFile archive;
    if (!archive.Create(path.c_str(), 0)) {
        return false;
    }
    for (const auto& [name, bytes] : entries) {
        if (archive.Append(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())) < 0) {
            return false;
        }
    }
    return archive.Finish();
}

// Overwrites bytes in the middle of an archive entry's zlib stream so that it no longer inflates.
inline bool damageEntry(const std::string& path, int index) {
    uint32_t offset = 0;
    uint32_t size = 0;
    {
        CArchiveFile archive;
        if (archive.Open(path.c_str()) < 0 || !archive.GetEntry(index)) {
            return false;
        }
        offset = archive.GetEntry(index)->nDataOffset;
        size = archive.GetEntry(index)->nPackedSize;
    }
    FILE* file = std::fopen(path.c_str(), "r+b");
    if (!file) {
        return false;
    }
    std::vector<uint8_t> garbage(size / 2, 0xA5);
    bool written = std::fseek(file, static_cast<long>(offset + size / 4), SEEK_SET) == 0 &&
                   std::fwrite(garbage.data(), 1, garbage.size(), file) == garbage.size();
    std::fclose(file);
    return written;
}
