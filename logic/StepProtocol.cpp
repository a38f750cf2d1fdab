/*
 * Shared building blocks for step handlers: choosing an attack type and its animation, timing and
 * turning a model, and filling its request slot. ComputeHit packs the type into params[0], while
 * playColumn plays a given column and sets the step timer, which turnToFace then divides by, so
 * the timer must be set first. leaveRequest and retryStep use the same slot layout, one writing
 * the parameter at byte 7 and the other reading it back. The last attack type is one value shared
 * by all models.
 */
#include "logic/StepProtocol.h"

#include "engine/LittleEndian.h"
#include "logic/Action.h"
#include "logic/LogicServices.h"
#include "logic/MeshObject.h"
#include "logic/Model.h"
#include "logic/WorldLogic.h"
#include "platform/sys/CrtRand.h"

#include <cmath>

namespace {

// The attack type the last ComputeHit used, for whichever model: a draw without any weight keeps it.
int g_iLastAttackType = 0;

constexpr int32_t kKeptBits = 0x0F0F;     // move fraction and turning intensity
constexpr int32_t kAttackTypeBits = 0x70; // bits 4 to 6
constexpr int32_t kFirstTypelessStep = 1024;
constexpr int32_t kFallStep = 16;
constexpr int32_t kJumpStep = 256;

// The draw of the local player and of step id 0: the type of greatest weight (the first of equals),
// or the last type used when no weight is above 0.
int drawAttackType(const Model& model, const Action& action) {
    // Health missing below 40 counts in whole points: at 30.5 health 9.5 is cut to 9, which scores
    // 9 x 2200 = 19800. At 40 or more the score is 0 and a weight of 1 cannot be chosen.
    const int32_t lostHealth =
        model.m_Health.fCurrent < 40.0f ? static_cast<int32_t>(40.0f - model.m_Health.fCurrent) : 0;
    const int32_t healthWeight = lostHealth * 2200;
    int chosen = -1;
    int32_t best = 0;
    for (int attack = 0; attack < Action::kAttackTypes; ++attack) {
        const int8_t weight = action.WeightAt(model.m_iType, attack);
        int32_t drawn = 0;
        if (weight == 1) {
            drawn = healthWeight;
        } else if (action.AnimationAt(model.m_iType, attack) != -1) {
            // A 15-bit draw plus 33000 lies between 33000 and 65767, so weight 2 scores 66000 to
            // 131534 and weight 4 at least 132000: a type with double the weight wins whatever the
            // draw.
            drawn = static_cast<int32_t>(static_cast<uint32_t>(crtRand() + 33000) *
                                         static_cast<uint32_t>(weight));
        }
        if (drawn > best) {
            best = drawn;
            chosen = attack;
        }
    }
    return chosen >= 0 ? chosen : g_iLastAttackType;
}

} // namespace

void ComputeHit(Model* model, ActionStep* step, int32_t* params) {
    if (model == nullptr || step == nullptr || params == nullptr) {
        return;
    }
    const Action* action = step->m_pAction;
    const bool inTables = action != nullptr && model->m_iType >= 0 && model->m_iType < Action::kTableTypes;
    const bool draw = (model->m_bLocal & 1) != 0 || step->m_iStepId == 0;
    // A step that came with its attack type (another creature's, from the server) keeps it to replay it.
    params[0] &= draw ? kKeptBits : kKeptBits | kAttackTypeBits;
    if (inTables && draw) {
        // The type bits were cleared above, so the OR cannot mix two types: 0x1235 is first cut to
        // 0x0205, and type 3 makes it 0x0235.
        params[0] |= drawAttackType(*model, *action) << 4;
    }
    // A creature type without table rows keeps attack type 0 and plays nothing.
    const int attack = !inTables || step->m_iStepId >= kFirstTypelessStep ? 0 : (params[0] >> 4) & 7;
    g_iLastAttackType = attack;
    if (inTables) {
        // The cast makes the "no animation" value -1 into 255, so the number passed on is not
        // negative.
        const int32_t animation = static_cast<uint8_t>(action->AnimationAt(model->m_iType, attack));
        if (animation != model->m_iAnim) {
            const bool cut = step->m_iStepId == model->m_iCurrentStep || model->m_iCurrentStep == kFallStep ||
                             step->m_iStepId == kFallStep || step->m_iStepId == kJumpStep;
            model->PlayAnimation(cut ? 0.0f : 0.3f, animation);
        }
    }
    model->m_iPrevAttackMark = model->m_iAttackMark;
    model->m_iAttackMark = 1;
}

float animationSteps(const Model& model, int32_t animation) {
    if (model.m_pMesh == nullptr) {
        return 0.0f;
    }
    // The division drops the remainder before scaling: a length of 1234 gives 12, and so 1.2
    // seconds.
    return static_cast<float>(model.m_pMesh->GetAnimationLength(animation) / 100) * 0.1f;
}

