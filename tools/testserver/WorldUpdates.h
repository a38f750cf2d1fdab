#pragma once
// The test server's builders of the creature updates (message types 0 to 3): the header after the type
// byte, one record per creature with its motion part, and for type 1 the piles, the target point and the
// party bytes; types 2 and 3 end with a step for the own player and its parameters. Positions are coded
// against the update's origin: motion codes in 1/128 units, pile codes in 1/16 units, 128 units below
// the origin at code 0. Written apart from the client's readers, from the layouts.

#include "tools/testserver/ServerFraming.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace testserver {

// Injury bytes by stat bit (0 to 21).
using StatBytes = std::vector<std::pair<int, uint8_t>>;

struct CreatureRecord {
    enum class Motion { kNone, kMoving, kStill };
    int32_t id = 0;
    Motion motion = Motion::kNone;
    int32_t step = 0; // a moving record's step (its low 12 bits non-zero)
    float heading = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int32_t parameter = 0;
    bool combat = false;
    // Types 1 and 3 only.
    uint32_t partMask = 0;
    uint8_t health = 100;
    StatBytes stats;
};

struct PileRecord {
    int32_t id = 0;
    int kind = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct MarkedPile {
    PileRecord pile;
    uint8_t marker = 0;
};

struct WorldUpdate {
    int type = 0;
    float origin[3] = {};
    int8_t health = 100;
    // The own player's state of types 1 and 3 (fame in type 1 only).
    uint32_t partState = 0xFFFFFF;
    uint32_t secondMask = 0;
    int32_t experience = 0;
    int32_t fame = 0;
    StatBytes stats;
    std::vector<CreatureRecord> creatures;
    // Type 1.
    std::vector<PileRecord> piles;
    std::vector<MarkedPile> markedPiles;
    bool hasTarget = false;
    int32_t target[3] = {};
    std::vector<uint8_t> partyStates;
    // Types 2 and 3: the own player's step and its parameters.
    int32_t step = 0;
    Bytes stepParameters;
};

// The type byte and the body.
Bytes worldUpdateBody(const WorldUpdate& update);
// The message (the four unread bytes, the body, then the report when it is not empty).
Bytes worldUpdateMessage(const WorldUpdate& update, const Bytes& report = {});

// The codes of a heading and of coordinates against an origin, clamped to their fields.
uint32_t headingCode(float heading);
uint16_t motionCode(float value, float origin);
uint32_t pileCode(float value, float origin);

} // namespace testserver
