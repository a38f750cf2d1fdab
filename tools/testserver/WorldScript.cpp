/*
 * Plays the world around one player, tick by tick: actors walking circles, their wounds and
 * deaths, piles on the ground and a repeating script of chat and notices. Between ticks, callers
 * queue records and lines and report kills and the player's place; tick() then works out the
 * actors, gathers the records into one report and returns it with the world update, followed by
 * the heard lines. Walks and scripted events are computed from the tick number, while deaths and
 * wounds override the walk with the last place stored for the creature.
 */
#include "tools/testserver/WorldScript.h"

#include "tools/emfwriter/EMFWriter.h"
#include "tools/gamedata/CharacterRecords.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/testserver/BasicScenario.h"
#include "tools/testserver/ClientPackets.h"
#include "tools/testserver/ReportRecords.h"
#include "tools/testserver/SocialRecords.h"
#include "tools/testserver/WorldUpdates.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace testserver {

namespace {

constexpr int8_t kCastRace = 1;
// A weather report every 20 s (and at each entry, WorldScript::playerEntered); the first of the cast
// introduces itself every minute. No game message: those tell of drowning, falls and shop prices, and the
// world here has none of them to tell.
constexpr int kWeatherEvery = 200;
constexpr int kGreetingEvery = 600;
constexpr int kGreetingAt = 30;
// The cast's lines and the message ids of its tells and party lines (one more each minute).
constexpr const char* kTellText = "WELCOME TO THE FOREST";
constexpr const char* kPartyText = "FIRE AT THE CAMP TONIGHT";
constexpr const char* kSayText = "THE RIVER IS NORTH";
constexpr const char* kShoutText = "WOLVES AT THE GATE";
constexpr int32_t kTellIds = 7000;
constexpr int32_t kPartyLineIds = 7500;
const KnownCharacter kScriptedKnown = {4113, "Maelis", "of the cast"};

// Creatures walk a little above the ground, so that they land on it; piles lie on it.
constexpr float kAboveGround = 0.5f;

float groundAt(float x, float z) {
    return emfGroundHeight(demo::kMapSegments, demo::kMapSegments, x, z);
}

PileRecord pileOnGround(int32_t id, int kind, float x, float z) {
    return {id, kind, x, groundAt(x, z), z};
}

// Stands in when the script is built with a null codec; being static, it outlives any script that
// refers to it.
const ChatCodec& emptyCodec() {
    static const ChatCodec codec;
    return codec;
}

Bytes appearanceOf(const WorldScript::Actor& actor, int tick) {
    character::ModelAppearance looks;
    looks.modelId = actor.id;
    looks.type = actor.type;
    // Types from 16 up also send their number as the preset; lower ones, such as the cast's race
    // 1, leave it at its default.
    if (actor.type >= 16) {
        looks.presetId = static_cast<uint8_t>(actor.type);
    }
    if (actor.id == WorldScript::kArmedCast) {
        looks.held[0].meshId = static_cast<uint16_t>(WorldScript::armedCastWeapon(tick));
        looks.held[0].values[0] = static_cast<uint16_t>(demo::kTextureSword);
    }
    return character::appearance(looks);
}

} // namespace

// Sword for kWeaponChangeEvery ticks, then axe for as many. The answer changes only at multiples
// of kWeaponChangeEvery, and tick() sends a new appearance at just those ticks.
int32_t WorldScript::armedCastWeapon(int tick) {
    return tick % (2 * kWeaponChangeEvery) < kWeaponChangeEvery ? demo::kMeshSword : demo::kMeshAxe;
}

// Each actor is given as id, type, circle radius, turn in radians per tick, starting angle and
// centre; at 0.02 a full circle takes about 314 ticks. The two of the cast must stay first, since
// PlayScript, the greeting and WorldCombat pick them by index.
WorldScript::WorldScript(const ChatCodec* codec)
    : m_Codec(codec != nullptr ? *codec : emptyCodec()),
      m_Actors{
          {4101, kCastRace, 6.0f, 0.02f, 0.0f, demo::kStartPosition},
          {4102, kCastRace, 8.0f, -0.015f, 1.5f, demo::kStartPosition},
          {5001, static_cast<int8_t>(demo::kCreatureWolf), 14.0f, 0.03f, 3.0f, demo::kStartPosition},
          {5002, static_cast<int8_t>(demo::kCreatureGreyWolf), 18.0f, -0.025f, 4.5f, demo::kStartPosition},
          {kLeavingWolf, static_cast<int8_t>(demo::kCreatureBlackWolf), 22.0f, 0.02f, 0.7f,
           demo::kStartPosition},
          {kRoadWolf, static_cast<int8_t>(demo::kCreatureWolf), 4.0f, 0.04f, 3.0f, demo::kWolfDen},
          {kRoadWolf + 1, static_cast<int8_t>(demo::kCreatureGreyWolf), 7.0f, -0.03f, 4.5f, demo::kWolfDen},
          {kRoadWolf + 2, static_cast<int8_t>(demo::kCreatureBlackWolf), 10.0f, 0.02f, 0.7f, demo::kWolfDen},
      },
      m_Player{demo::kStartPosition.x, demo::kStartGroundHeight, demo::kStartPosition.z} {}

