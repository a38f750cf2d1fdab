// Posing and skinning 100 creatures of 40 bones and 2,000 vertices each, on the plain path (D3DX
// transforms) and on the fast path (our SSE versions of the 3DNow! routines, the skinning loop on AVX
// where the processor has it), in the same run. Every
// creature plays a 60-frame animation with keys every 4 frames while blending into a second one, and
// every vertex hangs on two bones. The results of both paths are compared before timing. The ratio is
// the plain path's time divided by the fast path's: the fast path's speed-up.

#include "engine/MemFile.h"
#include "models/CpuCaps.h"
#include "models/MeshSkin.h"
#include "models/Skeleton.h"
#include "tools/bns/BnsWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kCreatures = 100;
constexpr int kBones = 40;
constexpr int kVertices = 2000;
constexpr int kFrames = 60;
constexpr int kRounds = 20;
constexpr int kFramesPerRound = 10;

// A three-way branching tree of bones with a 60-frame animation; the turn rate varies by variant.
BnsFile creatureFile(int variant) {
    BnsFile bns;
    bns.records.push_back({0, "walk", kFrames, 30});
    for (int i = 0; i < kBones; ++i) {
        BnsNode node;
        node.name = "bone" + std::to_string(i);
        node.parent = i == 0 ? -1 : (i - 1) / 3;
        node.bindPosition[0] = i == 0 ? 0.0f : 0.5f;
        node.bindPosition[1] = i == 0 ? 0.0f : 0.25f * static_cast<float>(i % 3);
        for (int f = 0; f < kFrames; f += 4) {
            const float half = 0.01f * static_cast<float>(f * (1 + (i + variant) % 4));
            node.positionKeys.push_back({static_cast<int16_t>(f), node.bindPosition[0],
                                         node.bindPosition[1] + 0.01f * static_cast<float>(f % 8), 0.0f});
            node.rotationKeys.push_back({static_cast<int16_t>(f), std::sin(half) * 0.6f, 0.0f,
                                         std::sin(half) * 0.8f, std::cos(half)});
        }
        bns.nodes.push_back(node);
    }
    completeBnsFile(bns);
    return bns;
}

bool loadSkeleton(Skeleton& skeleton, const BnsFile& bns) {
    const std::vector<uint8_t> bytes = encodeBnsFile(bns);
    auto* buffer = new uint8_t[bytes.size()];
    std::memcpy(buffer, bytes.data(), bytes.size());
    CMemFile file;
    file.Attach(buffer, static_cast<int>(bytes.size()), true);
    return skeleton.LoadFromMemFile(file, "bench");
}

struct Creature {
    Skeleton skeleton;
    Skeleton blend;
    MeshSkin skin;
};

void buildSkin(MeshSkin& skin, const Skeleton& skeleton) {
    skin.Resize(kVertices);
    skin.editInfluenceLists().resize(kBones);
    for (int v = 0; v < kVertices; ++v) {
        const int a = v % kBones;
        const int b = (v * 7 + 1) % kBones;
        const D3DXVECTOR3 joint = skeleton.getBone(a)->getWorldPosition();
        const float s = static_cast<float>(v % 17) * 0.01f;
        skin.BindPositions[static_cast<size_t>(v)] = joint + D3DXVECTOR3(s, -s, 0.5f * s);
        skin.SkinnedFlags[static_cast<size_t>(v)] = 1;
        skin.editInfluenceLists()[static_cast<size_t>(a)].Entries.push_back({3 * v, 0.6f});
        skin.editInfluenceLists()[static_cast<size_t>(b)].Entries.push_back({3 * v, 0.4f});
    }
}

bool buildCreatures(std::vector<std::unique_ptr<Creature>>& creatures) {
    for (int c = 0; c < kCreatures; ++c) {
        auto creature = std::make_unique<Creature>();
        if (!loadSkeleton(creature->skeleton, creatureFile(c % 5)) ||
            !loadSkeleton(creature->blend, creatureFile(c % 5 + 1))) {
            return false;
        }
        KeyTrackSet* tracks[kBones];
        creature->blend.getBoneTracks(tracks);
        creature->skeleton.setBlendTracks(tracks, 0);
        creature->skeleton.setAllTrackModes(true, 0.3f, true, 0.3f);
        buildSkin(creature->skin, creature->skeleton);
        creatures.push_back(std::move(creature));
    }
    return true;
}

void step(std::vector<std::unique_ptr<Creature>>& creatures, int frame, bool fast) {
    g_bUseSSE = fast;
    for (size_t c = 0; c < creatures.size(); ++c) {
        Creature& creature = *creatures[c];
        const int f = (frame + static_cast<int>(c)) % kFrames;
        creature.skeleton.setBlendFrame(f / 2);
        creature.skeleton.Pose(f);
        if (fast) {
            creature.skin.Skin3DNow(&creature.skeleton);
        } else {
            creature.skin.Skin(&creature.skeleton);
        }
    }
}

double roundSeconds(std::vector<std::unique_ptr<Creature>>& creatures, bool fast) {
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFramesPerRound; ++frame) {
        step(creatures, frame * 3, fast);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

// Best round of each path; the rounds alternate so that both meet the same machine load.
void bestSeconds(std::vector<std::unique_ptr<Creature>>& creatures, double& plain, double& fast) {
    plain = 1e30;
    fast = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        plain = std::min(plain, roundSeconds(creatures, false));
        fast = std::min(fast, roundSeconds(creatures, true));
    }
}

// Largest difference between the two paths over every skinned vertex of every creature at a few frames.
float largestDifference(std::vector<std::unique_ptr<Creature>>& creatures) {
    float largest = 0.0f;
    for (int frame : {0, 13, 31, 58}) {
        step(creatures, frame, false);
        std::vector<std::vector<D3DXVECTOR3>> plain;
        for (const auto& creature : creatures) {
            plain.push_back(creature->skin.SkinnedPositions);
        }
        step(creatures, frame, true);
        for (size_t c = 0; c < creatures.size(); ++c) {
            for (size_t v = 0; v < plain[c].size(); ++v) {
                const D3DXVECTOR3 d = creatures[c]->skin.SkinnedPositions[v] - plain[c][v];
                largest = std::max({largest, std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)});
            }
        }
    }
    return largest;
}

} // namespace

int main() {
    detectProcessorFeatures();
    if (!HasCpuSSE()) {
        std::printf("bench_skinning: this processor has no SSE\n");
        return 1;
    }
    std::vector<std::unique_ptr<Creature>> creatures;
    if (!buildCreatures(creatures)) {
        std::printf("bench_skinning: the creature files did not load\n");
        return 1;
    }
    const float difference = largestDifference(creatures);
    const bool equal = difference <= 1e-4f;
    std::printf("largest difference between the paths: %g (%s)\n", static_cast<double>(difference),
                equal ? "equal within 1e-4" : "NOT EQUAL");
    double plain = 0.0;
    double fast = 0.0;
    bestSeconds(creatures, plain, fast);
    const double perFrame = 1000.0 / kFramesPerRound;
    std::printf("pose and skin %d creatures (%d bones, %d vertices): plain %.3f ms, fast %.3f ms a frame\n",
                kCreatures, kBones, kVertices, plain * perFrame, fast * perFrame);
    std::printf("RATIO skinning_fast_vs_plain %.2f target >= 3.0\n", equal ? plain / fast : 0.0);
    return equal ? 0 : 1;
}
