#pragma once
// The world around one client as scenario "basic" plays it, on ticks (ten a second) that the server's
// owner steps: two of the cast and three wolves walk circles around the start position in the town (one
// wolf leaves for a while and comes back), and a pack of three more wolves roams around its den on the
// east road, beyond the town's protection, where "TO THE ROAD" takes the player. Every creature stands on the
// ground of the demo map. Each tick is one creature update: type 0 with every creature in view, every tenth
// tick type 1 (the own state, the piles, the target point, the party bytes). The updates' positions are coded
// against an origin that follows the player (where the server put it last, or where the client's packets say
// it walked), and a creature or a pile is in view while it lies within kViewRange of it on both axes of the
// ground. A creature's first mention, and its return, carries its appearance (record 120) in the same
// message's report, and every type 1 carries every appearance again (a lost report would otherwise leave a
// creature without its looks); the armed one of the cast sends its appearance again at each change of weapon;
// records queued with addRecords ride in the next report. A wounded wolf stands and fights where it was
// struck, its health in its full records; a killed wolf stands still (its death plays on the client) for
// kDownTicks, then is out of the world while it is dead (as long as a corpse lies, 60 s), then walks again at
// full health. A wolf the player kills leaves its corpse (CorpsePiles.h). Piles go in the list with marker
// indexes: the pile's model for things, the corpse's for a corpse (DemoContent.h). The reports also carry the
// weather every 20 s and at each entry into the world, and, every minute, the cast's script
// (WorldScript.cpp): an introduction, a tell and, while the player is in a party with one of the cast, that
// member's party line (each in three consecutive reports, as the server repeats what a lost datagram must
// not lose), a say and a shout (a type 2 message each, with the heard step and its line), a known
// character, a thing gained and the thing lost again. Lines of other clients are relayed the same way.
// Reports carry rising sequence numbers whose low byte is never 0.

#include "tools/testserver/ChatCodec.h"
#include "tools/testserver/CorpsePiles.h"
#include "tools/testserver/ServerFraming.h"

#include "tools/gamedata/DemoContent.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace testserver {

struct CreatureRecord;
struct WorldUpdate;

class WorldScript {
public:
    static constexpr int kTicksPerSecond = 10;
    static constexpr int kFullEvery = 10;
    // The wolf that leaves is away for ticks 40 to 79 of every 120.
    static constexpr int kAbsenceCycle = 120;
    static constexpr int kAbsentFrom = 40;
    static constexpr int kAbsentTo = 80;
    static constexpr int32_t kWalkStep = 96;
    // The piles of every full update: things (kind 1) and a corpse (kind 2) beside the start position.
    static constexpr int32_t kThingsPile = 6001;
    static constexpr int32_t kCorpsePile = 6002;
    static constexpr int32_t kLeavingWolf = 5003;
    // The first of the road's pack (5004 to 5006), the wolf nearest to the den.
    static constexpr int32_t kRoadWolf = 5004;
    // The second of the cast walks with a weapon drawn (in combat mode) and changes it every 4.5 s:
    // a sword, then an axe; each change sends its appearance.
    static constexpr int32_t kArmedCast = 4102;
    static constexpr int kWeaponChangeEvery = 45;
    // The mesh of the weapon the armed cast member holds at the tick.
    static int32_t armedCastWeapon(int tick);

    // A creature or pile is in view within this distance of the origin on x and on z (the pile codes
    // reach 128 units each way).
    static constexpr float kViewRange = 100.0f;
    // A creature's health in percent, unhurt.
    static constexpr uint8_t kFullHealth = 100;
    // A killed creature stands still this long before it leaves the world.
    static constexpr int kDownTicks = 30;
    // How far the client's packets may put the player from its last place: farther is a packet sent
    // before the server moved the player, which the client has not yet taken.
    static constexpr float kWalkReach = 30.0f;

    struct Actor {
        int32_t id;
        int8_t type;
        float radius;
        float speed; // radians a tick
        float phase;
        demo::Place centre;
    };

    // The times in the cast's script, ticks into each minute.
    static constexpr int kScriptCycle = 600;
    static constexpr int kTellAt = 60;
    static constexpr int kPartyLineAt = 90;
    static constexpr int kSayAt = 120;
    static constexpr int kShoutAt = 150;
    static constexpr int kKnownAt = 180;
    static constexpr int kThingGainedAt = 210;
    static constexpr int kThingLostAt = 270;
    // Tells and party lines ride in this many consecutive reports.
    static constexpr int kLineRepeats = 3;
    static constexpr int32_t kScriptedThing = 901;

    // The codec codes the cast's lines (null: an empty codec, whose lines are letters only).
    explicit WorldScript(const ChatCodec* codec = nullptr);

