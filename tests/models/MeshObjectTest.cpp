/*
 * Checks a mesh model's level-of-detail updates, part settings, blink colour, depth sorting,
 * Direct3D 8 state blocks and texture lookup. The level-of-detail tests load a model from bytes
 * encoded in memory and need no device; they read its behaviour from the fill calls that
 * TestMeshObject records. The state block and texture tests run on a test device. For textures, a
 * game archive, the global texture manager and a record reader must be in place before a model
 * asks for a picture, and the textures must be released before the device goes.
 */
#include "MeshFixtures.h"
#include "models/MeshSideFiles.h"
#include "tests/platform/d3d8/D3D8TestDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds a model of one cube per name by encoding an msh file and loading it back through the real
// loader. The bytes go into a separate new[] buffer because the vector keeps ownership of its own
// storage; the copy is handed to the CMemFile and not deleted here. A failed load is reported with
// EXPECT_TRUE, since the fatal ASSERT macros cannot be used in a function that returns a value, so
// the caller still receives the model. No device is set.
std::unique_ptr<TestMeshObject> loadedModel(const std::vector<std::string>& partNames, int materials) {
    std::vector<MshPart> parts;
    for (const std::string& name : partNames) {
        parts.push_back(makeMshCube(name, 1.0f));
    }
    const std::vector<uint8_t> bytes = encodeMshFile(makeMshModel(parts, materials));
    auto model = std::make_unique<TestMeshObject>();
    auto* buffer = new uint8_t[bytes.size()];
    std::memcpy(buffer, bytes.data(), bytes.size());
    CMemFile file;
    file.Attach(buffer, static_cast<int>(bytes.size()), true);
    EXPECT_TRUE(loadMeshFromMemFile(model.get(), file, "lod.msh", 1, true));
    return model;
}

TEST(MeshObject, ConstructionValues) {
    TestMeshObject model;
    EXPECT_FALSE(model.IsLoaded());
    EXPECT_EQ(model.GetShadeFlag(), 1);
    EXPECT_EQ(model.GetDrawOptionA(), 1);
    EXPECT_EQ(model.GetDrawOptionB(), 0);
    EXPECT_EQ(model.GetPrimitiveType(), D3DPT_TRIANGLELIST);
    EXPECT_EQ(model.GetVertexFormat(), 0);
    EXPECT_EQ(model.GetScale(), 1.0f);
    EXPECT_EQ(model.GetMipLevelCount(), 1);
    EXPECT_EQ(model.GetPartCount(), 0);
    // Part 0 does not exist in an empty model, so the query has to answer 0 instead of reading a
    // part.
    EXPECT_EQ(model.GetPartFrameCount(0), 0);
}

// The expected factor falls linearly from 1 at the near distance to 0 at the far one and is
// clamped outside: at 30 it is (50 - 30) / (50 - 10) = 0.5, at 40 it is 10 / 40 = 0.25. The fills
// column is a running total, so a repeated number means that the update did not refill the
// buffers, as with 80 after 50, where the factor stays 0.
TEST(MeshObject, ContinuousLevelOfDetail) {
    struct Step {
        float distance;
        float factor;
        size_t fills;
    };
    // Near 10, far 50; the first fill happens whenever the factor differs from the stored one (0 at first).
    const Step steps[] = {{5, 1.0f, 1},  {10, 1.0f, 1}, {30, 0.5f, 2}, {30, 0.5f, 2},
                          {50, 0.0f, 3}, {80, 0.0f, 3}, {40, 0.25f, 4}};
    // Two parts still give one fill per update, because the fill is asked of the model and not of
    // each part. The part named "!a" gives the model its double-sided geometry; the model with the
    // plain name "a" in the next test has none.
    auto model = loadedModel({"!a", "b"}, 1);
    for (const Step& s : steps) {
        model->SetLodDistance(s.distance, 0);
        model->UpdateLod();
        EXPECT_FLOAT_EQ(model->GetDetailFactor(), s.factor) << s.distance;
        EXPECT_EQ(model->mainFills.size(), s.fills) << s.distance;
    }
    EXPECT_EQ(model->secondFills, model->mainFills); // the model has double-sided parts
    // Without stepped levels the detail lies in the factor alone, so the level passed to the fill
    // stays 0.
    for (int level : model->mainFills) {
        EXPECT_EQ(level, 0);
    }
}

