/*
 * Follows a subject with a third-person eye that eases towards a wanted view and is pushed aside
 * by terrain. SetMode stores the wanted yaw, pitch, distance and height; Update moves the current
 * values towards them, and these carry over from call to call. The order inside Update matters:
 * easing comes first, then the head-room search from the unraised pivot, then the ray probes from
 * the raised one, and last the close-up blend, which needs their hit count.
 */
#include "engine/Camera.h"

#include "engine/Log.h"

#include <bit>
#include <cmath>
#include <cstdint>

CCamera g_Camera;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kPitchLower = -0.6283185f;
constexpr float kPitchUpper = 1.5676547f;

// The direction of a yaw about the y axis and a pitch above level.
D3DXVECTOR3 direction(float yaw, float pitch) {
    // Yaw 0 points along +z and a quarter turn along +x; the result has length 1, so callers scale
    // it by a distance.
    return {std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
}

D3DXVECTOR3 raised(const D3DXVECTOR3& v, float height) {
    return {v.x, v.y + height, v.z};
}

// Moves the value by step towards 0, and to 0 once its size is below the threshold.
float decayTowardsZero(float value, float step, float threshold) {
    // A step that overshoots 0 still ends at 0 while the threshold is above the step: 0.02 less
    // 0.07 is -0.05, inside 0.1.
    if (value > 0.0f) {
        value -= step;
    } else if (value < 0.0f) {
        value += step;
    }
    return std::fabs(value) < threshold ? 0.0f : value;
}

} // namespace

CCamera::CCamera() {
    Reset();
    m_fOrbitPitchUpper = std::bit_cast<float>(uint32_t{0x3FC7F1E7});
}

// Leaves the orbit pitch, its limits and the collision pointer alone, so they survive the restart
// that Update can make.
void CCamera::Reset() {
    m_iMode = 0;
    m_fYawOffset = 0.0f;
    m_fPitchOffset = kPi / 10.0f;
    m_fDistance = 6.0f;
    m_fResponsiveness = 1.0f;
    m_fYawSpeed = 0.0f;
    m_fPitchSpeed = 0.0f;
    m_fDistanceSpeed = 0.0f;
    m_fHeight = 2.0f;
    m_fCurrentYaw = 12.566371f;
    m_fPreviousYaw = m_fCurrentYaw;
    m_fCurrentPitch = 0.6283185f;
    m_fPreviousPitch = m_fCurrentPitch;
    m_fCurrentDistance = 10.0f;
    m_fSmoothedHeight = 1.0f;
    m_fBobPhase = 0.0f;
    m_fAvoidYaw = 0.0f;
    m_fAvoidPitch = 0.0f;
    m_fPreviousAvoidYaw = 0.0f;
    m_fPreviousAvoidPitch = 0.0f;
    m_fCloseUpBlend = 0.0f;
    m_bTooClose = 0;
    m_fHeading = 0.0f;
    m_vPivot = {612.0f, 202.0f, 512.0f};
    m_vTarget = m_vPivot;
    m_vEye = m_vPivot;
}

