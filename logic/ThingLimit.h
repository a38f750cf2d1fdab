#pragma once
// ThingLimit: the things the server's messages add to one of the own player's lists, up to the most
// that list holds. A server that sends things of fresh ids without end (the backpack's records 48 and
// 76, the found things of 70, the tavern's pages of 86) would otherwise grow the list, and every screen
// and frame step that walks it, without bound. The things beyond are refused, and the refusals of one
// message make one log line (LogRefusals), however many they are. The known characters' names are
// bounded the same way.

class ThingLimit {
public:
    // The most things a player carries (records 48 and 76) and finds in its pile (70): far beyond what a
    // player can lift, a few dozen things.
    static constexpr int kMostCarried = 1000;
    static constexpr int kMostFound = 1000;
    // The most things one of the tavern's goods lists holds: 9 x the room's quality, at most 255.
    static constexpr int kMostStored = 9 * 255;

    // `what` names the message in the log line and `counted` what it counts; both must outlive the
    // limit.
    ThingLimit(const char* what, int most, const char* counted = "things")
        : m_szWhat(what), m_szCounted(counted), m_iMost(most) {}

    // Whether a list that now holds `held` things takes one more; otherwise the refusal is counted.
    bool Takes(int held);
    // One log line when things were refused: how many, and the most the list holds.
    void LogRefusals() const;
    int Refused() const { return m_iRefused; }
    // Forgets the refusals counted (a new message begins).
    void Reset() { m_iRefused = 0; }

private:
    const char* m_szWhat;
    const char* m_szCounted;
    int m_iMost;
    int m_iRefused = 0;
};
