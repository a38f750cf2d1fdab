// The GL back end on a window of the window layer, found through the factory's default resolver.

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/gl/D3D8GLBackend.h"
#include "platform/win/WinTestInput.h"
#include "platform/win/WinUser.h"

#include <gtest/gtest.h>

namespace {

LRESULT quietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

TEST(D3D8GLWindowTest, DeviceOnAWindowLayerWindowDrawsAndPresents) {
    WNDCLASS windowClass = {};
    windowClass.lpfnWndProc = quietProc;
    windowClass.hInstance = GetModuleHandle(nullptr);
    windowClass.lpszClassName = "d3d8gl";
    ASSERT_TRUE(RegisterClass(&windowClass));
    // WS_POPUP gives a window without border or caption, so the 8 x 8 asked for here is also the
    // size of its client area.
    HWND window = CreateWindowEx(0, "d3d8gl", "d3d8gl", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                 GetModuleHandle(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    // The factory is shared state: it is set before Direct3DCreate8 and put back to null at the
    // end, so that this choice does not reach a later test in the same process.
    d3d8SetBackendFactory(std::make_shared<D3D8GLBackendFactory>());
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    // The LockRect on the back buffer further down needs this flag.
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
              D3D_OK);
    // A windowed back buffer without a size takes the window's.
    EXPECT_EQ(pp.BackBufferWidth, 8u);
    EXPECT_EQ(pp.BackBufferHeight, 8u);
    // The colour has a full top byte although X8R8G8B8 has no alpha, because the check below
    // compares the whole locked DWORD.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0), D3D_OK);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<const DWORD*>(locked.pBits), 0xFF204060u);
    back->UnlockRect();
    // GetBackBuffer handed out a reference. It is given back first so that the device's own
    // Release can be expected to reach 0.
    back->Release();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(device->Release(), 0u);
    d3d->Release();
    d3d8SetBackendFactory(nullptr);
    DestroyWindow(window);
    winShutdown();
}

} // namespace
