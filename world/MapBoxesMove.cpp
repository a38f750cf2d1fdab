// CMapBoxes::MoveObject: collide and slide. The body is lifted onto floors it walks into, refused at
// steps too high, pushed out of walls along their horizontal normals in three slices (so that it
// slides along them), killed under lethal surfaces, and its water state follows the water faces of the
// box under the target. Only the box under the target is searched.

#include "world/DangerousGround.h"
#include "world/MapBoxes.h"
#include "world/MapVectors.h"
#include "world/MovingBody.h"

#include <cmath>

namespace {

constexpr float kMoveTolerance = -0.0001f;
// The wall slices above the feet: 0.4 + 0.3 k^2 for k = 0, 1, 2.
constexpr float kSliceHeights[3] = {0.4f, 0.7f, 1.6f};
constexpr double kPenetrationFactor = 1.05;
constexpr double kSmallestPush = 0.01;
constexpr float kLethalHealth = -100.0f;

// Height of a floor-like face (its ny stored as the reciprocal) at (x, z).
float planeY(const CollisionFace& face, float x, float z) {
    return -(face.nx * x + face.nz * z + face.d) * face.ny;
}

EMFVec3 floorNormal(const CollisionFace& face) {
    return {face.nx, 1.0f / face.ny, face.nz};
}

bool hasWalls(const CollisionBox& box) {
    return box.endWallZ > 0;
}

// Whether the slice at height y cuts the face: not all corners strictly above it, not all strictly below.
bool sliceCuts(const CollisionFace& face, float y) {
    const bool above = face.p0->y > y && face.p1->y > y && face.p2->y > y;
    const bool below = face.p0->y < y && face.p1->y < y && face.p2->y < y;
    return !above && !below;
}

// The coordinate (along the wall, picked by along) where the wall's edge that crosses height y does:
// corner 0 to corner 1, or to corner 2 when corner 1 lies strictly on corner 0's side of y. False for
// an edge without rise.
template <typename Along> bool edgeCrossing(const CollisionFace& face, float y, Along along, float& at) {
    const EMFVec3& c0 = *face.p0;
    const bool sameSide = c0.y <= y ? face.p1->y < y : face.p1->y > y;
    const EMFVec3& end = sameSide ? *face.p2 : *face.p1;
    const float rise = end.y - c0.y;
    if (rise == 0.0f) {
        return false;
    }
    at = along(c0) - (along(end) - along(c0)) / rise * (c0.y - y);
    return true;
}

// The chord of the circle of radius r around (cu, cw) on the line u = -m w - k (u, w the two
// horizontal coordinates): false without a crossing, else its ends w1 > w2.
bool chord(double m, double k, double cu, double cw, double r, double& w1, double& w2) {
    const double a = m * m + 1.0;
    const double wOff = k + cu;
    const double b = 2.0 * (m * wOff - cw);
    const double c = wOff * wOff + cw * cw - r * r;
    const double disc = b * b - 4.0 * a * c;
    if (!(disc > 0.0)) {
        return false;
    }
    const double root = std::sqrt(disc);
    w1 = (root - b) / (2.0 * a);
    w2 = (-b - root) / (2.0 * a);
    return true;
}

// Signed distance of (cu, cw) from the line u = -m w - k, along its normal (1, m) / L.
double signedDistance(double m, double k, double cu, double cw) {
    return (cu + m * cw + k) / std::sqrt(m * m + 1.0);
}

// The push along the line's normal (1, m) / L that moves the circle's centre (cu, cw) out to radius r
// (and 5 percent of the overlap more) on the side of the line where the step started: its two
// components. A centre that the step carried across the line goes back to the start's side; a start on
// the line leaves the side to the centre.
void pushOut(double m, double k, double cu, double cw, double startSide, double r, double& pushU,
             double& pushW) {
    const double length = std::sqrt(m * m + 1.0);
    const double side = signedDistance(m, k, cu, cw);
    const bool positive = startSide != 0.0 ? startSide > 0.0 : side >= 0.0;
    const double penetration = (positive ? r - side : -(r + side)) * kPenetrationFactor;
    pushU = penetration / length;
    pushW = penetration * m / length;
}

} // namespace

