// Loading the chat dictionaries: the numbering of the codes, the refusals and bounds, and the keyed
// load from the game-logic archive.

#include "net/ChatDictionary.h"
#include "net/ChatSystem.h"
#include "tests/logic/LogicFiles.h"
#include "tests/net/ChatTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using chatdict::WordList;

// Pins down how dictionary texts become word codes and what a bad or absent text leaves behind.
// The first tests load generated texts straight from memory and look words up both ways, from word
// to code and from code to word. They cover the numbering across buckets, refused texts, skipped
// words and the size limits of both dictionary kinds. The last two go through a scratch game
// directory, where a table of keys leads to archive entries, and observe the result through the
// bytes the chat system codes.
bool load(ChatWordDictionary& dictionary, const std::string& text) {
    CMemFile file;
    chattest::attachText(file, text);
    return dictionary.Load(&file);
}

// A refused text must leave nothing of the words read before the fault: no bucket has entries, the
// word is not found, and even code 0 has no word. Null here means no such code, unlike the empty
// string that a bucket's closing slot gives.
void expectEmpty(const ChatWordDictionary& dictionary, const std::string& word) {
    for (int b = 0; b < ChatWordDictionary::kBuckets; ++b) {
        EXPECT_EQ(dictionary.Count(b), 0);
    }
    EXPECT_EQ(dictionary.Find(word.c_str(), static_cast<int>(word.size())), -1);
    EXPECT_EQ(dictionary.Word(0), nullptr);
}

// One word of each length from 3 to 16, built from the alphabet.
WordList oneOfEachLength() {
    WordList words;
    for (int length = 3; length <= 16; ++length) {
        // The word at index i has i + 3 letters, which the tests rely on when they erase or insert
        // by position.
        words.push_back(std::string("ABCDEFGHIJKLMNOP").substr(0, static_cast<size_t>(length)));
    }
    return words;
}

// The basic text keeps the words in the order given, so a test can write a deliberately disordered
// list with it.
std::string joined(const WordList& words) {
    return chatdict::basicDictionaryText(words);
}

TEST(ChatDictionary, EveryCodeIsThePositionPlusTheBucket) {
    const std::string text = chatdict::longDictionaryText(chatdict::syntheticLongList(7, 40));
    ChatWordDictionary dictionary("generated");
    ASSERT_TRUE(load(dictionary, text));
    const WordList sorted = chatdict::splitWords(text);
    const std::vector<int> codes = chatdict::longDictionaryCodes(sorted);
    for (size_t position = 0; position < sorted.size(); ++position) {
        const std::string& word = sorted[position];
        // Buckets go by length, with 3 letters in bucket 0. Each bucket ends in an empty slot that
        // uses up a code, so a word's code is its position plus the number of buckets before its
        // own: the first 4-letter word is at position 40, in bucket 1, and gets code 41.
        const int bucket = static_cast<int>(word.size()) - 3;
        const int code = static_cast<int>(position) + bucket;
        ASSERT_EQ(codes[position], code);
        ASSERT_EQ(dictionary.Find(word.c_str(), static_cast<int>(word.size())), code) << word;
        ASSERT_STREQ(dictionary.Word(code), word.c_str());
    }
    for (int b = 0; b < ChatWordDictionary::kBuckets; ++b) {
        // 40 words and the closing empty slot.
        ASSERT_EQ(dictionary.Count(b), 41);
        EXPECT_EQ(dictionary.SlotCode(b, 0), 41 * b);
        EXPECT_STREQ(dictionary.SlotWord(b, 40), "");
        EXPECT_EQ(dictionary.SlotCode(b, 40), 41 * b + 40);
        EXPECT_STREQ(dictionary.Word(41 * b + 40), "");
    }
    // The 14 buckets use codes 0 to 573, so 574 is the first without a slot.
    EXPECT_EQ(dictionary.Word(41 * 14), nullptr);
    EXPECT_EQ(dictionary.Find("QQQQQQQQQ", 9), -1);
}

