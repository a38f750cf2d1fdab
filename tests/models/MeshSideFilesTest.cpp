/*
 * Checks the readers and writers of texture lists and injury files by a round trip. Text made by
 * the format functions or typed by hand goes into an archive or a loose file and is read back, and
 * the textures that end up in the materials or records are compared with those the texture manager
 * gives for the same names. The fixture holds one archive, 22 records and a single record for each
 * test. The archive readers need build() to run first, because it also puts in the pictures a.tga
 * to d.tga that the lists name.
 */
#include "models/MeshSideFiles.h"
#include "MeshFixtures.h"
#include "tests/platform/d3d8/D3D8TestDevice.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Reads the reference count without changing it: both calls return the count after their own step,
// so a count of 3 goes to 4 and Release returns 3 again. The texture must still be alive.
ULONG referencesOf(IDirect3DTexture8* texture) {
    texture->AddRef();
    return texture->Release();
}

std::vector<uint8_t> textOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The temporary stream is closed at the end of the statement, so the whole text is on disk before
// a reader opens the path. Binary mode keeps each newline a single byte.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class SideFiles : public D3D8DeviceFixture {
protected:
    void SetUp() override {
        D3D8DeviceFixture::SetUp();
        g_pTextureManager = &g_TextureManager;
    }
    void TearDown() override {
        // The records go first, while the manager still holds their textures and the global
        // pointer is still set. Emptying the manager before them would leave records holding
        // textures that are already gone.
        for (BodySlotInjuries& record : records) {
            record.Release();
        }
        single.Release();
        g_TextureManager.releaseAll();
        g_pTextureManager = nullptr;
        D3D8DeviceFixture::TearDown();
    }
    bool build(ArchiveEntries entries) {
        for (const char* name : {"a", "b", "c", "d"}) {
            entries.push_back(
                {std::string("Textures\\") + name + ".tga", solidTga(static_cast<uint8_t>(name[0]), 0, 0)});
        }
        return archive.Build(entries);
    }
    // The reference is given back before returning, so the pointer is for comparison only and must
    // not be released by the caller. Comparing works because the manager returns the same texture
    // for a name that is already loaded.
    IDirect3DTexture8* texture(const char* name) {
        IDirect3DTexture8* t = g_TextureManager.getTexture(name, device, -1, 1, D3DFMT_UNKNOWN);
        g_TextureManager.releaseTexture(t);
        return t;
    }

    GameArchiveFixture archive;
    BodySlotInjuries records[22];
    BodySlotInjuries single;
};

TEST_F(SideFiles, TextureListNoneLeavesItsIdWithoutTexture) {
    // Three lists: a full one with NONE as its third name, one that stops after two entries, and
    // one whose only name is too long to keep.
    ASSERT_TRUE(build({{"m.text", textOf(formatTextureList({"a.tga", "b.tga", "NONE", "d.tga"}))},
                       {"short.text", textOf("TEXTURE_0\nT0= c.tga\nT1= NONE\n")},
                       {"long.text", textOf("TEXTURE_0\nT0= " + std::string(300, 'x') + "\n")}}));
    std::vector<MeshMaterial> materials(4);
    for (int i = 0; i < 4; ++i) {
        // Material i asks for texture id i, so after loading each material shows what became of
        // one line of the list.
        materials[static_cast<size_t>(i)].bHasFirst = 1;
        materials[static_cast<size_t>(i)].iFirstId = i;
        materials[static_cast<size_t>(i)].pFirst = std::make_unique<MeshTextureRef>(i);
    }
    std::vector<std::unique_ptr<MeshTextureRef>> textures;
    textures.push_back(std::make_unique<MeshTextureRef>(9, "old")); // emptied first
    ASSERT_TRUE(loadTextureListFromArchive("m.text", textures, materials.data(), 4, device, 1));
    // Four names less the NONE leave three textures, but the ids still count the skipped place:
    // index 2 of the vector holds id 3, not 2.
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_EQ(textures[0]->iId, 0);
    EXPECT_EQ(textures[1]->iId, 1);
    EXPECT_EQ(textures[2]->iId, 3);
    EXPECT_STREQ(textures[2]->szName, "d.tga");
    EXPECT_EQ(materials[0].pFirst->pTexture, texture("a.tga"));
    // Id 2 was the NONE entry, so the material keeps its reference with no texture behind it.
    EXPECT_EQ(materials[2].pFirst->pTexture, nullptr);
    EXPECT_STREQ(materials[3].pFirst->szName, "d.tga");

    // A list cut short keeps what it read; a name of 300 characters is passed over.
    ASSERT_TRUE(loadTextureListFromArchive("short.text", textures, materials.data(), 4, device, 1));
    // The vector still held three textures from the list before, so a size of one also shows that
    // each load starts from an empty vector.
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0]->pTexture, texture("c.tga"));
    // Passing over the name is not a failure: the load returns true with nothing in the vector,
    // while a missing archive entry below returns false.
    ASSERT_TRUE(loadTextureListFromArchive("long.text", textures, materials.data(), 4, device, 1));
    EXPECT_TRUE(textures.empty());
    EXPECT_FALSE(loadTextureListFromArchive("none.text", textures, materials.data(), 4, device, 1));
}

