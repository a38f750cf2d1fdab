// Model::UpdateMotion: the creature's motion, pools, animation time, target and timed effects, once per
// frame step or server record.

#include "logic/Action.h"
#include "logic/ActionHandlers.h"
#include "logic/ActionStep.h"
#include "logic/BallManager.h"
#include "logic/LogicServices.h"
#include "logic/MeshObject.h"
#include "logic/Model.h"
#include "logic/MotionGrid.h"
#include "logic/RecordReader.h"
#include "logic/Shoot.h"
#include "logic/WorldLogic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// The series length of an active creature whose step timer is 0.
constexpr float kIdleSeries = 0.2333f;
// One less than the ring size, because entry 0 is the start and each sub-step writes the entry
// after the current one.
constexpr int kMaxSubSteps = Model::kPosRing - 1;
// The simulated time of one sub-step, in the double game time.
constexpr double kSubStepTime = 0.05;

} // namespace

// Checks the whole size first, so a short record leaves position and velocity untouched. The size
// must cover at least the six floats read below.
bool Model::ReadPositionRecord(RecordReader& reader, size_t size) {
    if (!reader.Has(size)) {
        reader.Fail();
        return false;
    }
    for (D3DXVECTOR3* vector : {&m_vPos, &m_vVelocity}) {
        vector->x = reader.F32();
        vector->y = reader.F32();
        vector->z = reader.F32();
    }
    return true;
}

// Takes one turn off or adds one, giving a value above -pi and up to pi for headings less than
// three pi from 0: 3.5 becomes about -2.78.
float Model::WrapHeading(float heading) {
    if (heading > std::numbers::pi_v<float>) {
        heading -= kTwoPi;
    } else if (heading <= -std::numbers::pi_v<float>) {
        heading += kTwoPi;
    }
    return heading;
}

// The neighbour and hit counts gathered since the last update are used first and cleared near the
// end. Sub-steps fill the position ring before Interpolate reads it, and the sine and cosine are
// taken after the heading has turned.
void Model::UpdateMotion(float elapsed) {
    const double now = m_pOwner != nullptr ? m_pOwner->m_dGameTime : 0.0;
    if (m_fHeading < -kTwoPi || m_fHeading > kTwoPi) {
        m_fHeading = 0.0f;
    }
    UpdateNearRange();
    if (m_bActive == 1) {
        RunHitSteps();
    }
    if (m_dSimTime < now) {
        RunSubSteps(now);
    }
    m_vPrevPos = m_vPos;
    Interpolate(now);
    m_fHeading = WrapHeading(m_fHeading + elapsed * m_fTurnRate * std::numbers::pi_v<float>);
    m_fAge += elapsed;
    m_fDevelopmentTime += elapsed;
    RegeneratePools(elapsed);
    AdvanceAnimationTime(elapsed);
    m_iNearCount = 0;
    m_iTouchCount = 0;
    m_iCloseCount = 0;
    m_iHitCount = 0;
    m_fSin = std::sin(m_fHeading);
    m_fCos = std::cos(m_fHeading);
    if (m_pMesh != nullptr) {
        m_pMesh->SetFrameStep(static_cast<int>(elapsed * 1000.0f));
    }
    UpdateTargetDirection();
    ExpireTimedEffects(now);
}

int Model::RunStep(int32_t stepId, int32_t* params) {
    int32_t zeros[3] = {};
    const double now = m_pOwner != nullptr ? m_pOwner->m_dGameTime : 0.0;
    return m_Steps.Find(stepId)->Execute(now, params != nullptr ? params : zeros);
}

// Starts the fall step once the downward speed passes 6, unless the current step's action is
// already a fall or death, which would otherwise be restarted on each call.
void Model::FallIfDropping() {
    constexpr int32_t kFallStep = 16;
    if (!m_bActive || !(m_vVelocity.y < -6.0f)) {
        return;
    }
    const ActionStep* current = findStep(m_iCurrentStep);
    if (current != nullptr && current->m_pAction != nullptr &&
        current->m_pAction->m_uCategory == kCategoryFallOrDeath) {
        return;
    }
    RunStep(kFallStep);
}

