/*
 * Reads a script line by line, finds the command word and runs it on the offline world, printing
 * results as text. RunLine handles the basic creature and frame commands itself and offers other
 * words to the probe's command groups in turn, until one returns true. The groups share one word
 * stream, so what one of them reads is gone for the next. State set by one line, such as a
 * velocity or a granted step, remains in the world for later lines, so the order of the script
 * matters.
 */
#include "tools/logicprobe/ProbeScript.h"

#include "logic/Action.h"
#include "logic/ActionInstance.h"
#include "logic/CreatureTypes.h"
#include "logic/ModelSkill.h"
#include "logic/Skill.h"
#include "logic/ThingPresetCache.h"
#include "tools/logicprobe/OfflineWorld.h"
#include "tools/logicprobe/ProbeDevelopment.h"
#include "tools/logicprobe/ProbeItems.h"
#include "tools/logicprobe/ProbeLogin.h"
#include "tools/logicprobe/ProbeMoves.h"
#include "tools/logicprobe/ProbeRaces.h"
#include "tools/logicprobe/ProbeStructures.h"
#include "tools/logicprobe/ProbeTrade.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

// The sub-step count is passed in because the world's ground keeps it, not the creature; it is not
// a figure for this model alone.
void printCreature(FILE* out, const Model& model, int moves) {
    std::fprintf(out,
                 "creature %d type %d pos (%.3f, %.3f, %.3f) heading %.3f velocity (%.2f, %.2f, %.2f) "
                 "substeps %d ring %d anim time %.0f\n",
                 model.m_iId, model.m_iType, model.m_vPos.x, model.m_vPos.y, model.m_vPos.z, model.m_fHeading,
                 model.m_vVelocity.x, model.m_vVelocity.y, model.m_vVelocity.z, moves, model.m_iRingIndex,
                 model.m_fAnimTime);
}

} // namespace

int ProbeScript::Run(FILE* script) {
    int failed = 0;
    char buffer[1024];
    // A line, with its line break, has to fit in 1023 characters, because fgets hands over a
    // longer one in pieces and each piece would run as a line of its own.
    while (std::fgets(buffer, sizeof(buffer), script) != nullptr) {
        if (!RunLine(buffer)) {
            ++failed;
        }
    }
    return failed;
}

