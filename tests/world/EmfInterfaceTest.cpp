// The terrain map interface over maps from the segment builder: opening and closing the one game map,
// the map-size globals, the library settings, streaming, the cloud texture, the fog map and the blob
// shadow's alpha.

#include "world/EmfInterface.h"
#include "EMFShops/EMFShops.h"
#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFRenderTexture.h"
#include "emf_tools/EMFSettings.h"
#include "engine/D3DWrapper.h"
#include "engine/EngineGlobals.h"
#include "engine/MemFile.h"
#include "tests/emf_tools/EMFRenderTestDevice.h"
#include "tools/shopwriter/ShopWriter.h"
#include "world/Atmospherics.h"
#include "world/GameMap.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <limits>

namespace {

// Exercises the map interface's free functions against small maps written to a scratch directory
// and a test device. Nearly all of its state is global: the one game map, its sizes, the shops,
// the library settings and the shared weather's fog limits. The order of calls matters: a device
// comes before a map, a map before shops, shops before spheres, and a position before ground can
// be found. Many calls are also made without a map to pin down what they then return or leave
// alone. Log output is captured, since some failures show up there and not in the result.
class EmfInterfaceTest : public EMFDeviceTest {
protected:
    void SetUp() override {
        EMFDeviceTest::SetUp();
        // The interface takes its device from this global and not from a parameter.
        g_pD3DDevice = m_pDevice;
    }
    void TearDown() override {
        // Shops hold vertex buffers and sit on the map's grid, so they go first, then the map, and
        // the device last.
        emfFreeShops();
        emfCloseMap();
        g_pD3DDevice = nullptr;
        g_bOld3dfxCard = FALSE;
        g_dwEMFLightValue = 0;
        EMFDeviceTest::TearDown();
    }

    // A map of two by one segments with a floor at 10 in the first, written to the scratch directory.
    std::string WriteMap(bool fogMap = false) {
        // A segment is 50 units wide, so the floor from 1 to 49 nearly fills the first one; the
        // second stays without a floor.
        EMFSegmentBuilder builder(0, 2);
        builder.BeginBatch(EMFFaceKind::Opaque, kGreen);
        builder.Floor(1, 1, 49, 49, 10.0f);
        EMFMapFiles files = builtMapFiles(2, 1, {builder});
        if (fogMap) {
            files.textures.emplace_back("util_textures\\fogmap", emfEncodeTga(16, 16, 0xFF808080));
        }
        // An ASSERT needs a void function and this one returns the path, so a failed write is
        // noted by an EXPECT.
        EXPECT_TRUE(emfWriteMap(m_Base, files));
        return m_Base;
    }

    // Runs the call with stderr captured and leaves the output in m_Log. The capture cannot be
    // nested, so a logged call must not contain another. An assertion can stream m_Log because the
    // message is built after the call has finished.
    template <typename Call> auto Logged(Call call) {
        testing::internal::CaptureStderr();
        auto result = call();
        m_Log = testing::internal::GetCapturedStderr();
        return result;
    }

