/*
 * Keeps the corpse piles of killed wolves by world tick. lay records a pile with the tick at which
 * it ends, and lying and answerPickUp compare that tick with the current one. Entries are not
 * erased, so each reader has to make the comparison itself.
 */
#include "tools/testserver/CorpsePiles.h"

#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/ShopRecords.h"
#include "tools/testserver/BasicScenario.h"

namespace testserver {

namespace {

constexpr int32_t kPickUpRequest = 896;
constexpr int32_t kWolves = 5000;
constexpr int32_t kLastWolf = 5009;

} // namespace

int32_t CorpsePiles::corpseOf(int32_t wolf) {
    // Wolf 5003 gives 6013; 5000 itself is outside the range and gives 0.
    return wolf > kWolves && wolf <= kLastWolf ? kFirstCorpse + wolf - kWolves : 0;
}

void CorpsePiles::lay(int32_t wolf, float x, float y, float z, int tick) {
    const int32_t corpse = corpseOf(wolf);
    if (corpse == 0) {
        return;
    }
    auto [at, first] = m_Corpses.try_emplace(corpse);
    // The place is written only for a new or expired corpse, while the end tick below moves on
    // with every kill.
    if (first || at->second.until <= tick) {
        at->second.pile = {corpse, kCorpseKind, x, y, z};
    }
    at->second.until = tick + kLyingTicks;
}

std::vector<PileRecord> CorpsePiles::lying(int tick) const {
    std::vector<PileRecord> piles;
    for (const auto& [id, corpse] : m_Corpses) {
        if (corpse.until > tick) {
            piles.push_back(corpse.pile);
        }
    }
    return piles;
}

std::vector<Bytes> CorpsePiles::answerPickUp(const ClientPacket& packet, int tick) const {
    const int32_t corpse = packet.value;
    if (packet.kind != ClientPacket::Kind::Request || packet.stepId != kPickUpRequest ||
        corpse <= kFirstCorpse || corpse > kFirstCorpse + kLastWolf - kWolves) {
        return {};
    }
    const auto found = m_Corpses.find(corpse);
    if (found == m_Corpses.end() || found->second.until <= tick) {
        return {serverMessage(shop::holderThings(0))};
    }
    // Corpse 6013 holds potion 923.
    const int32_t potion = kFirstPotion + corpse - kFirstCorpse;
    return {serverMessage(shop::holderThings(1, {{potion, demo::kPresetHealthPotion, 1.0f}}))};
}

} // namespace testserver
