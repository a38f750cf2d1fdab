/*
 * Draws point bodies through drawDebug on a device whose back end logs its calls, then compares
 * the logged draws with the expected ones and looks at the device state left behind. Each logged
 * draw carries the state at its moment, so render states and transforms can be checked after the
 * drawing is over. The log is cleared right before drawDebug, which keeps the test's own set-up
 * calls out of the counts.
 */
#include "ModelFixtures.h"
#include "models/PointBody.h"
#include "tests/platform/d3d8/D3D8TestDevice.h"

#include <cmath>

namespace {

using PointBodyDrawing = D3D8DeviceFixture;

D3DXMATRIX translation(float x, float y, float z) {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

// Compares all 16 elements with an absolute tolerance of 0.00001, because matrices multiplied in
// separate places may differ in their last digits.
bool nearMatrix(const D3DMATRIX& a, const D3DXMATRIX& b) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-5f) {
                return false;
            }
        }
    }
    return true;
}

TEST_F(PointBodyDrawing, InvisibleBodyDrawsNothing) {
    CPointBody body;
    // The body has a point, so being invisible is what keeps it from drawing.
    body.addPoint(0, 0, 0);
    body.setDevice(device);
    body.setVisible(0);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    backend->clearLog();
    body.drawDebug(1.0f);
    device->EndScene();
    EXPECT_TRUE(backend->callsOf(D3D8NullCall::Kind::Draw).empty());
    DWORD fill = 0;
    // Drawing a visible body leaves the fill mode at wireframe, as the next test shows. Finding it
    // still solid means the invisible body returned before touching that state.
    device->GetRenderState(D3DRS_FILLMODE, &fill);
    EXPECT_EQ(fill, static_cast<DWORD>(D3DFILL_SOLID));
}

TEST_F(PointBodyDrawing, ShapeBodyOnABoneDrawsItsSurfaceAndPointsAndRestoresTheState) {
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeleton(skeleton, makeBnsChain(3, 30, 5)));
    skeleton.Pose(0);
    CPointBody body;
    body.addPoint(0, 0, 0);
    body.addPoint(0.5f, 0, 0);
    body.setBone(skeleton.getBone(2));
    body.setDevice(device);
    const D3DXMATRIX world = translation(1, 2, 3);
    device->SetTransform(D3DTS_WORLD, &world);
    // Blending is switched on beforehand, so the test can tell that drawDebug turns it off for its
    // draws and turns it on again afterwards. Left at its default of off, neither step would show.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    backend->clearLog();
    body.drawDebug(2.0f);
    device->EndScene();

    const auto draws = backend->callsOf(D3D8NullCall::Kind::Draw);
    // One draw for the surface triangles and one for the points, in this order.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draws[0]->primitiveCount, static_cast<UINT>(body.getSurface().TriangleCount()));
    EXPECT_EQ(draws[1]->type, D3DPT_POINTLIST);
    EXPECT_EQ(draws[1]->primitiveCount, 2u);
    for (const D3D8NullCall* draw : draws) {
        EXPECT_EQ(draw->fvf, D3DFVF_XYZ | D3DFVF_DIFFUSE);
        EXPECT_EQ(draw->state.renderStates[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(FALSE));
        EXPECT_EQ(draw->state.renderStates[D3DRS_FILLMODE], static_cast<DWORD>(D3DFILL_WIREFRAME));
        // The vertices carry only position and colour, so no texture may be left bound to stage 0.
        EXPECT_EQ(draw->state.textures[0].texture, 0u);
        D3DXMATRIX expected;
        D3DXMATRIX scaling;
        D3DXMatrixScaling(&scaling, 2, 2, 2);
        // Direct3D multiplies row vectors from the left, so the leftmost matrix acts first: a
        // point is moved by the world matrix (1, 2, 3), then by the bone, then scaled by the 2
        // given to drawDebug. Another order would scale or turn the wrong parts.
        D3DXMatrixMultiply(&expected, &world, &skeleton.getBone(2)->getWorldMatrix());
        D3DXMatrixMultiply(&expected, &expected, &scaling);
        EXPECT_TRUE(nearMatrix(draw->state.transforms[D3DTS_WORLD], expected));
    }
    EXPECT_EQ(draws[1]->state.renderStates[D3DRS_POINTSPRITEENABLE], static_cast<DWORD>(TRUE));
    EXPECT_EQ(draws[1]->state.renderStates[D3DRS_POINTSCALEENABLE], static_cast<DWORD>(TRUE));

    D3DXMATRIX after;
    device->GetTransform(D3DTS_WORLD, &after);
    EXPECT_TRUE(nearMatrix(after, world));
    DWORD value = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(TRUE));
    device->GetRenderState(D3DRS_FILLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DFILL_WIREFRAME)); // left as the drawing set it
}

TEST_F(PointBodyDrawing, TwoPointBodiesDrawALineAndTheirPoints) {
    struct Case {
        std::vector<D3DXVECTOR3> points;
        size_t draws;
    };
    // Two points make a strip of one line, three a strip of two lines, each followed by a draw of
    // the points. A lone point has no line, and then its point is not drawn either.
    const Case cases[] = {{{D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0)}, 2},
                          {{D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(1, 1, 0)}, 2},
                          {{D3DXVECTOR3(0, 0, 0)}, 0}};
    for (const Case& c : cases) {
        CPointBody body;
        // storePoints sets points and kind together and takes any of these counts, where setKind
        // accepts a two-point kind only with exactly two points.
        body.storePoints(c.points, kBodySegment);
        body.setDevice(device);
        const D3DXMATRIX world = translation(4, 0, 0);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        backend->clearLog();
        body.drawDebug(1.0f);
        device->EndScene();
        const auto draws = backend->callsOf(D3D8NullCall::Kind::Draw);
        ASSERT_EQ(draws.size(), c.draws);
        if (c.draws == 2) {
            EXPECT_EQ(draws[0]->type, D3DPT_LINESTRIP);
            EXPECT_EQ(draws[0]->primitiveCount, static_cast<UINT>(c.points.size() - 1));
            EXPECT_EQ(draws[1]->type, D3DPT_POINTLIST);
            EXPECT_EQ(draws[1]->primitiveCount, static_cast<UINT>(c.points.size()));
        }
        // These checks also run for the body that drew nothing, since the world matrix and
        // blending must come through that path unchanged too.
        D3DXMATRIX after;
        device->GetTransform(D3DTS_WORLD, &after);
        EXPECT_TRUE(nearMatrix(after, world));
        DWORD alpha = 0;
        device->GetRenderState(D3DRS_ALPHABLENDENABLE, &alpha);
        EXPECT_EQ(alpha, static_cast<DWORD>(TRUE));
    }
}

} // namespace
