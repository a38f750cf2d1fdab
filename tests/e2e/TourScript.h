#pragma once
// The autopilot script of a file as VR_AUTOPILOT takes it (tools/autopilot-script.sh reads the same
// way): one command a line, lines starting with '#' and blank lines skipped, blanks around a command
// dropped, the commands joined with "; ".

#include <filesystem>
#include <fstream>
#include <string>

inline std::string readAutopilotScript(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string script;
    std::string line;
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        const size_t last = line.find_last_not_of(" \t\r");
        if (!script.empty()) {
            script += "; ";
        }
        script += line.substr(first, last - first + 1);
    }
    return script;
}
