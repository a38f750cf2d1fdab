/*
 * Each test gets a Direct3D object, a device and its null back end from SetUp, and must have
 * released its own resources by TearDown, which expects both reference counts to reach zero.
 */
#pragma once
// A device on the null back end for the Direct3D 8 stand-in's tests, with the back end's call log on.

#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/d3d8/d3d8.h"
#include "tests/platform/d3d8/TestPresentParams.h"

#include <gtest/gtest.h>

class D3D8DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override { createDevice(testPresentParams()); }

    void createDevice(D3DPRESENT_PARAMETERS pp) {
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                    &device),
                  D3D_OK);
        // The cast gives null when another back end is in use, and the test then stops here.
        backend = dynamic_cast<D3D8NullBackend*>(&device->backend());
        ASSERT_NE(backend, nullptr);
        backend->setLogging(true);
    }

    // The device goes before the Direct3D object, whose count is expected to reach zero only after
    // that.
    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->Release(), 0u) << "a test left a resource alive";
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
    }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3D8NullBackend* backend = nullptr;
};
