/*
 * The tests check a pool that keeps freed byte vectors and hands them out again zero-filled, first
 * alone and then behind a device. The plain tests give blocks back, take others and follow the
 * pool through its counts of held blocks, held bytes and reuses, with limits small enough to reach
 * in a few calls. The fixture tests release textures and look at two pools, the device's and the
 * back end's, which must move in step. Texture contents are written with a non-zero value first,
 * so that leftover bytes would show.
 */
#include "platform/d3d8/D3D8StoragePool.h"
#include "D3D8TestDevice.h"

#include <algorithm>

namespace {

constexpr size_t kKiB = 1024;

// Small enough that three or four blocks reach a limit: with 16 KiB blocks the count of three
// stops the pool at 48 KiB, before the 64 KiB byte limit does.
D3D8StoragePool::Limits smallLimits() {
    D3D8StoragePool::Limits limits;
    limits.smallestBlock = 4 * kKiB;
    limits.heldBytes = 64 * kKiB;
    limits.heldBlocks = 3;
    limits.keptFrames = 2;
    return limits;
}

// The bytes are non-zero so that a reused block which was not cleared fails allZero.
std::vector<BYTE> filled(size_t size) {
    return std::vector<BYTE>(size, 0xAB);
}

bool allZero(const std::vector<BYTE>& block) {
    return std::all_of(block.begin(), block.end(), [](BYTE b) { return b == 0; });
}

} // namespace

// Sizes from 16 KiB to below 32 KiB share a bucket, so a 24 KiB block can serve a request for 20
// KiB. The equal data pointer proves that the storage itself came back, not a new allocation.
TEST(D3D8StoragePool, ReusesABlockOfTheSameBucketZeroFilled) {
    D3D8StoragePool pool(smallLimits());
    std::vector<BYTE> first = filled(24 * kKiB);
    const BYTE* storage = first.data();
    pool.giveBack(std::move(first));
    EXPECT_EQ(pool.heldBlocks(), 1u);
    EXPECT_EQ(pool.heldBytes(), 24 * kKiB);

    std::vector<BYTE> again = pool.take(20 * kKiB);
    EXPECT_EQ(again.data(), storage);
    EXPECT_EQ(again.size(), 20 * kKiB);
    EXPECT_TRUE(allZero(again));
    EXPECT_EQ(pool.reuses(), 1u);
    EXPECT_EQ(pool.heldBlocks(), 0u);
    EXPECT_EQ(pool.heldBytes(), 0u);
}

// A block is reused when it lies in the request's power-of-two bucket and is large enough. 24 KiB
// for 31 KiB shares the bucket but is too small; 16 KiB for 9 KiB is large enough but lies one
// bucket higher.
TEST(D3D8StoragePool, TakesOnlyFromTheRequestsBucket) {
    struct Case {
        size_t held;
        size_t wanted;
        bool reused;
    };
    const Case cases[] = {
        {16 * kKiB, 16 * kKiB, true},
        {16 * kKiB, 16 * kKiB - 1, false}, // a smaller power of two: would pin twice the storage
        {16 * kKiB, 9 * kKiB, false},
        {16 * kKiB, 17 * kKiB, false}, // too small
        {24 * kKiB, 17 * kKiB, true},  // same bucket, large enough
        {24 * kKiB, 31 * kKiB, false},
        {8 * kKiB, 2 * kKiB, false}, // below the smallest pooled size: left to the C library
    };
    for (const Case& c : cases) {
        // A new pool for each row keeps the reuse count at 0 or 1 and leaves no block of an
        // earlier row to be found.
        D3D8StoragePool pool(smallLimits());
        pool.giveBack(filled(c.held));
        std::vector<BYTE> block = pool.take(c.wanted);
        EXPECT_EQ(block.size(), c.wanted);
        EXPECT_TRUE(allZero(block));
        EXPECT_EQ(pool.reuses(), c.reused ? 1u : 0u) << c.held << " for " << c.wanted;
        EXPECT_EQ(pool.heldBlocks(), c.reused ? 0u : 1u);
    }
}

