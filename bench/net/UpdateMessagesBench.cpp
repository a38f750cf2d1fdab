// 100,000 creature updates (type 0: 40 creatures in view, 30 of them moving; every 50th message a
// newcomer that takes the place of the oldest, with its appearance in the report; every 10th message a
// three-record report) through the player logic's dispatch and its new-appearance step, against a flat
// decoder of the same bytes that keeps the creatures in a std::unordered_map (find or insert, the move
// into a five-place queue, the mark, the sweep). Both must end with the same creature set (checked
// first). Diagnostics are muted. Prints messages/s and the ratio of the two times.

#include "engine/Log.h"
#include "logic/PlayerClient.h"
#include "net/PlayerLogic.h"
#include "tools/gamedata/CharacterRecords.h"
#include "tools/testserver/ReportRecords.h"
#include "tools/testserver/WorldUpdates.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kMessages = 100000;
constexpr int kInView = 40;
constexpr int kMoving = 30;
constexpr int kNewcomerEvery = 50;
constexpr int kReportEvery = 10;
constexpr int kRounds = 3;
constexpr int8_t kWolfType = 16;

using testserver::Bytes;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Builds the same byte sequence on every run. The view is a sliding window of ids, oldest first:
// after the last message 1 to 1999 have left and 2000 to 2039 remain.
std::vector<Bytes> buildMessages() {
    std::vector<int32_t> view;
    for (int32_t id = 1; id <= kInView; ++id) {
        view.push_back(id);
    }
    int32_t nextId = kInView + 1;
    uint32_t sequence = 1;
    std::vector<Bytes> messages;
    messages.reserve(kMessages);
    for (int m = 0; m < kMessages; ++m) {
        std::vector<Bytes> records;
        // The first message introduces all 40 creatures with their appearance; later ones bring an
        // appearance only for a newcomer.
        if (m == 0) {
            for (int32_t id : view) {
                character::ModelAppearance looks;
                looks.modelId = id;
                looks.type = kWolfType;
                records.push_back(character::appearance(looks));
            }
        }
        // At message 50 creature 1 leaves and 41 joins at the back, so the view stays at kInView.
        if (m > 0 && m % kNewcomerEvery == 0) {
            view.erase(view.begin());
            view.push_back(nextId);
            character::ModelAppearance looks;
            looks.modelId = nextId++;
            looks.type = kWolfType;
            records.push_back(character::appearance(looks));
        }
        // Message 0 counts too, and a message that also brings a newcomer carries four records.
        // The damage names view[0] after the replacement, so its target is in view.
        if (m % kReportEvery == 0) {
            records.push_back(testserver::weatherRecord(1, 12, 0, 0));
            records.push_back(testserver::gameMessageRecord(0));
            records.push_back(testserver::damageDealtRecord(view[0], 3));
        }
        testserver::WorldUpdate update;
        update.origin[0] = 200.0f;
        update.origin[2] = 200.0f;
        for (size_t i = 0; i < view.size(); ++i) {
            testserver::CreatureRecord creature;
            creature.id = view[i];
            // Movement goes by place in the view, not by id: a newcomer enters at index 39, stands
            // still, and starts to move ten replacements later at index 29.
            if (static_cast<int>(i) < kMoving) {
                creature.motion = testserver::CreatureRecord::Motion::kMoving;
                creature.step = 96;
                // x runs from 200 to 215.75 in quarter steps and wraps every 64 messages, so
                // positions keep changing but stay near the origin.
                creature.x = 200.0f + static_cast<float>((m + static_cast<int>(i)) % 64) * 0.25f;
                creature.z = 190.0f + static_cast<float>(i);
                creature.heading = 0.5f;
            }
            update.creatures.push_back(creature);
        }
        Bytes report;
        if (!records.empty()) {
            report = testserver::extendedReport(sequence++, records);
            // Skips sequence numbers whose low byte is zero, so 255 is followed by 257: the flat
            // decoder takes a zero byte after the creatures to mean that no report follows.
            if ((sequence & 0xFF) == 0) {
                ++sequence;
            }
        }
        messages.push_back(testserver::worldUpdateMessage(update, report));
    }
    return messages;
}

// The flat decoder's creature.
struct FlatCreature {
    struct Move {
        int32_t step;
        float heading;
        float x, y, z;
        int32_t parameter;
    };
    // A step of 0 marks a free place, which is why the queue starts zeroed.
    Move queue[5] = {};
    bool marked = false;
};

// Assembles one to four bytes, lowest first, so 0x34 0x12 gives 0x1234. Reading bytewise needs no
// alignment, which the packed records do not offer.
uint32_t le(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<uint32_t>(at[i]) << (8 * i);
    }
    return value;
}

float leFloat(const uint8_t* at) {
    const uint32_t bits = le(at, 4);
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
}

