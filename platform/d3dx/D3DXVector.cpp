/*
 * Vector maths for two, three and four components, with vectors treated as rows multiplied from
 * the left onto a matrix. The three-component transforms extend the vector with a w of 1 or 0 and
 * go through the four-component transform. Projecting and unprojecting build on these with one
 * combined matrix, and map between viewport coordinates and clip space in opposite directions.
 * Results are written through out, which is also returned, except when unprojecting fails.
 */
#include "platform/d3dx/D3DXMath.h"

#include <algorithm>
#include <cmath>

float D3DXVec2Length(const D3DXVECTOR2* v) {
    return std::sqrt(v->x * v->x + v->y * v->y);
}

float D3DXVec2Dot(const D3DXVECTOR2* v1, const D3DXVECTOR2* v2) {
    return v1->x * v2->x + v1->y * v2->y;
}

// A zero vector stays zero instead of being divided by its length.
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) {
    const float length = D3DXVec2Length(v);
    *out = length > 0.0f ? *v / length : D3DXVECTOR2(0.0f, 0.0f);
    return out;
}

// s is not clamped: 0 gives v1, 1 gives v2, and 2 goes as far again beyond v2.
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2, float s) {
    *out = *v1 + (*v2 - *v1) * s;
    return out;
}

float D3DXVec3Length(const D3DXVECTOR3* v) {
    return std::sqrt(D3DXVec3LengthSq(v));
}

float D3DXVec3LengthSq(const D3DXVECTOR3* v) {
    return v->x * v->x + v->y * v->y + v->z * v->z;
}

float D3DXVec3Dot(const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
    return v1->x * v2->x + v1->y * v2->y + v1->z * v2->z;
}

// The result is complete before it is stored, so out may be one of the inputs. x cross y gives z:
// (1, 0, 0) and (0, 1, 0) make (0, 0, 1).
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
    *out = D3DXVECTOR3(v1->y * v2->z - v1->z * v2->y, v1->z * v2->x - v1->x * v2->z,
                       v1->x * v2->y - v1->y * v2->x);
    return out;
}

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
    *out = *v1 + *v2;
    return out;
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
    *out = *v1 - *v2;
    return out;
}

D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s) {
    *out = *v * s;
    return out;
}

D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, float s) {
    *out = *v1 + (*v2 - *v1) * s;
    return out;
}

// Works per component, so the result may mix both inputs: (1, 5, 2) and (3, 4, 2) give (3, 5, 2).
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
    *out = D3DXVECTOR3(std::max(v1->x, v2->x), std::max(v1->y, v2->y), std::max(v1->z, v2->z));
    return out;
}

D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
    *out = D3DXVECTOR3(std::min(v1->x, v2->x), std::min(v1->y, v2->y), std::min(v1->z, v2->z));
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    const float length = D3DXVec3Length(v);
    *out = length > 0.0f ? *v / length : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return out;
}

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    // With w = 1 the matrix's fourth row, the translation, is added in full.
    const D3DXVECTOR4 point(v->x, v->y, v->z, 1.0f);
    return D3DXVec4Transform(out, &point, m);
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    D3DXVECTOR4 r;
    D3DXVec3Transform(&r, v, m);
    *out = D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w);
    return out;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    // With w = 0 the translation row drops out, so a direction is turned and scaled but not moved.
    const D3DXVECTOR4 direction(v->x, v->y, v->z, 0.0f);
    D3DXVECTOR4 r;
    D3DXVec4Transform(&r, &direction, m);
    *out = D3DXVECTOR3(r.x, r.y, r.z);
    return out;
}

namespace {

// world x view x projection, with null matrices left out.
D3DXMATRIX combinedTransform(const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    // Row vectors meet the leftmost matrix first, so the order must be world, view, projection.
    for (const D3DXMATRIX* step : {world, view, projection}) {
        if (step) {
            D3DXMatrixMultiply(&m, &m, step);
        }
    }
    return m;
}

} // namespace

D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT8* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
    const D3DXMATRIX m = combinedTransform(projection, view, world);
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, v, &m);
    if (viewport) {
        // Clip x from -1 to 1 spans the viewport's width: with X = 0 and Width = 640, x = 0 lands
        // on 320.
        clip.x =
            static_cast<float>(viewport->X) + (1.0f + clip.x) * static_cast<float>(viewport->Width) * 0.5f;
        // Screen y runs downwards, hence the reversed sign: with Y = 0 and Height = 480, a clip y
        // of 0.5 lands on 120.
        clip.y =
            static_cast<float>(viewport->Y) + (1.0f - clip.y) * static_cast<float>(viewport->Height) * 0.5f;
        clip.z = viewport->MinZ + clip.z * (viewport->MaxZ - viewport->MinZ);
    }
    *out = clip;
    return out;
}

D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT8* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view,
                               const D3DXMATRIX* world) {
    D3DXMATRIX m = combinedTransform(projection, view, world);
    // A matrix without an inverse returns null and leaves out unwritten, so callers must check the
    // result.
    if (!D3DXMatrixInverse(&m, nullptr, &m)) {
        return nullptr;
    }
    D3DXVECTOR3 clip = *v;
    if (viewport) {
        // Undoes the mapping in D3DXVec3Project: 320 in a viewport 640 wide returns to 0. Width,
        // Height and the depth range are divisors here and must not be zero.
        clip.x =
            2.0f * (clip.x - static_cast<float>(viewport->X)) / static_cast<float>(viewport->Width) - 1.0f;
        clip.y =
            1.0f - 2.0f * (clip.y - static_cast<float>(viewport->Y)) / static_cast<float>(viewport->Height);
        clip.z = (clip.z - viewport->MinZ) / (viewport->MaxZ - viewport->MinZ);
    }
    // The division by w in this call also undoes the perspective.
    D3DXVec3TransformCoord(out, &clip, &m);
    return out;
}

float D3DXVec4Length(const D3DXVECTOR4* v) {
    return std::sqrt(D3DXVec4Dot(v, v));
}

float D3DXVec4Dot(const D3DXVECTOR4* v1, const D3DXVECTOR4* v2) {
    return v1->x * v2->x + v1->y * v2->y + v1->z * v2->z + v1->w * v2->w;
}

D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) {
    const float length = D3DXVec4Length(v);
    *out = length > 0.0f ? *v / length : D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    return out;
}

D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2, float s) {
    *out = *v1 + (*v2 - *v1) * s;
    return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
    // The input is copied and the sums are collected in r, so out may be the same vector as v.
    const D3DXVECTOR4 in = *v;
    float r[4];
    // Each result component is the dot product of the vector with one matrix column.
    for (int col = 0; col < 4; ++col) {
        r[col] = in.x * m->m[0][col] + in.y * m->m[1][col] + in.z * m->m[2][col] + in.w * m->m[3][col];
    }
    *out = D3DXVECTOR4(r[0], r[1], r[2], r[3]);
    return out;
}
