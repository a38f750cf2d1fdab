/*
 * Turns chat lines into coded bytes and back with three word dictionaries. load fills the
 * dictionaries, and both directions only read them afterwards. encode replaces runs of capitals
 * with the code that wordCode finds and spells out the rest, one byte a character. decode walks
 * the bytes by value range and puts a space before each word it expands, which is why encode drops
 * the space there. Before a load, encode can only spell and decode turns a word code into a lone
 * space.
 */
#include "tools/testserver/ChatCodec.h"

#include <fstream>
#include <sstream>

namespace testserver {

namespace {

constexpr size_t kBasicSlots = 128;
constexpr size_t kShortestWord = 3;
constexpr size_t kLongestWord = 16;
constexpr size_t kDecodeLimit = 600;
// The two-byte form leads with 192 to 254, which leaves 63 high values; 255 is kept for the
// three-byte form and the end mark.
constexpr int kExtendedLimit = 63 * 256;
// The high byte stays at 254 or below, so a three-byte code never starts with the 255 255 of the
// end mark.
constexpr int kExtraLimit = 255 * 256;

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

} // namespace

bool ChatCodec::load(const std::string& directory, std::string& error) {
    std::string basic, extended, extra;
    if (!readFile(directory + "/basic.txt", basic) || !readFile(directory + "/extended.txt", extended) ||
        !readFile(directory + "/extra.txt", extra)) {
        error = "cannot read the chat dictionaries in " + directory;
        return false;
    }
    m_basic = wordsOf(basic);
    // Basic words own the single bytes 64 to 191, so words past the 128th could not be coded and
    // are cut off.
    if (m_basic.size() > kBasicSlots) {
        m_basic.resize(kBasicSlots);
    }
    if (!loadWordCodes(extended, "extended.txt", m_extended, error) ||
        !loadWordCodes(extra, "extra.txt", m_extra, error)) {
        m_basic.clear();
        m_extended = {};
        m_extra = {};
        return false;
    }
    return true;
}

// A word's code is its place in the text plus the number of lengths before its own, since the game's
// loader leaves one code unused at every change of length.
bool ChatCodec::loadWordCodes(const std::string& text, const char* file, WordCodes& codes,
                              std::string& error) {
    const std::vector<std::string> words = wordsOf(text);
    if (words.empty() || words.front().size() != kShortestWord) {
        error = std::string(file) + ": it does not begin with a word of 3 letters";
        return false;
    }
    size_t length = kShortestWord;
    for (size_t place = 0; place < words.size(); ++place) {
        const std::string& word = words[place];
        // The length may grow by only one from word to word, so every length from 3 to 16 must
        // occur; a jump or a step back is an error.
        if (word.size() == length + 1) {
            ++length;
        } else if (word.size() != length) {
            error = std::string(file) + ": \"" + word + "\" is out of length order";
            return false;
        }
        // With two 3-letter words at places 0 and 1, the first 4-letter word at place 2 gets 2 + 4
        // - 3 = 3, and code 2 stays unused.
        const int code = static_cast<int>(place + length - kShortestWord);
        // A repeated word keeps its first code for encoding, while each of its codes still decodes
        // to it.
        codes.codeOf.emplace(word, code);
        codes.wordOf.emplace(code, word);
    }
    if (length != kLongestWord) {
        error = std::string(file) + ": it does not reach words of 16 letters";
        return false;
    }
    return true;
}

// A word held by two dictionaries counts twice. Repeats inside the extended or extra text count
// once, because those maps are keyed by word.
size_t ChatCodec::wordCount() const {
    size_t count = m_extended.codeOf.size() + m_extra.codeOf.size();
    for (const std::string& word : m_basic) {
        count += word.empty() ? 0 : 1;
    }
    return count;
}

// Tries the dictionaries from the shortest code form to the longest, so a word found in several
// gets the fewest bytes. Size 0 also covers a word whose code is too high for its form.
ChatCodec::WordCode ChatCodec::wordCode(const std::string& word) const {
    for (size_t slot = 0; slot < m_basic.size(); ++slot) {
        if (m_basic[slot] == word) {
            return {{static_cast<uint8_t>(64 + slot)}, 1};
        }
    }
    if (auto found = m_extended.codeOf.find(word);
        found != m_extended.codeOf.end() && found->second < kExtendedLimit) {
        // Code 300 becomes 193, 44: 300 is 1 * 256 + 44, and the lead byte is 192 + 1.
        return {
            {static_cast<uint8_t>(192 + (found->second >> 8)), static_cast<uint8_t>(found->second & 0xFF)},
            2};
    }
    if (auto found = m_extra.codeOf.find(word);
        found != m_extra.codeOf.end() && found->second < kExtraLimit) {
        return {{255, static_cast<uint8_t>(found->second >> 8), static_cast<uint8_t>(found->second & 0xFF)},
                3};
    }
    return {};
}

// The coded bytes start with a leading space code; beside them a flag marks each byte that is a space
// code. A word code takes a space code right before it; the leading space goes when no word took it.
Bytes ChatCodec::encode(const std::string& text) const {
    Bytes coded = {0};
    // The flags are needed because a byte of a word code can be 0 as well, so the value alone does
    // not tell a space.
    std::vector<bool> isSpace = {true};
    auto add = [&](uint8_t byte, bool space) {
        coded.push_back(byte);
        isSpace.push_back(space);
    };
    auto addLetters = [&](size_t from, size_t count) {
        for (size_t k = from; k < from + count; ++k) {
            add(static_cast<uint8_t>(text[k] - 32), false);
        }
    };
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!isUpper(text[i])) {
            if (c == '|') {
                add(63, false);
            } else if (c >= 32 && c <= 94) {
                // Characters 32 to 94 become 0 to 62. Lower-case letters and the other characters
                // outside that range, except the bar, are dropped without a trace.
                add(static_cast<uint8_t>(c - 32), c == ' ');
            }
            ++i;
            continue;
        }
        size_t run = 0;
        while (i + run < text.size() && isUpper(text[i + run])) {
            ++run;
        }
        if (run < kShortestWord || run > kLongestWord) {
            addLetters(i, run);
            i += run;
            continue;
        }
        size_t taken = run;
        // Looks for the longest known start of the run, down to 3 letters. The letters left over
        // are handled as a run of their own on the next pass.
        WordCode code = wordCode(text.substr(i, taken));
        while (code.size == 0 && taken > kShortestWord) {
            code = wordCode(text.substr(i, --taken));
        }
        // Here taken has come down to 3, so spelling three letters matches the step that i makes
        // below.
        if (code.size == 0) {
            addLetters(i, kShortestWord);
        } else {
            if (isSpace.back()) {
                coded.pop_back();
                isSpace.pop_back();
            }
            for (size_t k = 0; k < code.size; ++k) {
                add(code.bytes[k], false);
            }
        }
        i += taken;
    }
    // For "HI" the bytes are 0, 40, 41 and the 0 goes. When the line starts with a word code, the
    // front is no space and stays.
    if (isSpace.front()) {
        coded.erase(coded.begin());
    }
    coded.push_back(255);
    coded.push_back(255);
    return coded;
}

