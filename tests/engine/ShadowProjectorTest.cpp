// The ground-plane shadow projector: its shadow matrix and the view fitted around a box.

#include "engine/shadows/ShadowProjector.h"
#include "engine/D3DWrapper.h"
#include "tests/platform/d3d8/TestPresentParams.h"

#include <gtest/gtest.h>

namespace {

// D3DXVec3TransformCoord divides by the resulting w, so the point is right even when the shadow
// matrix yields a w other than 1.
D3DXVECTOR3 flatten(const ShadowProjector& projector, const D3DXVECTOR3& point) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &point, &projector.shadowMatrix);
    return out;
}

void expectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(ShadowProjector, StartsWithIdentityMatrices) {
    ShadowProjector projector;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(projector.shadowMatrix, identity);
    EXPECT_EQ(projector.boxMatrix, identity);
    EXPECT_FLOAT_EQ(projector.viewScale, 1.5f);
    EXPECT_EQ(projector.device, nullptr);
    // The ground plane's y coefficient is negative, so its normal points down, along the light
    // rather than against it.
    EXPECT_FLOAT_EQ(g_GroundPlane.b, -1.0f);
}

TEST(ShadowProjector, ALightStraightDownDropsPointsBelowThemselves) {
    ShadowProjector projector;
    projector.SetLight({0.0f, -1.0f, 0.0f});
    // The last point already lies on the ground and must stay where it is.
    for (const D3DXVECTOR3& point : {D3DXVECTOR3(3, 5, 7), D3DXVECTOR3(-2, 10, 4), D3DXVECTOR3(1, 0, -1)}) {
        expectNear(flatten(projector, point), {point.x, 0.0f, point.z});
    }
}

TEST(ShadowProjector, ASlantedLightShiftsAlongItsDirection) {
    ShadowProjector projector;
    // The ground is 4 / 0.8 = 5 light lengths away, and 5 * 0.6 = 3 is the shift in x.
    projector.SetLight({0.6f, -0.8f, 0.0f});
    // Along (0.6, -0.8, 0) a height of 4 travels 3 units in x.
    expectNear(flatten(projector, {1, 4, 2}), {4, 0, 2});
}

class ShadowProjectorFit : public testing::Test {
protected:
    void SetUp() override {
        m_Wrapper.m_pDevice = createTestDevice();
        ASSERT_NE(m_Wrapper.m_pDevice, nullptr);
        m_Projector.SetDevice(&m_Wrapper);
        // The x and y parts are equal in size, so a point's shadow shifts in x by exactly its
        // height. The vector is not of unit length.
        m_Projector.SetLight({1.0f, -1.0f, 0.0f});
    }
    void TearDown() override {
        m_Wrapper.m_pDevice->Release();
        m_Wrapper.m_pDevice = nullptr;
    }

    // Declared before the projector, which is given its address, so the wrapper is destroyed after
    // it.
    D3DWrapper m_Wrapper;
    ShadowProjector m_Projector;
};

TEST_F(ShadowProjectorFit, TheUnitBoxUnderASlantedLight) {
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    m_Projector.FitToBox({0, 0, 0}, {1, 1, 1}, world, false);
    // Each corner moves by its height along x: x from 0 to 2, z from 0 to 1, all on the ground.
    expectNear(m_Projector.boundsMin, {0, 0, 0});
    expectNear(m_Projector.boundsMax, {2, 0, 1});
    expectNear(m_Projector.boundsSize, {2, 0, 1});
    expectNear(m_Projector.boxMax, {1, 1, 1});
    // The world matrix applies first: moved by 10 in x and scaled by 2.
    D3DXMATRIX scale, move;
    // D3DX multiplies row vectors from the left, so scale * move scales first. The other order
    // would double the move to 20.
    D3DXMatrixScaling(&scale, 2, 2, 2);
    D3DXMatrixTranslation(&move, 10, 0, 0);
    D3DXMatrixMultiply(&world, &scale, &move);
    // The box becomes 10 to 12 in x and 0 to 2 in y and z. Its top, at height 2, shifts by 2, so
    // the shadow ends at x = 14.
    m_Projector.FitToBox({0, 0, 0}, {1, 1, 1}, world, false);
    expectNear(m_Projector.boundsMin, {10, 0, 0});
    expectNear(m_Projector.boundsMax, {14, 0, 2});
}

TEST_F(ShadowProjectorFit, TheFittedViewLooksDownOnTheBoundsMiddle) {
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    IDirect3DDevice8* device = m_Wrapper.m_pDevice;
    D3DMATRIX before{};
    // A value the fit would not produce by chance, to tell an untouched view transform from a
    // rewritten one.
    before._11 = 7.0f;
    device->SetTransform(D3DTS_VIEW, &before);
    m_Projector.FitToBox({0, 0, 0}, {1, 1, 1}, world, false);
    D3DMATRIX view{};
    device->GetTransform(D3DTS_VIEW, &view);
    EXPECT_FLOAT_EQ(view._11, 7.0f) << "no view without the flag";

    m_Projector.FitToBox({0, 0, 0}, {1, 1, 1}, world, true);
    device->GetTransform(D3DTS_VIEW, &view);
    D3DMATRIX projection{};
    device->GetTransform(D3DTS_PROJECTION, &projection);
    // The bounds' middle (1, 0, 0.5) lies straight below the eye at height 10.
    D3DXVECTOR3 middle(1, 0, 0.5f), seen;
    // View space looks along +z here, so a point straight ahead has x and y of 0 and its distance
    // from the eye as z.
    D3DXVec3TransformCoord(&seen, &middle, static_cast<const D3DXMATRIX*>(&view));
    expectNear(seen, {0, 0, 10});
    // Orthographic over 2 x 1.5 by 1 x 1.5, near 0.01, far 100.
    EXPECT_NEAR(projection._11, 2.0f / 3.0f, 1e-6f);
    // The 1.5 is the default viewScale. The bounds of 2 by 1 give a view 3 wide and 1.5 high, and
    // an orthographic matrix holds 2 / width and 2 / height.
    EXPECT_NEAR(projection._22, 2.0f / 1.5f, 1e-6f);
    EXPECT_NEAR(projection._33, 1.0f / (100.0f - 0.01f), 1e-6f);
}

TEST(ShadowProjector, WithoutADeviceFitToBoxDoesNothing) {
    ShadowProjector projector;
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    projector.FitToBox({0, 0, 0}, {1, 1, 1}, world, true);
    // The box itself stays unset too, so the call returns before storing its arguments.
    expectNear(projector.boxMax, {0, 0, 0});
    expectNear(projector.boundsSize, {0, 0, 0});
    // The second way to lack a device: the wrapper is there but its device pointer has not been
    // set.
    D3DWrapper noDevice;
    projector.SetDevice(&noDevice);
    projector.FitToBox({0, 0, 0}, {1, 1, 1}, world, true);
    expectNear(projector.boxMax, {0, 0, 0});
}

} // namespace