void CCamera::SetMode(int mode) {
    m_iMode = mode;
    // Doubles the easing rate for modes that set none of their own; UpdateSmoothing lets it drift
    // back to 1.
    m_fResponsiveness = 2.0f;
    // Yaw offset, pitch offset, responsiveness, distance, height of the fixed views.
    struct View {
        float yaw, pitch, responsiveness, distance, height;
    };
    // Indexed by mode. Rows 0 and 5 only fill the gaps, as those modes have their own cases.
    static const View kViews[10] = {
        {},
        {0.0f, 0.0f, 1.0f, 3.5f, 1.5f},
        {0.0f, 0.0f, 2.0f, 7.0f, 1.8f},
        {0.0f, 0.0f, 1.0f, 12.0f, 2.0f},
        {kPi / 4.0f, kPi / 20.0f, 2.0f, 8.0f, 2.0f},
        {},
        {-kPi / 4.0f, kPi / 20.0f, 2.0f, 8.0f, 2.0f},
        {-0.7f * kPi, 0.08f * kPi, 2.0f, 8.0f, 2.0f},
        {-kPi, kPi / 20.0f, 2.0f, 8.0f, 1.5f},
        {0.7f * kPi, 0.08f * kPi, 2.0f, 8.0f, 2.0f},
    };
    switch (mode) {
    case 0:
        m_fYawOffset += 0.09424778f;
        break;
    case 5:
        m_fYawOffset = 0.0f;
        // The floor comes before the step, so a start at pi/10 gives 0.21 pi, and each repeated
        // call adds another pi/100.
        if (m_fPitchOffset <= kPi / 5.0f) {
            m_fPitchOffset = kPi / 5.0f;
        }
        m_fPitchOffset += kPi / 100.0f;
        m_fResponsiveness = 1.0f;
        m_fDistance = 12.0f;
        m_fHeight = 2.0f;
        break;
    case 10:
        m_fPitchOffset -= kPi / 100.0f;
        break;
    case 11:
        m_fPitchOffset += kPi / 100.0f;
        break;
    case 12:
        m_fYawOffset -= 3.0f * kPi / 100.0f;
        break;
    default:
        if (mode >= 1 && mode <= 9) {
            const View& view = kViews[mode];
            m_fYawOffset = view.yaw;
            m_fPitchOffset = view.pitch;
            m_fResponsiveness = view.responsiveness;
            m_fDistance = view.distance;
            m_fHeight = view.height;
        }
        break;
    }
    if (mode >= 0 && mode <= 12) {
        // m_bTooClose keeps its state, so the blend grows again from 0 if the camera is still held
        // close.
        m_fCloseUpBlend = 0.0f;
    }
    logDebug("Camera Mode %d\n", mode);
}

void CCamera::SetOrbitPitch(float pitch) {
    m_fOrbitPitch = pitch;
    if (m_fOrbitPitch < m_fOrbitPitchLower) {
        m_fOrbitPitch = m_fOrbitPitchLower;
    } else if (m_fOrbitPitch > m_fOrbitPitchUpper) {
        m_fOrbitPitch = m_fOrbitPitchUpper;
    }
}

// The stored pitch is not clamped again here; new limits take hold at the next SetOrbitPitch.
void CCamera::SetOrbitPitchLimits(float lower, float upper) {
    m_fOrbitPitchLower = lower;
    m_fOrbitPitchUpper = upper;
}

bool CCamera::HitsTerrain(const D3DXVECTOR3& from, const D3DXVECTOR3& to) {
    // Without a collision object no ray is blocked, so the probes see open space.
    return m_pCollision != nullptr && m_pCollision->TestLine(from, to);
}

