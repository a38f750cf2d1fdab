#pragma once
// ActionInstance: a creature's own record of a step it may use, with the time of its last use.
// Execute is the one entry through which input, server records, the creature's update and the
// handlers run a step. A model keeps its instances in m_Steps, keyed by step id; the instance of step
// id 0 is its default instance.

#include "engine/SortedMapKeys.h"

#include <cstdint>

class ActionStep;
class Model;
class ModelSkill;
class RecordReader;
class SubSkill;

class ActionInstance {
public:
    // Execute's answers.
    static constexpr int kDone = 0;
    static constexpr int kRefused = 500;

    // A step granted by an equipped thing.
    ActionInstance(Model* model, ActionStep* step);
    // A step granted by a skill; the sub-skill is not kept.
    ActionInstance(Model* model, ActionStep* step, ModelSkill* skill, SubSkill* subSkill);
    virtual ~ActionInstance() = default;
    ActionInstance(const ActionInstance&) = delete;
    ActionInstance& operator=(const ActionInstance&) = delete;

    // Runs the step at the world-logic time now: refused (500) during its cooldown (a step whose record
    // carries step id 0 has none), when the local player cannot pay its costs, or when its handler
    // refuses; else the use is recorded (the local player's at now and charged, another creature's at
    // now - 0.2) and the step becomes the model's current step; 0. params holds the step's int32
    // parameters (at least one); reader is the server message's data for a step that came from the
    // server, null otherwise.
    int Execute(double now, int32_t* params, RecordReader* reader = nullptr);

    int32_t m_iStepId = 0;
    Model* m_pModel = nullptr;
    double m_dLastUse = 0.0; // world-logic seconds of the last accepted use
    ActionStep* m_pStep = nullptr;
    ModelSkill* m_pSkill = nullptr; // the granting skill, or null
    int32_t m_iSpare = 0;

private:
    void TakeAsCurrentStep(const int32_t* params);
};

using ActionInstanceKey = IntKey<ActionInstance, &ActionInstance::m_iStepId>;