int32_t CMapBoxes::MoveObject(MovingBody& body, const EMFVec3& pos, const EMFVec3& delta, EMFVec3& outDelta,
                              const float dims[2]) {
    if (!finite(pos) || !finite(delta) || !std::isfinite(dims[0]) || !std::isfinite(dims[1])) {
        outDelta = {0.0f, 0.0f, 0.0f};
        return 1;
    }
    body.m_pGroundFace = nullptr;
    body.m_bOnGround = 0;
    Move move{body, pos, outDelta, dims[0], dims[1], length(delta)};
    move.point = add(pos, delta);
    outDelta = delta;
    if (const int result = TakeBox(move); result != kGoOn) {
        return result;
    }
    // Over a box without water the body is out of the water, wherever it swam before.
    if (!(move.box->flags & BOX_WATER)) {
        body.m_cWaterState = 0;
        body.m_pWaterFace = nullptr;
    }
    const CollisionFace* water = body.m_pWaterFace.Get();
    if (body.m_cWaterState > 0 && water && (water->flags & FACE_HAZARD_MASK)) {
        ApplyDangerousFace(body, *water);
    }
    if (body.m_cWaterState == 3) {
        body.SetHealth(body.Health() - (body.HealthRegenRate() * 0.05f + 0.1f));
    }
    for (bool secondPass : {false, true}) {
        if (const int result = MoveFloors(move, secondPass); result != kGoOn) {
            return result;
        }
        if (!hasWalls(*move.box) && !(move.box->flags & (BOX_WATER | BOX_LETHAL))) {
            return 0;
        }
        PushFromWalls(move);
        bool pushed = false;
        if (const int result = ApplyPushes(move, pushed); result != kGoOn) {
            return result;
        }
        if (!pushed) {
            break;
        }
    }
    // Lethal faces are measured from the feet at the target.
    move.point = add(pos, outDelta);
    if (const int result = MoveLethal(move); result != kGoOn) {
        return result;
    }
    MoveWater(move);
    return 0;
}

int CMapBoxes::TakeBox(Move& move) {
    const int index = BoxOver(move.point);
    if (index < 0) {
        move.outDelta = {0.0f, 0.0f, 0.0f};
        return 1;
    }
    move.box = Box(index);
    return move.box ? kGoOn : 1;
}

int CMapBoxes::MoveFloors(Move& move, bool secondPass) {
    MovingBody& body = move.body;
    const CollisionFace* ground = secondPass ? body.m_pGroundFace.Get() : nullptr;
    if (!ground) {
        return ScanFloors(move);
    }
    if (!Inside(*ground, move.point, kMoveTolerance)) {
        body.m_pGroundFace = nullptr;
        return ScanFloors(move);
    }
    float dy = planeY(*ground, move.point.x, move.point.z) - move.point.y;
    if (dy > 0.0f && dy < move.stepHeight) {
        body.m_bOnGround = 1;
        if (ground->flags & FACE_HAZARD_MASK) {
            ApplyDangerousFace(body, *ground);
        } else {
            dangerousGroundText(0, body);
        }
    } else {
        dy = 0.0f;
    }
    if (hasWalls(*move.box)) {
        body.m_pGroundFace = nullptr;
        return ScanFloors(move);
    }
    move.outDelta.y = move.point.y + dy - move.pos.y;
    move.point.y += dy;
    return kGoOn;
}