TEST(D3D8StoragePool, KeepsWithinItsLimitsDroppingTheOldestFirst) {
    D3D8StoragePool pool(smallLimits());
    pool.giveBack(filled(2 * kKiB));   // below the smallest size: freed
    pool.giveBack(filled(128 * kKiB)); // above the byte limit: freed
    EXPECT_EQ(pool.heldBlocks(), 0u);

    std::vector<BYTE> oldest = filled(8 * kKiB);
    pool.giveBack(std::move(oldest));
    pool.giveBack(filled(16 * kKiB));
    pool.giveBack(filled(16 * kKiB));
    EXPECT_EQ(pool.heldBlocks(), 3u);
    pool.giveBack(filled(16 * kKiB)); // the block limit: the 8 KiB block goes
    EXPECT_EQ(pool.heldBlocks(), 3u);
    EXPECT_EQ(pool.heldBytes(), 48 * kKiB);
    // Nothing is reused because the 8 KiB block was dropped, and the 16 KiB blocks still held
    // belong to another bucket.
    pool.take(8 * kKiB);
    EXPECT_EQ(pool.reuses(), 0u);

    // 48 KiB held plus 48 KiB makes 96 KiB; dropping one old block leaves 80 and dropping two
    // leaves 64, which the limit still allows.
    pool.giveBack(filled(48 * kKiB)); // the byte limit: two 16 KiB blocks go
    EXPECT_EQ(pool.heldBlocks(), 2u);
    EXPECT_EQ(pool.heldBytes(), 64 * kKiB);
    EXPECT_LE(pool.heldBytes(), smallLimits().heldBytes);

    pool.clear();
    EXPECT_EQ(pool.heldBlocks(), 0u);
    EXPECT_EQ(pool.heldBytes(), 0u);
}

// With two kept frames a block survives the second frameDone after its return and goes at the
// third. The 32 KiB block came one frame later, so it goes one frame later.
TEST(D3D8StoragePool, FreesBlocksNotTakenWithinTheKeptFrames) {
    D3D8StoragePool pool(smallLimits());
    pool.giveBack(filled(16 * kKiB));
    pool.frameDone();
    pool.giveBack(filled(32 * kKiB));
    pool.frameDone();
    EXPECT_EQ(pool.heldBlocks(), 2u);
    pool.frameDone(); // the first block has waited three frames
    EXPECT_EQ(pool.heldBlocks(), 1u);
    EXPECT_EQ(pool.heldBytes(), 32 * kKiB);
    pool.frameDone();
    EXPECT_EQ(pool.heldBlocks(), 0u);
}

// With a limit of zero blocks a returned one is freed at once, and take still has to deliver a
// block of the full size.
TEST(D3D8StoragePool, NoBlocksHeldWithALimitOfNone) {
    D3D8StoragePool::Limits limits = smallLimits();
    limits.heldBlocks = 0;
    D3D8StoragePool pool(limits);
    pool.giveBack(filled(16 * kKiB));
    EXPECT_EQ(pool.heldBlocks(), 0u);
    EXPECT_EQ(pool.take(16 * kKiB).size(), 16 * kKiB);
}

// The device's copies and the back end's levels of a released texture serve the next one, which
// starts zero-filled like a new one, also after the device was lost and reset.
using D3D8TextureStorage = D3D8DeviceFixture;

