#include "logic/ActionStep.h"

#include "logic/LogicServices.h"

#include <cstring>
#include <string>

namespace {

// Each section of a step's text holds at most this many characters.
constexpr size_t kSectionLength = 255;

// The text between the first two marks (an unclosed section runs to the end), at most 255 characters;
// empty without a mark.
std::string section(const char* text, char mark) {
    const char* start = std::strchr(text, mark);
    if (start == nullptr) {
        return {};
    }
    ++start;
    const char* end = std::strchr(start, mark);
    std::string line = end != nullptr ? std::string(start, end) : std::string(start);
    if (line.size() > kSectionLength) {
        line.resize(kSectionLength);
    }
    return line;
}

std::string displayName(int32_t id) {
    char name[64] = {};
    if (logicServices().getDisplayName != nullptr) {
        logicServices().getDisplayName(id, name, sizeof(name));
    }
    return name;
}

} // namespace

int ActionStep::CallHandler(ActionSubject* subject, int32_t* params, RecordReader* reader) {
    if (m_pfnHandler == nullptr) {
        return kNoHandler;
    }
    return m_pfnHandler(subject, this, params, reader);
}

void ActionStep::PrintText(int32_t performerId) const {
    if (m_pszText == nullptr) {
        return;
    }
    std::string line;
    if (performerId == 0) {
        line = section(m_pszText, '%');
    } else {
        line = section(m_pszText, '&');
        const size_t star = line.find('*');
        if (star != std::string::npos) {
            line = line.substr(0, star) + displayName(performerId) + line.substr(star + 1);
        }
    }
    chatAddText(line.c_str(), 0, performerId);
    chatAddText("\n", 0, performerId);
}
