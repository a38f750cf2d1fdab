/*
 * Checks the D3DX math functions in three ways: against numbers worked out by hand, against a
 * plain matrix product summed in double precision, and against each other, as when a quaternion
 * and a matrix describe one rotation. Vectors are rows throughout, so in a product the left matrix
 * acts first, and the expected values depend on that. The hand-worked matrices sit in one table of
 * points that a single test runs through D3DXVec3TransformCoord. Random inputs come from
 * generators with fixed seeds, so a failure repeats with the same build. Zero vectors, singular
 * matrices and outputs that are also inputs have checks of their own.
 */
#include "platform/d3dx/D3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Default for float results of moderate size. Tests that chain more operations pass a wider
// tolerance, and a tolerance of 0 asks for equal values.
constexpr float kTolerance = 1e-4f;
constexpr float kDeg90 = D3DX_PI / 2;

void expectVec3Near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance = kTolerance) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << "element " << i << "," << j;
        }
    }
}

// The generator is taken by reference, so each call draws 16 new values and moves the sequence on.
// A copy would return the same matrix every time.
D3DXMATRIX randomMatrix(std::mt19937& rng) {
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    D3DXMATRIX m;
    for (auto& row : m.m) {
        for (float& v : row) {
            v = value(rng);
        }
    }
    return m;
}

// Reference product in double precision: the row-vector convention written out plainly.
D3DXMATRIX referenceProduct(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Row i of a meets column j of b. The sum stays in double and is rounded once at the
            // end, so the reference is at least as exact as the float code it judges.
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += static_cast<double>(a.m[i][k]) * b.m[k][j];
            }
            r.m[i][j] = static_cast<float>(sum);
        }
    }
    return r;
}

// One row of the table below: build makes the matrix, input is the point sent through it, and
// expected is the result after the division by w.
struct PointCase {
    std::string name;
    std::function<D3DXMATRIX()> build;
    D3DXVECTOR3 input;
    D3DXVECTOR3 expected;
};

// Turns the rotation functions, which write through a pointer, into an expression that returns the
// matrix by value.
D3DXMATRIX make(D3DXMATRIX* (*fn)(D3DXMATRIX*, float), float angle) {
    D3DXMATRIX m;
    fn(&m, angle);
    return m;
}

