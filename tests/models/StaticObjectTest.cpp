/*
 * Builds small cube models in memory, loads them through CStaticObject and checks what reaches a
 * D3D8 test device whose backend logs each draw with the state in force at that moment. The
 * fixture packs the models, textures and an injury file into an archive; load() turns an entry
 * into a placed object and draw() renders it and hands back the logged draws. The tests share the
 * backend's log, so it is cleared just before the calls under test. Besides Render they cover the
 * batch calls SetVertexBuffer, DrawMeshes and EndDrawMeshes, the depth sort, and releasing and
 * recreating buffers around a device reset.
 */
#include "models/StaticObject.h"
#include "MeshFixtures.h"
#include "models/MeshSideFiles.h"
#include "tests/platform/d3d8/D3D8TestDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A hilt (material 0), a blade whose faces alternate between the two materials, a double-sided
// tassel (material 1) and one face of the hilt with a negative material index.
MshFile swordLikeModel() {
    MshPart hilt = makeMshCube("hilt", 1.0f, {2});
    hilt.faces[4].material = -1;
    MshPart blade = makeMshCube("blade", 2.0f);
    blade.partMatrix[13] = 2.0f;
    // Even faces take material 0 and odd ones material 1, six of each in a cube of 12. The blade
    // therefore adds triangles to two bins, which shows that binning goes by face and not by part.
    for (size_t k = 0; k < blade.faces.size(); ++k) {
        blade.faces[k].material = static_cast<int16_t>(k % 2);
    }
    // The leading "!" in the part's name is what makes it double-sided: its triangles go to the
    // second buffer instead of the main one. Without it the model would have 36 main triangles and
    // none to sort.
    MshPart tassel = makeMshCube("!tassel", 0.5f);
    tassel.partMatrix[13] = -1.0f;
    for (MshFace& face : tassel.faces) {
        face.material = 1;
    }
    MshFile file = makeMshModel({hilt, blade, tassel}, 2);
    file.textures = {{"red.tga", 0}, {"green.tga", 1}};
    return file;
}

// Compares bit for bit, with no tolerance. That suits matrices handed to the device unchanged; one
// that had been recomputed could differ in its last bits, or hold -0.0 for 0.0, and count as
// different.
bool sameMatrix(const D3DMATRIX& a, const D3DXMATRIX& b) {
    return std::memcmp(&a, &b, sizeof(D3DMATRIX)) == 0;
}

// Gives each test a device, a filled archive and a world matrix. The "!" parts of double.msh leave
// it without main triangles, while sword.msh has triangles of both kinds.
class StaticObjects : public D3D8DeviceFixture {
protected:
    void SetUp() override {
        D3D8DeviceFixture::SetUp();
        InjuryNames injuries;
        // The last two indexes are the ones LoadsIntoBinsByMaterial asks for with Get(1, 2). The
        // first, 2, is also the bit set in the mask given to formatInjuryFile.
        injuries[2][1][2] = "green.tga";
        MshFile onlyDoubleSided = makeMshModel({makeMshCube("!a", 1.0f), makeMshCube("!b", 1.0f)}, 1);
        ASSERT_TRUE(archive.Build({{"Textures\\red.tga", solidTga(255, 0, 0)},
                                   {"Textures\\green.tga", solidTga(0, 255, 0)},
                                   {"sword.msh", encodeMshFile(swordLikeModel())},
                                   {"sword.inj",
                                    [&] {
                                        const std::string t = formatInjuryFile(injuries, 1u << 2);
                                        return std::vector<uint8_t>(t.begin(), t.end());
                                    }()},
                                   {"double.msh", encodeMshFile(onlyDoubleSided)}}));
        // Has to be set before load() is called; TearDown clears it again so that no later test
        // finds the pointer still set.
        g_pTextureManager = &g_TextureManager;
        // A shift of 5 along x is easy to tell from the identity. Main triangles are drawn under
        // this matrix, double-sided ones under the identity because their vertices are already in
        // world space, and the tests tell the two apart by that.
        D3DXMatrixTranslation(&world, 5.0f, 0.0f, 0.0f);
    }
    void TearDown() override {
        // Textures are released before the base class's TearDown, in the reverse of the order in
        // SetUp.
        g_TextureManager.releaseAll();
        g_pTextureManager = nullptr;
        D3D8DeviceFixture::TearDown();
    }
    // Makes a new object on each call, so options and blink set by one case don't carry over to
    // the next. The device is set before loading because loading already uploads the vertex
    // buffers. A failed load is reported but doesn't stop the test, and the object is still
    // returned.
    std::unique_ptr<CStaticObject> load(const char* name) {
        auto object = std::make_unique<CStaticObject>(0);
        object->SetDevice(device);
        EXPECT_TRUE(object->LoadFromArchive(name, 0, -1, -1));
        object->SetTransform(world, 1.0f);
        return object;
    }
    // Clears the log after BeginScene, so the result holds just the draws made by Render. The next
    // draw() clears the log again: copy what you need from one result before asking for another,
    // as DeviceLossReleasesAndRecordsTheStateBlocks does with its counts.
    std::vector<const D3D8NullCall*> draw(CStaticObject& object) {
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        backend->clearLog();
        object.Render();
        device->EndScene();
        return backend->callsOf(D3D8NullCall::Kind::Draw);
    }

