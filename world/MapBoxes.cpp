/*
 * Answers collision questions against a grid of boxes laid over the map in x and z: line tests,
 * ground probes, random points and timed sweeps. A query finds its box through getBoxNumber, which
 * can load the segment under a position, then tests faces with PlaneOf; longer queries step from
 * box to box with Walk. The faces of a box are sorted into runs (walls, floors, lethal,
 * trace-only, water), and the end indices of these runs decide which faces a query sees. TestLine
 * and HitFaceInBox leave their result in members, which the next hit overwrites.
 */
#include "world/MapBoxes.h"

#include "emf_tools/EMFTools.h"
#include "engine/Log.h"
#include "platform/sys/CrtRand.h"
#include "world/GameMap.h"
#include "world/MapVectors.h"
#include "world/StackedFloors.h"

#include <algorithm>
#include <cmath>

namespace {

// A point farther than this from the last on-demand load on any axis is reported.
constexpr float kFarLoad = 200.0f;
constexpr float kSkipEdge = 0.1f;
constexpr float kWallXTolerance = -0.01f;
constexpr float kTolerance = -0.0001f;
constexpr float kRayDepth = 500.0f;
constexpr float kDropHeight = 500.0f;
constexpr float kFlatFloor = 0.866f;
constexpr float kSteepWall = 0.05f;
// A sweep gives up after this long without a hit.
constexpr double kLongestSweep = 1000.0;

int gameRand(const RandomSource& random) {
    return random ? random() : crtRand();
}

// The two coordinates of the plane a face of this kind is tested in.
void project(uint32_t kind, const EMFVec3& p, float& u, float& w) {
    if (kind == FACE_KIND_WALL_X) {
        u = p.y;
        w = p.z;
    } else if (kind == FACE_KIND_WALL_Z) {
        u = p.x;
        w = p.y;
    } else {
        u = p.x;
        w = p.z;
    }
}

// The ground code of the nearest face: walls 1; floors 1, lethal 2, water 4 with their hazard levels
// (heat, gas, radiation; a later match replaces an earlier one).
int32_t groundCode(const CollisionFace& face) {
    const uint32_t kind = face.Kind();
    if (kind == FACE_KIND_WALL_X || kind == FACE_KIND_WALL_Z) {
        return GROUND_SOLID;
    }
    const int32_t base =
        kind == FACE_KIND_LETHAL ? GROUND_LETHAL : (kind == FACE_KIND_WATER ? GROUND_WATER : 1);
    int32_t code = base;
    if (face.flags & FACE_HEAT_MASK) {
        code = kind == FACE_KIND_FLOOR ? (GROUND_HEAT | GROUND_SOLID) : GROUND_HEAT;
    }
    if (face.flags & FACE_GAS_MASK) {
        code = GROUND_GAS | base;
    }
    if (face.flags & FACE_RADIATION_MASK) {
        code = GROUND_RADIATION | base;
    }
    return code;
}

} // namespace

// W and H must be set first, as the map's OnOpen does. Entries start null and are filled as
// segments load.
bool CMapBoxes::Alloc() {
    count = W * H;
    m_Boxes.assign(static_cast<size_t>(std::max(count, 0)), nullptr);
    return true;
}

void CMapBoxes::Free() {
    m_Boxes = {};
    count = 0;
    // The current box and face refer to the table being dropped, so they are reset with it.
    m_iCurrentBox = -1;
    m_pCurrentFace = nullptr;
}

void CMapBoxes::ClassifyBox(int index) {
    CollisionBox* box = Box(index);
    if (!box) {
        return;
    }
    // The flags are rebuilt from zero, so a box can be classified again after its faces change.
    box->flags = 0;
    if (HasStackedFloors(*box)) {
        box->flags |= BOX_STACKED;
    }
    const std::vector<CollisionFace*>& faces = box->Sorted();
    // Walls and plain floors come before endFloor and are not looked at for these two flags.
    for (uint32_t i = box->endFloor; i < box->total; ++i) {
        if (faces[i]->flags & FACE_FLAG_WATER) {
            box->flags |= BOX_WATER;
        }
        if (faces[i]->flags & FACE_FLAG_LETHAL) {
            box->flags |= BOX_LETHAL;
        }
    }
}

