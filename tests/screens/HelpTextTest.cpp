// The help text: the program's resource "BIN" 149, byte for byte the project's data/help.txt, in CR LF
// lines with a title and seven questions a player reads as they are; the main menu's help box holds it.

#include "tests/screens/ScreenFixture.h"

#include "platform/win/WinResource.h"
#include "screens/HelpText.h"
#include "screens/OptionsModule.h"
#include "ui/EditBox.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string sourceHelpText() {
    std::ifstream in(VR_HELP_TEXT_PATH, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HelpText, IsTheResourceBin149ByteForByte) {
    HRSRC resource = FindResource(nullptr, MAKEINTRESOURCE(149), "BIN");
    ASSERT_NE(resource, nullptr);
    // The cursor of id 149 is another resource.
    EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(149), "CURSOR"), resource);
    const std::string file = sourceHelpText();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(SizeofResource(nullptr, resource), file.size());
    EXPECT_EQ(loadHelpText(), file);
}

// The help box shows the text as it is, so the text reads as a player reads it: a title, then seven
// questions, each after an empty line and followed by its answer; no line carries markup (a leading
// "###" showed as it was).
TEST(HelpText, HasCrLfLinesATitleAndSevenQuestionsWithoutMarks) {
    const std::string text = loadHelpText();
    std::vector<std::string> lines;
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "a line feed without a carriage return at " << i;
            lines.push_back(text.substr(lineStart, i - 1 - lineStart));
            lineStart = i + 1;
        } else if (text[i] == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "a lone carriage return at " << i;
        }
    }
    EXPECT_EQ(lineStart, text.size()) << "the last line ends in CR LF";
    ASSERT_GE(lines.size(), 3u);
    EXPECT_FALSE(lines[0].empty()) << "the first line is the title";
    int questions = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_TRUE(line.empty() || line.find_first_not_of("#*=-_ ") == 0)
            << "line " << i + 1 << " starts with a mark: " << line;
        if (lines[i - 1].empty()) {
            ASSERT_FALSE(line.empty()) << "two empty lines before line " << i + 1;
            EXPECT_EQ(line.back(), '?') << "line " << i + 1 << " opens a section with no question";
            ASSERT_LT(i + 1, lines.size());
            EXPECT_FALSE(lines[i + 1].empty()) << "the question of line " << i + 1 << " has no answer";
            ++questions;
        }
    }
    EXPECT_EQ(questions, 7);
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST_F(ScreenTest, TheHelpBoxHoldsTheHelpText) {
    COptionsModule* options = module<COptionsModule>(UIModuleKind::Options);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(std::string(options->GetHelpBox()->Text()), loadHelpText());
    EXPECT_FALSE(options->GetHelpBox()->IsEditable());
}

} // namespace
