/*
 * Runs three commands against the offline world and prints the outcome: a timed crowd simulation,
 * a player's death and the laying of a pile. The crowd run moves the world clock itself, queues
 * moves and steps its creatures frame by frame, and its creatures stay until the next run replaces
 * them. The death command reuses one player for as long as this object lives. Piles enter the
 * world's holder map as plain pointers to objects owned here, so this object must go before the
 * world does.
 */
#include "tools/logicprobe/ProbeCrowd.h"

#include "logic/ItemHolder.h"
#include "logic/MobClient.h"
#include "logic/PlayerClient.h"
#include "logic/ThingPresetCache.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
// At 60 steps a second a run of 2 s rounds to 120 frames.
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kMoveEvery = 0.4f;
constexpr float kRingRadius = 6.0f;
constexpr float kPrintEvery = 2.0f;
constexpr int32_t kFirstCrowdId = 2000;

// Where creature i of n stands on its ring around the centre after `moves` moves: each move walks a
// twentieth of the ring.
D3DXVECTOR3 ringPoint(const D3DXVECTOR3& centre, int i, int n, int moves) {
    // For example, creature 1 of 4 after 5 moves has 1/4 + 5/20 = 0.5 of a turn, so it stands 6
    // units from the centre on the -x side.
    const float angle = 2.0f * kPi * (static_cast<float>(i) / static_cast<float>(n) + moves / 20.0f);
    return D3DXVECTOR3(centre.x + kRingRadius * std::cos(angle), centre.y,
                       centre.z + kRingRadius * std::sin(angle));
}

// The next move of a creature, queued behind the one it performs.
void queueMove(MobClient& mob, const D3DXVECTOR3& target, float heading) {
    // Slot 1 is overwritten and the count set to 2 rather than raised, so a move still waiting
    // there is replaced and the queue doesn't pile up.
    MoveRecord& next = mob.m_aMoveQueue[1];
    next.iStepId = demo::kStepWalk;
    next.vTarget = target;
    next.fHeading = heading;
    mob.m_iQueueCount = 2;
}

} // namespace

ProbeCrowd::ProbeCrowd(OfflineWorld& world, FILE* out) : m_World(world), m_pOut(out) {}

ProbeCrowd::~ProbeCrowd() {
    // The whole map is emptied, not just these piles, so this is done only when a pile was added
    // here.
    if (!m_Piles.empty()) {
        m_World.m_ItemHolders.Clear();
    }
}

bool ProbeCrowd::Run(const std::string& command, std::istream& words) {
    if (command == "crowd") {
        int count = 0;
        float seconds = 0.0f;
        // The upper bounds cap a run at 1000 creatures and 36000 frames. Zero seconds is accepted
        // and prints just the starting positions.
        if (!(words >> count >> seconds) || count < 1 || count > 1000 || seconds < 0.0f || seconds > 600.0f) {
            return false;
        }
        RunCrowd(count, seconds);
        return true;
    }
    if (command == "die") {
        float level = 0.0f;
        int32_t total = 0;
        int32_t left = 0;
        if (!(words >> level >> total >> left)) {
            return false;
        }
        Die(level, total, left);
        return true;
    }
    if (command == "pile") {
        return AddPile(words);
    }
    return false;
}

