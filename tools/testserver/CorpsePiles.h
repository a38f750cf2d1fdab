#pragma once
// The corpses of the wolves the player kills, as scenario "basic" keeps them: a killed wolf leaves a
// corpse pile (kind 2, id 6010 + the wolf's id - 5000) where the client saw the wolf last, lying for 60
// seconds of the world's ticks and listed in every full update meanwhile. A pick-up of it (request 896)
// is answered with 70 and the corpse's health potion while it lies, with 70 result 0 (nothing there)
// once it is gone; the potion stays for the next pick-up, as the other piles' things do. Another kill of
// the same wolf while its corpse lies keeps the corpse where it is (the client keeps a known pile's
// place) and lets it lie for 60 s from then. Everything follows the world's ticks: nothing the time.

#include "tools/testserver/ClientPackets.h"
#include "tools/testserver/WorldUpdates.h"

#include <cstdint>
#include <map>
#include <vector>

namespace testserver {

class CorpsePiles {
public:
    static constexpr int32_t kFirstCorpse = 6010; // the corpse of wolf 5000 + n is 6010 + n
    static constexpr int32_t kFirstPotion = 920;  // and the potion it holds 920 + n
    static constexpr int kCorpseKind = 2;
    static constexpr int kLyingTicks = 600; // 60 s of ten ticks

    // The corpse pile of a wolf (5001 to 5009); 0 for any other id.
    static int32_t corpseOf(int32_t wolf);

    // The wolf killed at the tick leaves its corpse at the place.
    void lay(int32_t wolf, float x, float y, float z, int tick);
    // The corpses lying at the tick, in id order.
    std::vector<PileRecord> lying(int tick) const;
    // The answer to a pick-up of one of the corpse piles at the tick (empty for any other packet).
    std::vector<Bytes> answerPickUp(const ClientPacket& packet, int tick) const;

private:
    struct Corpse {
        PileRecord pile;
        int until = 0; // the first tick it no longer lies
    };
    // By pile id; one a wolf at most, so those whose time is up stay until the wolf's next kill.
    std::map<int32_t, Corpse> m_Corpses;
};

} // namespace testserver