    MapScratchDir m_Dir;
    // Members are initialised in the order of their declaration, so the directory has to stand
    // above the path made from it.
    std::string m_Base = m_Dir.file("kgb.gm");
    std::string m_Log;
};

TEST_F(EmfInterfaceTest, WithoutADeviceNoMapIsMade) {
    const std::string path = WriteMap();
    g_pD3DDevice = nullptr;
    EXPECT_EQ(emfOpenMap(path.c_str()), EMFERR_NULL_PARAMATER);
    EXPECT_EQ(g_pGameMap, nullptr);
}

TEST_F(EmfInterfaceTest, OpeningSetsTheSizesAndASecondOpenClosesTheFirst) {
    const std::string path = WriteMap();
    ASSERT_EQ(Logged([&] { return emfOpenMap(path.c_str()); }), EMF_OK) << m_Log;
    EXPECT_THAT(m_Log, testing::HasSubstr(":: info :: map " + path + " opened succesfully !"));
    ASSERT_NE(g_pGameMap, nullptr);
    EXPECT_EQ(g_pEMFDevice, m_pDevice);
    // Two segments of 50 give 100 along x, and one gives 50 along z.
    EXPECT_EQ(g_fMapSizeX, 100.0f);
    EXPECT_EQ(g_fMapSizeY, 512.0f);
    EXPECT_EQ(g_fMapSizeZ, 50.0f);
    EXPECT_TRUE(g_pGameMap->m_MapBoxes.HasTable());
    // The first map is closed and destroyed (the sanitizers see a leak otherwise).
    ASSERT_EQ(Logged([&] { return emfOpenMap(path.c_str()); }), EMF_OK) << m_Log;
    ASSERT_NE(g_pGameMap, nullptr);
    EXPECT_EQ(emfCloseMap(), EMF_OK);
    EXPECT_EQ(g_pGameMap, nullptr);
    EXPECT_EQ(emfCloseMap(), EMF_OK) << "no map: nothing to close";
}

TEST_F(EmfInterfaceTest, AFailedOpenKeepsTheObjectForTheClose) {
    const std::string missing = m_Dir.file("none.gm");
    EXPECT_NE(Logged([&] { return emfOpenMap(missing.c_str()); }), EMF_OK);
    // A map object therefore does not mean an open map: callers must go by the returned code and
    // still close after a failure.
    EXPECT_NE(g_pGameMap, nullptr);
    EXPECT_EQ(g_fMapSizeX, 0.0f);
    emfCloseMap();
    EXPECT_EQ(g_pGameMap, nullptr);
}

TEST_F(EmfInterfaceTest, TheTextureDetailTakesOneTwoOrFour) {
    // The order of the rows matters, because a value that is not 1, 2 or 4 keeps the previous one:
    // 3 after 2 stays 2, and 0 after 4 stays 4.
    const struct {
        int divisor;
        int expected;
    } cases[] = {{2, 2}, {3, 2}, {4, 4}, {0, 4}, {1, 1}, {8, 1}, {-1, 1}};
    for (const auto& c : cases) {
        emfSetTextureDetail(c.divisor);
        EXPECT_EQ(g_iEMFTextureDetail, c.expected) << c.divisor;
    }
}

TEST_F(EmfInterfaceTest, TheViewDistanceBeforeAnyPositionLoadsNothing) {
    emfSetViewDistance(130.0f, 100.0f); // no map: nothing
    const std::string path = WriteMap();
    ASSERT_EQ(Logged([&] { return emfOpenMap(path.c_str()); }), EMF_OK) << m_Log;
    emfSetViewDistance(130.0f, 100.0f);
    EXPECT_EQ(g_pGameMap->m_fViewDistance, 130.0f);
    EXPECT_EQ(g_pGameMap->m_fDetailDistance, 100.0f);
    // The distances are stored, but with no position yet there is nothing to measure them from.
    EXPECT_TRUE(g_pGameMap->m_LoadedSegments.empty());
}

TEST_F(EmfInterfaceTest, ShopsAndSpheresLoadIntoTheMapsGridAndAReadOnlyFileDoes) {
    const std::string shopsPath = m_Dir.file("kgb.shop");
    ASSERT_TRUE(writeShopsFile(
        shopsPath, {kioskShop(20.0f, 10.0f, 20.0f, true), kioskShop(80.0f, 10.0f, 30.0f, false)}));
    // Without write permission the file must still load, so the loader may not ask for write
    // access.
    std::filesystem::permissions(shopsPath,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const std::string spheresPath = m_Dir.file("kgb.sph");
    const std::vector<uint8_t> spheres = encodeSpheresFile({{25.0f, 0.0f, 25.0f, 10.0f, 1, 0}});
    // Binary mode keeps the bytes from being translated, and the temporary stream closes the file
    // at the end of the statement.
    std::ofstream(spheresPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(spheres.data()), static_cast<std::streamsize>(spheres.size()));
    EXPECT_FALSE(emfLoadShops(shopsPath.c_str())) << "no map";
    EXPECT_FALSE(emfLoadSpheres(spheresPath.c_str())) << "no shops";
    const std::string path = WriteMap();
    ASSERT_EQ(Logged([&] { return emfOpenMap(path.c_str()); }), EMF_OK) << m_Log;
    ASSERT_TRUE(emfLoadShops(shopsPath.c_str()));
    ASSERT_NE(g_pShops, nullptr);
    EXPECT_EQ(g_pShops->columns, 1);
    EXPECT_EQ(g_pShops->shops.size(), 2u);
    EXPECT_NE(g_pShops->CellAt(0, 0)->vertexBuffer, nullptr);
    EXPECT_NE(g_pShops->shopBlock, 0u);
    ASSERT_TRUE(emfLoadSpheres(spheresPath.c_str()));
    EXPECT_EQ(g_pShops->CellAt(0, 0)->spheres.size(), 1u);
    EXPECT_FALSE(emfLoadSpheres(m_Dir.file("none.sph").c_str()));
    // Loading again replaces the shops.
    ASSERT_TRUE(emfLoadShops(shopsPath.c_str()));
    // The new shops start without spheres, so a caller has to load the sphere file again after
    // each load of the shops.
    EXPECT_TRUE(g_pShops->CellAt(0, 0)->spheres.empty());
    emfFreeShops();
    EXPECT_EQ(g_pShops, nullptr);
    // With the pointer already null, a second free does nothing.
    emfFreeShops();
    Logged([&] { return emfLoadShops(m_Dir.file("none.shop").c_str()); });
    EXPECT_NE(m_Log.find("SHOPS: failed to open file with write permission !\n"), std::string::npos) << m_Log;
}

TEST_F(EmfInterfaceTest, TheViewDistanceSetsTheWeathersFogLimits) {
    // The limits belong to the shared weather, so they are saved here and written back at the end.
    const FogLimits before = g_Atmospherics.weather.fogLimits;
    emfSetViewDistance(250.0f, 200.0f); // no map: nothing
    EXPECT_EQ(g_Atmospherics.weather.fogLimits.endAt255, before.endAt255);
    const std::string path = WriteMap();
    ASSERT_EQ(Logged([&] { return emfOpenMap(path.c_str()); }), EMF_OK) << m_Log;
    struct Case {
        int level;
        float startAt0, startAt255, endAt0, endAt255;
    };
    // The ends lie 10 inside the detail and view distances, and each start is 0.7 of its end.
    // Level 0 has detail 70 and view 100, giving ends 60 and 90 and starts 42 and 63. Level 4 has
    // 200 and 250, giving 190 and 240, then 133 and 168.
    for (const Case c : {Case{0, 42.0f, 63.0f, 60.0f, 90.0f}, Case{4, 133.0f, 168.0f, 190.0f, 240.0f}}) {
        emfApplyViewDistanceLevel(c.level);
        const FogLimits& limits = g_Atmospherics.weather.fogLimits;
        EXPECT_FLOAT_EQ(limits.startAt0, c.startAt0);
        EXPECT_FLOAT_EQ(limits.startAt255, c.startAt255);
        EXPECT_FLOAT_EQ(limits.endAt0, c.endAt0);
        EXPECT_FLOAT_EQ(limits.endAt255, c.endAt255);
    }
    g_Atmospherics.weather.fogLimits = before;
}

TEST_F(EmfInterfaceTest, APositionStreamsTheMapAndLoadsEveryTexture) {
    EXPECT_EQ(emfSetPosition({25.0f, 10.0f, 25.0f}, 1), EMFERR_FILE_NOT_FOUND);
    const std::string path = WriteMap();
    ASSERT_EQ(Logged([&] { return emfOpenMap(path.c_str()); }), EMF_OK) << m_Log;
    // Both ways of loading must end with the texture made and nothing left in the queue; the
    // second pass repeats the position on a map already streamed in.
    for (uint8_t loadAll : {0, 1}) {
        ASSERT_EQ(Logged([&] { return emfSetPosition({25.0f, 10.0f, 25.0f}, loadAll); }), EMF_OK) << m_Log;
        EXPECT_EQ(g_pGameMap->m_LoadedSegments.size(), 2u);
        EXPECT_NE(g_pGameMap->RenderTexture(kGreen)->m_pTexture, nullptr);
        EXPECT_TRUE(g_pGameMap->TextureQueue().empty());
    }
}

TEST_F(EmfInterfaceTest, TheCloudTextureIsNoneOnTheQuirkyAdapter) {
    emfSetCloudTexture(nullptr); // no map: nothing
    const std::string path = WriteMap();
    ASSERT_EQ(Logged([&] { return emfOpenMap(path.c_str()); }), EMF_OK) << m_Log;
    IDirect3DTexture8* clouds = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &clouds), D3D_OK);
    emfSetCloudTexture(clouds);
    EXPECT_EQ(g_pGameMap->m_pCloudTexture, clouds);
    // The flag is read when the texture is set, so the same call now stores null in place of the
    // texture it is given.
    g_bOld3dfxCard = TRUE;
    emfSetCloudTexture(clouds);
    EXPECT_EQ(g_pGameMap->m_pCloudTexture, nullptr);
    // The map's pointer is null by now, so the test's own reference is the last thing to give up.
    clouds->Release();
}

