#include "platform/sys/SysHeapPages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kProbeVariable = "VR_HEAP_PAGES_PROBE";

TEST(SysHeapPagesTest, TunableIsAddedToWhatTheEnvironmentHoldsUnlessItIsNamedThere) {
    struct Case {
        const char* current;
        const char* wanted;
    };
    const Case cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", ""},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hugePageTunables(c.current), c.wanted) << (c.current ? c.current : "(unset)");
    }
}

// Runs only as the restarted process of the test below: tells it who it is and what it was given.
TEST(SysHeapPagesTest, ProbeOfTheRestartedProcess) {
    if (!std::getenv(kProbeVariable)) {
        GTEST_SKIP() << "only run by RestartsThisProcessWithTheTunable";
    }
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("\nprobe pid=%d tunables=%s\n", static_cast<int>(getpid()), tunables ? tunables : "");
}

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof(buffer))) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

// A child restarts itself with the test program's own probe as its arguments. With huge pages
// possible the probe runs in the same process with the tunable; otherwise the call returns.
TEST(SysHeapPagesTest, RestartsThisProcessWithTheTunable) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        setenv(kProbeVariable, "1", 1);
        unsetenv("GLIBC_TUNABLES");
        char program[] = "test_platform_sys";
        char filter[] = "--gtest_filter=SysHeapPagesTest.ProbeOfTheRestartedProcess";
        char* argv[] = {program, filter, nullptr};
        sysRestartWithHugePageHeap(argv);
        std::printf("\nnot restarted\n");
        std::fflush(stdout);
        _exit(0);
    }
    close(fds[1]);
    const std::string output = readAll(fds[0]);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    if (sysHugePageHeapPossible()) {
        const std::string wanted =
            "probe pid=" + std::to_string(child) + " tunables=glibc.malloc.hugetlb=1\n";
        EXPECT_NE(output.find(wanted), std::string::npos) << output;
    } else {
        EXPECT_NE(output.find("not restarted"), std::string::npos) << output;
    }
}

} // namespace