namespace {

// Gives a managed texture of two levels, 128 x 128 and 64 x 64, with every texel set to value, or
// null when creation fails. The caller owns the reference. The fill runs on without regard to the
// pitch, so it relies on rows without padding.
IDirect3DTexture8* writtenTexture(IDirect3DDevice8* device, DWORD value) {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(128, 128, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    for (UINT level = 0; texture && level < 2; ++level) {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        std::fill_n(static_cast<DWORD*>(locked.pBits), (128 >> level) * (128 >> level), value);
        texture->UnlockRect(level);
    }
    return texture;
}

// Checks both copies of each level: the one the device gives out under a lock and the one the back
// end received. The texture must not be null. A failed ASSERT leaves this helper but not the
// calling test.
void expectFreshTexture(IDirect3DTexture8* texture, D3D8NullBackend* backend) {
    for (UINT level = 0; level < 2; ++level) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const DWORD* texels = static_cast<const DWORD*>(locked.pBits);
        const int count = (128 >> level) * (128 >> level);
        EXPECT_EQ(std::count(texels, texels + count, 0u), count) << "level " << level;
        texture->UnlockRect(level);
        const std::vector<BYTE>* uploaded = backend->textureLevel(texture->backendTexture(), level);
        ASSERT_NE(uploaded, nullptr);
        // Four bytes a texel: 65536 bytes for level 0 and 16384 for level 1.
        EXPECT_EQ(uploaded->size(), static_cast<size_t>(count) * 4);
        EXPECT_TRUE(allZero(*uploaded));
    }
}

} // namespace

TEST_F(D3D8TextureStorage, AReleasedTexturesStorageServesTheNextOneZeroFilled) {
    IDirect3DTexture8* first = writtenTexture(device, 0x11223344);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Release(), 0u);
    // One block for each of the two levels, in each of the two pools.
    EXPECT_EQ(device->storagePool().heldBlocks(), 2u);
    EXPECT_EQ(backend->storagePool().heldBlocks(), 2u);

    IDirect3DTexture8* second = nullptr;
    ASSERT_EQ(device->CreateTexture(128, 128, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &second), D3D_OK);
    EXPECT_EQ(device->storagePool().reuses(), 2u);
    EXPECT_EQ(backend->storagePool().reuses(), 2u);
    expectFreshTexture(second, backend);
    second->Release();
}

TEST_F(D3D8TextureStorage, StorageIsReusedAfterTheDeviceWasLostAndReset) {
    IDirect3DTexture8* kept = writtenTexture(device, 0x55667788);
    // This texture's two levels go to the pools before the loss, while the kept one stays alive
    // and so holds on to its own storage.
    writtenTexture(device, 0x0BADF00D)->Release();
    device->emulateDeviceLoss();
    device->emulateFocusRegained();
    D3DPRESENT_PARAMETERS pp = testPresentParams(1024, 768);
    ASSERT_EQ(device->Reset(&pp), D3D_OK);

    IDirect3DTexture8* after = nullptr;
    ASSERT_EQ(device->CreateTexture(128, 128, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &after), D3D_OK);
    EXPECT_EQ(device->storagePool().reuses(), 2u);
    EXPECT_EQ(backend->storagePool().reuses(), 2u);
    expectFreshTexture(after, backend);
    // The texture that lived through the reset kept its own contents.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(kept->LockRect(1, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The last texel of the 64 x 64 level, index 4095.
    EXPECT_EQ(static_cast<const DWORD*>(locked.pBits)[63 * 64 + 63], 0x55667788u);
    kept->UnlockRect(1);
    after->Release();
    kept->Release();
}

TEST_F(D3D8TextureStorage, PresentedFramesLetUnusedStorageGo) {
    writtenTexture(device, 1)->Release();
    // The device's pools are expected to use the default limits, so the frame count is read from
    // them and the test follows a changed default.
    const uint32_t kept = D3D8StoragePool::Limits{}.keptFrames;
    for (uint32_t frame = 0; frame < kept; ++frame) {
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    EXPECT_EQ(device->storagePool().heldBlocks(), 2u);
    EXPECT_EQ(backend->storagePool().heldBlocks(), 2u);
    // One frame beyond the kept ones: both pools must let go at this Present, neither earlier nor
    // later.
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(device->storagePool().heldBlocks(), 0u);
    EXPECT_EQ(backend->storagePool().heldBlocks(), 0u);
}
