#pragma once
// The test server's own chat codec, written apart from the client's: it reads the three dictionary
// texts that chatdict writes and codes and expands chat lines the way the game's chat does, so that the
// server can read the lines clients send and code the lines it relays.

#include "tools/testserver/ServerFraming.h"

#include <map>
#include <string>
#include <vector>

namespace testserver {

class ChatCodec {
public:
    // Reads basic.txt, extended.txt and extra.txt from a directory; false with a reason when a file is
    // missing or not a well-formed dictionary (the codec is then empty).
    bool load(const std::string& directory, std::string& error);

    // The coded bytes of a line, end mark included.
    Bytes encode(const std::string& text) const;
    // The text of coded bytes, read up to the end mark, 600 characters or the end of the bytes.
    std::string decode(const Bytes& coded) const;

    // Words known in the three dictionaries together.
    size_t wordCount() const;

private:
    // A dictionary of words of 3 to 16 letters: the code of each word both ways.
    struct WordCodes {
        std::map<std::string, int> codeOf;
        std::map<int, std::string> wordOf;
    };

    // A word's code bytes; size 0 when no dictionary holds the word.
    struct WordCode {
        uint8_t bytes[3] = {};
        size_t size = 0;
    };

    bool loadWordCodes(const std::string& text, const char* file, WordCodes& codes, std::string& error);
    WordCode wordCode(const std::string& word) const;

    std::vector<std::string> m_basic;
    WordCodes m_extended;
    WordCodes m_extra;
};

} // namespace testserver
