// Feeds arbitrary bytes as a run of server trade messages (packets 101 to 106, records 96 to 107, type
// byte first) to the local player, with and without an open trade: nothing is read past the message, a
// failed reader stops the run, and no thing ends up in two of the model's and trade's maps.

#include "logic/RecordReader.h"
#include "logic/ThingPresetCache.h"
#include "logic/TradeActions.h"
#include "logic/Transaction.h"
#include "tools/logicprobe/OfflineWorld.h"
#include "tools/logicprobe/ProbeTrade.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_set>

namespace {

void checkOwners(Model& model) {
    std::unordered_set<const Thing*> seen;
    auto visit = [&seen](const ThingMap& map) {
        for (const Thing* thing : map) {
            if (!seen.insert(thing).second) {
                __builtin_trap();
            }
        }
    };
    visit(model.m_Backpack);
    if (model.m_pTransaction != nullptr) {
        visit(model.m_pTransaction->m_OwnOffer);
        visit(model.m_pTransaction->m_PartnerOffer);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The world logic without game data: the presets are empty, the ground is flat.
    static OfflineWorld* world = new OfflineWorld(0, D3DXVECTOR3(100.0f, 0.0f, 100.0f));
    if (size == 0) {
        return 0;
    }
    auto bytes = std::make_unique<uint8_t[]>(size);
    std::memcpy(bytes.get(), data, size);
    Model& model = *world->Local();
    for (int32_t id = 1; id <= 3; ++id) {
        model.m_Backpack.Insert(new Thing(*world->m_pThingPresetCache->Get(100), id));
    }
    model.m_aiCash[0] = 100;
    // The first byte: an open trade in state 0 to 2, or none.
    if (bytes[0] % 4 != 3) {
        model.m_pTransaction = new Transaction(&model, bytes[0] % 4, bytes[0] & 4, 500);
        model.m_pTransaction->m_uState = 1;
        model.m_pTransaction->OfferThing(2);
        int32_t cash[3] = {40, 0, 0};
        model.m_pTransaction->OfferCash(cash);
        model.m_pTransaction->m_uState = bytes[0] % 4;
    }
    RecordReader reader(bytes.get(), size, 1);
    while (reader.Remaining() > 0 && !reader.Failed()) {
        const size_t before = reader.Position();
        readTradeMessage(model, reader);
        if (reader.Position() > size || (!reader.Failed() && reader.Position() == before)) {
            __builtin_trap();
        }
        checkOwners(model);
    }
    DestroyTransaction(model);
    model.m_iTradePartner = 0;
    model.m_bRequestPending = 0;
    // Everything the run left goes, so the next input starts alike and nothing piles up.
    std::unordered_set<Thing*> things(model.m_Backpack.begin(), model.m_Backpack.end());
    things.insert(model.m_ReleasedThings.begin(), model.m_ReleasedThings.end());
    model.m_Backpack.Clear();
    model.m_ReleasedThings.clear();
    for (Thing* thing : things) {
        delete thing;
    }
    return 0;
}
