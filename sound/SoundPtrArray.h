#pragma once
// The sound code's growable array of pointers: capacity, items, count, growth step and a cursor for the
// array's own walks. It starts empty with step 64; a full array grows by the step, which then doubles
// (64, 192, 448, ...). Removal moves the last element into the freed place. It never owns the pointees.

#include <cstdint>
#include <cstdlib>

template <typename T> class SoundPtrArray {
public:
    static constexpr int kInitialStep = 64;

    SoundPtrArray() = default;
    ~SoundPtrArray() { std::free(m_pItems); }
    SoundPtrArray(const SoundPtrArray&) = delete;
    SoundPtrArray& operator=(const SoundPtrArray&) = delete;

    // False (array unchanged) when the storage cannot grow.
    bool Append(T* item) {
        if (m_nCount == static_cast<uint32_t>(m_iCapacity) && !Grow()) {
            return false;
        }
        m_pItems[m_nCount++] = item;
        return true;
    }

    // Index of the first slot holding the pointer, -1 when none.
    int Find(const T* item) const {
        for (uint32_t i = 0; i < m_nCount; ++i) {
            if (m_pItems[i] == item) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Moves the last element into the slot; the index must be valid.
    void RemoveAt(uint32_t index) {
        m_pItems[index] = m_pItems[m_nCount - 1];
        m_pItems[--m_nCount] = nullptr;
    }

    bool Remove(const T* item) {
        int index = Find(item);
        if (index < 0) {
            return false;
        }
        RemoveAt(static_cast<uint32_t>(index));
        return true;
    }

    // Frees the storage: capacity 0, step 64.
    void Reset() {
        std::free(m_pItems);
        m_pItems = nullptr;
        m_iCapacity = 0;
        m_nCount = 0;
        m_iGrowthStep = kInitialStep;
        m_nCursor = 0;
    }

    T* operator[](uint32_t index) const { return m_pItems[index]; }
    uint32_t Count() const { return m_nCount; }
    int Capacity() const { return m_iCapacity; }
    int GrowthStep() const { return m_iGrowthStep; }
    uint32_t& Cursor() { return m_nCursor; }

private:
    bool Grow() {
        int capacity = m_iCapacity + m_iGrowthStep;
        void* grown = std::realloc(m_pItems, sizeof(T*) * static_cast<size_t>(capacity));
        if (!grown) {
            return false;
        }
        m_pItems = static_cast<T**>(grown);
        for (int i = m_iCapacity; i < capacity; ++i) {
            m_pItems[i] = nullptr;
        }
        m_iCapacity = capacity;
        m_iGrowthStep *= 2;
        return true;
    }

    int m_iCapacity = 0;
    T** m_pItems = nullptr;
    uint32_t m_nCount = 0;
    int m_iGrowthStep = kInitialStep;
    uint32_t m_nCursor = 0;
};
