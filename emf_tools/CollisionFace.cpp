/*
 * Builds a face's plane and sorts the face into a kind. Set stores the corners and the unit
 * normal, Classify picks the kind, and Prepare later rewrites the plane once for the queries. The
 * corners are kept as pointers, so the points must outlive the face.
 */
#include "emf_tools/CollisionFace.h"

#include <cmath>

EMFVec3 CollisionFace::RawNormal(const EMFVec3& a, const EMFVec3& b, const EMFVec3& c) {
    const float ex = b.x - a.x, ey = b.y - a.y, ez = b.z - a.z;
    const float fx = c.x - a.x, fy = c.y - a.y, fz = c.z - a.z;
    return {ey * fz - ez * fy, ez * fx - ex * fz, ex * fy - ey * fx};
}

void CollisionFace::Set(const EMFVec3* a, const EMFVec3* b, const EMFVec3* c, uint32_t faceFlags) {
    Set(a, b, c, faceFlags, RawNormal(*a, *b, *c));
}

void CollisionFace::Set(const EMFVec3* a, const EMFVec3* b, const EMFVec3* c, uint32_t faceFlags,
                        const EMFVec3& rawNormal) {
    p0 = a;
    p1 = b;
    p2 = c;
    flags = faceFlags;
    nx = rawNormal.x;
    ny = rawNormal.y;
    nz = rawNormal.z;
    // Normalised as D3DXVec3Normalize does: divided by the length; a zero vector stays zero.
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > 0.0f) {
        nx /= length;
        ny /= length;
        nz /= length;
    }
    d = 0.0f;
    kind = 0;
}

uint32_t CollisionFace::Classify() const {
    // Flags win over the slope, in the order lethal, trace-only, water.
    if (flags & FACE_FLAG_LETHAL) {
        return FACE_KIND_LETHAL;
    }
    if (flags & FACE_FLAG_TRACE_ONLY) {
        return FACE_KIND_TRACE_ONLY;
    }
    if (flags & FACE_FLAG_WATER) {
        return FACE_KIND_WATER;
    }
    // Still holds after Prepare: a floor's ny of 0.8 becomes 1.25, which is above the limit too.
    if (std::fabs(ny) >= FACE_FLOOR_NY) {
        return FACE_KIND_FLOOR;
    }
    return std::fabs(nz) < std::fabs(nx) ? FACE_KIND_WALL_X : FACE_KIND_WALL_Z;
}

void CollisionFace::Prepare() {
    if (IsPrepared()) {
        return;
    }
    // Must come before the reciprocal, since it needs the true unit normal.
    d = -(nx * p0->x + ny * p0->y + nz * p0->z);
    if (std::fabs(ny) >= FACE_FLOOR_NY) {
        ny = 1.0f / ny;
    } else if (std::fabs(nz) < std::fabs(nx)) {
        nx = 1.0f / nx;
    } else if (nz != 0.0f) {
        nz = 1.0f / nz;
    }
    kind |= FACE_PREPARED;
}
