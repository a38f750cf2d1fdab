/*
 * Checks the text the start-up log leaves behind and the formatter that reuses one buffer. The log
 * is emptied by a process's first line, so each simulated run gets its own forked child. The
 * parent judges that child by its exit code and then reads the file it wrote.
 */
#include "engine/GameDirectory.h"
#include "engine/Log.h"

#include "TestFiles.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One run of the client in a child process: its first start-up line empties the log.
int runLogging(const std::string& gameDir, const char* tag) {
    pid_t child = fork();
    if (child == 0) {
        std::snprintf(g_szGameDir, sizeof(g_szGameDir), "%s", gameDir.c_str());
        int written = logStartup("Game initialization\n") + logStartup("step of %s %d%%\n", tag, 5);
        _exit(written == 2 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 99 stands for a child that did not exit normally, apart from its own 0 and 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

} // namespace

TEST(StartupLog, EachRunKeepsOnlyItsOwnLines) {
    ScratchDir dir("startuplog");
    std::string gameDir = dir.root() + "/";
    ASSERT_EQ(runLogging(gameDir, "first"), 0);
    EXPECT_EQ(readBytes(dir.path("startup.log")), bytesOf("Game initialization\nstep of first 5%\n"));
    ASSERT_EQ(runLogging(gameDir, "second"), 0);
    EXPECT_EQ(readBytes(dir.path("startup.log")), bytesOf("Game initialization\nstep of second 5%\n"));
    EXPECT_EQ(runLogging(dir.root() + "/missing/", "third"), 1);
}

TEST(FormatStatic, CutsAtItsBufferAndReusesIt) {
    const char* first = formatStatic("%s", std::string(3000, 'q').c_str());
    EXPECT_EQ(std::strlen(first), 2047u);
    const char* second = formatStatic("%d-%s", 12, "x");
    // Both calls must return the same address, so the first text is gone once the second is
    // formatted.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "12-x");
    EXPECT_EQ(traceMessage(1, "ignored %d", 3), 0);
}