bool CMapBoxes::HasStackedFloors(const CollisionBox& box) {
    const std::vector<CollisionFace*>& faces = box.Sorted();
    const uint32_t first = box.endWallZ;
    // The work arrays are kept from box to box.
    thread_local StackedFloors stacked;
    return stacked.Any(faces.data() + first, box.endFloor - first);
}

// The row-major index of the box at a position, loading its segment when the entry is null. With
// boxes 25 wide and W 20, x 60 and z 130 fall in column 2, row 5, index 102. The index is returned
// even when the load fails, so callers must still check the box itself.
int CMapBoxes::getBoxNumber(const EMFVec3& pos) {
    if (!HasTable()) {
        return -1;
    }
    const int index = emfClampedCell(pos.x * invBoxSize, W) + emfClampedCell(pos.z * invBoxSize, H) * W;
    if (m_Boxes[index] || !g_pGameMap) {
        return index;
    }
    const int segment = g_pGameMap->SegmentIndexAt(pos);
    // A segment that failed to load is tried again only after the next streaming pass.
    if (segment == m_iFailedSegment && g_pGameMap->m_nStreamPasses == m_iFailedPass) {
        return index;
    }
    if (std::fabs(m_vLastLoad.x - pos.x) > kFarLoad || std::fabs(m_vLastLoad.y - pos.y) > kFarLoad ||
        std::fabs(m_vLastLoad.z - pos.z) > kFarLoad) {
        logDebug(
            "\n\n:: warning :: getBoxNumber to big position distance:\n%.3f,%.3f,%.3f  -- %.3f,%.3f,%.3f\n\n",
            m_vLastLoad.x, m_vLastLoad.y, m_vLastLoad.z, pos.x, pos.y, pos.z);
    }
    m_vLastLoad = pos;
    logDebug(
        "\n\n:: info :: loading segment %d for box %d in getBoxNumber for position: %.3f/%.3f/%.3f ...\n\n",
        segment, index, pos.x, pos.y, pos.z);
    if (!g_pGameMap->LoadSegment(segment)) {
        m_iFailedSegment = segment;
        m_iFailedPass = g_pGameMap->m_nStreamPasses;
    }
    return index;
}

int CMapBoxes::BoxOver(const EMFVec3& point) {
    if (!HasTable() || !finite(point)) {
        return -1;
    }
    const float column = point.x * invBoxSize;
    const float row = point.z * invBoxSize;
    // Tested before the lookup so that a point off the map gives -1 instead of the index of some
    // box in the table.
    if (!(column >= 0.0f && column < static_cast<float>(W) && row >= 0.0f && row < static_cast<float>(H))) {
        return -1;
    }
    return getBoxNumber(point);
}

// A face stores the main component of its normal as a reciprocal: x for an X wall, z for a Z wall,
// y for the rest. This turns it back, so a stored ny of 1.25 becomes b = 0.8; code reading nx, ny
// or nz directly has to do the same.
CMapBoxes::Plane CMapBoxes::PlaneOf(const CollisionFace& face) {
    Plane plane{face.nx, face.ny, face.nz, face.d};
    switch (face.Kind()) {
    case FACE_KIND_WALL_X:
        plane.a = 1.0f / face.nx;
        break;
    case FACE_KIND_WALL_Z:
        plane.c = 1.0f / face.nz;
        break;
    default:
        plane.b = 1.0f / face.ny;
        break;
    }
    return plane;
}

float CMapBoxes::Tolerance(const CollisionFace& face) {
    return face.Kind() == FACE_KIND_WALL_X ? kWallXTolerance : kTolerance;
}

