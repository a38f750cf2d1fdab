// Arbitrary bytes as an archive file: open it, look a name up and load the entries. Loads stop once the
// claimed unpacked sizes pass 16 MB: larger claims only cost time (each is allocated and zero-filled).

#include "engine/ArchiveFile.h"
#include "engine/MemFile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path =
        (access("/dev/shm", W_OK) == 0 ? "/dev/shm/fuzz_archive_" : "/tmp/fuzz_archive_") +
        std::to_string(::getpid()) + ".dat";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CArchiveFile archive;
    int count = archive.Open(path.c_str());
    unlink(path.c_str()); // the open archive keeps its file; nothing is left behind
    if (count > 0) {
        archive.Find(archive.GetEntry(count - 1)->szName);
        uint64_t claimed = 0;
        for (int i = 0; i < count && i < 256 && claimed < (16u << 20); ++i) {
            claimed += archive.GetEntry(i)->nUnpackedSize;
            CMemFile memFile;
            if (archive.LoadMemFileAt(memFile, i)) {
                memFile.ReadWord(nullptr, 0);
            }
            uint32_t packedSize = 0;
            delete[] archive.ReadPacked(i, &packedSize, nullptr);
        }
    }
    archive.Close();
    return 0;
}
