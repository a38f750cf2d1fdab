// No copy of the password survives the log-in: this program replaces the global allocator
// (tests/support/HeapWatch.h), which, while a test watches the calling thread, looks through every block
// given back for the password, plain or stuffed. The test server (its own thread, which keeps what it
// reads) is not watched.

#include "engine/ClientVersion.h"
#include "net/GameClient.h"
#include "tests/support/HeapWatch.h"
#include "tests/support/LoopbackBlocks.h"
#include "tools/testserver/TestServer.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>

namespace {

// '7' and '9' are stuffed on the wire, so the frame carries the password in another form as well.
constexpr char kPassword[] = "s3cr7t9x";
constexpr char kStuffedPassword[] = "s3cr\x39\x00t\x39\x01x";
const std::vector<std::string_view> kNeedles = {{kPassword, sizeof(kPassword) - 1},
                                                {kStuffedPassword, sizeof(kStuffedPassword) - 1}};

constexpr int kLoopbackBlock = loopback::blockOf("test_net_wipe");
static_assert(kLoopbackBlock != 0);

class PasswordWipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int next = 0;
        ++next;
        address = loopback::takeAddress(kLoopbackBlock, next, [&](const std::string& candidate) {
            server = std::make_unique<testserver::TestServer>(candidate, GAME_SERVER_PORT);
            return server->start();
        });
        ASSERT_FALSE(address.empty());
    }

    std::string address;
    std::unique_ptr<testserver::TestServer> server;
};

} // namespace

// The watch itself: a copy given back unwiped is seen, a wiped one is not.
TEST(FreedBlockWatch, SeesACopyGivenBackUnwiped) {
    HeapWatch watch(kNeedles);
    auto copy = std::make_unique<std::string>(std::string(40, '.') + kPassword);
    EXPECT_EQ(watch.liveCopies(), 1);
    copy.reset();
    EXPECT_EQ(watch.freedCopies(), 1);
    EXPECT_EQ(watch.liveCopies(), 0);
    auto wiped = std::make_unique<std::string>(std::string(40, '.') + kPassword);
    std::memset(wiped->data(), 0, wiped->size());
    EXPECT_EQ(watch.liveCopies(), 0);
    wiped.reset();
    EXPECT_EQ(watch.freedCopies(), 1);
}

TEST_F(PasswordWipeTest, NoCopySurvivesConnect) {
    struct Case {
        const char* name;
        testserver::LoginReply reply;
        int result;
    };
    const Case cases[] = {
        {"accepted", testserver::LoginReply::accept(), 0},
        {"refused", testserver::LoginReply::withStatus(11), 11},
    };
    for (const Case& c : cases) {
        server->scriptLogin({c.reply});
        GameClient client;
        const std::string version = formatClientVersion();
        {
            HeapWatch watch(kNeedles);
            EXPECT_EQ(
                client.Connect(address.c_str(), GAME_SERVER_PORT, "player", kPassword, version.c_str(), 4000),
                c.result)
                << c.name;
            EXPECT_EQ(watch.freedCopies(), 0) << c.name;
        }
        // The server did get the password: the frame carried it.
        const testserver::LoginRequest login = server->lastLogin();
        ASSERT_EQ(login.texts.size(), 3u) << c.name;
        EXPECT_EQ(std::string(login.texts[1].begin(), login.texts[1].end()), kPassword) << c.name;
        client.Disconnect();
    }
}
