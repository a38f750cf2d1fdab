#include "D3D8TestDevice.h"

#include <cstring>
#include <numeric>
#include <vector>

using D3D8Resources = D3D8DeviceFixture;

TEST_F(D3D8Resources, LockGivesATightPitchPerFormat) {
    struct Case {
        D3DFORMAT format;
        UINT width;
        UINT height;
        INT pitch;
        UINT levelSize;
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 64, 32, 256, 256 * 32},
        {D3DFMT_X8R8G8B8, 10, 3, 40, 120},
        {D3DFMT_R5G6B5, 64, 64, 128, 128 * 64},
        {D3DFMT_X1R5G5B5, 3, 5, 6, 30},
        {D3DFMT_A1R5G5B5, 8, 8, 16, 128},
        {D3DFMT_A4R4G4B4, 256, 128, 512, 512 * 128},
        {D3DFMT_A8, 7, 7, 7, 49},
        {D3DFMT_L8, 16, 2, 16, 32},
        {D3DFMT_DXT1, 64, 64, 128, 128 * 16},
        {D3DFMT_DXT3, 64, 32, 256, 256 * 8},
        {D3DFMT_DXT5, 6, 6, 32, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(c.width, c.height, 0, 0, c.format, D3DPOOL_MANAGED, &texture),
                  D3D_OK);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Format, c.format);
        EXPECT_EQ(desc.Width, c.width);
        EXPECT_EQ(desc.Height, c.height);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        EXPECT_EQ(desc.Size, c.levelSize);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        EXPECT_EQ(locked.Pitch, c.pitch);
        std::memset(locked.pBits, 0x5A, c.levelSize); // the whole level is writable
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        // The last level of the chain is 1 x 1.
        D3DSURFACE_DESC last{};
        ASSERT_EQ(texture->GetLevelDesc(texture->GetLevelCount() - 1, &last), D3D_OK);
        EXPECT_EQ(last.Width, 1u);
        EXPECT_EQ(last.Height, 1u);
        // The back end received the written level.
        const std::vector<BYTE>* uploaded = backend->textureLevel(texture->backendTexture(), 0);
        ASSERT_NE(uploaded, nullptr);
        EXPECT_EQ(uploaded->size(), c.levelSize);
        EXPECT_EQ((*uploaded)[c.levelSize - 1], 0x5A);
        EXPECT_EQ(texture->Release(), 0u);
    }
}

TEST_F(D3D8Resources, SubRectangleLocksPointInsideTheLevel) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(32, 32, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT whole{};
    texture->LockRect(0, &whole, nullptr, D3DLOCK_READONLY);
    texture->UnlockRect(0);
    RECT part{4, 2, 8, 6};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, &part, D3DLOCK_NOSYSLOCK), D3D_OK);
    EXPECT_EQ(static_cast<BYTE*>(locked.pBits) - static_cast<BYTE*>(whole.pBits), 2 * 64 + 4 * 2);
    WORD texel = 0xF123;
    std::memcpy(locked.pBits, &texel, 2);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    const std::vector<BYTE>& uploaded = *backend->textureLevel(texture->backendTexture(), 0);
    WORD read = 0;
    std::memcpy(&read, uploaded.data() + 2 * 64 + 4 * 2, 2);
    EXPECT_EQ(read, 0xF123);

    IDirect3DTexture8* dxt = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &dxt), D3D_OK);
    RECT blocks{4, 8, 12, 16};
    ASSERT_EQ(dxt->LockRect(0, &locked, &blocks, 0), D3D_OK);
    dxt->UnlockRect(0);
    RECT unaligned{2, 0, 8, 4};
    EXPECT_EQ(dxt->LockRect(0, &locked, &unaligned, 0), D3DERR_INVALIDCALL);
    texture->Release();
    dxt->Release();
}