void playColumn(Model& model, const ActionStep& step, int column, float trim, float blend) {
    const int32_t animation = step.m_pAction != nullptr
                                  ? static_cast<uint8_t>(step.m_pAction->AnimationAt(model.m_iType, column))
                                  : 0;
    model.PlayAnimation(blend, animation);
    model.m_fStepTimer = animationSteps(model, animation) - trim;
}

float facingAngle(const Model& model, const D3DXVECTOR3& point, float& cosine) {
    const float dx = point.x - model.m_vPos.x;
    const float dz = point.z - model.m_vPos.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length <= 0.0f) {
        cosine = 1.0f;
        return 0.0f;
    }
    const float heading = model.m_fHeading;
    // Heading h looks along (-sin h, -cos h), so heading 0 faces -z and a point straight along +x
    // has cosine 0; the side test below then makes its angle -pi/2.
    float c = (-std::sin(heading) * dx - std::cos(heading) * dz) / length;
    c = std::fmax(-0.999f, std::fmin(0.999f, c));
    cosine = c;
    float angle = std::acos(c);
    // The side that heading - pi/2 looks to: (-sin(h - pi/2), -cos(h - pi/2)) = (cos h, -sin h).
    if (std::cos(heading) * dx - std::sin(heading) * dz > 0.0f) {
        angle = -angle;
    }
    return angle;
}

void turnToFace(Model& model, const D3DXVECTOR3& point) {
    const float dx = point.x - model.m_vPos.x;
    const float dz = point.z - model.m_vPos.z;
    if ((dx == 0.0f && dz == 0.0f) || model.m_fStepTimer <= 0.0f) {
        return;
    }
    float cosine = 0.0f;
    // The rate counts half turns per second: a quarter turn with 0.5 seconds left gives 1.5708 /
    // (0.5 x 3.141592), about 1. The test above keeps the divisor positive.
    model.m_fTurnRate = facingAngle(model, point, cosine) / (model.m_fStepTimer * 3.141592f);
}

double worldTime(const Model& model) {
    return model.m_pOwner != nullptr ? model.m_pOwner->m_dGameTime : 0.0;
}

float groundDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

Model* creatureWithId(int32_t id) {
    const LogicServices& services = logicServices();
    Model* found = services.findCreatureById != nullptr ? services.findCreatureById(id) : nullptr;
    // The id is compared again because a lookup that misses may hand back a sentinel instead of
    // null.
    return found != nullptr && found->m_iId == id ? found : nullptr;
}

bool isPartyMember(const Model& model, int32_t id) {
    const LogicServices& services = logicServices();
    return model.m_pParty != nullptr && services.partyFindMember != nullptr &&
           services.partyFindMember(model.m_pParty, id) >= 0;
}

void leaveRequest(Model& model, int action, int32_t parameter) {
    // An action has 16 steps, so shifting it by 15 equals shifting its step 0 by 11: action 49 is
    // step 784, and both give 0x188000, stored as bytes 00 80 18.
    const uint32_t word = static_cast<uint32_t>(action) << 15;
    model.m_abRequest[4] = static_cast<uint8_t>(word);
    model.m_abRequest[5] = static_cast<uint8_t>(word >> 8);
    model.m_abRequest[6] = static_cast<uint8_t>(word >> 16);
    writeLeI32(model.m_abRequest + 7, parameter);
    model.m_iRequestLength = 11;
    model.m_bRequestPending = 1;
}

void stopMoving(Model& model) {
    model.m_vVelocity.x = 0.0f;
    model.m_vVelocity.z = 0.0f;
    model.m_fTurnRate = 0.0f;
}

void retryStep(Model& model, int32_t stepId, bool whole) {
    ActionInstance* instance = model.m_Steps.Find(stepId);
    if (instance == nullptr || instance->m_iStepId != stepId) {
        return;
    }
    // The parameter is copied out before Execute, since a handler that calls leaveRequest
    // overwrites the slot. Unless whole, 0x1234 is sent on as 0x34.
    int32_t params[3] = {readLeI32(model.m_abRequest + 7), 0, 0};
    if (!whole) {
        params[0] &= 0xFF;
    }
    const double now = model.m_pOwner != nullptr ? model.m_pOwner->m_dGameTime : 0.0;
    if (instance->Execute(now, params) == ActionInstance::kDone && model.m_pOwner != nullptr) {
        model.m_pOwner->SendValue(stepId, params[0]);
    }
}

int32_t answerParameter(int answer) {
    uint32_t parameter = answer != 0 ? 1u : 0u;
    parameter |= (static_cast<uint32_t>(crtRand()) & 0xFFFu) << 8;
    // The shift pushes the draw's upper bits out, leaving 12: a yes with draws 0x1ABC and 0x7123
    // gives 0x123ABC01. Bits 1 to 7 stay 0.
    parameter |= static_cast<uint32_t>(crtRand()) << 20;
    return static_cast<int32_t>(parameter);
}