void Model::StepAnimationFrame(float elapsed) {
    if (m_pMesh == nullptr) {
        return;
    }
    m_pMesh->SetFrameStep(static_cast<int>(elapsed * 1000.0f));
    if (m_iAnimMode == 1) {
        const float length = static_cast<float>(m_pMesh->GetAnimationLength(m_iAnim));
        // In mode 1 the animation holds its end: the frame step is zeroed and the time pinned to
        // the length.
        if (!(length > m_fAnimTime)) {
            m_pMesh->SetFrameStep(0);
            m_fAnimTime = length;
        }
    }
}

// Aims at 23 to 28 neighbours by shrinking or growing the squared radius a little per call. The
// limit is tested before the growth, so the result can pass it by less than 5 percent.
void Model::UpdateNearRange() {
    if (m_iNearCount > 28) {
        m_fNeighbourRadiusSq *= 0.98f;
    } else if (m_iNearCount < 23 && m_fNeighbourRadiusSq < kMaxNeighbourRadiusSq) {
        m_fNeighbourRadiusSq *= 1.05f;
    }
}

// The hit step of every shot on the hit list runs with the shot as its subject and this creature's id
// as its parameter.
void Model::RunHitSteps() {
    const int count = std::min(m_iHitCount, kHitMax);
    for (int i = 0; i < count; ++i) {
        Shoot* shot = m_apHits[i];
        if (shot != nullptr && shot->m_pHitStep != nullptr) {
            int32_t params[1] = {m_iId};
            shot->m_pHitStep->CallHandler(shot, params);
        }
    }
}

void Model::RunSubSteps(double now) {
    // A local creature goes on from the last entry it computed, which may lie ahead of the
    // displayed position; others start from m_vPos.
    m_avPosRing[0] = m_bLocal && m_iRingIndex > 0 ? m_avPosRing[m_iRingIndex] : m_vPos;
    m_dSimTime = now;
    m_dStepStart = now;
    m_iRingIndex = 0;
    m_vMoveDelta.x = m_vVelocity.x * m_fSpeedFactor * kSubStep;
    m_vMoveDelta.z = m_vVelocity.z * m_fSpeedFactor * kSubStep;
    m_vMoveDelta.y = (m_vVelocity.y - 0.15f) * kSubStep;
    if (!m_bActive) {
        // The posed skeleton gives the extents; without a mesh the creature keeps its own.
        float dims[2] = {m_vRadius.x, m_vRadius.y};
        if (m_pMesh != nullptr) {
            D3DXVECTOR3 minimum;
            D3DXVECTOR3 maximum;
            m_pMesh->GetPoseBounds(minimum, maximum);
            dims[0] = std::max((maximum.x - minimum.x) * 0.5f, (maximum.z - minimum.z) * 0.5f);
            dims[1] = (maximum.y - minimum.y) * 0.5f;
        }
        m_dSimTime += kSubStepTime;
        MoveSubStep(dims);
        return;
    }
    const double series = m_fStepTimer == 0.0f ? kIdleSeries : m_fStepTimer;
    const float dims[2] = {m_vRadius.x, m_vRadius.y};
    // An idle series of 0.2333 runs at offsets 0 to 0.2, so five sub-steps if the ring has room.
    // The 0.001 absorbs rounding: a timer of 0.2 gives four, not five.
    while (m_dSimTime - m_dStepStart + 0.001 < series && m_iRingIndex < kMaxSubSteps) {
        m_dSimTime += kSubStepTime;
        // Taken anew each time because MoveSubStep has changed the vertical velocity; the
        // horizontal delta stays fixed for the series.
        m_vMoveDelta.y = (m_vVelocity.y - 0.15f) * kSubStep;
        MoveSubStep(dims);
    }
    if (m_bLocal && m_pOwner != nullptr && m_pOwner->m_pBallManager != nullptr) {
        m_pOwner->m_pBallManager->CheckSentinelInfluence(*this);
    }
}

