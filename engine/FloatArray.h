#pragma once
// Growable arrays of plain values {items, count, capacity}: the floats of the plant meshes and of the
// user interface, the rectangles of a window's texture tiles. Callers grow them through Append (16
// entries at first, then doubling) or set the capacity with Reserve; new slots are zeroed.

#include <memory>

template <typename T> class ValueArray {
public:
    ValueArray() = default;
    ValueArray(const ValueArray&) = delete;
    ValueArray& operator=(const ValueArray&) = delete;

    int Count() const { return m_iCount; }
    int Capacity() const { return m_iCapacity; }
    T* Items() { return m_pItems.get(); }
    const T* Items() const { return m_pItems.get(); }
    T& operator[](int index) { return m_pItems[index]; }
    const T& operator[](int index) const { return m_pItems[index]; }

    // Capacity becomes n (never below the count, so no entry is lost); the entries are kept.
    void Reserve(int n) {
        if (n < m_iCount) {
            n = m_iCount;
        }
        std::unique_ptr<T[]> items(n > 0 ? new T[n]() : nullptr);
        for (int i = 0; i < m_iCount; ++i) {
            items[i] = m_pItems[i];
        }
        m_pItems = std::move(items);
        m_iCapacity = n;
    }

    // Stores the value at the end and returns the new count.
    int Append(const T& value) {
        if (m_iCount == m_iCapacity) {
            Reserve(m_iCapacity == 0 ? 16 : m_iCapacity * 2);
        }
        m_pItems[m_iCount] = value;
        return ++m_iCount;
    }

    // The number of entries equal to the value (exact comparison).
    int Count(const T& value) const {
        int found = 0;
        for (int i = 0; i < m_iCount; ++i) {
            found += m_pItems[i] == value ? 1 : 0;
        }
        return found;
    }

    // Empties the array and keeps its storage.
    void Clear() { m_iCount = 0; }

    // Empties the array and gives its storage back.
    void Free() {
        m_pItems.reset();
        m_iCount = 0;
        m_iCapacity = 0;
    }

private:
    std::unique_ptr<T[]> m_pItems;
    int m_iCount = 0;
    int m_iCapacity = 0;
};

using FloatArray = ValueArray<float>;