TEST_F(EmfInterfaceTest, TheFogMapComesFromTheTexturesArchiveOrIsLogged) {
    CMemFile file;
    // A missing fog map is logged but still returns true, so the result does not tell whether the
    // file was filled.
    EXPECT_TRUE(Logged([&] { return emfLoadFogmapTexture(file); }));
    EXPECT_EQ(m_Log, "::error:: failed to load fogmap texture: dynamic fog will be disabled !\n");
    const std::string path = WriteMap(true);
    ASSERT_EQ(Logged([&] { return emfOpenMap(path.c_str()); }), EMF_OK) << m_Log;
    EXPECT_TRUE(Logged([&] { return emfLoadFogmapTexture(file); }));
    EXPECT_EQ(m_Log, "");
    EXPECT_GT(file.GetSize(), 0);
    emfCloseMap();
    ASSERT_EQ(Logged([&] { return emfOpenMap(WriteMap(false).c_str()); }), EMF_OK) << m_Log;
    // The first file still holds the bytes of the earlier load, so an empty one is used for the
    // map without a fog map.
    CMemFile none;
    EXPECT_TRUE(Logged([&] { return emfLoadFogmapTexture(none); }));
    EXPECT_EQ(m_Log, "::error:: failed to load fogmap texture: dynamic fog will be disabled !\n");
}

