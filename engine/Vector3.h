#pragma once
// Small geometry on the three-float vector shared by the camera, the terrain and the user interface.

#include "platform/d3dx/D3DXMath.h"

// Divides the vector by its length; a vector of length 0 stays unchanged.
void normalizeVector3(D3DXVECTOR3& v);
// The unit vector (cos pitch * cos yaw, sin pitch, cos pitch * sin yaw); angles in radians.
D3DXVECTOR3 directionFromAngles(float yaw, float pitch);
// True when the point, taken in the triangle's plane, lies inside it: the angles between the
// directions from the point to each pair of corners add up to 2 pi within 0.005.
bool isPointInTriangle(const D3DXVECTOR3& point, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                       const D3DXVECTOR3& c);

inline void copyVector3(D3DXVECTOR3& target, const D3DXVECTOR3& source) {
    target = source;
}
// Assignment that does nothing when source and target are the same object.
inline void assignVector3(D3DXVECTOR3& target, const D3DXVECTOR3& source) {
    if (&target != &source) {
        target = source;
    }
}
inline void addVector3(D3DXVECTOR3& target, const D3DXVECTOR3& v) {
    target += v;
}
inline void subtractVector3(D3DXVECTOR3& target, const D3DXVECTOR3& v) {
    target -= v;
}
inline void scaleVector3(D3DXVECTOR3& target, float factor) {
    target *= factor;
}
