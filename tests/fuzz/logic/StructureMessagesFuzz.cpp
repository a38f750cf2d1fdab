// Feeds arbitrary bytes as a run of server structure messages (type byte, four unread bytes, body: the
// sector contents 108, the answer 73 to entering, the tavern's answers 86 to 92) to the local player,
// with and without a room and in or out of the game: nothing is read past the message, a failed
// reader stops the run, every read moves on, and the tavern's texts stay terminated.

#include "logic/BallManager.h"
#include "logic/RecordReader.h"
#include "logic/Tavern.h"
#include "logic/ThingPresetCache.h"
#include "tools/logicprobe/OfflineWorld.h"
#include "tools/logicprobe/ProbeStructures.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_set>

namespace {

bool terminated(const char* text, size_t size) {
    return std::memchr(text, 0, size) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The world logic without game data: the presets are empty, the sector grid has no balls.
    static OfflineWorld* world = new OfflineWorld(0, D3DXVECTOR3(300.0f, 0.0f, 300.0f));
    if (size == 0) {
        return 0;
    }
    auto bytes = std::make_unique<uint8_t[]>(size);
    std::memcpy(bytes.get(), data, size);
    Model& model = *world->Local();
    for (int32_t id = 1; id <= 3; ++id) {
        model.m_Backpack.Insert(new Thing(*world->m_pThingPresetCache->Get(100 + id), id));
    }
    // The first byte: a room of quality 0 to 3 or none, the mark, the start-up state.
    if ((bytes[0] & 3) != 3) {
        model.m_pTavern = new Tavern(&model);
        model.m_pTavern->m_uRoomQuality = bytes[0] & 3;
    }
    model.m_iTavernRequest = (bytes[0] & 4) != 0 ? 2 : 0;
    StructureScreens screens;
    screens.startupState = (bytes[0] >> 3) & 1;
    world->m_pBallManager->SetCenterSector(1, 1);
    RecordReader reader(bytes.get(), size, 1);
    while (reader.Remaining() > 0 && !reader.Failed()) {
        const size_t before = reader.Position();
        readStructureMessage(model, reader, screens);
        if (reader.Position() > size || (!reader.Failed() && reader.Position() == before)) {
            __builtin_trap();
        }
        if (!terminated(screens.shop.szName, sizeof(screens.shop.szName)) ||
            !terminated(screens.shop.szDescription, sizeof(screens.shop.szDescription)) ||
            !terminated(screens.offer.text.szDescription, sizeof(screens.offer.text.szDescription))) {
            __builtin_trap();
        }
    }
    // Everything the run left goes, so the next input starts alike and nothing piles up.
    world->m_pBallManager->ClearWindow();
    delete model.m_pTavern;
    model.m_pTavern = nullptr;
    model.m_pStructureInUse = nullptr;
    model.m_iTavernRequest = 0;
    model.m_bRequestPending = 0;
    std::unordered_set<Thing*> things(model.m_Backpack.begin(), model.m_Backpack.end());
    model.m_Backpack.Clear();
    for (Thing* thing : things) {
        delete thing;
    }
    return 0;
}
