// The screen state machine with a real game client on loopback as its connection: the test server ends
// the session with each end-of-session command, and the machine leaves the game for the disconnected
// state and then the log-in screen, with the reason's text given to the options screen.

#include "engine/ClientVersion.h"
#include "engine/InputStep.h"
#include "net/GameClient.h"
#include "tests/support/LoopbackBlocks.h"
#include "tests/ui/UIStateModules.h"
#include "tests/ui/UITestDevice.h"
#include "tools/testserver/ServerFraming.h"
#include "tools/testserver/TestServer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the same state machine on the manual clock, but takes the connection and the disconnect
// reason from a GameClient joined to a TestServer; the other hooks stay scripted. For each command
// the test connects, passes the game's entry waits, ends the session at the server and waits until
// the client has noticed before it steps the next frame. The network runs in real time while the
// UI's time moves only in frame(), so that wait must come first.
constexpr int kLoopbackBlock = loopback::blockOf("test_ui_state_udp");
static_assert(kLoopbackBlock != 0);

// The hook lambdas capture nothing and reach the fixture's client through this pointer, which is
// valid only between SetUp and TearDown.
GameClient* g_client = nullptr;

class UIStateUdpTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        screens.install(*ui);
        screenprobe::g_script = &script;
        static int next = 0;
        ++next;
        // The callback tries to start a server on the candidate address and reports whether it
        // did; a new attempt replaces the server of the one before. An empty result means no
        // address was obtained.
        address = loopback::takeAddress(kLoopbackBlock, next, [&](const std::string& candidate) {
            server = std::make_unique<testserver::TestServer>(candidate, GAME_SERVER_PORT);
            return server->start();
        });
        ASSERT_FALSE(address.empty());
        g_client = &client;
        UIHooks hooks = screenprobe::scriptedHooks();
        hooks.gameConnected = [] { return g_client->IsConnected(); };
        hooks.disconnectReason = [] { return g_client->GetDisconnectReason(); };
        setUIHooks(hooks);
        g_bLoadAllMapTextures = 0;
    }
    void TearDown() override {
        // The hooks go first, because the two set above dereference g_client, which is about to
        // become null.
        setUIHooks(UIHooks{});
        client.Disconnect();
        g_client = nullptr;
        screenprobe::g_script = nullptr;
        server.reset();
        UITest::TearDown();
    }
    screenprobe::Log frame(uint64_t ms = 16) {
        m_clock.advance(ms);
        screenprobe::g_stateLog.clear();
        ui->DoUI();
        return screenprobe::g_stateLog;
    }

    screenprobe::ScreenModules screens;
    screenprobe::ScreenScript script;
    std::string address;
    std::unique_ptr<testserver::TestServer> server;
    GameClient client;
};

TEST_F(UIStateUdpTest, TheServerEndingTheSessionLeadsFromTheGameToTheLoginScreen) {
    const std::pair<uint8_t, const char*> commands[] = {
        {testserver::kCmdEndSession1,
         "options message You have been disconnected for apparent reason. Try login again."},
        {testserver::kCmdEndSession2,
         "options message You have been disconnected because server was shut down."},
    };
    for (const auto& [command, message] : commands) {
        ASSERT_EQ(client.Connect(address.c_str(), GAME_SERVER_PORT, "player", "s3cr7t",
                                 formatClientVersion().c_str(), 4000),
                  0);
        ui->m_iState = kStateGame;
        ui->m_iSubState = kSubStateEntry;
        frame();
        frame();
        frame(1000);
        ASSERT_EQ(ui->m_iSubState, kSubStateRunning);
        // One more frame while connected shows that the message comes from the loss and not from
        // the entry.
        const screenprobe::Log running = frame();
        EXPECT_EQ(ui->m_iState, kStateGame) << "connected";
        EXPECT_EQ(std::count(running.begin(), running.end(), message), 0);

        ASSERT_TRUE(server->endSession(command));
        ASSERT_TRUE(server->waitUntil([&] { return !client.IsConnected(); }));
        const screenprobe::Log lost = frame();
        EXPECT_EQ(std::count(lost.begin(), lost.end(), message), 1) << static_cast<int>(command);
        EXPECT_EQ(ui->m_iState, kStateDisconnected);
        frame();
        EXPECT_EQ(ui->m_iState, kStateLogin);
        EXPECT_EQ(ui->m_iSubState, kSubStateRunning);
        // Closes the client's side too, so the next command starts with a fresh Connect.
        client.Disconnect();
    }
}

} // namespace
