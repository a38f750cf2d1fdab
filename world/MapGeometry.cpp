/*
 * Stateless helpers that work from their arguments alone. The triangle tests take one signed
 * product per edge and differ only in the sign they accept; the nine-float forms unpack the
 * corners and call the point forms. The plane crossing interpolates between two signed distances,
 * and the polynomial fit solves a linear system in a local matrix.
 */
#include "world/MapGeometry.h"

#include <algorithm>

namespace {

EMFVec3 subtract(const EMFVec3& a, const EMFVec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float tripleAlong(const EMFVec3& u, const EMFVec3& v, const EMFVec3& d) {
    return (u.y * v.z - u.z * v.y) * d.x + (u.z * v.x - u.x * v.z) * d.y + (u.x * v.y - u.y * v.x) * d.z;
}

// The side of each edge that x lies on, seen along d: all of one sign inside the triangle.
void sides(const EMFVec3& p0, const EMFVec3& p1, const EMFVec3& p2, const EMFVec3& x, const EMFVec3& d,
           float out[3]) {
    // The edges must run the same way round, or one sign would flip alone. With p0 (0,0,0), p1
    // (0,0,1), p2 (1,0,0), d (0,1,0) and x (0.25,5,0.25) the values are 0.25, 0.5 and 0.25; the
    // height 5 drops out.
    out[0] = tripleAlong(subtract(p1, p0), subtract(x, p0), d);
    out[1] = tripleAlong(subtract(p2, p1), subtract(x, p1), d);
    out[2] = tripleAlong(subtract(p0, p2), subtract(x, p2), d);
}

EMFVec3 corner(const float triangle[9], int i) {
    return {triangle[3 * i], triangle[3 * i + 1], triangle[3 * i + 2]};
}

} // namespace

const EMFVec3 g_avMapDirections[7] = {{0, -1, 0}, {0, 0, 0}, {0, 0, 1}, {-1, 0, 0},
                                      {0, 0, -1}, {1, 0, 0}, {0, 1, 0}};

bool pointInTrianglePositive(const EMFVec3& p0, const EMFVec3& p1, const EMFVec3& p2, const EMFVec3& x,
                             const EMFVec3& d) {
    float s[3];
    sides(p0, p1, p2, x, d, s);
    // Zero counts as inside, so a point on an edge passes both this test and the negative one.
    return s[0] >= 0.0f && s[1] >= 0.0f && s[2] >= 0.0f;
}

bool pointInTriangleNegative(const EMFVec3& p0, const EMFVec3& p1, const EMFVec3& p2, const EMFVec3& x,
                             const EMFVec3& d) {
    float s[3];
    sides(p0, p1, p2, x, d, s);
    return s[0] <= 0.0f && s[1] <= 0.0f && s[2] <= 0.0f;
}

bool pointInTrianglePositive(const float triangle[9], const EMFVec3& x, const EMFVec3& d) {
    return pointInTrianglePositive(corner(triangle, 0), corner(triangle, 1), corner(triangle, 2), x, d);
}

bool pointInTriangleNegative(const float triangle[9], const EMFVec3& x, const EMFVec3& d) {
    return pointInTriangleNegative(corner(triangle, 0), corner(triangle, 1), corner(triangle, 2), x, d);
}

EMFVec3 segmentPlanePoint(const float plane[7], const EMFVec3& a, const EMFVec3& b) {
    const float da = plane[0] * a.x + plane[1] * a.y + plane[2] * a.z + plane[6];
    const float db = plane[0] * b.x + plane[1] * b.y + plane[2] * b.z + plane[6];
    // Not clamped, so the point may lie beyond a or b; da and db must differ. For the plane y = 2
    // (d = -2), a.y = 0 and b.y = 8 give da = -2, db = 6, s = 0.25.
    const float s = -da / (db - da);
    return {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z)};
}

std::vector<double> polynomialThrough(const std::vector<double>& x, const std::vector<double>& y) {
    // Surplus values of the longer list are ignored; without points the result is empty too.
    const size_t n = std::min(x.size(), y.size());
    std::vector<std::vector<double>> m(n, std::vector<double>(n + 1));
    for (size_t row = 0; row < n; ++row) {
        double power = 1.0;
        for (size_t column = 0; column < n; ++column) {
            m[row][column] = power;
            power *= x[row];
        }
        m[row][n] = y[row];
    }
    for (size_t pivot = 0; pivot < n; ++pivot) {
        const double p = m[pivot][pivot];
        if (p == 0.0) {
            return {};
        }
        for (double& value : m[pivot]) {
            value /= p;
        }
        for (size_t row = 0; row < n; ++row) {
            if (row == pivot) {
                continue;
            }
            // Copied first because the loop turns this entry into 0. For the points (0,1) and
            // (1,3), row 1 goes from 1, 1, 3 to 0, 1, 2, and the coefficients are 1, 2.
            const double factor = m[row][pivot];
            for (size_t column = 0; column <= n; ++column) {
                m[row][column] -= factor * m[pivot][column];
            }
        }
    }
    std::vector<double> coefficients(n);
    for (size_t row = 0; row < n; ++row) {
        coefficients[row] = m[row][n];
    }
    return coefficients;
}