    GameArchiveFixture archive;
    D3DXMATRIX world;
};

TEST_F(StaticObjects, LoadsIntoBinsByMaterial) {
    auto sword = load("sword.msh");
    EXPECT_STREQ(sword->GetMeshName(), "sword.msh");
    EXPECT_EQ(sword->GetVertexFormat(), 0x252);
    // Two single-sided cubes of 12 triangles each; the tassel's 12 are counted apart.
    EXPECT_EQ(sword->GetMainTriangleCount(), 24);
    EXPECT_EQ(sword->GetSecondTriangleCount(), 12);
    ASSERT_EQ(sword->GetMainBins().size(), 2u);
    // Hilt: 11 faces on material 0 and one with -1 (material 0's bin); blade: 6 and 6.
    EXPECT_EQ(sword->GetMainBins()[0].iCount, 18);
    EXPECT_EQ(sword->GetMainBins()[1].iCount, 6);
    // Bins lie one after the other in the buffer, so material 1 starts where the 18 triangles of
    // material 0 end.
    EXPECT_EQ(sword->GetMainBins()[1].iFirstTriangle, 18);
    // The second buffer's bins are indexed by material too, and the whole tassel uses material 1.
    EXPECT_EQ(sword->GetSecondBins()[1].iCount, 12);
    EXPECT_EQ(sword->GetInjuries().Current(), nullptr); // no injury selected from the archive
    ASSERT_NE(sword->GetInjuries().Get(1, 2), nullptr);
    // The main buffer holds the hilt's and blade's triangles with opaque colours.
    const std::vector<BYTE>* bytes = nullptr;
    // Takes the first upload and stops: loading uploads the main buffer before the double-sided
    // one.
    for (const D3D8NullCall& call : backend->calls()) {
        if (call.kind == D3D8NullCall::Kind::UploadBuffer) {
            bytes = backend->bufferData(call.handle);
            break;
        }
    }
    ASSERT_NE(bytes, nullptr);
    ASSERT_GE(bytes->size(), 24u * kTriangleBytes);
    CreatureVertex first;
    std::memcpy(&first, bytes->data(), sizeof(first));
    EXPECT_EQ(first.diffuse, 0xFFFFFFFFu);
}