// The expected points can be followed by hand with two rules: a positive turn about x takes y to
// z, about y takes z to x, and about z takes x to y; and yaw-pitch-roll applies roll first, then
// pitch, then yaw.
std::vector<PointCase> pointCases() {
    return {
        {"translation",
         [] {
             D3DXMATRIX m;
             return *D3DXMatrixTranslation(&m, 1, 2, 3);
         },
         {1, 1, 1},
         {2, 3, 4}},
        {"scaling",
         [] {
             D3DXMATRIX m;
             return *D3DXMatrixScaling(&m, 2, 3, 4);
         },
         {1, 1, 1},
         {2, 3, 4}},
        {"rotation x", [] { return make(D3DXMatrixRotationX, kDeg90); }, {0, 1, 0}, {0, 0, 1}},
        {"rotation y", [] { return make(D3DXMatrixRotationY, kDeg90); }, {1, 0, 0}, {0, 0, -1}},
        {"rotation y of z", [] { return make(D3DXMatrixRotationY, kDeg90); }, {0, 0, 1}, {1, 0, 0}},
        {"rotation z", [] { return make(D3DXMatrixRotationZ, kDeg90); }, {1, 0, 0}, {0, 1, 0}},
        {"axis y equals rotation y",
         [] {
             D3DXMATRIX m;
             // The axis has length 2 on purpose: the function has to normalise it, or the result
             // would not be a pure rotation.
             D3DXVECTOR3 axis(0, 2, 0);
             return *D3DXMatrixRotationAxis(&m, &axis, kDeg90);
         },
         {1, 0, 0},
         {0, 0, -1}},
        {"axis (1,1,1) by 120 degrees cycles the axes",
         [] {
             D3DXMATRIX m;
             // A third of a turn about the diagonal moves x to y, y to z and z to x.
             D3DXVECTOR3 axis(1, 1, 1);
             return *D3DXMatrixRotationAxis(&m, &axis, D3DXToRadian(120));
         },
         {1, 0, 0},
         {0, 1, 0}},
        {"zero axis is the identity",
         [] {
             D3DXMATRIX m;
             D3DXVECTOR3 axis(0, 0, 0);
             return *D3DXMatrixRotationAxis(&m, &axis, 1.25f);
         },
         {1, 2, 3},
         {1, 2, 3}},
        {"yaw alone",
         [] {
             D3DXMATRIX m;
             return *D3DXMatrixRotationYawPitchRoll(&m, kDeg90, 0, 0);
         },
         {1, 0, 0},
         {0, 0, -1}},
        {"pitch then yaw",
         [] {
             D3DXMATRIX m;
             // Pitch takes (0,1,0) to (0,0,1), then yaw takes that to (1,0,0). With yaw first the
             // point would stay on y and end at (0,0,1).
             return *D3DXMatrixRotationYawPitchRoll(&m, kDeg90, kDeg90, 0);
         },
         {0, 1, 0},
         {1, 0, 0}},
        {"roll then pitch",
         [] {
             D3DXMATRIX m;
             // Roll takes (1,0,0) to (0,1,0), then pitch takes that to (0,0,1).
             return *D3DXMatrixRotationYawPitchRoll(&m, 0, kDeg90, kDeg90);
         },
         {1, 0, 0},
         {0, 0, 1}},
        {"look-at along +z",
         [] {
             D3DXMATRIX m;
             // The view axes agree with the world's here, so only the shift by the eye is left: z
             // = 0 becomes 5.
             D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
             return *D3DXMatrixLookAtLH(&m, &eye, &at, &up);
         },
         {1, 2, 0},
         {1, 2, 5}},
        {"look-at from +x",
         [] {
             D3DXMATRIX m;
             // The view runs along -x, which makes world +z the right-hand direction. Seen from
             // the eye the point is at (-10, 3, 1): 1 to the right, 3 up and 10 ahead.
             D3DXVECTOR3 eye(10, 0, 0), at(0, 0, 0), up(0, 1, 0);
             return *D3DXMatrixLookAtLH(&m, &eye, &at, &up);
         },
         {0, 3, 1},
         {1, 3, 10}},
        {"perspective near plane",
         [] {
             D3DXMATRIX m;
             // With a 90 degree angle the vertical scale is 1, so at the near distance of 1 the
             // point (1,1,1) lies in the corner of the view with depth 0.
             return *D3DXMatrixPerspectiveFovLH(&m, kDeg90, 1, 1, 101);
         },
         {1, 1, 1},
         {1, 1, 0}},
        {"perspective far plane",
         [] {
             D3DXMATRIX m;
             // The aspect ratio of 2 halves x alone: 101 * 0.5 / 101 = 0.5, while y gives -1 and
             // the far plane gives depth 1.
             return *D3DXMatrixPerspectiveFovLH(&m, kDeg90, 2, 1, 101);
         },
         {101, -101, 101},
         {0.5f, -1, 1}},
        {"ortho off-centre corner",
         [] {
             D3DXMATRIX m;
             // Bottom is 600 and top is 0, so y grows downwards as on a screen and the point (0,0)
             // lands in the upper left corner, (-1, 1).
             return *D3DXMatrixOrthoOffCenterLH(&m, 0, 800, 600, 0, 0, 1);
         },
         {0, 0, 0},
         {-1, 1, 0}},
        {"ortho off-centre far corner",
         [] {
             D3DXMATRIX m;
             return *D3DXMatrixOrthoOffCenterLH(&m, 0, 800, 600, 0, 0, 1);
         },
         {800, 600, 1},
         {1, -1, 1}},
        {"ortho centred",
         [] {
             D3DXMATRIX m;
             // Width and height are full extents around the origin, so the edges lie at 2 and 1.
             return *D3DXMatrixOrthoLH(&m, 4, 2, 0, 10);
         },
         {2, 1, 10},
         {1, 1, 1}},
        {"shadow straight down",
         [] {
             D3DXMATRIX m;
             // A fourth component of 0 makes the light a direction; the point falls along it onto
             // the plane y = 0.
             D3DXVECTOR4 light(0, -1, 0, 0);
             D3DXPLANE plane(0, -1, 0, 0);
             return *D3DXMatrixShadow(&m, &light, &plane);
         },
         {3, 5, 7},
         {3, 0, 7}},
        {"shadow slanted",
         [] {
             D3DXMATRIX m;
             D3DXVECTOR4 light(1, -1, 0, 0);
             // The plane normal has length 2, and the shadow must not depend on that. From a
             // height of 2 the point moves two steps along (1, -1) to x = 2.
             D3DXPLANE plane(0, 2, 0, 0);
             return *D3DXMatrixShadow(&m, &light, &plane);
         },
         {0, 2, 0},
         {2, 0, 0}},
        {"shadow of a point light",
         [] {
             D3DXMATRIX m;
             // With w = 1 the light is a position. The line from (0, 10, 0) through (1, 5, 0)
             // drops 5 for each step in x, so it meets the floor at x = 2.
             D3DXVECTOR4 light(0, 10, 0, 1);
             D3DXPLANE plane(0, 1, 0, 0);
             return *D3DXMatrixShadow(&m, &light, &plane);
         },
         {1, 5, 0},
         {2, 0, 0}},
        {"affine: rotation then translation",
         [] {
             D3DXMATRIX m;
             D3DXQUATERNION q;
             D3DXVECTOR3 axis(0, 1, 0), t(1, 2, 3);
             D3DXQuaternionRotationAxis(&q, &axis, kDeg90);
             // A null centre means a rotation about the origin: (1,0,0) turns to (0,0,-1), and the
             // translation moves it to (1,2,2).
             return *D3DXMatrixAffineTransformation(&m, 1, nullptr, &q, &t);
         },
         {1, 0, 0},
         {1, 2, 2}},
        {"affine: scaling, rotation about a centre, translation",
         [] {
             D3DXMATRIX m;
             D3DXQUATERNION q;
             D3DXVECTOR3 axis(0, 1, 0), centre(1, 0, 0), t(0, 0, 5);
             D3DXQuaternionRotationAxis(&q, &axis, kDeg90);
             // The steps in order: scaling about the origin gives (2,0,0); relative to the centre
             // that is (1,0,0), which turns to (0,0,-1); adding the centre gives (1,0,-1) and the
             // translation (1,0,4).
             return *D3DXMatrixAffineTransformation(&m, 2, &centre, &q, &t);
         },
         {1, 0, 0},
         {1, 0, 4}},
    };
}

} // namespace