TEST(ChatDictionary, TextsWhoseLengthsDoNotRunInOrderAreRefusedWhole) {
    WordList missingSeven = oneOfEachLength();
    // Index 4 is the 7-letter word, the same one that expectEmpty looks for below.
    missingSeven.erase(missingSeven.begin() + 4);
    const WordList all = oneOfEachLength();
    const WordList fromFour(all.begin() + 1, all.end());
    const WordList toFifteen(all.begin(), all.end() - 1);
    WordList shorterAfter = oneOfEachLength();
    // Puts a 3-letter word between those of 7 and 8 letters, so the length falls back in the
    // middle of the text.
    shorterAfter.insert(shorterAfter.begin() + 5, "XYZ");
    WordList trailing = oneOfEachLength();
    trailing.push_back("XYZW");
    WordList twoLetters = oneOfEachLength();
    twoLetters.insert(twoLetters.begin() + 1, "XY");
    const std::pair<const char*, std::string> cases[] = {
        {"a length missing", joined(missingSeven)},
        {"no word of 3 letters", joined(fromFour)},
        {"no word of 16 letters", joined(toFifteen)},
        {"a shorter word between longer ones", joined(shorterAfter)},
        {"a word after the longest", joined(trailing)},
        {"a word of 2 letters", joined(twoLetters)},
        {"empty", ""},
        {"blanks only", " \t\r\n"},
    };
    for (const auto& [name, text] : cases) {
        // A new dictionary for each case, so that an empty one proves the refusal and not a
        // leftover state.
        ChatWordDictionary dictionary("refused");
        EXPECT_FALSE(load(dictionary, text)) << name;
        expectEmpty(dictionary, "ABCDEFG");
    }
    ChatWordDictionary missing("missing");
    EXPECT_FALSE(missing.Load(nullptr));
    expectEmpty(missing, "ABC");
}

TEST(ChatDictionary, OverlongWordsAreSkippedAndDisorderOnlyLosesMatches) {
    WordList words = oneOfEachLength();
    // Placed between ABCDE and ABCDEF. This insertion comes first because adding ZZZ in front of
    // it would shift the index.
    words.insert(words.begin() + 3, "ABCDEFGHIJKLMNOPQ");
    words.insert(words.begin() + 1, "ZZZ");
    ChatWordDictionary dictionary("skipping");
    ASSERT_TRUE(load(dictionary, joined(words)));
    // ABC, ZZZ and the closing empty slot.
    EXPECT_EQ(dictionary.Count(0), 3);
    EXPECT_EQ(dictionary.Find("ABC", 3), 0);
    EXPECT_EQ(dictionary.Find("ZZZ", 3), 1);
    // The over-long word took no code: ABCDEF is word 4 (ABC, ZZZ, ABCD, ABCDE before it) in bucket 3.
    EXPECT_EQ(dictionary.Find("ABCDEF", 6), 4 + 3);

    // BOW before AXE: AXE is never reached by the walk, BOW and the words after keep their codes.
    ChatWordDictionary disordered("disordered");
    const WordList all = oneOfEachLength();
    const WordList rest(all.begin() + 1, all.end());
    // The joined text is a temporary that is gone after this line, so the lookups below work only
    // because the dictionary holds the words itself.
    ASSERT_TRUE(load(disordered, "BOW AXE " + joined(rest)));
    EXPECT_EQ(disordered.Find("BOW", 3), 0);
    EXPECT_EQ(disordered.Find("AXE", 3), -1);
    // Going from code to word does not depend on the order, so AXE can still be expanded though it
    // is never matched.
    EXPECT_STREQ(disordered.Word(1), "AXE");
    // Position 2 plus bucket 1: the unreachable AXE still counts as a position.
    EXPECT_EQ(disordered.Find("ABCD", 4), 3);
}

TEST(ChatDictionary, ABucketKeepsAtMost4999Words) {
    WordList words = oneOfEachLength();
    WordList many;
    for (const std::string& word : chatdict::syntheticLongList(3, 5000)) {
        if (word.size() == 4) {
            many.push_back(word);
        }
    }
    ASSERT_EQ(many.size(), 5000u);
    // Takes out ABCD, so that the text has exactly 5000 words of 4 letters, one more than fits.
    words.erase(words.begin() + 1);
    words.insert(words.end(), many.begin(), many.end());
    const std::string text = chatdict::longDictionaryText(words);
    ChatWordDictionary dictionary("full");
    ASSERT_TRUE(load(dictionary, text));
    EXPECT_EQ(dictionary.Count(1), ChatWordDictionary::kSlots);
    // Codes follow the sorted text, so the list needs the same order before its indexes can be
    // compared with codes.
    std::sort(many.begin(), many.end());
    // ABC has code 0 and its bucket's closing slot code 1, so the 4-letter words start at 2.
    EXPECT_EQ(dictionary.Find(many[0].c_str(), 4), 2);
    EXPECT_EQ(dictionary.Find(many[4998].c_str(), 4), 2 + 4998);
    EXPECT_EQ(dictionary.Find(many[4999].c_str(), 4), -1);
    EXPECT_STREQ(dictionary.SlotWord(1, 4999), "");
    // The 4999 kept words take codes 2 to 5000 and the closing slot 5001, which gives ABCDE 5002.
    // The dropped word used no code.
    EXPECT_EQ(dictionary.Find("ABCDE", 5), 2 + 4999 + 1);
}