class FlatDecoder {
public:
    // Walks one message front to back: five bytes skipped, a count, the origin, then the creatures
    // and perhaps a report. It relies on the layout buildMessages produces and does not check
    // lengths inside the creature records.
    void decode(const Bytes& message) {
        const uint8_t* at = message.data() + 5;
        const uint8_t* end = message.data() + message.size();
        const int32_t count = static_cast<int32_t>(le(at, 4));
        const float origin[3] = {leFloat(at + 4), leFloat(at + 8), leFloat(at + 12)};
        // Four bytes of count, twelve of origin and one byte not read here make 17.
        at += 17;
        // Marks are cleared first, so that after the walk an unmarked creature is one this message
        // did not name, and the sweep at the end erases it.
        for (auto& [id, creature] : m_Creatures) {
            creature.marked = false;
        }
        for (int32_t i = 0; i < count; ++i) {
            // The subscript inserts an empty creature for an unknown id, so newcomers need no
            // separate path.
            FlatCreature& creature = m_Creatures[static_cast<int32_t>(le(at, 4))];
            creature.marked = true;
            at += 4;
            // Twelve zero bits mean no move: such a record is 6 bytes with its id, a moving one
            // 17.
            if ((le(at, 2) & 0xFFF) == 0) {
                at += 2;
                continue;
            }
            const uint32_t word = le(at, 3);
            // Takes the first free place, or overwrites the last when all five are full. Nothing
            // here empties the queue, so from a creature's sixth move on place 4 is rewritten each
            // time.
            int place = 4;
            for (int q = 0; q < 5; ++q) {
                if (creature.queue[q].step == 0) {
                    place = q;
                    break;
                }
            }
            // The low 13 bits are the step, the next 11 the heading in 1/32 radian from minus pi:
            // 116 gives about 0.483. Coordinates are in 1/128 units from 128 below the origin, so
            // 16384 is the origin itself.
            creature.queue[place] = {static_cast<int32_t>(word & 0x1FFF),
                                     static_cast<float>((word >> 13) & 0x7FF) / 32.0f - 3.141592f,
                                     static_cast<float>(le(at + 3, 2)) / 128.0f + origin[0] - 128.0f,
                                     static_cast<float>(le(at + 5, 2)) / 128.0f + origin[1] - 128.0f,
                                     static_cast<float>(le(at + 7, 2)) / 128.0f + origin[2] - 128.0f,
                                     static_cast<int32_t>(le(at + 9, 4) & 0x7FFFFFFF)};
            at += 13;
        }
        if (at < end && *at != 0) {
            skipReport(at + 4, end);
        }
        for (auto it = m_Creatures.begin(); it != m_Creatures.end();) {
            // erase returns the following element, so the loop can remove while it walks.
            it = it->second.marked ? std::next(it) : m_Creatures.erase(it);
        }
    }

    std::set<int32_t> ids() const {
        std::set<int32_t> out;
        for (const auto& [id, creature] : m_Creatures) {
            out.insert(id);
        }
        return out;
    }

private:
    // The records the messages carry: 120 (a monster's appearance), 16, 94 and 2.
    static void skipReport(const uint8_t* at, const uint8_t* end) {
        // A zero byte or the message's end stops the walk. Other record kinds fall to the 7-byte
        // default, so a kind of another size added to buildMessages needs its own case here.
        while (at < end && *at != 0) {
            switch (*at) {
            case 120:
                at += 1 + 4 + 6;
                break;
            case 16:
                at += 5;
                break;
            case 94:
                at += 3;
                break;
            default:
                at += 7;
                break;
            }
        }
    }

    std::unordered_map<int32_t, FlatCreature> m_Creatures;
};

// Joins the creatures on the map with those still in the appearing list, since a newcomer may be
// waiting there when the last message is done. The set drops duplicates and gives an order that
// can be compared.
std::set<int32_t> logicIds(PlayerLogic& logic) {
    std::set<int32_t> out;
    Model* player = nullptr;
    CreatureMap* mobs = nullptr;
    logic.GetMobs(&player, &mobs);
    for (Model* creature : *mobs) {
        out.insert(creature->m_iId);
    }
    for (auto* node = logic.Appearing().Head(); node != nullptr; node = node->next) {
        out.insert(node->value->m_iId);
    }
    return out;
}

// Each run starts from a new PlayerLogic, with the globals pointing at it before the first
// dispatch. Construction and the collecting of ids stay outside the timed span.
double runLogic(const std::vector<Bytes>& messages, std::set<int32_t>& ids) {
    PlayerLogic logic;
    g_pPlayerLogic = &logic;
    g_pPlayer = logic.Player();
    g_iStartInforamtionsStatus = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const Bytes& message : messages) {
        logic.Dispatch(message.data(), static_cast<int>(message.size()));
        logic.StepNewAppear();
    }
    const double seconds = secondsSince(start);
    ids = logicIds(logic);
    // The globals are cleared before the local object they point to is destroyed.
    g_pPlayer = nullptr;
    g_pPlayerLogic = nullptr;
    return seconds;
}

double runFlat(const std::vector<Bytes>& messages, std::set<int32_t>& ids) {
    FlatDecoder decoder;
    const auto start = std::chrono::steady_clock::now();
    for (const Bytes& message : messages) {
        decoder.decode(message);
    }
    const double seconds = secondsSince(start);
    ids = decoder.ids();
    return seconds;
}

} // namespace

int main() {
    setDebugLogMuted(true);
    std::fflush(stdout);
    const std::vector<Bytes> messages = buildMessages();
    std::set<int32_t> ours;
    std::set<int32_t> flat;
    // These two runs are untimed: they check the result and warm up both sides.
    runLogic(messages, ours);
    runFlat(messages, flat);
    // The size test catches the case where both sides agree on a wrong set, such as two empty
    // ones.
    if (ours != flat || ours.size() != static_cast<size_t>(kInView)) {
        std::printf("bench_update_messages: creature sets differ (%zu against %zu)\n", ours.size(),
                    flat.size());
        return 1;
    }
    double best = 1e30;
    double bestFlat = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        best = std::min(best, runLogic(messages, ours));
        bestFlat = std::min(bestFlat, runFlat(messages, flat));
    }
    std::printf("update messages: %.0f messages/s (flat decoder %.0f messages/s)\n", kMessages / best,
                kMessages / bestFlat);
    // Lower is better here: 0.15 s against 0.05 s for the flat decoder prints 3.000, the limit.
    std::printf("RATIO update_messages_vs_flat_decode %.3f target <= 3.0\n", best / bestFlat);
    return 0;
}