TEST(D3DXMath, TransformsPointsAsHandComputed) {
    for (const PointCase& c : pointCases()) {
        SCOPED_TRACE(c.name);
        const D3DXMATRIX m = c.build();
        D3DXVECTOR3 out;
        // Treats the point as having w = 1 and divides by the resulting w. The perspective and
        // point-light cases need this division.
        D3DXVec3TransformCoord(&out, &c.input, &m);
        expectVec3Near(out, c.expected);
    }
}

TEST(D3DXMath, ShadowMatrixOfALightStraightDownFlattensOntoTheFloor) {
    D3DXMATRIX m;
    // A point at height p.y needs p.y / 0.9 steps along this direction to reach the floor. For (1,
    // 2, 3) that is about 2.22 steps, so x ends near 1.67. The point already on the floor takes no
    // step and must stay put.
    const D3DXVECTOR4 light(0.3f, -0.9f, 0.2f, 0);
    const D3DXPLANE plane(0, -1, 0, 0);
    D3DXMatrixShadow(&m, &light, &plane);
    for (const D3DXVECTOR3 p : {D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(-4, 7, 0.5f), D3DXVECTOR3(0, 0, 0)}) {
        D3DXVECTOR3 out;
        D3DXVec3TransformCoord(&out, &p, &m);
        EXPECT_NEAR(out.y, 0, kTolerance);
        // The point slides along the light direction.
        EXPECT_NEAR(out.x, p.x + light.x * (p.y / -light.y), kTolerance);
        EXPECT_NEAR(out.z, p.z + light.z * (p.y / -light.y), kTolerance);
    }
}

// Compares for exact equality, without a tolerance: a zero axis cannot be normalised, and its
// result must not carry rounding errors or NaN.
TEST(D3DXMath, RotationAboutAZeroAxisIsExactlyTheIdentityForAnyAngle) {
    D3DXMATRIX m, identity;
    D3DXMatrixIdentity(&identity);
    const D3DXVECTOR3 zero(0, 0, 0);
    for (float angle : {0.0f, 0.5f, 3.0f, -2.0f}) {
        D3DXMatrixRotationAxis(&m, &zero, angle);
        EXPECT_EQ(m, identity);
    }
    // The plants on a flat floor: axis (0,1,0) x n with n = (0,1,0), angle acos(1).
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXVECTOR3 axis;
    // The cross product of a vector with itself is the zero vector, so this reaches the zero-axis
    // case by way of computed values.
    D3DXVec3Cross(&axis, &up, &up);
    D3DXMatrixRotationAxis(&m, &axis, std::acos(D3DXVec3Dot(&up, &up)));
    EXPECT_EQ(m, identity);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&m));
    D3DXQUATERNION q;
    D3DXQuaternionRotationAxis(&q, &zero, 1.0f);
    EXPECT_EQ(q, D3DXQUATERNION(0, 0, 0, 1));
}

