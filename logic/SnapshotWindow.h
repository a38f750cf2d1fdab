#pragma once
// SnapshotWindow: a window of 32 positions over numbered messages with one acknowledgement bit per
// position and the highest sequence number acknowledged. The player logic copies the sequence number
// and the mask into every command it sends; the server's sequence numbers move the window.

#include <cstdint>

class Model;

class SnapshotWindow {
public:
    static constexpr int kSlots = 32;
    static constexpr int kSlotSize = 256;
    static constexpr uint8_t kNoSlot = 255;
    // Window positions 0, 5, 11, 17, 22 and 27 (the positions an outgoing message would carry) clear.
    static constexpr uint32_t kCarriedPositionsCleared = 0xF7BDF7DE;

    explicit SnapshotWindow(Model* owner);

    // Every slot free and empty, slot 31 current at position 0, mask 1, sequence number 0.
    void Reset();
    // The same with the acknowledgement mask given (the log-in starts with every bit set).
    void Reset(uint32_t mask);
    // Moves the window to sequence number a (or, for an older a, clears that older number's carried
    // positions); shifts are taken modulo 32.
    void Acknowledge(int32_t sequence);
    // Room for an outgoing record of n bytes: nothing in this client.
    void Reserve(int n);

    Model* Owner() const { return m_pOwner; }
    uint32_t Mask() const { return m_uMask; }
    int32_t Sequence() const { return m_iSequence; }
    uint8_t SlotAt(int position) const { return m_aWindow[position]; }
    int FreeTop() const { return m_iFreeTop; }
    int CurrentSlotLength() const { return m_iCurrentLength; }

private:
    Model* m_pOwner;
    uint8_t m_aSlots[kSlots][kSlotSize] = {};
    uint8_t m_aFreeSlots[kSlots] = {};
    int32_t m_iFreeTop = 0;
    uint8_t m_aWindow[kSlots] = {};
    uint32_t m_uMask = 0;
    int32_t m_iSequence = 0;
    int32_t m_aLengths[kSlots] = {};
    uint8_t* m_pCurrent = nullptr;
    int32_t m_iCurrentLength = 0;
    int32_t m_iSpare = 0;
};
