#pragma once
// The world's answers to the player's attacks, as scenario "basic" plays them: a melee attack step (a
// value packet of a step of actions 64 to 116, 1024 with fists, 1120 with a blade, whose value is the
// target's id) against one of the world's living wolves in view is answered in the next report with the
// player's hit (2), the wolf biting back (1) and the first of the cast striking it too (3); each attack
// takes kHealthPerHit percent of the wolf's health, which its full records then carry, and every third
// attack on a wolf kills it (7), which leaves its corpse in the world (WorldScript::layCorpse), and the
// second of the cast kills another living wolf in view (9), which dies too. Every kBlowsPerLevel-th blow
// that trains a skill the played character holds (the skill whose sub-skills list the step: Light Weapon
// for a blade's, Hand To Hand for the fists') raises that skill a level (95), as use trains a skill; time
// alone raises none. Last comes the cast's ranged shot at the wolf (10), which ends the report.

#include "tools/gamedata/CharacterRecords.h"
#include "tools/testserver/ClientPackets.h"
#include "tools/testserver/WorldScript.h"

#include <cstdint>
#include <map>
#include <vector>

namespace testserver {

class WorldCombat {
public:
    static constexpr int kHitsToKill = 3;
    static constexpr int kHealthPerHit = 37;
    static constexpr int kBlowsPerLevel = 5;

    // The played character's skills as its player record gave them (at each entry into the world): its
    // blows train them from these levels on, counted afresh.
    void play(const std::vector<character::SkillEntry>& skills);
    // The report records that answer the packet; none unless it attacks a wolf of the world in view.
    std::vector<Bytes> answer(const ClientPacket& packet, WorldScript& world);

private:
    struct Trained {
        int16_t level;
        int blows;
    };
    // The skill level record (95) when the blow of the step raises a skill the character holds.
    std::vector<Bytes> Train(int32_t stepId);

    std::map<int32_t, int> m_Hits;
    std::map<int32_t, Trained> m_Skills;
};

} // namespace testserver