// frameFactor scales just the bob phase and the close-up blend; the other easing moves a fixed
// share per call, so its speed follows the call rate.
D3DXVECTOR3* CCamera::Update(D3DXVECTOR3* eye, CameraSubject& player, float frameFactor) {
    m_vTarget = player.GetPosition();
    m_vPivot = m_vTarget;
    const float bobAngle = 0.2f * m_fBobPhase;
    // Uses the heading of the previous call, since m_fHeading is refreshed further down.
    const float turn = m_fHeading + m_fYawSpeed;
    m_vTarget.x += std::sin(turn);
    m_vTarget.z += std::cos(turn) + 0.05f * std::sin(bobAngle);
    m_vTarget.y += 1.8f * player.GetSizeFactor() + 0.1f * std::fabs(std::cos(bobAngle));

    m_fHeading = player.GetHeading();
    // Keeps a zero or tiny divisor from blowing up the phase; the bob then holds still.
    if (player.GetBobDivisor() > 0.1f) {
        m_fBobPhase += frameFactor / player.GetBobDivisor();
    }
    m_fPreviousYaw = m_fCurrentYaw;
    m_fPreviousPitch = m_fCurrentPitch;
    m_fPreviousAvoidYaw = m_fAvoidYaw;
    m_fPreviousAvoidPitch = m_fAvoidPitch;

    // The shorter way round: both yaws move by a full turn so the smoothing does not spin.
    float yawDifference = m_fHeading + m_fYawSpeed + m_fYawOffset - m_fCurrentYaw;
    // With 3.0 wanted and -3.0 current, the difference 6.0 becomes about -0.28 once the current
    // yaw is 3.28. The previous yaw must shift too, or the average taken for the eye would be half
    // a turn off.
    if (yawDifference > kPi) {
        m_fCurrentYaw += kTwoPi;
        m_fPreviousYaw += kTwoPi;
        yawDifference = m_fHeading + m_fYawSpeed + m_fYawOffset - m_fCurrentYaw;
    } else if (yawDifference < -kPi) {
        m_fCurrentYaw -= kTwoPi;
        m_fPreviousYaw -= kTwoPi;
        yawDifference = m_fHeading + m_fYawSpeed + m_fYawOffset - m_fCurrentYaw;
    }
    UpdateSmoothing(yawDifference);
    DecaySpeeds();

    const float headRoom = FindHeadRoom();
    m_fAvoidYaw = 0.0f;
    m_fAvoidPitch = 0.0f;
    // Takes off the 0.6 that FindHeadRoom added on top, then closes 8% of the gap.
    m_fSmoothedHeight += (headRoom - 0.6f - m_fSmoothedHeight) * 0.08f;
    m_vPivot.y += m_fSmoothedHeight;
    const int hits = ProbeCollisions();
    // Damps jitter: once the probes stop hitting, the push fades by a fifth per call, as 0.1,
    // 0.08, 0.064.
    m_fAvoidYaw = 0.2f * m_fAvoidYaw + 0.8f * m_fPreviousAvoidYaw;
    m_fAvoidPitch = 0.2f * m_fAvoidPitch + 0.8f * m_fPreviousAvoidPitch;
    UpdateCloseUp(hits, frameFactor);

    m_fCurrentYaw += m_fAvoidYaw;
    m_fCurrentPitch += m_fAvoidPitch;
    if (std::fabs(m_fCurrentYaw) > 6.283184f) {
        m_fCurrentYaw = m_fPreviousYaw;
    }
    if (std::fabs(player.GetHeading()) > 6.283184f) {
        player.SetHeading(0.0f);
    }
    // The upper limit lies just below a quarter turn, so the view cannot tip over the top.
    m_fCurrentPitch = std::fmin(std::fmax(m_fCurrentPitch, kPitchLower), kPitchUpper);

    const float yaw = (m_fCurrentYaw + m_fPreviousYaw) / 2.0f;
    const float pitch = (m_fCurrentPitch + m_fPreviousPitch) / 2.0f;
    // The probes reach the full distance but the eye stops at 0.8 of it, which leaves a margin
    // before the terrain.
    const D3DXVECTOR3 orbit = m_vPivot + direction(yaw, pitch) * (0.8f * m_fCurrentDistance);
    m_vEye = orbit + (m_vTarget - orbit) * m_fCloseUpBlend;
    *eye = m_vEye;
    // A camera that ran away starts afresh from the next frame.
    if (eye->x > 1e6f || eye->z < -1e7f) {
        Reset();
    }
    return eye;
}

// Turning also lifts the pitch and draws the camera in: a difference of 1 adds 0.01 to the pitch
// and takes 0.1 off the distance before both ease.
void CCamera::UpdateSmoothing(float yawDifference) {
    const float turn = std::fabs(yawDifference);
    m_fSmoothedHeight += (m_fHeight - m_fSmoothedHeight) * 0.05f;
    m_fCurrentYaw += yawDifference * m_fResponsiveness * 0.15f;
    const float pitch = m_fCurrentPitch + 0.01f * turn;
    m_fCurrentPitch = pitch + (m_fPitchOffset + m_fPitchSpeed - pitch) * 0.05f * m_fResponsiveness;
    const float distance = m_fCurrentDistance - 0.1f * turn;
    m_fCurrentDistance = distance + (m_fDistance + m_fDistanceSpeed - distance) * m_fResponsiveness * 0.05f;
    m_fResponsiveness += (1.0f - m_fResponsiveness) * 0.01f;
}