// One sub-step from the last ring entry to the next, with the vertical velocity from what was achieved.
void Model::MoveSubStep(const float dims[2]) {
    const D3DXVECTOR3 from = m_avPosRing[m_iRingIndex];
    m_vMoveResult = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    if (m_pOwner != nullptr && m_pOwner->m_pMapBoxes != nullptr) {
        m_pOwner->m_pMapBoxes->MoveObject(*this, from, m_vMoveDelta, m_vMoveResult, dims);
    }
    ++m_iRingIndex;
    m_avPosRing[m_iRingIndex] = from + m_vMoveResult;
    // Derived from the distance achieved, so a fall stopped by the ground does not build up speed:
    // a result of 0 gives -0.3, while -0.5 gives -10.3.
    m_vVelocity.y = std::clamp(m_vMoveResult.y * 20.0f - 0.3f, -12.0f, 12.0f);
    if (m_vVelocity.y < -4.0f) {
        m_fFallTime += kSubStep;
    }
}

// The displayed position between the two ring entries around now; past the last computed entry the
// creature stays on it.
void Model::Interpolate(double now) {
    // There are twenty sub-steps to a second: 0.12 s after the start gives 2.4, so k = 2 and the
    // position lies 0.4 of the way from entry 2 to entry 3.
    const double steps = (now - m_dStepStart) * 20.0;
    int k = steps > 0.0 ? static_cast<int>(std::min(steps, static_cast<double>(kMaxSubSteps))) : 0;
    m_fSubStep = static_cast<float>(steps - k);
    if (k >= m_iRingIndex) {
        k = m_iRingIndex;
        m_fSubStep = 0.0f;
        m_vPos = m_avPosRing[k];
        return;
    }
    m_vPos = m_avPosRing[k] + (m_avPosRing[k + 1] - m_avPosRing[k]) * m_fSubStep;
}

void Model::RegeneratePools(float elapsed) {
    m_PhysicalFatigue.Regenerate(elapsed * static_cast<float>(m_iPhysicalRegenFactor) * 0.5f);
    // Between 3 and 20 the flag keeps its value, so running does not flicker on and off around a
    // single limit.
    if (m_PhysicalFatigue.fCurrent > 20.0f) {
        m_bCanRun = 1;
    } else if (m_PhysicalFatigue.fCurrent < 3.0f) {
        m_bCanRun = 0;
    }
    if (m_bRegenMental) {
        m_MentalFatigue.Regenerate(elapsed);
    }
    // At zero health nothing regenerates, so a creature does not come back to life by this path.
    if (m_Health.fCurrent > 0.0f) {
        m_Health.Regenerate(elapsed);
    }
}

void Model::AdvanceAnimationTime(float elapsed) {
    m_fAnimTime += elapsed * 1000.0f;
    if (m_iAnimMode == 1) {
        const float length =
            m_pMesh != nullptr ? static_cast<float>(m_pMesh->GetAnimationLength(m_iAnim)) : 0.0f;
        m_fAnimTime = std::min(m_fAnimTime, length);
    }
}

// The unit vector to the target; a target on the creature's own position keeps the previous one.
void Model::UpdateTargetDirection() {
    if (m_iTargetId == 0 || logicServices().findCreatureById == nullptr) {
        return;
    }
    const Model* target = logicServices().findCreatureById(m_iTargetId);
    if (target == nullptr || target->m_iId != m_iTargetId) {
        return;
    }
    const D3DXVECTOR3 difference = target->m_vPos - m_vPos;
    const float length = D3DXVec3Length(&difference);
    if (length > 0.0f) {
        m_vTargetDir = difference / length;
    }
}

// Every due effect expires in this update, adjacent ones included.
void Model::ExpireTimedEffects(double now) {
    TimedEffectMap::Node* node = m_TimedEffects.First();
    while (!m_TimedEffects.IsNil(node)) {
        TimedEffect* effect = node->Value();
        if (effect->m_fDueTime < now) {
            // The bonuses are taken back while the effect still exists; the map holds pointers, so
            // the effect is deleted separately once its node is gone. A due time equal to now
            // waits for a later update.
            ApplyThingEffects(*effect);
            node = m_TimedEffects.EraseAndNext(node);
            delete effect;
        } else {
            node = node->Next();
        }
    }
}
