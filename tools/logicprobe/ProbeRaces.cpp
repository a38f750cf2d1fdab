/*
 * Lists the race table and drives character creation through the shared g_pStartRaceParameters.
 * The creation command sets the local player's type and reloads those parameters; adjust then
 * changes them in place, so successive adjustments add up until the next creation. Both print the
 * values they end with.
 */
#include "tools/logicprobe/ProbeRaces.h"

#include "logic/Race.h"
#include "logic/Skill.h"
#include "logic/StartRaceParameters.h"
#include "tools/logicprobe/OfflineWorld.h"

namespace {

void printSkillList(FILE* out, const char* title, const std::vector<Skill*>& skills) {
    std::fprintf(out, " %s", title);
    for (const Skill* skill : skills) {
        std::fprintf(out, " \"%s\"", skill->m_szName);
    }
}

void printRace(FILE* out, const Race& race) {
    // Just the low byte of the pronoun word decides: 0x0100 gives "her", 0x0001 gives "him".
    std::fprintf(out, "race %d \"%s\" (%s) tilt %d parts %d heads %d\n", race.m_iIndex, race.m_szName,
                 (race.m_uPronounWord & 0xFFu) == 0 ? "her" : "him", race.m_iTiltMode,
                 race.m_PartModels.Count(), race.m_iHeadCount);
    const StartParameters& start = race.m_Start;
    std::fprintf(out, "  start");
    for (float base : start.afBases) {
        std::fprintf(out, " %.0f", base);
    }
    std::fprintf(out, " points %.0f weights", start.fAttributePoints);
    for (float weight : start.afWeights) {
        std::fprintf(out, " %.0f", weight);
    }
    // The line break ends with one blank and printSkillList starts with another, which gives the
    // usual indent of two.
    std::fprintf(out, " points %.0f\n ", start.fWeightPoints);
    printSkillList(out, "skills", start.FirstSkills);
    printSkillList(out, "offered", start.SecondSkills);
    std::fprintf(out, "\n  text \"%s\"\n", race.Text() != nullptr ? race.Text() : "");
}

void printCreation(FILE* out, const CStartRaceParameters& parameters) {
    std::fprintf(out, "creation");
    for (int i = 0; i < CStartRaceParameters::kParameters; ++i) {
        std::fprintf(out, " %.0f", parameters.Get(i));
    }
    std::fprintf(out, " points left %.0f weight points left %.0f\n", parameters.fAttributePointsLeft,
                 parameters.fWeightPointsLeft);
}

} // namespace

bool runRaceCommand(OfflineWorld& world, FILE* out, const std::string& command, std::istream& words) {
    if (command == "races") {
        for (const Race* race : g_apRaces) {
            // The race table may have empty entries, which are passed over.
            if (race != nullptr) {
                printRace(out, *race);
            }
        }
        return true;
    }
    if (command == "creation") {
        int32_t type = 0;
        if (!(words >> type)) {
            return false;
        }
        // The type is stored before the load and stays on the local player even when it turns out
        // to have no race.
        world.Local()->m_iType = type;
        // Lines printed so far leave the stdio buffer before the load begins.
        std::fflush(out);
        loadStartRaceParameters(); // as the start-up does
        if (raceOfType(type) == nullptr) {
            std::fprintf(out, "creation: type %d has no race\n", type);
            return true;
        }
        printCreation(out, *g_pStartRaceParameters);
        return true;
    }
    // Before the start parameters exist, adjust falls through to the false at the end.
    if (command == "adjust" && g_pStartRaceParameters != nullptr) {
        int parameter = 0;
        float amount = 0.0f;
        if (!(words >> parameter >> amount)) {
            return false;
        }
        g_pStartRaceParameters->Adjust(parameter, amount);
        printCreation(out, *g_pStartRaceParameters);
        return true;
    }
    return false;
}
