// Arbitrary bytes as the body of an item, shop, tavern or party answer through the player logic's
// dispatch: the first byte says whether the own request is pending (bit 0), the second picks the type
// (64 to 71, 80, 88, 90 to 92, 124, 127), the rest follows the type byte as the body. The logic has no
// game client and no game data: nothing is sent and the things have empty presets. The logic is made
// again now and then, so the things the answers add do not pile up without end.

#include "logic/ItemHolder.h"
#include "logic/PlayerClient.h"
#include "net/PlayerLogic.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

constexpr uint8_t kTypes[] = {64, 65, 66, 67, 68, 69, 70, 71, 80, 88, 90, 91, 92, 124, 127};
constexpr int kRunsPerLogic = 256;
constexpr size_t kUnreadBytes = 4;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<PlayerLogic> logic;
    static int runs = 0;
    if (size < 2) {
        return 0;
    }
    if (logic == nullptr || ++runs % kRunsPerLogic == 0) {
        logic.reset();
        logic = std::make_unique<PlayerLogic>();
        g_pPlayerLogic = logic.get();
        g_pPlayer = logic->Player();
    }
    g_iStartInforamtionsStatus = 0;
    PlayerClient* player = logic->Player();
    player->m_bRequestPending = data[0] & 1;
    // A copy of exactly the message, so that a read past its end is caught.
    const size_t length = kUnreadBytes + 1 + (size - 2);
    auto message = std::make_unique<uint8_t[]>(length);
    std::memset(message.get(), 0, kUnreadBytes);
    message[kUnreadBytes] = kTypes[data[1] % std::size(kTypes)];
    std::memcpy(message.get() + kUnreadBytes + 1, data + 2, size - 2);
    logic->Dispatch(message.get(), static_cast<int>(length));
    if (player->m_bRequestPending > 1 || player->m_iRequestLength < 0 || player->m_iRequestLength > 11 ||
        player->m_pHolder == nullptr) {
        __builtin_trap();
    }
    return 0;
}
