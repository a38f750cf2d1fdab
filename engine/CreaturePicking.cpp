/*
 * Finds what lies under a screen point in two passes over hook-supplied candidates. pickCreature
 * asks a hook for index 0, 1, 2 and so on until it returns false, and testPickCandidate projects
 * each box and keeps the nearest hit through the shared best distance and object pointer. A thing
 * is considered only when no creature was hit, however near it lies.
 */
#include "engine/CreaturePicking.h"

#include "engine/D3DWrapper.h"
#include "engine/Frustum.h"
#include "engine/Log.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

PickHooks g_PickHooks;

// The starting best distance: 1e37 as the float with these bits.
const float kFarAway = std::bit_cast<float>(uint32_t{0x7CF0BDC2});
constexpr float kPointBox = 0.1f;
constexpr float kCandidateRadius = 1.0f;

} // namespace

bool pickScreenPoint(const D3DXVECTOR3& p, D3DXVECTOR3* out) {
    const D3DXMATRIX* projection = static_cast<const D3DXMATRIX*>(&g_D3DWrapper.m_matProj);
    const D3DXMATRIX* view = static_cast<const D3DXMATRIX*>(&g_D3DWrapper.m_matView);
    D3DXMATRIX world;
    // The points are already in world space, so the world matrix is the identity.
    D3DXMatrixIdentity(&world);
    D3DXVec3Project(out, &p, &g_D3DWrapper.viewport, projection, view, &world);
    return std::isfinite(out->x) && std::isfinite(out->y);
}

void setPickHooks(const PickHooks& hooks) {
    g_PickHooks = hooks;
}

void pickCandidateBox(const PickCandidate& c, int kind, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) {
    D3DXVECTOR3 a = c.vMin;
    D3DXVECTOR3 b = c.vMax;
    if (kind == kPickCreature) {
        // The box turns about the object's own origin, so this comes before the position is added.
        // A turn can swap the corners (a half turn takes x = -1 to 1); the ordering at the end
        // undoes that.
        D3DXMATRIX turn;
        D3DXMatrixRotationY(&turn, c.fHeading);
        D3DXVec3TransformCoord(&a, &c.vMin, &turn);
        D3DXVec3TransformCoord(&b, &c.vMax, &turn);
    } else if (!c.bHasBox) {
        logDebug("---------------------m_pMarker is NULL!!!!!!!!!!!!!!!!!");
        a = D3DXVECTOR3(-kPointBox, -kPointBox, -kPointBox);
        b = D3DXVECTOR3(kPointBox, kPointBox, kPointBox);
    }
    a += c.vPosition;
    b += c.vPosition;
    *minimum = D3DXVECTOR3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    *maximum = D3DXVECTOR3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

bool testPickCandidate(const PickCandidate& c, void** picked, float* best, const D3DXVECTOR3& eye, int x,
                       int y, int kind) {
    const D3DVIEWPORT8& viewport = g_D3DWrapper.viewport;
    if (viewport.Width == 0 || viewport.Height == 0) {
        return false;
    }
    D3DXVECTOR3 minimum, maximum;
    pickCandidateBox(c, kind, &minimum, &maximum);
    D3DXVECTOR3 at;
    const float width = static_cast<float>(g_D3DWrapper.m_DisplayMode.Width);
    const float height = static_cast<float>(g_D3DWrapper.m_DisplayMode.Height);
    // The candidate's own position must fall on the screen, even if part of its box is visible.
    if (!pickScreenPoint(c.vPosition, &at) || at.x < 0.0f || at.x > width || at.y < 0.0f || at.y > height) {
        return false;
    }
    // Starts inverted, so the first projected corner replaces all four edges.
    float left = kFarAway, right = -kFarAway, top = kFarAway, bottom = -kFarAway;
    for (int corner = 0; corner < 8; ++corner) {
        const D3DXVECTOR3 p((corner & 1) != 0 ? maximum.x : minimum.x,
                            (corner & 2) != 0 ? maximum.y : minimum.y,
                            (corner & 4) != 0 ? maximum.z : minimum.z);
        D3DXVECTOR3 s;
        // One corner without a finite projection rejects the candidate, since the rectangle would
        // mean nothing.
        if (!pickScreenPoint(p, &s)) {
            return false;
        }
        left = std::min(left, s.x);
        right = std::max(right, s.x);
        top = std::min(top, s.y);
        bottom = std::max(bottom, s.y);
    }
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);
    if (px < left || px > right || py < top || py > bottom) {
        return false;
    }
    const float dx = c.vPosition.x - eye.x;
    const float dz = c.vPosition.z - eye.z;
    // Squared distance orders the hits as the true one would, without a square root. Height is
    // left out.
    const float distance = dx * dx + dz * dz;
    // At equal distance the earlier candidate stays.
    if (distance >= *best) {
        return false;
    }
    *best = distance;
    *picked = c.pObject;
    return true;
}

bool pickCreature(const D3DXVECTOR3& eye, int x, int y, void** object, bool* isThing) {
    *object = nullptr;
    *isThing = false;
    float best = kFarAway;
    // One candidate serves both loops, so a field that a hook leaves unset keeps the previous
    // candidate's value.
    PickCandidate candidate;
    bool alive = false;
    // A missing hook ends the loop at once, as an empty list would.
    for (int i = 0; g_PickHooks.creature != nullptr && g_PickHooks.creature(i, &candidate, &alive); ++i) {
        const D3DXVECTOR3& p = candidate.vPosition;
        // A sphere distance of 0 excludes the creature before the costlier box projection.
        if (alive && g_Frustum.SphereDistance(p.x, p.y, p.z, kCandidateRadius) != 0.0f) {
            testPickCandidate(candidate, object, &best, eye, x, y, kPickCreature);
        }
    }
    if (*object == nullptr) {
        // With no creature hit, best still holds its starting value, so the things compete only
        // among themselves.
        for (int i = 0; g_PickHooks.thing != nullptr && g_PickHooks.thing(i, &candidate); ++i) {
            testPickCandidate(candidate, object, &best, eye, x, y, kPickThing);
        }
        *isThing = *object != nullptr;
    }
    return *object != nullptr;
}
