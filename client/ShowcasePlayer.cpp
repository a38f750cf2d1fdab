#include "client/ShowcasePlayer.h"

#include "engine/InputStep.h"
#include "engine/Log.h"
#include "world/EmfInterface.h"
#include "world/GameMap.h"
#include "world/MapVectors.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kGravity = 9.8f;
constexpr float kFastestFall = 20.0f;
// A frame longer than this moves no farther (the first frame, a stall).
constexpr float kLongestFrame = 0.25f;
// Rays for the ground start this far under the map's top.
constexpr float kUnderMapTop = 1.0f;

} // namespace

void ShowcasePlayer::Place(float x, float z, float heading) {
    m_fHeading = heading;
    m_fVelocityY = 0.0f;
    m_cWaterState = 0;
    m_pWaterFace = nullptr;
    if (!g_pGameMap) {
        m_vPos = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return;
    }
    // A ray reaches 500 units down: a second one goes on from where the first ended.
    const EMFVec3 down{0.0f, -1.0f, 0.0f};
    EMFVec3 point{x, g_fMapSizeY - kUnderMapTop, z};
    CMapBoxes& grid = g_pGameMap->m_MapBoxes;
    if (grid.GroundUnder(point, down) == GROUND_NOTHING && grid.GroundUnder(point, down) == GROUND_NOTHING) {
        point.y = 0.0f;
    }
    m_vPos = D3DXVECTOR3(x, point.y, z);
}

void ShowcasePlayer::PlaceAtMapMiddle() {
    Place(g_fMapSizeX * 0.5f, g_fMapSizeZ * 0.5f, 0.0f);
}

ShowcasePlayer::Motion ShowcasePlayer::MotionOf(int move) {
    switch (move) {
    case kStepWalkForward:
    case kStepJumpForward:
        return {kWalkSpeed, 0.0f, 0.0f};
    case kStepRunForward:
        return {kRunSpeed, 0.0f, 0.0f};
    case kStepWalkBackward:
        return {-kWalkSpeed, 0.0f, 0.0f};
    case kStepRunBackward:
        return {-kRunSpeed, 0.0f, 0.0f};
    case kStepLeft:
        return {0.0f, 0.0f, -1.0f};
    case kStepRight:
        return {0.0f, 0.0f, 1.0f};
    case kStepStrafeLeft:
        return {0.0f, -kWalkSpeed, 0.0f};
    case kStepStrafeRight:
        return {0.0f, kWalkSpeed, 0.0f};
    // The diagonal steps: walking or running while turning right or left.
    case 160:
        return {kWalkSpeed, 0.0f, 1.0f};
    case 176:
        return {kWalkSpeed, 0.0f, -1.0f};
    case 208:
        return {-kWalkSpeed, 0.0f, 1.0f};
    case 192:
        return {-kWalkSpeed, 0.0f, -1.0f};
    case 352:
        return {kRunSpeed, 0.0f, 1.0f};
    case 336:
        return {kRunSpeed, 0.0f, -1.0f};
    case 400:
        return {-kRunSpeed, 0.0f, 1.0f};
    case 384:
        return {-kRunSpeed, 0.0f, -1.0f};
    default:
        return {};
    }
}

void ShowcasePlayer::Step(float seconds, int move) {
    if (!(seconds > 0.0f)) {
        return;
    }
    const Motion motion = MotionOf(move);
    float left = std::min(seconds, kLongestFrame);
    while (left > 0.0f) {
        const float dt = std::min(left, kSubStep);
        m_fHeading += motion.turn * kTurnSpeed * dt;
        if (g_pGameMap) {
            Move(motion, dt);
        }
        left -= dt;
    }
}

// One move of dt seconds: the step along the heading and sideways, and the fall, through the map's
// collide-and-slide move.
void ShowcasePlayer::Move(const Motion& motion, float dt) {
    const float sinH = std::sin(m_fHeading);
    const float cosH = std::cos(m_fHeading);
    m_fVelocityY = std::max(m_fVelocityY - kGravity * dt, -kFastestFall);
    const EMFVec3 delta{(motion.forward * sinH + motion.side * cosH) * dt, m_fVelocityY * dt,
                        (motion.forward * cosH - motion.side * sinH) * dt};
    const int8_t waterBefore = m_cWaterState;
    EMFVec3 allowed{};
    const float dims[2] = {kRadius, kStepHeight};
    g_pGameMap->m_MapBoxes.MoveObject(*this, toMap(m_vPos), delta, allowed, dims);
    // Held up by a floor: the fall ends.
    if (allowed.y > delta.y) {
        m_fVelocityY = 0.0f;
    }
    m_vPos = D3DXVECTOR3(m_vPos.x + allowed.x, m_vPos.y + allowed.y, m_vPos.z + allowed.z);
    if (m_cWaterState != waterBefore) {
        logDebug("showcase: water state %d\n", m_cWaterState);
    }
    if (m_fHealth <= 0.0f) {
        logDebug("showcase: the stand-in died and stands up again\n");
        m_fHealth = kFullHealth;
    }
}