int CMapBoxes::ScanFloors(Move& move) {
    const CollisionBox& box = *move.box;
    MovingBody& body = move.body;
    const float h = move.stepHeight;
    for (uint32_t i = box.endWallZ; i < box.endFloor; ++i) {
        const CollisionFace& floor = *box.Sorted()[i];
        if (HasShortEdge(floor)) {
            continue;
        }
        const float dy = planeY(floor, move.point.x, move.point.z) - move.point.y;
        if (!(dy > 0.0f) || !Inside(floor, move.point, kMoveTolerance)) {
            continue;
        }
        if (dy < h) {
            move.outDelta.y += dy;
            move.point.y += dy;
            body.m_pGroundFace = &floor;
            body.m_vGroundNormal = floorNormal(floor);
            body.m_bOnGround = 1;
            ApplyDangerousFace(body, floor);
            if (!hasWalls(box) && box.flags == 0) {
                return 0;
            }
        } else if (dy < 2.0f * h) {
            move.outDelta = {0.0f, 0.0f, 0.0f};
            body.m_bOnGround = 1;
            ApplyDangerousFace(body, floor);
            return 1;
        }
    }
    return kGoOn;
}

void CMapBoxes::PushFromWalls(Move& move) {
    const CollisionBox& box = *move.box;
    move.maxX = move.minX = move.maxZ = move.minZ = 0.0;
    for (uint32_t i = 0; i < box.endWallX; ++i) {
        const CollisionFace& wall = *box.Sorted()[i];
        if (HasShortEdge(wall)) {
            continue;
        }
        for (float slice : kSliceHeights) {
            PushFromWallX(move, wall, move.pos.y + slice);
        }
    }
    for (uint32_t i = box.endWallX; i < box.endWallZ; ++i) {
        for (float slice : kSliceHeights) {
            PushFromWallZ(move, *box.Sorted()[i], move.pos.y + slice);
        }
    }
}

// A wall along x in the slice at height y is the line x = -m z - k with m = nz / nx and
// k = (ny y + d) / nx.
void CMapBoxes::PushFromWallX(Move& move, const CollisionFace& wall, float y) {
    if (!sliceCuts(wall, y)) {
        return;
    }
    const float ix = wall.nx;
    const float m = wall.nz * ix;
    const float k = ix * (wall.ny * y + wall.d);
    double z1, z2;
    if (!chord(m, k, move.point.x, move.point.z, move.radius, z1, z2)) {
        return;
    }
    float crossing = 0.0f;
    const bool touched = Inside(wall, {0.0f, y, static_cast<float>(z1)}, kMoveTolerance) ||
                         Inside(wall, {0.0f, y, static_cast<float>(z2)}, kMoveTolerance) ||
                         (edgeCrossing(
                              wall, y, [](const EMFVec3& p) { return p.z; }, crossing) &&
                          crossing > z2 && crossing < z1);
    if (!touched) {
        return;
    }
    double pushX, pushZ;
    pushOut(m, k, move.point.x, move.point.z, signedDistance(m, k, move.pos.x, move.pos.z), move.radius,
            pushX, pushZ);
    MergePush(pushX, move.maxX, move.minX);
    MergePush(pushZ, move.maxZ, move.minZ);
}

// A wall along z: the line z = -m x - k with m = nx / nz and k = (ny y + d) / nz.
void CMapBoxes::PushFromWallZ(Move& move, const CollisionFace& wall, float y) {
    if (!sliceCuts(wall, y)) {
        return;
    }
    const float iz = wall.nz;
    const float m = wall.nx * iz;
    const float k = iz * (wall.ny * y + wall.d);
    double x1, x2;
    if (!chord(m, k, move.point.z, move.point.x, move.radius, x1, x2)) {
        return;
    }
    float crossing = 0.0f;
    const bool touched = Inside(wall, {static_cast<float>(x1), y, 0.0f}, kMoveTolerance) ||
                         Inside(wall, {static_cast<float>(x2), y, 0.0f}, kMoveTolerance) ||
                         (edgeCrossing(
                              wall, y, [](const EMFVec3& p) { return p.x; }, crossing) &&
                          crossing > x2 && crossing < x1);
    if (!touched) {
        return;
    }
    double pushZ, pushX;
    pushOut(m, k, move.point.z, move.point.x, signedDistance(m, k, move.pos.z, move.pos.x), move.radius,
            pushZ, pushX);
    MergePush(pushX, move.maxX, move.minX);
    MergePush(pushZ, move.maxZ, move.minZ);
}

