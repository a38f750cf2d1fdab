#pragma once
// The menu file (".uim") writer of uilayout: items from an indented text outline, laid out as the
// client reads them (every item directly before its descendants, each child list just behind its
// parent's record).

#include <cstdint>
#include <string>
#include <vector>

namespace uilayout {

struct MenuItem {
    std::string text;
    int32_t value = 0;
    std::vector<MenuItem> children;
};

// One item a line: two blanks of indent per level, the text, then its integer value as the last word.
// Empty lines and lines starting with '#' are skipped. False with the line's fault in error.
bool parseMenuOutline(const std::string& outline, std::vector<MenuItem>& items, std::string& error);

// The demo's outline (data/ui/medic.outline), built in, and its menu file.
const char* demoMenuOutline();
std::vector<uint8_t> demoMenuFile();

// The file's bytes: the header, then the records in pre-order; ids count the items from 1.
std::vector<uint8_t> writeMenuFile(const std::vector<MenuItem>& items);

} // namespace uilayout