    // The messages of the next tick, as the client's ring holds them.
    std::vector<Bytes> tick();
    // The records of a report still to send (each the type byte and its body).
    void addRecords(const std::vector<Bytes>& records);
    // A record for each of the next `reports` reports (a tell or a party line), placed before the records
    // of addRecords (of which a shot ends the report).
    void addRepeated(const Bytes& record, int reports = kLineRepeats);
    // A heard say (592) or shout (576): a type 2 message with the step and the line, after the next tick's
    // update.
    void addHeardLine(int32_t step, int32_t sender, const Bytes& coded);

    // The message ids of the cast's tells begun so far.
    const std::vector<int32_t>& scriptedTells() const { return m_Tells; }

    // The player killed the creature: it dies (killCreature), and a wolf leaves its corpse where the last
    // tick put it, lying from this tick on (CorpsePiles.h); every full update lists the corpses lying.
    void layCorpse(int32_t creature);
    // The creature dies at this tick: it stands still, leaves the world and comes back as said above.
    void killCreature(int32_t creature);
    // Whether the creature is alive (not killed, or back again).
    bool alive(int32_t creature) const { return m_Deaths.count(creature) == 0; }
    // The health in percent that the creature's full records carry until it dies.
    void woundCreature(int32_t creature, uint8_t health) { m_Health[creature] = health; }
    // The server put the player there (a say's place, the start): the origin of the next updates.
    void placePlayer(const demo::Place& place) { m_Player = place; }
    // The client's packet says the player stands there: taken when within kWalkReach of its last place.
    void playerReported(const demo::Place& place);
    const demo::Place& playerPlace() const { return m_Player; }
    // The answer to a pick-up of a corpse pile (empty for any other packet).
    std::vector<Bytes> answerPickUp(const ClientPacket& packet) const;
    // The corpses lying now.
    std::vector<PileRecord> corpses() const { return m_Corpses.lying(m_iTick); }
    // The member of the cast who writes the script's party lines to the player's party from now on (0: the
    // player is in no party, and the lines go to nobody).
    void setPartyLineSender(int32_t sender) { m_iPartyLineSender = sender; }
    // Piles the player's things lie in (TradingPost.h), listed in the full updates from now on.
    void setDroppedPiles(std::vector<PileRecord> piles) { m_DroppedPiles = std::move(piles); }
    // The weather reports name this hour (0 to 23) from now on: the day stands still, so that what the
    // world looks like does not hang on how long the client took to get somewhere. -1: the day runs.
    void holdHour(int hour) { m_iHeldHour = hour; }
    // The client's request to enter the world (request 7520), the first entry or another after a character
    // change: the player record it read before set the day's time, so the next report carries the weather
    // and its hour at once.
    static constexpr int32_t kEntryRequest = 7520;
    void playerEntered() { m_bWeatherDue = true; }

    // The creatures the last tick's update named; the ticks so far; the last sequence number sent.
    const std::set<int32_t>& inView() const { return m_InView; }
    int ticks() const { return m_iTick; }
    uint32_t lastSequence() const { return m_uSequence; }
    const std::vector<Actor>& actors() const { return m_Actors; }

private:
    struct Repeated {
        Bytes record;
        int left;
    };
    struct Heard {
        int32_t step;
        Bytes data;
    };

    bool Present(const Actor& actor) const;
    bool InView(float x, float z) const;
    // The creature's record for this tick, and whether it is in the world at all.
    bool ActorRecord(const Actor& actor, CreatureRecord& record);
    // The piles of a full update in view, each with its marker index.
    void AddPiles(WorldUpdate& update) const;
    uint32_t NextSequence();
    // The records and lines of the cast's script due at this tick.
    void PlayScript(std::vector<Bytes>& records);
    // The records that ride in this tick's report again.
    void TakeRepeated(std::vector<Bytes>& records);
    // Type 2 messages of the heard lines, naming the same creatures as the update.
    std::vector<Bytes> HeardMessages(const WorldUpdate& update);

    const ChatCodec& m_Codec;
    std::vector<Actor> m_Actors;
    std::set<int32_t> m_InView;
    std::vector<Bytes> m_Pending;
    std::vector<Repeated> m_Repeated;
    std::vector<Heard> m_Heard;
    std::vector<int32_t> m_Tells;
    // Where the last tick put each creature, and the corpses of the player's kills.
    std::map<int32_t, std::array<float, 3>> m_LastPlaces;
    CorpsePiles m_Corpses;
    // The tick each dead creature died at, and the wounded creatures' health.
    std::map<int32_t, int> m_Deaths;
    std::map<int32_t, uint8_t> m_Health;
    demo::Place m_Player;
    std::vector<PileRecord> m_DroppedPiles;
    int32_t m_iPartyLineSender = 0;
    int m_iTick = 0;
    int m_iHeldHour = -1;
    bool m_bWeatherDue = false;
    uint32_t m_uSequence = 0;
};

} // namespace testserver
