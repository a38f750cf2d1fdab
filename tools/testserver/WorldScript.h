#pragma once
// The world around one client as scenario "basic" plays it, on ticks (ten a second) that the server's
// owner steps: two of the cast and three wolves walk circles around the start position, and one wolf
// leaves for a while and comes back. Each tick is one creature update: type 0 with every creature in
// view, every tenth tick type 1 (the own state, the piles, the target point, the party bytes). A
// creature's first mention, and its return, carries its appearance (record 120) in the same message's
// report, and every type 1 carries every appearance again (a lost report would otherwise leave a
// creature without its looks); records queued with addRecords ride in the next report. The reports
// also carry the weather every 20 s and, every minute, an introduction of the first of the cast and a
// game message. Reports carry rising sequence numbers whose low byte is never 0.

#include "tools/testserver/ServerFraming.h"

#include <cstdint>
#include <set>
#include <vector>

namespace testserver {

class WorldScript {
public:
    static constexpr int kTicksPerSecond = 10;
    static constexpr int kFullEvery = 10;
    // The wolf that leaves is away for ticks 40 to 79 of every 120.
    static constexpr int kAbsenceCycle = 120;
    static constexpr int kAbsentFrom = 40;
    static constexpr int kAbsentTo = 80;
    static constexpr int32_t kWalkStep = 96;
    static constexpr int32_t kLeavingWolf = 5003;

    struct Actor {
        int32_t id;
        int8_t type;
        float radius;
        float speed; // radians a tick
        float phase;
    };

    WorldScript();

    // The messages of the next tick, as the client's ring holds them.
    std::vector<Bytes> tick();
    // The records of a report still to send (each the type byte and its body).
    void addRecords(const std::vector<Bytes>& records);

    // The creatures the last tick's update named; the ticks so far; the last sequence number sent.
    const std::set<int32_t>& inView() const { return m_InView; }
    int ticks() const { return m_iTick; }
    uint32_t lastSequence() const { return m_uSequence; }
    const std::vector<Actor>& actors() const { return m_Actors; }

private:
    bool Present(const Actor& actor) const;
    uint32_t NextSequence();

    std::vector<Actor> m_Actors;
    std::set<int32_t> m_InView;
    std::vector<Bytes> m_Pending;
    int m_iTick = 0;
    uint32_t m_uSequence = 0;
};

} // namespace testserver
