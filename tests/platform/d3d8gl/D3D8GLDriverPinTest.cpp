// The driver pin beside a thread that loads and unloads a library: the two threads must never hold
// the loader's two locks the other way round.

#include "platform/d3d8/gl/D3D8GLBackend.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// Far beyond the two seconds of pinning: only a deadlocked child meets it.
constexpr unsigned kAlarmSeconds = 30;
constexpr auto kPinning = std::chrono::seconds(2);

// Pins for two seconds while a thread loads the music module, which the process has not loaded (so
// that its load takes the loader lock and then the list lock), and unloads it again; exits 0, or 2
// or 3 when a library does not load. The alarm ends a deadlocked child.
void pinBesideALoadingThread() {
    alarm(kAlarmSeconds);
    if (dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_LOCAL) == nullptr) {
        std::_Exit(2);
    }
    std::atomic<bool> stop{false};
    std::thread loader([&stop] {
        while (!stop.load()) {
            void* module = dlopen(VR_MUSIC_MODULE, RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr) {
                std::_Exit(3);
            }
            dlclose(module);
        }
    });
    const auto end = std::chrono::steady_clock::now() + kPinning;
    while (std::chrono::steady_clock::now() < end) {
        d3d8GLPinDriver();
    }
    stop.store(true);
    loader.join();
    std::_Exit(0);
}

TEST(D3D8GLDriverPinTest, PinningBesideAThreadThatLoadsALibraryNeverDeadlocks) {
    // A fresh process for the child: the pin's state and the loaded libraries are its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pinBesideALoadingThread(), ::testing::ExitedWithCode(0), "");
}

} // namespace