TEST_F(StaticObjects, RenderDrawsOneListPerBinAndLeavesTheStateAsItWas) {
    auto sword = load("sword.msh");
    // Leaves the tassel out, so that just the two main bins are drawn.
    sword->SetDrawOptions(0, 0);
    // The red byte 0x6F is 111, which gives the 111 / 512 expected below. Green and blue are 0, so
    // those channels are only darkened.
    sword->SetBlink(0xFF6F0000, 0.5f, 1);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.8f, 0.7f, 0.6f, 1.0f};
    light.Ambient = {0.1f, 0.2f, 0.3f, 1.0f};
    light.Direction = {0, 0, 1};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    // Both reads start from 0, so an index for which GetRenderState writes nothing compares 0 with
    // 0 and doesn't fail the loop at the end.
    DWORD before[D3DRS_COUNT] = {};
    for (DWORD s = 0; s < D3DRS_COUNT; ++s) {
        device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s), &before[s]);
    }
    DWORD stage0Before = 0;
    device->GetTextureStageState(0, D3DTSS_COLOROP, &stage0Before);

    const auto draws = draw(*sword);
    ASSERT_EQ(draws.size(), 2u);
    for (const D3D8NullCall* d : draws) {
        EXPECT_EQ(d->type, D3DPT_TRIANGLELIST);
        // 0x252 is position, normal, diffuse colour and two sets of texture coordinates: 12 + 12 +
        // 4 + 2 x 8 = 44 bytes, the stride checked next.
        EXPECT_EQ(d->fvf, 0x252u);
        EXPECT_EQ(d->stride, 44u);
        EXPECT_TRUE(sameMatrix(d->state.transforms[D3DTS_WORLD], world));
        EXPECT_EQ(d->state.stageStates[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE2X)); // blink
        EXPECT_EQ(d->state.renderStates[D3DRS_ZFUNC], static_cast<DWORD>(D3DCMP_LESS));
    }
    EXPECT_EQ(draws[0]->primitiveCount, 18u);
    EXPECT_EQ(draws[1]->primitiveCount, 6u);
    EXPECT_NE(draws[0]->state.textures[0].texture, draws[1]->state.textures[0].texture);
    // Light 0 darkened and tinted during the draw: 0.2 x 0.8 + 111 / 512 in red, 0.2 x 0.7 in green.
    ASSERT_EQ(draws[0]->state.lightCount, 1u);
    // 0.16 + 0.217 gives about 0.377 in red, against 0.14 in green. MODULATE2X then doubles the
    // lit result, so the blink shows as a red tint and not just as a darker sword.
    EXPECT_FLOAT_EQ(draws[0]->state.lights[0].light.Diffuse.r, 0.2f * 0.8f + 111.0f / 512.0f);
    EXPECT_FLOAT_EQ(draws[0]->state.lights[0].light.Diffuse.g, 0.2f * 0.7f);
    EXPECT_FLOAT_EQ(draws[0]->state.lights[0].light.Ambient.r, 0.2f * 0.1f + 111.0f / 512.0f);

    for (DWORD s = 0; s < D3DRS_COUNT; ++s) {
        DWORD now = 0;
        device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s), &now);
        EXPECT_EQ(now, before[s]) << "render state " << s;
    }
    DWORD stage0 = 0;
    device->GetTextureStageState(0, D3DTSS_COLOROP, &stage0);
    EXPECT_EQ(stage0, stage0Before);
    D3DLIGHT8 after{};
    device->GetLight(0, &after);
    // EXPECT_EQ allows no rounding: the light has to come back from a saved copy, since undoing
    // the scale and the added colour by arithmetic could miss the last bit.
    EXPECT_EQ(after.Diffuse.r, 0.8f); // set back after the draw
    EXPECT_EQ(after.Ambient.b, 0.3f);
    EXPECT_EQ(sword->GetBlinkOn(), 1); // the flag keeps its meaning
}

TEST_F(StaticObjects, TexturesAreBoundOnlyWhenTheyChange) {
    MshFile file = swordLikeModel();
    // Drops the tassel, leaving the hilt and the blade.
    file.parts.pop_back();
    file.materials.push_back(file.materials[0]); // a third material with the first one's texture
    file.materials[2].number = 2;
    // Moves all 12 hilt faces, the one with index -1 included, to material 2. Bins 0 and 1 then
    // hold only the blade's six faces each.
    for (MshFace& face : file.parts[0].faces) {
        face.material = 2;
    }
    ASSERT_TRUE(archive.Build({{"Textures\\red.tga", solidTga(255, 0, 0)},
                               {"Textures\\green.tga", solidTga(0, 255, 0)},
                               {"three.msh", encodeMshFile(file)}}));
    auto object = load("three.msh");
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    // Starts with no texture on stage 0, so the textures seen in the draws were bound by Render
    // itself.
    device->SetTexture(0, nullptr);
    backend->clearLog();
    object->Render();
    device->EndScene();
    const auto draws = backend->callsOf(D3D8NullCall::Kind::Draw);
    ASSERT_EQ(draws.size(), 3u); // bins 0 (blade), 1 (blade), 2 (hilt, red like bin 0)
    EXPECT_EQ(draws[0]->state.textures[0].texture, draws[2]->state.textures[0].texture);
}

TEST_F(StaticObjects, DrawOptionsChooseTheBuffers) {
    struct Case {
        uint8_t a;
        uint8_t b;
        size_t mainDraws;
        size_t secondDraws;
    };
    // With the first option 0 the second changes nothing and only the main bins are drawn. With
    // the first at 1 the double-sided triangles are drawn as well, and setting the second too
    // leaves out the main bins. The tassel has one material, hence one draw.
    const Case cases[] = {{0, 0, 2, 0}, {0, 1, 2, 0}, {1, 0, 2, 1}, {1, 1, 0, 1}};
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (const Case& c : cases) {
        auto sword = load("sword.msh");
        sword->SetDrawOptions(c.a, c.b);
        // A value other than the D3DCULL_NONE used for the double-sided draw, so the check after
        // drawing proves that culling was put back.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        const auto draws = draw(*sword);
        size_t main = 0;
        size_t second = 0;
        for (const D3D8NullCall* d : draws) {
            if (sameMatrix(d->state.transforms[D3DTS_WORLD], identity)) {
                ++second;
                EXPECT_EQ(d->state.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
            } else {
                ++main;
            }
        }
        EXPECT_EQ(main, c.mainDraws) << int(c.a) << int(c.b);
        EXPECT_EQ(second, c.secondDraws) << int(c.a) << int(c.b);
        DWORD cull = 0;
        device->GetRenderState(D3DRS_CULLMODE, &cull);
        EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CW));
    }
}

