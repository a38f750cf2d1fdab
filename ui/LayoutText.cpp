/*
 * Turns displayed texts into the single blank-free words of a layout file and back. One pair of
 * functions serves ordinary texts and another edit boxes, because the two carry blanks and line
 * feeds differently. The writing functions set *word only when they return true, so a refused text
 * leaves the caller's word unchanged.
 */
#include "ui/LayoutText.h"

namespace {

bool isLayoutBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::string layoutTextFromWord(const std::string& word) {
    std::string text = word;
    for (char& c : text) {
        if (c == '_') {
            c = ' ';
        }
    }
    return text;
}

bool layoutWordFromText(const std::string& text, std::string* word) {
    if (text.empty()) {
        *word = "~";
        return true;
    }
    if (text[0] == '~') {
        return false;
    }
    std::string out = text;
    for (char& c : out) {
        // Tested before the replacement below, since a "_" in the text would read back as a blank:
        // "a b" becomes "a_b", but "a_b" is refused.
        if (c == '_' || c == '\0' || (isLayoutBlank(c) && c != ' ')) {
            return false;
        }
        if (c == ' ') {
            c = '_';
        }
    }
    *word = out;
    return true;
}

std::string layoutEditTextFromWord(const std::string& word) {
    if (!word.empty() && word[0] == '~') {
        return std::string();
    }
    std::string text = word;
    for (char& c : text) {
        if (c == '\x01') {
            c = '\n';
        }
    }
    return text;
}

bool layoutWordFromEditText(const std::string& text, std::string* word) {
    std::string out = text;
    // Only one line feed is dropped, so "a\n\n" keeps one as the byte 1. Dropping it before the
    // empty test makes a lone "\n" the word "~".
    if (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    if (out.empty()) {
        *word = "~";
        return true;
    }
    if (out[0] == '~') {
        return false;
    }
    for (char& c : out) {
        if (c == '\x01' || c == '\0' || (isLayoutBlank(c) && c != '\n')) {
            return false;
        }
        if (c == '\n') {
            c = '\x01';
        }
    }
    *word = out;
    return true;
}

bool layoutNameIsWord(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        if (isLayoutBlank(c) || c == '\0') {
            return false;
        }
    }
    return true;
}