TEST_F(SideFiles, TextureListWriterReadsBack) {
    ASSERT_TRUE(build({}));
    const std::string text = formatTextureList({"a.tga", "b.tga", "c.tga"});
    // The 26 characters are 10 for the heading line, 10 for the T0 line and 6 of the T1 line. T1
    // is already NONE, so the second name does not follow the first inside this group.
    EXPECT_EQ(text.substr(0, 26), "TEXTURE_0\nT0= a.tga\nT1= NO");
    // The sum is 46 lines. Checking the total catches a line added or lost further down, which the
    // comparison of the start cannot see.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 16 + 16 + 8 + 3);
    std::vector<std::unique_ptr<MeshTextureRef>> written;
    for (const char* name : {"a.tga", "b.tga"}) {
        written.push_back(std::make_unique<MeshTextureRef>(0, name));
    }
    const std::string path = archive.Path("w.text");
    ASSERT_TRUE(writeTextureListFile(path.c_str(), written));
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "TEXTURE_0");
    std::getline(in, line);
    EXPECT_EQ(line, "T0= a.tga");
    MeshMaterial material;
    material.bHasFirst = 1;
    material.iFirstId = 1;
    material.pFirst = std::make_unique<MeshTextureRef>(1);
    std::vector<std::unique_ptr<MeshTextureRef>> read;
    // The loose reader takes paths: the names written are file names in the current directory, which
    // hold nothing, so only the records' absence of textures is seen.
    EXPECT_TRUE(loadTextureListFile(path.c_str(), read, &material, 1, device, 1));
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(loadTextureListFile(path.c_str(), read, &material, 0, device, 1)); // no materials
}

TEST_F(SideFiles, InjuryFilesFillTheSlotsOfTheirMask) {
    InjuryNames names;
    names[0][0][0] = "a.tga";
    names[0][7][5] = "b.tga";
    names[1][0][0] = "d.tga"; // not in the mask
    names[2][3][2] = "c.tga";
    names[2][3][3] = "";
    // Mask 5 is binary 101, so only slots 0 and 2 are written and the name given to slot 1 never
    // reaches the file.
    ASSERT_TRUE(build({{"m.inj", textOf(formatInjuryFile(names, 5))}}));
    ASSERT_TRUE(loadInjuryFileFromArchive("m.inj", records, device, 1));
    EXPECT_EQ(records[0].Get(0, 0), texture("a.tga"));
    // Entry (7, 5) is the last of the 8 by 6 entries of a record, so both ends of the table are
    // covered.
    EXPECT_EQ(records[0].Get(7, 5), texture("b.tga"));
    EXPECT_EQ(records[0].Get(0, 1), nullptr);
    EXPECT_EQ(records[2].Get(3, 2), texture("c.tga"));
    EXPECT_EQ(records[2].Get(3, 3), nullptr); // NONE
    for (int t = 0; t < 8; ++t) {
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(records[1].Get(t, k), nullptr);
        }
    }
    EXPECT_FALSE(loadInjuryFileFromArchive("none.inj", records, device, 1));
}

TEST_F(SideFiles, StaticInjuryFileMergesItsSlotsIntoOneRecord) {
    InjuryNames names;
    names[0][0][0] = "a.tga";
    names[0][0][1] = "b.tga";
    names[1][0][0] = "c.tga";
    ASSERT_TRUE(build({{"s.inj", textOf(formatInjuryFile(names, 3))}}));
    // Mask 3 writes slots 0 and 1, and both are read into the same record. The merge goes entry by
    // entry: slot 1 replaces (0, 0) but names nothing at (0, 1), so b.tga from slot 0 stays there.
    ASSERT_TRUE(loadStaticInjuryFileFromArchive("s.inj", &single, device, 10));
    EXPECT_EQ(single.Get(0, 0), texture("c.tga")); // the second slot wins where it names one
    EXPECT_EQ(single.Get(0, 1), texture("b.tga"));
    single.Select(0, 1);
    EXPECT_EQ(single.Current(), texture("b.tga"));
    // The first index runs from 0 to 7, so 9 selects nothing and Current must give null instead of
    // the texture selected before.
    single.Select(9, 1);
    EXPECT_EQ(single.Current(), nullptr);
}

