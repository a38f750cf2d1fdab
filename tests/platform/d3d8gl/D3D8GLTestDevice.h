#pragma once
// A Direct3D 8 device on the GL back end for conformance tests: a tiny back buffer on Mesa's
// software rasteriser through SDL's offscreen driver, quads drawn from memory and pixels read back.

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/gl/D3D8GLBackend.h"

#include <SDL2/SDL_error.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

// One hidden OpenGL window for the whole test program; its handle is the SDL window itself. In
// D3D8GLTestDevice.cpp (library d3d8gl_test_device), so that the tests do not parse all of SDL.
SDL_Window* glTestWindow();

inline HWND glTestHandle() {
    return reinterpret_cast<HWND>(glTestWindow());
}

inline void useGLBackend() {
    d3d8SetBackendFactory(std::make_shared<D3D8GLBackendFactory>(
        [](HWND window) { return reinterpret_cast<SDL_Window*>(window); }));
}

// A windowed device on the hidden window: one lockable back buffer of that size and format and a D24S8
// depth buffer.
inline D3DPRESENT_PARAMETERS glTestPresentParameters(UINT width, UINT height, D3DFORMAT format,
                                                     D3DMULTISAMPLE_TYPE multiSample = D3DMULTISAMPLE_NONE) {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = format;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = multiSample;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = glTestHandle();
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    return pp;
}

// A device on the hidden window's GL back end with a back buffer of that size and format.
inline void createGLTestDevice(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               IDirect3D8** d3d, IDirect3DDevice8** device) {
    ASSERT_NE(glTestWindow(), nullptr) << SDL_GetError();
    useGLBackend();
    *d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(*d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = glTestPresentParameters(width, height, format, multiSample);
    ASSERT_EQ((*d3d)->CreateDevice(0, D3DDEVTYPE_HAL, glTestHandle(), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                   &pp, device),
              D3D_OK);
}

// Releases what createGLTestDevice made (the device must hold nothing else) and restores the default
// back end.
inline void releaseGLTestDevice(IDirect3D8*& d3d, IDirect3DDevice8*& device) {
    if (device) {
        EXPECT_EQ(device->Release(), 0u);
        device = nullptr;
    }
    if (d3d) {
        d3d->Release();
        d3d = nullptr;
    }
    d3d8SetBackendFactory(nullptr);
}

struct TLVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    D3DCOLOR specular;
    float u, v;
};
constexpr DWORD kTLVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR diffuse;
};
constexpr DWORD kLitVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

// Compares channels with a tolerance of `tolerance` steps of 255.
inline ::testing::AssertionResult colorNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[96];
            std::snprintf(text, sizeof text, "got %08X, expected %08X (tolerance %d)", actual, expected,
                          tolerance);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// A managed A8R8G8B8 texture with the given texels, rows top-down; null when it cannot be made.
inline IDirect3DTexture8* createTexelTexture(IDirect3DDevice8* device, UINT width, UINT height,
                                             const std::vector<D3DCOLOR>& texels) {
    IDirect3DTexture8* created = nullptr;
    EXPECT_EQ(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &created), D3D_OK);
    if (!created) {
        return nullptr;
    }
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(created->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < height; ++y) {
        std::memcpy(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                    texels.data() + static_cast<size_t>(y) * width, width * 4);
    }
    created->UnlockRect(0);
    return created;
}

// The back buffer's top-left width x height pixels (32-bit formats), rows top-down.
inline std::vector<D3DCOLOR> readBackBuffer(IDirect3DDevice8* device, UINT width, UINT height) {
    std::vector<D3DCOLOR> pixels(static_cast<size_t>(width) * height);
    IDirect3DSurface8* back = nullptr;
    EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    if (!back) {
        return pixels;
    }
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    if (locked.pBits) {
        for (UINT y = 0; y < height; ++y) {
            std::memcpy(pixels.data() + static_cast<size_t>(y) * width,
                        static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch, width * 4);
        }
        back->UnlockRect();
    }
    back->Release();
    return pixels;
}

