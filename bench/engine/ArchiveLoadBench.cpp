// Loading every entry of a generated archive (a few thousand entries, about 50 MB unpacked, mixed
// sizes) through CArchiveFile::LoadMemFile, against raw zlib uncompress of the same packed streams
// already in memory. Prints both throughputs and the ratio.

#include "engine/ArchiveFile.h"
#include "engine/MemFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

// Writes a temporary archive, reopens it, and copies each packed stream into memory before any
// timing starts. Each round then inflates all the entries twice, first from those copies and then
// by name through the archive, and the shortest time of either side is kept. Content and sizes
// follow from the entry index alone, so every run measures the same data.
constexpr int kEntries = 3000;
constexpr int kRounds = 5;

// Game-like content: runs of text, repeated records and noise, so streams inflate at realistic speed.
std::vector<uint8_t> makeContent(size_t size, uint32_t seed) {
    std::vector<uint8_t> data(size);
    static const char words[] = "vertex normal texture bone frame emitter particle sound layout window ";
    for (size_t i = 0; i < size; ++i) {
        // The step relies on unsigned wrap-around modulo 2^32. Only the upper 16 bits are used,
        // because the low bits of such a generator repeat after short periods.
        seed = seed * 214013u + 2531011u;
        uint32_t r = seed >> 16;
        // The kind of content changes every 4096 bytes, so an entry no longer than that holds only
        // text, while a large one cycles through all three kinds.
        switch ((i / 4096) % 3) {
        case 0:
            data[i] = static_cast<uint8_t>(words[(i + r % 3) % (sizeof(words) - 1)]);
            break;
        case 1:
            // Records of 16 bytes: 12 bytes repeat the low byte of the record number and 4 are
            // noise. At i = 4130 the remainder is 2, so the byte is 4130 / 16 = 258, stored as 2.
            data[i] = static_cast<uint8_t>((i % 16 < 12) ? (i / 16) : r);
            break;
        default:
            data[i] = static_cast<uint8_t>(r & 0x3F);
            break;
        }
    }
    return data;
}

// Mixed sizes: many small entries, some medium, a few large; about 50 MB in total.
size_t entrySize(int index) {
    if (index % 100 == 0) {
        return 600000 + static_cast<size_t>(index) * 37 % 400000;
    }
    if (index % 10 == 0) {
        return 40000 + static_cast<size_t>(index) * 131 % 60000;
    }
    // The product is taken before the remainder: index 2 gives 200 + 15838 % 12000 = 4038 bytes.
    // No entry is empty, which the reads of the middle byte in main depend on.
    return 200 + static_cast<size_t>(index) * 7919 % 12000;
}

double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("bench_archive_load_" + std::to_string(::getpid()) + ".dat"))
                           .string();
    std::vector<std::string> names;
    uint64_t unpackedTotal = 0;
    {
        // The inner block ends the writer's life before the same path is opened for reading.
        CArchiveFile writer;
        if (!writer.Create(path.c_str(), 0)) {
            std::fprintf(stderr, "cannot create %s\n", path.c_str());
            return 1;
        }
        for (int i = 0; i < kEntries; ++i) {
            std::vector<uint8_t> content = makeContent(entrySize(i), static_cast<uint32_t>(i));
            names.push_back("Data\\Folder" + std::to_string(i % 17) + "\\entry" + std::to_string(i) + ".bin");
            if (writer.Append(names.back().c_str(), content.data(), static_cast<uint32_t>(content.size())) <
                0) {
                std::fprintf(stderr, "cannot append entry %d\n", i);
                return 1;
            }
            unpackedTotal += content.size();
        }
        if (!writer.Finish()) {
            std::fprintf(stderr, "cannot finish %s\n", path.c_str());
            return 1;
        }
    }

    CArchiveFile archive;
    // Comparing with the exact count also rejects an archive that opens with entries missing.
    if (archive.Open(path.c_str()) != kEntries) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    std::vector<std::vector<uint8_t>> streams(kEntries);
    std::vector<uint32_t> sizes(kEntries);
    size_t largest = 0;
    uint64_t packedTotal = 0;
    for (int i = 0; i < kEntries; ++i) {
        uint32_t packedSize = 0;
        uint8_t* stream = archive.ReadPacked(i, &packedSize, &sizes[i]);
        streams[i].assign(stream, stream + packedSize);
        // The caller owns the array from ReadPacked, so it is freed once copied.
        delete[] stream;
        largest = std::max<size_t>(largest, sizes[i]);
        packedTotal += packedSize;
    }
    // One buffer, sized for the largest entry, serves every reference inflate, so that side
    // allocates no output while timed.
    std::vector<uint8_t> output(largest);

    double best = 1e30;
    double bestReference = 1e30;
    uint64_t checksum = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kEntries; ++i) {
            // uncompress takes the buffer's capacity in length and overwrites it with the size
            // produced, so it is set again for each entry.
            uLongf length = sizes[i];
            if (uncompress(output.data(), &length, streams[i].data(), streams[i].size()) != Z_OK) {
                std::fprintf(stderr, "reference inflate failed at %d\n", i);
                return 1;
            }
            // Summing a byte of each result, and printing the sum at the end, keeps the optimiser
            // from dropping the work.
            checksum += output[length / 2];
        }
        bestReference = std::min(bestReference, seconds(start));

        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kEntries; ++i) {
            // A new object for each entry puts its construction and destruction inside the
            // measured time.
            CMemFile file;
            if (!archive.LoadMemFile(file, names[i].c_str())) {
                std::fprintf(stderr, "load failed at %d\n", i);
                return 1;
            }
            checksum += file.GetData()[file.GetSize() / 2];
        }
        best = std::min(best, seconds(start));
    }
    archive.Close();
    std::filesystem::remove(path);

    // Both throughputs count unpacked bytes, in units of 10^6, so their ratio is simply
    // bestReference / best.
    double megabytes = static_cast<double>(unpackedTotal) / 1e6;
    double ours = megabytes / best;
    double reference = megabytes / bestReference;
    std::printf("archive: %d entries, %.1f MB unpacked, %.1f MB packed (checksum %llu)\n", kEntries,
                megabytes, static_cast<double>(packedTotal) / 1e6, static_cast<unsigned long long>(checksum));
    std::printf("CArchiveFile::LoadMemFile: %.1f MB/s\n", ours);
    std::printf("zlib uncompress from memory: %.1f MB/s\n", reference);
    std::printf("RATIO archive_load_vs_zlib %.3f target >= 0.9\n", ours / reference);
    return 0;
}
