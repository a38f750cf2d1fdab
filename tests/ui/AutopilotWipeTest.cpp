// A typed text and a log-in's password in an autopilot script leave no copy behind: once read, each is
// held by its command alone (not in the text the command gives of itself, not in the environment), the
// typed text is wiped once handed to the window, and what a failed script never ran is wiped when it
// fails. This program replaces the global allocator (tests/support/HeapWatch.h) to look through the
// live blocks and those given back.

#include "client/Autopilot.h"
#include "tests/support/HeapWatch.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string_view>
#include <thread>

namespace {

// Longer than a string's own buffer: each lives in a block of its own.
constexpr char kTyped[] = "TypedSecretOfTheScript";
constexpr char kPassword[] = "PasswordOfTheScriptLogIn";
constexpr char kNeverTyped[] = "TypedTextTheScriptNeverReaches";

TEST(AutopilotWipe, NoCopyOfATypedTextOrPasswordIsLeft) {
    ASSERT_EQ(setenv("VR_AUTOPILOT",
                     "type \"TypedSecretOfTheScript\"; frames 1; wait-window Nowhere 1; "
                     "login demo PasswordOfTheScriptLogIn; type \"TypedTextTheScriptNeverReaches\"; close",
                     1),
              0);
    HeapWatch watch({kTyped, kPassword, kNeverTyped});
    const ShellHooks hooks = autopilotHooks(ShellHooks{});
    ASSERT_NE(hooks.renderFrame, nullptr);
    // Read: the environment's copy is wiped, and each secret is in its command only.
    const char* left = std::getenv("VR_AUTOPILOT");
    EXPECT_TRUE(left == nullptr || std::string_view(left).find("Script") == std::string_view::npos);
    EXPECT_EQ(watch.liveCopies(), 3);
    EXPECT_EQ(watch.freedCopies(), 0);
    // Typed into the window (there is none here): the text is wiped.
    hooks.renderFrame();
    EXPECT_EQ(watch.liveCopies(), 2);
    // The wait runs out: the script fails, and what it never ran is wiped too.
    hooks.renderFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    hooks.renderFrame();
    EXPECT_EQ(autopilotExitStatus(0), 3);
    EXPECT_EQ(watch.liveCopies(), 0);
    EXPECT_EQ(watch.freedCopies(), 0);
}

} // namespace
