#pragma once
// ValueList: the small list of the sub-skills' steps and thresholds. A new value goes in front of the
// first one, so a walk from the first value visits the values in the reverse order of their adding.

#include <cstddef>
#include <vector>

template <class T> class ValueList {
public:
    void PushFront(const T& value) { m_Values.insert(m_Values.begin(), value); }
    void Clear() { m_Values.clear(); }
    int Count() const { return static_cast<int>(m_Values.size()); }
    const T& operator[](int index) const { return m_Values[static_cast<size_t>(index)]; }
    auto begin() const { return m_Values.begin(); }
    auto end() const { return m_Values.end(); }

private:
    std::vector<T> m_Values;
};
