/*
 * Tests the texture manager against a small archive, loose files and a test device. The fixture
 * gives each test a new manager and a log path of its own, and the tests judge results by pointer
 * equality, texture width, reference counts and the exact log text. Three kinds of entry are
 * covered, each with its own counting rule: textures by name, textures by id and raw images by
 * handle. The last test needs no manager and checks how image kinds and sizes are detected from
 * bytes.
 */
#include "engine/TextureManager.h"
#include "EngineTestDevice.h"

#include <cstring>

namespace {

class TextureManagerTest : public EngineDeviceTest {
protected:
    // The old log has to exist before the manager is constructed, or the test that expects an
    // empty log would not show that the constructor removed it.
    void SetUp() override {
        EngineDeviceTest::SetUp();
        logPath = scratch.path("texturemanager.log");
        writeBytes(logPath, bytesOf("old run\n"));
        manager = std::make_unique<TextureManager>(logPath.c_str());
    }
    // The manager goes before the base fixture is torn down, since its entries hold textures of
    // the device.
    void TearDown() override {
        manager.reset();
        EngineDeviceTest::TearDown();
    }
    std::string logText() {
        auto bytes = readBytes(logPath);
        return std::string(bytes.begin(), bytes.end());
    }
    static UINT widthOf(IDirect3DTexture8* texture) {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        return desc.Width;
    }

    std::string logPath;
    std::unique_ptr<TextureManager> manager;
};

// Counts calls over the whole process and is not reset between tests, so a test compares it with a
// value it took earlier.
int g_recordReads = 0;
// Stands in for the record index: id 7 alone succeeds, any other gives -3 with the record
// untouched. The caller's buffer must hold at least 300 bytes; the name starts at byte 4, and the
// 5 copied bytes include its terminator.
int fakeTextureRecord(int n, uint8_t* record) {
    ++g_recordReads;
    if (n != 7) {
        return -3;
    }
    std::memset(record, 0, 300);
    std::memcpy(record + 4, "rock", 5);
    return 0;
}

} // namespace

TEST_F(TextureManagerTest, SharesTexturesByBareFileNameWithTrueCounts) {
    // The two entries differ only in the case of one letter, so a lookup that ignored case would
    // merge them and fail the checks below.
    useArchive(
        {{"Textures\\stone.tga", makeTga(8, 4, 0xFF102030)}, {"Textures\\Stone.tga", makeTga(2, 2, 0)}});
    EXPECT_EQ(logText(), "") << "the constructor deletes the old log";
    IDirect3DTexture8* first = manager->getTexture("a\\b/stone.tga", device, -1, 1, D3DFMT_UNKNOWN);
    ASSERT_NE(first, nullptr);
    IDirect3DTexture8* second = manager->getTexture("stone.tga", device, -1, 1, D3DFMT_UNKNOWN);
    EXPECT_EQ(first, second);
    EXPECT_EQ(refCount(first), 3u) << "the entry's and two callers'";
    EXPECT_EQ(manager->nameCount(), 1);
    EXPECT_STREQ(manager->getTextureName(first), "stone.tga");

    // Two releases take the count from 3 to 1, so the texture outlives its callers and the next
    // lookup, by yet another path, can return the same pointer.
    manager->releaseTexture(first);
    manager->releaseTexture(second);
    EXPECT_EQ(refCount(first), 1u) << "the entry keeps its own reference";
    IDirect3DTexture8* again = manager->getTexture("c:\\x\\stone.tga", device, -1, 1, D3DFMT_UNKNOWN);
    EXPECT_EQ(again, first) << "found without loading";

    IDirect3DTexture8* upper = manager->getTexture("Stone.tga", device, -1, 1, D3DFMT_UNKNOWN);
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(upper, first) << "keys compare case and all";
    EXPECT_EQ(manager->nameCount(), 2);
    manager->releaseTexture(again);
    manager->releaseTexture(upper);
    manager->releaseAll();
    EXPECT_EQ(manager->nameCount(), 0);
}

TEST_F(TextureManagerTest, MissingAndUnusableEntriesAreLoggedAndNotRemembered) {
    useArchive({{"Textures\\bad.tga", bytesOf("not an image at all, just text")},
                {"Textures\\pic.jpg", bytesOf("\xFF\xD8 broken")}});
    EXPECT_EQ(manager->getTexture("none.tga", device, -1, 1, D3DFMT_UNKNOWN), nullptr);
    EXPECT_EQ(manager->getTexture("bad.tga", device, -1, 1, D3DFMT_UNKNOWN), nullptr);
    // An empty name also yields null but writes no line: the log below has lines for the first two
    // names only.
    EXPECT_EQ(manager->getTexture("", device, -1, 1, D3DFMT_UNKNOWN), nullptr);
    EXPECT_EQ(manager->nameCount(), 0);
    EXPECT_EQ(logText(), "Failed to load texture file Textures\\none.tga...cannot find file\n"
                         "Failed to load file Textures\\bad.tga...failed\n");
}

