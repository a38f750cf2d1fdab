#pragma once
// The collision grid over the whole map: a table of boxes half a segment wide, each the quadrant box of a
// loaded segment or null, and the queries the game asks of the terrain: line tests, the ground under a
// point or along a slanted ray, drops onto floors, random ground points for ambient effects, and arcs of
// projectiles and effects. The grid keeps the working values of a query; queries run one at a time.

#include "emf_tools/CollisionBox.h"
#include "emf_tools/EMFFormat.h"

#include <cstdint>
#include <functional>
#include <vector>

class MovingBody;

// The 15-bit random numbers a drop takes (0 to 32767); the game's generator unless the caller gives one.
using RandomSource = std::function<int()>;

// An arc as a projectile traces it (see CMapBoxes::SweepMove).
struct TrajectoryRecord {
    EMFVec3 start{};
    float gravity = 0.0f;   // the arc's vertical acceleration is -6 x gravity
    double timeLimit = 0.0; // in: longest time; out: time of the first hit, 0 when the arc left the grid
    EMFVec3 velocity{};
    EMFVec3 hitNormal{}; // out: the hit face's unit normal
    EMFVec3 hitEdge{};   // out: p0 - p1 of the hit face
    EMFVec3 hitPoint{};  // out: the arc's point at the hit time
    const CollisionFace* hitFace = nullptr;
};

// Ground codes of GroundUnder.
enum : int32_t {
    GROUND_NOTHING = 0,
    GROUND_SOLID = 1,
    GROUND_LETHAL = 2,
    GROUND_WATER = 4,
    GROUND_HEAT = 0x10,
    GROUND_GAS = 0x20,
    GROUND_RADIATION = 0x40,
};

// Kinds of RandomGroundPoint.
enum : int32_t { RANDOM_POINT_NONE = 0, RANDOM_POINT_WATER = 1, RANDOM_POINT_HEAT = 2, RANDOM_POINT_GAS = 3 };

class CMapBoxes {
public:
    CMapBoxes() = default;
    CMapBoxes(const CMapBoxes&) = delete;
    CMapBoxes& operator=(const CMapBoxes&) = delete;

    // count = W x H null entries. True.
    bool Alloc();
    // The table goes (back to no table).
    void Free();
    // BOX_STACKED when a floor corner lies strictly inside another floor of the box seen from above;
    // BOX_WATER and BOX_LETHAL from the faces after the floors.
    void ClassifyBox(int index);

    // The table index of the box under pos, column and row clamped to the table; a point over a segment
    // that is not loaded loads it through the game map (logged). -1 without a table.
    int getBoxNumber(const EMFVec3& pos);

    // 1 when the open segment between the points crosses a wall or floor of the box of p1 or of p2.
    int32_t TestLine(EMFVec3 p1, EMFVec3 p2);
    // The same within the current box; the hit point and face stay in the grid.
    int32_t HitFaceInBox(EMFVec3 p1, EMFVec3 p2);
    // The ground code of the ray 500 units down (slanted like direction); point ends where the ray stopped.
    int32_t GroundUnder(EMFVec3& point, const EMFVec3& direction);
    // Puts the point on a floor of its box near the floor's centre: 0 when that floor is flatter than
    // 30 degrees (ny above 0.866), else 1.
    int32_t DropToGround(EMFVec3& point, EMFVec3& normal, const RandomSource& random = {});
    // A random point near the given one on a water, heat or gas face of its box, or kind 0.
    void RandomGroundPoint(EMFVec3& point, int32_t& kind, const RandomSource& random = {});
    // Traces a projectile's arc (see TrajectoryRecord).
    void SweepMove(TrajectoryRecord& record);
    // Traces p + v t + (0, g t^2 / 2, 0): a hit sets the time limit and the normal; leaving the grid sets 0.
    void SweepRadius(const EMFVec3& p, const EMFVec3& v, float g, float* timeLimit, float normal[3]);

    // Moves the body from pos by the wanted step delta against the terrain: lifts it onto floors it walks
    // into, refuses steps of dims[1] (the step height) or more, pushes its circle of radius dims[0] out
    // of walls so that it slides along them, kills it under a lethal surface, tracks its water state
    // and applies hazardous ground. outDelta is the step allowed (the new position is pos + outDelta).
    // 1 when the step was refused or the target lies over no box, else 0.
    int32_t MoveObject(MovingBody& body, const EMFVec3& pos, const EMFVec3& delta, EMFVec3& outDelta,
                       const float dims[2]);
    // Applies every hazard bit of the face to the body: health lost by level and resistance, the
    // hazard texts, and fire when the body died of heat.
    void ApplyDangerousFace(MovingBody& body, const CollisionFace& face);

