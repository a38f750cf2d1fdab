#pragma once
// The message ids of the tells the client has read, so that a tell the server sends again in a resent
// report is not shown twice. A resend repeats only what the last unacknowledged reports carried, so
// the window keeps the most recent ids only: the oldest leaves when a new one comes to a full window.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_set>

class SeenTellWindow {
public:
    // Far more tells than the 32 reports of the acknowledgement window carry in practice.
    static constexpr size_t kCapacity = 1024;

    // True when the id was not in the window: it is remembered now.
    bool Insert(int32_t id);
    bool Contains(int32_t id) const { return m_Ids.count(id) != 0; }
    size_t Size() const { return m_Order.size(); }
    void Clear();

private:
    std::deque<int32_t> m_Order; // oldest first
    std::unordered_set<int32_t> m_Ids;
};