TEST(D3DXMath, MultiplyAppliesTheLeftMatrixFirstAndMatchesTheReference) {
    D3DXMATRIX t, r, tr;
    D3DXMatrixTranslation(&t, 1, 0, 0);
    D3DXMatrixRotationY(&r, kDeg90);
    // Translation first: (1,0,0) moves to (2,0,0) and turns to (0,0,-2). The other order would
    // give (1,0,-1), so the point tells the two apart.
    D3DXMatrixMultiply(&tr, &t, &r);
    D3DXVECTOR3 out;
    const D3DXVECTOR3 p(1, 0, 0);
    D3DXVec3TransformCoord(&out, &p, &tr);
    expectVec3Near(out, {0, 0, -2});

    std::mt19937 rng(7);
    for (int i = 0; i < 20; ++i) {
        const D3DXMATRIX a = randomMatrix(rng);
        const D3DXMATRIX b = randomMatrix(rng);
        D3DXMATRIX product;
        D3DXMatrixMultiply(&product, &a, &b);
        expectMatrixNear(product, referenceProduct(a, b), 1e-4f);
        // The operator has to agree with the function to the last bit.
        expectMatrixNear(a * b, product, 0);
        D3DXMATRIX aliased = a;
        // The output is also the left input. A product written straight into it would read
        // elements it had already replaced.
        D3DXMatrixMultiply(&aliased, &aliased, &b);
        expectMatrixNear(aliased, product, 0);
    }
}

TEST(D3DXMath, InverseGivesDeterminantAndRefusesSingularMatrices) {
    D3DXMATRIX m, inverse;
    float det = 0;
    D3DXMatrixTranslation(&m, 1, 2, 3);
    ASSERT_NE(D3DXMatrixInverse(&inverse, &det, &m), nullptr);
    EXPECT_FLOAT_EQ(det, 1);
    D3DXMATRIX expected;
    expectMatrixNear(inverse, *D3DXMatrixTranslation(&expected, -1, -2, -3));

    D3DXMatrixScaling(&m, 2, 3, 4);
    ASSERT_NE(D3DXMatrixInverse(&inverse, &det, &m), nullptr);
    // The determinant of a scaling is the product of its factors, 2 * 3 * 4.
    EXPECT_FLOAT_EQ(det, 24);
    EXPECT_FLOAT_EQ(D3DXMatrixDeterminant(&m), 24);
    expectMatrixNear(inverse, *D3DXMatrixScaling(&expected, 0.5f, 1 / 3.0f, 0.25f));

    // A factor of 0 flattens y, so no inverse exists. The call must return null and report the
    // determinant 0, and the matrix put into inverse beforehand must survive unchanged.
    D3DXMatrixScaling(&m, 1, 0, 1);
    D3DXMATRIX untouched;
    D3DXMatrixTranslation(&untouched, 9, 9, 9);
    inverse = untouched;
    EXPECT_EQ(D3DXMatrixInverse(&inverse, &det, &m), nullptr);
    EXPECT_EQ(det, 0);
    EXPECT_EQ(inverse, untouched);

    std::mt19937 rng(11);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (int i = 0; i < 20; ++i) {
        const D3DXMATRIX a = randomMatrix(rng);
        ASSERT_NE(D3DXMatrixInverse(&inverse, &det, &a), nullptr);
        // Wider than the default, because a random matrix may be close to singular, and the
        // inverse then magnifies rounding errors.
        expectMatrixNear(referenceProduct(a, inverse), identity, 2e-3f);
        D3DXMATRIX aliased = a;
        // Covers two things at once: the determinant pointer may be null, and the output may be
        // the input.
        D3DXMatrixInverse(&aliased, nullptr, &aliased);
        expectMatrixNear(aliased, inverse, 0);
    }
}

TEST(D3DXMath, TransposeAndOperators) {
    const D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    D3DXMATRIX t;
    D3DXMatrixTranspose(&t, &m);
    // The elements count up row by row, so (1,0) holds 5 and has to appear at (0,1). The _43
    // member counts from 1: it is (3,2), which takes the 12 from (2,3).
    EXPECT_EQ(t(0, 1), 5);
    EXPECT_EQ(t(3, 0), 4);
    EXPECT_EQ(t._43, 12);
    // Transposing in place has to swap pairs; copying one way would lose half of the matrix.
    D3DXMatrixTranspose(&t, &t);
    EXPECT_EQ(t, m);
    EXPECT_EQ((m + m)(2, 2), 22);
    EXPECT_EQ((m - m)(1, 3), 0);
    EXPECT_EQ((2.0f * m)._44, 32);
    EXPECT_EQ((m / 2.0f)._12, 1);
    // The conversion exposes the 16 floats row by row, so index 4 is the start of the second row.
    const float* raw = m;
    EXPECT_EQ(raw[4], 5);
    EXPECT_EQ(D3DXMATRIX(raw), m);
}

