/*
 * Feeds the demo's encoded records through the same Read methods that PlayerClient and Model
 * offer, then prints the fields those methods filled in. The login command builds a new player,
 * passes three records through readStartup in turn and hands the result to printPlayer. The
 * appearance command instead changes a creature already in the world. Neither command turns a
 * refused record into a failed command; the refusal appears in the printed text.
 */
#include "tools/logicprobe/ProbeLogin.h"

#include "logic/ModelSkill.h"
#include "logic/PlayerClient.h"
#include "logic/Race.h"
#include "logic/RecordReader.h"
#include "logic/Skill.h"
#include "logic/ThingPreset.h"
#include "tools/gamedata/DemoCharacters.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <memory>

namespace {

// Each thing in the map needs a preset, since the name is read through it without a test.
void printLoginThings(FILE* out, const char* title, const ThingMap& map) {
    std::fprintf(out, "  %s:", title);
    for (const Thing* thing : map) {
        std::fprintf(out, " %d \"%s\" %.2f", thing->m_iId, thing->m_pPreset->m_szName, thing->m_fCondition);
    }
    std::fprintf(out, "\n");
}

void printPlayer(FILE* out, const Model& player) {
    std::fprintf(out, "player %d \"%s\" %s, race %d %s, level %.0f, experience %d\n", player.m_iId,
                 player.m_szName, player.m_szTitle, player.m_iType,
                 player.m_pRace != nullptr ? player.m_pRace->m_szName : "none", player.m_Level.fBase,
                 player.m_iExperienceTotal);
    std::fprintf(out, "  at %.1f %.1f %.1f, health %.0f of %.0f\n", player.m_vPos.x, player.m_vPos.y,
                 player.m_vPos.z, player.m_Health.fCurrent, player.m_Health.Maximum());
    // The held skill carries just an id and a level, so the name comes from the skill table. An id
    // without an entry there prints "?" and still shows its level.
    for (auto* node = player.m_Skills.Head(); node != nullptr; node = node->next) {
        const Skill* skill = skillAt(node->value->m_iSkillId);
        std::fprintf(out, "  skill %d %s level %.0f\n", node->value->m_iSkillId,
                     skill != nullptr ? skill->m_szName : "?", node->value->m_fLevel);
    }
    printLoginThings(out, "worn", player.m_Worn);
    printLoginThings(out, "backpack", player.m_Backpack);
    std::fprintf(out, "  cash %d %d %d\n", player.m_aiCash[0], player.m_aiCash[1], player.m_aiCash[2]);
}

// Lambdas without captures convert to this plain function pointer, which lets one helper drive
// three different Read methods. The bytes belong to the caller and outlast the reader.
bool readStartup(FILE* out, const char* what, const std::vector<uint8_t>& bytes,
                 bool (*read)(PlayerClient&, RecordReader&), PlayerClient& player) {
    RecordReader reader(bytes.data(), bytes.size());
    const bool done = read(player, reader);
    std::fprintf(out, "%s (%zu bytes) -> %s\n", what, bytes.size(), done ? "read" : "refused");
    return done;
}

} // namespace

bool runLoginCommand(OfflineWorld& world, FILE* out, const std::string& command, std::istream& words) {
    if (command == "login") {
        // The player lives just for this command, so a second login starts again from a new
        // object.
        auto player = std::make_unique<PlayerClient>(&world);
        player->m_bLocal = 1;
        // The three results are not tested: after a refusal the next record is still read into the
        // same player, and the final printout shows whatever state that left.
        readStartup(
            out, "character list", demoCharacterList(),
            [](PlayerClient& p, RecordReader& r) { return p.ReadCharacterId(r); }, *player);
        readStartup(
            out, "player record", demoPlayerInfo(),
            [](PlayerClient& p, RecordReader& r) { return p.ReadPlayerInfo(r); }, *player);
        readStartup(
            out, "own character", demoOwnCharacter(),
            [](PlayerClient& p, RecordReader& r) { return p.ReadCharacter(r); }, *player);
        printPlayer(out, *player);
        return true;
    }
    if (command == "appearance") {
        int id = 0;
        // A missing or malformed id and an id that matches no creature both end as null, which
        // makes the command fail.
        Model* model = words >> id ? world.Find(id) : nullptr;
        if (model == nullptr) {
            return false;
        }
        const std::vector<uint8_t> bytes = demoWolfAppearance(id);
        RecordReader reader(bytes.data(), bytes.size(), 5);
        const bool done = model->ReadAppearance(reader);
        // These fields are printed after a refusal too, and then show what the model holds at that
        // point.
        std::fprintf(out, "appearance of %d -> %s: type %d preset %d scale %.2f\n", id,
                     done ? "read" : "refused", model->m_iType, model->m_iModelPresetId, model->m_fScale);
        return true;
    }
    return false;
}