bool ProbeScript::RunLine(const std::string& line) {
    // Without a '#' find returns npos and substr keeps the whole line; "frames 3 0.1 # walk" is
    // cut to "frames 3 0.1 ".
    std::istringstream words(line.substr(0, line.find('#')));
    std::string command;
    // Blank lines and lines with just a comment count as done, not as failures.
    if (!(words >> command)) {
        return true;
    }
    if (command == "creature") {
        int id = 0;
        int type = 0;
        D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
        // AddCreature is reached only when all five values were read. When a branch of this chain
        // does not return true, control drops to the report at the bottom.
        if (words >> id >> type >> position.x >> position.y >> position.z &&
            m_World.AddCreature(id, type, position) != nullptr) {
            return true;
        }
    } else if (command == "velocity") {
        int id = 0;
        D3DXVECTOR3 velocity{0.0f, 0.0f, 0.0f};
        float turn = 0.0f;
        Model* model = words >> id >> velocity.x >> velocity.y >> velocity.z ? m_World.Find(id) : nullptr;
        if (model != nullptr) {
            // The turn rate is optional. When it is absent turn stays 0, so a velocity line
            // without it also stops any earlier turning.
            words >> turn;
            model->m_vVelocity = velocity;
            model->m_fTurnRate = turn;
            return true;
        }
    } else if (command == "frames") {
        int count = 0;
        float seconds = 0.0f;
        // Zero frames or zero seconds are accepted; negative values are refused before the
        // counters are touched.
        if (words >> count >> seconds && count >= 0 && seconds >= 0.0f) {
            // Cleared first so that the sub-steps reported below belong to this command; a later
            // print reads the same counter.
            m_World.Ground().ResetCounts();
            for (int i = 0; i < count; ++i) {
                m_World.Advance(seconds);
            }
            std::fprintf(m_pOut, "time %.3f after %d frames: %d sub-steps of 0.05 s\n", m_World.m_dGameTime,
                         count, m_World.Ground().Moves());
            return true;
        }
    } else if (command == "record") {
        int id = 0;
        const Model* model = words >> id ? m_World.Find(id) : nullptr;
        if (model != nullptr) {
            uint8_t record[Model::kPositionRecordSize];
            uint8_t* cursor = record;
            // The second argument marks the end of the buffer, which bounds what the writer may
            // fill.
            model->WritePositionRecord(cursor, record + sizeof(record));
            std::fprintf(m_pOut, "record %d:", id);
            for (uint8_t byte : record) {
                std::fprintf(m_pOut, " %02x", byte);
            }
            std::fprintf(m_pOut, "\n");
            return true;
        }
    } else if (command == "print") {
        int id = 0;
        const Model* model = words >> id ? m_World.Find(id) : nullptr;
        if (model != nullptr) {
            printCreature(m_pOut, *model, m_World.Ground().Moves());
            // The first group that returns true stops the chain. RunActionCommand has to stay
            // last: for a name it does not know it still reads an id from the shared stream, which
            // would take that word away from a group placed after it.
            return true;
        }
    } else if (runItemCommand(m_World, m_pOut, command, words) ||
               runDevelopmentCommand(m_World, m_pOut, command, words) ||
               runRaceCommand(m_World, m_pOut, command, words) ||
               runMoveCommand(m_World, m_pOut, command, words) || m_Crowd.Run(command, words) ||
               runTradeCommand(m_World, m_pOut, command, words) ||
               runStructureCommand(m_World, m_pOut, command, words) || m_Combat.Run(command, words) ||
               runLoginCommand(m_World, m_pOut, command, words) || m_Life.Run(command, words) ||
               RunActionCommand(command, words)) {
        return true;
    }
    std::fprintf(m_pOut, "cannot run: %s", line.c_str());
    // A line from fgets normally brings its own line break; the last line of a script may lack
    // one, and then it is added here.
    if (line.empty() || line.back() != '\n') {
        std::fprintf(m_pOut, "\n");
    }
    return false;
}

