/*
 * Replays a creature from what the server reports. ProcessRecord takes over position, velocity and
 * heading, while Step counts the step timer down and, once it has run out, performs the move in
 * queue record 1 or falls back to step 0. RunQueuedMove places the creature, turns the change of
 * heading into a turn rate and shifts the queue. ProcessRecord and Step both hand the elapsed time
 * on to UpdateMotion.
 */
#include "logic/MobClient.h"

#include "engine/Log.h"
#include "logic/CreatureRender.h"
#include "logic/ModelSkill.h"
#include "logic/OptimizationPoints.h"
#include "logic/RecordReader.h"
#include "logic/Skill.h"
#include "logic/WorldLogic.h"
#include "platform/sys/SysClock.h"

#include <cmath>
#include <numbers>

namespace {

constexpr char kMobConstructionPoint[] = "MobClient::MobClient";
constexpr float kJumpSquared = 25.0f;
constexpr int32_t kMobDeathStep = 416;

} // namespace

MobClient::MobClient(WorldLogic* owner) : Model(owner, 0) {
    if (g_pOptimizationPoints != nullptr) {
        g_pOptimizationPoints->Begin(kMobConstructionPoint, static_cast<int32_t>(timeGetTime()));
    }
    for (int32_t index = 0; index < g_iSkillCount; ++index) {
        Skill* skill = skillAt(index);
        if (skill == nullptr) {
            continue;
        }
        auto* held = new ModelSkill(skill, this);
        held->m_fLevel = 100.0f;
        m_Skills.Append(held);
        held->GrantLevelSteps(0);
        held->GrantBonusSteps();
    }
    if (g_pOptimizationPoints != nullptr) {
        g_pOptimizationPoints->End(kMobConstructionPoint);
    }
}

MobClient::~MobClient() {
    logDebug("Delete Mob  %d\n", m_iId);
}

void MobClient::ProcessRecord(RecordReader& reader, float elapsed) {
    if (!ReadPositionRecord(reader, kRecordSize)) {
        return;
    }
    // The byte is signed: 64 gives pi / 2 and -128 gives -pi.
    m_fHeading = static_cast<float>(reader.I8()) * std::numbers::pi_v<float> / 128.0f;
    UpdateMotion(elapsed);
}

// The move waiting behind the one being performed: the creature goes to its target, turns over the
// step towards its heading and runs its step.
void MobClient::RunQueuedMove() {
    const MoveRecord& move = m_aMoveQueue[1];
    m_vPrevPos = m_vPos;
    m_vPos = move.vTarget;
    const D3DXVECTOR3 jump = m_vPos - m_vPrevPos;
    // A move of more than 5 units, or one from a place still at x = z = 0, is a jump: both
    // positions become the target, so no long step is left between them.
    if (D3DXVec3LengthSq(&jump) > kJumpSquared || (m_vPrevPos.x == 0.0f && m_vPrevPos.z == 0.0f)) {
        m_vPrevPos = m_vPos;
    }
    const float oldHeading = WrapHeading(std::fmod(m_fHeading, 2.0f * std::numbers::pi_v<float>));
    m_fHeading = move.fHeading;
    m_avPosRing[m_iRingIndex >= 0 && m_iRingIndex < kPosRing ? m_iRingIndex : 0] = m_vPos;
    int32_t params[3] = {move.aiParams[0], move.aiParams[1], 0};
    RunStep(move.iStepId, params);
    // Wrapping picks the short way round: from 3.0 to -3.0 the difference is -6.0, which becomes
    // about 0.28. The rate counts in units of pi per second, so a change of pi / 2 over 0.5 s adds
    // 1.
    const float change = WrapHeading(std::fmod(m_fHeading - oldHeading, 2.0f * std::numbers::pi_v<float>));
    if (m_fStepTimer > 0.0f) {
        m_fTurnRate += change / (m_fStepTimer * std::numbers::pi_v<float>);
    }
    // The old heading comes back because the turn rate now carries the change.
    m_fHeading = oldHeading;
    // The shift has to come last, since move refers to record 1, which it overwrites.
    ShiftQueue();
}

// Records 1 to 4 move up to 0 to 3 (each keeps the second word of the record it replaces); the last
// record is emptied.
void MobClient::ShiftQueue() {
    for (int i = 0; i + 1 < kMoveQueue; ++i) {
        const uint32_t word = m_aMoveQueue[i].uWord;
        m_aMoveQueue[i] = m_aMoveQueue[i + 1];
        m_aMoveQueue[i].uWord = word;
    }
    m_aMoveQueue[kMoveQueue - 1].iStepId = 0;
    if (m_iQueueCount > 0) {
        --m_iQueueCount;
    }
}

void MobClient::Step(float elapsed) {
    if (m_fStepTimer > 0.0f) {
        m_fStepTimer -= elapsed;
    }
    if (m_bActive && m_fStepTimer <= 0.0f && m_aMoveQueue[1].iStepId != 0) {
        RunQueuedMove();
    }
    // Reached below zero only when no queued move has set the timer again: 0.02 s left and a frame
    // of 0.05 s give -0.03. A timer at exactly 0 does not start the idle step anew.
    if (m_fStepTimer < 0.0f) {
        m_fStepTimer = 0.0f;
        RunStep(0);
    }
    UpdateMotion(elapsed);
    FallIfDropping();
    StepAnimationFrame(elapsed);
    // Moves that arrive while the creature is inactive are dropped, so they cannot run once it is
    // active again.
    if (!m_bActive) {
        for (MoveRecord& move : m_aMoveQueue) {
            move.iStepId = 0;
        }
    }
}

void MobClient::Render(float elapsed) {
    renderCreature(*this, elapsed, CreatureKind::kMob);
}

void MobClient::RenderAttachments() {
    renderHeldItems(*this, CreatureKind::kMob);
}

int MobClient::Die() {
    const int result = RunStep(kMobDeathStep);
    for (uint32_t& word : m_auDeathWords) {
        word = 0;
    }
    // The moves reported before the death are void: a dead creature walks nowhere.
    for (MoveRecord& move : m_aMoveQueue) {
        move.iStepId = 0;
    }
    m_iQueueCount = 0;
    return result;
}