// Moves the corners so that x is the origin, then compares the signs of the three cross products;
// multiplying by k01 makes the test work for either winding. For corners (0,0), (4,0), (0,4) the
// point (1,1) gives 4, 8 and 4, so both products are positive; (3,3) gives 12 and -8 and is out.
// The tolerance is negative so that points on an edge or just past it still count.
bool CMapBoxes::Inside(const CollisionFace& face, const EMFVec3& x, float tolerance) {
    float a[3][2];
    float xu, xw;
    project(face.Kind(), x, xu, xw);
    for (int i = 0; i < 3; ++i) {
        project(face.Kind(), face.Corner(i), a[i][0], a[i][1]);
        a[i][0] -= xu;
        a[i][1] -= xw;
    }
    const float k01 = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    const float k12 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const float k20 = a[2][0] * a[0][1] - a[2][1] * a[0][0];
    return k01 * k12 > tolerance && k01 * k20 > tolerance;
}

bool CMapBoxes::HasShortEdge(const CollisionFace& face) {
    for (int i = 0; i < 3; ++i) {
        float u0, w0, u1, w1;
        project(face.Kind(), face.Corner(i), u0, w0);
        project(face.Kind(), face.Corner((i + 1) % 3), u1, w1);
        if (std::sqrt((u1 - u0) * (u1 - u0) + (w1 - w0) * (w1 - w0)) <= kSkipEdge) {
            return true;
        }
    }
    return false;
}

// Searches the walls and floors of m_iCurrentBox, which the caller must set first; lethal,
// trace-only and water faces are left out. The first face that matches in sorted order is taken,
// not the nearest. On a miss the previous hit point and face stay as they were.
int32_t CMapBoxes::HitFaceInBox(EMFVec3 p1, EMFVec3 p2) {
    const CollisionBox* box = Box(m_iCurrentBox);
    if (!box || !finite(p1) || !finite(p2)) {
        return 0;
    }
    const EMFVec3 along = sub(p1, p2);
    for (uint32_t i = 0; i < box->endFloor; ++i) {
        const CollisionFace& face = *box->Sorted()[i];
        const Plane plane = PlaneOf(face);
        const float denom = plane.Dot(along);
        if (denom == 0.0f) {
            continue;
        }
        // s runs from -1 at p1 to 0 at p2, both excluded. From y 10 down to y 0 with a floor at 4,
        // s is (0 - 4) / 10 = -0.4, and p2 - along x s gives y 4.
        const float s = (plane.Dot(p2) + plane.d) / denom;
        // The short-edge test (three square roots) only for the few faces the segment crosses: a face
        // is skipped by either test alike.
        if (!(s > -1.0f && s < 0.0f) || HasShortEdge(face)) {
            continue;
        }
        const EMFVec3 hit = sub(p2, scale(along, s));
        if (Inside(face, hit, Tolerance(face))) {
            m_vHitPoint = hit;
            m_pCurrentFace = &face;
            return 1;
        }
    }
    return 0;
}

// Searches the box under p1, then the one under p2 if it differs; boxes between them are not
// visited. m_iCurrentBox is left on the last box searched.
int32_t CMapBoxes::TestLine(EMFVec3 p1, EMFVec3 p2) {
    if (!finite(p1) || !finite(p2)) {
        return 0;
    }
    const int first = getBoxNumber(p1);
    if (InTable(first)) {
        m_iCurrentBox = first;
        if (HitFaceInBox(p1, p2)) {
            return 1;
        }
    }
    const int second = getBoxNumber(p2);
    if (second == first || !InTable(second)) {
        return 0;
    }
    m_iCurrentBox = second;
    return HitFaceInBox(p1, p2);
}

CMapBoxes::Walk::Walk(const CMapBoxes& boxes, const EMFVec3& from, const EMFVec3& along)
    : grid(boxes), origin(from), velocity(along) {
    // floor rather than a plain cast, so that a small negative coordinate gives cell -1 and not 0.
    column = static_cast<int>(std::floor(static_cast<double>(origin.x) * grid.invBoxSize));
    row = static_cast<int>(std::floor(static_cast<double>(origin.z) * grid.invBoxSize));
}

