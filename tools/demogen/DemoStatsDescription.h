#pragma once
// The demo's statistics descriptions, "ui\statsdescription.txt" of the game archive: the bytes of
// data/ui/statsdescription.txt (Windows-1252, CR LF), built into the program.

#include <cstdint>
#include <vector>

std::vector<uint8_t> demoStatsDescription();
