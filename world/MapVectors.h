/*
 * Pure helpers that return new values and leave their arguments unchanged, so calls can be nested;
 * the last two copy points to and from the Direct3D vector type.
 */
#pragma once
// The vector arithmetic of the collision queries on the map's three-float points.

#include "emf_tools/EMFFormat.h"
#include "platform/d3dx/d3dx8.h"

#include <cmath>

// False as soon as one component is NaN or infinite; MoveObject refuses such a step before it does
// any arithmetic.
inline bool finite(const EMFVec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline EMFVec3 add(const EMFVec3& a, const EMFVec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline EMFVec3 sub(const EMFVec3& a, const EMFVec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline EMFVec3 scale(const EMFVec3& a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}

inline float dot(const EMFVec3& a, const EMFVec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The order matters: x cross z is (0, -1, 0), z cross x is (0, 1, 0).
inline EMFVec3 cross(const EMFVec3& a, const EMFVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float length(const EMFVec3& a) {
    return std::sqrt(dot(a, a));
}

inline EMFVec3 toMap(const D3DXVECTOR3& v) {
    return {v.x, v.y, v.z};
}

inline D3DXVECTOR3 fromMap(const EMFVec3& v) {
    return D3DXVECTOR3(v.x, v.y, v.z);
}
