/*
 * Drives the local player's creature: sets it up at its start position, advances it by elapsed
 * time, hands its drawing to the shared creature renderer, and handles its death. Step is the
 * per-tick path, in which motion comes first, then the step timer and queued step, then falling,
 * animation and upkeep of load and things. Die applies the experience penalty before it recomputes
 * the derived stats, so these see a lowered level.
 */
#include "logic/PlayerClient.h"

#include "engine/Log.h"
#include "logic/CreatureRender.h"
#include "logic/ItemHolder.h"
#include "logic/LogicServices.h"
#include "logic/MeshObject.h"
#include "logic/ModelSkill.h"
#include "logic/RecordReader.h"
#include "logic/Skill.h"
#include "logic/Truncate.h"

#include <algorithm>

namespace {

constexpr int32_t kDeathStep = 416;
constexpr int32_t kHandToHand = 3;
constexpr float kLongStepTimer = 20.0f;
constexpr float kLongStepReplacement = 0.1f;

} // namespace

PlayerClient::PlayerClient(WorldLogic* owner) : Model(owner, 0) {
    // An id without a skill is skipped, so the player may start with fewer than five.
    for (int32_t id = 3; id <= 7; ++id) {
        Skill* skill = skillAt(id);
        if (skill == nullptr) {
            continue;
        }
        auto* held = new ModelSkill(skill, this);
        m_Skills.Append(held);
        held->GrantLevelSteps(0);
    }
    m_iId = kLocalPlayerId;
    // The mask keeps the shift below 32, and the cast keeps the low eight bits: type 3 gives 8,
    // type 8 gives 0.
    m_uClassBit = static_cast<uint8_t>(1u << (static_cast<uint32_t>(m_iType) & 31));
    m_vPos = m_vStartPos;
    m_vPrevPos = m_vStartPos;
    m_avPosRing[0] = m_vStartPos;
    // An index outside the ring falls back to slot 0.
    m_avPosRing[m_iRingIndex >= 0 && m_iRingIndex < kPosRing ? m_iRingIndex : 0] = m_vStartPos;
    m_dSimTime = 0.0;
}

void PlayerClient::ProcessRecord(RecordReader& reader, float elapsed) {
    if (!ReadPositionRecord(reader, kRecordSize)) {
        return;
    }
    UpdateMotion(elapsed);
}

void PlayerClient::Step(float elapsed) {
    m_fCycleTimer -= elapsed;
    if (m_fCycleTimer < 0.0f) {
        m_fCycleTimer = kCycleSeconds;
        m_bOverloadTextArmed = 1;
    }
    ClampToWorld();
    // Without a structure in use, a wait above 20 is cut to 0.1, so the player isn't held in a
    // step for long.
    if (m_pStructureInUse == nullptr && m_fStepTimer > kLongStepTimer) {
        m_fStepTimer = kLongStepReplacement;
    }
    UpdateMotion(elapsed);
    if (m_fStepTimer > 0.0f) {
        m_fStepTimer -= elapsed;
    }
    if (m_fStepTimer < 0.0f) {
        m_fStepTimer = 0.0f;
        RunStep(0);
    }
    // Skipped when the step run above has set a new timer; otherwise a queued step starts in this
    // same tick.
    if (m_fStepTimer == 0.0f && m_iQueuedStep != 0) {
        RunStep(0);
    }
    FallIfDropping();
    StepAnimationFrame(elapsed);
    if (m_iCurrentStep == 0 && m_iQueuedStep == 0 && m_pMesh != nullptr) {
        // During a blend the animation blended from counts.
        const int32_t animation = m_bBlend || m_bBlending ? m_iPrevAnim : m_iAnim;
        if (!(static_cast<float>(m_pMesh->GetAnimationLength(animation)) > m_fAnimTime)) {
            RunStep(0);
        }
    }
    ClampToWorld();
    UpdateLoad();
    RemoveBrokenThings(*this);
    RemoveDuplicateThings();
}

void PlayerClient::Render(float elapsed) {
    renderCreature(*this, elapsed, CreatureKind::kPlayer);
}

void PlayerClient::RenderAttachments() {
    renderHeldItems(*this, CreatureKind::kPlayer);
}

// Up to level 12, or when the experience total doesn't exceed the penalty, nothing is lost.
void PlayerClient::ApplyDeathPenalty() {
    const float level = m_Level.fBase;
    if (!(level > 12.0f)) {
        return;
    }
    const double below = static_cast<double>(level) - 1.0;
    const float factor = level > 15.0f ? 0.3f : 0.1f;
    // Level 13 loses 12 cubed times 0.1, or 172; level 16 loses 15 cubed times 0.3, or 1012.
    const int32_t penalty = truncateToInt32(static_cast<float>(below * below * below) * factor);
    if (!(m_iExperienceTotal > penalty)) {
        return;
    }
    m_iExperienceTotal -= penalty;
    m_iExperienceCounted = m_iExperienceTotal;
    int32_t& left = m_aiLevelRecord[1];
    // The 64-bit sum is capped, so it can't overflow.
    left = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(left) + penalty, INT32_MAX));
    const double cubed = static_cast<double>(level) * level * level;
    // At level 13 with 2100 left, the penalty makes 2272, above 2197, so the level drops to 12 and
    // 2272 - 1728 = 544 remains.
    if (cubed < static_cast<double>(left)) {
        m_Level.fBase = level - 1.0f;
        left -= truncateToInt32(below * below * below);
        m_Level.UpdateTotal();
    }
}

int PlayerClient::Die() {
    if (!m_bActive) {
        return 0;
    }
    m_PhysicalFatigue.fCurrent = m_PhysicalFatigue.Maximum();
    m_MentalFatigue.fCurrent = m_MentalFatigue.Maximum();
    logDebug("No to sie umarlo");
    for (TimedEffect* effect : m_TimedEffects) {
        ApplyThingEffects(*effect);
    }
    m_TimedEffects.ClearAndDelete();
    ApplyDeathPenalty();
    UpdateDerivedStats();
    if (m_pHolder != nullptr) {
        m_pHolder->Clear();
    }
    const int result = RunStep(kDeathStep);
    if (logicServices().setDangerousFaceFX != nullptr) {
        logicServices().setDangerousFaceFX(this);
    }
    if (ModelSkill* skill = FindSkill(kHandToHand)) {
        skill->GrantLevelSteps(0);
    }
    LeaveCombatMode();
    m_bAppearanceChanged = 1;
    return result;
}
