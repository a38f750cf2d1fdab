#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/d3d8/d3d8.h"
#include "tests/platform/d3d8/TestPresentParams.h"

#include <gtest/gtest.h>

TEST(D3D8Device, CreatesOnTheNullBackEndAndCountsReferences) {
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = testPresentParams();
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
        D3D_OK);
    ASSERT_NE(device, nullptr);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 7u);
    EXPECT_EQ(texture->AddRef(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(device->Release(), 1u); // the texture still holds the device
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
}
