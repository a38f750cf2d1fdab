#pragma once
// The machine's load average, printed with the figures of the benchmarks that run whole programs: the
// machine is shared, and a figure means little without the load it was taken at.

#include <cstdio>
#include <string>

// The 1, 5 and 15 minute load averages as /proc/loadavg gives them; empty when it cannot be read.
inline std::string loadAverage() {
    FILE* file = std::fopen("/proc/loadavg", "r");
    char text[128] = {};
    if (file) {
        if (!std::fgets(text, sizeof(text), file)) {
            text[0] = '\0';
        }
        std::fclose(file);
    }
    const std::string load(text);
    size_t end = 0;
    for (int field = 0; field < 3 && end != std::string::npos; ++field) {
        end = load.find(' ', end == 0 ? 0 : end + 1);
    }
    return end == std::string::npos ? load : load.substr(0, end);
}