// The view is a square reaching kViewRange to each side of the player, edges excluded, not a
// circle.
bool WorldScript::InView(float x, float z) const {
    return std::fabs(x - m_Player.x) < kViewRange && std::fabs(z - m_Player.z) < kViewRange;
}

// A place more than kWalkReach away on either axis is dropped and the old one stays, so the next
// report is again measured from the last place accepted.
void WorldScript::playerReported(const demo::Place& place) {
    if (std::fabs(place.x - m_Player.x) <= kWalkReach && std::fabs(place.z - m_Player.z) <= kWalkReach) {
        m_Player = place;
    }
}

bool WorldScript::Present(const Actor& actor) const {
    if (actor.id != kLeavingWolf) {
        return true;
    }
    // The wolf is away from kAbsentFrom up to, but not including, kAbsentTo in each cycle.
    const int at = m_iTick % kAbsenceCycle;
    return at < kAbsentFrom || at >= kAbsentTo;
}

// Skips numbers whose low byte is zero: 255 is followed by 257, and a wrap to 0 gives 1.
uint32_t WorldScript::NextSequence() {
    ++m_uSequence;
    if ((m_uSequence & 0xFF) == 0) {
        ++m_uSequence;
    }
    return m_uSequence;
}

void WorldScript::addRecords(const std::vector<Bytes>& records) {
    m_Pending.insert(m_Pending.end(), records.begin(), records.end());
}

// The record rides in that many of the coming reports. TakeRepeated sends before it counts down,
// so even a count of 0 sends it once.
void WorldScript::addRepeated(const Bytes& record, int reports) {
    m_Repeated.push_back({record, reports});
}

void WorldScript::addHeardLine(int32_t step, int32_t sender, const Bytes& coded) {
    m_Heard.push_back({step, heardLineData(sender, coded)});
}

static_assert(CorpsePiles::kLyingTicks == 60 * WorldScript::kTicksPerSecond, "a corpse lies for 60 s");

// The corpse lies where the creature was last placed, but at ground height, since the stored
// height is the walking one. A creature never placed dies without a corpse.
void WorldScript::layCorpse(int32_t creature) {
    killCreature(creature);
    const auto place = m_LastPlaces.find(creature);
    if (place != m_LastPlaces.end()) {
        const float x = place->second[0];
        const float z = place->second[2];
        m_Corpses.lay(creature, x, groundAt(x, z), z, m_iTick);
    }
}

void WorldScript::killCreature(int32_t creature) {
    // try_emplace keeps the tick of the first death, so killing a dead creature again does not
    // prolong its absence. Dropping the wound lets it walk afterwards instead of standing still.
    m_Deaths.try_emplace(creature, m_iTick);
    m_Health.erase(creature);
}

std::vector<Bytes> WorldScript::answerPickUp(const ClientPacket& packet) const {
    return m_Corpses.answerPickUp(packet, m_iTick);
}

