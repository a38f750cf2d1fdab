// 500 other creatures and the local player stepped through 600 frames of 1/60 s in the offline world on
// the demo's game data and the flat grid, each creature given a queued walk move every 0.4 s (no
// drawing), against a plain loop over 500 structs doing the same motion arithmetic: series of 0.05 s
// sub-steps against the same flat move, the interpolation, the heading wrap, three pool regenerations,
// the animation time and a switch on the step id that sets the velocity and the timer. Prints both times
// and the ratio.

#include "logic/Action.h"
#include "logic/DirectoryTable.h"
#include "logic/GameFileLookup.h"
#include "logic/MobClient.h"
#include "logic/PlayerClient.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoGameData.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kCreatures = 500;
constexpr int kFrames = 600;
constexpr float kFrame = 1.0f / 60.0f;
// 0.4 s is 24 frames, so the 600 frames (10 s) hold about 25 moves for each creature.
constexpr float kMoveEvery = 0.4f;
constexpr float kPi = 3.14159265358979f;
constexpr int kRounds = 5;

double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The walk target of creature i at move n: around its own spot.
D3DXVECTOR3 moveTarget(int i, int n) {
    // The spots form a grid of 25 columns, 8 units apart, and the target circles its spot at
    // radius 1, by 0.3 radians a move. Creature 27 is in column 2 of row 1, so its circle is
    // centred on (116, 0, 108).
    const float angle = 0.3f * static_cast<float>(n) + static_cast<float>(i);
    return D3DXVECTOR3(100.0f + static_cast<float>(i % 25) * 8.0f + std::cos(angle), 0.0f,
                       100.0f + static_cast<float>(i / 25) * 8.0f + std::sin(angle));
}

// Times the real classes. The caller passes newly built objects, since the frames change their
// state.
double runModel(OfflineWorld& world, std::vector<std::unique_ptr<MobClient>>& mobs, PlayerClient& player) {
    const auto start = std::chrono::steady_clock::now();
    // Starts full, so the first frame already gives out a move.
    float sinceMove = kMoveEvery;
    int move = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        sinceMove += kFrame;
        if (sinceMove >= kMoveEvery) {
            // Subtracts the interval and does not reset to 0, so the remainder carries over and
            // the moves keep their average rate.
            sinceMove -= kMoveEvery;
            ++move;
            for (size_t i = 0; i < mobs.size(); ++i) {
                // Writes slot 1 and sets the count to 2, leaving slot 0 as it is. A move still
                // waiting in slot 1 is replaced.
                MoveRecord& next = mobs[i]->m_aMoveQueue[1];
                next.iStepId = demo::kStepWalk;
                next.vTarget = moveTarget(static_cast<int>(i), move);
                // std::remainder brings the heading into -pi to pi: move 11 gives 3.3, which
                // becomes about -2.98.
                next.fHeading = std::remainder(0.3f * static_cast<float>(move), 2.0f * kPi);
                mobs[i]->m_iQueueCount = 2;
            }
        }
        // The world clock moves on before anyone steps, so the player and the creatures see the
        // same time within a frame.
        world.m_dGameTime += kFrame;
        player.Step(kFrame);
        for (auto& mob : mobs) {
            mob->Step(kFrame);
        }
    }
    return seconds(start);
}

// The plain reference: the same motion arithmetic over structs.
struct PlainCreature {
    D3DXVECTOR3 pos;
    D3DXVECTOR3 velocity;
    D3DXVECTOR3 delta;
    // The start position and up to 20 sub-steps. ringIndex is the last entry filled, so the loop
    // in plainMotion stops at 20.
    D3DXVECTOR3 ring[21];
    int ringIndex = 0;
    float heading = 0.0f;
    float turnRate = 0.0f;
    float timer = 0.0f;
    float sin = 0.0f;
    float cos = 1.0f;
    float age = 0.0f;
    float animTime = 0.0f;
    float pools[3] = {50.0f, 50.0f, 50.0f};
    double simTime = 0.0;
    double stepStart = 0.0;
    int32_t queued = 0;
    D3DXVECTOR3 target;
    float targetHeading = 0.0f;
};

