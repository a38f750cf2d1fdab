// Archives of world-map tiles into the map display's LoadWorldMap: the input is a list of entries, each
// a tile column and row (0 to 31, so that names the display never asks for occur too), a size and its
// bytes (a size with its top bit set stands for exactly 16,384 bytes, the rest of the input repeated).
// The image holds each tile whose first entry of its name is exactly 16,384 bytes, and open ground (255)
// elsewhere.
// The input's last 16 bytes are also read as four floats, a position (x, z) and the two maps' zooms,
// with which both maps are drawn from the image as the display draws them (any float: far, infinite,
// of no number).

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "screens/WorldMapDraw.h"
#include "screens/WorldMapHud.h"

#include <algorithm>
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

float floatAt(const uint8_t* bytes) {
    float value = 0.0f;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// Both maps at the input's position and zooms, into textures with a guard row on each side: a write
// outside the texture aborts.
void drawMaps(const uint8_t* image, const uint8_t* tail) {
    const float x = floatAt(tail);
    const float z = floatAt(tail + 4);
    const float zooms[2] = {floatAt(tail + 8), floatAt(tail + 12)};
    constexpr uint8_t kGuard = 0xAB;
    for (bool wide : {false, true}) {
        const int pitch = kMapTextureWidth * (wide ? 4 : 2);
        std::vector<uint8_t> bytes(static_cast<size_t>(pitch) * (kTacticMapRows + 2), kGuard);
        const MapTexels texels{bytes.data() + pitch, pitch, wide};
        const float c = x * kWorldMapScale;
        const float d = z * kWorldMapScale;
        const float worldInverse = 1.0f / std::max(zooms[0], 1.0f);
        fillWorldMap(image, placeMap(c, d, worldInverse, 128.0f, 64.0f), zooms[0], texels, 0xFF000000);
        const float tacticInverse = 1.0f / std::max(zooms[1], 1.0f);
        const MapPlace place = placeMap(c, d, tacticInverse, 128.0f, 128.0f);
        fillTacticMap(image, place, zooms[1], texels, 0xFF000000);
        stampCreature(texels, tacticMapIndex(x, z, place, tacticInverse));
        const size_t last = static_cast<size_t>(pitch) * (kTacticMapRows + 1);
        for (int b = 0; b < pitch; ++b) {
            if (bytes[static_cast<size_t>(b)] != kGuard || bytes[last + static_cast<size_t>(b)] != kGuard) {
                std::abort();
            }
        }
    }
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
                    if (line[m] !=
                        (read ? found->second->bytes[static_cast<size_t>(n * kTile + m)] : kOpenGround)) {
                        std::abort();
                    }
                }
            }
        }
    }
    if (size >= 16) {
        drawMaps(image, data + size - 16);
    }
    return 0;
}
