/*
 * Gives tests a small populated world and a record of the chat calls made in it. The chat and
 * look-up callbacks are static functions with no fixture pointer, so they reach the record and the
 * current world through Calls and World. SetUp installs the services before it builds the world,
 * then publishes the world and fills it; TearDown withdraws those pointers before the world goes.
 */
#pragma once
// The fixture of the network's texts: the offline world on the demo's game data with the network's
// entries in the services table (so the world logic makes CharacterNames), a known character, a race
// creature (Hirudon), a female of type 3 and a wolf (creature preset "Wolf"), and the chat output
// recorded call by call.

#include "logic/LogicServices.h"
#include "logic/Model.h"
#include "logic/ModelPreset.h"
#include "logic/Race.h"
#include "net/CharacterNames.h"
#include "net/ChatOutput.h"
#include "net/NetLogicServices.h"
#include "tests/logic/LogicFakes.h"
#include "tests/logic/LogicFiles.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoGameData.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct ChatCall {
    std::string text;
    int style;
    int id;
    bool operator==(const ChatCall&) const = default;
};

// Lets a failed gtest comparison print the call's fields in readable form.
inline std::ostream& operator<<(std::ostream& out, const ChatCall& call) {
    return out << "{\"" << call.text << "\", " << call.style << ", " << call.id << "}";
}

class NetTextsTest : public ::testing::Test {
public:
    static constexpr int32_t kKnown = 4001;
    static constexpr int32_t kRaceCreature = 4002;
    static constexpr int32_t kFemale = 4003;
    static constexpr int32_t kWolf = 4004;
    // SetUp gives this id neither a name nor a creature.
    static constexpr int32_t kUnknown = 4999;

    // The list outlives a single test, so SetUp has to clear it.
    static std::vector<ChatCall>& Calls() {
        static std::vector<ChatCall> calls;
        return calls;
    }
    static void Record(const char* text, int style, int id) { Calls().push_back({text, style, id}); }
    static OfflineWorld*& World() {
        static OfflineWorld* world = nullptr;
        return world;
    }
    // Gives null while no world is published, which includes the time its constructor runs.
    static Model* FindInWorld(int32_t id) { return World() ? World()->Find(id) : nullptr; }

protected:
    void SetUp() override {
        Calls().clear();
        dir.writeGameData(demoLogicInfo(), demoProfilesArchive());
        LogicServices table = fakes.Table();
        addNetLogicServices(table);
        // Set after the fakes and the network's entries, so this look-up replaces whatever they
        // put there.
        table.findCreatureById = FindInWorld;
        setLogicServices(table);
        setNetChatOutput(Record);
        world = std::make_unique<OfflineWorld>(demo::kRaceHirudon, D3DXVECTOR3(200.0f, 0.0f, 200.0f));
        World() = world.get();
        g_pPlayer = world->Local();
        names = dynamic_cast<CharacterNames*>(world->m_pCharacterNames);
        // Stops SetUp before names is used if the world made no CharacterNames.
        ASSERT_NE(names, nullptr);
        names->Add(kKnown, "lowKnown", "the Quiet");
        world->AddCreature(kKnown, demo::kRaceHumanM, D3DXVECTOR3(210.0f, 0.0f, 200.0f));
        world->AddCreature(kRaceCreature, demo::kRaceHirudon, D3DXVECTOR3(212.0f, 0.0f, 200.0f));
        world->AddCreature(kFemale, 3, D3DXVECTOR3(214.0f, 0.0f, 200.0f));
        Model* wolf = world->AddCreature(kWolf, demo::kCreatureWolf, D3DXVECTOR3(216.0f, 0.0f, 200.0f));
        ASSERT_NE(wolf, nullptr);
        wolf->m_iModelPresetId = demo::kModelPresetWolf;
    }
    void TearDown() override {
        // Both pointers lead into the world, so they are cleared before it is destroyed.
        g_pPlayer = nullptr;
        World() = nullptr;
        world.reset();
        setNetChatOutput(nullptr);
    }
    int32_t OwnId() const { return world->Local()->m_iId; }
    // The texts of the calls joined.
    static std::string Joined() {
        // No separator is added: calls "a" and "b" give "ab".
        std::string text;
        for (const ChatCall& call : Calls()) {
            text += call.text;
        }
        return text;
    }

    // Members are destroyed in reverse order, so the directory and the fakes outlive the world.
    ScratchGameDir dir{"nettexts"};
    FakeServices fakes;
    std::unique_ptr<OfflineWorld> world;
    CharacterNames* names = nullptr;
};
