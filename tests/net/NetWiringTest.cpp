// The client's wiring of the network's game-model entries and chat output, compiled from client/.

#include "client/LogicWiring.h"
#include "engine/Log.h"
#include "logic/LogicServices.h"
#include "net/ChatOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(NetWiringTest, TheClientRegistersTheNetworkEntriesAndItsChatOutput) {
    setLogicServices(LogicServices{});
    wireLogicServices();
    const LogicServices& services = logicServices();
    EXPECT_NE(services.createKnownCharacters, nullptr);
    EXPECT_NE(services.createIntroductions, nullptr);
    EXPECT_NE(services.deleteIntroductions, nullptr);
    EXPECT_NE(services.createEnemies, nullptr);
    EXPECT_NE(services.deleteEnemies, nullptr);
    EXPECT_NE(services.getDisplayName, nullptr);
    EXPECT_NE(services.showIntroducedYourself, nullptr);
    // Without a chat window the network's texts reach the debug output, as the game model's do.
    const std::string path = (std::filesystem::temp_directory_path() / "vr_net_wiring.log").string();
    std::filesystem::remove(path);
    setDebugLogPath(path.c_str());
    netChatAddText("Tor Smith has introduced himself to you.\n", 0, 4002);
    chatAddText("from the game model\n", 5, 0);
    setDebugLogPath("");
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "chat [0 4002] Tor Smith has introduced himself to you.\nchat [5 0] from the game model\n");
    std::filesystem::remove(path);
    setNetChatOutput(nullptr);
    setLogicServices(LogicServices{});
}

} // namespace