TEST_F(StaticObjects, DoubleSidedTrianglesAreSortedBackToFrontInWorldSpace) {
    auto sword = load("sword.msh");
    // Called directly, without Render: the sort fills the world copy and uploads the sorted
    // triangles on its own.
    sword->SortDoubleSided();
    const std::vector<CreatureVertex>& worldCopy = sword->GetWorldCopy();
    // 12 triangles of three vertices each.
    ASSERT_EQ(worldCopy.size(), 36u);
    for (const CreatureVertex& v : worldCopy) {
        EXPECT_GE(v.x, 4.0f); // in world space: moved by 5 along x
    }
    // The buffer holds the triangles by descending sum of z.
    const std::vector<BYTE>* bytes = nullptr;
    // Runs to the end without a break to find the last upload, the one made by the sort; the
    // earlier ones come from loading.
    for (const D3D8NullCall& call : backend->calls()) {
        if (call.kind == D3D8NullCall::Kind::UploadBuffer) {
            bytes = backend->bufferData(call.handle);
        }
    }
    ASSERT_NE(bytes, nullptr);
    float previous = 1e30f;
    for (int t = 0; t < 12; ++t) {
        CreatureVertex v[3];
        std::memcpy(v, bytes->data() + static_cast<size_t>(t) * kTriangleBytes, sizeof(v));
        // The sum of the three z values orders triangles as their mean would, without the
        // division. Equal keys are normal in a cube, as with the two triangles of a face at
        // constant z, so the check below accepts ties.
        const float key = v[0].z + v[1].z + v[2].z;
        EXPECT_LE(key, previous);
        previous = key;
        EXPECT_GE(v[0].x, 4.0f); // world space
    }
}

TEST_F(StaticObjects, SortByDepthTable) {
    struct Case {
        std::vector<float> keys;
        std::vector<int32_t> order; // -1: either of equal keys
    };
    // Keys 1, 5, -2, 3 sort to 5, 3, 1, -2, which are triangles 1, 3, 0, 2. In the second case
    // triangle 2 comes first and the two equal keys may follow in either order, so the sort
    // needn't be stable. An empty list and a single key must pass through unchanged.
    const Case cases[] = {{{1, 5, -2, 3}, {1, 3, 0, 2}}, {{2, 2, 7}, {2, -1, -1}}, {{}, {}}, {{4}, {0}}};
    for (const Case& c : cases) {
        std::vector<CStaticObject::SortKey> keys;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            keys.push_back({static_cast<int32_t>(i), c.keys[i]});
        }
        CStaticObject::SortByDepth(keys);
        ASSERT_EQ(keys.size(), c.order.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            if (c.order[i] >= 0) {
                EXPECT_EQ(keys[i].iTriangle, c.order[i]);
            }
            if (i > 0) {
                EXPECT_GE(keys[i - 1].fKey, keys[i].fKey);
            }
        }
    }
}

// Without single-sided parts no main buffer is made, and each path that would draw from it has to
// draw nothing. Both cubes share one material, so the second buffer takes a single draw.
TEST_F(StaticObjects, DoubleSidedOnlyModelHasNoMainBuffer) {
    auto object = load("double.msh");
    EXPECT_EQ(object->GetMainBuffer(), nullptr);
    EXPECT_NE(object->GetSecondBuffer(), nullptr);
    object->SetDrawOptions(0, 0);
    EXPECT_TRUE(draw(*object).empty());
    object->SetDrawOptions(1, 0);
    EXPECT_EQ(draw(*object).size(), 1u);
    backend->clearLog();
    // The batch calls draw only from the main buffer, so they draw nothing here even though the
    // options still ask for double-sided triangles.
    object->SetVertexBuffer();
    object->DrawMeshes();
    object->EndDrawMeshes();
    EXPECT_TRUE(backend->callsOf(D3D8NullCall::Kind::Draw).empty());
}

