/*
 * Lets a test describe an update as plain records, turn it into message bytes and hand it straight
 * to the player logic, with no network between. A creature first mentioned waits in the logic's
 * appearing list; its appearance record and then a step of the logic move it to the player list.
 * An update read whole removes the creatures it leaves out, so a test has to go on mentioning
 * those it wants to keep.
 */
#pragma once
// The creature updates' fixture: updates built by the test server's builders and dispatched to the
// player logic, appearance records in extended reports, and the creatures looked up by id.

#include "logic/MobClient.h"
#include "tests/net/PlayerLogicFixture.h"
#include "tools/gamedata/CharacterRecords.h"
#include "tools/testserver/ReportRecords.h"
#include "tools/testserver/WorldUpdates.h"

#include <algorithm>
#include <vector>

using testserver::Bytes;
using testserver::CreatureRecord;
using testserver::WorldUpdate;

// Creature coordinates are read back as code / 128 + origin - 128: x 310.5 against 300 travels as
// code 17728, so multiples of 1/128 near the origin return exactly.
inline constexpr float kOrigin[3] = {300.0f, 20.0f, 400.0f};

inline WorldUpdate update(int type, std::vector<CreatureRecord> creatures) {
    WorldUpdate out;
    out.type = type;
    std::copy(std::begin(kOrigin), std::end(kOrigin), out.origin);
    out.creatures = std::move(creatures);
    return out;
}

inline CreatureRecord moving(int32_t id, int32_t step, float x, float z, bool combat = false) {
    CreatureRecord record;
    record.id = id;
    record.motion = CreatureRecord::Motion::kMoving;
    record.step = step;
    record.heading = 1.0f;
    record.x = x;
    record.y = 21.0f;
    record.z = z;
    record.parameter = 77;
    record.combat = combat;
    return record;
}

// With no motion set, the record only keeps a known creature alive or announces a new one.
inline CreatureRecord mentioned(int32_t id) {
    CreatureRecord record;
    record.id = id;
    return record;
}

class CreatureUpdatesTest : public PlayerLogicTest {
protected:
    void SetUp() override {
        PlayerLogicTest::SetUp();
        // At stage 2 a type 1 update skips the own player's experience; 0 lets it through.
        g_iStartInforamtionsStatus = 0;
    }

    void Send(const WorldUpdate& body, const Bytes& report = {}) {
        const Bytes message = testserver::worldUpdateMessage(body, report);
        logic->Dispatch(message.data(), static_cast<int>(message.size()));
    }

    Model* Creature(int32_t id) {
        Model* found = logic->FindCreatureById(id);
        Model* player = nullptr;
        CreatureMap* mobs = nullptr;
        logic->GetMobs(&player, &mobs);
        if (found != nullptr && found != mobs->Sentinel()) {
            return found;
        }
        // A newcomer still without its mesh is not in the creature map yet.
        for (auto* node = logic->Appearing().Head(); node != nullptr; node = node->next) {
            if (node->value->m_iId == id) {
                return node->value;
            }
        }
        return nullptr;
    }

    // The own player is not in this list, so an empty update brings the count to 0.
    int Models() {
        Model* player = nullptr;
        PtrList<Model>* list = nullptr;
        logic->GetPlayers(&player, &list);
        return list->Count();
    }

    // The creature's appearance record (a monster of type 20 or a player character of type 3).
    void Appear(int32_t id, int8_t type) {
        character::ModelAppearance record;
        record.modelId = id;
        record.type = type;
        Appear(record);
    }

    // The appearance record in an extended report behind an update mentioning every known creature.
    void Appear(const character::ModelAppearance& record) {
        WorldUpdate keep = update(0, {});
        for (auto* node = logic->Appearing().Head(); node != nullptr; node = node->next) {
            keep.creatures.push_back(mentioned(node->value->m_iId));
        }
        Model* player = nullptr;
        PtrList<Model>* list = nullptr;
        logic->GetPlayers(&player, &list);
        for (auto* node = list->Head(); node != nullptr; node = node->next) {
            keep.creatures.push_back(mentioned(node->value->m_iId));
        }
        Send(keep, testserver::extendedReport(++sequence, {character::appearance(record)}));
    }

    // Raised before use, so the first report carries 0x101.
    uint32_t sequence = 0x100;
};
