/*
 * Decodes hand-made CPUID records into capability answers and compares the fast vector, matrix and
 * quaternion routines with D3DX or with worked values. The capability tests feed fixed leaves to
 * cpuCapsFrom, so their results do not depend on the machine; one test instead runs the real
 * detection, which writes the shared flags g_bUse3DNow and g_bUseSSE. The math tests call the fast
 * routine and its D3DX counterpart on the same inputs and compare elements, exactly or within a
 * tolerance. One matrix grid supplies both the product test and the inversion test.
 */
#include "models/CpuCaps.h"
#include "models/Math3DNow.h"
#include "models/TransformMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Tolerance of the fast routines against D3DX: single-precision rounding of values up to about 10.
constexpr float kTolerance = 1e-5f;

// Builds a record that counts as probed, with standard leaf 1 as the highest. The cache leaves
// keep their defaults, so a test that needs them fills them in afterwards. The vendor text is
// copied without a length check and must fit szVendor with its terminator; the longest used here
// has 12 characters.
CpuIdLeaves leavesOf(const char* vendor, uint32_t leaf1Eax, uint32_t leaf1Edx, uint32_t maxExtended,
                     uint32_t extendedEdx) {
    CpuIdLeaves l;
    l.bProbed = true;
    l.nMaxStandard = 1;
    std::strcpy(l.szVendor, vendor);
    l.nLeaf1Eax = leaf1Eax;
    l.nLeaf1Edx = leaf1Edx;
    l.nMaxExtended = maxExtended;
    l.nExtendedEdx = extendedEdx;
    return l;
}

TEST(CpuCaps, VendorFeaturesAnd3DNowBit) {
    // Signature 0x580 holds the model in bits 4 to 7 (8) and the family in bits 8 to 11 (5). In
    // 0x008001BF bits 0 and 23 are set and bit 11 is clear, which gives the answers 1, 1 and 0
    // below. Bit 31 of the extended word is the 3DNow! flag behind query 26.
    const CpuIdLeaves k6 = leavesOf("AuthenticAMD", 0x580, 0x008001BF, 0x80000005, 0x80000000u);
    EXPECT_EQ(cpuCapsFrom(k6, 0), 1);
    EXPECT_EQ(cpuCapsFrom(k6, 1), 4); // family 5 model 8
    EXPECT_EQ(cpuCapsFrom(k6, 26), 1);
    EXPECT_EQ(cpuCapsFrom(k6, 4), 1);
    EXPECT_EQ(cpuCapsFrom(k6, 5), 1);  // bit 0
    EXPECT_EQ(cpuCapsFrom(k6, 15), 0); // bit 11
    EXPECT_EQ(cpuCapsFrom(k6, 23), 1); // bit 23
    EXPECT_EQ(cpuCapsFrom(k6, 28), 0);
    // Query 2 returns the address of the vendor text as an integer, so it has to be cast back
    // before the comparison.
    EXPECT_STREQ(reinterpret_cast<const char*>(cpuCapsFrom(k6, 2)), "AuthenticAMD");

    // Bits 25 and 26 of 0x178BFBFF are set, so SSE and SSE2 are reported, while bit 31 of
    // 0x2C100800 is clear, so query 26 gives 0.
    const CpuIdLeaves modern = leavesOf("GenuineIntel", 0x906A4, 0x178BFBFF, 0x80000008, 0x2C100800);
    EXPECT_EQ(cpuCapsFrom(modern, 0), 2);
    EXPECT_EQ(cpuCapsFrom(modern, 26), 0); // no 3DNow! on current processors
    EXPECT_EQ(cpuCapsFrom(modern, 28), 1); // SSE
    EXPECT_EQ(cpuCapsFrom(modern, 29), 1);
    EXPECT_EQ(cpuCapsFrom(modern, 30), 0); // AMD-only cache bytes

    const CpuIdLeaves noExtended = leavesOf("CyrixInstead", 0x520, 0, 0, 0x80000000u);
    EXPECT_EQ(cpuCapsFrom(noExtended, 0), 3);
    EXPECT_EQ(cpuCapsFrom(leavesOf("Other", 0, 0, 0, 0), 0), 0);
    // A default-built record stands for a processor that could not be probed; query 4, which gave
    // 1 for the filled record above, gives 0 here.
    CpuIdLeaves failed;
    EXPECT_EQ(cpuCapsFrom(failed, 4), 0);

    // The highest extended leaf is 0x80000006, so both cache leaves count as present. The bytes
    // differ on purpose, so that a wrong shift shows: 0xAABBCCDD yields 0xAA from the top byte and
    // 0xDD from the lowest.
    CpuIdLeaves amdCache = leavesOf("AuthenticAMD", 0x630, 0, 0x80000006, 0);
    amdCache.anLeaf5[0] = 0x11223344;
    amdCache.anLeaf5[1] = 0xAABBCCDD;
    amdCache.anLeaf6[2] = 0x01004140;
    amdCache.anLeaf6[0] = 0x12345678;
    EXPECT_EQ(cpuCapsFrom(amdCache, 30), 0xAA);
    EXPECT_EQ(cpuCapsFrom(amdCache, 33), 0xDD);
    EXPECT_EQ(cpuCapsFrom(amdCache, 34), 0x11); // type 6 only
    // 0x01004140 is split into the upper 16 bits (0x0100), bits 12 to 15 (4), bits 8 to 11 (1) and
    // the low byte (0x40). 0x12345678 gives 1 from its top four bits and 0x234 from the twelve
    // below them.
    EXPECT_EQ(cpuCapsFrom(amdCache, 46), 0x0100);
    EXPECT_EQ(cpuCapsFrom(amdCache, 47), 4);
    EXPECT_EQ(cpuCapsFrom(amdCache, 48), 1);
    EXPECT_EQ(cpuCapsFrom(amdCache, 49), 0x40);
    EXPECT_EQ(cpuCapsFrom(amdCache, 50), 1);
    EXPECT_EQ(cpuCapsFrom(amdCache, 51), 0x234);
    // A query number that is not known answers 0.
    EXPECT_EQ(cpuCapsFrom(amdCache, 99), 0);
}