TEST_F(SideFiles, InjuryWriterAndLooseReaders) {
    ASSERT_TRUE(build({}));
    InjuryNames empty;
    std::string expected = "WRITTEN_SM_GROUPS= 0\n";
    // With no slot in the mask the file is the heading with a count of 0 and 22 empty lines, as
    // many as there are records.
    expected += std::string(22, '\n');
    EXPECT_EQ(formatInjuryFile(empty, 0), expected);

    // Loose pictures named by their paths, read, written and read again.
    const std::string red = archive.Path("red.tga");
    const std::string green = archive.Path("green.tga");
    {
        const std::vector<uint8_t> r = solidTga(255, 0, 0);
        const std::vector<uint8_t> g = solidTga(0, 255, 0);
        std::ofstream(red, std::ios::binary)
            .write(reinterpret_cast<const char*>(r.data()), static_cast<long>(r.size()));
        std::ofstream(green, std::ios::binary)
            .write(reinterpret_cast<const char*>(g.data()), static_cast<long>(g.size()));
    }
    InjuryNames names;
    names[4][1][2] = red;
    names[21][6][5] = green;
    // Bits 4 and 21 give 16 + 2097152 = 2097168. Slot 21 is the last of the 22, so the top end of
    // the mask is tried as well.
    const uint32_t mask = (1u << 4) | (1u << 21);
    const std::string first = archive.Path("first.inj");
    writeFile(first, formatInjuryFile(names, mask));
    ASSERT_TRUE(loadInjuryFile(first.c_str(), records, device, 1));
    ASSERT_NE(records[4].Get(1, 2), nullptr);
    ASSERT_NE(records[21].Get(6, 5), nullptr);
    const std::string second = archive.Path("second.inj");
    // The first file was made from the names, this one is made from the loaded records. Reading it
    // back therefore shows that the writer recovers each name from the texture a record holds.
    ASSERT_TRUE(writeInjuryFile(second.c_str(), records, mask));
    BodySlotInjuries again[22];
    ASSERT_TRUE(loadInjuryFile(second.c_str(), again, device, 1));
    // Equal pointers mean that both reads reached the same texture in the manager, so the path
    // survived the writing unchanged.
    EXPECT_EQ(again[4].Get(1, 2), records[4].Get(1, 2));
    EXPECT_EQ(again[21].Get(6, 5), records[21].Get(6, 5));
    // TearDown releases only the fixture's own records, so these local ones must give their
    // textures back here.
    for (BodySlotInjuries& record : again) {
        record.Release();
    }
    EXPECT_FALSE(loadInjuryFile(second.c_str(), again, nullptr, 1)); // no device
    EXPECT_FALSE(loadStaticInjuryFile(second.c_str(), nullptr, device, 1));
    EXPECT_FALSE(writeInjuryFile(second.c_str(), nullptr, mask));
    ASSERT_TRUE(loadStaticInjuryFile(second.c_str(), &single, device, 1));
    EXPECT_EQ(single.Get(6, 5), records[21].Get(6, 5));
}

TEST_F(SideFiles, ReleaseGivesBackWhatTheReaderAcquiredOnce) {
    InjuryNames names;
    names[0][0][0] = "a.tga";
    names[0][0][1] = "a.tga";
    names[0][1][0] = "b.tga";
    ASSERT_TRUE(build({{"m.inj", textOf(formatInjuryFile(names, 1))}}));
    // The test takes a reference of its own to each picture, so both stay alive and their counts
    // can still be read after the record has let go of them.
    IDirect3DTexture8* a = g_TextureManager.getTexture("a.tga", device, -1, 1, D3DFMT_UNKNOWN);
    IDirect3DTexture8* b = g_TextureManager.getTexture("b.tga", device, -1, 1, D3DFMT_UNKNOWN);
    const ULONG aBefore = referencesOf(a);
    const ULONG bBefore = referencesOf(b);
    ASSERT_TRUE(loadInjuryFileFromArchive("m.inj", records, device, 1));
    // a.tga stands in two entries and b.tga in one, and the reader takes one reference for each
    // entry, not for each distinct name.
    EXPECT_EQ(referencesOf(a), aBefore + 2);
    EXPECT_EQ(referencesOf(b), bBefore + 1);
    BodySlotInjuries copy;
    copy.CopyFrom(records[0]);
    EXPECT_EQ(copy.Get(0, 1), a);
    EXPECT_EQ(copy.Current(), nullptr);
    copy.Release(); // copied textures are only forgotten
    EXPECT_EQ(referencesOf(a), aBefore + 2);
    // An entry is selected first, so that the null Current below is the work of Release and not
    // just the state of a record nobody selected from.
    records[0].Select(0, 0);
    records[0].Release();
    EXPECT_EQ(referencesOf(a), aBefore);
    EXPECT_EQ(referencesOf(b), bBefore);
    EXPECT_EQ(records[0].Current(), nullptr);
    EXPECT_EQ(records[0].GetValue(), 0);
    g_TextureManager.releaseTexture(a);
    g_TextureManager.releaseTexture(b);
}

} // namespace
