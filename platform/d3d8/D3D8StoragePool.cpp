/*
 * Recycles byte blocks through a queue ordered by age: take searches from the newest end, while
 * giveBack and frameDone free from the oldest, and m_heldBytes counts capacities, not sizes.
 */
#include "platform/d3d8/D3D8StoragePool.h"

#include <bit>

namespace {

// For a size of 20000 a capacity of 30000 fits, but 40000 falls in the next bucket.
bool sameBucket(size_t capacity, size_t size) {
    return capacity >= size && std::bit_width(capacity) == std::bit_width(size);
}

} // namespace

std::vector<BYTE> D3D8StoragePool::take(size_t size) {
    if (size >= m_limits.smallestBlock) {
        // Newest first: its pages are the likeliest to be still in the caches.
        for (auto it = m_held.rbegin(); it != m_held.rend(); ++it) {
            if (!sameBucket(it->block.capacity(), size)) {
                continue;
            }
            std::vector<BYTE> block = std::move(it->block);
            m_heldBytes -= block.capacity();
            // Turns the reverse iterator into a forward one that points at the same element.
            m_held.erase(std::next(it).base());
            ++m_reuses;
            block.assign(size, 0);
            return block;
        }
    }
    return std::vector<BYTE>(size);
}

void D3D8StoragePool::giveBack(std::vector<BYTE>&& block) {
    const size_t bytes = block.capacity();
    if (bytes < m_limits.smallestBlock || bytes > m_limits.heldBytes || m_limits.heldBlocks == 0) {
        // Swapping with an empty vector frees the memory now; clear() would keep the capacity.
        std::vector<BYTE>().swap(block);
        return;
    }
    while (!m_held.empty() &&
           (m_heldBytes + bytes > m_limits.heldBytes || m_held.size() >= m_limits.heldBlocks)) {
        dropOldest();
    }
    m_heldBytes += bytes;
    m_held.push_back({std::move(block), m_frame});
}

void D3D8StoragePool::frameDone() {
    ++m_frame;
    // Frames never decrease towards the back, so the first young block ends the search.
    while (!m_held.empty() && m_frame - m_held.front().frame > m_limits.keptFrames) {
        dropOldest();
    }
}

void D3D8StoragePool::clear() {
    m_held.clear();
    m_heldBytes = 0;
}

void D3D8StoragePool::dropOldest() {
    m_heldBytes -= m_held.front().block.capacity();
    m_held.pop_front();
}
