// The chat dictionary writer: its checks of the word lists, the texts in the loader's order, the
// synthetic lists and the command.

#include "tools/chatdict/ChatWordLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using chatdict::WordList;

namespace {

// The smallest list that has every length from 3 to 16: fourteen beginnings of one 16-letter text,
// from "ZYX" to the whole. Tests break one rule at a time by adding a word to it or taking one
// out.
WordList oneOfEachLength() {
    WordList words;
    for (int length = 3; length <= 16; ++length) {
        words.push_back(std::string("ZYXWVUTSRQPONMLK").substr(0, static_cast<size_t>(length)));
    }
    return words;
}

// Takes the list by value, so the caller's list stays as it was.
WordList with(WordList words, const std::string& word) {
    words.push_back(word);
    return words;
}

TEST(ChatDict, TheDemoListsKeepEveryRule) {
    const WordList basic = chatdict::splitWords(chatdict::demoWordList(chatdict::kBasicFile));
    const WordList extended = chatdict::splitWords(chatdict::demoWordList(chatdict::kExtendedFile));
    const WordList extra = chatdict::splitWords(chatdict::demoWordList(chatdict::kExtraFile));
    EXPECT_EQ(basic.size(), 128u);
    EXPECT_EQ(chatdict::checkBasicList(basic), "");
    EXPECT_EQ(chatdict::checkLongList(extended, chatdict::kExtendedCodeLimit), "");
    EXPECT_EQ(chatdict::checkLongList(extra, chatdict::kExtraCodeLimit), "");
    const chatdict::DictionaryTexts texts = chatdict::demoDictionaries();
    // The basic text must keep the order of its list. The long texts are sorted when written, so
    // only their word counts are compared.
    EXPECT_EQ(chatdict::splitWords(texts.basic), basic);
    EXPECT_EQ(chatdict::splitWords(texts.extended).size(), extended.size());
    EXPECT_EQ(chatdict::splitWords(texts.extra).size(), extra.size());
    EXPECT_EQ(chatdict::demoWordList("other.txt"), std::string());
}

TEST(ChatDict, LongTextsRunByLengthThenByteOrder) {
    const WordList words = {"STONE", "AXE", "IRON", "BOW", "FIRE", "ABCDEFGHIJKLMNOP", "ACE"};
    EXPECT_EQ(chatdict::longDictionaryText(words), "ACE\nAXE\nBOW\nFIRE\nIRON\nSTONE\nABCDEFGHIJKLMNOP\n");
    EXPECT_EQ(chatdict::basicDictionaryText({"HOME", "GO"}), "HOME\nGO\n");
    // One code is left out after each length, even a length without words. The 3-letter words take
    // 0 and 1, the 4-letter words 3 and 4, and STONE takes 6. Length 6 would start at 8, and the
    // ten empty lengths from 6 to 15 move the 16-letter word to 18.
    EXPECT_EQ(chatdict::longDictionaryCodes({"ACE", "AXE", "FIRE", "IRON", "STONE", "ABCDEFGHIJKLMNOP"}),
              (std::vector<int>{0, 1, 3, 4, 6, 18}));
    EXPECT_EQ(chatdict::splitWords(" A\tBC\r\nD  "), (WordList{"A", "BC", "D"}));
}

TEST(ChatDict, ABrokenRuleIsNamedWithItsWord) {
    // 128 words fill the basic list, so the 129th is the one to be named. The repeated WORD before
    // it also shows that this list may hold a word twice.
    WordList tooMany(129, "WORD");
    tooMany[128] = "LAST";
    WordList fives;
    for (const std::string& word : chatdict::syntheticLongList(5, 5000)) {
        if (word.size() == 5) {
            fives.push_back(word);
        }
    }
    // Sorted, so that the last of the 5000 words is the one over the limit whether they are
    // counted in list order or in byte order.
    std::sort(fives.begin(), fives.end());
    WordList missing = oneOfEachLength();
    // Takes out the 5-letter word. The full list below then has exactly the 5000 synthetic words
    // of that length, one more than the 4999 allowed.
    missing.erase(missing.begin() + 2);
    WordList full = missing;
    full.insert(full.end(), fives.begin(), fives.end());
    struct Case {
        WordList words;
        bool basic;
        std::string message;
    };
    const Case cases[] = {
        {{"HOME", "Home"}, true, "\"Home\": only the capital letters A to Z may be used"},
        {{"R2D2"}, true, "\"R2D2\": only the capital letters A to Z may be used"},
        {tooMany, true, "\"LAST\": the basic dictionary holds at most 128 words"},
        {{"ABCDEFGHIJKLMNOPQRST"}, true, "\"ABCDEFGHIJKLMNOPQRST\": longer than 19 letters"},
        {with(oneOfEachLength(), "NO-GO"), false, "\"NO-GO\": only the capital letters A to Z may be used"},
        {with(oneOfEachLength(), "GO"), false, "\"GO\": a word must have 3 to 16 letters"},
        {with(oneOfEachLength(), "ABCDEFGHIJKLMNOPQ"), false,
         "\"ABCDEFGHIJKLMNOPQ\": a word must have 3 to 16 letters"},
        {with(oneOfEachLength(), "ZYXW"), false, "\"ZYXW\": listed twice"},
        {full, false, "\"" + fives.back() + "\": more than 4999 words of 5 letters"},
        {missing, false, "no word of 5 letters: every length from 3 to 16 must be present"},
    };
    for (const Case& c : cases) {
        const std::string message = c.basic ? chatdict::checkBasicList(c.words)
                                            : chatdict::checkLongList(c.words, chatdict::kExtendedCodeLimit);
        EXPECT_EQ(message, c.message);
    }
    // The longest words and shortest lists that still pass: 19 letters in the basic list, and one
    // word of each length in a long one.
    EXPECT_EQ(chatdict::checkBasicList({"HOME", "ABCDEFGHIJKLMNOPQRS"}), "");
    EXPECT_EQ(chatdict::checkLongList(oneOfEachLength(), chatdict::kExtendedCodeLimit), "");
}

TEST(ChatDict, CodesMustFitTheirBytes) {
    // 1200 words of each length: codes run to 16813, past the extended dictionary's 16128.
    const WordList words = chatdict::syntheticLongList(9, 1200);
    WordList sorted = chatdict::splitWords(chatdict::longDictionaryText(words));
    const std::vector<int> codes = chatdict::longDictionaryCodes(sorted);
    // The expected word is worked out from the codes. With 1200 words and one unused code per
    // length, the 16-letter words start at 13 * 1201 = 15613, so code 16128 = 63 * 256 falls on
    // the 516th of them.
    const auto first = std::find_if(codes.begin(), codes.end(), [](int code) { return code >= 63 * 256; });
    ASSERT_NE(first, codes.end());
    const std::string& word = sorted[static_cast<size_t>(first - codes.begin())];
    EXPECT_EQ(chatdict::checkLongList(words, chatdict::kExtendedCodeLimit),
              "\"" + word + "\": its code " + std::to_string(*first) + " is not below 16128");
    // The same words pass as the extra list, whose limit is higher.
    EXPECT_EQ(chatdict::checkLongList(words, chatdict::kExtraCodeLimit), "");

    chatdict::DictionaryTexts texts;
    std::string error;
    // buildDictionaries puts the name of the list's file in front of the checker's message; the
    // rest of the message is already tested above.
    EXPECT_FALSE(chatdict::buildDictionaries({"HOME"}, words, oneOfEachLength(), texts, error));
    EXPECT_EQ(error.rfind("extended.txt: \"" + word + "\"", 0), 0u) << error;
    EXPECT_FALSE(chatdict::buildDictionaries({"HOME"}, oneOfEachLength(), {"X"}, texts, error));
    EXPECT_EQ(error, "extra.txt: \"X\": a word must have 3 to 16 letters");
}

TEST(ChatDict, SyntheticListsFollowTheirSeed) {
    const WordList words = chatdict::syntheticLongList(42, 25);
    EXPECT_EQ(words, chatdict::syntheticLongList(42, 25));
    EXPECT_NE(words, chatdict::syntheticLongList(43, 25));
    // Fourteen lengths, 3 to 16, with 25 words each.
    EXPECT_EQ(words.size(), 14u * 25u);
    EXPECT_EQ(chatdict::checkLongList(words, chatdict::kExtendedCodeLimit), "");
    const WordList basic = chatdict::syntheticBasicList(42, 128);
    EXPECT_EQ(basic, chatdict::syntheticBasicList(42, 128));
    EXPECT_EQ(std::set<std::string>(basic.begin(), basic.end()).size(), 128u);
    EXPECT_EQ(chatdict::checkBasicList(basic), "");
}

// Runs the real command through the shell in a directory of its own, where each test puts its word
// lists and finds the dictionaries and the captured output.
class ChatDictCommand : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side apart. An earlier process may
        // have had the same id, so what it left is removed first.
        m_Root = fs::temp_directory_path() / ("vr_chatdict_" + std::to_string(getpid()));
        fs::remove_all(m_Root);
    }
    void TearDown() override { fs::remove_all(m_Root); }

    // Answers the command's exit status, or -1 when it did not end by itself. Both output files
    // are written anew by each run, so err.txt holds the messages of the last run only.
    int run(const std::string& arguments) const {
        const std::string command = std::string(CHATDICT_PATH) + " " + arguments + " >" +
                                    (m_Root / "out.txt").string() + " 2>" + (m_Root / "err.txt").string();
        // The shell opens the output files before it starts the command, so their directory must
        // exist by then.
        fs::create_directories(m_Root);
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A file that is missing reads as an empty text.
    std::string read(const std::string& name) const {
        std::ifstream in(m_Root / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void write(const std::string& name, const std::string& text) const {
        fs::create_directories((m_Root / name).parent_path());
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a command reads it.
        std::ofstream(m_Root / name, std::ios::binary) << text;
    }

    fs::path m_Root;
};

TEST_F(ChatDictCommand, WritesTheDemoDictionaries) {
    ASSERT_EQ(run((m_Root / "dict").string()), 0);
    const chatdict::DictionaryTexts texts = chatdict::demoDictionaries();
    EXPECT_EQ(read("dict/basic.txt"), texts.basic);
    EXPECT_EQ(read("dict/extended.txt"), texts.extended);
    EXPECT_EQ(read("dict/extra.txt"), texts.extra);
}

TEST_F(ChatDictCommand, ReadsOtherListsAndRefusesBrokenOnes) {
    write("words/basic.txt", "HOME\n");
    // basicDictionaryText serves here as a plain writer, one word to a line in the order given. It
    // lets the repeated ZYX through to the command.
    write("words/extended.txt", chatdict::basicDictionaryText(oneOfEachLength()));
    write("words/extra.txt", chatdict::basicDictionaryText(with(oneOfEachLength(), "ZYX")));
    EXPECT_EQ(run((m_Root / "dict").string() + " --words " + (m_Root / "words").string()), 1);
    EXPECT_EQ(read("err.txt"), "chatdict: extra.txt: \"ZYX\": listed twice\n");
    // The broken list is the last of the three, and still nothing was written: all lists are
    // checked before the directory is made.
    EXPECT_FALSE(fs::exists(m_Root / "dict"));

    write("words/extra.txt", chatdict::basicDictionaryText(oneOfEachLength()));
    ASSERT_EQ(run((m_Root / "dict").string() + " --words " + (m_Root / "words").string()), 0);
    EXPECT_EQ(read("dict/basic.txt"), "HOME\n");
    EXPECT_EQ(read("dict/extra.txt"), chatdict::longDictionaryText(oneOfEachLength()));

    // Status 1 stands for lists that cannot be read or break a rule, status 2 for arguments the
    // command does not accept.
    EXPECT_EQ(run((m_Root / "dict").string() + " --words " + (m_Root / "nowhere").string()), 1);
    EXPECT_NE(read("err.txt").find("cannot read"), std::string::npos);
    EXPECT_EQ(run(""), 2);
    EXPECT_EQ(run("a b"), 2);
}

} // namespace