TEST(D3DXMath, VectorsAsHandComputed) {
    D3DXVECTOR3 out;
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
    expectVec3Near(*D3DXVec3Cross(&out, &x, &y), {0, 0, 1});
    expectVec3Near(*D3DXVec3Cross(&out, &y, &x), {0, 0, -1});
    const D3DXVECTOR3 v(3, 4, 0);
    EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 5);
    EXPECT_FLOAT_EQ(D3DXVec3LengthSq(&v), 25);
    EXPECT_FLOAT_EQ(D3DXVec3Dot(&v, &x), 3);
    expectVec3Near(*D3DXVec3Normalize(&out, &v), {0.6f, 0.8f, 0});
    const D3DXVECTOR3 zero(0, 0, 0);
    // A vector without length stays zero instead of turning into NaN through a division by zero.
    EXPECT_EQ(*D3DXVec3Normalize(&out, &zero), zero);
    expectVec3Near(*D3DXVec3Lerp(&out, &x, &v, 0.5f), {2, 2, 0});
    expectVec3Near(*D3DXVec3Scale(&out, &v, -2), {-6, -8, 0});
    const D3DXVECTOR3 a(1, 5, -2), b(3, -1, 0);
    expectVec3Near(*D3DXVec3Maximize(&out, &a, &b), {3, 5, 0});
    expectVec3Near(*D3DXVec3Minimize(&out, &a, &b), {1, -1, -2});
    expectVec3Near(*D3DXVec3Add(&out, &a, &b), {4, 4, -2});
    expectVec3Near(*D3DXVec3Subtract(&out, &a, &b), {-2, 6, -2});
    // The expression comes down to b - a, thus (2, -6, 2), and uses the unary minus, the scalar on
    // the left and the division on the way.
    expectVec3Near(-a + 2 * b - b / 1.0f, {2, -6, 2});

    D3DXMATRIX t;
    D3DXMatrixTranslation(&t, 5, 5, 5);
    // A normal is a direction, so the translation must not move it.
    expectVec3Near(*D3DXVec3TransformNormal(&out, &a, &t), a);
    D3DXVECTOR4 v4;
    D3DXVec3Transform(&v4, &a, &t);
    EXPECT_EQ(v4, D3DXVECTOR4(6, 10, 3, 1));
    const D3DXVECTOR4 direction(1, 2, 3, 0);
    // A fourth component of 0 switches the translation off, in contrast to the point above, whose
    // w of 1 turns (1, 5, -2) into (6, 10, 3).
    D3DXVec4Transform(&v4, &direction, &t);
    EXPECT_EQ(v4, direction);

    const D3DXVECTOR2 p(3, 4), q(1, 0);
    EXPECT_FLOAT_EQ(D3DXVec2Length(&p), 5);
    EXPECT_FLOAT_EQ(D3DXVec2Dot(&p, &q), 3);
    D3DXVECTOR2 out2;
    EXPECT_EQ(*D3DXVec2Lerp(&out2, &p, &q, 0.5f), D3DXVECTOR2(2, 2));
    D3DXVec2Normalize(&out2, &p);
    EXPECT_NEAR(out2.y, 0.8f, kTolerance);
    D3DXVECTOR4 n4;
    const D3DXVECTOR4 four(0, 0, 3, 4);
    D3DXVec4Normalize(&n4, &four);
    EXPECT_NEAR(n4.w, 0.8f, kTolerance);
    EXPECT_FLOAT_EQ(D3DXVec4Length(&four), 5);
}

TEST(D3DXMath, TransformCoordDividesByW) {
    D3DXMATRIX m;
    D3DXMatrixScaling(&m, 1, 1, 1);
    // These two elements make w = z + 2. For the point (2, 4, 2) that is 4, and the division gives
    // (0.5, 1, 0.5).
    m._44 = 2;
    m._34 = 1;
    const D3DXVECTOR3 p(2, 4, 2);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &p, &m);
    expectVec3Near(out, {0.5f, 1, 0.5f});
}

TEST(D3DXMath, ProjectAndUnprojectThroughAViewport) {
    // The viewport starts at (10, 20), so x = 10 + (x + 1) * 400 and y = 20 + (1 - y) * 300. The
    // centre lands at (410, 320), and y is flipped because screen rows grow downwards.
    const D3DVIEWPORT8 viewport{10, 20, 800, 600, 0, 1};
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXVECTOR3 out;
    const D3DXVECTOR3 centre(0, 0, 0.5f), topRight(1, 1, 0), bottomLeft(-1, -1, 1);
    expectVec3Near(*D3DXVec3Project(&out, &centre, &viewport, &identity, &identity, &identity),
                   {410, 320, 0.5f});
    // A null matrix counts as the identity, tried here for each of the three places in turn.
    expectVec3Near(*D3DXVec3Project(&out, &topRight, &viewport, &identity, nullptr, nullptr), {810, 20, 0});
    expectVec3Near(*D3DXVec3Project(&out, &bottomLeft, &viewport, nullptr, nullptr, &identity), {10, 620, 1});

    // The depth range is narrowed to 0.25..0.75, so Project has to squeeze z into it and Unproject
    // has to undo that before it inverts the matrices.
    const D3DVIEWPORT8 depthRange{0, 0, 640, 480, 0.25f, 0.75f};
    D3DXMATRIX projection, view, world;
    D3DXMatrixPerspectiveFovLH(&projection, D3DXToRadian(45), 640.0f / 480.0f, 0.5f, 200);
    const D3DXVECTOR3 eye(3, 10, -20), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixRotationY(&world, 0.3f);
    for (const D3DXVECTOR3 p : {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(2, -1, 4), D3DXVECTOR3(-5, 3, 1)}) {
        D3DXVECTOR3 screen, back;
        D3DXVec3Project(&screen, &p, &depthRange, &projection, &view, &world);
        EXPECT_GE(screen.z, 0.25f);
        EXPECT_LE(screen.z, 0.75f);
        ASSERT_NE(D3DXVec3Unproject(&back, &screen, &depthRange, &projection, &view, &world), nullptr);
        expectVec3Near(back, p, 2e-3f);
    }
    // At the centre of the view the point lands in the middle of the viewport.
    D3DXVec3Project(&out, &at, &depthRange, &projection, &view, nullptr);
    EXPECT_NEAR(out.x, 320, 1e-3f);
    EXPECT_NEAR(out.y, 240, 1e-3f);
}

