// Arbitrary bytes as the chat and party records of the report, the data of a heard shout or say, and
// the party answers 125 and 126: the first byte picks the reader, the rest is its bytes. The player
// logic has no game data and no game client.

#include "logic/ActionHandlers.h"
#include "logic/PlayerClient.h"
#include "logic/RecordReader.h"
#include "net/ChatSystem.h"
#include "net/Party.h"
#include "net/PartyActions.h"
#include "net/PlayerLogic.h"
#include "tests/fuzz/net/FuzzPlayerLogic.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

void readRecord(PlayerLogic& logic, int kind, const uint8_t* bytes, size_t size) {
    PlayerClient& own = *logic.Player();
    RecordReader reader(bytes, size);
    int32_t params[3] = {};
    switch (kind) {
    case 0:
        logic.Chat()->onPartyLine(reader);
        break;
    case 1:
        onPartyAnswer(own, reader);
        break;
    case 2:
        logic.Chat()->onTellLine(reader);
        break;
    case 3:
        readPartyInvitation(own, reader);
        break;
    case 4:
        readPartyState(own, reader);
        break;
    case 5:
        readPartyEnd(own, reader);
        break;
    case 6:
    case 7:
        actionHandlerAt(kind == 6 ? 36 : 37)(&own, nullptr, params, &reader);
        break;
    default: {
        // A whole message of type 125 or 126.
        auto message = std::make_unique<uint8_t[]>(size + 5);
        std::memset(message.get(), 0, 5);
        message[4] = kind == 8 ? 125 : 126;
        if (size > 0) {
            std::memcpy(message.get() + 5, bytes, size);
        }
        logic.Dispatch(message.get(), static_cast<int>(size + 5));
        return;
    }
    }
    if (reader.Position() > reader.Size()) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PlayerLogic* logic = makeFuzzPlayerLogic(true);
    if (size == 0) {
        return 0;
    }
    // A copy of exactly the record, so that a read past its end is caught.
    auto bytes = std::make_unique<uint8_t[]>(size - 1);
    std::memcpy(bytes.get(), data + 1, size - 1);
    readRecord(*logic, data[0] % 10, bytes.get(), size - 1);
    const CParty* party = logic->Player()->m_pParty;
    if (party != nullptr && (party->m_iCount < 2 || party->m_iCount > CParty::kMaxMembers)) {
        __builtin_trap();
    }
    return 0;
}
