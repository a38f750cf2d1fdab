// The help text: the program's resource "BIN" 149, byte for byte the project's data/help.txt, in CR LF
// lines with a title and seven questions; the main menu's help box holds it.

#include "tests/screens/ScreenFixture.h"

#include "platform/win/WinResource.h"
#include "screens/HelpText.h"
#include "screens/OptionsModule.h"
#include "ui/EditBox.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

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

TEST(HelpText, HasCrLfLinesATitleAndSevenQuestions) {
    const std::string text = loadHelpText();
    int sections = 0;
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "a line feed without a carriage return at " << i;
            const std::string line = text.substr(lineStart, i - 1 - lineStart);
            sections += line.rfind("### ", 0) == 0 ? 1 : 0;
            EXPECT_TRUE(lineStart > 0 || line.rfind("### ", 0) != 0) << "the first line is the title";
            lineStart = i + 1;
        } else if (text[i] == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "a lone carriage return at " << i;
        }
    }
    EXPECT_EQ(sections, 7);
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST_F(ScreenTest, TheHelpBoxHoldsTheHelpText) {
    COptionsModule* options = module<COptionsModule>(UIModuleKind::Options);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(std::string(options->GetHelpBox()->Text()), loadHelpText());
    EXPECT_FALSE(options->GetHelpBox()->IsEditable());
}

} // namespace
