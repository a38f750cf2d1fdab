#pragma once
// A creature's numbers: attribute values, regenerating pools, body parts and the 10-byte appearance
// record.

#include <cstddef>
#include <cstdint>

// An attribute: bonus (sum of the item modifiers), base (trained value), total = bonus + base after
// every change.
struct StatValue {
    float fBonus = 0.0f;
    float fBase = 0.0f;
    float fTotal = 0.0f;

    void UpdateTotal() { fTotal = fBonus + fBase; }
};

// An armour record: a StatValue and the items' extra (the fourth field), which the protection page
// adds to the shown total.
struct ArmourValue : StatValue {
    float fItems = 0.0f;
};

// A resistance or protection (20 bytes): also keeps the items' extra, shown as the value, and
// 1 / total for the formulas that divide by it.
struct StatValueInverse {
    float fBonus = 0.0f;
    float fBase = 0.0f;
    float fTotal = 0.0f;
    float fItems = 0.0f;
    float fInverse = 0.0f;

    void UpdateTotalAndInverse() {
        fTotal = fBonus + fBase;
        fInverse = 1.0f / fTotal;
    }
};

// A record of the same layout that keeps the sum in its first field.
struct StatSumFirst {
    float fFirst = 0.0f;
    float fSecond = 0.0f;
    float fThird = 0.0f;

    void SumIntoFirst() { fFirst = fThird + fSecond; }
};

// Health or one of the two fatigues: a maximum, the current value and a regeneration rate per second.
struct StatPool {
    StatValue maximum; // {bonus, base, maximum}
    float fUnused1 = 0.0f;
    float fCurrent = 0.0f;
    StatValue regeneration; // {bonus, base, rate per second}
    float fUnused2 = 0.0f;

    float Maximum() const { return maximum.fTotal; }
    float Rate() const { return regeneration.fTotal; }

    // maximum = bonus + base, and the rate recomputed the same way.
    void UpdateMaximum() {
        maximum.UpdateTotal();
        regeneration.UpdateTotal();
    }

    // Below the maximum the pool grows by elapsed x rate, unclamped, so one step may pass the maximum;
    // a pool at or above its maximum but below 0 (a negative maximum) is set to -1.
    void Regenerate(float elapsedSeconds) {
        if (fCurrent < maximum.fTotal) {
            fCurrent = fCurrent + elapsedSeconds * regeneration.fTotal;
        } else if (fCurrent < 0.0f) {
            fCurrent = -1.0f;
        }
    }
};

// One body part: its injury (high nibble = level + 1, 0 for none; low nibble = kind 0 to 7), the mesh
// slot that shows it and its condition (1.0 when whole).
struct BodyPart {
    uint8_t uInjury = 0;
    uint32_t uWord = 0;
    int32_t iPartSlot = 0;
    float fCondition = 1.0f;
};

struct BodyParts {
    static constexpr int kCount = 22;
    // The order in which Apply visits the parts; part 18 is not among them.
    static constexpr int kApplyOrder[21] = {11, 9, 1,  0,  14, 20, 4,  5,  16, 12, 10,
                                            3,  2, 15, 21, 6,  7,  17, 19, 13, 8};

    // The mesh body-part slot of every record, in record order.
    static constexpr int kPartSlots[kCount] = {16, 15, 9, 8,  19, 20, 12, 13, 7, 3,  4,
                                               0,  1,  6, 17, 10, 21, 14, 2,  5, 18, 11};

    BodyPart aParts[kCount];

    // Every record whole and uninjured, with its mesh slot; the word of each record is kept.
    void Reset() {
        for (int i = 0; i < kCount; ++i) {
            aParts[i].uInjury = 0;
            aParts[i].iPartSlot = kPartSlots[i];
            aParts[i].fCondition = 1.0f;
        }
    }

    // Shows every injured part on the creature mesh: SetPartInjury(slot, kind, level) for each visited
    // part whose injury byte is above 15. Nothing without a mesh.
    template <class CreatureMesh> void Apply(CreatureMesh* mesh) const {
        if (mesh == nullptr) {
            return;
        }
        for (int index : kApplyOrder) {
            const BodyPart& part = aParts[index];
            if (part.uInjury > 15) {
                mesh->SetPartInjury(part.iPartSlot, part.uInjury & 0x0F, (part.uInjury >> 4) - 1);
            }
        }
    }
};

// The 10-byte appearance record of the character packets: byte 0, byte 1, bytes 2 to 9. What the
// bytes mean belongs to its users.
struct SmallRecord {
    static constexpr size_t kSize = 10;
    uint8_t aBytes[kSize] = {};

    // Copies the record to the cursor and advances it by 10; false (nothing written) when fewer than 10
    // bytes are left before `end`.
    bool Write(uint8_t*& cursor, const uint8_t* end) const;
    // Copies 10 bytes from the cursor and advances it; false (record and cursor unchanged) when fewer
    // than 10 bytes are left before `end`.
    bool Read(const uint8_t*& cursor, const uint8_t* end);
};
