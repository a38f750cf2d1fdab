#pragma once
// A picture drawn on the GL back end (Mesa) and read back, for pixel tests of models: a square back
// buffer, a camera looking along +z with a white directional light along +z, one frame drawn by the
// test and read back, and the screen position of world points. A fixture opens it in its set-up (before
// anything that loads models on its device) and closes it in its tear-down.

#include "engine/TextureManager.h"
#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"

#include <SDL2/SDL_error.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

class GLPicture {
protected:
    static constexpr UINT kSize = 128;

    void OpenPicture() {
        ASSERT_NE(glTestWindow(), nullptr) << SDL_GetError();
        useGLBackend();
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp = glTestPresentParameters(kSize, kSize, D3DFMT_A8R8G8B8);
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, glTestHandle(), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &pp, &device),
                  D3D_OK);
    }
    void ClosePicture() {
        g_TextureManager.releaseAll();
        if (device != nullptr) {
            EXPECT_EQ(device->Release(), 0u);
            device = nullptr;
        }
        if (d3d != nullptr) {
            d3d->Release();
            d3d = nullptr;
        }
        d3d8SetBackendFactory(nullptr);
    }
    // The camera, the light, the material and the texture factor (set again after a device reset).
    void setUpScene() {
        D3DXMatrixLookAtLH(&view, &eye, &target, &up);
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3, 1.0f, 0.1f, 10.0f);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        device->SetRenderState(D3DRS_AMBIENT, 0);
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        light.Direction = {0.0f, 0.0f, 1.0f};
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        D3DMATERIAL8 material{};
        material.Diffuse = {1, 1, 1, 1};
        device->SetMaterial(&material);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    }
    void look(const D3DXVECTOR3& from, const D3DXVECTOR3& at) {
        eye = from;
        target = at;
        setUpScene();
    }
    // Clears to the background, draws, reads the frame back into pixels.
    void frame(const std::function<void()>& draw) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        draw();
        device->EndScene();
        pixels = readBack();
    }
    std::vector<D3DCOLOR> readBack() {
        std::vector<D3DCOLOR> out(kSize * kSize);
        IDirect3DSurface8* back = nullptr;
        device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
        D3DLOCKED_RECT locked{};
        if (back != nullptr && SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            for (UINT y = 0; y < kSize; ++y) {
                std::memcpy(out.data() + y * kSize, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch,
                            kSize * 4);
            }
            back->UnlockRect();
        }
        if (back != nullptr) {
            back->Release();
        }
        return out;
    }
    D3DCOLOR at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)];
    }
    D3DCOLOR at(POINT p) const { return at(p.x, p.y); }
    // The screen position of a world point.
    POINT project(const D3DXVECTOR3& p) const {
        D3DXMATRIX viewProjection;
        D3DXMatrixMultiply(&viewProjection, &view, &projection);
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &p, &viewProjection);
        return {static_cast<LONG>(std::lround((clip.x + 1.0f) * 0.5f * kSize - 0.5f)),
                static_cast<LONG>(std::lround((1.0f - clip.y) * 0.5f * kSize - 0.5f))};
    }
    // The rectangle of the pixels that are not the background; right < left when there are none.
    RECT drawnRect() const {
        RECT r{static_cast<LONG>(kSize), static_cast<LONG>(kSize), -1, -1};
        for (int y = 0; y < static_cast<int>(kSize); ++y) {
            for (int x = 0; x < static_cast<int>(kSize); ++x) {
                if ((at(x, y) & 0x00FFFFFF) != (background & 0x00FFFFFF)) {
                    r.left = std::min<LONG>(r.left, x);
                    r.right = std::max<LONG>(r.right, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.bottom = std::max<LONG>(r.bottom, y);
                }
            }
        }
        return r;
    }
    int drawnCount() const {
        int count = 0;
        for (D3DCOLOR c : pixels) {
            count += (c & 0x00FFFFFF) != (background & 0x00FFFFFF) ? 1 : 0;
        }
        return count;
    }

    static int red(D3DCOLOR c) { return static_cast<int>((c >> 16) & 0xFF); }
    static int green(D3DCOLOR c) { return static_cast<int>((c >> 8) & 0xFF); }
    static int blue(D3DCOLOR c) { return static_cast<int>(c & 0xFF); }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DXVECTOR3 eye{0.0f, 0.6f, -1.6f};
    D3DXVECTOR3 target{0.0f, 0.6f, 0.0f};
    D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
    D3DXMATRIX view;
    D3DXMATRIX projection;
    D3DCOLOR background = 0xFF000000;
    std::vector<D3DCOLOR> pixels;
};
