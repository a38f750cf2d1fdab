#pragma once
// A face that collides: a solid face or a collision triangle of a loaded segment, with its plane. The
// face is filed into the collision boxes of its segment's quadrants; the first box that finishes
// prepares it: the plane constant, and the dominant normal component replaced by its reciprocal, so
// that the queries solve the plane for that coordinate with a multiplication.

#include "emf_tools/EMFFormat.h"

#include <cstdint>

// Face flag bits that collision reads.
constexpr uint32_t FACE_FLAG_LETHAL = 0x80000000u;
constexpr uint32_t FACE_FLAG_TRACE_ONLY = 0x40000000u;
constexpr uint32_t FACE_FLAG_WATER = 0x20000000u;
constexpr uint32_t FACE_HEAT_MASK = 0x1c000000u;
constexpr uint32_t FACE_GAS_MASK = 0x03800000u;
constexpr uint32_t FACE_RADIATION_MASK = 0x00700000u;
constexpr uint32_t FACE_HAZARD_MASK = 0x1ff00000u;
constexpr uint32_t FACE_SPECIAL_MASK = FACE_FLAG_LETHAL | FACE_FLAG_TRACE_ONLY | FACE_FLAG_WATER;

// Face kinds, in the order of a box's sorted faces.
enum : uint32_t {
    FACE_KIND_WALL_X = 0,
    FACE_KIND_WALL_Z = 1,
    FACE_KIND_FLOOR = 2,
    FACE_KIND_LETHAL = 3,
    FACE_KIND_TRACE_ONLY = 4,
    FACE_KIND_WATER = 5,
};
constexpr int FACE_KIND_COUNT = 6;
// Set in the kind word once the face's plane is prepared.
constexpr uint32_t FACE_PREPARED = 0x80000000u;
// A floor's |ny| is at least this.
constexpr float FACE_FLOOR_NY = 0.7f;

struct CollisionFace {
    const EMFVec3* p0 = nullptr; // corners, in the segment's positions or extra points
    const EMFVec3* p1 = nullptr;
    const EMFVec3* p2 = nullptr;
    uint32_t flags = 0;
    float nx = 0.0f; // unit normal; after preparation one component holds its reciprocal
    float ny = 0.0f;
    float nz = 0.0f;
    float d = 0.0f; // plane constant -(n . p0), set at preparation
    uint32_t kind = 0;

    // (b - a) x (c - a), not normalised.
    static EMFVec3 RawNormal(const EMFVec3& a, const EMFVec3& b, const EMFVec3& c);
    // Corners and flags; the normal is the normalised (p1 - p0) x (p2 - p0) (zero stays zero).
    void Set(const EMFVec3* a, const EMFVec3* b, const EMFVec3* c, uint32_t faceFlags);
    // The same with that cross product already worked out by the caller.
    void Set(const EMFVec3* a, const EMFVec3* b, const EMFVec3* c, uint32_t faceFlags,
             const EMFVec3& rawNormal);
    // The kind by the flags and the raw normal.
    uint32_t Classify() const;
    // Once only: the plane constant and the reciprocal of the dominant normal component.
    void Prepare();

    uint32_t Kind() const { return kind & 0xFF; }
    bool IsPrepared() const { return (kind & FACE_PREPARED) != 0; }
    const EMFVec3& Corner(int i) const { return i == 0 ? *p0 : (i == 1 ? *p1 : *p2); }
};
