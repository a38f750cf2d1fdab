#pragma once
// The fixture of the sector grid, structure and tavern tests: the offline world on the demo's game
// data, whose balls file and texture index a test may replace, with the local player as g_pPlayer;
// messages of our structure writers fed through the probe's dispatch.

#include "engine/LittleEndian.h"
#include "logic/Action.h"
#include "logic/ActionInstance.h"
#include "logic/BallManager.h"
#include "logic/RecordReader.h"
#include "tests/logic/LogicFakes.h"
#include "tests/logic/LogicFiles.h"
#include "tools/gamedata/BallsFileWriter.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoGameData.h"
#include "tools/gamedata/IndexFileWriter.h"
#include "tools/logicprobe/OfflineWorld.h"
#include "tools/logicprobe/ProbeStructures.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class StructureFixture : public ::testing::Test {
protected:
    void TearDown() override {
        g_pPlayer = nullptr;
        world.reset();
    }

    // Writes the demo's game data, with these balls and texture names when given, and makes the world
    // with the local player at the position.
    void Load(const std::optional<std::vector<demo::BallPlace>>& balls = std::nullopt,
              const std::optional<std::vector<std::string>>& textures = std::nullopt,
              const D3DXVECTOR3& at = D3DXVECTOR3(200.0f, 0.0f, 200.0f)) {
        const LogicInfoWriter info = demoLogicInfo();
        const std::string orsel = info.Path("OrselDataDirectory");
        ProfilesArchive archive;
        const ProfilesArchive demoArchive = demoProfilesArchive();
        for (const auto& [name, bytes] : demoArchive.Entries()) {
            const bool replaced =
                (balls && name == info.Path("BallManager")) ||
                (textures && (name == orsel + "textureno.dat" || name == orsel + "texture.idx"));
            if (!replaced) {
                archive.Add(name, bytes);
            }
        }
        if (balls) {
            archive.AddText(info.Path("BallManager"), ballsFileText(*balls));
        }
        if (textures) {
            const IndexFilePair files = textureIndexFiles(*textures);
            archive.Add(orsel + "textureno.dat", files.count);
            archive.Add(orsel + "texture.idx", files.index);
        }
        dir.writeGameData(info, archive);
        world = std::make_unique<OfflineWorld>(demo::kRaceHirudon, at);
        g_pPlayer = world->Local();
    }

    BallManager& Grid() { return *world->m_pBallManager; }
    Model& Player() { return *world->Local(); }

    // Feeds one whole message (type byte first) to the local player; the reader's position after it is
    // given back through `end` when asked.
    int Feed(const std::vector<uint8_t>& bytes, size_t* end = nullptr) {
        RecordReader reader(bytes.data(), bytes.size());
        const int result = readStructureMessage(Player(), reader, screens);
        if (end != nullptr) {
            *end = reader.Failed() ? SIZE_MAX : reader.Position();
        }
        return result;
    }

    // The local player's instance of a step, made when it has none.
    ActionInstance* Grant(int32_t stepId) {
        ActionInstance* instance = Player().m_Steps.Find(stepId);
        if (instance->m_iStepId != stepId) {
            instance = new ActionInstance(&Player(), findStep(stepId));
            Player().m_Steps.Insert(instance);
        }
        return instance;
    }

    // Bytes 4 to 10 of the local player's request slot, and those a request of the action leaves.
    std::vector<uint8_t> RequestBytes() { return {Player().m_abRequest + 4, Player().m_abRequest + 11}; }
    static std::vector<uint8_t> RequestOf(int action, int32_t param) {
        const uint32_t word = static_cast<uint32_t>(action) << 15;
        std::vector<uint8_t> bytes = {static_cast<uint8_t>(word),
                                      static_cast<uint8_t>(word >> 8),
                                      static_cast<uint8_t>(word >> 16),
                                      0,
                                      0,
                                      0,
                                      0};
        writeLeI32(bytes.data() + 3, param);
        return bytes;
    }

    std::vector<std::string> ChatTexts() const {
        std::vector<std::string> texts;
        for (const ChatLine& line : services.chat) {
            texts.push_back(line.text);
        }
        return texts;
    }

    ScratchGameDir dir{"structures"};
    FakeServices services;
    std::unique_ptr<OfflineWorld> world;
    StructureScreens screens;
};
