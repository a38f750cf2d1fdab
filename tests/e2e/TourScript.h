#pragma once
// The autopilot script of a file as VR_AUTOPILOT takes it (tools/autopilot-script.sh reads the same
// way): one command a line, lines starting with '#' and blank lines skipped, blanks around a command
// dropped, the commands joined with "; ".

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The file's commands; with sections, only the commands of the sections whose heading (the first line of
// the comment lines right before a section's first command) starts with one of them, in the file's order.
inline std::string readAutopilotScript(const std::filesystem::path& file,
                                       const std::vector<std::string>& sections = {}) {
    std::ifstream in(file);
    std::string script;
    std::string line;
    std::string heading;
    bool taken = sections.empty();
    bool inComments = false;
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) {
            inComments = false;
            continue;
        }
        const size_t last = line.find_last_not_of(" \t\r");
        const std::string text = line.substr(first, last - first + 1);
        if (text[0] == '#') {
            if (!inComments) {
                const size_t start = text.find_first_not_of("# \t");
                heading = start == std::string::npos ? std::string() : text.substr(start);
            }
            inComments = true;
            continue;
        }
        if (inComments && !sections.empty()) {
            taken = false;
            for (const std::string& section : sections) {
                taken = taken || heading.rfind(section, 0) == 0;
            }
        }
        inComments = false;
        if (!taken) {
            continue;
        }
        if (!script.empty()) {
            script += "; ";
        }
        script += text;
    }
    return script;
}