// The flat ground behind a call that the compiler cannot see through, as the grid is.
struct PlainGround {
    virtual ~PlainGround() = default;
    // Writes the movement that is really made: a fall that would end below 0 is cut to land on it.
    // From y = 0.1 a delta of -0.3 comes out as -0.1.
    virtual void Move(const D3DXVECTOR3& pos, const D3DXVECTOR3& delta, D3DXVECTOR3& out) {
        out = delta;
        if (pos.y + delta.y < 0.0f) {
            out.y = -pos.y;
        }
    }
};

void plainStep(PlainCreature& c, int32_t stepId) {
    switch (stepId) {
    case demo::kStepWalk:
        c.velocity = D3DXVECTOR3(c.sin * 2.8f, c.velocity.y, c.cos * 2.8f);
        c.timer = 0.4f;
        break;
    default:
        c.velocity = D3DXVECTOR3(0.0f, c.velocity.y, 0.0f);
        c.timer = 0.0f;
        break;
    }
}

// Brings a heading into the range above -pi up to pi by at most one full turn. Callers with larger
// angles reduce them with fmod first.
float plainWrap(float heading) {
    if (heading > kPi) {
        heading -= 2.0f * kPi;
    } else if (heading <= -kPi) {
        heading += 2.0f * kPi;
    }
    return heading;
}

// A series of 0.05 s sub-steps over the step (or the idle series) whenever the simulation is behind,
// the interpolation between the ring entries, the heading, the pools and the animation time.
void plainMotion(PlainCreature& c, PlainGround& ground, double now, float elapsed) {
    // A whole series is worked out ahead in one go, and the frames after it just interpolate until
    // the clock passes its end.
    if (c.simTime < now) {
        c.ring[0] = c.pos;
        c.simTime = now;
        c.stepStart = now;
        c.ringIndex = 0;
        c.delta = D3DXVECTOR3(c.velocity.x * 0.05f, 0.0f, c.velocity.z * 0.05f);
        // A timer of 0.4 gives 8 sub-steps; the idle length of 0.2333 gives 5, ending at 0.25. The
        // 0.001 in the loop test keeps rounding in the summed times from adding one more.
        const double series = c.timer == 0.0f ? 0.2333 : c.timer;
        while (c.simTime - c.stepStart + 0.001 < series && c.ringIndex < 20) {
            c.simTime += 0.05;
            c.delta.y = (c.velocity.y - 0.15f) * 0.05f;
            D3DXVECTOR3 out;
            ground.Move(c.ring[c.ringIndex], c.delta, out);
            ++c.ringIndex;
            c.ring[c.ringIndex] = c.ring[c.ringIndex - 1] + out;
            // The vertical speed follows from the move the ground allowed, less a constant pull.
            // Standing on the ground out.y is 0, so the speed settles at -0.3 and does not build
            // up.
            c.velocity.y = std::clamp(out.y * 20.0f - 0.3f, -12.0f, 12.0f);
        }
    }
    // Time since the start of the series in sub-steps: 0.12 s gives 2.4, so k = 2 and f = 0.4, a
    // point 40% of the way from entry 2 to entry 3.
    const double steps = (now - c.stepStart) * 20.0;
    int k = steps > 0.0 ? static_cast<int>(std::min(steps, 20.0)) : 0;
    float f = static_cast<float>(steps - k);
    // Past the end of the series the last entry holds, which also keeps ring[k + 1] within the
    // filled part.
    if (k >= c.ringIndex) {
        k = c.ringIndex;
        f = 0.0f;
    }
    c.pos = k < c.ringIndex ? c.ring[k] + (c.ring[k + 1] - c.ring[k]) * f : c.ring[k];
    // turnRate is in half turns a second, hence the factor of pi.
    c.heading = plainWrap(c.heading + elapsed * c.turnRate * kPi);
    c.age += elapsed;
    for (float& pool : c.pools) {
        pool = std::min(100.0f, pool + elapsed * 0.3f);
    }
    c.animTime += elapsed * 1000.0f;
    // Kept for the next frame, where plainStep takes the walking direction from them.
    c.sin = std::sin(c.heading);
    c.cos = std::cos(c.heading);
}