TEST(MeshObject, SteppedLevelsOfDetail) {
    struct Step {
        float distance;
        int level; // of the fill when one happens
        float factor;
        size_t fills;
    };
    const Step steps[] = {
        {5, 0, 1.0f, 1}, {15, 0, 1.0f, 1}, {35, 1, 0.0f, 2}, {50, 1, 0.0f, 2}, {29.9f, 0, 1.0f, 3}};
    auto model = loadedModel({"a"}, 1);
    model->SetSteppedLevels(1);
    for (const Step& s : steps) {
        model->SetLodDistance(s.distance, 0);
        model->UpdateLod();
        EXPECT_FLOAT_EQ(model->GetDetailFactor(), s.factor) << s.distance;
        // Fatal on a wrong count, because back() on the next line must not be called on an empty
        // vector.
        ASSERT_EQ(model->mainFills.size(), s.fills) << s.distance;
        EXPECT_EQ(model->mainFills.back(), s.level) << s.distance;
    }
    EXPECT_TRUE(model->secondFills.empty()); // no double-sided parts
}

// An empty range would make the linear formula divide by zero. Continuous mode has to answer full
// detail at every distance, so the only fill is the first one, when the factor leaves its initial
// 0. Stepped mode still switches, and a distance equal to the limit counts as far: 20 gives level
// 1 and 19.9 gives level 0.
TEST(MeshObject, NearEqualToFar) {
    auto continuous = loadedModel({"a"}, 1);
    continuous->SetLodRange(20, 20);
    for (float d : {5.0f, 20.0f, 100.0f}) {
        continuous->SetLodDistance(d, 0);
        continuous->UpdateLod();
        EXPECT_EQ(continuous->GetDetailFactor(), 1.0f);
    }
    EXPECT_EQ(continuous->mainFills.size(), 1u);

    auto stepped = loadedModel({"a"}, 1);
    stepped->SetLodRange(20, 20);
    stepped->SetSteppedLevels(1);
    const float distances[] = {5.0f, 20.0f, 100.0f, 19.9f};
    const int levels[] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        stepped->SetLodDistance(distances[i], 0);
        stepped->UpdateLod();
        EXPECT_EQ(stepped->GetDetailFactor(), levels[i] == 0 ? 1.0f : 0.0f);
    }
    // Three fills for four updates: going from 20 to 100 stays on level 1 and refills nothing.
    EXPECT_EQ(stepped->mainFills, (std::vector<int>{0, 1, 0}));
}

// The second argument of SetLodDistance forces the refill. At an unchanged distance of 30 an
// unforced model would fill once; here each of the three updates fills, which also shows that
// UpdateLod does not clear the flag.
TEST(MeshObject, ForcedUpdateRefillsEveryTime) {
    auto model = loadedModel({"a"}, 1);
    model->SetLodDistance(30, 1);
    model->UpdateLod();
    model->UpdateLod();
    model->UpdateLod();
    EXPECT_EQ(model->mainFills.size(), 3u);
}

// The setters run after loading, when the parts exist, and each value is read back from both parts
// as well as from the model. The alternating switch pattern would expose a copy that is shifted by
// one or reversed.
TEST(MeshObject, PartSettingsReachEveryPart) {
    auto model = loadedModel({"a", "b"}, 1);
    model->SetSteppedLevels(1);
    model->SetPartLodValue(5);
    const uint8_t switches[ProgressiveMesh::kSwitchCount] = {1, 0, 1, 0, 1, 0};
    model->SetPartLodFlags(switches);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(model->GetPart(i)->hasDiscreteLevels());
        EXPECT_EQ(model->GetPart(i)->getMinimumVertexCount(), 5);
        uint8_t got[ProgressiveMesh::kSwitchCount];
        model->GetPart(i)->getSwitches(got);
        EXPECT_EQ(std::memcmp(got, switches, sizeof(got)), 0);
    }
    EXPECT_EQ(model->GetPartLodValue(), 5);
    EXPECT_EQ(model->GetSteppedLevels(), 1);
}

// The expected colours fit each channel multiplied by exp(1 - intensity) / 2 and cut to an
// integer, with alpha cleared to 0. For the red 0x6F, which is 111, intensity 0 gives 150.86,
// stored as 0x96, and intensity 1.3 gives 41.1, stored as 0x29. An intensity above 1 is therefore
// not clamped and darkens further.
TEST(MeshObject, LitBlinkColour) {
    struct Case {
        D3DCOLOR colour;
        float intensity;
        D3DCOLOR lit;
    };
    const Case cases[] = {{0xFF6F0000, 0.0f, 0x00960000},
                          {0xFFFFFFFF, 1.0f, 0x007F7F7F},
                          {0xFF204080, 1.0f, 0x00102040},
                          {0xFF6F0000, 1.3f, 0x00290000}};
    for (const Case& c : cases) {
        TestMeshObject model;
        model.SetBlink(c.colour, c.intensity, 1);
        EXPECT_EQ(model.GetLitBlinkColour(), c.lit) << std::hex << c.colour << " " << c.intensity;
        // The lit colour is kept apart from the colour that was set, which comes back unchanged
        // with its alpha.
        EXPECT_EQ(model.GetBlinkColour(), c.colour);
        EXPECT_EQ(model.GetBlinkOn(), 1);
    }
}