// Steps into the neighbour whose boundary the path reaches first and sets t to that time; a tie
// moves the column. With boxes 25 wide, x 30 at speed 10 reaches 50 at time 2 and z 10 at speed 5
// reaches 25 at time 3, so the column goes up and t is 2. Without horizontal speed there is no
// next box and the result is false.
bool CMapBoxes::Walk::Next() {
    auto boundaryTime = [this](double coordinate, double speed, int cell) {
        if (speed == 0.0) {
            return HUGE_VAL;
        }
        const double boundary = (speed > 0.0 ? cell + 1 : cell) * static_cast<double>(grid.boxWidth);
        return (boundary - coordinate) / speed;
    };
    const double tx = boundaryTime(origin.x, velocity.x, column);
    const double tz = boundaryTime(origin.z, velocity.z, row);
    if (tx == HUGE_VAL && tz == HUGE_VAL) {
        return false;
    }
    if (tx <= tz) {
        column += velocity.x > 0.0f ? 1 : -1;
        // Rounding may put a boundary slightly behind the current time; max keeps t from running
        // backwards.
        t = std::max(t, tx);
    } else {
        row += velocity.z > 0.0f ? 1 : -1;
        t = std::max(t, tz);
    }
    return true;
}

int CMapBoxes::WalkBox(const Walk& walk) {
    if (!HasTable() || !walk.OverTable()) {
        return -1;
    }
    // A point inside the box, so that the lookup loads its segment when needed.
    const float x = (static_cast<float>(walk.column) + 0.5f) * boxWidth;
    const float z = (static_cast<float>(walk.row) + 0.5f) * boxWidth;
    return getBoxNumber({x, walk.origin.y, z});
}

int32_t CMapBoxes::GroundUnder(EMFVec3& point, const EMFVec3& direction) {
    if (!finite(point) || !finite(direction)) {
        return GROUND_NOTHING;
    }
    const EMFVec3 origin = point;
    // The ray is scaled to fall exactly 500 units, and a vertical part below 1 counts as 1 so that
    // a level direction cannot stretch it without bound. Direction (1, -2, 0) gives k 250 and the
    // ray (250, -500, 0). A hit at s 0.1 then lies 50 units below the origin.
    const float dy = std::fabs(direction.y) < 1.0f ? -1.0f : direction.y;
    const float k = kRayDepth / std::fabs(dy);
    const EMFVec3 ray{direction.x * k, -kRayDepth, direction.z * k};
    float best = 1.0f;
    int32_t code = GROUND_NOTHING;
    for (Walk walk(*this, origin, ray); walk.t < best;) {
        const int index = WalkBox(walk);
        if (index < 0) {
            point = add(origin, scale(ray, best));
            return code;
        }
        const CollisionBox* box = Box(index);
        // A box that is still null after the lookup counts as solid ground, and the point stays
        // where the previous step left it.
        if (!box) {
            return GROUND_SOLID;
        }
        for (uint32_t i = 0; i < box->total; ++i) {
            if (i >= box->endLethal && i < box->endTraceOnly) {
                continue; // trace-only faces
            }
            const CollisionFace& face = *box->Sorted()[i];
            const Plane plane = PlaneOf(face);
            const float s = -(plane.Dot(origin) + plane.d) / plane.Dot(ray);
            // The negated form also rejects the infinity or NaN that a ray parallel to the plane
            // produces.
            if (!(s > 0.0f && s < best) || !Inside(face, add(origin, scale(ray, s)), Tolerance(face))) {
                continue;
            }
            best = s;
            code = groundCode(face);
        }
        // With no hit yet best is still 1, so the point sits at the ray's end, 500 units down.
        point = add(origin, scale(ray, best));
        // A face of this box can be met beyond the box, where a nearer face of the next box lies across
        // the ray: the walk goes on while the best hit lies past the box it has left.
        if (!walk.Next()) {
            return code;
        }
    }
    return code;
}

