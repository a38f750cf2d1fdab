/*
 * Checks the lookup of start arguments, the launch token and the printed client version. The
 * argument tests install a made-up command line through the fixture and take it away afterwards,
 * since setCommandLine changes state shared by the whole process. The token tests format the
 * client's launch number and expect isLaunchToken to accept exactly that text.
 */
#include "engine/CommandLine.h"
#include "engine/ClientVersion.h"
#include "engine/LaunchToken.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

class CommandLineTest : public testing::Test {
protected:
    // Runs before the fixture's strings are destroyed, so no pointer to them stays installed for a
    // later test.
    void TearDown() override { setCommandLine(0, nullptr); }
    void use(std::vector<std::string> args) {
        m_args = std::move(args);
        m_argv.clear();
        for (std::string& arg : m_args) {
            // The pointers lead into the strings of m_args, so they are collected again after each
            // replacement. No closing null is added; the count alone marks the end.
            m_argv.push_back(arg.data());
        }
        setCommandLine(static_cast<int>(m_argv.size()), m_argv.data());
    }
    std::vector<std::string> m_args;
    std::vector<char*> m_argv;
};

} // namespace

TEST_F(CommandLineTest, SwitchesMatchWholeArgumentsCaseBlindAfterTheProgram) {
    // The first entry stands for the program, so /nosound is found through the upper-case third
    // one. /fsaa2 must not answer to /fsaa.
    use({"/nosound", "TOKEN", "/NOSOUND", "/fsaa2", "/Disable3DSound"});
    EXPECT_TRUE(hasCommandLineSwitch("/nosound"));
    EXPECT_TRUE(hasCommandLineSwitch("/disable3dsound"));
    EXPECT_FALSE(hasCommandLineSwitch("/fsaa"));
    EXPECT_FALSE(hasCommandLineSwitch("/fullscreen"));
    use({"/fullscreen"});
    EXPECT_FALSE(hasCommandLineSwitch("/fullscreen"));
    EXPECT_EQ(commandLineArgument(1), nullptr);
    EXPECT_EQ(commandLineArgument(-1), nullptr);
}

TEST_F(CommandLineTest, ExecutablePathIsTheFirstArgumentOrTheProcesssOwn) {
    use({"/opt/game/velkari"});
    EXPECT_STREQ(executablePath(), "/opt/game/velkari");
    use({"velkari"});
    // A bare name has no folder, so the path has to come from the process itself.
    EXPECT_NE(std::string(executablePath()).find('/'), std::string::npos);
}

TEST(LaunchToken, FormatsSixteenUppercaseDigitsMostSignificantFirst) {
    struct Case {
        uint64_t number;
        const char* text;
    };
    for (const Case& c : {Case{0, "0000000000000000"}, Case{0x5A3C96E1F00DBA11ull, "5A3C96E1F00DBA11"},
                          Case{0xFFFFFFFFFFFFFFFFull, "FFFFFFFFFFFFFFFF"}, Case{0xA, "000000000000000A"}}) {
        char text[kLaunchTokenLength + 1];
        formatLaunchToken(c.number, text);
        EXPECT_STREQ(text, c.text);
    }
}

// The demo script and the tests read the token from the file the build writes beside the client.
TEST(LaunchToken, BuildWritesTheClientsTokenToAFile) {
    std::ifstream in(LAUNCH_TOKEN_FILE);
    ASSERT_TRUE(in) << LAUNCH_TOKEN_FILE;
    // Stream buffer iterators don't skip white space, so the closing newline is part of the
    // comparison.
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    char token[kLaunchTokenLength + 1];
    formatLaunchToken(launchNumber(), token);
    EXPECT_EQ(contents, std::string(token) + "\n");
    EXPECT_TRUE(isLaunchToken(contents.substr(0, kLaunchTokenLength).c_str()));
}

TEST(LaunchToken, AcceptsOnlyTheExactToken) {
    char token[kLaunchTokenLength + 1];
    formatLaunchToken(launchNumber(), token);
    std::string lower = token;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(isLaunchToken(token));
    EXPECT_FALSE(isLaunchToken(nullptr));
    EXPECT_FALSE(isLaunchToken(""));
    EXPECT_FALSE(isLaunchToken((std::string(token) + "0").c_str()));
    EXPECT_FALSE(isLaunchToken(std::string(token, 15).c_str()));
    // A token of decimal digits alone has no lower-case form and would rightly be accepted.
    if (lower != token) {
        EXPECT_FALSE(isLaunchToken(lower.c_str()));
    }
}

TEST(ClientVersion, PrintedWithTwoDecimalsAndAFullStop) {
    EXPECT_EQ(formatClientVersion(), "1.22");
    EXPECT_EQ(formatClientVersion(2.0), "2.00");
    // The double nearest to 1.005 lies slightly below it, so two decimals give 1.00.
    EXPECT_EQ(formatClientVersion(1.005), "1.00");
}
