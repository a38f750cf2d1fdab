#pragma once
// A creature update's records as they are read, before they change anything: a creature's motion part
// and a pile. An update keeps the records of creatures and piles it does not know yet until the whole
// message is read; only then are they made.

#include "platform/d3dx/D3DXMath.h"

#include <cstdint>

// The injury bytes of a stat block: presence bits, then one byte for each present slot.
struct UpdateStats {
    static constexpr int kSlots = 22;
    uint32_t present = 0;
    uint8_t values[kSlots] = {};
};

// One creature's motion part as the record gives it.
struct CreatureMotion {
    enum class Kind { kNone, kShort, kFull, kStill };
    Kind kind = Kind::kNone;
    int32_t step = 0;
    float heading = 0.0f;
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    int32_t parameter = 0;
    bool combat = false;
    uint32_t partMask = 0;
    uint8_t health = 0;
    UpdateStats stats;
};

// A creature record of an id the client does not know yet.
struct NewcomerRecord {
    int32_t id = 0;
    CreatureMotion motion;
};

// A pile record of either list.
struct UpdatePile {
    int32_t id = 0;
    int32_t kind = 0;
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    bool withMarker = false;
    uint8_t marker = 0;
};