// Finds the highest floor under the point between heights 0 and 500, then moves the point to a
// random place on that face. The result is 0 only when the floor's normal.y exceeds kFlatFloor; a
// steeper floor still sets point and normal but returns 1, as a missing box or floor does.
int32_t CMapBoxes::DropToGround(EMFVec3& point, EMFVec3& normal, const RandomSource& random) {
    const int index = BoxOver(point);
    const CollisionBox* box = Box(index);
    if (!box) {
        return 1;
    }
    point.y = kDropHeight;
    float best = 1.0f;
    const CollisionFace* candidate = nullptr;
    for (uint32_t i = box->endWallZ; i < box->endFloor; ++i) {
        const CollisionFace& face = *box->Sorted()[i];
        const Plane plane = PlaneOf(face);
        // The ray falls straight from 500 to 0, so the smallest s is the highest floor: one at
        // height 100 gives 400 / 500 = 0.8. Inside can take the unmoved point because floors are
        // tested in x and z alone.
        const float s = -(plane.Dot(point) + plane.d) / (-kDropHeight * plane.b);
        if (s > 0.0f && s < best && Inside(face, point, kTolerance)) {
            best = s;
            candidate = &face;
        }
    }
    // Both numbers are drawn before the candidate test, so finding no floor uses up as many as
    // finding one; moving them would shift the sequence for later draws. A draw of 0 gives g -0.8
    // and 16000 gives 0.
    const float g = static_cast<float>(gameRand(random) - 16000) * 0.00005f;
    const bool firstMix = gameRand(random) % 2 == 0;
    if (!candidate) {
        return 1;
    }
    const EMFVec3& p0 = *candidate->p0;
    const EMFVec3& p1 = *candidate->p1;
    // The three weights add up to 3, so after the division the point lies in the face's plane, and
    // within the triangle while g stays between -1 and 1. With g 0.5 the weights are 0.5, 1.5 and
    // 1.
    const EMFVec3& p2 = *candidate->p2;
    const EMFVec3 sum = firstMix ? add(add(scale(p2, 1.0f - g), scale(p0, 1.0f + g)), p1)
                                 : add(add(scale(p0, 1.0f + g), scale(p1, 1.0f - g)), p2);
    point = scale(sum, 1.0f / 3.0f);
    const Plane plane = PlaneOf(*candidate);
    normal = {plane.a, plane.b, plane.c};
    return normal.y > kFlatFloor ? 0 : 1;
}

// Shifts the point by -60 to 59 on x and z, then one time in four looks in that box for a water,
// heat or gas face, each kind equally likely. The shift remains when nothing is found, so callers
// must go by kind.
void CMapBoxes::RandomGroundPoint(EMFVec3& point, int32_t& kind, const RandomSource& random) {
    kind = RANDOM_POINT_NONE;
    point.x += static_cast<float>(gameRand(random) % 120 - 60);
    point.z += static_cast<float>(gameRand(random) % 120 - 60);
    const CollisionBox* box = Box(BoxOver(point));
    if (!box) {
        return;
    }
    const int chance = gameRand(random) % 4;
    const float g = static_cast<float>(gameRand(random) % 100) * 0.01f;
    if (chance != 0) {
        return;
    }
    const CollisionFace* taken = nullptr;
    const int set = gameRand(random) % 3;
    if (set == 0) {
        const uint32_t water = box->total - box->endTraceOnly;
        if (water > 0) {
            // The draw is made unsigned before the remainder, so the index stays within the water
            // run.
            taken = box->Sorted()[box->endTraceOnly + static_cast<uint32_t>(gameRand(random)) % water];
            kind = RANDOM_POINT_WATER;
        }
    } else {
        const uint32_t mask = set == 1 ? FACE_HEAT_MASK : FACE_GAS_MASK;
        std::vector<const CollisionFace*> hazards;
        for (uint32_t i = box->endFloor; i < box->endLethal; ++i) {
            if (box->Sorted()[i]->flags & mask) {
                hazards.push_back(box->Sorted()[i]);
            }
        }
        if (!hazards.empty()) {
            taken = hazards[static_cast<size_t>(gameRand(random)) % hazards.size()];
            kind = set == 1 ? RANDOM_POINT_HEAT : RANDOM_POINT_GAS;
        }
    }
    if (taken) {
        // Halfway between p2 and a point on the edge from p1 to p0, hence always on the triangle:
        // g 0.25 weighs p1 by 0.375, p0 by 0.125 and p2 by 0.5.
        point = scale(add(add(scale(*taken->p1, 1.0f - g), scale(*taken->p0, g)), *taken->p2), 0.5f);
    }
}