class D3D8GLFixture : public ::testing::Test {
protected:
    static constexpr UINT kSize = 8;

    void SetUp() override { open(D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE); }

    void open(D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample) {
        createGLTestDevice(kSize, kSize, format, multiSample, &d3d, &device);
        ASSERT_NE(device, nullptr);
        gl = dynamic_cast<D3D8GLBackend*>(&device->backend());
        ASSERT_NE(gl, nullptr);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetVertexShader(kTLVertexFvf);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }

    void close() {
        for (IDirect3DTexture8* texture : textures) {
            texture->Release();
        }
        textures.clear();
        if (device) {
            device->EndScene();
        }
        releaseGLTestDevice(d3d, device);
    }

    void TearDown() override { close(); }

    void clear(D3DCOLOR color, float z = 1.0f) {
        ASSERT_EQ(
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, color, z, 0),
            D3D_OK);
    }

    // A pretransformed quad over [x0, x1) x [y0, y1) at pixel edges (-0.5 for the pixel centres),
    // texture coordinates u0..u1 and v0..v1, drawn clockwise as Direct3D's front faces.
    void quad(float x0, float y0, float x1, float y1, D3DCOLOR diffuse, float z = 0.5f,
              D3DCOLOR specular = 0xFF000000, float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f,
              float v1 = 1.0f, float rhw = 1.0f) {
        const TLVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, z, rhw, diffuse, specular, u0, v0},
                               {x1 - 0.5f, y0 - 0.5f, z, rhw, diffuse, specular, u1, v0},
                               {x0 - 0.5f, y1 - 0.5f, z, rhw, diffuse, specular, u0, v1},
                               {x1 - 0.5f, y1 - 0.5f, z, rhw, diffuse, specular, u1, v1}};
        device->SetVertexShader(kTLVertexFvf);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TLVertex)), D3D_OK);
    }

    void fullQuad(D3DCOLOR diffuse, float z = 0.5f, D3DCOLOR specular = 0xFF000000) {
        quad(0, 0, kSize, kSize, diffuse, z, specular);
    }

    // A managed texture with the given A8R8G8B8 texels, rows top-down.
    IDirect3DTexture8* texture(UINT width, UINT height, const std::vector<D3DCOLOR>& texels) {
        IDirect3DTexture8* created = createTexelTexture(device, width, height, texels);
        if (created) {
            textures.push_back(created);
        }
        return created;
    }

    // A 4 x 4 render-target texture of the format, released with the fixture.
    HRESULT renderTarget(D3DFORMAT format, IDirect3DTexture8** created) {
        const HRESULT result =
            device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, created);
        if (SUCCEEDED(result)) {
            textures.push_back(*created);
        }
        return result;
    }

    std::vector<D3DCOLOR> readBack() { return readBackBuffer(device, kSize, kSize); }

    D3DCOLOR pixel(UINT x, UINT y) { return readBack()[y * kSize + x]; }

    void stage(DWORD index, DWORD colorOp, DWORD colorArg1, DWORD colorArg2, DWORD alphaOp, DWORD alphaArg1,
               DWORD alphaArg2) {
        device->SetTextureStageState(index, D3DTSS_COLOROP, colorOp);
        device->SetTextureStageState(index, D3DTSS_COLORARG1, colorArg1);
        device->SetTextureStageState(index, D3DTSS_COLORARG2, colorArg2);
        device->SetTextureStageState(index, D3DTSS_ALPHAOP, alphaOp);
        device->SetTextureStageState(index, D3DTSS_ALPHAARG1, alphaArg1);
        device->SetTextureStageState(index, D3DTSS_ALPHAARG2, alphaArg2);
    }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3D8GLBackend* gl = nullptr;
    std::vector<IDirect3DTexture8*> textures;
};
