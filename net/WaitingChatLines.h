#pragma once
// The received chat lines whose speaker is not known yet: a line can come before the record that names
// its speaker (right after an entry the cast speaks before the known characters' list is read). Such a
// line waits and is shown once the name is known, never without it. The wait is bounded, since a server
// may send lines of ids that never get a name: a line whose speaker gets none within kMostWait logic
// seconds is dropped, and so is the oldest when kCapacity lines already wait, and one whose channel was
// hidden when its speaker's name came; each kind of drop is logged once a release.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

class WaitingChatLines {
public:
    // Far more than the lines a report carries before its speakers' names.
    static constexpr size_t kCapacity = 32;
    // Logic seconds: the name of a speaker comes in the same or one of the next reports, ten a second.
    static constexpr double kMostWait = 10.0;

    struct Line {
        int32_t sender = 0;
        // The received line's type (its channel plus 48) and its decoded text.
        int type = 0;
        std::string text;
        // The logic time it came.
        double since = 0.0;
    };
    // The speaker's display name, empty while none is known.
    using NameOf = std::function<std::string(int32_t sender)>;
    // Shows the line with its speaker's name; false when its channel is hidden now.
    using Show = std::function<bool(const Line& line, const std::string& name)>;

    // The line waits; the oldest goes when kCapacity already wait.
    void Keep(Line line);
    // In order of arrival: each line whose speaker now has a name is shown with it (unless its channel
    // is hidden now) and goes; each that has waited longer than kMostWait at `now` goes unshown.
    void Release(double now, const NameOf& nameOf, const Show& show);
    void Clear();
    size_t Count() const { return m_Lines.size(); }

private:
    std::deque<Line> m_Lines; // oldest first
    // Lines dropped by Keep since the last release.
    int m_iCrowdedOut = 0;
};