// Solves c + b t + curve t² / 2 = 0 for each face, the distance from its plane along a path bent
// by vertical acceleration. Dropping from rest at 10 above a level floor with acceleration -5
// gives a discriminant of 100 and roots -2 and 2; only 2 counts. Each accepted root lowers limit,
// so the earliest hit in the box remains.
bool CMapBoxes::SweepBox(const CollisionBox& box, const EMFVec3& start, const EMFVec3& velocity,
                         float acceleration, double& limit, const CollisionFace*& hit, EMFVec3& hitPoint) {
    bool found = false;
    for (uint32_t i = 0; i < box.total; ++i) {
        const CollisionFace& face = *box.Sorted()[i];
        const Plane plane = PlaneOf(face);
        const double b = plane.Dot(velocity);
        const double c = plane.Dot(start) + plane.d;
        const double curve = static_cast<double>(acceleration) * plane.b;
        double roots[2];
        int rootCount = 0;
        const bool wall = i < box.endWallZ;
        // An almost upright wall has a curve near zero, which would make the quadratic's division
        // unstable, so it takes the straight-line time instead.
        if (!wall || std::fabs(plane.b) > kSteepWall) {
            const double disc = b * b - 2.0 * curve * c;
            if (disc > 0.0 && curve != 0.0) {
                roots[rootCount++] = (std::sqrt(disc) - b) / curve;
                roots[rootCount++] = (-std::sqrt(disc) - b) / curve;
            }
        } else if (b != 0.0) {
            roots[rootCount++] = -c / b;
        }
        for (int r = 0; r < rootCount; ++r) {
            const double root = roots[r];
            if (!(root > 0.0 && root < limit)) {
                continue;
            }
            const float tf = static_cast<float>(root);
            // The point follows the bent path even when the root came from the straight-line form.
            const EMFVec3 x =
                add(add(start, scale(velocity, tf)), EMFVec3{0.0f, acceleration * tf * tf / 2.0f, 0.0f});
            if (Inside(face, x, Tolerance(face))) {
                limit = root;
                hit = &face;
                hitPoint = x;
                found = true;
            }
        }
    }
    return found;
}

CMapBoxes::SweepResult CMapBoxes::Trace(const EMFVec3& start, const EMFVec3& velocity, float acceleration,
                                        double& limit, bool firstBoxOnly, const CollisionFace*& hit,
                                        EMFVec3& hitPoint) {
    // Acceleration is vertical, so the walk's horizontal crossing times need only the velocity.
    // The first box with a hit ends the walk, with limit lowered to the hit time.
    for (Walk walk(*this, start, velocity); walk.t < limit;) {
        const int index = WalkBox(walk);
        if (index < 0) {
            return SweepResult::LeftGrid;
        }
        const CollisionBox* box = Box(index);
        if (!box) {
            return SweepResult::Nothing;
        }
        if (SweepBox(*box, start, velocity, acceleration, limit, hit, hitPoint)) {
            return SweepResult::Hit;
        }
        if (firstBoxOnly || !walk.Next() || walk.t > kLongestSweep) {
            return SweepResult::Nothing;
        }
    }
    return SweepResult::Nothing;
}