TEST(CpuCaps, ProcessorTypes) {
    // Each row is vendor number, family, model and expected type, with the vendor numbers query 0
    // returns: 1 AMD, 2 Intel, 3 Cyrix. Rows ending in 0 are combinations without a type of their
    // own.
    const int table[][4] = {{1, 4, 9, 1},  {1, 5, 3, 2},  {1, 5, 7, 3},  {1, 5, 8, 4},  {1, 5, 12, 5},
                            {1, 6, 2, 6},  {2, 4, 1, 7},  {2, 4, 5, 11}, {2, 4, 8, 13}, {2, 5, 2, 14},
                            {2, 5, 4, 15}, {2, 6, 1, 16}, {2, 6, 5, 17}, {2, 6, 7, 19}, {2, 6, 8, 0},
                            {3, 5, 2, 0},  {2, 15, 0, 0}, {1, 15, 1, 0}};
    for (const auto& row : table) {
        EXPECT_EQ(cpuProcessorType(row[0], row[1], row[2]), row[3])
            << row[0] << " " << row[1] << " " << row[2];
    }
}

TEST(CpuCaps, ThisProcessorSelectsTheSSEPathAndNever3DNow) {
    // Must run first, because it sets the two flags that the checks below read.
    detectProcessorFeatures();
    EXPECT_EQ(g_bUse3DNow, GetCpuCaps(26) != 0);
    EXPECT_EQ(g_bUseSSE, HasCpuSSE());
#if defined(__x86_64__)
    // SSE belongs to the x86-64 baseline, so the fast path has to be chosen on such a build.
    EXPECT_TRUE(g_bUseSSE);
    EXPECT_TRUE(useFastMath());
#endif
    // useFastMath must follow the flags as they are at the call, not an answer kept from
    // detection. Both flags stay false after this test, so a later one that needs the fast path
    // has to set them again.
    g_bUse3DNow = false;
    g_bUseSSE = false;
    EXPECT_FALSE(useFastMath());
}

// A grid of rotation-translation-scale matrices and vectors.
std::vector<D3DXMATRIX> matrixGrid() {
    // Four yaws, three pitches and three offsets give 36 matrices in a fixed order, so a failing
    // index can be reproduced.
    std::vector<D3DXMATRIX> grid;
    for (float yaw : {0.0f, 0.7f, -2.1f, 3.1f}) {
        for (float pitch : {0.0f, 1.3f, -0.4f}) {
            for (float t : {0.0f, 2.5f, -7.0f}) {
                D3DXMATRIX m;
                // Fills all sixteen elements, so the translation and the fourth column have to be
                // set after it.
                D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, 0.3f * yaw);
                m._41 = t;
                m._42 = -0.5f * t;
                m._43 = 1.0f + t;
                m._14 = 0.125f * pitch; // not affine: the products still agree
                grid.push_back(m);
            }
        }
    }
    return grid;
}

