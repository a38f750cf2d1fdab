#include "tools/testserver/WorldScript.h"

#include "tools/gamedata/CharacterRecords.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/testserver/BasicScenario.h"
#include "tools/testserver/ReportRecords.h"
#include "tools/testserver/WorldUpdates.h"

#include <cmath>

namespace testserver {

namespace {

constexpr int8_t kCastRace = 1;
// A weather report every 20 s; the first of the cast introduces itself and a game message follows every
// minute.
constexpr int kWeatherEvery = 200;
constexpr int kGreetingEvery = 600;
constexpr int kGreetingAt = 30;
constexpr int16_t kGreetingMessage = 1;

Bytes appearanceOf(const WorldScript::Actor& actor) {
    character::ModelAppearance looks;
    looks.modelId = actor.id;
    looks.type = actor.type;
    if (actor.type >= 16) {
        looks.presetId = static_cast<uint8_t>(actor.type);
    }
    return character::appearance(looks);
}

} // namespace

WorldScript::WorldScript()
    : m_Actors{
          {4101, kCastRace, 6.0f, 0.02f, 0.0f},
          {4102, kCastRace, 9.0f, -0.015f, 1.5f},
          {5001, static_cast<int8_t>(demo::kCreatureWolf), 14.0f, 0.03f, 3.0f},
          {5002, static_cast<int8_t>(demo::kCreatureGreyWolf), 18.0f, -0.025f, 4.5f},
          {kLeavingWolf, static_cast<int8_t>(demo::kCreatureBlackWolf), 22.0f, 0.02f, 0.7f},
      } {}

bool WorldScript::Present(const Actor& actor) const {
    if (actor.id != kLeavingWolf) {
        return true;
    }
    const int at = m_iTick % kAbsenceCycle;
    return at < kAbsentFrom || at >= kAbsentTo;
}

uint32_t WorldScript::NextSequence() {
    ++m_uSequence;
    if ((m_uSequence & 0xFF) == 0) {
        ++m_uSequence;
    }
    return m_uSequence;
}

void WorldScript::addRecords(const std::vector<Bytes>& records) {
    m_Pending.insert(m_Pending.end(), records.begin(), records.end());
}

std::vector<Bytes> WorldScript::tick() {
    WorldUpdate update;
    update.type = m_iTick % kFullEvery == 0 ? 1 : 0;
    update.origin[0] = demo::kStartPosition.x;
    update.origin[1] = demo::kStartPosition.y;
    update.origin[2] = demo::kStartPosition.z;
    std::set<int32_t> named;
    std::vector<Bytes> records;
    for (const Actor& actor : m_Actors) {
        if (!Present(actor)) {
            continue;
        }
        const float angle = actor.phase + actor.speed * static_cast<float>(m_iTick);
        CreatureRecord record;
        record.id = actor.id;
        record.motion = CreatureRecord::Motion::kMoving;
        record.step = kWalkStep;
        record.x = demo::kStartPosition.x + actor.radius * std::cos(angle);
        record.y = demo::kStartPosition.y;
        record.z = demo::kStartPosition.z + actor.radius * std::sin(angle);
        record.heading = std::remainder(angle + (actor.speed > 0.0f ? 1.5707963f : -1.5707963f), 6.2831853f);
        update.creatures.push_back(record);
        named.insert(actor.id);
        if (m_InView.count(actor.id) == 0 || update.type == 1) {
            records.push_back(appearanceOf(actor));
        }
    }
    if (update.type == 1) {
        update.piles = {
            {6001, 1, demo::kStartPosition.x + 3.0f, demo::kStartPosition.y, demo::kStartPosition.z + 4.0f}};
        update.hasTarget = true;
        update.target[0] = static_cast<int32_t>(demo::kStartPosition.x) + 10;
        update.target[1] = static_cast<int32_t>(demo::kStartPosition.y);
        update.target[2] = static_cast<int32_t>(demo::kStartPosition.z) + 10;
    }
    if (m_iTick % kWeatherEvery == 0) {
        records.push_back(weatherRecord(1, static_cast<int8_t>(8 + m_iTick / kWeatherEvery % 12), 0, 0));
    }
    if (m_iTick % kGreetingEvery == kGreetingAt) {
        records.push_back(introductionRecord({m_Actors[0].id, "Arvel", "of the cast"}));
        records.push_back(gameMessageRecord(kGreetingMessage));
    }
    records.insert(records.end(), m_Pending.begin(), m_Pending.end());
    m_Pending.clear();
    m_InView = std::move(named);
    ++m_iTick;
    const Bytes report = records.empty() ? Bytes{} : extendedReport(NextSequence(), records);
    return {worldUpdateMessage(update, report)};
}

} // namespace testserver
