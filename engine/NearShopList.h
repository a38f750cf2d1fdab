#pragma once
// The shops near the player in this frame. The shops themselves belong to the terrain layer; the
// frame only hands the list from the collection to the drawing, so the items are opaque here.

#include <cstddef>
#include <vector>

class NearShopList {
public:
    // Keeps the storage for the next frame.
    void clear() { m_items.clear(); }
    // Grows in steps of 64 entries.
    void add(void* shop) {
        if (m_items.size() == m_items.capacity()) {
            m_items.reserve(m_items.capacity() + kGrowth);
        }
        m_items.push_back(shop);
    }
    int count() const { return static_cast<int>(m_items.size()); }
    bool empty() const { return m_items.empty(); }
    void* at(int index) const { return m_items[static_cast<std::size_t>(index)]; }

private:
    static constexpr std::size_t kGrowth = 64;
    std::vector<void*> m_items;
};