// Index i stands for row i / 4 and column i % 4, so 7 is m[1][3]. The tolerance is absolute, and a
// mismatch does not stop the loop, so all differing elements are reported.
void expectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.m[i / 4][i % 4], b.m[i / 4][i % 4], kTolerance);
    }
}

TEST(FastMath, MatrixProductAndTransformMatchD3DXOverAGrid) {
    const std::vector<D3DXMATRIX> grid = matrixGrid();
    for (size_t i = 0; i < grid.size(); ++i) {
        const D3DXMATRIX& a = grid[i];
        // 7 and 36 share no factor, so every matrix serves as b exactly once: i = 0 takes 3 and i
        // = 5 takes 38 % 36 = 2. No matrix is paired with itself.
        const D3DXMATRIX& b = grid[(i * 7 + 3) % grid.size()];
        D3DXMATRIX fast, plain;
        Mat4Multiply3DNow(&fast, &a, &b);
        // The fast routine forms B x A from the arguments (A, B), hence the swapped operands here.
        D3DXMatrixMultiply(&plain, &b, &a);
        expectMatrixNear(fast, plain);
        D3DXMATRIX aliased = a;
        Mat4Multiply3DNow(&aliased, &aliased, &b); // out equal to A: B x A, not a mixture
        expectMatrixNear(aliased, plain);
        aliased = b;
        // Now the output shares storage with the second operand, which must also be read before it
        // is overwritten.
        Mat4Multiply3DNow(&aliased, &a, &aliased);
        expectMatrixNear(aliased, plain);

        // With w = 1 the translation row takes part in the result; x grows from 0 to 17.5 over the
        // grid.
        const D3DXVECTOR4 v(0.5f * static_cast<float>(i), -1.0f, 2.0f, 1.0f);
        D3DXVECTOR4 vf, vp;
        Vec4Transform3DNow(&vf, &v, &a);
        D3DXVec4Transform(&vp, &v, &a);
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(vf[c], vp[c], kTolerance);
        }
    }
}

TEST(FastMath, VectorRoutinesMatchD3DX) {
    const D3DXVECTOR3 vectors[] = {
        {1, 2, 3}, {-4, 0.5f, 8}, {0, 0, 0}, {1e-3f, -2e-3f, 5e-4f}, {100, -50, 25}};
    for (const D3DXVECTOR3& a : vectors) {
        for (const D3DXVECTOR3& b : vectors) {
            D3DXVECTOR3 fast, plain;
            Vec3Add3DNow(&fast, &a, &b);
            // Sum, difference and scaling round once per component, so exact equality is expected.
            // The cross product rounds several times and gets a tolerance.
            EXPECT_EQ(fast, a + b);
            Vec3Sub3DNow(&fast, &a, &b);
            EXPECT_EQ(fast, a - b);
            Vec3Scale3DNow(&fast, &a, b.y);
            D3DXVec3Scale(&plain, &a, b.y);
            EXPECT_EQ(fast, plain);
            Vec3Cross3DNow(&fast, &a, &b);
            D3DXVec3Cross(&plain, &a, &b);
            for (int c = 0; c < 3; ++c) {
                // The allowance grows with the result: for (1, 2, 3) and (100, -50, 25) the x
                // component is 2 * 25 + 3 * 50 = 200, which allows about 2e-4.
                EXPECT_NEAR(fast[c], plain[c], 1e-6f * (1.0f + std::fabs(plain[c])));
            }
        }
        D3DXVECTOR3 fast, plain;
        // The list contains the zero vector, for which D3DX returns zero; dividing by its length
        // would give NaN and fail the comparison.
        Vec3Normalize3DNow(&fast, &a);
        D3DXVec3Normalize(&plain, &a);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(fast[c], plain[c], 1e-6f);
        }
    }
}

