#pragma once
// CSlots: a creature's 53 equipment slots. A slot holds 0 (empty), 1 (blocked: it cannot hold
// anything) or the thing in it; one thing may fill several slots. Slots 0 to 9 are the body, 10 and 11
// the hands, 12 to 17 the belt, 18 to 52 further slots; preset slot 100 means the backpack.

#include <cstdint>

class Thing;

class CSlots {
public:
    static constexpr int kCount = 53;
    static constexpr uintptr_t kEmpty = 0;
    static constexpr uintptr_t kBlocked = 1;
    static constexpr int kFirstHand = 10;
    static constexpr int kSecondHand = 11;
    static constexpr int kFirstBelt = 12;
    static constexpr int kBackpack = 100;

    // The thing in a slot; null for an empty, blocked or out-of-range slot.
    Thing* At(int slot) const {
        if (slot < 0 || slot >= kCount || m_aSlots[slot] <= kBlocked) {
            return nullptr;
        }
        return reinterpret_cast<Thing*>(m_aSlots[slot]);
    }

    uintptr_t m_aSlots[kCount] = {};
    int32_t m_iSpare = 0;
};