TEST(ChatDictionary, BasicSlotsFollowTheTextAndSkipOverlongWords) {
    WordList words = {"HOME", "ABCDEFGHIJKLMNOPQRST", "HELLO", "HOME"};
    for (int i = 0; i < 130; ++i) {
        words.push_back("W" + std::to_string(i));
    }
    CMemFile file;
    const std::string text = joined(words);
    chattest::attachText(file, text);
    ChatBasicDictionary basic;
    basic.Load(&file);
    EXPECT_STREQ(basic.Word(0), "HOME");
    // Here an over-long word keeps its slot, left empty, so HELLO stays at 2. The longer
    // dictionaries give such a word no code at all.
    EXPECT_STREQ(basic.Word(1), "");
    EXPECT_STREQ(basic.Word(2), "HELLO");
    // HOME is also the fourth word; the lookup gives the first slot.
    EXPECT_EQ(basic.Find("HOME"), 0);
    EXPECT_EQ(basic.Find("ABCDEFGHIJKLMNOPQRST"), -1);
    // W0 follows four words and sits in slot 4, so W123 fills slot 127, the last one, and W124 is
    // left out.
    EXPECT_STREQ(basic.Word(127), "W123");
    EXPECT_EQ(basic.Find("W124"), -1);
    EXPECT_STREQ(basic.Word(128), "");
    EXPECT_STREQ(basic.Word(-1), "");
    // Loading from no file empties a dictionary that was filled before.
    basic.Load(nullptr);
    EXPECT_EQ(basic.Find("HOME"), -1);
}

// The keyed load through the data directory table and the game-logic archive.
class ChatGameData : public testing::Test {
protected:
    ScratchGameDir m_Dir{"chat"};

    // Writes the keys and the archive entries independently, so either can be absent alone. The
    // weather key and the unrelated entry keep both files from being empty. The tests call it
    // before they make a ChatSystem, because the tables must be open by then.
    void write(bool keys, bool entries) {
        LogicInfoWriter info("MainDirectory", "data\\");
        info.Add("WeatherFile", "weather.txt");
        if (keys) {
            info.Add("ChatBDictionary", "chat\\basic.txt");
            info.Add("ChatEDictionary", "chat\\extended.txt");
            info.Add("ChatEEDictionary", "chat\\extra.txt");
        }
        ProfilesArchive archive;
        archive.AddText("unrelated.txt", "nothing");
        if (entries) {
            const chatdict::DictionaryTexts texts = chattest::smallDictionaries();
            archive.AddText("chat\\basic.txt", texts.basic);
            archive.AddText("chat\\extended.txt", texts.extended);
            archive.AddText("chat\\extra.txt", texts.extra);
        }
        m_Dir.writeGameData(info, archive);
        m_Dir.openTables();
    }
};

TEST_F(ChatGameData, TheDictionariesLoadFromTheArchive) {
    write(true, true);
    ChatSystem chat(nullptr);
    // G and O are coded as the character minus 32, giving 39 and 47. HOME is the single byte 64,
    // FIRE the pair 0xC0 3, BEAR the three bytes 0xFF 0 2, and 0xFF 0xFF closes the line. The
    // blanks before the words take no byte.
    EXPECT_EQ(chattest::encode(chat, "GO HOME FIRE BEAR"),
              (std::vector<uint8_t>{39, 47, 64, 0xC0, 3, 0xFF, 0, 2, 0xFF, 0xFF}));
    EXPECT_EQ(chat.Logic(), nullptr);
}

TEST_F(ChatGameData, AMissingKeyOrEntryLeavesEveryLookupAMiss) {
    for (const bool keys : {false, true}) {
        // The first round has entries but no keys, the second keys but no entries.
        write(keys, !keys);
        ChatSystem chat(nullptr);
        // With no words to match, each letter is spelled out and each blank becomes a 0.
        EXPECT_EQ(chattest::encode(chat, "HOME FIRE BEAR"),
                  (std::vector<uint8_t>{40, 47, 45, 37, 0, 38, 41, 50, 37, 0, 34, 37, 33, 50, 0xFF, 0xFF}));
        // Each of the three word codes adds only its blank when there is no word behind it.
        EXPECT_EQ(chattest::decode(chat, {64, 0xC0, 3, 0xFF, 0, 2}), "   ");
    }
}

} // namespace