TEST_F(D3D8Resources, InvalidLocksAreRefused) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL); // not locked
    EXPECT_EQ(texture->LockRect(2, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    RECT outside{0, 0, 17, 4};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    RECT empty{3, 3, 3, 8};
    EXPECT_EQ(texture->LockRect(0, &locked, &empty, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(0, nullptr, nullptr, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL); // twice
    EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3D_OK);             // another level
    texture->UnlockRect(0);
    texture->UnlockRect(1);
    texture->Release();

    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(
        device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
        D3D_OK);
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    target->Release();
}

TEST_F(D3D8Resources, InvalidCreationsAreRefused) {
    IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
    EXPECT_EQ(device->CreateTexture(0, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(device->CreateTexture(4096, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(16, 16, 6, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_D24S8, D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_DXT2, D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(
        device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_DXT1, D3DPOOL_DEFAULT, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(7), &texture),
              D3DERR_INVALIDCALL);
    IDirect3DVertexBuffer8* vb = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(0, 0, 0x142, D3DPOOL_MANAGED, &vb), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateVertexBuffer(20, 0, 0x142, D3DPOOL_MANAGED, &vb), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateVertexBuffer(0xFFFFFFF0u, 0, 0, D3DPOOL_MANAGED, &vb), D3DERR_OUTOFVIDEOMEMORY);
    IDirect3DIndexBuffer8* ib = nullptr;
    EXPECT_EQ(device->CreateIndexBuffer(64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ib), D3DERR_INVALIDCALL);
    // Both kinds of buffer refuse unknown usage and pools, and sizes beyond what one buffer may hold.
    EXPECT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_RENDERTARGET, 0, D3DPOOL_MANAGED, &vb),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateIndexBuffer(64, D3DUSAGE_RENDERTARGET, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateVertexBuffer(64, 0, 0, static_cast<D3DPOOL>(7), &vb), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateIndexBuffer(64, 0, D3DFMT_INDEX32, static_cast<D3DPOOL>(7), &ib),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateIndexBuffer(0, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateIndexBuffer(0xFFFFFFF0u, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(ib, nullptr);
    IDirect3DSurface8* surface = nullptr;
    EXPECT_EQ(device->CreateDepthStencilSurface(256, 256, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, &surface),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateRenderTarget(256, 256, D3DFMT_D16, D3DMULTISAMPLE_NONE, FALSE, &surface),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->losableCount(), 0u);
}

TEST_F(D3D8Resources, MaximumTextureSizeIsASetting) {
    D3D8AdapterSettings saved = d3d8AdapterSettings();
    d3d8AdapterSettings().maxTextureSize = 256;
    IDirect3D8* small = Direct3DCreate8(D3D_SDK_VERSION);
    d3d8AdapterSettings() = saved;
    D3DCAPS8 caps{};
    small->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
    EXPECT_EQ(caps.MaxTextureWidth, 256u);
    EXPECT_EQ(caps.MaxTextureHeight, 256u);
    D3DPRESENT_PARAMETERS pp = testPresentParams();
    IDirect3DDevice8* smallDevice = nullptr;
    ASSERT_EQ(small->CreateDevice(0, D3DDEVTYPE_HAL, testWindow(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                  &smallDevice),
              D3D_OK);
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(smallDevice->CreateTexture(512, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(smallDevice->CreateTexture(256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    texture->Release();
    EXPECT_EQ(smallDevice->Release(), 0u);
    EXPECT_EQ(small->Release(), 0u);
}

TEST_F(D3D8Resources, SurfaceLevelsShareTheTexturesCount) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(
        device->CreateTexture(256, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture),
        D3D_OK);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    EXPECT_EQ(texture->AddRef(), 3u);
    EXPECT_EQ(level->Release(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    EXPECT_EQ(texture->GetSurfaceLevel(1, &level), D3DERR_INVALIDCALL);
    // "Release until no reference is left" ends at 0 and frees the back-end object.
    D3D8Handle handle = texture->backendTexture();
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(backend->textureDesc(handle), nullptr);
}

TEST_F(D3D8Resources, BufferLocksWholePartAndNested) {
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(24 * 6, D3DUSAGE_WRITEONLY | D3DUSAGE_NPATCHES, 0x142,
                                         D3DPOOL_MANAGED, &vb),
              D3D_OK);
    D3DVERTEXBUFFER_DESC desc{};
    vb->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 144u);
    EXPECT_EQ(desc.FVF, 0x142u);
    EXPECT_EQ(desc.Usage, D3DUSAGE_WRITEONLY | D3DUSAGE_NPATCHES);
    BYTE* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::iota(data, data + 144, 0);
    BYTE* inner = nullptr;
    ASSERT_EQ(vb->Lock(48, 24, &inner, 0), D3D_OK);
    EXPECT_EQ(inner, data + 48);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    const std::vector<BYTE>& uploaded = *backend->bufferData(vb->backendBuffer());
    EXPECT_TRUE(uploaded.empty()); // nothing sent while a lock is open
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    ASSERT_EQ(uploaded.size(), 144u);
    EXPECT_EQ(uploaded[100], 100);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);

    // A write-only buffer can still be read back.
    BYTE* readBack = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &readBack, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(readBack[143], 143);
    vb->Unlock();

    EXPECT_EQ(vb->Lock(140, 8, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(145, 0, &data, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(vb->Lock(120, 0, &data, 0), D3D_OK); // to the end
    vb->Unlock();
    EXPECT_EQ(vb->Release(), 0u);

    IDirect3DIndexBuffer8* ib = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    D3DINDEXBUFFER_DESC ibDesc{};
    ib->GetDesc(&ibDesc);
    EXPECT_EQ(ibDesc.Format, D3DFMT_INDEX16);
    EXPECT_EQ(ib->Release(), 0u);
}

TEST_F(D3D8Resources, UpdateTextureCopiesSystemMemoryToVideoMemory) {
    IDirect3DTexture8* staging = nullptr;
    IDirect3DTexture8* video = nullptr;
    ASSERT_EQ(device->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging), D3D_OK);
    ASSERT_EQ(device->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &video), D3D_OK);
    EXPECT_EQ(device->SetTexture(0, staging), D3DERR_INVALIDCALL); // system memory is not drawable
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(staging->LockRect(0, &locked, nullptr, 0), D3D_OK);
    static_cast<DWORD*>(locked.pBits)[33] = 0xFFFFFFFF;
    staging->UnlockRect(0);
    ASSERT_EQ(device->UpdateTexture(staging, video), D3D_OK);
    const std::vector<BYTE>& uploaded = *backend->textureLevel(video->backendTexture(), 0);
    DWORD texel = 0;
    std::memcpy(&texel, uploaded.data() + 33 * 4, 4);
    EXPECT_EQ(texel, 0xFFFFFFFFu);
    EXPECT_EQ(device->UpdateTexture(video, staging), D3DERR_INVALIDCALL);
    staging->Release();
    video->Release();
}

TEST_F(D3D8Resources, CopyRectsBetweenImageSurfaces) {
    IDirect3DSurface8* from = nullptr;
    IDirect3DSurface8* to = nullptr;
    ASSERT_EQ(device->CreateImageSurface(8, 8, D3DFMT_R5G6B5, &from), D3D_OK);
    ASSERT_EQ(device->CreateImageSurface(8, 8, D3DFMT_R5G6B5, &to), D3D_OK);
    D3DLOCKED_RECT locked{};
    from->LockRect(&locked, nullptr, 0);
    static_cast<WORD*>(locked.pBits)[9] = 0xF800;
    from->UnlockRect();
    RECT rect{1, 1, 3, 3};
    POINT point{5, 5};
    ASSERT_EQ(device->CopyRects(from, &rect, 1, to, &point), D3D_OK);
    to->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(static_cast<WORD*>(locked.pBits)[5 * 8 + 5], 0xF800);
    to->UnlockRect();
    RECT outside{6, 6, 9, 9};
    EXPECT_EQ(device->CopyRects(from, &outside, 1, to, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CopyRects(from, nullptr, 0, from, nullptr), D3DERR_INVALIDCALL);
    from->Release();
    to->Release();
}
