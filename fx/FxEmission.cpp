/*
 * Turns uniform random numbers into start offsets, lives, velocities and rolls for new particles,
 * and adds two rotation helpers. The functions keep no state of their own, but their draws advance
 * the random sequence, so the order of calls affects later results.
 */
#include "fx/FxEmission.h"

#include "fx/FxRandom.h"

#include <cmath>
#include <numbers>

D3DXVECTOR3 fxRingOffset(float rangeMinimum, float rangeMaximum) {
    const float angle = fxUniform() * 2.0f * std::numbers::pi_v<float>;
    // The radius is uniform, not the area, so points lie denser towards the inner edge; with 1 and
    // 20, a draw of 0.5 gives 10.5.
    const float radius = rangeMinimum + fxUniform() * (rangeMaximum - rangeMinimum);
    return D3DXVECTOR3(radius * std::sin(angle), 0.0f, radius * std::cos(angle));
}

float fxHalfToFullLife(float lifetime) {
    return lifetime * 0.5f + fxUniform() * lifetime * 0.5f;
}

D3DXVECTOR3 fxSpreadVelocity(const D3DXVECTOR3& velocity, float spread) {
    if (spread == 0.0f) {
        return velocity;
    }
    // The given direction is dropped and spread merely switches this on: for length 2, x and z
    // fall within -1 to 1 and y within 0 to 2.
    const float s = D3DXVec3Length(&velocity);
    const float x = fxUniform() * s - s * 0.5f;
    const float y = fxUniform() * s;
    return D3DXVECTOR3(x, y, fxUniform() * s - s * 0.5f);
}

float fxRandomRoll() {
    return fxUniform() * std::numbers::pi_v<float>;
}

D3DXVECTOR3 fxRandomRotation() {
    // Named locals fix the draw order, since C++ leaves the order of evaluating arguments open.
    const float x = fxRandomRoll();
    const float y = fxRandomRoll();
    return D3DXVECTOR3(x, y, fxRandomRoll());
}

D3DXVECTOR3 fxRotateXYZ(const D3DXVECTOR3& vector, const D3DXVECTOR3& angles) {
    D3DXMATRIX x, y, z;
    D3DXMatrixRotationX(&x, angles.x);
    D3DXMatrixRotationY(&y, angles.y);
    D3DXMatrixRotationZ(&z, angles.z);
    D3DXMatrixMultiply(&x, &x, &y);
    D3DXMatrixMultiply(&x, &x, &z);
    D3DXVECTOR3 turned;
    D3DXVec3TransformCoord(&turned, &vector, &x);
    return turned;
}

D3DXMATRIX fxTurnYOnto(const D3DXVECTOR3& direction) {
    D3DXMATRIX turn;
    D3DXMatrixIdentity(&turn);
    const float length = D3DXVec3Length(&direction);
    if (length <= 0.0f) {
        return turn;
    }
    const D3DXVECTOR3 d = direction / length;
    const D3DXVECTOR3 y(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &y, &d);
    if (D3DXVec3Length(&axis) > 0.0f) {
        // The clamp keeps acos from returning NaN when rounding pushes d.y just past 1.
        D3DXMatrixRotationAxis(&turn, &axis, std::acos(std::fmax(-1.0f, std::fmin(1.0f, d.y))));
    } else if (d.y < 0.0f) {
        // Straight down: the axis has no direction, any half turn about a level axis will do.
        D3DXMatrixRotationX(&turn, std::numbers::pi_v<float>);
    }
    return turn;
}
