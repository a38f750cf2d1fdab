/*
 * Turns a melee packet into the records of one exchange of blows and changes the world to match.
 * The target is first checked against the living wolves in view; the count of hits on it then
 * decides between a wound and a death, and the blow may raise a skill. Health, deaths and corpses
 * are kept by WorldScript, while the hit and blow counts stay here from one packet to the next.
 */
#include "tools/testserver/WorldCombat.h"

#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoSkills.h"
#include "tools/testserver/ReportRecords.h"

#include <algorithm>
#include <utility>

namespace testserver {

namespace {

constexpr int8_t kPlayerHit = 4;
constexpr int8_t kBite = 7;
constexpr int8_t kCastHit = 9;
constexpr int8_t kBitePart = 1;
constexpr uint8_t kShotDamage = 5;
constexpr uint8_t kShotQuality = 2;
static_assert(WorldCombat::kHealthPerHit * (WorldCombat::kHitsToKill - 1) < WorldScript::kFullHealth);

// A living wolf of the world in view.
bool isWolf(const WorldScript& world, int32_t id) {
    const auto& actors = world.actors();
    return world.inView().count(id) != 0 && world.alive(id) &&
           std::any_of(actors.begin(), actors.end(), [&](const WorldScript::Actor& actor) {
               return actor.id == id && actor.type >= demo::kCreatureWolf;
           });
}

// Another wolf in view than that one; 0 when there is none.
int32_t otherWolf(const WorldScript& world, int32_t wolf) {
    for (int32_t id : world.inView()) {
        if (id != wolf && isWolf(world, id)) {
            return id;
        }
    }
    return 0;
}

} // namespace

void WorldCombat::play(const std::vector<character::SkillEntry>& skills) {
    m_Skills.clear();
    for (const character::SkillEntry& skill : skills) {
        m_Skills[skill.index] = {static_cast<int16_t>(skill.level), 0};
    }
}

std::vector<Bytes> WorldCombat::Train(int32_t stepId) {
    const auto skill = m_Skills.find(demoSkillOfStep(stepId));
    // A blow counts only when its skill is held, since the test for a missing skill stops before
    // the increment. Blows 5, 10 and 15 each raise a level.
    if (skill == m_Skills.end() || ++skill->second.blows % kBlowsPerLevel != 0) {
        return {};
    }
    ++skill->second.level;
    return {skillLevelRecord(static_cast<int16_t>(skill->first), skill->second.level)};
}

std::vector<Bytes> WorldCombat::answer(const ClientPacket& packet, WorldScript& world) {
    const int32_t action = packet.stepId >> 4;
    if (packet.kind != ClientPacket::Kind::Value || action < demo::kFirstMeleeAction ||
        action > demo::kLastMeleeAction || !isWolf(world, packet.value)) {
        return {};
    }
    const int32_t wolf = packet.value;
    // The cast must stay the first two of the world's actors, since they are picked by position.
    const int32_t striker = world.actors()[0].id;
    const int32_t archer = world.actors()[1].id;
    std::vector<Bytes> records = {damageDealtRecord(wolf, kPlayerHit),
                                  damageTakenRecord(wolf, kBite, kBitePart),
                                  damageOtherRecord(striker, wolf, kCastHit, kBitePart)};
    // Runs 1, 2, 0: two hits take 37 and then 74, the third kills. That third one passes full
    // health to woundCreature, so layCorpse must come after it to clear the wound.
    const int hits = ++m_Hits[wolf] % kHitsToKill;
    world.woundCreature(wolf, static_cast<uint8_t>(WorldScript::kFullHealth - hits * kHealthPerHit));
    if (hits == 0) {
        records.push_back(killedTargetRecord(wolf));
        world.layCorpse(wolf);
        if (const int32_t other = otherWolf(world, wolf); other != 0) {
            records.push_back(killedOtherRecord(archer, other));
            // Unlike the player's own kill, this one lays no corpse.
            world.killCreature(other);
        }
    }
    for (Bytes& raised : Train(packet.stepId)) {
        records.push_back(std::move(raised));
    }
    records.push_back(shotRecord(archer, wolf, kShotDamage, kShotQuality));
    return records;
}

} // namespace testserver
