#pragma once
// What the autopilot's wait-text, screenshot and report commands read of the running client: the
// texts of the shown windows, the back buffer, and the state of the UI, the sounds and the music.

#include <map>
#include <string>
#include <vector>

class CSoundItem;

// Whether a shown window of that name (any of them, in FindShownWindow's order) holds the text in
// what it shows (ui/WindowText.h).
bool shownWindowHoldsText(const std::string& name, const std::string& text);

// The back buffer written to the path as a TGA (engine/Screenshot.h); false when nothing was written.
bool writeScreenshot(const std::string& path);

// The report's lines, each "autopilot: report ..." and easy to find with grep:
//   autopilot: report state: S, sub-state: U     the UI's screen state and sub-state (-1 without a UI)
//   autopilot: report windows: "A" "B" ...        the shown top-level windows by name, or none
//   autopilot: report sounds: "NAME" xN, ...      the sounds started since the last report (each
//                                                 item's entry name, else its source), or none
//   autopilot: report music: KIND "TRACK"         the music playing: ambient or battle and its track
//                                                 (none without one), or none without music
class AutopilotReport {
public:
    std::vector<std::string> lines();

private:
    std::string soundsLine();

    // The play count of each sound item at the last report.
    std::map<const CSoundItem*, int> m_PlayCounts;
};
