#pragma once
// What a player logic needs around it in a test without a server: the demo's game data in a scratch
// game directory (the current directory while it is entered), the debug log in a file there, and the
// game model's services with the network's entries over recording fakes.

#include "engine/Log.h"
#include "logic/LogicServices.h"
#include "net/NetLogicServices.h"
#include "tests/logic/LogicFakes.h"
#include "tests/logic/LogicFiles.h"
#include "tools/gamedata/DemoGameData.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class PlayerLogicScene {
public:
    explicit PlayerLogicScene(const std::string& name) : game(name) {}

    void Enter() {
        game.writeGameData(demoLogicInfo(), demoProfilesArchive());
        m_Previous = std::filesystem::current_path();
        std::filesystem::current_path(game.path(""));
        setDebugLogPath(game.path("debug.log").c_str());
        LogicServices table = fakes.Table();
        addNetLogicServices(table);
        setLogicServices(table);
    }

    void Leave() {
        setLogicServices({});
        setDebugLogPath("");
        std::filesystem::current_path(m_Previous);
    }

    std::string DebugLog() const {
        std::ifstream in(game.path("debug.log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ScratchGameDir game;
    FakeServices fakes;

private:
    std::filesystem::path m_Previous;
};
