// No copy of the password survives the log-in: this program replaces the global allocator with one
// that, while a test watches the calling thread, looks through every block given back for the
// password, plain or stuffed. The test server (its own thread, which keeps what it reads) is not
// watched.

#include "engine/ClientVersion.h"
#include "net/GameClient.h"
#include "tests/support/LoopbackBlocks.h"
#include "tools/testserver/TestServer.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace {

// '7' and '9' are stuffed on the wire, so the frame carries the password in another form as well.
constexpr char kPassword[] = "s3cr7t9x";
constexpr char kStuffedPassword[] = "s3cr\x39\x00t\x39\x01x";
constexpr std::string_view kNeedles[] = {{kPassword, sizeof(kPassword) - 1},
                                         {kStuffedPassword, sizeof(kStuffedPassword) - 1}};

// Each block carries its size in front of it, so that exactly the bytes its owner asked for are read.
constexpr size_t kHeaderSize = alignof(std::max_align_t);

thread_local bool t_Watched = false;
std::atomic<int> g_FreedCopies{0};

bool holdsPassword(const void* block, size_t size) {
    const std::string_view bytes(static_cast<const char*>(block), size);
    for (std::string_view needle : kNeedles) {
        if (bytes.find(needle) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

void* allocate(size_t size) {
    void* block = std::malloc(size + kHeaderSize);
    if (!block) {
        return nullptr;
    }
    *static_cast<size_t*>(block) = size;
    return static_cast<char*>(block) + kHeaderSize;
}

void release(void* object) noexcept {
    if (!object) {
        return;
    }
    char* block = static_cast<char*>(object) - kHeaderSize;
    if (t_Watched && holdsPassword(object, *reinterpret_cast<size_t*>(block))) {
        ++g_FreedCopies;
    }
    std::free(block);
}

void* allocateOrThrow(size_t size) {
    void* object = allocate(size);
    if (!object) {
        throw std::bad_alloc();
    }
    return object;
}

// Watches the calling thread's freed blocks for its lifetime.
class WatchFreedBlocks {
public:
    WatchFreedBlocks() {
        g_FreedCopies = 0;
        t_Watched = true;
    }
    ~WatchFreedBlocks() { t_Watched = false; }
    WatchFreedBlocks(const WatchFreedBlocks&) = delete;
    WatchFreedBlocks& operator=(const WatchFreedBlocks&) = delete;
};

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

void* operator new(size_t size) {
    return allocateOrThrow(size);
}
void* operator new[](size_t size) {
    return allocateOrThrow(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* object) noexcept {
    release(object);
}
void operator delete[](void* object) noexcept {
    release(object);
}
void operator delete(void* object, size_t) noexcept {
    release(object);
}
void operator delete[](void* object, size_t) noexcept {
    release(object);
}
void operator delete(void* object, const std::nothrow_t&) noexcept {
    release(object);
}
void operator delete[](void* object, const std::nothrow_t&) noexcept {
    release(object);
}

// The watch itself: a copy given back unwiped is seen, a wiped one is not.
TEST(FreedBlockWatch, SeesACopyGivenBackUnwiped) {
    WatchFreedBlocks watch;
    auto copy = std::make_unique<std::string>(std::string(40, '.') + kPassword);
    copy.reset();
    EXPECT_EQ(g_FreedCopies.load(), 1);
    auto wiped = std::make_unique<std::string>(std::string(40, '.') + kPassword);
    std::memset(wiped->data(), 0, wiped->size());
    wiped.reset();
    EXPECT_EQ(g_FreedCopies.load(), 1);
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
            WatchFreedBlocks watch;
            EXPECT_EQ(
                client.Connect(address.c_str(), GAME_SERVER_PORT, "player", kPassword, version.c_str(), 4000),
                c.result)
                << c.name;
            EXPECT_EQ(g_FreedCopies.load(), 0) << c.name;
        }
        // The server did get the password: the frame carried it.
        const testserver::LoginRequest login = server->lastLogin();
        ASSERT_EQ(login.texts.size(), 3u) << c.name;
        EXPECT_EQ(std::string(login.texts[1].begin(), login.texts[1].end()), kPassword) << c.name;
        client.Disconnect();
    }
}
