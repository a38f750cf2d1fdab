// The autopilot's scripts in process, on the test's clock and the client's kind of main window: a key held
// by time stays down for its time whatever the frames last; an unless-text block is passed over while a
// shown window holds its text; a failed command closes the window and gives exit status 3, or with
// VR_AUTOPILOT_ON_FAILURE=stay leaves the window and the game to the player.

#include "client/Autopilot.h"

#include "UIInputFixture.h"

#include "platform/win/VirtualKeys.h"
#include "platform/win/WinMessages.h"
#include "ui/StaticText.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

class AutopilotScriptTest : public UIInputTest {
protected:
    void SetUp() override {
        UIInputTest::SetUp();
        m_SavedWindow = g_hWnd;
        g_hWnd = window;
        s_pCurrent = this;
    }
    void TearDown() override {
        unsetenv("VR_AUTOPILOT");
        unsetenv("VR_AUTOPILOT_ON_FAILURE");
        g_hWnd = m_SavedWindow;
        s_pCurrent = nullptr;
        UIInputTest::TearDown();
    }

    // Reads the script; its frames then run through runFrames.
    void start(const char* script) {
        setenv("VR_AUTOPILOT", script, 1);
        ShellHooks hooks;
        hooks.renderFrame = [] { s_pCurrent->frame(); };
        m_Frame = autopilotHooks(hooks).renderFrame;
        ASSERT_NE(m_Frame, hooks.renderFrame);
    }
    // Frames of `frameMs` milliseconds each of the test's clock; whether a close was asked for meanwhile.
    bool runFrames(int frames, int frameMs) {
        m_iFrameMs = frameMs;
        bool closed = false;
        for (int i = 0; i < frames; ++i) {
            m_Frame();
            MSG message;
            while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
                closed = closed || message.message == WM_CLOSE;
            }
        }
        return closed;
    }
    // The frame: Down read as the game reads its keys, the time it stays down counted.
    void frame() {
        if ((GetAsyncKeyState(VK_DOWN) & 0x8000) != 0) {
            m_iDownMs += m_iFrameMs;
        }
        m_clock.advance(static_cast<uint64_t>(m_iFrameMs));
    }

    static inline AutopilotScriptTest* s_pCurrent = nullptr;
    void (*m_Frame)() = nullptr;
    HWND m_SavedWindow = nullptr;
    int m_iFrameMs = 0;
    int m_iDownMs = 0;
};

// A second of Down by time is a second to half a frame on frames of 16 ms and on frames of a third of a
// second, where thirty frames of Down would have held it for ten seconds.
TEST_F(AutopilotScriptTest, AKeyHeldByTimeStaysDownForItsTimeWhateverTheFramesLast) {
    for (int frameMs : {16, 100, 250, 333}) {
        SCOPED_TRACE(frameMs);
        m_iDownMs = 0;
        ASSERT_NO_FATAL_FAILURE(start("hold-ms Down 1000"));
        runFrames(2 + 2000 / frameMs, frameMs);
        EXPECT_GE(m_iDownMs, 1000 - frameMs / 2);
        EXPECT_LE(m_iDownMs, 1000 + frameMs / 2);
        EXPECT_EQ(GetAsyncKeyState(VK_DOWN) & 0x8000, 0);
    }
    // The script goes on once the key is up: the next hold follows it.
    m_iDownMs = 0;
    ASSERT_NO_FATAL_FAILURE(start("hold-ms Down 400; hold-ms Down 600"));
    runFrames(40, 50);
    EXPECT_EQ(m_iDownMs, 1000);
}

// A block is passed over while a shown window holds its text (its wait-window would fail), and run when
// none does (its report is printed); the blocks may nest. One without its partner makes the script
// unreadable: the window closes at once and nothing of it runs.
TEST_F(AutopilotScriptTest, AnUnlessTextBlockRunsOnlyWhileNoShownWindowHoldsItsText) {
    auto* slot = new CStaticText("Slot", 0, 0, 200, 20, device, "Arial", -11, 0, nullptr, nullptr);
    slot->SetText("Tester", 0xFFFFFFFF);
    ui->AddWindow(slot);
    testing::internal::CaptureStdout();
    ASSERT_NO_FATAL_FAILURE(
        start("unless-text Slot \"Tester\"; wait-window Nowhere 1; end-unless; "
              "unless-text Slot \"Wren\"; unless-text Slot \"Test\"; wait-window Nowhere 1; "
              "end-unless; report; end-unless"));
    EXPECT_FALSE(runFrames(5, 33));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("autopilot: report state: "), std::string::npos) << out;
    EXPECT_EQ(autopilotExitStatus(0), 0);

    for (const char* unpaired : {"unless-text Slot \"Wren\"; report", "report; end-unless"}) {
        SCOPED_TRACE(unpaired);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_NO_FATAL_FAILURE(start(unpaired));
        EXPECT_TRUE(runFrames(3, 33));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_NE(testing::internal::GetCapturedStderr().find(" without its "), std::string::npos);
    }
}

