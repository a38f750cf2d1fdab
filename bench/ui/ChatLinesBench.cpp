// Adding a line to the chat text box after a flood of 100,000 lines (the box at its bound: each new
// line drops the oldest) against adding the same lines to a box that holds 100. Both boxes are the
// chat's text area with its scroll bar, laid out after each line as the box does; null back end.
// Each side's best of 20 rounds of 50 lines, taken in turn (ratio = flooded time / 100-line time).

#include "bench/BenchBackend.h"
#include "bench/BenchDevice.h"
#include "platform/d3d8/d3d8.h"
#include "platform/sys/CrtRand.h"
#include "platform/win/WinTestInput.h"
#include "ui/TextBoxScrollBar.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFlood = 100000;
constexpr int kSmall = 100;
constexpr int kRounds = 20;
constexpr int kBatch = 50;

const char* const kWords[] = {"the",    "wolf",    "attacks", "you",    "for",     "12",
                              "damage", "Velkari", "shouts:", "anyone", "selling", "armour",
                              "near",   "the",     "kiosk?",  "party",  "joined",  "ok"};

// Chat lines of 1 to 24 words, one to three rows in the box.
std::vector<std::string> makeLines(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        std::string text = "Name: ";
        const int words = 1 + crtRand() % 24;
        for (int w = 0; w < words; ++w) {
            text += kWords[crtRand() % static_cast<int>(std::size(kWords))];
            text += ' ';
        }
        lines.push_back(text + "\n");
    }
    return lines;
}

void addLines(CTextBoxScrollBar& box, const std::vector<std::string>& lines) {
    int style = 0;
    for (const std::string& line : lines) {
        box.AddText(line.c_str(), style++ % 14, 0);
    }
}

// Seconds a line for adding the batch.
double timeBatch(CTextBoxScrollBar& box, const std::vector<std::string>& batch) {
    const Clock::time_point start = Clock::now();
    addLines(box, batch);
    return std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(batch.size());
}

} // namespace

int main() {
    useNullBenchBackend();
    IDirect3DDevice8* device = openBenchDevice("chatlinesbench", "null");
    if (!device) {
        return 1;
    }
    crtSrand(11);
    const std::vector<std::string> filler = makeLines(kSmall);
    const std::vector<std::string> batch = makeLines(kBatch);
    double flooded = 1e9;
    double small = 1e9;
    int keptLines = 0;
    {
        // The chat window's text area at its default size, scroll bar shown.
        const FRect rect{20, 10, 380, 188};
        CTextBoxScrollBar floodedBox("TextArea", &rect, device, nullptr, nullptr);
        CTextBoxScrollBar smallBox("TextArea", &rect, device, nullptr, nullptr);
        for (int i = 0; i < kFlood / kSmall; ++i) {
            addLines(floodedBox, filler);
        }
        for (int round = 0; round < kRounds; ++round) {
            flooded = std::min(flooded, timeBatch(floodedBox, batch));
            smallBox.Clear();
            addLines(smallBox, filler);
            small = std::min(small, timeBatch(smallBox, batch));
        }
        for (const TextLine* line = floodedBox.GetOldestLine(); line; line = line->newer) {
            ++keptLines;
        }
    }
    closeBenchDevice();
    winShutdown();
    std::printf("add a line: after %d lines (%d kept) %6.2f us, with %d lines %6.2f us\n", kFlood, keptLines,
                flooded * 1e6, kSmall, small * 1e6);
    std::printf("RATIO chat_line_at_bound_vs_100_lines %.2f target <= 1.2\n", flooded / small);
    return 0;
}