TEST(D3DXMath, QuaternionMatchesTheMatrixRotations) {
    const D3DXVECTOR3 axes[] = {{0, 1, 0}, {1, 0, 0}, {0.3f, -0.5f, 0.8f}, {-2, 1, 1}};
    for (const D3DXVECTOR3& axis : axes) {
        // At 3.1 radians the quaternion's w is cos(1.55), about 0.02, so a conversion back from
        // the matrix that always divides by w would lose precision here.
        for (float angle : {0.4f, 1.7f, -2.9f, 3.1f}) {
            D3DXQUATERNION q;
            D3DXMATRIX fromQ, fromAxis;
            D3DXQuaternionRotationAxis(&q, &axis, angle);
            D3DXMatrixRotationQuaternion(&fromQ, &q);
            D3DXMatrixRotationAxis(&fromAxis, &axis, angle);
            expectMatrixNear(fromQ, fromAxis);

            // Back from the matrix: the same rotation (q or -q).
            D3DXQUATERNION back;
            D3DXQuaternionRotationMatrix(&back, &fromAxis);
            EXPECT_NEAR(std::fabs(D3DXQuaternionDot(&back, &q)), 1, 1e-4f);
        }
    }
}

TEST(D3DXMath, QuaternionMultiplyRotatesByTheFirstThenTheSecond) {
    D3DXQUATERNION a, b, ab;
    const D3DXVECTOR3 axisA(1, 0, 0), axisB(0.2f, 1, -0.4f);
    D3DXQuaternionRotationAxis(&a, &axisA, 0.8f);
    D3DXQuaternionRotationAxis(&b, &axisB, -1.3f);
    // The first factor acts first, in step with the matrix product ma * mb below. The textbook
    // quaternion product has the reverse order.
    D3DXQuaternionMultiply(&ab, &a, &b);
    D3DXMATRIX ma, mb, mab;
    D3DXMatrixRotationQuaternion(&ma, &a);
    D3DXMatrixRotationQuaternion(&mb, &b);
    D3DXMatrixRotationQuaternion(&mab, &ab);
    expectMatrixNear(mab, ma * mb);
    EXPECT_EQ(a * b, ab);

    D3DXQUATERNION inverse, product;
    D3DXQuaternionInverse(&inverse, &a);
    D3DXQuaternionMultiply(&product, &a, &inverse);
    EXPECT_NEAR(product.w, 1, kTolerance);
    EXPECT_NEAR(product.x, 0, kTolerance);

    D3DXQUATERNION ypr;
    D3DXMATRIX mypr, expected;
    D3DXQuaternionRotationYawPitchRoll(&ypr, 0.5f, -0.7f, 1.1f);
    D3DXMatrixRotationQuaternion(&mypr, &ypr);
    // Both routes use the same three angles, so this ties the quaternion to the matrix order of
    // roll, pitch, yaw.
    expectMatrixNear(mypr, *D3DXMatrixRotationYawPitchRoll(&expected, 0.5f, -0.7f, 1.1f));
}