double runPlain(std::vector<PlainCreature>& creatures) {
    auto ground = std::make_unique<PlainGround>();
    const auto start = std::chrono::steady_clock::now();
    double now = 0.0;
    float sinceMove = kMoveEvery;
    int move = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        sinceMove += kFrame;
        if (sinceMove >= kMoveEvery) {
            sinceMove -= kMoveEvery;
            ++move;
            for (size_t i = 0; i < creatures.size(); ++i) {
                creatures[i].queued = demo::kStepWalk;
                creatures[i].target = moveTarget(static_cast<int>(i), move);
                creatures[i].targetHeading = std::remainder(0.3f * static_cast<float>(move), 2.0f * kPi);
            }
        }
        now += kFrame;
        for (PlainCreature& c : creatures) {
            if (c.timer > 0.0f) {
                c.timer -= kFrame;
            }
            // A waiting move is taken up once the current step has run out; until then it stays
            // queued, and a newer one may replace it.
            if (c.timer <= 0.0f && c.queued != 0) {
                c.pos = c.target;
                const float old = plainWrap(std::fmod(c.heading, 2.0f * kPi));
                c.heading = c.targetHeading;
                plainStep(c, c.queued);
                const float change = plainWrap(std::fmod(c.heading - old, 2.0f * kPi));
                if (c.timer > 0.0f) {
                    // Spreads the turn over the step, in half turns a second: a change of 0.3
                    // radians over 0.4 s adds 0.3 / (0.4 * pi), about 0.239. The test above avoids
                    // a division by zero.
                    c.turnRate += change / (c.timer * kPi);
                }
                // The heading goes back to its old value because plainMotion does the turning, a
                // little each frame.
                c.heading = old;
                c.queued = 0;
            }
            // The step ran out with no move waiting. The timer is set to exactly 0, which fails
            // this test in later frames, so the change to standing is made once.
            if (c.timer < 0.0f) {
                c.timer = 0.0f;
                plainStep(c, 0);
            }
            plainMotion(c, *ground, now, kFrame);
        }
    }
    return seconds(start);
}

} // namespace

int main() {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vr_bench_creatures_" + std::to_string(getpid()));
    if (!writeDemoGameData(root.string())) {
        return 1;
    }
    const std::string gameDir = root.string() + "\\";
    setGameFileLookup(gameDir.c_str(), nullptr);
    double model = 1e30;
    double plain = 1e30;
    float checksum = 0.0f;
    for (int round = 0; round < kRounds; ++round) {
        {
            // World, player and creatures are built anew for each round, so every round starts
            // from the same positions and none of the building is timed.
            OfflineWorld world(demo::kRaceHirudon, D3DXVECTOR3(200.0f, 0.0f, 200.0f));
            PlayerClient player(&world);
            std::vector<std::unique_ptr<MobClient>> mobs;
            for (int i = 0; i < kCreatures; ++i) {
                auto mob = std::make_unique<MobClient>(&world);
                mob->m_iId = 1000 + i;
                mob->m_iType = demo::kCreatureWolf;
                mob->m_vPos = moveTarget(i, 0);
                mobs.push_back(std::move(mob));
            }
            model = std::min(model, runModel(world, mobs, player));
            // Reading a result from both sides and printing the sum keeps the compiler from
            // dropping the work as unused.
            checksum += mobs[7]->m_vPos.x;
        }
        std::vector<PlainCreature> creatures(kCreatures);
        for (int i = 0; i < kCreatures; ++i) {
            // The same starting spots as the real creatures have, move 0 of each circle.
            creatures[static_cast<size_t>(i)].pos = moveTarget(i, 0);
        }
        plain = std::min(plain, runPlain(creatures));
        checksum += creatures[7].pos.x;
    }
    std::printf("creatures: %d others and the local player, %d frames: model %.3f ms, plain loop %.3f ms "
                "(checksum %.1f)\n",
                kCreatures, kFrames, model * 1000.0, plain * 1000.0, checksum);
    std::printf("RATIO creature_update_vs_plain %.3f target <= 3.0\n", model / plain);
    delete g_pDirectoryTable;
    g_pDirectoryTable = nullptr;
    setGameFileLookup("", nullptr);
    std::filesystem::remove_all(root);
    return 0;
}
