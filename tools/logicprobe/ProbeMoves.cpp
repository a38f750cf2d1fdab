/*
 * Prints or sets the stepping fields of one creature, which commandCreature picks from the command
 * and its words. The fields are written directly, so the effect shows once later frames step the
 * creature.
 */
#include "tools/logicprobe/ProbeMoves.h"

#include "tools/logicprobe/OfflineWorld.h"
#include "tools/logicprobe/ProbeCommand.h"

bool runMoveCommand(OfflineWorld& world, FILE* out, const std::string& command, std::istream& words) {
    Model* model = commandCreature(world, command, {"state", "approach", "ground"}, words);
    if (model == nullptr) {
        return false;
    }
    if (command == "state") {
        std::fprintf(out,
                     "creature %d step %d timer %.3f turn %.3f queued %d pending %d approach %d camera %.1f "
                     "velocity (%.3f, %.3f, %.3f) anim mode %d\n",
                     model->m_iId, model->m_iCurrentStep, model->m_fStepTimer, model->m_fTurnRate,
                     model->m_iQueuedStep, model->m_iPendingStep, model->m_iApproachTarget,
                     model->m_fCameraLag, model->m_vVelocity.x, model->m_vVelocity.y, model->m_vVelocity.z,
                     model->m_iAnimMode);
        return true;
    }
    int32_t value = 0;
    if (!(words >> value)) {
        return false;
    }
    if (command == "ground") {
        // Any non-zero number is stored as 1.
        model->m_bOnGround = value != 0 ? 1 : 0;
        return true;
    }
    // Both numbers are read before either field is written, so an approach line without its
    // pending step leaves the creature unchanged.
    int32_t pending = 0;
    if (!(words >> pending)) {
        return false;
    }
    model->m_iApproachTarget = value;
    model->m_iPendingStep = pending;
    return true;
}
