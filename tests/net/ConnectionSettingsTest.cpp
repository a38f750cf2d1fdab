/*
 * Checks that the two host settings are read from a small ini text, and that a missing file or an
 * unusable value gives 127.0.0.1.
 */
#include "net/ConnectionSettings.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// The process id in the name keeps test programs running side by side from sharing a file; binary
// mode keeps the line ends as given.
ConnectionSettings readText(const std::string& text) {
    std::string path = "connection_" + std::to_string(::getpid()) + ".ini";
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    ConnectionSettings settings = readConnectionSettings(path.c_str());
    std::remove(path.c_str());
    return settings;
}

} // namespace

TEST(ConnectionSettings, KeysFileAndDefaults) {
    struct Case {
        std::string text;
        std::string server;
        std::string update;
    };
    // Keys match in either case, blanks around a value are dropped and a port may follow the host.
    // One bad value does not borrow from the other key.
    const Case cases[] = {
        {"GameServer= 10.1.2.3\r\nUpdateHost= updates.example:8080\r\n", "10.1.2.3", "updates.example:8080"},
        {"UpdateHost= host-a\n", "127.0.0.1", "host-a"},
        {"gameserver=   play.example  \n", "play.example", "127.0.0.1"},
        {"GameServer= evil;rm -rf\nUpdateHost= a/b\n", "127.0.0.1", "127.0.0.1"},
        {"", "127.0.0.1", "127.0.0.1"},
    };
    for (const Case& c : cases) {
        ConnectionSettings settings = readText(c.text);
        EXPECT_EQ(settings.gameServer, c.server) << c.text;
        EXPECT_EQ(settings.updateHost, c.update) << c.text;
    }
    ConnectionSettings missing = readConnectionSettings("no-such-connection.ini");
    EXPECT_EQ(missing.gameServer, "127.0.0.1");
}
