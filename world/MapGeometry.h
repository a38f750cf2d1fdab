#pragma once
// Small geometry of the collision module that no query uses: seven direction constants, point-in-triangle
// tests along a direction, a direction from two angles, the crossing of a segment with a plane and the
// polynomial through given points.

#include "emf_tools/EMFFormat.h"

#include <vector>

// Down, none, +z, -x, -z, +x, up.
extern const EMFVec3 g_avMapDirections[7];

// Whether ((p1 - p0) x (x - p0)) . d, ((p2 - p1) x (x - p1)) . d and ((p0 - p2) x (x - p2)) . d are all
// at least 0 (Positive) or all at most 0 (Negative): x lies in the triangle seen along d (on the same
// side of its three edges), Positive for triangles whose normal (p1 - p0) x (p2 - p0) points along d.
bool pointInTrianglePositive(const EMFVec3& p0, const EMFVec3& p1, const EMFVec3& p2, const EMFVec3& x,
                             const EMFVec3& d);
bool pointInTriangleNegative(const EMFVec3& p0, const EMFVec3& p1, const EMFVec3& p2, const EMFVec3& x,
                             const EMFVec3& d);
// The same with the triangle as nine floats.
bool pointInTrianglePositive(const float triangle[9], const EMFVec3& x, const EMFVec3& d);
bool pointInTriangleNegative(const float triangle[9], const EMFVec3& x, const EMFVec3& d);

// Where the line from a to b crosses the plane whose record holds the normal in floats 0 to 2 and d in
// float 6: a + s (b - a) with s = -(n . a + d) / ((n . b + d) - (n . a + d)).
EMFVec3 segmentPlanePoint(const float plane[7], const EMFVec3& a, const EMFVec3& b);

// The coefficients, lowest power first, of the polynomial through the points (Gauss-Jordan elimination of
// the Vandermonde matrix without pivoting); empty when the abscissas repeat.
std::vector<double> polynomialThrough(const std::vector<double>& x, const std::vector<double>& y);
