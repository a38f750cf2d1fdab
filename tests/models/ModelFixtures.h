/*
 * Turns a BnsFile into bytes and loads a skeleton from them in memory, or packs several of them
 * into an archive on disk that is then opened for reading. A scratch folder gives such files a
 * place that lasts as long as the folder object. Failures come back as false, so a test can assert
 * on them.
 */
#pragma once
// Fixtures of the model tests: bns files from the writer tool read through memory files, scratch
// folders and a small game archive.

#include "engine/ArchiveFile.h"
#include "engine/MemFile.h"
#include "models/ModelArchive.h"
#include "models/Skeleton.h"
#include "tools/bns/BnsWriter.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

inline bool loadSkeletonBytes(Skeleton& skeleton, const std::vector<uint8_t>& bytes) {
    // The extra byte keeps the allocation above zero for an empty vector. It is not part of the
    // data, as Attach gets the true size.
    auto* buffer = new uint8_t[bytes.size() + 1];
    std::memcpy(buffer, bytes.data(), bytes.size());
    CMemFile file;
    file.Attach(buffer, static_cast<int>(bytes.size()), true);
    return skeleton.LoadFromMemFile(file, "test");
}

inline bool loadSkeleton(Skeleton& skeleton, const BnsFile& bns) {
    return loadSkeletonBytes(skeleton, encodeBnsFile(bns));
}

class ScratchFolder {
public:
    ScratchFolder() {
        // The process id separates test programs running at once, the serial the folders within
        // one. The second folder of process 4711 is vr_models_4711_2.
        static int serial = 0;
        m_Root = std::filesystem::temp_directory_path() /
                 ("vr_models_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::create_directories(m_Root);
    }
    // Removes the folder with all its contents, so paths from path() are of use only while the
    // object lives.
    ~ScratchFolder() { std::filesystem::remove_all(m_Root); }
    std::string path(const std::string& name) const { return (m_Root / name).string(); }

private:
    std::filesystem::path m_Root;
};

// Builds an archive of named bns files and opens it for reading.
inline bool makeArchive(CArchiveFile& archive, const std::string& path,
                        const std::vector<std::pair<std::string, BnsFile>>& entries) {
    {
        // The writer has its own block so that it is destroyed before the same path is opened for
        // reading.
        CArchiveFile writer;
        if (!writer.Create(path.c_str(), 0)) {
            return false;
        }
        for (const auto& [name, bns] : entries) {
            const std::vector<uint8_t> bytes = encodeBnsFile(bns);
            if (writer.Append(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())) < 0) {
                return false;
            }
        }
        if (!writer.Finish()) {
            return false;
        }
    }
    return archive.Open(path.c_str()) >= 0;
}
