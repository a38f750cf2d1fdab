// The shadow record of a creature: made with size 2 and no buffer, released with its buffer (the
// device's last reference goes), and the shadow size by mesh name.

#include "engine/shadows/ModelShadow.h"
#include "tests/platform/d3d8/TestPresentParams.h"

#include <gtest/gtest.h>

namespace {

TEST(ModelShadowRecord, MadeAndReleased) {
    ModelShadow shadow;
    // Stale values set first, so the checks show that initModelShadow clears them and does not
    // rely on a fresh record.
    shadow.iFaceCount = 7;
    shadow.vGroundPoint = D3DXVECTOR3(1, 2, 3);
    initModelShadow(shadow);
    EXPECT_EQ(shadow.pVertexBuffer, nullptr);
    EXPECT_EQ(shadow.iFaceCount, 0);
    EXPECT_EQ(shadow.vGroundPoint, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(shadow.fSize, 2.0f);
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = createTestDevice(&d3d);
    ASSERT_NE(device, nullptr);
    // 36 bytes a vertex: position 12, normal 12, colour 4 and one texture coordinate pair 8. The
    // buffer holds a reference to the device until it is released.
    ASSERT_EQ(device->CreateVertexBuffer(3072 * 36, 0,
                                         D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                                         D3DPOOL_MANAGED, &shadow.pVertexBuffer),
              D3D_OK);
    shadow.iFaceCount = 12;
    shadow.vGroundPoint = D3DXVECTOR3(4, 0, 5);
    releaseModelShadow(shadow);
    EXPECT_EQ(shadow.pVertexBuffer, nullptr);
    EXPECT_EQ(shadow.iFaceCount, 0);
    EXPECT_EQ(shadow.vGroundPoint, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(shadow.fSize, 0.0f);
    releaseModelShadow(shadow); // twice: nothing more
    // Release returns the references that remain. A result of 0 is possible only if
    // releaseModelShadow really released the buffer and did not merely clear the pointer.
    EXPECT_EQ(device->Release(), 0u) << "the buffer was left alive";
    d3d->Release();
}

TEST(ModelShadowRecord, SizeByMeshName) {
    struct Row {
        const char* mesh;
        float size;
    };
    // A directory in front of the name does not hinder the match. Names without a size of their
    // own, and null, fall back to 2, the size initModelShadow sets.
    for (const Row& row : {Row{"vuduvovo.msh", 3.0f}, Row{"models\\thull_b.msh", 4.0f},
                           Row{"hirudon.msh", 2.0f}, Row{"THULL.msh", 2.0f}, Row{nullptr, 2.0f}}) {
        EXPECT_EQ(shadowScaleForMesh(row.mesh), row.size) << (row.mesh != nullptr ? row.mesh : "null");
    }
    EXPECT_EQ(g_iShadowQuality, 2);
}

} // namespace
