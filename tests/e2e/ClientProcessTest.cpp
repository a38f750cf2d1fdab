// The child-process runner of the end-to-end tests: a child killed at its limit leaves every thread's
// stack in its standard error file first, which the failure messages carry.

#include "ClientProcess.h"

#include <gtest/gtest.h>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty text, so a missing file shows up in the callers'
// comparisons, not as an error here.
std::string readText(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ClientProcessTest, AChildKilledAtItsLimitLeavesEveryThreadsStackInItsErrorFile) {
    const fs::path root = fs::temp_directory_path() / ("vr_e2e_process_" + std::to_string(getpid()));
    fs::create_directories(root);
    ClientProcess child;
    // Sleeping 600 seconds far outlasts the 200 ms limit below, so wait() has to take its time-out
    // path: stacks appended first, then SIGKILL.
    child.start("/bin/sleep", root, {"600"}, {}, root / "out.txt", root / "err.txt");
    EXPECT_EQ(child.wait(std::chrono::milliseconds(200)), ClientProcess::kTimedOut);
    const std::string err = readText(root / "err.txt");
    EXPECT_NE(err.find("--- every thread's stack at the time limit ---"), std::string::npos) << err;
    EXPECT_NE(err.find("Thread 1 "), std::string::npos) << err;
    EXPECT_NE(err.find("#0 "), std::string::npos) << err;
    // The heading opens with "--- every", so the first "---\n" is its end; skipping those 4
    // characters leaves exactly what stacks() holds, given that the child itself writes nothing
    // after it.
    EXPECT_EQ(child.stacks(), err.substr(err.find("---\n") + 4));
    removeRunDirectory(root, HasFailure());
}

TEST(ClientProcessTest, AChildThatEndsInTimeLeavesNoStacks) {
    const fs::path root = fs::temp_directory_path() / ("vr_e2e_process_end_" + std::to_string(getpid()));
    fs::create_directories(root);
    ClientProcess child;
    child.start("/bin/true", root, {}, {}, root / "out.txt", root / "err.txt");
    EXPECT_EQ(child.wait(std::chrono::seconds(60)), ClientProcess::kNormalEnd);
    EXPECT_TRUE(child.stacks().empty());
    // The heading is appended only at a time-out, so an empty file also shows that appendStacks()
    // did not run.
    EXPECT_EQ(readText(root / "err.txt"), "");
    removeRunDirectory(root, HasFailure());
}

} // namespace