TEST(FastMath, QuaternionSlerpEdgesAndMiddleRange) {
    const D3DXQUATERNION q1(0.0f, 0.0f, std::sin(0.2f), std::cos(0.2f));
    const D3DXQUATERNION q2(std::sin(0.6f), 0.0f, 0.0f, std::cos(0.6f));
    D3DXQUATERNION out;
    // Equal inputs have an angle of zero, where the usual division by its sine is not possible.
    QuatSlerp3DNow(&out, &q1, &q1, 0.4f);
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(out[c], q1[c], 1e-6f);
    }
    QuatSlerp3DNow(&out, &q1, &q2, 0.0f);
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(out[c], q1[c], 1e-5f);
    }
    QuatSlerp3DNow(&out, &q1, &q2, 1.0f);
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(out[c], q2[c], 1e-5f);
    }
    // The dot product of q1 and q2 is cos(0.2) * cos(0.6), about 0.81. It is positive, so D3DX
    // flips no sign and both routines follow the same arc.
    for (float t : {0.25f, 0.5f, 0.8f}) {
        D3DXQUATERNION plain;
        QuatSlerp3DNow(&out, &q1, &q2, t);
        D3DXQuaternionSlerp(&plain, &q1, &q2, t);
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(out[c], plain[c], 1e-5f);
        }
    }
    const D3DXQUATERNION opposite = -q1; // defined: the linear blend
    QuatSlerp3DNow(&out, &q1, &opposite, 0.25f);
    for (int c = 0; c < 4; ++c) {
        // The weights 0.75 and 0.25 act on q1 and -q1, which leaves 0.5 * q1. No sign is flipped,
        // unlike in QuatSlerpShorter3DNow, and the result is not of unit length.
        EXPECT_NEAR(out[c], 0.5f * q1[c], 1e-6f);
    }
}

// The shorter-arc slerp of the pose against D3DX's over pairs at every kind of angle: parallel,
// within the linear band, small, large, past a half turn (the sign flip) and opposite.
TEST(FastMath, ShorterArcSlerpMatchesD3DXOverATable) {
    const D3DXQUATERNION base(0.0f, std::sin(0.3f), 0.0f, std::cos(0.3f));
    std::vector<D3DXQUATERNION> others;
    // The axis (0.6, 0, 0.8) is perpendicular to the y axis of base, so the dot product is
    // cos(0.3) * cos(half). It turns negative beyond about 1.57, so 2.0, 3.0 and 3.14159 need the
    // sign flip; for 2.0 it is about -0.40.
    for (float half : {0.0f, 0.01f, 0.03f, 0.2f, 0.9f, 1.5f, 2.0f, 3.0f, 3.14159f}) {
        others.emplace_back(std::sin(half) * 0.6f, std::sin(half) * 0.0f, std::sin(half) * 0.8f,
                            std::cos(half));
    }
    others.push_back(-base);
    others.emplace_back(0.5f, 0.5f, -0.5f, -0.5f);
    for (const D3DXQUATERNION& other : others) {
        for (float t : {0.0f, 0.1f, 0.3f, 0.5f, 0.77f, 1.0f}) {
            D3DXQUATERNION fast;
            D3DXQUATERNION plain;
            QuatSlerpShorter3DNow(&fast, &base, &other, t);
            D3DXQuaternionSlerp(&plain, &base, &other, t);
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(fast[c], plain[c], 1e-6f) << other.x << " " << other.w << " t " << t;
            }
        }
    }
}

TEST(FastMath, RotationTranslationEqualsTheAffineTransformation) {
    for (const D3DXQUATERNION& q : {D3DXQUATERNION(0, 0, 0, 1), D3DXQUATERNION(0.5f, -0.5f, 0.5f, 0.5f),
                                    D3DXQUATERNION(0.1f, 0.7f, -0.2f, 0.68f), D3DXQUATERNION(0, 0, 1, 0)}) {
        for (const D3DXVECTOR3& p : {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1.5f, -2.25f, 1e-3f)}) {
            D3DXMATRIX fast;
            D3DXMATRIX plain;
            Mat4RotationTranslation3DNow(&fast, &q, &p);
            D3DXMatrixAffineTransformation(&plain, 1.0f, nullptr, &q, &p);
            for (int i = 0; i < 16; ++i) {
                // Exact equality leaves no room for a different rounding, so reordering the
                // arithmetic in the fast routine can break this test.
                EXPECT_EQ(fast[i], plain[i]) << i;
            }
        }
    }
}