TEST_F(StaticObjects, AModelThatFailedToLoadMakesNoDeviceCall) {
    // After a failed load the object must still accept every call made here, in this order,
    // without drawing. RecreateVertexBuffers returns true because having nothing to recreate is no
    // failure.
    CStaticObject object(0);
    object.SetDevice(device);
    EXPECT_FALSE(object.LoadFromArchive("missing.msh", 0, -1, -1));
    EXPECT_FALSE(object.IsLoaded());
    object.SetDrawOptions(1, 0);
    EXPECT_TRUE(draw(object).empty());
    backend->clearLog();
    object.SetVertexBuffer();
    object.DrawMeshes();
    object.EndDrawMeshes();
    object.RenderGeometry();
    object.ReleaseVertexBuffers();
    EXPECT_TRUE(object.RecreateVertexBuffers(0));
    object.Release();
    EXPECT_TRUE(backend->callsOf(D3D8NullCall::Kind::Draw).empty());
    // An object that was never given a device must return from both calls without using the null
    // pointer.
    CStaticObject noDevice(0);
    noDevice.Render();
    noDevice.RenderGeometry();
}

TEST_F(StaticObjects, PlantBatchDrawsEveryCopyBetweenOneCaptureAndOneRestore) {
    auto sword = load("sword.msh");
    // A value the object doesn't use itself, so the draws show its own D3DCMP_LESS and the read at
    // the end shows the caller's value again.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    backend->clearLog();
    // Starts the batch; EndDrawMeshes has to close it, or the object's render states would stay on
    // the device.
    sword->SetVertexBuffer();
    for (int i = 0; i < 100; ++i) {
        D3DXMATRIX at;
        D3DXMatrixTranslation(&at, static_cast<float>(i), 0, 0);
        // In a batch the caller sets the world matrix for each copy; DrawMeshes draws under it,
        // and the object's own transform isn't needed.
        device->SetTransform(D3DTS_WORLD, &at);
        sword->DrawMeshes();
    }
    sword->EndDrawMeshes();
    device->EndScene();
    const auto draws = backend->callsOf(D3D8NullCall::Kind::Draw);
    // 100 copies of two main bins. The tassel isn't part of a batch.
    EXPECT_EQ(draws.size(), 200u);
    for (const D3D8NullCall* d : draws) {
        EXPECT_EQ(d->state.renderStates[D3DRS_ZFUNC], static_cast<DWORD>(D3DCMP_LESS)); // the own block
        EXPECT_EQ(d->state.textures[1].texture, 0u);
    }
    DWORD zfunc = 0;
    device->GetRenderState(D3DRS_ZFUNC, &zfunc);
    EXPECT_EQ(zfunc, static_cast<DWORD>(D3DCMP_ALWAYS)); // restored once at the end
}

TEST_F(StaticObjects, DeviceLossReleasesAndRecordsTheStateBlocks) {
    auto sword = load("sword.msh");
    sword->SetDrawOptions(1, 0);
    const auto before = draw(*sword);
    // Two main bins and the tassel.
    ASSERT_EQ(before.size(), 3u);
    std::vector<UINT> counts;
    for (const D3D8NullCall* d : before) {
        counts.push_back(d->primitiveCount);
    }
    device->emulateDeviceLoss();
    CapturedLog log;
    // Comes before Reset because Direct3D 8 won't reset a device while resources in the default
    // pool or state blocks are still held. Both block handles must read 0 afterwards, so that no
    // stale one is applied.
    sword->ReleaseVertexBuffers();
    EXPECT_EQ(sword->GetSavedStateBlock(), 0u);
    EXPECT_EQ(sword->GetModelStateBlock(), 0u);
    D3DPRESENT_PARAMETERS pp = testPresentParams();
    // Reset keeps failing until the focus is back; only then can the buffers and state blocks be
    // made again.
    EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
    device->emulateFocusRegained();
    EXPECT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_TRUE(sword->RecreateVertexBuffers(0));
    EXPECT_NE(sword->GetSavedStateBlock(), 0u);
    const std::string text = log.Text();
    EXPECT_NE(text.find("Releasing VBs for sword.msh...DONE\n"), std::string::npos);
    EXPECT_NE(text.find("Recreating VBs for StaticObject...DONE\n"), std::string::npos);
    // The model isn't loaded again, so equal counts show that the buffers were refilled from data
    // the object kept.
    const auto after = draw(*sword);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i]->primitiveCount, counts[i]);
    }
}

} // namespace
