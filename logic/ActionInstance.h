#pragma once
// ActionInstance: a creature's own record of a step it may use, with the time of its last use. A
// model keeps its instances in m_Steps, keyed by step id; the instance of step id 0 is its default
// instance.

#include "engine/SortedMapKeys.h"

#include <cstdint>

class ActionStep;
class Model;
class ModelSkill;

class ActionInstance {
public:
    virtual ~ActionInstance() = default;

    int32_t m_iStepId = 0;
    Model* m_pModel = nullptr;
    double m_dLastUse = 0.0; // world-logic seconds of the last accepted use
    ActionStep* m_pStep = nullptr;
    ModelSkill* m_pSkill = nullptr; // the granting skill, or null
    int32_t m_iSpare = 0;
};

using ActionInstanceKey = IntKey<ActionInstance, &ActionInstance::m_iStepId>;