// hitFace tells the outcome: null means no hit, and then timeLimit is either unchanged or 0 if the
// path left the grid. On a hit timeLimit holds the hit time, because Trace lowers it through the
// reference. A gravity of 1 becomes an acceleration of -6.
void CMapBoxes::SweepMove(TrajectoryRecord& record) {
    record.hitFace = nullptr;
    if (!finite(record.start) || !finite(record.velocity) || !std::isfinite(record.gravity) ||
        !std::isfinite(record.timeLimit)) {
        return;
    }
    const CollisionFace* hit = nullptr;
    EMFVec3 hitPoint{};
    switch (Trace(record.start, record.velocity, -6.0f * record.gravity, record.timeLimit, false, hit,
                  hitPoint)) {
    case SweepResult::LeftGrid:
        record.timeLimit = 0.0;
        break;
    case SweepResult::Hit: {
        const Plane plane = PlaneOf(*hit);
        record.hitFace = hit;
        record.hitNormal = {plane.a, plane.b, plane.c};
        record.hitEdge = sub(*hit->p0, *hit->p1);
        record.hitPoint = hitPoint;
        break;
    }
    case SweepResult::Nothing:
        break;
    }
}

// Unlike SweepMove, g is the acceleration itself, sign included. normal may be null and is written
// only on a hit.
void CMapBoxes::SweepRadius(const EMFVec3& p, const EMFVec3& v, float g, float* timeLimit, float normal[3]) {
    if (!timeLimit || !finite(p) || !finite(v) || !std::isfinite(g) || !std::isfinite(*timeLimit)) {
        return;
    }
    // Nearly vertical movement is checked against the starting box alone.
    const bool onlyFirstBox = std::fabs(v.x) < 0.1f && std::fabs(v.z) < 0.1f;
    double limit = *timeLimit;
    const CollisionFace* hit = nullptr;
    EMFVec3 hitPoint{};
    switch (Trace(p, v, g, limit, onlyFirstBox, hit, hitPoint)) {
    case SweepResult::LeftGrid:
        *timeLimit = 0.0f;
        break;
    case SweepResult::Hit: {
        const Plane plane = PlaneOf(*hit);
        *timeLimit = static_cast<float>(limit);
        if (normal) {
            normal[0] = plane.a;
            normal[1] = plane.b;
            normal[2] = plane.c;
        }
        break;
    }
    case SweepResult::Nothing:
        break;
    }
}

// Measures to the whole line through corners n and n + 1, not just the stretch between them. With
// a (4,0,0), b at the origin and p (3,2,0), the cross product's length 8 over the edge's 4 gives
// distance 2, the foot is (3,0,0) and the direction (0,1,0).
void edgeDistanceN(const EMFVec3* const triangle[3], const EMFVec3& p, float& distance, EMFVec3& direction,
                   int n) {
    const EMFVec3& a = *triangle[n % 3];
    const EMFVec3& b = *triangle[(n + 1) % 3];
    const EMFVec3 e = sub(a, b);
    const EMFVec3 w = sub(p, b);
    const float edge = length(e);
    // Two equal corners leave no line to measure to, so the distance to b is used.
    distance = edge > 0.0f ? length(cross(e, w)) / edge : length(w);
    const float along = dot(w, w) - distance * distance;
    EMFVec3 out = w;
    if (along > 0.0f && edge > 0.0f) {
        const EMFVec3 foot = add(b, scale(e, std::sqrt(along / (edge * edge))));
        out = sub(p, foot);
    }
    const float size = length(out);
    // A point on the line has no direction away from it and gets the zero vector.
    direction = size > 0.0f ? scale(out, 1.0f / size) : EMFVec3{0.0f, 0.0f, 0.0f};
}

// Entry n belongs to the edge from corner n to the next, so entry 2 joins corners 2 and 0.
void edgeDistance(const EMFVec3* const triangle[3], const EMFVec3& p, float distances[3],
                  EMFVec3 directions[3]) {
    for (int n = 0; n < 3; ++n) {
        edgeDistanceN(triangle, p, distances[n], directions[n], n);
    }
}
