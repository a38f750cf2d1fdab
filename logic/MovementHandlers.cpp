/*
 * Carries out the movement steps of a creature: walking, running, turning, jumping, combos and
 * approaching a target or point. RegisterMovementHandlers enters the handlers in the action table,
 * and from then on they work together only through fields of the Model, mainly its velocity, turn
 * rate, step timer and queued step. Walks, turns and runs describe themselves in a MoveKind and
 * share moveStep, which ends in LimitMove to shorten a move that would push into another creature.
 * Jumps and approaches are chains: a handler queues the step that is to follow, often itself, and
 * an approach runs the pending step on arrival.
 */
#include "logic/MovementHandlers.h"

#include "engine/Log.h"
#include "engine/PtrList.h"
#include "logic/Action.h"
#include "logic/ActionHandlers.h"
#include "logic/ActionInstance.h"
#include "logic/CreatureEffect.h"
#include "logic/LogicServices.h"
#include "logic/MeshObject.h"
#include "logic/Model.h"
#include "logic/StepProtocol.h"
#include "logic/WorldLogic.h"

#include <cmath>

namespace {

constexpr float kTurnStep = 0.06f; // turning speed per unit of turning intensity, walking
constexpr float kRunTurnStep = 0.04f;
constexpr int32_t kIntensityStart = 6;
constexpr int32_t kIntensityGoingOn = 12;
constexpr int32_t kIntensityBits = 0xF00;
// The low four bits of the first parameter: the share of the move that is allowed, in sixteenths.
constexpr int32_t kFractionBits = 0xF;
constexpr unsigned int kRunEffectMilliseconds = 600;
constexpr float kHandOverTimer = 0.2f;
constexpr float kApproachRange = 50.0f;
constexpr int kReachOffset = 52;
// The square of 50, the same range as kApproachRange. The squared limits are compared with dx x dx
// + dz x dz, which saves the root; 2 and 3 stand for distances of about 1.41 and 1.73.
constexpr float kWalkToPointRange = 2500.0f; // squared
constexpr float kWalkToPointArrived = 2.0f;  // squared
constexpr float kWalkToPointSlowDown = 3.0f; // squared
constexpr float kPiSixDigits = 3.141592f;
// 0.4 x pi, which undoes the division in the turn rate: an angle divided by 0.4 x pi and
// multiplied by this is the angle again. The velocity therefore points at the goal at once, while
// the body is still turning.
constexpr float kHeadingAhead = 1.2566369f;
constexpr float kFaceTurn = 0.5305165619134687f;      // about 1 / (0.6 x pi)
constexpr float kWalkPointTurn = 0.7957748626334848f; // about 1 / (0.4 x pi)

// Where a moving step sends the creature, relative to its heading.
enum class Direction { None, Forward, Backward, Left, Right };

struct MoveKind {
    Direction direction;
    bool run;          // the run speed, else the walk speed
    float speedFactor; // on that speed
    // Goes to m_iPhysicalRegenFactor: 1 for the walks, 0 for the runs. Like the camera factor it
    // is not written when the direction is None.
    int32_t regenFactor;
    float cameraFactor;
    // The new m_fStepTimer; until it has run down, moveStep refuses the next step.
    float timer;
    float turnFactor; // on the turning intensity; 0: the step does not turn
    bool turnFirst;   // the turning speed is set before the timer test
    bool sideStep;    // m_dSimTime is reset after ComputeHit as well
};

// The handlers need a subject that is a Model: the pointer is used without a test.
Model& modelOf(ActionSubject* subject) {
    return *subject->AsModel();
}

ActionInstance* instanceOf(Model& model, int32_t stepId) {
    return model.m_Steps.Find(stepId);
}

// Runs the pending step at once, as if it had never been used.
void runPendingStep(Model& model, int32_t* params) {
    ActionInstance* instance = instanceOf(model, model.m_iPendingStep);
    if (instance != nullptr) {
        instance->m_dLastUse = 0.0;
        instance->Execute(worldTime(model), params);
    }
}

// Heading 0 faces -z, so Forward gives (0, -1), Left (-1, 0) and Right (1, 0) in x and z. The
// vertical speed is left alone, and None stops the creature horizontally.
void setHorizontal(Model& model, Direction direction, float speed) {
    const float h = model.m_fHeading;
    float x = 0.0f;
    float z = 0.0f;
    switch (direction) {
    case Direction::Forward:
        x = -std::sin(h);
        z = -std::cos(h);
        break;
    case Direction::Backward:
        x = std::sin(h);
        z = std::cos(h);
        break;
    case Direction::Left:
        x = std::sin(h - kPiSixDigits / 2.0f);
        z = std::cos(h - kPiSixDigits / 2.0f);
        break;
    case Direction::Right:
        x = std::sin(h + kPiSixDigits / 2.0f);
        z = std::cos(h + kPiSixDigits / 2.0f);
        break;
    case Direction::None:
        break;
    }
    model.m_vVelocity.x = x * speed;
    model.m_vVelocity.z = z * speed;
}

void stopHorizontal(Model& model) {
    model.m_vVelocity.x = 0.0f;
    model.m_vVelocity.z = 0.0f;
}

// Bits 8 to 11 of the first parameter: 6 when the turn starts, 12 while the same step goes on.
int32_t setTurnIntensity(const Model& model, const ActionStep* step, int32_t* params) {
    const int32_t intensity = model.m_iCurrentStep == step->m_iStepId ? kIntensityGoingOn : kIntensityStart;
    // Only bits 8 to 11 change: 0x012 becomes 0x612 at the start of a turn and 0xC12 while it goes
    // on.
    params[0] = (params[0] & ~kIntensityBits) | (intensity << 8);
    return intensity;
}

void startRunEffects(Model& model) {
    if (model.m_pFxList == nullptr) {
        return;
    }
    for (CreatureEffect* effect : *model.m_pFxList) {
        if (effect != nullptr && effect->Category() == CreatureEffect::kWater) {
            effect->Start(kRunEffectMilliseconds);
        }
    }
}

float speedOf(const Model& model, bool run) {
    // fFirst is the summed speed; the base from a model preset enters it through SumIntoFirst.
    return run ? model.m_RunSpeed.fFirst : model.m_WalkSpeed.fFirst;
}

// The common frame of the moving steps.
int moveStep(Model& model, ActionStep* step, int32_t* params, const MoveKind& kind) {
    const bool turns = kind.turnFactor != 0.0f;
    if (!turns) {
        model.m_fTurnRate = 0.0f;
    } else if (kind.turnFirst) {
        model.m_fTurnRate = static_cast<float>(setTurnIntensity(model, step, params)) * kind.turnFactor;
    }
    model.m_iApproachTarget = 0;
    if (model.m_fStepTimer > 0.0f) {
        return 1;
    }
    if (turns && !kind.turnFirst) {
        model.m_fTurnRate = static_cast<float>(setTurnIntensity(model, step, params)) * kind.turnFactor;
    }
    // A turn on the spot keeps the camera lag and regeneration of the step before it.
    if (kind.direction != Direction::None) {
        model.m_fCameraLag = kind.cameraFactor;
        model.m_iPhysicalRegenFactor = kind.regenFactor;
    }
    if (model.m_iCurrentStep == 0) {
        model.m_dSimTime = 0.0;
    }
    // The velocity must be complete before LimitMove, which tests it against the other creatures
    // and then scales it.
    setHorizontal(model, kind.direction, speedOf(model, kind.run) * kind.speedFactor);
    ComputeHit(&model, step, params);
    if (kind.sideStep) {
        model.m_dSimTime = 0.0;
    }
    // Must be set before LimitMove: computeFraction looks ahead over this time, and with a timer
    // of 0 it would return 15 without looking at the other creatures.
    model.m_fStepTimer = kind.timer;
    LimitMove(model, step, params);
    return 0;
}

// The forward runs hand over to the shadow copy when asked again just before their stop step: the
// shadow runs the same step from the model's latest recorded position.
int handOverRun(Model& model, ActionStep* step, int32_t* params, bool needsCanRun) {
    // Only in the last 0.2 of the timer, and only while the stop step is still queued. Once the
    // line below has queued the run in its place, a further request is refused.
    const bool ready = model.m_iQueuedStep == kStepStop && model.m_fStepTimer <= kHandOverTimer &&
                       (!needsCanRun || model.m_bCanRun == 1);
    Model* shadow = nullptr;
    // The comma runs GetShadowPlayer first, which fills shadow, and then tests the result.
    if (!ready || model.m_pOwner == nullptr ||
        (model.m_pOwner->GetShadowPlayer(&shadow), shadow == nullptr)) {
        return 1;
    }
    model.m_fCameraLag = 1.5f;
    model.m_iQueuedStep = step->m_iStepId;
    shadow->m_vPos = model.m_avPosRing[model.m_iRingIndex];
    // Without this the shadow's own timer could make moveStep refuse the step.
    shadow->m_fStepTimer = 0.0f;
    return shadow->RunStep(step->m_iStepId, params);
}

// The running frame: the run effects first; while the step timer runs, the hand-over; else the move,
// which queues the stop step.
int runForward(Model& model, ActionStep* step, int32_t* params, const MoveKind& kind, bool needsCanRun) {
    startRunEffects(model);
    if (needsCanRun && model.m_bCanRun == 0) {
        return 1;
    }
    // Read before moveStep, which sets the timer to 0.4 on success; read afterwards, a fresh move
    // would look busy and go to the hand-over.
    const bool busy = model.m_fStepTimer > 0.0f;
    const int result = moveStep(model, step, params, kind);
    if (busy) {
        return handOverRun(model, step, params, needsCanRun);
    }
    // A run lasts one timer period unless it is asked for again: the stop step is already waiting
    // behind it.
    model.m_iQueuedStep = kStepStop;
    return result;
}

int WalkAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    return moveStep(modelOf(subject), step, params,
                    {Direction::Forward, false, 1.0f, 1, 1.0f, 0.4f, 0.0f, false, false});
}

int WalkBackAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    return moveStep(modelOf(subject), step, params,
                    {Direction::Backward, false, 0.5f, 1, 1.0f, 0.4f, 0.0f, false, false});
}

int SideStepAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model& model = modelOf(subject);
    // Index 2 is the left step; the other entry with this handler, 3, is the right one.
    const bool left = step->m_iHandlerIndex == 2;
    // The right step keeps its timer of 0 without a mesh.
    const float timer = left || model.m_pMesh != nullptr ? 0.8f : 0.0f;
    return moveStep(
        model, step, params,
        {left ? Direction::Left : Direction::Right, false, 0.7f, 1, 1.5f, timer, 0.0f, false, true});
}

int TurnAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    // Index 7 turns with a positive rate, 8 with a negative one. The rate is this factor times the
    // intensity, so 7 starts at 6 x 0.06 = 0.36.
    const float factor = step->m_iHandlerIndex == 7 ? kTurnStep : -kTurnStep;
    return moveStep(modelOf(subject), step, params,
                    {Direction::None, false, 0.0f, 0, 0.0f, 0.4f, factor, false, false});
}

int WalkTurnAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    const float factor = step->m_iHandlerIndex == 10 ? kTurnStep : -kTurnStep;
    return moveStep(modelOf(subject), step, params,
                    {Direction::Forward, false, 1.0f, 1, 1.0f, 0.4f, factor, true, false});
}

int WalkBackTurnAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    // The signs are the other way round than in WalkTurnAction: here the lower index, 12, is the
    // negative turn and 13 the positive one.
    const float factor = step->m_iHandlerIndex == 12 ? -kTurnStep : kTurnStep;
    return moveStep(modelOf(subject), step, params,
                    {Direction::Backward, false, 0.3f, 1, 1.0f, 0.4f, factor, true, false});
}

int RunAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    return runForward(modelOf(subject), step, params,
                      {Direction::Forward, true, 1.0f, 0, 1.5f, 0.4f, 0.0f, false, false}, true);
}

int RunTurnAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    const float factor = step->m_iHandlerIndex == 21 ? -kRunTurnStep : kRunTurnStep;
    return runForward(modelOf(subject), step, params,
                      {Direction::Forward, true, 1.0f, 0, 1.5f, 0.4f, factor, true, false}, false);
}

// Goes to moveStep directly, so a backward run neither queues the stop step nor hands over to the
// shadow.
int RunBackAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model& model = modelOf(subject);
    startRunEffects(model);
    if (model.m_bCanRun == 0) {
        return 1;
    }
    return moveStep(model, step, params,
                    {Direction::Backward, true, 0.5f, 0, 1.0f, 0.4f, 0.0f, false, false});
}

int RunBackTurnAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model& model = modelOf(subject);
    startRunEffects(model);
    const float factor = step->m_iHandlerIndex == 24 ? -kRunTurnStep : kRunTurnStep;
    return moveStep(model, step, params,
                    {Direction::Backward, true, 0.5f, 0, 1.0f, 0.4f, factor, true, false});
}

// Only starts the jump chain. The crouch queues the take-off, the take-off queues the fall, and
// the fall queues itself until the ground is reached and the landing is run. While one of the
// first three is queued, another jump is refused.
int JumpAction(ActionSubject* subject, ActionStep*, int32_t*, RecordReader*) {
    Model& model = modelOf(subject);
    model.m_fTurnRate = 0.0f;
    model.m_iApproachTarget = 0;
    const int32_t queued = model.m_iQueuedStep;
    if (queued == kStepFallOn || queued == kStepTakeOff || queued == kStepCrouch) {
        return 1;
    }
    if (model.m_iCurrentStep == 0) {
        model.m_dSimTime = 0.0;
    }
    model.m_iQueuedStep = kStepCrouch;
    return 0;
}

int JumpCrouchAction(ActionSubject* subject, ActionStep* step, int32_t*, RecordReader*) {
    Model& model = modelOf(subject);
    model.m_fTurnRate = 0.0f;
    model.m_dSimTime = 0.0;
    model.m_iApproachTarget = 0;
    const int length = model.m_pMesh != nullptr ? model.m_pMesh->GetAnimationLength(model.m_iAnim) : 0;
    // Picks column 1 in the first half of the running animation and column 0 later: with a length
    // of 20, time 7 gives 1 and time 12 gives 0. Without a mesh the length is 0, so any time from
    // 0 up gives column 0.
    const int column = static_cast<float>(length / 2) > model.m_fAnimTime ? 1 : 0;
    // The table's numbers are one higher than the animation's, so a 0 in it becomes -1, the same
    // as having no action.
    const int32_t animation =
        step->m_pAction != nullptr ? step->m_pAction->AnimationAt(model.m_iType, column) - 1 : -1;
    model.PlayAnimation(0.1f, animation);
    model.m_iAnimMode = 0;
    model.m_iQueuedStep = kStepTakeOff;
    // Taken after PlayAnimation, for the animation that m_iAnim then names; the take-off stays
    // queued behind this time.
    model.m_fStepTimer = animationSteps(model, model.m_iAnim);
    return 0;
}

int StandingJumpAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model& model = modelOf(subject);
    model.m_iApproachTarget = 0;
    if (model.m_iQueuedStep != 0) {
        return 1;
    }
    // A step still running does not refuse the jump: it is queued to follow, and the call counts
    // as accepted.
    if (model.m_fStepTimer > 0.0f) {
        model.m_iQueuedStep = kStepStandingJumpOn;
        return 0;
    }
    model.m_iPhysicalRegenFactor = 2;
    if (model.m_iCurrentStep == 0) {
        model.m_dSimTime = 0.0;
    }
    ComputeHit(&model, step, params);
    model.m_iQueuedStep = kStepTakeOff;
    model.m_iAnimMode = 1;
    model.m_fStepTimer = animationSteps(model, model.m_iAnim);
    return 0;
}

int JumpTakeOffAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model& model = modelOf(subject);
    model.m_fTurnRate = 0.0f;
    model.m_iApproachTarget = 0;
    // A creature that has lost the ground since the crouch cannot push off, so it goes straight to
    // the landing step and the take-off reports 1.
    if (model.m_bOnGround != 1) {
        model.RunStep(kStepLand, params);
        return 1;
    }
    model.m_iPhysicalRegenFactor = 1;
    model.m_dSimTime = 0.0;
    model.m_vVelocity.y = 4.0f;
    model.m_fStepTimer = 0.2f;
    model.m_iQueuedStep = kStepFallOn;
    // A quarter of the walk speed is added along the heading: at walk speed 2 a standing creature
    // leaves with 0.5 forward, and a running one keeps its speed and gains the same.
    const float push = model.m_WalkSpeed.fFirst * 0.25f;
    model.m_vVelocity.x -= std::sin(model.m_fHeading) * push;
    model.m_vVelocity.z -= std::cos(model.m_fHeading) * push;
    return 0;
}

int FallAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model& model = modelOf(subject);
    model.m_fTurnRate = 0.0f;
    // The short timer makes the fall look for the ground again every 0.1, as long as it keeps
    // queueing itself.
    model.m_fStepTimer = 0.1f;
    model.m_iApproachTarget = 0;
    if (model.m_bOnGround == 0) {
        model.m_iQueuedStep = kStepFallOn;
        ComputeHit(&model, step, params);
        model.m_iAnimMode = 1;
    } else {
        model.RunStep(kStepLand, params);
    }
    return 0;
}

// A horizontal speed below 1 stops, a larger one is halved.
float landed(float speed) {
    return std::fabs(speed) < 1.0f ? 0.0f : speed * 0.5f;
}

int LandAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model& model = modelOf(subject);
    model.m_iAnimMode = 0;
    model.m_iApproachTarget = 0;
    startRunEffects(model);
    model.m_vVelocity.x = landed(model.m_vVelocity.x);
    model.m_vVelocity.z = landed(model.m_vVelocity.z);
    ComputeHit(&model, step, params);
    // Without a mesh there is no animation to wait for, and the timer keeps its value.
    if (model.m_pMesh != nullptr) {
        model.m_fStepTimer = animationSteps(model, model.m_iAnim);
    }
    return 0;
}

int StopAction(ActionSubject* subject, ActionStep*, int32_t*, RecordReader*) {
    Model& model = modelOf(subject);
    model.m_fStepTimer = 0.2f;
    model.m_fTurnRate = 0.0f;
    return 0;
}

// The approach target, or null when there is none, it is gone or it is the model itself.
Model* approachTarget(const Model& model) {
    // Id 0 means no target. The lookup is a service pointer that may be unset, which counts as no
    // target too.
    if (model.m_iApproachTarget == 0 || logicServices().findCreatureById == nullptr) {
        return nullptr;
    }
    Model* target = logicServices().findCreatureById(model.m_iApproachTarget);
    return target != &model ? target : nullptr;
}

void forgetApproach(Model& model) {
    model.m_iPendingStep = 0;
    model.m_iQueuedStep = 0;
    model.m_iApproachTarget = 0;
}

// Starts a combo: while the row runs the default instance turns the creature to face, and the row's
// first step runs now. A row outside the combo table is refused.
int ComboAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model& model = modelOf(subject);
    const int32_t row = params[0];
    // The row comes from the step's parameters and indexes the combo table below, so it is checked
    // before anything on the model changes.
    if (row < 0 || row >= Model::kComboRows) {
        logDebug("Combo row %d lies outside the combo table\n", row);
        return 1;
    }
    model.m_iApproachTarget = 0;
    model.m_iComboPosition = 0;
    model.m_iComboRow = row;
    if (const ActionInstance* turn = instanceOf(model, kStepTurnToFace)) {
        model.m_Steps.Sentinel()->m_pStep = turn->m_pStep;
    }
    if (ActionInstance* first = instanceOf(model, model.m_aiCombos[row][0])) {
        first->Execute(worldTime(model), params);
    }
    // Moved on only after Execute, so the first step runs at position 0 and entry 1 is the next.
    model.m_iComboPosition = 1;
    return 0;
}

