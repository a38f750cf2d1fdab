/*
 * Normalises vectors, builds directions from angles and tests a point against a triangle by adding
 * up the angles between its corners as seen from the point.
 */
#include "engine/Vector3.h"

#include <cmath>

namespace {

float length(const D3DXVECTOR3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The angle between the unit directions; rounding may push the cosine past 1.
float angleBetween(D3DXVECTOR3 a, D3DXVECTOR3 b) {
    normalizeVector3(a);
    normalizeVector3(b);
    float cosine = dot(a, b);
    cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
    return std::acos(cosine);
}

} // namespace

void normalizeVector3(D3DXVECTOR3& v) {
    float l = length(v);
    if (l != 0.0f) {
        v /= l;
    }
}

D3DXVECTOR3 directionFromAngles(float yaw, float pitch) {
    // Yaw 0 and pitch 0 give (1, 0, 0); yaw pi/2 turns that to (0, 0, 1).
    return {std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};
}

bool isPointInTriangle(const D3DXVECTOR3& point, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                       const D3DXVECTOR3& c) {
    const D3DXVECTOR3 toA = a - point;
    const D3DXVECTOR3 toB = b - point;
    const D3DXVECTOR3 toC = c - point;
    // From the centre of an equilateral triangle this is three times 120 degrees, 360. Outside, in
    // the plane, the largest angle equals the other two together, so the sum stays below 360.
    const float sum = angleBetween(toA, toB) + angleBetween(toB, toC) + angleBetween(toC, toA);
    return std::fabs(sum - 2.0f * static_cast<float>(M_PI)) <= 0.005f;
}