TEST(D3DXMath, SlerpTakesTheShorterArc) {
    D3DXQUATERNION identity, quarter, half, out;
    const D3DXVECTOR3 axis(0, 1, 0);
    D3DXQuaternionIdentity(&identity);
    D3DXQuaternionRotationAxis(&quarter, &axis, kDeg90);
    // Halfway between no turn and 90 degrees is a turn of 45, so y is sin(22.5 degrees), about
    // 0.383, and w about 0.924.
    D3DXQuaternionRotationAxis(&half, &axis, kDeg90 / 2);

    D3DXQuaternionSlerp(&out, &identity, &quarter, 0.5f);
    EXPECT_NEAR(out.y, half.y, kTolerance);
    EXPECT_NEAR(out.w, half.w, kTolerance);
    EXPECT_NEAR(D3DXQuaternionLength(&out), 1, kTolerance);

    // -quarter is the same rotation; the slerp turns the short way and gives the same result.
    const D3DXQUATERNION negated = -quarter;
    // The dot product with the identity is negative here, about -0.707. Without a change of sign
    // the blend would go the long way round.
    D3DXQuaternionSlerp(&out, &identity, &negated, 0.5f);
    EXPECT_NEAR(out.y, half.y, kTolerance);
    EXPECT_NEAR(out.w, half.w, kTolerance);

    EXPECT_EQ(*D3DXQuaternionSlerp(&out, &identity, &quarter, 0), identity);
    D3DXQuaternionSlerp(&out, &identity, &quarter, 1);
    EXPECT_NEAR(out.y, quarter.y, kTolerance);
    EXPECT_NEAR(out.w, quarter.w, kTolerance);

    // Nearly equal rotations: linear blend, never NaN.
    const D3DXQUATERNION close(0, 1e-5f, 0, 1);
    // In float the dot product of these two is 1, so the sine in the usual slerp formula is 0 and
    // cannot be a divisor.
    D3DXQuaternionSlerp(&out, &identity, &close, 0.5f);
    EXPECT_NEAR(out.y, 0.5e-5f, 1e-7f);
    EXPECT_FALSE(std::isnan(out.w));
    D3DXQuaternionSlerp(&out, &identity, &identity, 0.3f);
    EXPECT_EQ(out, identity);

    // Not renormalised: the blend of unnormalised keys keeps their scale.
    const D3DXQUATERNION doubled = identity * 2.0f;
    // The dot product is 4, beyond what acos accepts, and the result must still keep w = 2.
    D3DXQuaternionSlerp(&out, &doubled, &doubled, 0.5f);
    EXPECT_NEAR(out.w, 2, kTolerance);

    D3DXQUATERNION normal;
    D3DXQuaternionNormalize(&normal, &doubled);
    EXPECT_EQ(normal, identity);
    const D3DXQUATERNION zero(0, 0, 0, 0);
    EXPECT_EQ(*D3DXQuaternionNormalize(&normal, &zero), zero);
    D3DXQUATERNION conjugate;
    EXPECT_EQ(*D3DXQuaternionConjugate(&conjugate, &quarter), D3DXQUATERNION(0, -quarter.y, 0, quarter.w));
}

TEST(D3DXMath, PlanesAsHandComputed) {
    D3DXPLANE plane;
    const D3DXVECTOR3 a(0, 2, 0), b(0, 2, 1), c(1, 2, 0);
    // The normal is (b - a) x (c - a) = (0,0,1) x (1,0,0) = (0,1,0). Swapping two of the points
    // would turn it over. The last term is minus the height, -2.
    D3DXPlaneFromPoints(&plane, &a, &b, &c);
    EXPECT_EQ(plane, D3DXPLANE(0, 1, 0, -2));
    const D3DXVECTOR3 p(5, 7, 5);
    // The point counts with w = 1, giving 7 - 2 = 5, its distance from the plane. The two calls
    // below leave the -2 out and give 7.
    EXPECT_FLOAT_EQ(D3DXPlaneDotCoord(&plane, &p), 5);
    EXPECT_FLOAT_EQ(D3DXPlaneDotNormal(&plane, &p), 7);
    const D3DXVECTOR4 p4(5, 7, 5, 0);
    EXPECT_FLOAT_EQ(D3DXPlaneDot(&plane, &p4), 7);

    const D3DXPLANE scaled(0, 0, -4, 8);
    // The distance term is divided by the length of the normal as well, 8 / 4 = 2, so the plane
    // itself stays where it was.
    D3DXPlaneNormalize(&plane, &scaled);
    EXPECT_EQ(plane, D3DXPLANE(0, 0, -1, 2));
    const D3DXPLANE empty(0, 0, 0, 3);
    // With no normal to scale by, all four terms become zero, the 3 included.
    EXPECT_EQ(*D3DXPlaneNormalize(&plane, &empty), D3DXPLANE(0, 0, 0, 0));

    const D3DXVECTOR3 point(1, 1, 1), normal(0, 0, 1);
    D3DXPlaneFromPointNormal(&plane, &point, &normal);
    EXPECT_EQ(plane, D3DXPLANE(0, 0, 1, -1));
    D3DXVECTOR3 hit;
    const D3DXVECTOR3 from(3, 4, -1), to(3, 4, 5);
    // The plane is z = 1 and the line runs from z = -1 to z = 5, so it is met a third of the way
    // along.
    ASSERT_NE(D3DXPlaneIntersectLine(&hit, &plane, &from, &to), nullptr);
    expectVec3Near(hit, {3, 4, 1});
    const D3DXVECTOR3 sideways(9, 4, -1);
    // Both ends have z = -1, so the line is parallel to the plane and there is no point to return.
    EXPECT_EQ(D3DXPlaneIntersectLine(&hit, &plane, &from, &sideways), nullptr);
}

