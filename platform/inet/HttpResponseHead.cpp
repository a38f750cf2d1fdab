/*
 * Collects from an HTTP response head what a download needs, one line at a time. takeLine() keeps
 * the state between calls: a status line resets it, header lines add to it, and the empty line
 * completes it if the status is final. Header lines other than the two concerning the body's
 * length are accepted and ignored.
 */
#include "platform/inet/HttpResponseHead.h"

#include <cctype>
#include <cstring>

namespace {

// Status lines and header lines are limited to what a response head can reasonably hold.
constexpr size_t kMaxStatusLine = 512;

// Also removes the line end. The casts are needed because isspace is undefined for negative char
// values.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

// Decimal digits only, at most 18 of them; -1 for anything else.
int64_t parseNumber(std::string_view text) {
    // Eighteen nines still fit in int64_t, so the loop needs no overflow check. Signs and inner
    // spaces are refused as non-digits.
    if (text.empty() || text.size() > 18) {
        return -1;
    }
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// "HTTP/1.1 200 OK" -> 200; 0 when the line is no status line.
long parseStatus(std::string_view line) {
    if (!startsWithNoCase(line, "HTTP/")) {
        return 0;
    }
    size_t space = line.find(' ');
    // In "HTTP/1.1 200" the space is at 8, so at least 12 characters are needed. The reason text
    // may be absent, but a fourth digit is refused below.
    if (space == std::string_view::npos || line.size() < space + 4) {
        return 0;
    }
    std::string_view digits = line.substr(space + 1, 3);
    if (line.size() > space + 4 && line[space + 4] != ' ') {
        return 0;
    }
    int64_t status = parseNumber(digits);
    return status >= 100 && status <= 999 ? static_cast<long>(status) : 0;
}

} // namespace

bool HttpResponseHead::takeLine(std::string_view raw) {
    std::string_view line = trimmed(raw);
    if (long status = parseStatus(line); status != 0) {
        // A new response (after an interim 1xx one) starts over.
        m_statusLine.assign(line.substr(0, kMaxStatusLine));
        m_status = status;
        m_complete = false;
        m_chunked = false;
        m_badLength = false;
        m_contentLength = -1;
        return true;
    }
    if (line.empty()) {
        // After "100 Continue" this stays false, and the next status line starts over. An empty
        // line before any status line does not complete the head either, as m_status is still 0.
        m_complete = m_status >= 200;
    } else if (startsWithNoCase(line, "Transfer-Encoding:")) {
        m_chunked = true;
    } else if (startsWithNoCase(line, "Content-Length:")) {
        int64_t value = parseNumber(trimmed(line.substr(std::strlen("Content-Length:"))));
        // A repeated length is accepted when it agrees: 5 and 5 pass, 5 and 7 are refused.
        if (value < 0 || (m_contentLength >= 0 && value != m_contentLength)) {
            m_badLength = true;
            return false;
        }
        m_contentLength = value;
    }
    return true;
}
