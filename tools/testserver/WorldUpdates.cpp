/*
 * Serialises a WorldUpdate into the bytes of one creature update message. worldUpdateBody writes
 * the header fields, then putOwnPart adds the creature records and the parts that only some types
 * have; worldUpdateMessage appends the report and frames the whole. The type decides which fields
 * are written, so a reader can find its place only by following the same order.
 */
#include "tools/testserver/WorldUpdates.h"

#include "tools/testserver/BasicScenario.h"
#include "tools/testserver/PutBytes.h"

#include <algorithm>
#include <cmath>

namespace testserver {

namespace {

constexpr float kHeadingOffset = 3.141592f;
constexpr float kCodeOrigin = 128.0f;
constexpr uint32_t kStepBits = 0x1FFF;

// Rounds to the nearest code and clamps to 0..limit. The negated test also sends NaN to 0, which a
// plain "value <= 0" would let through.
uint32_t clampedCode(float value, uint32_t limit) {
    if (!(value > 0.0f)) {
        return 0;
    }
    return static_cast<uint32_t>(std::min(std::lround(value), static_cast<long>(limit)));
}

// Writes a 24-bit mask of the stats present, then one byte for each, lowest bit first, so the
// pairs are sorted beforehand. For example (5, 20) and (1, 40) give mask 0x22 and the bytes 40,
// 20. A bit may appear only once: a repeated one would add a byte that the mask does not announce.
void putStats(Bytes& out, const StatBytes& stats) {
    StatBytes sorted = stats;
    std::sort(sorted.begin(), sorted.end());
    uint32_t present = 0;
    for (const auto& [bit, value] : sorted) {
        present |= 1u << bit;
    }
    put24(out, present);
    for (const auto& [bit, value] : sorted) {
        put8(out, value);
    }
}

void putPlace(Bytes& out, const CreatureRecord& creature, uint32_t step, const float (&origin)[3]) {
    // The step takes bits 0 to 12 and the 11-bit heading code bits 13 to 23. Step 0x1001 with
    // heading 0 (code 101) gives 0xCB001.
    put24(out, (step & kStepBits) | (headingCode(creature.heading) << 13));
    put16(out, motionCode(creature.x, origin[0]));
    put16(out, motionCode(creature.y, origin[1]));
    put16(out, motionCode(creature.z, origin[2]));
}

void putMaskAndHealth(Bytes& out, const CreatureRecord& creature) {
    // Bit 23 carries the combat flag, so the part mask is cut to the 23 bits below it.
    put24(out, (creature.partMask & 0x7FFFFF) | (creature.combat ? 0x800000u : 0u));
    put8(out, creature.health);
    putStats(out, creature.stats);
}

void putCreature(Bytes& out, int type, const CreatureRecord& creature, const float (&origin)[3]) {
    put32(out, creature.id);
    const bool withState = type == 1 || type == 3;
    switch (creature.motion) {
    case CreatureRecord::Motion::kMoving:
        putPlace(out, creature, static_cast<uint32_t>(creature.step), origin);
        if (withState) {
            put32(out, creature.parameter);
            putMaskAndHealth(out, creature);
        } else {
            // Without the mask there is no other room for the combat flag, so it takes the
            // parameter's top bit and the parameter keeps 31 bits.
            put32(out, static_cast<int32_t>((static_cast<uint32_t>(creature.parameter) & 0x7FFFFFFFu) |
                                            (creature.combat ? 0x80000000u : 0u)));
        }
        break;
    case CreatureRecord::Motion::kStill:
    case CreatureRecord::Motion::kNone:
        if (!withState) {
            // Two zero bytes stand where a moving record begins with its step, which is why that
            // step's low bits must not be zero.
            put16(out, 0);
            break;
        }
        // Types 1 and 3 place a creature without motion too, with step 0 and no parameter.
        putPlace(out, creature, 0, origin);
        putMaskAndHealth(out, creature);
        break;
    }
}

void putPile(Bytes& out, const PileRecord& pile, const float (&origin)[3]) {
    put32(out, pile.id);
    // Four bits of kind and three 12-bit codes make 40 bits, written as four bytes and one; z
    // straddles the two. Kind 1 exactly at the origin (each code 0x800) gives 0x08008001, then
    // 0x80.
    const uint64_t bits = (static_cast<uint64_t>(pile.kind) & 0xF) |
                          (static_cast<uint64_t>(pileCode(pile.x, origin[0])) << 4) |
                          (static_cast<uint64_t>(pileCode(pile.y, origin[1])) << 16) |
                          (static_cast<uint64_t>(pileCode(pile.z, origin[2])) << 28);
    putLe(out, static_cast<uint32_t>(bits), 4);
    put8(out, static_cast<uint8_t>(bits >> 32));
}

void putOwnPart(Bytes& out, const WorldUpdate& update) {
    for (const CreatureRecord& creature : update.creatures) {
        putCreature(out, update.type, creature, update.origin);
    }
    if (update.type == 1) {
        // The counts of piles, marked piles and party bytes are one byte each, so each list must
        // stay within 255 entries.
        put8(out, static_cast<uint8_t>(update.piles.size()));
        for (const PileRecord& pile : update.piles) {
            putPile(out, pile, update.origin);
        }
        put8(out, static_cast<uint8_t>(update.markedPiles.size()));
        for (const MarkedPile& marked : update.markedPiles) {
            putPile(out, marked.pile, update.origin);
            put8(out, marked.marker);
        }
        put8(out, update.hasTarget ? 1 : 0);
        if (update.hasTarget) {
            for (int32_t value : update.target) {
                put32(out, value);
            }
        }
        put8(out, static_cast<uint8_t>(update.partyStates.size()));
        out.insert(out.end(), update.partyStates.begin(), update.partyStates.end());
    }
    if (update.type == 2 || update.type == 3) {
        put32(out, update.step);
        // The parameters are written without a length: their size has to follow from the step.
        out.insert(out.end(), update.stepParameters.begin(), update.stepParameters.end());
    }
}

} // namespace

uint32_t headingCode(float heading) {
    return clampedCode((heading + kHeadingOffset) * 32.0f, 0x7FF);
}

uint16_t motionCode(float value, float origin) {
    // The origin itself has code 16384, and the field ends just under 384 units above it.
    return static_cast<uint16_t>(clampedCode((value - origin + kCodeOrigin) * 128.0f, 0xFFFF));
}

uint32_t pileCode(float value, float origin) {
    return clampedCode((value - origin + kCodeOrigin) * 16.0f, 0xFFF);
}

Bytes worldUpdateBody(const WorldUpdate& update) {
    Bytes out;
    put8(out, static_cast<uint8_t>(update.type));
    put32(out, static_cast<int32_t>(update.creatures.size()));
    for (float value : update.origin) {
        putF32(out, value);
    }
    const bool own = update.type == 1 || update.type == 3;
    if (own) {
        put24(out, update.partState);
        put32(out, static_cast<int32_t>(update.secondMask));
    }
    put8(out, static_cast<uint8_t>(update.health));
    if (own) {
        put32(out, update.experience);
        if (update.type == 1) {
            put32(out, update.fame);
        }
        putStats(out, update.stats);
    }
    putOwnPart(out, update);
    return out;
}

Bytes worldUpdateMessage(const WorldUpdate& update, const Bytes& report) {
    Bytes body = worldUpdateBody(update);
    body.insert(body.end(), report.begin(), report.end());
    return serverMessage(body);
}

} // namespace testserver
