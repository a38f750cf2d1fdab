/*
 * Moves a projectile in time steps from launch to removal. The constructor places it at the
 * shooter's hand and passes it to the grid's sweep; Step then waits for the start time, integrates
 * the motion and counts the life time down. Once the life time is below zero, Impact takes a hit,
 * runs the hit step and, with a contact surface recorded, bounces the shot and renews its life
 * time. After the last hit the end step runs, and a later Step call reports the shot as finished.
 */
#include "logic/Shoot.h"

#include "engine/Log.h"
#include "logic/ActionStep.h"
#include "logic/Model.h"
#include "logic/MotionGrid.h"
#include "logic/WorldLogic.h"
#include "platform/sys/CrtRand.h"

#include <cmath>

namespace {

constexpr float kHandHeight = 1.2f;
constexpr float kRiseShare = 0.1f;   // of the speed, upward at the hand
constexpr float kGravityPull = 6.0f; // units per second squared per gravity unit
constexpr float kSmallMove = 0.004f;
constexpr float kBounceKeep = 0.8f;
constexpr double kBounceLifeTime = 8.0;
constexpr float kStillSpeed = 1e-6f;

void runShotStep(ActionStep* step, Shoot& shot) {
    if (step != nullptr) {
        int32_t params[3] = {};
        step->CallHandler(&shot, params);
    }
}

} // namespace

Shoot::Shoot() = default;

Shoot::Shoot(Model* owner, float speed, float gravity, double lifeTime, double delay)
    : m_fGravityFactor(gravity), m_pOwner(owner), m_dLifeTime(lifeTime) {
    m_uFlags = 1;
    m_bLaunched = delay > 0.0 ? 0 : 1;
    // The id in 32-bit unsigned arithmetic: 15-bit draws never overflow it into a negative key.
    const uint32_t high = static_cast<uint32_t>(crtRand()) * 30000u;
    // The largest value is 32767 * 30000 + 32767 + 50000 = 983092767, below the int32_t limit; the
    // smallest is 50000, so no id equals the sentinel's 0.
    m_iId = static_cast<int32_t>(high + static_cast<uint32_t>(crtRand()) + 50000u);
    m_fScale = 1.0f;
    m_iSecondFlag = 1;
    m_iHitsLeft = 1;
    m_iOwnerValue = owner->m_iId;
    const float heading = owner->m_fHeading;
    m_vVelocity = D3DXVECTOR3(-std::sin(heading) * speed, speed * kRiseShare, -std::cos(heading) * speed);
    m_vPos = owner->m_vPos;
    m_vPos.y += kHandHeight;
    m_vStartPos = m_vPos;
    m_vPrevPos = m_vPos;
    m_pWorld = owner->m_pOwner;
    // The sweep gets the whole shot, so position, velocity and world must be set before it.
    Sweep();
    m_dStartTime = (m_pWorld != nullptr ? m_pWorld->m_dGameTime : 0.0) + delay;
}

Shoot::~Shoot() {
    logDebug("Destroy Shoot\n");
}

void Shoot::Sweep() {
    if (m_pWorld != nullptr && m_pWorld->m_pMapBoxes != nullptr) {
        m_pWorld->m_pMapBoxes->SweepMove(*this);
    }
}

// A shooter with collision bodies lets the shot go from the centre of its first one.
void Shoot::LeaveFromShooter() {
    if (m_pOwner == nullptr) {
        return;
    }
    m_pOwner->BuildCollisionBodies();
    for (const PtrList<CCollisionSegment>& list : m_pOwner->m_aSegments) {
        if (list.Head() != nullptr) {
            const CCollisionSegment& body = *list.Head()->value;
            m_vPos = (body.getWorldStart() + body.getWorldEnd()) * 0.5f;
            return;
        }
    }
}

int Shoot::Step(float dt) {
    if (m_bLaunched == 0) {
        const double now = m_pWorld != nullptr ? m_pWorld->m_dGameTime : 0.0;
        if (now < m_dStartTime) {
            return 0;
        }
        m_bLaunched = 1;
        LeaveFromShooter();
    }
    // With one hit left, Impact brings the count to 0 and the end branch below to -1, so removal
    // comes one Step call after the end step ran.
    if (m_iHitsLeft < 0) {
        return 1;
    }
    const D3DXVECTOR3& a = m_vAcceleration;
    const float g = m_fGravityFactor;
    m_vPrevPos = m_vPos;
    // The position is moved first because it needs the velocity from the start of the step. The
    // 3.0 is half of kGravityPull, so the two must change together.
    m_vPos.x += dt * (m_vVelocity.x + dt * a.x * 0.5f);
    m_vPos.z += dt * (m_vVelocity.z + dt * a.z * 0.5f);
    m_vPos.y += dt * (m_vVelocity.y - dt * g * 3.0f + dt * a.y * 0.5f);
    m_vVelocity.x += dt * a.x;
    m_vVelocity.z += dt * a.z;
    m_vVelocity.y += dt * (a.y - g * kGravityPull);
    if ((m_uFlags & 1) != 0) {
        m_vLastMove = m_vPos - m_vPrevPos;
        const float squared = D3DXVec3LengthSq(&m_vLastMove);
        // One over the squared length, not the length; it is 0 for moves of up to about 0.063
        // units (0.004 squared), which avoids dividing by zero.
        m_fInverseMove = std::fabs(squared) > kSmallMove ? 1.0f / squared : 0.0f;
    }
    m_dLifeTime -= dt;
    if (m_dLifeTime < 0.0 && Impact()) {
        runShotStep(m_pEndStep, *this);
        --m_iHitsLeft;
    }
    return 0;
}

bool Shoot::Impact() {
    --m_iHitsLeft;
    // Whether this was the last hit is settled before the hit step runs: a steering step that takes the
    // hits away lets the shot fly on to its end at the next impact.
    const bool last = m_iHitsLeft < 1;
    runShotStep(m_pHitStep, *this);
    if (m_pContactSurface != nullptr) {
        const float speed = D3DXVec3Length(&m_vVelocity);
        if (speed > kStillSpeed) {
            const D3DXVECTOR3 direction = m_vVelocity / speed;
            const D3DXVECTOR3 normal = m_vContactNormal;
            const float along = D3DXVec3Dot(&normal, &direction);
            m_vContactNormal = normal * along;
            // Mirrors the direction at the surface and keeps 80% of the speed: (3, -4, 0) on the
            // normal (0, 1, 0) has speed 5 and along -0.8, and leaves as (2.4, 3.2, 0).
            m_vVelocity = (direction - normal * (2.0f * along)) * (speed * kBounceKeep);
            m_dLifeTime = kBounceLifeTime;
        }
        m_vPos = m_vContactPoint;
    }
    return last;
}

FxProjectileView Shoot::View() const {
    FxProjectileView view;
    view.id = m_iId;
    view.position = m_vPos;
    view.owner = m_pOwner;
    view.pathPoints[0] = m_vStartPos;
    view.pathPoints[1] = m_vPos;
    view.started = m_bLaunched;
    return view;
}
