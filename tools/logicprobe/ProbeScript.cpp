#include "tools/logicprobe/ProbeScript.h"

#include "logic/Action.h"
#include "logic/ActionInstance.h"
#include "logic/CreatureTypes.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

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
    while (std::fgets(buffer, sizeof(buffer), script) != nullptr) {
        if (!RunLine(buffer)) {
            ++failed;
        }
    }
    return failed;
}

bool ProbeScript::RunLine(const std::string& line) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string command;
    if (!(words >> command)) {
        return true;
    }
    if (command == "creature") {
        int id = 0;
        int type = 0;
        D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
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
            words >> turn;
            model->m_vVelocity = velocity;
            model->m_fTurnRate = turn;
            return true;
        }
    } else if (command == "frames") {
        int count = 0;
        float seconds = 0.0f;
        if (words >> count >> seconds && count >= 0 && seconds >= 0.0f) {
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
            return true;
        }
    } else if (RunActionCommand(command, words)) {
        return true;
    }
    std::fprintf(m_pOut, "cannot run: %s", line.c_str());
    if (line.empty() || line.back() != '\n') {
        std::fprintf(m_pOut, "\n");
    }
    return false;
}

namespace {

void printAction(FILE* out, const Action& action) {
    std::fprintf(out, "action %d category %d", action.m_iId, action.m_uCategory);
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
    for (int i = 4; i < 11; ++i) {
        std::fprintf(out, " %02x", model.m_abRequest[i]);
    }
    std::fprintf(out, "\n");
}

} // namespace

bool ProbeScript::RunActionCommand(const std::string& command, std::istream& words) {
    int id = 0;
    if (command == "actions") {
        int first = 0;
        int last = 0;
        if (!(words >> first >> last)) {
            return false;
        }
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
        for (int32_t& param : params) {
            words >> param;
        }
        const int result = model->m_Steps.Find(step)->Execute(m_World.m_dGameTime, params);
        std::fprintf(m_pOut, "step %d on %d: %d, current step %d\n", step, id, result, model->m_iCurrentStep);
        return true;
    }
    if (command == "combat") {
        std::string state;
        words >> state;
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
        if (!(words >> values[0] >> values[1] >> values[2])) {
            return false;
        }
        StatPool* pools[3] = {&model->m_Health, &model->m_PhysicalFatigue, &model->m_MentalFatigue};
        for (int i = 0; i < 3; ++i) {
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
    for (int type = 0; type < world.m_iCreatureCount; ++type) {
        std::fprintf(out, "type %d path %s tilt %d radius %.2f\n", type, g_CreatureTypes.aszPaths[type],
                     g_CreatureTypes.acTilt[type], g_CreatureTypes.afRadius[type]);
    }
}
