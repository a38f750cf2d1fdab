#pragma once
// The test server (scenario "basic") that the end-to-end runs log in to: on an address of this
// program's loopback block, named in the game directory's "connection.ini", with the demo's chat
// dictionaries; and the autopilot's log-in script.

#include "tests/support/LoopbackBlocks.h"
#include "tools/chatdict/ChatWordLists.h"
#include "tools/gamedata/DemoCharacters.h"
#include "tools/testserver/TestServer.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

// The autopilot's log-in as the screens would do it: the password, the choice of the demo character
// once the list is there, the wait for the world. A stepped clock: each stage's request is resent once
// a logic second (1000 / step frames) until answered, whatever the machine's speed; the stages take
// some eight logic seconds, so a longer step costs fewer frames.
inline std::string loginScript(const std::string& password, int clockStep = 33) {
    return "clock " + std::to_string(clockStep) + "; login demo " + password +
           "; stage 4 20000; action 736 " + std::to_string(kDemoCharacterId) + "; stage 0 20000; ";
}

// Starts the server on the first free address of the block from the second on (the first is the demo
// run's responder) and names it in game/"connection.ini" under the root; null when none could start.
inline std::unique_ptr<testserver::TestServer> startLoginServer(const std::filesystem::path& root) {
    std::unique_ptr<testserver::TestServer> server;
    int next = 2;
    const std::string address =
        loopback::takeAddress(loopback::blockOf("test_e2e_client"), next, [&](const std::string& candidate) {
            server = std::make_unique<testserver::TestServer>(candidate, 2001);
            const std::string words = (root / "words").string();
            std::string error;
            return chatdict::writeDictionaries(words, chatdict::demoDictionaries(), error) &&
                   server->loadChatWords(words, error) && server->setScenario("basic") && server->start();
        });
    if (address.empty()) {
        return nullptr;
    }
    std::ofstream(root / "game" / "connection.ini", std::ios::trunc) << "GameServer= " << address << "\n";
    return server;
}