TEST_F(TextureManagerTest, TexturesLargerThanTheCardAreCreatedAtItsLimit) {
    useArchive({{"Textures\\wide.tga", makeTga(1024, 4, 0xFF00FF00)}});
    createDevice(512);
    IDirect3DTexture8* limited = manager->getTexture("wide.tga", device, -1, 1, D3DFMT_UNKNOWN);
    ASSERT_NE(limited, nullptr);
    EXPECT_EQ(widthOf(limited), 512u);
    manager->releaseTexture(limited);
    // The name cache is emptied here, so the lookup on the second device has to load wide.tga
    // again instead of finding the 512-wide texture.
    manager->releaseAll();

    createDevice(2048);
    IDirect3DTexture8* own = manager->getTexture("wide.tga", device, -1, 1, D3DFMT_UNKNOWN);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(widthOf(own), 1024u);
    manager->releaseTexture(own);
    EXPECT_TRUE(manager->releaseDeviceTextures(device));
    EXPECT_EQ(manager->nameCount(), 0);
}

TEST_F(TextureManagerTest, ArchiveNamesAndLooseFilesAreSeparateSources) {
    // The archive's entry wins for getTexture even with a loose file of that name beside it; loose
    // files come only through addTexture, retried with the caller's path under the start-up override.
    useArchive({{"Textures\\wall.tga", makeTga(4, 4, 0xFFFF0000)}});
    // The loose file is 16 wide and the archive's entry 4, so the width tells which source a
    // texture came from.
    const std::string loose = scratch.path("wall.tga");
    writeBytes(loose, makeTga(16, 16, 0xFF0000FF));
    IDirect3DTexture8* fromArchive = manager->getTexture(loose.c_str(), device, -1, 1, D3DFMT_UNKNOWN);
    ASSERT_NE(fromArchive, nullptr);
    EXPECT_EQ(widthOf(fromArchive), 4u);

    // The override replaces the caller's directory, giving a path that cannot be opened. That
    // forces the first attempt to fail and the retry with the original path to run.
    manager->setDirectoryOverride("WORKING DIR IS NOT SUPPORTED !");
    IDirect3DTexture8* fromFile = manager->addTexture(loose.c_str(), device, -1, 1);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(widthOf(fromFile), 16u);
    EXPECT_EQ(logText(), "Adding texture WORKING DIR IS NOT SUPPORTED !\\wall.tga...failed\n"
                         "Trying again with original path " +
                             loose + "\n");
    IDirect3DTexture8* again = manager->addTexture(loose.c_str(), device, -1, 1);
    EXPECT_EQ(again, fromFile) << "the retry's entry is found again, not loaded anew";
    // One entry is the archive's wall.tga and the other the loose file's; the repeated add made no
    // third.
    EXPECT_EQ(manager->nameCount(), 2);
    EXPECT_EQ(manager->addTexture(scratch.path("none.tga").c_str(), device, -1, 1), nullptr);
    EXPECT_NE(logText().find("...failed\n"), std::string::npos);

    manager->clearDirectoryOverride();
    IDirect3DTexture8* direct = manager->addTexture(loose.c_str(), device, -1, 1);
    EXPECT_EQ(direct, fromFile);
    // The file's texture was handed out three times, as fromFile, again and direct. With the
    // entry's own reference that makes 4, and three releases leave 1.
    for (IDirect3DTexture8* t : {fromArchive, fromFile, again, direct}) {
        manager->releaseTexture(t);
    }
    EXPECT_EQ(refCount(fromFile), 1u);
}

TEST_F(TextureManagerTest, IdTexturesComeFromTheIndexAndLiveUntilTheEnd) {
    useArchive({{"Textures\\rock.tga", makeTga(4, 4, 0xFF808080)}});
    manager->setTextureRecordReader(fakeTextureRecord);
    // With a null name the id decides: record 7 names "rock", which is loaded from
    // Textures\rock.tga.
    IDirect3DTexture8* first = manager->getTexture(nullptr, device, 7, 1, D3DFMT_UNKNOWN);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(refCount(first), 2u);
    // The id wins over the file name here: any.tga exists nowhere, yet the cached texture comes
    // back.
    EXPECT_EQ(manager->addTexture("any.tga", device, 7, 1), first);
    EXPECT_EQ(refCount(first), 2u) << "a cached id hands over no reference";
    ASSERT_NE(manager->findTextureById(7), nullptr);
    EXPECT_STREQ(manager->findTextureById(7)->name, "rock");
    EXPECT_EQ(manager->findTextureById(0), nullptr);
    manager->releaseTexture(first);
    EXPECT_EQ(refCount(first), 2u) << "releaseTexture leaves id textures alone";
    // The result is the count left after the release, 1 of the 2 references.
    EXPECT_EQ(manager->releaseIdTexture(first), 1);

    // Id 9 makes the fake reader return -3. The difference of one shows that the reader was asked
    // once and that the null did not come from skipping it.
    const int reads = g_recordReads;
    EXPECT_EQ(manager->getTextureById(9, device, 1), nullptr);
    EXPECT_EQ(g_recordReads, reads + 1);
    EXPECT_EQ(logText(), "") << "an unreadable record logs nothing";
}