std::string ChatCodec::decode(const Bytes& coded) const {
    std::string text;
    size_t at = 0;
    // Gives -1 past the end, which fails every range test below, so a code cut short is not read
    // beyond the buffer.
    auto byteAt = [&coded](size_t index) { return index < coded.size() ? coded[index] : -1; };
    auto word = [](const WordCodes& codes, int code) {
        auto found = codes.wordOf.find(code);
        return " " + (found == codes.wordOf.end() ? std::string() : found->second);
    };
    // The length is tested only between passes, and a pass can append several words, so the text
    // may end somewhat above the limit.
    while (text.size() < kDecodeLimit && at < coded.size() && !(byteAt(at) == 255 && byteAt(at + 1) == 255)) {
        const size_t passStart = at;
        if (byteAt(at) >= 0 && byteAt(at) <= 62) {
            text += static_cast<char>(coded[at++] + 32);
        }
        if (byteAt(at) == 63) {
            text += '|';
            ++at;
        }
        if (byteAt(at) >= 64 && byteAt(at) <= 191) {
            const size_t slot = coded[at++] - 64;
            text += " " + (slot < m_basic.size() ? m_basic[slot] : std::string());
        }
        if (byteAt(at) >= 192 && byteAt(at) <= 254 && byteAt(at + 1) >= 0) {
            text += word(m_extended, (coded[at] - 192) * 256 + coded[at + 1]);
            at += 2;
        }
        // The test for a second 255 keeps an end mark met in the middle of a pass from being taken
        // for a word code.
        if (byteAt(at) == 255 && byteAt(at + 1) >= 0 && byteAt(at + 1) != 255 && byteAt(at + 2) >= 0) {
            text += word(m_extra, coded[at + 1] * 256 + coded[at + 2]);
            at += 3;
        }
        // An incomplete code at the end of the bytes matches no form; without this exit the loop
        // would never finish.
        if (at == passStart) {
            break;
        }
    }
    return text;
}

} // namespace testserver
