#pragma once
// PtrArray: a growable array of pointers {items, count, capacity}. The capacity goes 0, 16, then
// doubles; removal shifts the tail down. The array owns its buffer, never the items.

#include <cstring>
#include <utility>

template <class V> class PtrArray {
public:
    PtrArray() = default;
    ~PtrArray() { Free(); }
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;
    PtrArray(PtrArray&& other) noexcept { Swap(other); }
    PtrArray& operator=(PtrArray&& other) noexcept {
        if (this != &other) {
            Free();
            Swap(other);
        }
        return *this;
    }

    int Count() const { return m_iCount; }
    int Capacity() const { return m_iCapacity; }
    V** Items() const { return m_ppItems; }
    V* operator[](int index) const { return m_ppItems[index]; }
    V** begin() const { return m_ppItems; }
    V** end() const { return m_ppItems + m_iCount; }

    void Append(V* item) {
        if (m_iCount == m_iCapacity) {
            Reallocate(m_iCapacity == 0 ? 16 : m_iCapacity * 2);
        }
        m_ppItems[m_iCount++] = item;
    }

    // Sets the capacity to n; never below the count, so no entry is lost.
    void Reserve(int n) { Reallocate(n < m_iCount ? m_iCount : n); }

    // Removes the first occurrence of the item, keeping the order of the rest; an absent item changes
    // nothing.
    void Remove(V* item) {
        for (int i = 0; i < m_iCount; ++i) {
            if (m_ppItems[i] == item) {
                std::memmove(m_ppItems + i, m_ppItems + i + 1, sizeof(V*) * (m_iCount - i - 1));
                --m_iCount;
                return;
            }
        }
    }

    // Empties the array and keeps its buffer.
    void Clear() { m_iCount = 0; }

    void Free() {
        delete[] m_ppItems;
        m_ppItems = nullptr;
        m_iCount = 0;
        m_iCapacity = 0;
    }

private:
    void Reallocate(int capacity) {
        V** items = capacity > 0 ? new V*[capacity] : nullptr;
        if (m_iCount > 0) {
            std::memcpy(items, m_ppItems, sizeof(V*) * m_iCount);
        }
        delete[] m_ppItems;
        m_ppItems = items;
        m_iCapacity = capacity;
    }
    void Swap(PtrArray& other) {
        std::swap(m_ppItems, other.m_ppItems);
        std::swap(m_iCount, other.m_iCount);
        std::swap(m_iCapacity, other.m_iCapacity);
    }

    V** m_ppItems = nullptr;
    int m_iCount = 0;
    int m_iCapacity = 0;
};