TEST_F(EmfInterfaceTest, TheLightValueAndTheWaterTiming) {
    emfSetLightValue(0xFF606060);
    EXPECT_EQ(emfGetLightValue(), 0xFF606060u);
    EXPECT_EQ(g_dwEMFLightValue, 0xFF606060u);
    emfSetWaterTiming(0.04);
    // The value is stored without arithmetic, so an exact comparison of doubles holds.
    EXPECT_EQ(g_dEMFWaterInterval, 0.04);
    EXPECT_EQ(emfNoOperation(), 0);
}

TEST_F(EmfInterfaceTest, TheViewDistanceLevels) {
    const std::string path = WriteMap();
    ASSERT_EQ(Logged([&] { return emfOpenMap(path.c_str()); }), EMF_OK) << m_Log;
    // The columns are level, view distance, detail distance, texture divisor and water interval.
    // Level 9 is past the last row of its own and gets the values of level 4.
    const struct {
        int level;
        float view, detail;
        int textureDetail;
        double water;
    } cases[] = {{0, 100, 70, 4, 0.1},   {1, 130, 100, 2, 0.075}, {2, 160, 130, 1, 0.05},
                 {3, 200, 160, 1, 0.04}, {4, 250, 200, 1, 0.033}, {9, 250, 200, 1, 0.033}};
    for (const auto& c : cases) {
        emfApplyViewDistanceLevel(c.level);
        EXPECT_EQ(g_pGameMap->m_fViewDistance, c.view) << c.level;
        EXPECT_EQ(g_pGameMap->m_fDetailDistance, c.detail) << c.level;
        EXPECT_EQ(g_iEMFTextureDetail, c.textureDetail) << c.level;
        EXPECT_EQ(g_dEMFWaterInterval, c.water) << c.level;
    }
}