TEST_F(TextureManagerTest, ReleasingTheDeviceTexturesLetsTheDeviceGo) {
    // At shut-down the device's name and id textures are released before the device: none of them may
    // keep the device until the manager's destructor at exit.
    useArchive({{"Textures\\rock.tga", makeTga(4, 4, 0xFF808080)},
                {"Textures\\wall.tga", makeTga(4, 4, 0xFFFF0000)}});
    manager->setTextureRecordReader(fakeTextureRecord);
    // Release returns the count that remains, so an AddRef and Release pair reads the device's
    // count without changing it.
    device->AddRef();
    const ULONG alone = device->Release();
    ASSERT_NE(manager->getTextureById(7, device, 1), nullptr);
    IDirect3DTexture8* named = manager->getTexture("wall.tga", device, -1, 1, D3DFMT_UNKNOWN);
    ASSERT_NE(named, nullptr);
    // The caller's reference is given back first, so that only the manager's entry still holds
    // this texture when the device textures are released.
    manager->releaseTexture(named);
    device->AddRef();
    EXPECT_GT(device->Release(), alone) << "the textures hold the device";
    EXPECT_TRUE(manager->releaseDeviceTextures(device));
    EXPECT_EQ(manager->nameCount(), 0);
    EXPECT_EQ(manager->idCount(), 0);
    device->AddRef();
    EXPECT_EQ(device->Release(), alone);
}

TEST_F(TextureManagerTest, ImagesAreCountedByTheirHandle) {
    // One byte short of its pixel data, so the header is valid but the image must be refused.
    std::vector<uint8_t> shortTga = makeTga(3, 2, 0);
    shortTga.pop_back();
    useArchive({{"Textures\\pick.tga", makeTga(3, 2, 0x11223344, 2, 24)},
                {"Textures\\rle.tga", makeTga(3, 2, 0, 10)},
                {"Textures\\short.tga", shortTga}});
    uint8_t* handle = manager->addImageFromArchive("ui\\pick.tga");
    ASSERT_NE(handle, nullptr);
    // The second add returns the same handle and raises its count to 2, which is why the first
    // release below returns 1 and keeps the entry.
    EXPECT_EQ(manager->addImageFromArchive("pick.tga"), handle);
    TgaImage image{};
    ASSERT_TRUE(manager->getImage(handle, &image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.bytesPerPixel, 3);
    EXPECT_EQ(image.bitsPerPixel, 24);
    EXPECT_STREQ(image.name, "pick.tga");
    // The colour 0x11223344 is stored lowest byte first as 44 33 22; the top byte 11 has no place
    // in 24 bits.
    EXPECT_EQ(std::memcmp(image.pixels, "\x44\x33\x22", 3), 0) << "pixels as stored";
    EXPECT_EQ(manager->releaseImage(handle), 1);
    EXPECT_EQ(manager->imageCount(), 1);
    EXPECT_EQ(manager->releaseImage(handle), 0);
    EXPECT_EQ(manager->imageCount(), 0);
    EXPECT_FALSE(manager->getImage(handle, &image));

    EXPECT_EQ(manager->addImageFromArchive("rle.tga"), nullptr);
    EXPECT_EQ(manager->addImageFromArchive("short.tga"), nullptr);
    EXPECT_EQ(manager->addImageFromArchive("gone.tga"), nullptr);
    // Refused images are logged by bare name, a missing one by its full archive path.
    EXPECT_EQ(logText(), "Adding texture rle.tga...failed\nAdding texture short.tga...failed\n"
                         "Cannot find texture Textures\\gone.tga in archive\n");

    const std::string loose = scratch.path("loose.tga");
    writeBytes(loose, makeTga(2, 2, 0xFFFFFFFF));
    uint8_t* fromFile = manager->addImageFromFile(loose.c_str());
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(manager->findImageEntry(fromFile)->imageReferences, 1);
}

// The result is the kind: 1 for DDS, 2 for TGA, 3 for a bitmap and 0 for none of these. Sizes are
// checked for DDS and TGA only.
TEST(DetectTextureSizeTest, KindsAndSizes) {
    UINT w = 0, h = 0;
    std::vector<uint8_t> dds = makeDds(512, 128, "DXT1", {});
    EXPECT_EQ(DetectTextureSize(dds.data(), dds.size(), &w, &h), 1);
    EXPECT_EQ(w, 512u);
    EXPECT_EQ(h, 128u);
    std::vector<uint8_t> tga = makeTga(300, 20, 0, 2, 24);
    EXPECT_EQ(DetectTextureSize(tga.data(), tga.size(), &w, &h), 2);
    EXPECT_EQ(w, 300u);
    EXPECT_EQ(h, 20u);
    const uint8_t bmp[] = {'B', 'M', 0};
    EXPECT_EQ(DetectTextureSize(bmp, sizeof(bmp), &w, &h), 3);
    const uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0};
    EXPECT_EQ(DetectTextureSize(jpeg, sizeof(jpeg), &w, &h), 0);
    // With a length of 0 the result is 0 even though the pointer is valid.
    EXPECT_EQ(DetectTextureSize(jpeg, 0, &w, &h), 0);
}
