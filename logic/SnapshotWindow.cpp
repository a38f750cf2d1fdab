/*
 * Keeps a 32-bit acknowledgement mask whose bit 0 stands for m_iSequence; Reset must have run
 * before Acknowledge can shift it.
 */
#include "logic/SnapshotWindow.h"

SnapshotWindow::SnapshotWindow(Model* owner) : m_pOwner(owner) {
    Reset();
}

void SnapshotWindow::Reset() {
    for (int i = 0; i < kSlots; ++i) {
        m_aFreeSlots[i] = static_cast<uint8_t>(i);
        m_aLengths[i] = 0;
        m_aWindow[i] = kNoSlot;
    }
    m_iFreeTop = kSlots - 1;
    const uint8_t slot = m_aFreeSlots[m_iFreeTop--];
    m_aWindow[0] = slot;
    m_pCurrent = m_aSlots[slot];
    m_iCurrentLength = 0;
    m_uMask = 1;
    m_iSequence = 0;
    m_iSpare = 0;
}

void SnapshotWindow::Reset(uint32_t mask) {
    Reset();
    m_uMask = mask;
}

void SnapshotWindow::Acknowledge(int32_t sequence) {
    // The difference wraps like the 32-bit arithmetic it stands for.
    const int32_t d =
        static_cast<int32_t>(static_cast<uint32_t>(sequence) - static_cast<uint32_t>(m_iSequence));
    if (d >= 0) {
        const uint32_t shift = static_cast<uint32_t>(d) & 31;
        m_iSequence = sequence;
        // Positions that enter at the bottom start as ones before the carried ones are cleared:
        // mask 1 moved by 3 becomes 0xF, then 0xE.
        m_uMask = ((m_uMask << shift) | ((1u << shift) - 1)) & kCarriedPositionsCleared;
    } else {
        const uint32_t shift = (0u - static_cast<uint32_t>(d)) & 31;
        // The sequence number stays; two behind clears positions 2, 7, 13, 19, 24 and 29.
        m_uMask &= (kCarriedPositionsCleared << shift) | ((1u << shift) - 1);
    }
}

void SnapshotWindow::Reserve(int /*n*/) {}