TEST(D3DXMath, ColoursConvertToAndFromPackedWords) {
    const D3DXCOLOR c(0x80FF4000u);
    EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_FLOAT_EQ(c.g, 64 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0);
    EXPECT_EQ(static_cast<DWORD>(c), 0x80FF4000u);
    // Channels are clamped before packing: 2 becomes FF and -1 becomes 00. The 0.5 is 127.5 of 255
    // and rounds up to 80.
    EXPECT_EQ(static_cast<DWORD>(D3DXCOLOR(2, -1, 0.5f, 1)), 0xFFFF0080u);
    const D3DCOLORVALUE value = D3DXCOLOR(0.25f, 0.5f, 0.75f, 1);
    EXPECT_EQ(value.g, 0.5f);
    D3DXCOLOR out;
    const D3DXCOLOR black(0, 0, 0, 0), white(1, 1, 1, 1);
    EXPECT_EQ(*D3DXColorLerp(&out, &black, &white, 0.25f), D3DXCOLOR(0.25f, 0.25f, 0.25f, 0.25f));
    EXPECT_EQ(*D3DXColorModulate(&out, &c, &white), c);
}

namespace {

// The composed matrices written out as products of the elementary ones, multiplied by the reference.
D3DXMATRIX referenceYawPitchRoll(float yaw, float pitch, float roll) {
    D3DXMATRIX z, x, y;
    D3DXMatrixRotationZ(&z, roll);
    D3DXMatrixRotationX(&x, pitch);
    D3DXMatrixRotationY(&y, yaw);
    // Roll stands on the left and yaw on the right, so roll acts first.
    return referenceProduct(referenceProduct(z, x), y);
}

D3DXMATRIX referenceAffine(float s, const D3DXVECTOR3& centre, const D3DXQUATERNION& q,
                           const D3DXVECTOR3& t) {
    D3DXMATRIX scaling, toCentre, rotation, fromCentre, translation;
    D3DXMatrixScaling(&scaling, s, s, s);
    D3DXMatrixTranslation(&toCentre, -centre.x, -centre.y, -centre.z);
    D3DXMatrixRotationQuaternion(&rotation, &q);
    D3DXMatrixTranslation(&fromCentre, centre.x, centre.y, centre.z);
    D3DXMatrixTranslation(&translation, t.x, t.y, t.z);
    // The scaling comes before the shift to the centre, so it acts about the origin; only the
    // rotation uses the centre.
    return referenceProduct(
        referenceProduct(referenceProduct(referenceProduct(scaling, toCentre), rotation), fromCentre),
        translation);
}

} // namespace

TEST(D3DXMath, ComposedMatricesMatchTheReference) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f), value(-5, 5);
    for (int i = 0; i < 25; ++i) {
        const float yaw = angle(rng), pitch = angle(rng), roll = angle(rng);
        D3DXMATRIX m;
        D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
        expectMatrixNear(m, referenceYawPitchRoll(yaw, pitch, roll));

        const D3DXVECTOR3 axis(value(rng), value(rng), value(rng)),
            centre(value(rng), value(rng), value(rng));
        const D3DXVECTOR3 t(value(rng), value(rng), value(rng));
        D3DXQUATERNION q;
        D3DXQuaternionRotationAxis(&q, &axis, angle(rng));
        // The factor may be negative, in which case the scaling also mirrors the points.
        const float s = value(rng);
        D3DXMatrixAffineTransformation(&m, s, &centre, &q, &t);
        expectMatrixNear(m, referenceAffine(s, centre, q, t), 1e-3f);

        // Look-at: an orthonormal rotation that puts the eye at the origin and the target on +z.
        const D3DXVECTOR3 eye(value(rng), value(rng), value(rng)), at(value(rng), value(rng), value(rng));
        const D3DXVECTOR3 up(0, 1, 0);
        D3DXMatrixLookAtLH(&m, &eye, &at, &up);
        D3DXVECTOR3 out;
        expectVec3Near(*D3DXVec3TransformCoord(&out, &eye, &m), {0, 0, 0}, 1e-3f);
        const D3DXVECTOR3 toTarget = at - eye;
        // The target has to lie straight ahead, at its true distance from the eye, so the view
        // neither scales nor tilts.
        expectVec3Near(*D3DXVec3TransformCoord(&out, &at, &m), {0, 0, D3DXVec3Length(&toTarget)}, 1e-3f);
        // A determinant of 1 rules out mirroring and scaling. The translation row does not affect
        // it.
        EXPECT_NEAR(D3DXMatrixDeterminant(&m), 1, 1e-4f);
    }
}