void CMapBoxes::MergePush(double push, double& maximum, double& minimum) {
    if (push > maximum) {
        maximum = push;
    } else if (push < minimum) {
        minimum = push;
    }
}

int CMapBoxes::ApplyPushes(Move& move, bool& pushed) {
    for (double* push : {&move.maxX, &move.minX, &move.maxZ, &move.minZ}) {
        if (std::fabs(*push) < kSmallestPush) {
            *push = 0.0;
        }
    }
    if (move.maxX != 0.0 && move.minX != 0.0 && move.maxZ != 0.0 && move.minZ != 0.0) {
        move.body.m_bOnGround = 1;
        move.outDelta = {0.0f, 0.0f, 0.0f};
        return 1;
    }
    pushed = move.maxX != 0.0 || move.minX != 0.0 || move.maxZ != 0.0 || move.minZ != 0.0;
    if (!pushed) {
        return kGoOn;
    }
    // Pushes from both sides of an axis cancel.
    if ((move.maxX != 0.0) != (move.minX != 0.0)) {
        move.outDelta.x += static_cast<float>(move.maxX + move.minX);
    }
    if ((move.maxZ != 0.0) != (move.minZ != 0.0)) {
        move.outDelta.z += static_cast<float>(move.maxZ + move.minZ);
    }
    const float stepLength = length(move.outDelta);
    if (stepLength > move.limit) {
        move.outDelta = scale(move.outDelta, move.limit / stepLength);
    }
    move.point = add(move.pos, move.outDelta);
    return TakeBox(move);
}

int CMapBoxes::MoveLethal(Move& move) {
    const CollisionBox& box = *move.box;
    MovingBody& body = move.body;
    const float h = move.stepHeight;
    for (uint32_t i = box.endFloor; i < box.endLethal; ++i) {
        const CollisionFace& face = *box.Sorted()[i];
        const float dy = planeY(face, move.point.x, move.point.z) - move.point.y;
        if (!(dy > 0.0f) || dy >= 2.0f * h || !Inside(face, move.point, kMoveTolerance)) {
            continue;
        }
        move.point = move.pos;
        move.outDelta = {0.0f, 0.0f, 0.0f};
        body.m_vGroundNormal = {0.0f, 1.0f, 0.0f};
        body.m_bOnGround = 1;
        body.SetHealth(kLethalHealth);
        if (dy >= h) {
            return 1;
        }
        if (face.flags & FACE_HEAT_MASK) {
            setDangerousFaceFX(body);
        }
    }
    return kGoOn;
}

void CMapBoxes::MoveWater(Move& move) {
    const CollisionBox& box = *move.box;
    MovingBody& body = move.body;
    const float h = move.stepHeight;
    if (body.m_cWaterState == 1) {
        body.m_cWaterState = 0;
        body.m_pWaterFace = nullptr;
    } else if (body.m_cWaterState == 2) {
        body.m_cWaterState = 3;
    }
    // The water surface is measured from the feet before the step.
    for (uint32_t i = box.endTraceOnly; i < box.total; ++i) {
        const CollisionFace& face = *box.Sorted()[i];
        const float dy = planeY(face, move.point.x, move.point.z) - move.pos.y;
        if (!(dy > 0.0f) || dy >= 2.0f * h || !Inside(face, move.point, kMoveTolerance)) {
            continue;
        }
        body.m_cWaterState = dy < h ? 1 : 2;
        body.m_pWaterFace = &face;
    }
}
