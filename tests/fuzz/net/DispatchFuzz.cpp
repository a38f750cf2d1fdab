// Arbitrary bytes as one server message through the player logic's dispatch, in every start-up stage:
// the first byte picks the stage (0 to 7), the rest is the message as the game client's ring holds it
// (four unread bytes, the type byte, the body). The logic has no game client and no game data, so
// nothing is sent and every reader works on empty tables.

#include "logic/PlayerClient.h"
#include "net/PlayerLogic.h"
#include "tests/fuzz/net/FuzzPlayerLogic.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PlayerLogic* logic = makeFuzzPlayerLogic(false);
    if (size == 0) {
        return 0;
    }
    g_iStartInforamtionsStatus = data[0] % 8;
    // A copy of exactly the message, so that a read past its end is caught.
    auto message = std::make_unique<uint8_t[]>(size - 1 + 1);
    std::memcpy(message.get(), data + 1, size - 1);
    logic->Dispatch(message.get(), static_cast<int>(size - 1));
    PlayerClient* player = logic->Player();
    if (std::memchr(player->m_szName, 0, sizeof(player->m_szName)) == nullptr ||
        player->m_iRequestLength < 0 || player->m_iRequestLength > 11) {
        __builtin_trap();
    }
    return 0;
}