// The approach target, made the model's business: this step stays queued until it is reached or faced.
// Without a target the approach ends (null).
const Model* engageTarget(Model& model, const ActionStep* step) {
    const Model* target = approachTarget(model);
    if (target == nullptr) {
        forgetApproach(model);
        return nullptr;
    }
    model.m_iPhysicalRegenFactor = 1;
    model.m_iQueuedStep = step->m_iStepId;
    return target;
}

int TurnToFaceAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model& model = modelOf(subject);
    model.m_fTurnRate = 0.0f;
    stopHorizontal(model);
    model.m_fStepTimer = 0.1f;
    const Model* target = engageTarget(model, step);
    if (target == nullptr) {
        return 0;
    }
    float cosine = 0.0f;
    const float angle = facingAngle(model, target->m_vPos, cosine);
    // A cosine above 0.9 means within about 26 degrees of the target, which is close enough to
    // act.
    if (cosine > 0.9f) {
        // A timer below 0 keeps the pending step from being refused as busy by handlers that test
        // it.
        model.m_fStepTimer = -0.1f;
        runPendingStep(model, params);
        model.m_iPendingStep = 0;
        model.m_iQueuedStep = 0;
        return 0;
    }
    ComputeHit(&model, step, params);
    // Repeated after ComputeHit so that the turn stays on the spot whatever velocity that call
    // left.
    stopHorizontal(model);
    model.m_fStepTimer = 0.6f;
    // kFaceTurn contains the same 0.6 as the timer above, so the two have to change together.
    model.m_fTurnRate = angle * kFaceTurn;
    model.m_iQueuedStep = step->m_iStepId;
    return 0;
}

// Walks on towards the target at run speed, slowing down to the target's pace for the last stretch.
void walkOnToTarget(Model& model, ActionStep* step, int32_t* params, const Model& target, float distance,
                    float reach) {
    model.m_fStepTimer = 0.4f;
    model.m_dSimTime = 0.0;
    ComputeHit(&model, step, params);
    float cosine = 0.0f;
    model.m_fTurnRate = facingAngle(model, target.m_vPos, cosine) / (0.4f * kPiSixDigits);
    const float heading = model.m_fTurnRate * kHeadingAhead + model.m_fHeading;
    const float run = model.m_RunSpeed.fFirst;
    model.m_vVelocity.x = -std::sin(heading) * run;
    model.m_vVelocity.z = -std::cos(heading) * run;
    // The way left until the creature stands half a unit inside its reach. At distance 3.5, with
    // radii of 0.5 each and reach 2, it is 3.5 - 2.5 = 1.
    const float gap = distance - (target.m_vRadius.x + reach + model.m_vRadius.x - 0.5f);
    // Near the end the speed is fitted to the gap: at run speed 5 one period of 0.4 covers 2, so a
    // gap of 1 gives the factor 1 / 2 x 1.4 = 0.7. Part of the target's velocity is added to keep
    // up with one that moves. The test for a run speed above 0 guards the division.
    if (gap < 1.8f && run > 0.0f) {
        model.m_vVelocity *= gap / (run * 0.4f) * 1.4f;
        model.m_vVelocity += target.m_vVelocity * 0.6f;
    }
}

int ApproachTargetAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model& model = modelOf(subject);
    model.m_fTurnRate = 0.0f;
    stopHorizontal(model);
    // Refused before the target is looked up, so the approach target and the pending step are
    // kept.
    if (model.m_iCoreInfluence != 0) {
        chatAddText("Your are in town.\n", 0, 0);
        model.m_fStepTimer = 0.1f;
        return 1;
    }
    const Model* target = engageTarget(model, step);
    if (target == nullptr) {
        return 0;
    }
    const float distance = groundDistance(model.m_vPos, target->m_vPos);
    if (distance >= kApproachRange) {
        forgetApproach(model);
        chatAddText("Your target is out of range.\n", 0, 0);
        return 0;
    }
    const float reach = step->Param(kReachOffset);
    // Measures from edge to edge: with reach 2 and radii of 0.5, a distance of 2.8 leaves 1.8,
    // below 1.9, and the pending step runs on the target's id. The margin of 0.1 keeps the
    // creature from acting at the very limit of its reach.
    if (reach - 0.1f > distance - model.m_vRadius.x - target->m_vRadius.x) {
        int32_t pendingParams[3] = {target->m_iId, 0, 0};
        runPendingStep(model, pendingParams);
        model.m_iQueuedStep = 0;
        model.m_iPendingStep = 0;
        return 0;
    }
    walkOnToTarget(model, step, params, *target, distance, reach);
    return 0;
}

float physicalCostOf(Model& model, int32_t stepId) {
    const ActionInstance* instance = instanceOf(model, stepId);
    return instance != nullptr && instance->m_pStep != nullptr ? instance->m_pStep->m_fPhysicalCost : 0.0f;
}

int WalkToPointAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model& model = modelOf(subject);
    model.m_fTurnRate = 0.0f;
    stopHorizontal(model);
    // Queued first, so the walk goes on by itself; the two branches that end it clear this again
    // at the bottom.
    model.m_iQueuedStep = step->m_iStepId;
    const D3DXVECTOR3 point(model.m_afWalkToPoint[0], model.m_vPos.y, model.m_afWalkToPoint[1]);
    const float dx = point.x - model.m_vPos.x;
    const float dz = point.z - model.m_vPos.z;
    const float f = dx * dx + dz * dz;
    float cost = 0.0f;
    // Too far away: the walk is given up without running the pending step, but its cost is still
    // given back.
    if (f >= kWalkToPointRange) {
        model.m_iApproachTarget = 0;
        model.m_iPendingParam = 0;
        cost = physicalCostOf(model, model.m_iPendingStep);
    } else if (f < kWalkToPointArrived) {
        int32_t pendingParams[3] = {model.m_iPendingParam, 0, 0};
        runPendingStep(model, pendingParams);
        cost = physicalCostOf(model, model.m_iPendingStep);
    } else {
        // Still on the way. This branch returns early, past the refund and the clearing, so the
        // pending step waits for the next round.
        ComputeHit(&model, step, params);
        model.m_fStepTimer = 0.4f;
        model.m_iPhysicalRegenFactor = 1;
        float cosine = 0.0f;
        model.m_fTurnRate = facingAngle(model, point, cosine) * kWalkPointTurn;
        const float heading = model.m_fTurnRate * kHeadingAhead + model.m_fHeading;
        const float walk = model.m_WalkSpeed.fFirst;
        model.m_vVelocity.x = -std::sin(heading) * walk;
        model.m_vVelocity.z = -std::cos(heading) * walk;
        if (f < kWalkToPointSlowDown && walk > 0.0f) {
            model.m_fStepTimer = f / walk;
        }
        return 0;
    }
    model.m_iQueuedStep = 0;
    model.m_iPendingStep = 0;
    // The walk was paid for with the pending step.
    model.m_PhysicalFatigue.fCurrent += cost;
    return 0;
}

