#pragma once
// The present parameters of the devices that tests, fuzz targets and benchmarks create on the null back
// end: an 800 x 600 full-screen device on a made-up window, lockable, with a D24S8 depth buffer.

#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/d3d8/d3d8.h"

#include <cstdint>

inline HWND testWindow() {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
}

inline D3DPRESENT_PARAMETERS testPresentParams(UINT width = 800, UINT height = 600,
                                               D3DFORMAT format = D3DFMT_X8R8G8B8) {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = format;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.hDeviceWindow = testWindow();
    pp.Windowed = FALSE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    return pp;
}

// A device with these parameters on the back end in use (the null one unless a test chose another), or
// null when it cannot be made. Its Direct3D object goes to *d3d when asked for; else the device keeps it
// alive alone. The caller releases what it gets.
inline IDirect3DDevice8* createTestDevice(IDirect3D8** d3d = nullptr) {
    IDirect3D8* created = Direct3DCreate8(D3D_SDK_VERSION);
    if (!created) {
        return nullptr;
    }
    D3DPRESENT_PARAMETERS pp = testPresentParams();
    IDirect3DDevice8* device = nullptr;
    if (FAILED(created->CreateDevice(0, D3DDEVTYPE_HAL, pp.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     &pp, &device))) {
        device = nullptr;
    }
    if (d3d) {
        *d3d = created;
    } else {
        created->Release();
    }
    return device;
}

// One device of the null back end for the whole process (fuzz targets): never released.
inline IDirect3DDevice8* sharedNullDevice() {
    static IDirect3DDevice8* device = createTestDevice();
    return device;
}