TEST(TransformMath, PointTransformBitIndexAndHelpers) {
    D3DXMATRIX m;
    D3DXMatrixRotationZ(&m, 3.14159265f / 2);
    m._41 = 1;
    m._42 = 2;
    m._43 = 3;
    m._14 = 5; // not 0, 0, 0, 1: still no division
    m._44 = 9;
    D3DXVECTOR3 p(1, 0, 0);
    // Source and destination are the same vector. The quarter turn takes (1, 0, 0) to (0, 1, 0)
    // and the translation makes it (1, 3, 3); dividing by w = 5 + 9 = 14 would spoil all three.
    transformPoint(&p, &m, &p);
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 3.0f, 1e-6f);
    EXPECT_NEAR(p.z, 3.0f, 1e-6f);

    EXPECT_EQ(getBitIndex(1), 0);
    // Bit 21 is the highest accepted; bit 22, several bits at once and zero all give -1.
    EXPECT_EQ(getBitIndex(0x200000), 21);
    EXPECT_EQ(getBitIndex(0x400000), -1);
    EXPECT_EQ(getBitIndex(3), -1);
    EXPECT_EQ(getBitIndex(0), -1);
    EXPECT_FLOAT_EQ(sqr(-3.0f), 9.0f);

    D3DXVECTOR3 zero(0, 0, 0);
    vecNormalize(zero);
    EXPECT_EQ(zero, D3DXVECTOR3(0, 0, 0));
    EXPECT_FLOAT_EQ(vecDistance(D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(4, 5, 1)), 5.0f);
    // Arguments outside -1 to 1 are treated as the nearest limit, so rounding overshoot does not
    // become NaN.
    EXPECT_FLOAT_EQ(safeAcos(1.5f), 0.0f);
    EXPECT_FLOAT_EQ(safeAcos(-1.5f), 3.14159265f);
    EXPECT_FLOAT_EQ(safeAsin(2.0f), 3.14159265f / 2);

    const D3DXQUATERNION a = eulerToQuat(0.3f, 0, 0);
    const D3DXQUATERNION b = eulerToQuat(0, 0, 0.9f);
    D3DXQUATERNION d3dx;
    D3DXQuaternionMultiply(&d3dx, &b, &a); // D3DX order: b first, then a
    const D3DXQUATERNION product = quatMultiply(a, b);
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(product[c], d3dx[c], 1e-6f);
    }
    D3DXQUATERNION plain;
    D3DXQuaternionSlerp(&plain, &a, &b, 0.3f);
    const D3DXQUATERNION own = quatSlerp(a, b, 0.3f);
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(own[c], plain[c], 1e-5f);
    }
    D3DXVECTOR3 axis;
    float degrees = 0;
    quatToAxisAngle(b, &axis, &degrees);
    EXPECT_NEAR(degrees, 0.9f * 57.29578f, 1e-3f);
    EXPECT_NEAR(axis.z, 1.0f, 1e-5f);
    quatToAxisAngle(D3DXQUATERNION(0, 0, 0, 1), &axis, &degrees);
    // The identity has no axis: callers get a zero vector and 1 degree, so they cannot count on a
    // unit axis.
    EXPECT_EQ(axis, D3DXVECTOR3(0, 0, 0));
    EXPECT_FLOAT_EQ(degrees, 1.0f);

    for (const D3DXMATRIX& g : matrixGrid()) {
        D3DXMATRIX inverse, reference, pivotFree;
        ASSERT_TRUE(matrixInvert(&inverse, g));
        ASSERT_NE(D3DXMatrixInverse(&reference, nullptr, &g), nullptr);
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(inverse.m[i / 4][i % 4], reference.m[i / 4][i % 4], 1e-3f);
        }
        // The pivot-free inversion may refuse a matrix that has an inverse; the comparison then is
        // skipped, and its tolerance is ten times wider.
        if (matrixInvertNoPivot(&pivotFree, g)) {
            for (int i = 0; i < 16; ++i) {
                EXPECT_NEAR(pivotFree.m[i / 4][i % 4], reference.m[i / 4][i % 4], 1e-2f);
            }
        }
    }
    D3DXMATRIX singular;
    std::memset(&singular, 0, sizeof(singular));
    D3DXMATRIX out;
    EXPECT_FALSE(matrixInvert(&out, singular));
    D3DXMATRIX swapped;
    D3DXMatrixIdentity(&swapped);
    // Exchanging two rows of the identity leaves an invertible matrix whose first pivot is 0,
    // which only an inversion with row exchange can handle.
    swapped._11 = 0;
    swapped._12 = 1;
    swapped._21 = 1;
    swapped._22 = 0;
    EXPECT_FALSE(matrixInvertNoPivot(&out, swapped)); // zero pivot
    EXPECT_TRUE(matrixInvert(&out, swapped));
    // The matrix is symmetric and its own inverse, so _12 is still 1 after inverting and
    // transposing.
    matrixTransposeInPlace(out);
    EXPECT_FLOAT_EQ(out._12, 1.0f);
}

} // namespace
