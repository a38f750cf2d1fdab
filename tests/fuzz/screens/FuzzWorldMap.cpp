// Archives of world-map tiles into the map display's LoadWorldMap: the input is a list of entries, each
// a tile column and row (0 to 31, so that names the display never asks for occur too), a size and its
// bytes (a size with its top bit set stands for exactly 16,384 bytes, the rest of the input repeated).
// The image holds each tile whose first entry of its name is exactly 16,384 bytes, and 0 elsewhere.

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "screens/WorldMapHud.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTile = 128;
constexpr size_t kTileBytes = kTile * kTile;

struct Entry {
    std::string name;
    int column;
    int row;
    std::vector<uint8_t> bytes;
};

std::vector<Entry> readEntries(const uint8_t* data, size_t size) {
    std::vector<Entry> entries;
    size_t at = 0;
    while (at + 4 <= size && entries.size() < 64) {
        Entry entry;
        entry.column = data[at] & 0x1F;
        entry.row = data[at + 1] & 0x1F;
        const unsigned word = data[at + 2] | (data[at + 3] << 8);
        at += 4;
        const size_t left = size - at;
        const size_t wanted = (word & 0x8000) ? kTileBytes : (word & 0x7FFF);
        for (size_t i = 0; i < wanted; ++i) {
            entry.bytes.push_back(left ? data[at + i % left] : 0);
        }
        at += (word & 0x8000) ? left : std::min(wanted, left);
        char name[64];
        std::snprintf(name, sizeof(name), "am_map\\world1%.2i%.2i.am", entry.column, entry.row);
        entry.name = name;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (access("/dev/shm", W_OK) == 0 ? "/dev/shm/fuzz_screens_world_map_"
                                                                   : "/tmp/fuzz_screens_world_map_") +
                                    std::to_string(::getpid()) + ".dat";
    const std::vector<Entry> entries = readEntries(data, size);
    {
        CArchiveFile writer;
        if (!writer.Create(path.c_str(), 0)) {
            return 0;
        }
        for (const Entry& entry : entries) {
            writer.Append(entry.name.c_str(), entry.bytes.data(), static_cast<uint32_t>(entry.bytes.size()));
        }
        writer.Finish();
    }
    CArchiveFile archive;
    const int count = archive.Open(path.c_str());
    unlink(path.c_str());
    if (count < 0) {
        return 0;
    }
    g_pGameArchive = &archive;
    static CWorldMapHud hud;
    hud.LoadWorldMap(CWorldMapHud::kWorldMapBase);
    g_pGameArchive = nullptr;
    const uint8_t* image = hud.GetImage();
    // The first entry of each name decides its tile.
    std::map<std::string, const Entry*> first;
    for (const Entry& entry : entries) {
        first.emplace(entry.name, &entry);
    }
    for (int column = 0; column < 16; ++column) {
        for (int row = 0; row < 16; ++row) {
            char name[64];
            std::snprintf(name, sizeof(name), "am_map\\world1%.2i%.2i.am", column, row);
            const auto found = first.find(name);
            const bool read = found != first.end() && found->second->bytes.size() == kTileBytes;
            for (int n = 0; n < kTile; n += 37) {
                const uint8_t* line = image + static_cast<size_t>(row * kTile + n) * 2048 + column * kTile;
                for (int m = 0; m < kTile; m += 29) {
                    if (line[m] != (read ? found->second->bytes[static_cast<size_t>(n * kTile + m)] : 0)) {
                        std::abort();
                    }
                }
            }
        }
    }
    return 0;
}