// A count beyond 1,000,000 makes the script unreadable (the command named on standard error, the window
// closed at once, nothing of the script run), never a shorter count; a count at the bound is read and
// runs.
TEST_F(AutopilotScriptTest, ACountBeyondItsBoundMakesTheScriptUnreadable) {
    const char* const refused[] = {
        "wait 1860000",
        "frames 1000001",
        "clock 1000001",
        "seed 1000001",
        "hold Down 1000001",
        "hold-ms Down 1000001",
        "stage 4 1000001",
        "wait-state 5 1000001",
        "wait-window Slot 1000001",
        "wait-text Slot \"Tester\" 1000001",
        "wait-settled 1000001",
        "wait-creature 7 1000001",
        "click-creature-until 7 1 1000001",
        "click Slot 1000001",
        "click Slot -1000001",
        "wait 99999999999999999999",
    };
    for (const char* command : refused) {
        SCOPED_TRACE(command);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_NO_FATAL_FAILURE(start((std::string("report; ") + command + "; report").c_str()));
        EXPECT_TRUE(runFrames(3, 33));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("autopilot: cannot read the command \"" + std::string(command) + "\"\n"),
                  std::string::npos)
            << err;
    }

    for (const char* bound : {"wait 1000000", "frames 1000000"}) {
        SCOPED_TRACE(bound);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_NO_FATAL_FAILURE(start((std::string(bound) + "; report").c_str()));
        EXPECT_FALSE(runFrames(3, 33));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the report waits behind the command";
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("cannot read"), std::string::npos);
    }
}

// A script that cannot be read ends the run as a failed command does, with exit status 3 (a test or CI
// run of a broken script must not pass), also with VR_AUTOPILOT_ON_FAILURE=stay: nothing of it ran, so the
// window closes at once. A readable script of the same commands keeps the status given.
TEST_F(AutopilotScriptTest, AnUnreadableScriptEndsTheRunWithTheFailureStatus) {
    const struct {
        const char* script;
        bool readable;
    } rows[] = {
        {"report; frames 1000001; report", false},
        {"report; framez 3; report", false},
        {"report; wait-window Slot; report", false},
        {"unless-text Slot \"Wren\"; report", false},
        {"frames 1000000; report", true},
    };
    for (const char* onFailure : {static_cast<const char*>(nullptr), "stay"}) {
        if (onFailure) {
            setenv("VR_AUTOPILOT_ON_FAILURE", onFailure, 1);
        }
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(onFailure ? onFailure : "default") + ": " + row.script);
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            ASSERT_NO_FATAL_FAILURE(start(row.script));
            EXPECT_EQ(runFrames(3, 33), !row.readable);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            const std::string err = testing::internal::GetCapturedStderr();
            const bool told = err.find("autopilot: cannot read the command") != std::string::npos ||
                              err.find(" without its end-unless") != std::string::npos;
            EXPECT_EQ(told, !row.readable) << err;
            EXPECT_EQ(autopilotExitStatus(0), row.readable ? 0 : 3);
            EXPECT_EQ(autopilotExitStatus(1), row.readable ? 1 : 3);
        }
    }
}

// A wait that runs out is told once on standard error: by default the window is asked to close and the
// exit status is 3; with VR_AUTOPILOT_ON_FAILURE=stay the script stops (its report never comes) with a
// line that says so, the window stays and the exit status is the player's.
TEST_F(AutopilotScriptTest, AFailedCommandIsToldOnceAndEndsTheRunOrLeavesTheGameToThePlayer) {
    const struct {
        const char* onFailure;
        bool closed;
        int status;
    } cases[] = {{nullptr, true, 3}, {"stay", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onFailure ? c.onFailure : "default");
        if (c.onFailure) {
            setenv("VR_AUTOPILOT_ON_FAILURE", c.onFailure, 1);
        }
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_NO_FATAL_FAILURE(start("frames 1; wait-window Nowhere 1; report"));
        // The wait's time is real time.
        bool closed = runFrames(3, 33);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        closed = runFrames(20, 33) || closed;
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        const std::string err = testing::internal::GetCapturedStderr();
        const size_t failed = err.find("autopilot: FAILED wait-window Nowhere 1\n");
        ASSERT_NE(failed, std::string::npos) << err;
        EXPECT_EQ(err.find("autopilot: FAILED", failed + 1), std::string::npos) << err;
        EXPECT_EQ(err.find("the game stays with the player") != std::string::npos, !c.closed) << err;
        EXPECT_EQ(autopilotExitStatus(0), c.status);
    }
}

} // namespace
