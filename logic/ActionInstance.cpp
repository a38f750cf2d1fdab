/*
 * Runs one step for one model, subject to cooldown and fatigue. Execute makes its checks, calls
 * the handler, and records the step and the time of use only when the handler returns 0. Fatigue
 * is checked and charged only for a local model.
 */
#include "logic/ActionInstance.h"

#include "engine/Log.h"
#include "logic/ActionStep.h"
#include "logic/Model.h"

ActionInstance::ActionInstance(Model* model, ActionStep* step)
    : m_iStepId(step != nullptr ? step->m_iStepId : 0), m_pModel(model), m_pStep(step) {}

ActionInstance::ActionInstance(Model* model, ActionStep* step, ModelSkill* skill, SubSkill*)
    : ActionInstance(model, step) {
    m_pSkill = skill;
}

int ActionInstance::Execute(double now, int32_t* params, RecordReader* reader) {
    if (m_pStep == nullptr || m_pModel == nullptr) {
        logDebug("ActionInstance: step %d has no step record and is refused\n", m_iStepId);
        return kRefused;
    }
    // Step 0 is exempt from the cooldown.
    if (m_dLastUse + m_pStep->m_fCooldown > now && m_pStep->m_iStepId != 0) {
        return kRefused;
    }
    Model& model = *m_pModel;
    if (model.m_bLocal) {
        // The cost must leave something above zero: with 10 left, a cost of 10 is refused.
        if (!(model.m_PhysicalFatigue.fCurrent - m_pStep->m_fPhysicalCost > 0.0f) ||
            !(model.m_MentalFatigue.fCurrent - m_pStep->m_fMentalCost > 0.0f)) {
            return kRefused;
        }
        if (m_pStep->CallHandler(&model, params, reader) != 0) {
            return kRefused;
        }
        TakeAsCurrentStep(params);
        m_dLastUse = now;
        model.m_PhysicalFatigue.fCurrent -= m_pStep->m_fPhysicalCost;
        model.m_MentalFatigue.fCurrent -= m_pStep->m_fMentalCost;
        return kDone;
    }
    if (m_pStep->CallHandler(&model, params, reader) != 0) {
        return kRefused;
    }
    TakeAsCurrentStep(params);
    // Set back by 0.2, so a model that is not local may repeat a little sooner: used at 5 with a
    // cooldown of 1, it is ready at 5.8 instead of 6.
    m_dLastUse = now - 0.2;
    return kDone;
}

void ActionInstance::TakeAsCurrentStep(const int32_t* params) {
    // Step 0 clears the current step only when the first parameter is -1; otherwise the current
    // step stays.
    if (m_iStepId != 0) {
        m_pModel->m_iCurrentStep = m_iStepId;
    } else if (params != nullptr && params[0] == -1) {
        m_pModel->m_iCurrentStep = 0;
    }
}
