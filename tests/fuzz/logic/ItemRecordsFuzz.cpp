// Feeds arbitrary bytes as a run of earnings (75) and new-thing (76) records, type byte first, to the
// local player: nothing is read past the message, a reader that does not fail moves on, and every
// new thing sits in the backpack once.

#include "logic/ItemRecords.h"
#include "logic/Model.h"
#include "logic/RecordReader.h"
#include "logic/Thing.h"
#include "logic/ThingLimit.h"
#include "logic/ThingPresetCache.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The world logic without game data: the presets are empty, the ground is flat.
    static OfflineWorld* world = new OfflineWorld(0, D3DXVECTOR3(100.0f, 0.0f, 100.0f));
    auto bytes = std::make_unique<uint8_t[]>(size + 1);
    if (size > 0) {
        std::memcpy(bytes.get(), data, size);
    }
    Model& model = *world->Local();
    RecordReader reader(bytes.get(), size);
    ThingLimit carried("Fuzz", ThingLimit::kMostCarried);
    ListedPresets presets(world->m_pThingPresetCache, 76);
    while (reader.Remaining() > 0 && !reader.Failed()) {
        const uint8_t type = reader.U8();
        const size_t before = reader.Position();
        if (type == 75) {
            ReadEarnInfo(model, reader);
        } else if (type == 76) {
            ReadThingReceived(model, reader, carried, presets);
        } else {
            break;
        }
        if (reader.Position() > size || (!reader.Failed() && reader.Position() == before)) {
            __builtin_trap();
        }
    }
    std::unordered_set<Thing*> things;
    for (Thing* thing : model.m_Backpack) {
        if (!things.insert(thing).second || thing->m_fCondition < 0.0f || thing->m_fCondition > 1.0f) {
            __builtin_trap();
        }
    }
    // Everything the run left goes, so the next input starts alike and nothing piles up.
    model.m_Backpack.Clear();
    for (Thing* thing : things) {
        delete thing;
    }
    return 0;
}