void WorldScript::PlayScript(std::vector<Bytes>& records) {
    const int at = m_iTick % kScriptCycle;
    const int32_t cycle = m_iTick / kScriptCycle;
    const int32_t first = m_Actors[0].id;
    const int32_t second = m_Actors[1].id;
    switch (at) {
    case kTellAt:
        m_Tells.push_back(kTellIds + cycle);
        addRepeated(tellLineRecord(first, kTellIds + cycle, m_Codec.encode(kTellText)));
        break;
    case kPartyLineAt:
        if (m_iPartyLineSender != 0) {
            addRepeated(
                partyLineRecord(m_iPartyLineSender, kPartyLineIds + cycle, m_Codec.encode(kPartyText)));
        }
        break;
    case kSayAt:
        addHeardLine(kHeardSayStep, second, m_Codec.encode(kSayText));
        break;
    case kShoutAt:
        addHeardLine(kHeardShoutStep, first, m_Codec.encode(kShoutText));
        break;
    case kKnownAt:
        records.push_back(knownCharacterRecord(kScriptedKnown));
        break;
    case kThingGainedAt:
        records.push_back(thingForBackpackRecord(demo::kPresetHealthPotion, kScriptedThing, 1));
        break;
    case kThingLostAt:
        records.push_back(thingLostRecord(kScriptedThing));
        break;
    default:
        break;
    }
}

void WorldScript::TakeRepeated(std::vector<Bytes>& records) {
    for (Repeated& repeated : m_Repeated) {
        records.push_back(repeated.record);
        --repeated.left;
    }
    std::erase_if(m_Repeated, [](const Repeated& repeated) { return repeated.left <= 0; });
}

// An update holds a single step, so each line gets a message of its own, naming by id alone the
// creatures of this tick's update. Clearing the queue makes each line go out once.
std::vector<Bytes> WorldScript::HeardMessages(const WorldUpdate& update) {
    std::vector<Bytes> messages;
    for (const Heard& heard : m_Heard) {
        WorldUpdate objects;
        objects.type = 2;
        std::copy(std::begin(update.origin), std::end(update.origin), objects.origin);
        for (const CreatureRecord& creature : update.creatures) {
            CreatureRecord named;
            named.id = creature.id;
            objects.creatures.push_back(named);
        }
        objects.step = heard.step;
        objects.stepParameters = heard.data;
        messages.push_back(worldUpdateMessage(objects));
    }
    m_Heard.clear();
    return messages;
}

// A living creature walks its circle, a wounded one stands where it was struck (a full record keeps it
// there with its health); a dead one stands where it fell for kDownTicks (without health), then is out
// of the world until it has been dead as long as a corpse lies, when it walks again at full health.
// False when the creature is not in the world.
bool WorldScript::ActorRecord(const Actor& actor, CreatureRecord& record) {
    record.id = actor.id;
    // Death is looked at before presence, so the leaving wolf's body stays in place even during
    // its absence.
    if (const auto death = m_Deaths.find(actor.id); death != m_Deaths.end()) {
        const int dead = m_iTick - death->second;
        if (dead < CorpsePiles::kLyingTicks) {
            const auto& place = m_LastPlaces[actor.id];
            record.motion = CreatureRecord::Motion::kStill;
            record.x = place[0];
            record.y = place[1];
            record.z = place[2];
            record.health = 0;
            return dead < kDownTicks;
        }
        // The creature goes on to the walk below and returns where the current tick puts it on its
        // circle, not where it fell.
        m_Deaths.erase(death);
    }
    // Asked before the wound, so the leaving wolf goes on schedule even when wounded.
    if (!Present(actor)) {
        return false;
    }
    // A wounded creature stands and fights where it was struck.
    if (const auto wounded = m_Health.find(actor.id); wounded != m_Health.end()) {
        const auto& place = m_LastPlaces[actor.id];
        record.motion = CreatureRecord::Motion::kStill;
        record.x = place[0];
        record.y = place[1];
        record.z = place[2];
        record.health = wounded->second;
        return true;
    }
    // Wolf 5001 at tick 100: 3.0 + 0.03 * 100 = 6.0 radians, which puts it about 13.4 along x and
    // -3.9 along z from its centre.
    const float angle = actor.phase + actor.speed * static_cast<float>(m_iTick);
    record.motion = CreatureRecord::Motion::kMoving;
    record.step = kWalkStep;
    record.x = actor.centre.x + actor.radius * std::cos(angle);
    record.z = actor.centre.z + actor.radius * std::sin(angle);
    record.y = groundAt(record.x, record.z) + kAboveGround;
    // Faces along the circle: a quarter turn ahead of the angle, or behind it when the speed is
    // negative, folded into -pi to pi. An angle of 6.0 gives 7.57, folded to about 1.29.
    record.heading = std::remainder(angle + (actor.speed > 0.0f ? 1.5707963f : -1.5707963f), 6.2831853f);
    record.combat = actor.id == kArmedCast;
    record.health = kFullHealth;
    // layCorpse and the still records of the dead and wounded read this place.
    m_LastPlaces[actor.id] = {record.x, record.y, record.z};
    return true;
}