// The crowd stands on a ring around the local player; every 0.4 s each creature is given its next move
// along the ring and every frame steps it.
void ProbeCrowd::RunCrowd(int count, float seconds) {
    const D3DXVECTOR3 centre = m_World.Local()->m_vPos;
    // The last run's creatures go first, since the new ones take the same ids from 2000 up.
    m_Crowd.clear();
    for (int i = 0; i < count; ++i) {
        auto mob = std::make_unique<MobClient>(&m_World);
        mob->m_iId = kFirstCrowdId + i;
        mob->m_iType = demo::kCreatureWolf;
        mob->m_vPos = ringPoint(centre, i, count, 0);
        mob->m_fStepTimer = 0.0f;
        m_Crowd.push_back(std::move(mob));
    }
    std::fprintf(m_pOut, "crowd: %d wolves around (%.1f, %.1f) for %.1f s, a move every %.1f s\n", count,
                 centre.x, centre.z, seconds, kMoveEvery);
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    // Both timers start full, so frame 0 prints the positions and queues the first move at once.
    float sinceMove = kMoveEvery;
    float sincePrint = kPrintEvery;
    int moves = 0;
    // There is one pass more than there are steps: the last pass prints if a print is due and
    // leaves before the clock moves.
    for (int frame = 0; frame <= frames; ++frame) {
        if (sincePrint >= kPrintEvery - 0.001f) {
            sincePrint = 0.0f;
            std::fprintf(m_pOut, "t %5.2f", m_World.m_dGameTime);
            for (const auto& mob : m_Crowd) {
                std::fprintf(m_pOut, " (%.1f, %.1f)", mob->m_vPos.x, mob->m_vPos.z);
            }
            std::fprintf(m_pOut, "\n");
        }
        if (frame == frames) {
            break;
        }
        // The 0.001 of slack absorbs the rounding of summed frame times: a move falls due after 24
        // frames (24/60 = 0.4 s) and a print after 120.
        if (sinceMove >= kMoveEvery - 0.001f) {
            sinceMove = 0.0f;
            ++moves;
            for (int i = 0; i < count; ++i) {
                // The target comes from the ideal ring, so a creature that lags doesn't shift its
                // later targets; the heading is taken from where it really stands.
                const D3DXVECTOR3 target = ringPoint(centre, i, count, moves);
                const float heading =
                    std::atan2(target.x - m_Crowd[i]->m_vPos.x, target.z - m_Crowd[i]->m_vPos.z);
                queueMove(*m_Crowd[static_cast<size_t>(i)], target, heading);
            }
        }
        // The clock moves before the creatures do, so all of them step at the same world time.
        m_World.m_dGameTime += kFrame;
        for (const auto& mob : m_Crowd) {
            mob->Step(kFrame);
        }
        sinceMove += kFrame;
        sincePrint += kFrame;
    }
    std::fprintf(m_pOut, "crowd: %d moves each\n", moves);
}

void ProbeCrowd::Die(float level, int32_t total, int32_t left) {
    // The player is made once; later deaths overwrite the fields below and keep the rest of its
    // state.
    if (m_pPlayer == nullptr) {
        m_pPlayer = std::make_unique<PlayerClient>(&m_World);
    }
    PlayerClient& player = *m_pPlayer;
    player.m_bActive = 1;
    player.m_Level.fBase = level;
    player.m_Level.UpdateTotal();
    player.m_iExperienceTotal = total;
    player.m_aiLevelRecord[1] = left;
    const int result = player.Die();
    // The penalty is the experience given less what remains after Die: 1000 before and 950 after
    // prints 50.
    std::fprintf(m_pOut,
                 "death at level %.0f with %d experience (%d left): penalty %d, level %.0f, experience "
                 "%d, left %d, death step %d\n",
                 level, total, left, total - player.m_iExperienceTotal, player.m_Level.fBase,
                 player.m_iExperienceTotal, player.m_aiLevelRecord[1], result);
}

// pile ID X Y Z PRESET THING: a pile of one thing of the preset in the world's holder map.
bool ProbeCrowd::AddPile(std::istream& words) {
    int32_t id = 0;
    D3DXVECTOR3 at{0.0f, 0.0f, 0.0f};
    int32_t presetId = 0;
    int32_t thingId = 0;
    if (!(words >> id >> at.x >> at.y >> at.z >> presetId >> thingId) || id == 0 ||
        m_World.m_pThingPresetCache == nullptr) {
        return false;
    }
    ThingPreset* preset = m_World.m_pThingPresetCache->Get(presetId);
    if (preset == nullptr) {
        return false;
    }
    // The pile keeps a plain pointer to the thing. The thing lives on the heap, so that pointer
    // stays good when the vector grows.
    m_Things.push_back(std::make_unique<Thing>(*preset, thingId));
    m_Piles.push_back(std::make_unique<ItemHolder>(&m_World, at.x, at.y, at.z, m_Things.back().get()));
    ItemHolder& pile = *m_Piles.back();
    // The id is set before the insert, so the map doesn't meet the pile without it.
    pile.m_iId = id;
    m_World.m_ItemHolders.Insert(&pile);
    std::fprintf(m_pOut, "pile %d at (%.1f, %.1f, %.1f) holds thing %d of preset %d\n", id, at.x, at.y, at.z,
                 thingId, presetId);
    return true;
}