void CCamera::DecaySpeeds() {
    m_fDistanceSpeed = decayTowardsZero(m_fDistanceSpeed, 0.05f, 0.1f);
    // At full blend the threshold is 0.03 and both steps 0.01, so speeds fade more slowly but the
    // threshold stays above the step.
    const float threshold = 0.1f - 0.07f * m_fCloseUpBlend;
    m_fYawSpeed = decayTowardsZero(m_fYawSpeed, 0.07f - 0.06f * m_fCloseUpBlend, threshold);
    m_fPitchSpeed = decayTowardsZero(m_fPitchSpeed, 0.03f - 0.02f * m_fCloseUpBlend, threshold);
}

// The highest free point above the pivot, between 1.3 and the wanted height, by halving the step.
float CCamera::FindHeadRoom() {
    // For a smoothed height of 2.0 the search starts at 1.95 with a step of 0.39, ending near 2.72
    // if all is free and 1.18 if all is blocked. When top is 1.3 or less the loop is skipped and
    // the midpoint returned.
    const float top = m_fSmoothedHeight + 0.6f;
    const float half = (top - 1.3f) * 0.5f;
    float offset = top - half;
    for (float step = half * 0.6f; step > 0.005f; step *= 0.5f) {
        if (HitsTerrain(raised(m_vPivot, offset), raised(m_vPivot, 1.3f))) {
            offset -= step;
        } else {
            offset += step;
        }
    }
    return offset;
}

// Rays from near the pivot to the orbit in 14 directions around the view; each hit turns the view away
// from the face and pulls the camera in a little. Returns the number of hits.
int CCamera::ProbeCollisions() {
    int hits = 0;
    // Narrows the far spread as distance grows: a ray starts about 0.5 r beside the view line and
    // ends about 2 r beside it, at whatever distance.
    float k = 1.0f / (m_fCurrentDistance * 0.5f);
    for (int i = 0; i < 14; ++i) {
        const float angle = static_cast<float>(i) * 0.4712389f - 21.0f * kPi;
        const float sa = std::sin(angle);
        const float ca = std::cos(angle);
        // A blocked ray is retried closer to the view line until one is clear. Later rays start
        // from the view as already turned.
        for (float r = 0.8f; r > 0.1f; r -= 0.05f) {
            const float yaw = m_fCurrentYaw + m_fAvoidYaw;
            const float pitch = m_fCurrentPitch + m_fAvoidPitch;
            const D3DXVECTOR3 start = m_vPivot + direction(yaw + sa * r, pitch + ca * r) * 0.5f;
            const D3DXVECTOR3 end =
                m_vPivot + direction(yaw + k * sa * r, pitch + k * ca * r) * m_fCurrentDistance;
            if (!HitsTerrain(start, end)) {
                break;
            }
            ++hits;
            // Hits nearer the centre push harder, and hits on opposite sides cancel out. At
            // distance 10, sa 1 and r 0.8 the push is 0.01.
            m_fAvoidYaw -= sa / r * k * 0.04f;
            m_fAvoidPitch -= ca / r * k * 0.04f;
            m_fCurrentDistance *= 0.9995f;
            k = 1.0f / (m_fCurrentDistance * 0.5f);
        }
    }
    return hits;
}

void CCamera::UpdateCloseUp(int hits, float frameFactor) {
    // The gap between the entry and exit limits stops flicker: at distance 4 with 50 hits the flag
    // stays as it was.
    if (m_fCurrentDistance < 2.5f || hits > 90) {
        m_fCurrentDistance = 2.5f;
        m_bTooClose = 1;
    }
    if (m_fCurrentDistance > 5.0f && hits < 20) {
        m_bTooClose = 0;
    }
    if (m_bTooClose) {
        m_fCloseUpBlend = std::fmin(m_fCloseUpBlend + frameFactor * 0.05f, 1.0f);
    } else {
        m_fCloseUpBlend = std::fmax(m_fCloseUpBlend - frameFactor * 0.05f, 0.0f);
    }
}
