/*
 * Checks the table of loopback blocks and the functions that turn a block into addresses. The rows
 * are checked for range and repeats, and the first address of each block is bound for real. The
 * search for a free address runs against made-up sets of held addresses, so it needs no sockets.
 */
#include "tests/support/LoopbackBlocks.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

TEST(LoopbackBlocks, RowsAreDistinctAndNeverTheDemoBlock) {
    std::set<int> blocks;
    std::set<std::string_view> programs;
    for (const loopback::Row& row : loopback::kRows) {
        EXPECT_GE(row.block, 1) << row.program;
        EXPECT_LE(row.block, 255) << row.program;
        // The set refuses a second insert of the same value, so the message names the row that
        // repeats, which the static_assert in the header cannot do.
        EXPECT_TRUE(blocks.insert(row.block).second) << "block " << row.block << " twice";
        EXPECT_TRUE(programs.insert(row.program).second) << row.program << " twice";
    }
    EXPECT_TRUE(loopback::rowsAreDistinct());
}

TEST(LoopbackBlocks, ProgramsFindTheirRow) {
    EXPECT_EQ(loopback::blockOf("test_net"), 1);
    EXPECT_EQ(loopback::blockOf("no_such_program"), 0);
}

TEST(LoopbackBlocks, NthAddressOfABlock) {
    struct Case {
        int block;
        int n;
        const char* address;
    };
    // n is split into the last two bytes: 256 gives 1 and 0, and 65534 = 255 * 256 + 254 is the
    // last one allowed.
    const Case cases[] = {
        {1, 1, "127.1.0.1"},
        {1, 255, "127.1.0.255"},
        {1, 256, "127.1.1.0"},
        {7, 65534, "127.7.255.254"},
        {0, 1, ""},
        {256, 1, ""},
        {1, 0, ""},
        {1, 65535, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loopback::address(c.block, c.n), c.address) << c.block << " " << c.n;
    }
}

TEST(LoopbackBlocks, AddressesOfEveryBlockCanBeBound) {
    for (const loopback::Row& row : loopback::kRows) {
        std::string text = loopback::address(row.block, 1);
        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        // The port stays 0, so the system picks a free one and a server running on the game port
        // cannot make the bind fail.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ASSERT_EQ(inet_pton(AF_INET, text.c_str(), &address.sin_addr), 1) << text;
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << text;
        close(fd);
    }
}

TEST(LoopbackBlocks, TakeAddressSkipsHeldAddresses) {
    struct Case {
        const char* what;
        int from;
        std::set<std::string> held;
        int tries;
        const char* taken;
        int leftOn;
    };
    // leftOn is where n must stand afterwards: on the address taken, or one past the last address
    // asked.
    const Case cases[] = {
        {"the first is free", 1, {}, 64, "127.5.0.1", 1},
        {"two held", 3, {"127.5.0.3", "127.5.0.4"}, 64, "127.5.0.5", 5},
        {"held ones before the start do not matter", 3, {"127.5.0.1"}, 64, "127.5.0.3", 3},
        {"all tries held", 1, {"127.5.0.1", "127.5.0.2", "127.5.0.3"}, 3, "", 4},
        {"the block ends", 65534, {"127.5.255.254"}, 64, "", 65535},
    };
    for (const Case& c : cases) {
        int n = c.from;
        std::vector<std::string> asked;
        const std::string taken = loopback::takeAddress(
            5, n,
            [&](const std::string& candidate) {
                asked.push_back(candidate);
                return c.held.count(candidate) == 0;
            },
            c.tries);
        EXPECT_EQ(taken, c.taken) << c.what;
        EXPECT_EQ(n, c.leftOn) << c.what;
        // No address is skipped or asked twice. From 3 with two held, n ends on 5 and 5 - 3 + 1 =
        // 3 were asked; with all three tries held, n ends on 4 and 4 - 1 = 3 were asked.
        EXPECT_EQ(asked.size(), static_cast<size_t>(c.leftOn - c.from + (taken.empty() ? 0 : 1))) << c.what;
    }
}