TEST(MeshObject, DepthComparatorSortsBackToFront) {
    // The comparator receives untyped pointers from qsort, so this layout has to match what it
    // reads: a 32-bit index followed by the float sort key. The keys all differ because qsort
    // promises no order for equal ones.
    struct Record {
        int32_t index;
        float key;
    };
    Record records[] = {{0, 1.0f}, {1, 5.0f}, {2, -2.0f}, {3, 3.0f}};
    std::qsort(records, 4, sizeof(Record), CMeshObject::compareByDepthDescending);
    EXPECT_EQ(records[0].index, 1);
    EXPECT_EQ(records[1].index, 3);
    EXPECT_EQ(records[2].index, 0);
    EXPECT_EQ(records[3].index, 2);
}

struct RenderStateValue {
    D3DRENDERSTATETYPE state;
    DWORD value;
};
struct StageStateValue {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE state;
    DWORD value;
};

// Serves twice in the state block test: offset values scramble the device first, then the values
// themselves are expected after the block is applied. A state added to the model's blocks needs a
// row here to be checked.
const RenderStateValue kModelRenderStates[] = {
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_DITHERENABLE, TRUE},
    {D3DRS_COLORVERTEX, TRUE},
    {D3DRS_SPECULARENABLE, FALSE},
    {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ZVISIBLE, TRUE},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_INVERT},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_NEVER},
    {D3DRS_ZBIAS, 0},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_STENCILREF, 1},
    {D3DRS_STENCILMASK, 1},
    {D3DRS_STENCILWRITEMASK, 1},
    {D3DRS_ALPHABLENDENABLE, TRUE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
    {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR2},
    {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
};

// Stage 0 multiplies the texture by the current colour, which at the first stage is the diffuse
// colour, and its alpha by the texture factor. Stage 1 blends its texture over that result by the
// texture's own alpha. The texture factor itself is a render state and is not among those listed
// above.
const StageStateValue kModelStageStates[] = {
    {0, D3DTSS_TEXCOORDINDEX, 0},           {0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
    {0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP}, {0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
    {0, D3DTSS_MINFILTER, D3DTEXF_LINEAR},  {0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR},
    {1, D3DTSS_MAGFILTER, D3DTEXF_LINEAR},  {1, D3DTSS_MINFILTER, D3DTEXF_LINEAR},
    {1, D3DTSS_MIPFILTER, D3DTEXF_LINEAR},  {0, D3DTSS_COLOROP, D3DTOP_MODULATE},
    {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},   {0, D3DTSS_COLORARG2, D3DTA_CURRENT},
    {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},   {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR},   {1, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA},
    {1, D3DTSS_COLORARG1, D3DTA_TEXTURE},   {1, D3DTSS_COLORARG2, D3DTA_CURRENT},
    {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},    {1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {1, D3DTSS_ALPHAARG2, D3DTA_CURRENT},
};

using MeshObjectDevice = D3D8DeviceFixture;

TEST_F(MeshObjectDevice, StateBlocksRecordExactlyTheListedStates) {
    TestMeshObject model;
    model.SetDevice(device);
    ASSERT_NE(model.GetSavedStateBlock(), 0u);
    ASSERT_NE(model.GetModelStateBlock(), 0u);
    // Two separate blocks must exist after SetDevice, and right after creation both are expected
    // to hold the same listed values.
    EXPECT_NE(model.GetSavedStateBlock(), model.GetModelStateBlock());
    for (DWORD block : {model.GetSavedStateBlock(), model.GetModelStateBlock()}) {
        // Other values everywhere, and two states the blocks must not touch.
        for (const RenderStateValue& s : kModelRenderStates) {
            // The offset guarantees a value other than the expected one, so a state that the block
            // fails to record shows up as a mismatch.
            device->SetRenderState(s.state, s.value + 7);
        }
        for (const StageStateValue& s : kModelStageStates) {
            device->SetTextureStageState(s.stage, s.state, s.value + 5);
        }
        // These states are in neither table and must survive ApplyStateBlock. Fog on and lighting
        // off are the opposite of the Direct3D 8 defaults, so a block that recorded defaults for
        // them would be noticed.
        device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 2);
        ASSERT_EQ(device->ApplyStateBlock(block), D3D_OK);
        for (const RenderStateValue& s : kModelRenderStates) {
            DWORD value = 0;
            device->GetRenderState(s.state, &value);
            EXPECT_EQ(value, s.value) << "render state " << s.state;
        }
        for (const StageStateValue& s : kModelStageStates) {
            DWORD value = 0;
            device->GetTextureStageState(s.stage, s.state, &value);
            EXPECT_EQ(value, s.value) << "stage " << s.stage << " state " << s.state;
        }
        DWORD value = 0;
        device->GetRenderState(D3DRS_FOGENABLE, &value);
        EXPECT_EQ(value, static_cast<DWORD>(TRUE));
        device->GetRenderState(D3DRS_LIGHTING, &value);
        EXPECT_EQ(value, static_cast<DWORD>(FALSE));
        device->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &value);
        EXPECT_EQ(value, 2u);
    }
    // The destructor of TestMeshObject releases the mesh again, so Release has to tolerate a
    // second call.
    model.Release();
    EXPECT_EQ(model.GetDevice(), nullptr);
}

// Texture index records: id 5 is "red", id 6 "green", id 7 "blue".
int readTextureRecord(int id, uint8_t* record) {
    const char* names[] = {"red", "green", "blue"};
    // A nonzero result tells the caller that there is no record; the buffer is then left
    // untouched.
    if (id < 5 || id > 7) {
        return 1;
    }
    // The name starts at byte 4 of the record and the bytes before it are not written. Id 6 gives
    // names[1], "green", without the folder and extension that the archive entry carries.
    std::strcpy(reinterpret_cast<char*>(record + 4), names[id - 5]);
    return 0;
}

class MeshTextures : public D3D8DeviceFixture {
protected:
    void SetUp() override {
        D3D8DeviceFixture::SetUp();
        // A failed build ends SetUp before the texture manager is installed; googletest then skips
        // the test body but still runs TearDown.
        ASSERT_TRUE(archive.Build({{"Textures\\red.tga", solidTga(255, 0, 0)},
                                   {"Textures\\green.tga", solidTga(0, 255, 0)},
                                   {"Textures\\blue.tga", solidTga(0, 0, 255)},
                                   {"Textures\\texture0.tga", solidTga(9, 9, 9)}}));
        g_pTextureManager = &g_TextureManager;
        g_TextureManager.setTextureRecordReader(readTextureRecord);
    }
    void TearDown() override {
        // Textures by id are the texture manager's until their last reference goes.
        for (int id = 5; id <= 7; ++id) {
            // The entry is looked up afresh on each pass, because releasing the last reference
            // removes it and ends the loop. Several materials may hold the same id, so one release
            // per id would not be enough.
            while (const TextureEntry* entry = g_TextureManager.findTextureById(id)) {
                g_TextureManager.releaseIdTexture(entry->texture);
            }
        }
        g_TextureManager.setTextureRecordReader(nullptr);
        // Has to come before the base TearDown, since the textures belong to the device that is
        // taken down there.
        g_TextureManager.releaseAll();
        g_pTextureManager = nullptr;
        D3D8DeviceFixture::TearDown();
    }
    // The device is set only after loading, unlike in the archive test below, where the load
    // itself has to create textures.
    std::unique_ptr<TestMeshObject> model(int materials) {
        auto m = loadedModel({"a"}, materials);
        m->SetDevice(device);
        return m;
    }

    GameArchiveFixture archive;
};

TEST_F(MeshTextures, PartTexturesByNameAndById) {
    auto m = model(3);
    IDirect3DTexture8* before = m->GetMaterials()[1].pFirst->pTexture;
    const char names[3][256] = {"red.tga", "green.tga", "blue.tga"};
    const int32_t ids[3] = {5, 0, 7};
    // A nonzero id selects the texture and is stored in the material. For id 0 the name beside it,
    // "green.tga", is not used as a fallback, and the stored id remains -1, the mark of a material
    // without one.
    EXPECT_EQ(m->LoadPartTextures(names, 3, ids, 3), 3);
    MeshMaterial* materials = m->GetMaterials();
    ASSERT_NE(materials[0].pFirst->pTexture, nullptr);
    EXPECT_EQ(materials[0].iTextureId, 5);
    EXPECT_EQ(materials[1].pFirst->pTexture, before); // id 0 keeps the material's texture
    EXPECT_EQ(materials[1].iTextureId, -1);
    EXPECT_EQ(materials[2].iTextureId, 7);
    EXPECT_EQ(materials[2].pFirst->pTexture, g_TextureManager.findTextureById(7)->texture);

    // Four ids and no names against a model of more materials: only the tables' length is bound.
    auto wide = model(3);
    const int32_t two[2] = {6, 6};
    // The result is 3 although the table holds two ids, so it does not count table entries. The
    // third material lies past the end of the table and keeps its -1.
    EXPECT_EQ(wide->LoadPartTextures(nullptr, 0, two, 2), 3);
    EXPECT_EQ(wide->GetMaterials()[0].pFirst->pTexture, g_TextureManager.findTextureById(6)->texture);
    EXPECT_EQ(wide->GetMaterials()[2].iTextureId, -1);

    auto byId = model(2);
    byId->LoadPartTexturesById(nullptr, 0, ids, 2); // no table: nothing
    EXPECT_EQ(byId->GetMaterials()[0].iTextureId, -1);
    const char paths[2][256] = {"ignored.tga", "also.tga"};
    const int32_t idsById[2] = {6, 0};
    // The path table must be present, as the null call above shows, but its names are not used:
    // the material ends up with "green", the name from the record of id 6.
    byId->LoadPartTexturesById(paths, 2, idsById, 2);
    EXPECT_STREQ(byId->GetMaterials()[0].pFirst->szName, "green");
    EXPECT_EQ(byId->GetMaterials()[0].iTextureId, 6);
    // Clears only the pointer, as if the texture were lost. ReloadTextures has to find it again
    // from the id kept in the material; the reference dropped here is given back by the loop in
    // TearDown.
    byId->GetMaterials()[0].pFirst->pTexture = nullptr;
    EXPECT_TRUE(byId->ReloadTextures());
    EXPECT_EQ(byId->GetMaterials()[0].pFirst->pTexture, g_TextureManager.findTextureById(6)->texture);
}

TEST_F(MeshTextures, TextureTableAndTextureListAndCreatures) {
    ArchiveEntries entries = {{"Textures\\red.tga", solidTga(255, 0, 0)}};
    MshFile file = makeMshModel({makeMshCube("a", 1.0f)}, 2);
    file.textures = {{"red.tga", 0}, {"missing.tga", 1}};
    entries.push_back({"table.msh", encodeMshFile(file)});
    // The same bytes are stored under a second name, so the only difference between the two models
    // is the listed.text entry beside this one.
    entries.push_back({"listed.msh", encodeMshFile(file)});
    entries.push_back({"listed.text", std::vector<uint8_t>()});
    const std::string list = formatTextureList({"NONE", "missing.tga"});
    entries.back().second.assign(list.begin(), list.end());
    // Replaces the archive built in SetUp, so of the pictures only red.tga can be found from here
    // on.
    ASSERT_TRUE(archive.Build(entries));

    TestMeshObject table;
    // Must precede the load, which creates the textures as well; they are checked right after it
    // with no further call.
    table.SetDevice(device);
    ASSERT_TRUE(table.LoadFromArchive("table.msh", 0, -1, -1));
    ASSERT_EQ(table.GetTextureCount(), 2);
    ASSERT_NE(table.GetMaterials()[0].pFirst->pTexture, nullptr);
    EXPECT_STREQ(table.GetMaterials()[0].pFirst->szName, "red.tga");
    // A picture that cannot be found does not fail the load: its record is still counted and can
    // be looked up, and just the material's texture stays null.
    EXPECT_EQ(table.GetMaterials()[1].pFirst->pTexture, nullptr);
    EXPECT_NE(table.FindTextureRecord(1), nullptr);

    TestMeshObject listed; // the texture list wins although it loads nothing
    listed.SetDevice(device);
    ASSERT_TRUE(listed.LoadFromArchive("listed.msh", 0, -1, -1));
    EXPECT_EQ(listed.GetTextureCount(), 0);
    EXPECT_EQ(listed.GetMaterials()[0].pFirst->pTexture, nullptr);

    // The same entry that gave two texture records above gives none for a creature model, so the
    // node kind alone decides that the table in the file is skipped.
    TestMeshObject creature(kNodeCreatureModel);
    creature.SetDevice(device);
    ASSERT_TRUE(creature.LoadFromArchive("table.msh", 0, -1, -1));
    EXPECT_EQ(creature.GetTextureCount(), 0);
    EXPECT_EQ(creature.GetMaterials()[0].pFirst->pTexture, nullptr);
}

} // namespace
