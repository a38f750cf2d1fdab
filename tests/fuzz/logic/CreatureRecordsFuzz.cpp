// Feeds arbitrary bytes to the position records of another creature (25 bytes) and of the local player
// (24 bytes), record after record, each followed by the motion update: nothing is read past the
// message, a whole record advances the reader by its size and a short one fails it.

#include "logic/MobClient.h"
#include "logic/PlayerClient.h"
#include "logic/RecordReader.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

template <class Creature> void readAll(Creature& creature, const uint8_t* data, size_t size) {
    RecordReader reader(data, size);
    while (reader.Remaining() > 0 && !reader.Failed()) {
        const size_t before = reader.Position();
        creature.ProcessRecord(reader, 0.05f);
        const bool whole = size - before >= static_cast<size_t>(Creature::kRecordSize);
        if (whole ? reader.Position() != before + Creature::kRecordSize : !reader.Failed()) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The world logic without game data: every table is empty, the ground is flat.
    static OfflineWorld* world = new OfflineWorld(0, D3DXVECTOR3(100.0f, 0.0f, 100.0f));
    auto bytes = std::make_unique<uint8_t[]>(size > 0 ? size : 1);
    if (size > 0) {
        std::memcpy(bytes.get(), data, size);
    }
    MobClient mob(world);
    readAll(mob, bytes.get(), size);
    PlayerClient player(world);
    readAll(player, bytes.get(), size);
    return 0;
}