namespace {

void printAction(FILE* out, const Action& action) {
    std::fprintf(out, "action %d category %d", action.m_iId, action.m_uCategory);
    // The step table may have empty slots, which are left out of the line.
    for (const ActionStep* step : action.m_apSteps) {
        if (step != nullptr) {
            std::fprintf(out, " | step %d handler %d %s cooldown %.2f cost %.2f/%.2f%s", step->m_iStepId,
                         step->m_iHandlerIndex, step->m_pfnHandler != nullptr ? "set" : "none",
                         step->m_fCooldown, step->m_fPhysicalCost, step->m_fMentalCost,
                         step->m_pszText != nullptr ? " text" : "");
        }
    }
    std::fprintf(out, "\n");
}

void printRequest(FILE* out, const Model& model) {
    std::fprintf(out, "request %d: pending %d length %d bytes", model.m_iId, model.m_bRequestPending,
                 model.m_iRequestLength);
    // Seven bytes, offsets 4 to 10, are printed whatever the length shown before them.
    for (int i = 4; i < 11; ++i) {
        std::fprintf(out, " %02x", model.m_abRequest[i]);
    }
    std::fprintf(out, "\n");
}

// Each entry reads as the step id with its two thresholds: step 5 with thresholds 2 and 7 prints
// "5(2/7)". Both values start at 0, which is what appears if a lookup leaves them alone.
void printList(FILE* out, const char* title, const SubSkill::StepList& list) {
    std::fprintf(out, " %s:", title);
    for (int i = 0; i < list.steps.Count(); ++i) {
        int32_t first = 0;
        int32_t second = 0;
        list.Threshold(0, i, first);
        list.Threshold(1, i, second);
        std::fprintf(out, " %d(%d/%d)", list.steps[i]->m_iStepId, first, second);
    }
}

void printSkills(FILE* out) {
    // Skill indexes and sub-skill slots can both have gaps, so each level of the loop skips null
    // pointers. The slot number is printed to keep the position visible despite the gaps.
    for (int32_t index = 0; index < g_iSkillCount; ++index) {
        const Skill* skill = g_apSkills[index];
        if (skill == nullptr) {
            continue;
        }
        std::fprintf(out, "skill %d \"%s\" category %d owner %d\n", skill->m_iId, skill->m_szName,
                     skill->m_cCategory, skill->m_iOwnerValue);
        for (int slot = 0; slot < Skill::kSubSkills; ++slot) {
            const SubSkill* subSkill = skill->m_apSubSkills[slot];
            if (subSkill == nullptr) {
                continue;
            }
            std::fprintf(out, "  slot %d sub-skill %d \"%s\" item %d/%d", slot, subSkill->m_iIndex,
                         subSkill->m_szName, subSkill->m_uCategory, subSkill->m_uKind);
            printList(out, "first", subSkill->m_First);
            printList(out, "second", subSkill->m_Second);
            std::fprintf(out, "\n");
        }
    }
}

// A local character of the race as the player's own model is made: skill 0 from the constructor, then
// the fighting skills at the level.
void printGranted(FILE* out, OfflineWorld& world, int32_t type, float level) {
    // The character is a local object that ends with this function, so each granted command starts
    // from a new one.
    ProbeCreature character(&world, type, 1, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    character.m_bLocal = 1;
    for (int32_t id = 3; id <= 7; ++id) {
        if (Skill* skill = skillAt(id)) {
            auto* held = new ModelSkill(skill, &character);
            // The level is stored and the skill linked to the character before the steps are
            // granted, so that the grant works with the requested level and not with the one the
            // constructor left.
            held->m_fLevel = level;
            character.m_Skills.Append(held);
            held->GrantLevelSteps(0);
        }
    }
    std::fprintf(out, "race %d level %.0f: %d steps:", type, level, character.m_Steps.Count());
    for (const ActionInstance* instance : character.m_Steps) {
        std::fprintf(out, " %d", instance->m_iStepId);
    }
    std::fprintf(out, "\n");
}

// The whole preset goes on one line. The grants, on-equip and effect parts repeat once per entry
// and vanish when their lists are empty.
void printPreset(FILE* out, const ThingPreset& preset) {
    std::fprintf(
        out,
        "item %d \"%s\" category %d kind %d slot %d alt %d mask 0x%04x classes 0x%02x weight %d level %d "
        "requires",
        preset.m_iId, preset.m_szName, preset.m_iCategory, preset.m_iKind, preset.m_cSlot, preset.m_cAltSlot,
        preset.m_uSlotMask, preset.m_uClassMask, preset.m_uWeight, preset.m_iRequiredLevel);
    for (const ThingPreset::AttributeRecord& attribute : preset.m_aAttributes) {
        std::fprintf(out, " %.0f", attribute.fRequired);
    }
    std::fprintf(out, " price %.2f icon %d", preset.m_fPrice, preset.m_uIcon);
    for (const ThingPreset::GrantedStep& granted : preset.m_GrantedSteps) {
        std::fprintf(out, " grants %d", granted.pStep->m_iStepId);
    }
    for (const ActionStep* step : preset.m_OnEquipSteps) {
        std::fprintf(out, " on-equip %d", step->m_iStepId);
    }
    for (const ThingPreset::Effect& effect : preset.m_Effects) {
        std::fprintf(out, " effect %d", effect.iId);
    }
    if (preset.Text() != nullptr) {
        std::fprintf(out, " text \"%s\"", preset.Text());
    }
    std::fprintf(out, "\n");
}

} // namespace

// Commands that need no creature are handled first, each reading its own arguments. The rest share
// one id read and one lookup further down, so a new command without a creature belongs above that
// point.
bool ProbeScript::RunActionCommand(const std::string& command, std::istream& words) {
    int id = 0;
    if (command == "skills") {
        printSkills(m_pOut);
        return true;
    }
    if (command == "granted") {
        int type = 0;
        float level = 0.0f;
        if (!(words >> type >> level)) {
            return false;
        }
        printGranted(m_pOut, m_World, type, level);
        return true;
    }
    if (command == "item") {
        // Without a loaded preset cache the command fails instead of printing.
        if (!(words >> id) || m_World.m_pThingPresetCache == nullptr) {
            return false;
        }
        printPreset(m_pOut, *m_World.m_pThingPresetCache->Get(id));
        return true;
    }
    if (command == "actions") {
        int first = 0;
        int last = 0;
        if (!(words >> first >> last)) {
            return false;
        }
        // The range is clamped to the table: "actions -5 3" covers 0 to 3, and a large LAST ends
        // at kActionCount - 1. A FIRST above LAST prints nothing and still succeeds.
        for (int number = std::max(first, 0); number <= std::min(last, kActionCount - 1); ++number) {
            if (g_apActions[number] != nullptr) {
                printAction(m_pOut, *g_apActions[number]);
            }
        }
        return true;
    }
    if (!(words >> id)) {
        return false;
    }
    Model* model = m_World.Find(id);
    if (model == nullptr) {
        return false;
    }
    if (command == "grant") {
        int32_t step = 0;
        // An unreadable step id and one that findStep does not know both give null, so no instance
        // is made without a step behind it.
        ActionStep* found = words >> step ? findStep(step) : nullptr;
        if (found == nullptr) {
            return false;
        }
        model->m_Steps.Insert(new ActionInstance(model, found));
        return true;
    }
    if (command == "step") {
        int32_t step = 0;
        if (!(words >> step)) {
            return false;
        }
        int32_t params[3] = {};
        // Missing parameters stay 0, because a failed read also makes the reads after it fail:
        // "step 7 12 40" runs step 12 on creature 7 with 40, 0 and 0.
        for (int32_t& param : params) {
            words >> param;
        }
        // A refusal is a result to print, not a failed line, so the command returns true whatever
        // Execute gives back.
        const int result = model->m_Steps.Find(step)->Execute(m_World.m_dGameTime, params);
        std::fprintf(m_pOut, "step %d on %d: %d, current step %d\n", step, id, result, model->m_iCurrentStep);
        return true;
    }
    if (command == "combat") {
        std::string state;
        words >> state;
        // Just the exact words "on" and "off" are accepted; anything else fails and leaves the
        // combat mode alone.
        if (state == "on") {
            model->EnterCombatMode();
        } else if (state == "off") {
            model->LeaveCombatMode();
        } else {
            return false;
        }
        return true;
    }
    if (command == "pools") {
        float values[3] = {};
        // All three numbers must be read before any pool changes.
        if (!(words >> values[0] >> values[1] >> values[2])) {
            return false;
        }
        StatPool* pools[3] = {&model->m_Health, &model->m_PhysicalFatigue, &model->m_MentalFatigue};
        for (int i = 0; i < 3; ++i) {
            // The current value and the maximum's total get the same number, so every pool ends up
            // full: "pools 1 80 50 30" gives creature 1 a health of 80 out of 80.
            pools[i]->fCurrent = values[i];
            pools[i]->maximum.fTotal = values[i];
        }
        return true;
    }
    if (command == "request") {
        printRequest(m_pOut, *model);
        return true;
    }
    return false;
}

void printCreatureTypes(const OfflineWorld& world, FILE* out) {
    std::fprintf(out, "creature types: %d\n", world.m_iCreatureCount);
    // The count comes from the world but the rows from the global g_CreatureTypes, so the tables
    // must be loaded and hold at least that many entries.
    for (int type = 0; type < world.m_iCreatureCount; ++type) {
        std::fprintf(out, "type %d path %s tilt %d radius %.2f\n", type, g_CreatureTypes.aszPaths[type],
                     g_CreatureTypes.acTilt[type], g_CreatureTypes.afRadius[type]);
    }
}
