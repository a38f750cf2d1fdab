#include "D3D8TestDevice.h"

#include <cstring>

using D3D8DeviceLoss = D3D8DeviceFixture;

TEST_F(D3D8DeviceLoss, LostThenNotResetThenResetOnceDefaultPoolIsReleased) {
    IDirect3DTexture8* managed = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
    D3DLOCKED_RECT locked{};
    managed->LockRect(0, &locked, nullptr, 0);
    static_cast<DWORD*>(locked.pBits)[17] = 0x12345678;
    managed->UnlockRect(0);
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(
        device->CreateTexture(256, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
        D3D_OK);
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(256, 256, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
    EXPECT_EQ(device->losableCount(), 2u);
    DWORD block = 0;
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);

    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    device->emulateDeviceLoss();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS pp = testPresentParams(1024, 768);
    EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
    // Drawing calls still succeed while lost and draw nothing.
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_TRUE(backend->callsOf(D3D8NullCall::Kind::Clear).empty());

    device->emulateFocusRegained();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL); // a render target is alive
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(target->Release(), 0u);
    EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL); // the depth surface is alive
    EXPECT_EQ(depth->Release(), 0u);
    IDirect3DSurface8* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL); // a back-buffer reference is held
    EXPECT_EQ(backBuffer->Release(), 0u);
    EXPECT_EQ(device->losableCount(), 0u);

    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    D3DDISPLAYMODE mode{};
    device->GetDisplayMode(&mode);
    EXPECT_EQ(mode.Width, 1024u);
    EXPECT_EQ(mode.Height, 768u);
    D3DVIEWPORT8 vp{};
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 1024u);
    // Reset returns the device to its defaults; state blocks survive.
    DWORD lighting = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
    EXPECT_EQ(device->DeleteStateBlock(block), D3D_OK);

    // The managed texture kept its contents on the CPU and in the back end.
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<DWORD*>(locked.pBits)[17], 0x12345678u);
    managed->UnlockRect(0);
    const std::vector<BYTE>& uploaded = *backend->textureLevel(managed->backendTexture(), 0);
    DWORD texel = 0;
    std::memcpy(&texel, uploaded.data() + 17 * 4, 4);
    EXPECT_EQ(texel, 0x12345678u);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    managed->Release();
}

TEST_F(D3D8DeviceLoss, WindowFocusDrivesLossOfFullScreenDevices) {
    d3d8WindowFocusChanged(testWindow(), true, false);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    d3d8WindowFocusChanged(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x999)), false, true);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK); // another window
    d3d8WindowFocusChanged(testWindow(), false, false);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    d3d8WindowFocusChanged(testWindow(), true, false);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS pp = testPresentParams();
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(D3D8DeviceLoss, ResetRefusesModesTheAdapterDoesNotList) {
    D3DPRESENT_PARAMETERS odd = testPresentParams(1000, 700);
    EXPECT_EQ(device->Reset(&odd), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS sixteen = testPresentParams(1600, 1200, D3DFMT_R5G6B5);
    ASSERT_EQ(device->Reset(&sixteen), D3D_OK);
    D3DDISPLAYMODE mode{};
    device->GetDisplayMode(&mode);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(device->Reset(nullptr), D3DERR_INVALIDCALL);
}

TEST_F(D3D8DeviceLoss, PresentFailuresOfTheBackEndReachTheGame) {
    backend->failNextPresent(E_FAIL);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(backend->presentCount(), 2u);
    // A back end that loses its output loses the device.
    backend->failNextPresent(D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(backend->presentCount(), 3u);
}
