#pragma once
// The test server (scenario "basic") that the client logs in to in the end-to-end runs and the world
// frame's benchmark: on an address of the program's loopback block, named in a "connection.ini", with
// the demo's chat dictionaries; and the autopilot's log-in script.

#include "tests/support/LoopbackBlocks.h"
#include "tools/chatdict/ChatWordLists.h"
#include "tools/gamedata/DemoCharacters.h"
#include "tools/testserver/TestServer.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

// The autopilot's log-in as the screens would do it: the password, the choice of the demo character
// once the list is there, the wait for the world. A stepped clock: each stage's request is resent once
// a logic second (1000 / step frames) until answered, whatever the machine's speed; the stages take
// some eight logic seconds, so a longer step costs fewer frames. Each stage may take two minutes of real
// time: under the sanitizers on a busy two-core machine a frame of the software renderer takes up to a
// second.
inline std::string loginScript(const std::string& password, int clockStep = 33) {
    return "clock " + std::to_string(clockStep) + "; login demo " + password +
           "; stage 4 120000; action 736 " + std::to_string(kDemoCharacterId) + "; stage 0 120000; ";
}

// Starts the server on the first free address of the program's block from `first` on, the chat
// dictionaries written to `words`, and names it in the "connection.ini" at `connection`; null when none
// could start.
inline std::unique_ptr<testserver::TestServer> startLoginServer(std::string_view program, int first,
                                                                const std::filesystem::path& words,
                                                                const std::filesystem::path& connection) {
    std::unique_ptr<testserver::TestServer> server;
    int next = first;
    const std::string address =
        loopback::takeAddress(loopback::blockOf(program), next, [&](const std::string& candidate) {
            server = std::make_unique<testserver::TestServer>(candidate, 2001);
            std::string error;
            return chatdict::writeDictionaries(words.string(), chatdict::demoDictionaries(), error) &&
                   server->loadChatWords(words.string(), error) && server->setScenario("basic") &&
                   server->start();
        });
    if (address.empty()) {
        return nullptr;
    }
    std::ofstream(connection, std::ios::trunc) << "GameServer= " << address << "\n";
    return server;
}