TEST_F(EmfInterfaceTest, TheBlobShadowFadesOverTheSecondHalfOfItsLife) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // The alpha is twice the share of life left, times 255, held between 0 and 255: 1 of 4 gives
    // 0.5 and 127.5, cut to 127, while 2 of 4 already gives 255. A lifetime of zero or less and a
    // NaN on either side give 0. The last row's quotient overflows a float and must be limited
    // before it becomes an integer.
    const struct {
        float life, lifetime;
        uint32_t alpha;
    } cases[] = {{2, 4, 255}, {4, 4, 255}, {1, 4, 127},  {0, 4, 0},    {3, 0, 0},
                 {3, -2, 0},  {-1, 4, 0},  {kNaN, 4, 0}, {1, kNaN, 0}, {1e30f, 1e-30f, 255}};
    for (const auto& c : cases) {
        EXPECT_EQ(blobShadowAlpha(c.life, c.lifetime), c.alpha) << c.life << " of " << c.lifetime;
    }
}

TEST_F(EmfInterfaceTest, ABlobShadowDrawsOnADecal) {
    const std::string path = WriteMap();
    ASSERT_EQ(Logged([&] { return emfOpenMap(path.c_str()); }), EMF_OK) << m_Log;
    ASSERT_EQ(Logged([&] { return emfSetPosition({25.0f, 10.0f, 25.0f}, 1); }), EMF_OK) << m_Log;
    // 300 lies outside the map of 100 by 50, so there is no face to lay the decal on.
    EXPECT_EQ(emfBuildDecal({300.0f, 10.0f, 300.0f}, 1.0f, 0xFFFFFFFF), nullptr) << "no ground there";
    // The position set above has streamed in the floor at height 10 that this decal lies on.
    IDirect3DVertexBuffer8* decal = emfBuildDecal({25.0f, 10.0f, 25.0f}, 1.0f, 0xFFFFFFFF);
    ASSERT_NE(decal, nullptr);
    IDirect3DTexture8* blob = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &blob), D3D_OK);
    // Decal, device and texture are each left out once, and each null is refused with false before
    // the call that draws.
    EXPECT_FALSE(emfRenderBlobShadow(m_pDevice, nullptr, blob, 1.0f, 1.0f, 4.0f));
    EXPECT_FALSE(emfRenderBlobShadow(nullptr, decal, blob, 1.0f, 1.0f, 4.0f));
    EXPECT_FALSE(emfRenderBlobShadow(m_pDevice, decal, nullptr, 1.0f, 1.0f, 4.0f));
    EXPECT_TRUE(emfRenderBlobShadow(m_pDevice, decal, blob, 1.0f, 1.0f, 4.0f));
    DWORD factor = 0;
    m_pDevice->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
    // Life 1 of 4 gives alpha 127, as in the fade table, and it sits in the top byte of the factor
    // with the colour bytes at 0.
    EXPECT_EQ(factor, 127u << 24);
    blob->Release();
    // The decal's buffer belongs to the caller, so the test releases it together with its own
    // texture.
    decal->Release();
}

} // namespace
