#pragma once
// Our chat dictionaries: hand-written word lists checked against the rules the client's loader relies
// on and written as the three dictionary texts. The basic text keeps the list's order (a word's place
// is its code); the extended and extra texts hold their words by length, then in ascending byte order,
// one word a line.

#include <cstdint>
#include <string>
#include <vector>

namespace chatdict {

constexpr int kBasicSlots = 128;
constexpr int kBasicMaxLetters = 19;
constexpr int kMinLetters = 3;
constexpr int kMaxLetters = 16;
constexpr int kMaxWordsPerLength = 4999;
// Codes of the extended dictionary go into the bytes 192 to 254 and one more byte, those of the extra
// dictionary into two bytes whose first is never 255.
constexpr int kExtendedCodeLimit = 63 * 256;
constexpr int kExtraCodeLimit = 255 * 256;

// File names of the three texts; the demo's archive entries are named after them.
constexpr char kBasicFile[] = "basic.txt";
constexpr char kExtendedFile[] = "extended.txt";
constexpr char kExtraFile[] = "extra.txt";

using WordList = std::vector<std::string>;

struct DictionaryTexts {
    std::string basic;
    std::string extended;
    std::string extra;
};

// The blank-separated words of a text (blanks: tab, line feed, carriage return, space).
WordList splitWords(const std::string& text);

// Each check returns the broken rule naming the word (or the length), empty when the list is sound.
std::string checkBasicList(const WordList& words);
// codeLimit: kExtendedCodeLimit or kExtraCodeLimit.
std::string checkLongList(const WordList& words, int codeLimit);

// The texts as the loader reads them; neither checks the list.
std::string basicDictionaryText(const WordList& words);
std::string longDictionaryText(WordList words);
// The code the loader gives each word of a long list, in the text's order: its position plus the
// number of its length's bucket (one code is skipped at every change of length).
std::vector<int> longDictionaryCodes(const WordList& sortedWords);

// Checks the three lists and builds the texts; false with the first broken rule, named after its list.
bool buildDictionaries(const WordList& basic, const WordList& extended, const WordList& extra,
                       DictionaryTexts& texts, std::string& error);

// Reads basic.txt, extended.txt and extra.txt of a directory of word lists and builds the texts.
bool readWordLists(const std::string& directory, DictionaryTexts& texts, std::string& error);
// The demo's lists (data/chat, built into the program); empty texts, with a message on standard
// error, if they break a rule.
DictionaryTexts demoDictionaries();
const char* demoWordList(const char* fileName);

// Writes the three texts into a directory (created when missing).
bool writeDictionaries(const std::string& directory, const DictionaryTexts& texts, std::string& error);

// Synthetic lists for tests: distinct random capital words, perLength of each length from 3 to 16, and
// count basic words of 3 to 16 letters, all drawn from the seed.
WordList syntheticLongList(uint32_t seed, int perLength);
WordList syntheticBasicList(uint32_t seed, int count);

} // namespace chatdict