// The first sub-step time at which the move would push the model deeper into the other creature; the
// step timer when it never does.
float firstPush(const Model& model, const Model& other) {
    const float reach = model.m_vRadius.x + other.m_vRadius.x;
    const float now = reach - groundDistance(model.m_vPos, other.m_vPos);
    // Looks ahead in slices of 0.05, eight of them for a timer of 0.4. The small addition keeps
    // rounding from dropping the last slice.
    for (int n = 1; 0.05f * static_cast<float>(n) <= model.m_fStepTimer + 1e-6f; ++n) {
        const float t = 0.05f * static_cast<float>(n);
        const D3DXVECTOR3 p = model.m_vPos + model.m_vVelocity * t;
        const float then = reach - groundDistance(p, other.m_vPos);
        // Counts only when the two already overlap and the overlap grows beyond the present one,
        // so a creature standing inside another can still walk out. An overlap of 0.2 that is 0.25
        // after the first slice gives time 0: no move at all.
        if (now > 0.0f && then > 0.0f && then > now) {
            return t - 0.05f;
        }
    }
    return model.m_fStepTimer;
}

int32_t computeFraction(Model& model) {
    if (model.m_fStepTimer <= 0.0f) {
        return 15;
    }
    Model* shadow = nullptr;
    PtrList<Model>* creatures =
        model.m_pOwner != nullptr ? model.m_pOwner->GetShadowPlayer(&shadow) : nullptr;
    float best = model.m_fStepTimer;
    // Ends early once less than a sixteenth of a time unit is free, as further creatures could
    // only shorten it.
    for (auto* node = creatures != nullptr ? creatures->Head() : nullptr;
         node != nullptr && best > 1.0f / 16.0f; node = node->next) {
        const Model* other = node->value;
        if (other == nullptr || other == &model || other->m_bActive == 0) {
            continue;
        }
        best = std::fmin(best, firstPush(model, *other));
    }
    // A free way gives (1 - 0.08) x 15.9 = 14.6, so 14; half the time free gives 0.42 x 15.9 =
    // 6.7, so 6. A creature without velocity gets 0.
    float h = best / model.m_fStepTimer - 0.08f;
    const bool still =
        model.m_vVelocity.x == 0.0f && model.m_vVelocity.z == 0.0f && model.m_vVelocity.y == 0.0f;
    if (still || h < 0.0f) {
        h = 0.0f;
    }
    return static_cast<int32_t>(h * 15.9f);
}

} // namespace

int32_t LimitMove(Model& model, ActionStep*, int32_t* params) {
    int32_t fraction = params[0] & kFractionBits;
    // A local model works the fraction out and leaves it in the parameters; for another model the
    // fraction found there is used, so both shorten the move alike.
    if ((model.m_bLocal & 1) != 0) {
        fraction = computeFraction(model) & kFractionBits;
        params[0] |= fraction;
    }
    // Scales all three components. The fraction ends at 15, so even the longest move keeps only
    // 15/16 of its velocity.
    model.m_vVelocity *= static_cast<float>(fraction) / 16.0f;
    return fraction;
}

void RegisterMovementHandlers() {
    // Handlers entered twice for left and right tell the two apart by comparing m_iHandlerIndex
    // with 2, 7, 10, 12, 21 or 24. A number changed here must change there as well, or the
    // creature turns or steps the other way.
    const struct {
        int32_t entry;
        ActionHandler handler;
    } entries[] = {
        {1, FallAction},          {2, SideStepAction},
        {3, SideStepAction},      {4, JumpAction},
        {5, RunAction},           {6, WalkAction},
        {7, TurnAction},          {8, TurnAction},
        {9, WalkBackAction},      {10, WalkTurnAction},
        {11, WalkTurnAction},     {12, WalkBackTurnAction},
        {13, WalkBackTurnAction}, {14, JumpTakeOffAction},
        {15, JumpCrouchAction},   {16, StandingJumpAction},
        {17, ComboAction},        {18, TurnToFaceAction},
        {19, LandAction},         {20, StopAction},
        {21, RunTurnAction},      {22, RunTurnAction},
        {23, RunBackAction},      {24, RunBackTurnAction},
        {25, RunBackTurnAction},  {29, ApproachTargetAction},
        {30, WalkToPointAction},  {63, TurnToFaceAction},
    };
    for (const auto& entry : entries) {
        g_pfnActionHandlers[entry.entry] = entry.handler;
    }
}
