#pragma once
// The death test of the statics that the client's exit guard still uses (engine/FatalExit.h). The
// guard's handler is registered before the start-up, so exit() runs it after the destructors of every
// static first built later, and an exit() on another thread destroys those while the main thread's frame
// goes on. Here an exit handler is registered first, each row's static is then built by its first use,
// and exit() ends the process: the handler uses each static again, as the orderly shut-down or a frame
// would. A static that exit destroyed shows as a sanitizer report, or as a row whose use fails; the
// process ends 0 only when every row found its static as it was built.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

struct ExitTimeStatic {
    const char* name;
    // The first use, which builds the static.
    std::function<void()> build;
    // A use after exit() ran the static destructors: true when the static is as it was built.
    std::function<bool()> reach;
};

namespace exit_time_statics {

struct Run {
    const std::vector<ExitTimeStatic>* rows = nullptr;
    std::function<void()> cleanUp;
};

inline Run g_Run;

inline void reachEveryStatic() {
    int failed = 0;
    for (const ExitTimeStatic& row : *g_Run.rows) {
        if (!row.reach()) {
            std::fprintf(stderr, "%s: not as it was built\n", row.name);
            ++failed;
        }
    }
    if (g_Run.cleanUp) {
        g_Run.cleanUp();
    }
    std::fflush(nullptr);
    std::_Exit(failed == 0 ? 0 : 1);
}

} // namespace exit_time_statics

// Runs the rows in a process of their own, which ends by exit(); cleanUp, when given, runs there last
// (a fixture's teardown never runs in that process).
inline void expectStaticsOutliveExit(const std::vector<ExitTimeStatic>& rows,
                                     std::function<void()> cleanUp = nullptr) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            exit_time_statics::g_Run.rows = &rows;
            exit_time_statics::g_Run.cleanUp = std::move(cleanUp);
            std::atexit(exit_time_statics::reachEveryStatic);
            for (const ExitTimeStatic& row : rows) {
                row.build();
            }
            std::exit(2);
        },
        testing::ExitedWithCode(0), "");
}
