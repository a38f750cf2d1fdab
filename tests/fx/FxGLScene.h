#pragma once
// A particle manager drawing through the OpenGL back end on Mesa's software rasteriser: a 64 x 64
// device, a 1 x 1 white texture, 90 degrees of view from 10 in front of the origin (3.2 pixels a unit
// at the origin's depth) and the picture read back after a drawing of every particle.

#include "fx/FxManager.h"
#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"

#include <SDL2/SDL_error.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

class FxGLScene : public ::testing::Test {
protected:
    static constexpr UINT kSize = 64;

    void SetUp() override {
        ASSERT_NE(glTestWindow(), nullptr) << SDL_GetError();
        useGLBackend();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS pp = glTestPresentParameters(kSize, kSize, D3DFMT_A8R8G8B8);
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, glTestHandle(), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &pp, &device),
                  D3D_OK);
        ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(white->LockRect(0, &locked, nullptr, 0), D3D_OK);
        *static_cast<DWORD*>(locked.pBits) = 0xFFFFFFFF;
        white->UnlockRect(0);

        D3DXMatrixPerspectiveFovLH(&projection, std::numbers::pi_v<float> / 2.0f, 1.0f, 1.0f, 100.0f);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtLH(&view, &eye, &lookAt, &up);
        manager = std::make_unique<FxManager>();
        manager->SetResourcePaths(&device, &view, nullptr, &eye, &lookAt);
    }

    void TearDown() override {
        manager.reset();
        if (white) {
            white->Release();
        }
        releaseGLTestDevice(d3d, device);
    }

    // One drawing of every particle on black, read back.
    std::vector<D3DCOLOR> frame() {
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        manager->Render();
        device->EndScene();
        std::vector<D3DCOLOR> pixels(kSize * kSize);
        IDirect3DSurface8* back = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (UINT y = 0; y < kSize; ++y) {
            std::memcpy(pixels.data() + y * kSize, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch,
                        kSize * 4);
        }
        back->UnlockRect();
        back->Release();
        return pixels;
    }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    IDirect3DTexture8* white = nullptr;
    D3DXVECTOR3 eye{0.0f, 0.0f, -10.0f};
    D3DXVECTOR3 lookAt{0.0f, 0.0f, 0.0f};
    D3DXMATRIX view;
    D3DXMATRIX projection;
    std::unique_ptr<FxManager> manager;
};
