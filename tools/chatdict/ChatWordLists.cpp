/*
 * Turns word lists into the three dictionary texts, refusing a list before any text is built from
 * it. The basic list is checked in its given order, the two long lists on a sorted copy, because
 * their codes depend on where each word stands after sorting. A check hands back a message, and an
 * empty string means that no rule is broken. Lists from a directory and the built-in ones both go
 * through buildDictionaries, while writeDictionaries takes the texts as given. The synthetic lists
 * come from a seeded generator and are not checked here.
 */
#include "tools/chatdict/ChatWordLists.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

namespace chatdict {

namespace {

bool isBlank(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool isCapitalWord(const std::string& word) {
    // An empty word passes, since all_of holds on an empty range; splitWords yields none, and
    // checkLongList catches one by its length.
    return std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string quoted(const std::string& word) {
    return "\"" + word + "\"";
}

bool byLengthThenBytes(const std::string& a, const std::string& b) {
    // Length decides first and bytes only break ties, so "ZOO" comes before "ABLE". The code
    // arithmetic relies on this grouping by length.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

std::string lettersRule(const std::string& word) {
    return isCapitalWord(word) ? std::string()
                               : quoted(word) + ": only the capital letters A to Z may be used";
}

std::string duplicateRule(const WordList& words) {
    std::set<std::string> seen;
    for (const std::string& word : words) {
        if (!seen.insert(word).second) {
            return quoted(word) + ": listed twice";
        }
    }
    return {};
}

// With the list sorted: every length present, at most kMaxWordsPerLength of each, codes below the limit.
std::string sortedRules(const WordList& sorted, int codeLimit) {
    // Indexed directly by word length, which stays in bounds only because checkLongList has
    // already refused words outside 3 to 16 letters.
    std::array<int, kMaxLetters + 1> perLength{};
    for (const std::string& word : sorted) {
        // The count is raised before it is compared, so the 4999th word of a length passes and the
        // 5000th is the one named.
        if (++perLength[word.size()] > kMaxWordsPerLength) {
            return quoted(word) + ": more than " + std::to_string(kMaxWordsPerLength) + " words of " +
                   std::to_string(word.size()) + " letters";
        }
    }
    // longDictionaryCodes takes the bucket from the length, which equals the number of length
    // changes so far only if no length is absent. An empty list fails here at length 3.
    for (int length = kMinLetters; length <= kMaxLetters; ++length) {
        if (perLength[length] == 0) {
            return "no word of " + std::to_string(length) +
                   " letters: every length from 3 to 16 must be present";
        }
    }
    const std::vector<int> codes = longDictionaryCodes(sorted);
    for (size_t i = 0; i < sorted.size(); ++i) {
        // Codes rise along the sorted list, so the first word at the limit is the one reported.
        // With all 14 lengths present the last code is the word count plus 12, so the extended
        // limit of 16128 leaves room for 16115 words.
        if (codes[i] >= codeLimit) {
            return quoted(sorted[i]) + ": its code " + std::to_string(codes[i]) + " is not below " +
                   std::to_string(codeLimit);
        }
    }
    return {};
}

bool readText(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::stringstream content;
    // An empty file inserts nothing and sets the failbit of content, which is not consulted, so it
    // counts as read with an empty text.
    content << in.rdbuf();
    text = content.str();
    return true;
}

bool writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// The generator is passed by reference so that each word goes on from where the last one stopped;
// a copy would repeat the same letters.
std::string randomWord(std::mt19937& random, int length) {
    std::uniform_int_distribution<int> letter('A', 'Z');
    std::string word;
    for (int i = 0; i < length; ++i) {
        word.push_back(static_cast<char>(letter(random)));
    }
    return word;
}

} // namespace

WordList splitWords(const std::string& text) {
    WordList words;
    std::string word;
    for (char c : text) {
        if (!isBlank(c)) {
            // Letters gather until a blank ends the word. In a run of blanks only the first finds
            // a word to store, so no empty words arise.
            word.push_back(c);
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    // A text that ends without a blank still holds its last word here.
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

// Repeated words, short words and an empty list are all accepted here, unlike in checkLongList.
std::string checkBasicList(const WordList& words) {
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Index 128 is the 129th word, so the message names the first word that has no slot.
        if (i == kBasicSlots) {
            return quoted(word) + ": the basic dictionary holds at most " + std::to_string(kBasicSlots) +
                   " words";
        }
        if (std::string rule = lettersRule(word); !rule.empty()) {
            return rule;
        }
        if (word.size() > kBasicMaxLetters) {
            return quoted(word) + ": longer than " + std::to_string(kBasicMaxLetters) + " letters";
        }
    }
    return {};
}

std::string checkLongList(const WordList& words, int codeLimit) {
    for (const std::string& word : words) {
        if (std::string rule = lettersRule(word); !rule.empty()) {
            return rule;
        }
        if (word.size() < kMinLetters || word.size() > kMaxLetters) {
            return quoted(word) + ": a word must have 3 to 16 letters";
        }
    }
    if (std::string rule = duplicateRule(words); !rule.empty()) {
        return rule;
    }
    // The caller's list keeps its order. longDictionaryText sorts again by the same comparison, so
    // the codes checked here match the places in the written text.
    WordList sorted = words;
    std::sort(sorted.begin(), sorted.end(), byLengthThenBytes);
    return sortedRules(sorted, codeLimit);
}

std::string basicDictionaryText(const WordList& words) {
    std::string text;
    for (const std::string& word : words) {
        text += word + "\n";
    }
    return text;
}

std::string longDictionaryText(WordList words) {
    std::sort(words.begin(), words.end(), byLengthThenBytes);
    return basicDictionaryText(words);
}

std::vector<int> longDictionaryCodes(const WordList& sortedWords) {
    std::vector<int> codes;
    for (size_t i = 0; i < sortedWords.size(); ++i) {
        // Words of 3, 3 and 4 letters fall in buckets 0, 0 and 1 and get the codes 0, 1 and 3;
        // code 2 is the one skipped.
        const int bucket = static_cast<int>(sortedWords[i].size()) - kMinLetters;
        codes.push_back(static_cast<int>(i) + bucket);
    }
    return codes;
}

bool buildDictionaries(const WordList& basic, const WordList& extended, const WordList& extra,
                       DictionaryTexts& texts, std::string& error) {
    // All three checks run while this array is built, but only the first broken rule in this order
    // is reported, and texts is left untouched.
    const std::pair<const char*, std::string> rules[] = {
        {kBasicFile, checkBasicList(basic)},
        {kExtendedFile, checkLongList(extended, kExtendedCodeLimit)},
        {kExtraFile, checkLongList(extra, kExtraCodeLimit)},
    };
    for (const auto& [file, rule] : rules) {
        if (!rule.empty()) {
            error = std::string(file) + ": " + rule;
            return false;
        }
    }
    texts.basic = basicDictionaryText(basic);
    texts.extended = longDictionaryText(extended);
    texts.extra = longDictionaryText(extra);
    return true;
}

bool readWordLists(const std::string& directory, DictionaryTexts& texts, std::string& error) {
    std::array<std::string, 3> lists;
    const std::array<const char*, 3> files = {kBasicFile, kExtendedFile, kExtraFile};
    for (size_t i = 0; i < files.size(); ++i) {
        const std::filesystem::path path = std::filesystem::path(directory) / files[i];
        if (!readText(path, lists[i])) {
            error = "cannot read " + path.string();
            return false;
        }
    }
    return buildDictionaries(splitWords(lists[0]), splitWords(lists[1]), splitWords(lists[2]), texts, error);
}

DictionaryTexts demoDictionaries() {
    DictionaryTexts texts;
    std::string error;
    if (!buildDictionaries(splitWords(demoWordList(kBasicFile)), splitWords(demoWordList(kExtendedFile)),
                           splitWords(demoWordList(kExtraFile)), texts, error)) {
        std::fprintf(stderr, "chat word lists: %s\n", error.c_str());
        return {};
    }
    return texts;
}

bool writeDictionaries(const std::string& directory, const DictionaryTexts& texts, std::string& error) {
    const std::filesystem::path root(directory);
    std::error_code made;
    // The error code is not looked at: a directory that could not be made shows up as a failed
    // write of the first file.
    std::filesystem::create_directories(root, made);
    const std::pair<const char*, const std::string*> files[] = {
        {kBasicFile, &texts.basic}, {kExtendedFile, &texts.extended}, {kExtraFile, &texts.extra}};
    for (const auto& [name, text] : files) {
        if (!writeText(root / name, *text)) {
            error = "cannot write " + (root / name).string();
            return false;
        }
    }
    return true;
}

WordList syntheticLongList(uint32_t seed, int perLength) {
    std::mt19937 random(seed);
    WordList words;
    for (int length = kMinLetters; length <= kMaxLetters; ++length) {
        // The set drops repeats and hands the words out in byte order, so the list comes out
        // already sorted as the long texts need. The loop ends only if enough words exist:
        // perLength may be at most 17576, the number of three-letter words.
        std::set<std::string> made;
        while (static_cast<int>(made.size()) < perLength) {
            made.insert(randomWord(random, length));
        }
        words.insert(words.end(), made.begin(), made.end());
    }
    return words;
}

WordList syntheticBasicList(uint32_t seed, int count) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> length(kMinLetters, kMaxLetters);
    std::set<std::string> made;
    WordList words;
    while (static_cast<int>(words.size()) < count) {
        std::string word = randomWord(random, length(random));
        // The set only detects repeats; words keeps the order of drawing, which decides the codes
        // of a basic list.
        if (made.insert(word).second) {
            words.push_back(word);
        }
    }
    return words;
}

} // namespace chatdict
