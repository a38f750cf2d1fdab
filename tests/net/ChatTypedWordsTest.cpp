// The chat's typed-word counter: counting, the word completion and the suggest file written at exit.

#include "net/ChatSystem.h"
#include "tests/logic/LogicFiles.h"
#include "tests/net/ChatTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Returns the completions as strings and checks on the way that each slot past the count holds an
// empty string.
std::vector<std::string> complete(ChatSystem& chat, const char* prefix) {
    const ChatSystem::Completion* results = nullptr;
    int count = -1;
    chat.Complete(prefix, &results, &count);
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) {
        words.emplace_back(results[i]);
    }
    for (int i = count; i < ChatSystem::kCompletionSlots; ++i) {
        EXPECT_STREQ(results[i], "") << "slot " << i;
    }
    return words;
}

// Punctuation ends a word just as a space does, and the counts of both lines add up: STORM 3,
// STONE 2, the others 1.
TEST(ChatTypedWords, CompletionOrdersByCountThenLaterWordFirst) {
    auto chat = chattest::makeChat(chattest::smallDictionaries());
    chattest::encode(*chat, "STORM STORM STORM STONE STONE");
    chattest::encode(*chat, "STOP, STAR! STUN STIR ZEBRA ST");
    using Words = std::vector<std::string>;
    // STUN, STOP, STIR and STAR tie at one use and rank from the end of the alphabet, whatever
    // order they were typed in. Only four words are returned, so STIR and STAR drop out.
    EXPECT_EQ(complete(*chat, "ST"), (Words{"STORM", "STONE", "STUN", "STOP"}));
    EXPECT_EQ(complete(*chat, "STO"), (Words{"STORM", "STONE", "STOP"}));
    EXPECT_EQ(complete(*chat, "STORM"), (Words{"STORM"}));
    EXPECT_EQ(complete(*chat, "STORMY"), Words{});
    EXPECT_EQ(complete(*chat, "ZZ"), Words{});
    EXPECT_EQ(complete(*chat, "A"), Words{});
    // Every word begins with the empty prefix.
    EXPECT_EQ(complete(*chat, ""), (Words{"STORM", "STONE", "ZEBRA", "STUN"}));
}

// A repeated word keeps its number and only raises its count, as ZEBRA does with number 0 and
// count 2.
TEST(ChatTypedWords, WordsAreNumberedByTheirFirstInsertion) {
    auto chat = chattest::makeChat(chattest::smallDictionaries());
    chattest::encode(*chat, "ZEBRA HOME ZEBRA AB");
    // CountWord takes the word from this buffer. Two letters are too few to count, here as in the
    // encoded line, and use up no number: ANT still gets 2.
    std::strcpy(chat->Word(), "AB");
    chat->CountWord();
    std::strcpy(chat->Word(), "ANT");
    chat->CountWord();
    EXPECT_EQ(chat->TypedWordCount(), 3);
    std::vector<std::tuple<std::string, int, int>> words;
    for (const ChatTypedWord* word : chat->TypedWords()) {
        words.emplace_back(word->szWord, word->id, word->count);
    }
    // The list runs in alphabetical order, so the numbers appear as 2, 1, 0.
    EXPECT_EQ(words, (std::vector<std::tuple<std::string, int, int>>{
                         {"ANT", 2, 1}, {"HOME", 1, 1}, {"ZEBRA", 0, 2}}));
}

// A ChatSystem writes its suggest file when it is destroyed, to the path found in the game tables.
// A test therefore calls writeTable first, then destroys the chat object, and only then reads the
// file.
class ChatSuggestFile : public testing::Test {
protected:
    ScratchGameDir m_Dir{"chat_suggest"};

    // The client runs in its game directory, where the table's relative paths lie; here the path is
    // made absolute.
    void writeTable(const std::string& suggestFile) {
        LogicInfoWriter info("MainDirectory", "data\\");
        info.Add("WeatherFile", "weather.txt");
        info.Add("ChatSuggestDictionaryTemp", m_Dir.path(suggestFile));
        m_Dir.writeGameData(info, ProfilesArchive());
        // Has to follow the writing, since it opens what was just written. Calling writeTable
        // again switches to another path within one test.
        m_Dir.openTables();
    }

    std::vector<uint8_t> readFile(const std::string& relative) const {
        // Binary mode keeps the bytes unchanged on Windows. A file that is missing reads as an
        // empty vector, which fails the comparison with an expected count.
        std::ifstream in(m_Dir.path(relative), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

void appendInt(std::vector<uint8_t>& bytes, int32_t value) {
    const std::vector<uint8_t> field = int32Bytes(value);
    bytes.insert(bytes.end(), field.begin(), field.end());
}

// The stored length counts the closing zero, so HOME is written with length 5 and then its four
// letters and the zero.
void appendRecord(std::vector<uint8_t>& bytes, int32_t id, int32_t uses, const std::string& word) {
    appendInt(bytes, id);
    appendInt(bytes, uses);
    appendInt(bytes, static_cast<int32_t>(word.size() + 1));
    bytes.insert(bytes.end(), word.begin(), word.end());
    bytes.push_back(0);
}

// HOME is number 0, STORM 1 and ABC 2; XY is too short to count, which leaves three records. They
// are sorted by spelling, not by number or use.
TEST_F(ChatSuggestFile, HoldsEveryTypedWordInDescendingByteOrder) {
    writeTable("chat/suggest.dat");
    // The chat object does not create the directory itself, as the test with the missing one
    // shows.
    std::filesystem::create_directories(m_Dir.path("chat"));
    auto chat = chattest::makeChat(chattest::smallDictionaries());
    chattest::encode(*chat, "HOME STORM");
    chattest::encode(*chat, "STORM ABC XY");
    chat.reset();
    std::vector<uint8_t> expected;
    appendInt(expected, 3);
    appendRecord(expected, 1, 2, "STORM");
    appendRecord(expected, 0, 1, "HOME");
    appendRecord(expected, 2, 1, "ABC");
    EXPECT_EQ(readFile("chat/suggest.dat"), expected);
}

TEST_F(ChatSuggestFile, WithoutTypedWordsHoldsACountOfZero) {
    writeTable("suggest.dat");
    chattest::makeChat(chattest::smallDictionaries()).reset();
    EXPECT_EQ(readFile("suggest.dat"), int32Bytes(0));
}

TEST_F(ChatSuggestFile, APathThatCannotBeCreatedWritesNothing) {
    writeTable("missing/suggest.dat");
    auto chat = chattest::makeChat(chattest::smallDictionaries());
    // Gives the object a counted word, so that there is something to write when it goes.
    chattest::encode(*chat, "HOME");
    chat.reset();
    EXPECT_FALSE(std::filesystem::exists(m_Dir.path("missing")));
    // The shut-down goes on: the next chat object writes where it can.
    writeTable("suggest.dat");
    chattest::makeChat(chattest::smallDictionaries()).reset();
    // HOME was counted by the object destroyed before, and a new one starts empty, so the count is
    // 0.
    EXPECT_EQ(readFile("suggest.dat"), int32Bytes(0));
}

} // namespace
