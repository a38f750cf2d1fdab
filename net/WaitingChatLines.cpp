/*
 * Parks received lines in a queue until their speaker can be named. Keep adds at the back, Release
 * walks the queue from the front and takes out what can be shown or has waited too long, and Clear
 * forgets the lines together with the count of crowded-out ones.
 */
#include "net/WaitingChatLines.h"

#include "engine/Log.h"

#include <utility>

void WaitingChatLines::Keep(Line line) {
    if (m_Lines.size() == kCapacity) {
        m_Lines.pop_front();
        ++m_iCrowdedOut;
    }
    m_Lines.push_back(std::move(line));
}

void WaitingChatLines::Release(double now, const NameOf& nameOf, const Show& show) {
    int lapsed = 0;
    int hidden = 0;
    // The callbacks must not call Keep or Clear on this object: changing the deque here would
    // invalidate the iterator.
    for (auto line = m_Lines.begin(); line != m_Lines.end();) {
        const std::string name = nameOf(line->sender);
        if (!name.empty()) {
            // A line whose channel is hidden still leaves the queue; it is not tried again.
            hidden += show(*line, name) ? 0 : 1;
        } else if (now - line->since > kMostWait) {
            ++lapsed;
        } else {
            ++line;
            continue;
        }
        line = m_Lines.erase(line);
    }
    if (lapsed > 0) {
        logDebug("Chat: %d received line(s) dropped: no name of their speaker came within %.0f s\n", lapsed,
                 kMostWait);
    }
    if (hidden > 0) {
        logDebug("Chat: %d received line(s) dropped: their channel was hidden while they waited for their "
                 "speakers' names\n",
                 hidden);
    }
    if (m_iCrowdedOut > 0) {
        logDebug("Chat: %d received line(s) dropped: more than %zu waited for their speakers' names\n",
                 m_iCrowdedOut, kCapacity);
        m_iCrowdedOut = 0;
    }
}

void WaitingChatLines::Clear() {
    m_Lines.clear();
    m_iCrowdedOut = 0;
}
