#pragma once
// Keeps the byte storage of released textures for the next texture of about the same size.
//
// Textures are created and released in bursts (a map's tiles, a creature's skins); each keeps one or two
// CPU copies of its levels. Freeing those to the C library lets it hand the pages back to the system,
// and the next texture then pays a page fault for every 4 KB it touches. The pool holds a bounded
// number of released blocks instead, and lets blocks go that were not taken again within a number of
// presented frames, so that storage is not held for ever after a burst.
// Used from the device's thread only, like the device itself.

#include "platform/d3d8/D3D8Types.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class D3D8StoragePool {
public:
    struct Limits {
        size_t smallestBlock = 16 * 1024; // smaller blocks are left to the C library
        size_t heldBytes = 16 * 1024 * 1024;
        size_t heldBlocks = 64;
        uint32_t keptFrames = 600; // frames a block waits to be taken again before it is freed
    };

    D3D8StoragePool() = default;
    explicit D3D8StoragePool(const Limits& limits) : m_limits(limits) {}

    // A zero-filled block of `size` bytes. A held block is reused when its capacity is at least `size`
    // and less than twice it (the same power-of-two bucket), so a small request never pins a large block.
    std::vector<BYTE> take(size_t size);
    // Keeps the block's storage for a later take, the oldest held blocks freed first to stay within the
    // limits; blocks below the smallest size or above the byte limit are freed at once.
    void giveBack(std::vector<BYTE>&& block);
    // Counts a presented frame and frees the blocks given back more than keptFrames frames ago.
    void frameDone();
    void clear();

    size_t heldBytes() const { return m_heldBytes; }
    size_t heldBlocks() const { return m_held.size(); }
    // Takes served from a held block, since creation.
    size_t reuses() const { return m_reuses; }

private:
    struct Held {
        std::vector<BYTE> block;
        uint64_t frame; // the frame count when given back
    };
    void dropOldest();

    Limits m_limits;
    std::deque<Held> m_held; // oldest first
    size_t m_heldBytes = 0;
    size_t m_reuses = 0;
    uint64_t m_frame = 0;
};