// Things lying beside the start position and a corpse beside them, the corpses of the kills, the
// player's dropped things: those in view, each with the marker of its kind.
void WorldScript::AddPiles(WorldUpdate& update) const {
    // The list is built anew for each full update from the corpses lying at this tick and the
    // current dropped piles, so whatever has gone since is simply not listed.
    std::vector<PileRecord> piles = {
        pileOnGround(kThingsPile, 1, demo::kStartPosition.x + 3.0f, demo::kStartPosition.z + 4.0f),
        pileOnGround(kCorpsePile, CorpsePiles::kCorpseKind, demo::kStartPosition.x - 3.0f,
                     demo::kStartPosition.z + 4.0f)};
    for (const PileRecord& corpse : m_Corpses.lying(m_iTick)) {
        piles.push_back(corpse);
    }
    piles.insert(piles.end(), m_DroppedPiles.begin(), m_DroppedPiles.end());
    for (const PileRecord& pile : piles) {
        if (InView(pile.x, pile.z)) {
            const bool corpse = pile.kind == CorpsePiles::kCorpseKind;
            update.markedPiles.push_back({pile, corpse ? demo::kMarkerCorpse : demo::kMarkerPile});
        }
    }
}

std::vector<Bytes> WorldScript::tick() {
    WorldUpdate update;
    update.type = m_iTick % kFullEvery == 0 ? 1 : 0;
    update.origin[0] = m_Player.x;
    update.origin[1] = m_Player.y;
    update.origin[2] = m_Player.z;
    std::set<int32_t> named;
    std::vector<Bytes> records;
    for (const Actor& actor : m_Actors) {
        CreatureRecord record;
        // ActorRecord must come before the view test, because it also ends deaths and stores
        // places for actors out of view.
        if (!ActorRecord(actor, record) || !InView(record.x, record.z)) {
            continue;
        }
        update.creatures.push_back(record);
        named.insert(actor.id);
        const bool weaponChanged = actor.id == kArmedCast && m_iTick % kWeaponChangeEvery == 0;
        // m_InView still holds the previous tick's ids here, so an actor that has just come into
        // view gets its appearance at once.
        if (m_InView.count(actor.id) == 0 || update.type == 1 || weaponChanged) {
            records.push_back(appearanceOf(actor, m_iTick));
        }
    }
    if (update.type == 1) {
        AddPiles(update);
        update.hasTarget = true;
        update.target[0] = static_cast<int32_t>(demo::kStartPosition.x) + 10;
        update.target[1] = static_cast<int32_t>(demo::kStartPosition.y);
        update.target[2] = static_cast<int32_t>(demo::kStartPosition.z) + 10;
    }
    if (m_iTick % kWeatherEvery == 0 || m_bWeatherDue) {
        m_bWeatherDue = false;
        // Unless an hour is held, it moves on by one every 200 ticks and runs from 8 to 19: tick
        // 2200 gives 19, tick 2400 gives 8 again.
        const int hour = m_iHeldHour >= 0 ? m_iHeldHour : 8 + m_iTick / kWeatherEvery % 12;
        records.push_back(weatherRecord(1, static_cast<int8_t>(hour), 0, 0));
    }
    if (m_iTick % kGreetingEvery == kGreetingAt) {
        records.push_back(introductionRecord({m_Actors[0].id, "Arvel", "of the cast"}));
    }
    // Must run before TakeRepeated, so that a tell or party line started now already rides in this
    // tick's report.
    PlayScript(records);
    TakeRepeated(records);
    // Queued records go in last and in their own order, which keeps a shot that ends WorldCombat's
    // answer behind the script's records.
    records.insert(records.end(), m_Pending.begin(), m_Pending.end());
    m_Pending.clear();
    m_InView = std::move(named);
    // The counter already names the coming tick when tick() returns, so a kill made between ticks
    // is dated with it and counts as 0 ticks old there.
    ++m_iTick;
    // A sequence number is drawn only when there are records, so a tick without any leaves no gap
    // in the numbering.
    const Bytes report = records.empty() ? Bytes{} : extendedReport(NextSequence(), records);
    std::vector<Bytes> messages = {worldUpdateMessage(update, report)};
    for (Bytes& heard : HeardMessages(update)) {
        messages.push_back(std::move(heard));
    }
    return messages;
}

} // namespace testserver
