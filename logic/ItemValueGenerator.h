#pragma once
// ItemValueGenerator: the per-item variation of an item's bonuses. Each generator state turns an item
// id into a fixed value in [-1, 1), the same for the same id, so that client and server agree on every
// item's values without sending them. The game keeps twelve states: 0 to 6 the seven attribute
// bonuses (STR, DEX, CON, PER, INT, WIL, CHA), 7 to 10 the four extra modifiers, 11 the armour quality.
// They are seeded from ten built-in words (five seeds, four derivation words, the spare state's seed)
// that must equal the server's; the build setting VR_ITEM_VALUE_SEEDS gives them.

#include <cstdint>

// One generator state: the seed word, which Value never changes, and what the last draw left.
struct ItemValueState {
    uint32_t uSeed = 0;
    float fResult = 0.0f;
    float* pTarget = nullptr; // where a draw writes its bits: the state's own result word
    uint32_t uBits = 0;       // the float bits of the last draw
    uint32_t uSpread = 0;     // an intermediate of the last draw
};

class ItemValueGenerator {
public:
    static constexpr int kStates = 12;
    static constexpr int kFirstExtra = 7;
    static constexpr int kArmour = 11;
    static constexpr int kSeeds = 5;
    static constexpr int kWords = 10; // five seeds, four derivation words, the spare seed
    using Words = uint32_t[kWords];

    // States 0 to 4 take the five seeds; 5 and 6 are derived with the numbers 5 and 6, 7 to 10 with 7
    // to 10, and 11 with 7 again. The spare state takes the last word and serves nothing.
    explicit ItemValueGenerator(const Words& words);
    ItemValueGenerator(const ItemValueGenerator&) = delete;
    ItemValueGenerator& operator=(const ItemValueGenerator&) = delete;

    // The value of an item id in [-1, 1): a pure function of the seed word and the id. Writes the
    // state's last-draw words and its target.
    static float Value(ItemValueState& state, int32_t id);
    // The seed derived with number n from the four derivation words: word n mod 4 shifted left by
    // n & 31, ORed with the same word shifted right by 31 - (n & 31) (deliberately not a rotation).
    static uint32_t DerivedSeed(const uint32_t (&derivation)[4], int n);

    float Value(int state, int32_t id) { return Value(m_aStates[state], id); }
    ItemValueState& State(int state) { return m_aStates[state]; }
    const ItemValueState& Spare() const { return m_Spare; }

private:
    ItemValueState m_aStates[kStates];
    ItemValueState m_Spare;
};

// The words of this build.
extern const ItemValueGenerator::Words kItemValueWords;
// The game's twelve states, set up before start-up.
extern ItemValueGenerator g_ItemValueGenerator;