    // Whether x lies inside the face seen in the face's projection plane (walls along x: y-z; walls along
    // z: x-y; the rest: x-z), edges widened by -tolerance.
    static bool Inside(const CollisionFace& face, const EMFVec3& x, float tolerance);

    bool HasTable() const { return !m_Boxes.empty(); }
    CollisionBox* Box(int index) const { return InTable(index) ? m_Boxes[index] : nullptr; }
    bool InTable(int index) const { return index >= 0 && index < count; }

    // The table (row by row along z), its size and the box width.
    std::vector<CollisionBox*> m_Boxes;
    int32_t count = 0;
    int32_t W = 0;
    int32_t H = 0;
    float invBoxSize = 0.0f;
    float boxWidth = 0.0f;

    // Working values and last results of the queries.
    int m_iCurrentBox = -1;
    const CollisionFace* m_pCurrentFace = nullptr;
    EMFVec3 m_vHitPoint{};
    double m_dWalk = 0.0;

private:
    struct Plane {
        float a, b, c, d;
        float Dot(const EMFVec3& p) const { return a * p.x + b * p.y + c * p.z; }
    };
    static Plane PlaneOf(const CollisionFace& face);
    // Whether a corner of one floor of the box lies strictly inside another floor seen from above.
    static bool HasStackedFloors(const CollisionBox& box);
    static bool HasShortEdge(const CollisionFace& face);
    static float Tolerance(const CollisionFace& face);
    // The walk of a query along origin + velocity t over the table's boxes, one box after the other in
    // the order the path crosses their boundaries (boundaries at every box width).
    struct Walk {
        const CMapBoxes& grid;
        EMFVec3 origin;
        EMFVec3 velocity;
        int column = 0;
        int row = 0;
        double t = 0.0; // where the path entered the current box

        Walk(const CMapBoxes& boxes, const EMFVec3& from, const EMFVec3& along);
        bool OverTable() const { return column >= 0 && column < grid.W && row >= 0 && row < grid.H; }
        // On to the next box; false when the path crosses no further boundary.
        bool Next();
    };
    // The box of a point that lies over the table, else -1 (also for points that are not finite).
    int BoxOver(const EMFVec3& point);
    // The index of the walk's current box (loading its segment when needed), -1 off the table.
    int WalkBox(const Walk& walk);
    enum class SweepResult { Nothing, Hit, LeftGrid };
    // Walks an arc box by box until a box yields a crossing before limit (which becomes its time), the
    // arc leaves the grid, or the walk ends.
    SweepResult Trace(const EMFVec3& start, const EMFVec3& velocity, float acceleration, double& limit,
                      bool firstBoxOnly, const CollisionFace*& hit, EMFVec3& hitPoint);
    // The earliest crossing within the box of start + velocity t + (0, acceleration t^2 / 2, 0) before
    // limit: walls as a line when nearly vertical, everything else as a quadratic.
    bool SweepBox(const CollisionBox& box, const EMFVec3& start, const EMFVec3& velocity, float acceleration,
                  double& limit, const CollisionFace*& hit, EMFVec3& hitPoint);

    // The working values of one MoveObject call: the working point, its box, the accumulated wall pushes
    // and the step length limit.
    struct Move {
        MovingBody& body;
        EMFVec3 pos;
        EMFVec3& outDelta;
        float radius;
        float stepHeight;
        float limit;
        EMFVec3 point{};
        const CollisionBox* box = nullptr;
        double maxX = 0.0, minX = 0.0, maxZ = 0.0, minZ = 0.0;
    };
    // The steps of a move: -1 goes on, 0 or 1 is the move's result.
    static constexpr int kGoOn = -1;
    int MoveFloors(Move& move, bool secondPass);
    int ScanFloors(Move& move);
    void PushFromWalls(Move& move);
    void PushFromWallX(Move& move, const CollisionFace& wall, float y);
    void PushFromWallZ(Move& move, const CollisionFace& wall, float y);
    static void MergePush(double push, double& maximum, double& minimum);
    int ApplyPushes(Move& move, bool& pushed);
    int MoveLethal(Move& move);
    void MoveWater(Move& move);
    // The box of the working point: kGoOn with move.box set, or the result for no box.
    int TakeBox(Move& move);

    EMFVec3 m_vLastLoad{}; // where the last on-demand load happened
    int m_iFailedSegment = -1;
    int m_iFailedPass = -1;
};

// Distance of p from the line of the triangle's edge n (corner n to corner n + 1) and the unit push-out
// direction; edgeDistance does edges 0, 1 and 2.
void edgeDistanceN(const EMFVec3* const triangle[3], const EMFVec3& p, float& distance, EMFVec3& direction,
                   int n);
void edgeDistance(const EMFVec3* const triangle[3], const EMFVec3& p, float distances[3],
                  EMFVec3 directions[3]);
