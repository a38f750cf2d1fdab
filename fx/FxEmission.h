#pragma once
// The emission conventions the emitter types share: a point on a flat ring, a life between half and
// all of the lifetime, and the fire's spread of the start velocity. Each draws its random numbers in
// the order given.

#include "platform/d3dx/d3dx8.h"

// Angle a = u 2 pi, radius r = minimum + u (maximum - minimum): (r sin a, 0, r cos a).
D3DXVECTOR3 fxRingOffset(float rangeMinimum, float rangeMaximum);
// L/2 + u L/2.
float fxHalfToFullLife(float lifetime);
// The velocity as given without spread; with spread, s = |velocity| gives (u s - s/2, u s, u s - s/2).
D3DXVECTOR3 fxSpreadVelocity(const D3DXVECTOR3& velocity, float spread);
// u pi, the roll of a new particle.
float fxRandomRoll();
// u pi about each axis: the tumbling start of a mesh or shock-wave particle (x, y, z drawn in order).
D3DXVECTOR3 fxRandomRotation();
// The rotation about Y x d by acos(d.y), which turns the Y axis onto the direction d (normalised here);
// identity for a zero direction or straight up, a half turn about x straight down.
D3DXMATRIX fxTurnYOnto(const D3DXVECTOR3& direction);
// The vector turned about x, then y, then z by the angles (the row-vector product Rx Ry Rz).
D3DXVECTOR3 fxRotateXYZ(const D3DXVECTOR3& vector, const D3DXVECTOR3& angles);
