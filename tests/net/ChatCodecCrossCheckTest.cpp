// The client's chat codec against the test server's, written apart from it: random lines code to the
// same bytes in both, and each side expands the other's bytes to the same text.

#include "net/ChatSystem.h"
#include "tests/net/ChatTestSupport.h"
#include "tools/testserver/ChatCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Checks two separately written chat codecs against each other by feeding both the same random
// lines. The suite builds one set of dictionary texts, gives it to the client from memory and to
// the server through files in a temporary directory, and keeps the words of all three lists as a
// vocabulary. A generator strings whole words, damaged words and odd characters into lines. For
// each line the test compares the coded bytes first, then lets each side decode what the other
// produced.
class ChatCrossCheck : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const chatdict::WordList basic = chatdict::syntheticBasicList(11, 128);
        const chatdict::WordList extended = chatdict::syntheticLongList(12, 100);
        const chatdict::WordList extra = chatdict::syntheticLongList(13, 100);
        std::string error;
        ASSERT_TRUE(chatdict::buildDictionaries(basic, extended, extra, s_Texts, error)) << error;
        // The process id in the name keeps two runs at the same time from writing into, or
        // deleting, each other's directory.
        s_Directory = std::filesystem::temp_directory_path() / ("vr_chat_words_" + std::to_string(getpid()));
        ASSERT_TRUE(chatdict::writeDictionaries(s_Directory.string(), s_Texts, error)) << error;
        s_Vocabulary = basic;
        s_Vocabulary.insert(s_Vocabulary.end(), extended.begin(), extended.end());
        s_Vocabulary.insert(s_Vocabulary.end(), extra.begin(), extra.end());
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_Directory); }

    static inline chatdict::DictionaryTexts s_Texts;
    static inline std::filesystem::path s_Directory;
    static inline chatdict::WordList s_Vocabulary;
};

// Lines of dictionary words, near misses (a letter changed, added or dropped, two words glued), runs
// of capitals, digits, signs, blanks and the characters the codec drops.
class LineMaker {
public:
    // Keeps only a reference to the vocabulary, so the list must outlive the maker. It must also
    // hold at least one word, since word() draws an index from 0 to the size minus 1.
    LineMaker(uint32_t seed, const chatdict::WordList& vocabulary)
        : m_Random(seed), m_Vocabulary(vocabulary) {}

    std::string line() {
        // One line in a hundred gets 80 to 300 pieces, to reach the length limit; the others get 0
        // to 16, which includes the empty line.
        const int pieces = pick(0, 99) == 0 ? pick(80, 300) : pick(0, 16);
        std::string text;
        for (int i = 0; i < pieces; ++i) {
            text += piece();
            if (pick(0, 1) == 0) {
                text += ' ';
            }
        }
        // Leaves one place of the plain text buffer for the closing zero.
        return text.substr(0, ChatSystem::kPlainTextSize - 1);
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_Random); }
    const std::string& word() {
        return m_Vocabulary[static_cast<size_t>(pick(0, static_cast<int>(m_Vocabulary.size()) - 1))];
    }
    char letter() { return static_cast<char>(pick('A', 'Z')); }
    char from(const char* set) { return set[pick(0, static_cast<int>(std::strlen(set)) - 1)]; }

    std::string piece() {
        std::string text;
        switch (pick(0, 9)) {
        case 0:
            return word();
        case 1:
            text = word();
            // The drawn letter can equal the one it replaces, so some of these pieces are still
            // whole dictionary words.
            text[static_cast<size_t>(pick(0, static_cast<int>(text.size()) - 1))] = letter();
            return text;
        case 2:
            return word() + std::string(static_cast<size_t>(pick(1, 3)), letter());
        case 3:
            text = word();
            text.erase(static_cast<size_t>(pick(0, static_cast<int>(text.size()) - 1)), 1);
            return text;
        case 4:
            return word() + word();
        case 5:
            for (int n = pick(1, 20); n > 0; --n) {
                text += letter();
            }
            return text;
        case 6:
            return std::string(static_cast<size_t>(pick(1, 4)), static_cast<char>(pick('0', '9')));
        case 7:
            return std::string(1, from(" !\"#$%&'()*+,-./:;<=>?@[\\]^|"));
        case 8:
            return std::string(static_cast<size_t>(pick(1, 3)), ' ');
        default:
            return std::string(1, from("abcxyz\t\r\n_`{}~\x01\x7f\x80\xe5\xff"));
        }
    }

    std::mt19937 m_Random;
    const chatdict::WordList& m_Vocabulary;
};

TEST_F(ChatCrossCheck, TenThousandLinesCodeAndExpandAlikeOnBothSides) {
    testserver::ChatCodec server;
    std::string error;
    ASSERT_TRUE(server.load(s_Directory.string(), error)) << error;
    auto client = chattest::makeChat(s_Texts);
    LineMaker lines(2024, s_Vocabulary);
    int withWords = 0;
    int cutAt600 = 0;
    for (int i = 0; i < 10000; ++i) {
        const std::string text = lines.line();
        const std::vector<uint8_t> clientBytes = chattest::encode(*client, text);
        const testserver::Bytes serverBytes = server.encode(text);
        ASSERT_EQ(clientBytes, serverBytes) << "line " << i << ": " << text;
        // The bytes are known to be equal here, so a difference now can only come from the
        // expansion.
        const std::string clientText = chattest::decode(*client, serverBytes);
        ASSERT_EQ(clientText, server.decode(clientBytes)) << "line " << i << ": " << text;
        // Plain characters code below 64, so a byte of 64 or more shows that a dictionary word was
        // used. The last two bytes are left out because they are the closing 0xFF 0xFF, which
        // would make each line count.
        withWords +=
            std::any_of(clientBytes.begin(), clientBytes.end() - 2, [](uint8_t b) { return b >= 64; });
        cutAt600 += clientText.size() >= 600;
    }
    // The lines exercised the dictionaries and the length limit.
    EXPECT_GT(withWords, 5000);
    // About 100 of the 10000 lines are long ones, so this bound leaves room for chance yet fails
    // if long lines stop being made.
    EXPECT_GT(cutAt600, 10);
}

} // namespace
