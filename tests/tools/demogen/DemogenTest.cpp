// The demo game directory writer: every file the client's start-up reads is there and reads back
// through the client's own readers.

#include "EMFShops/EMFShops.h"
#include "engine/ArchiveFile.h"
#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/JpegImage.h"
#include "engine/MemFile.h"
#include "engine/TextureManager.h"
#include "engine/ViewState.h"
#include "fx/CfxManager.h"
#include "fx/FxEmitter.h"
#include "fx/FxManager.h"
#include "fx/FxMeshImport.h"
#include "fx/FxPresets.h"
#include "logic/CreatureTypes.h"
#include "logic/DataFiles.h"
#include "logic/DirectoryTable.h"
#include "logic/GameFileLookup.h"
#include "logic/IndexFiles.h"
#include "models/MeshFile.h"
#include "models/Skeleton.h"
#include "models/StaticObject.h"
#include "net/ChatSystem.h"
#include "net/ConnectionSettings.h"
#include "platform/d3dx/D3DXImage.h"
#include "platform/sys/SysClock.h"
#include "sound/DirectSound3DManager.h"
#include "sound/WaveData.h"
#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"
#include "tools/demogen/UiPictures.h"
#include "tools/emfwriter/EMFWorldMap.h"
#include "tools/emfwriter/EMFWriter.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/models/ModelGen.h"
#include "tools/models/ProjectGen.h"
#include "tools/plants/DemoPlants.h"
#include "tools/plants/PlantsFile.h"
#include "tools/shopwriter/HoloWriter.h"
#include "tools/uilayout/DemoLayouts.h"
#include "tools/uilayout/LayoutWorkbench.h"
#include "ui/DescriptionTexts.h"
#include "ui/InWnd.h"
#include "ui/LayoutRecord.h"
#include "ui/MenuFile.h"
#include "ui/UI.h"
#include "world/Plants.h"
#include "world/PlantsMeshes.h"
#include "world/TriMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The archive's WAV entry read through the sound items' parser: its format and data size.
void readWave(CArchiveFile& archive, const char* name, WAVEFORMATEX& format, DWORD& size) {
    CMemFile file;
    ASSERT_NE(archive.LoadMemFile(file, name), 0);
    uint8_t* samples = nullptr;
    ASSERT_TRUE(parseWave(file, format, samples, size));
    delete[] samples;
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
}

int runDemogen(const std::string& arguments) {
    const int status = std::system((quote(DEMOGEN_PATH) + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Demogen : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_Root = fs::temp_directory_path() / ("vr_demogen_" + std::to_string(getpid()));
        fs::remove_all(s_Root);
        // No lame here: the tracks are optional and slow; the rest must be complete without them.
        s_Status = runDemogen(quote((s_Root / "game").string()) + " --no-mp3");
    }
    static void TearDownTestSuite() { fs::remove_all(s_Root); }

    static fs::path game(const char* name) { return s_Root / "game" / name; }

    static inline fs::path s_Root;
    static inline int s_Status = -1;
};

TEST_F(Demogen, GameArchiveHoldsTexturesThatDecode) {
    ASSERT_EQ(s_Status, 0);
    struct Case {
        const char* entry;
        UINT size;
        D3DFORMAT format;
    };
    const Case cases[] = {{"util_textures\\login_back", 256, D3DFMT_X8R8G8B8},
                          {"UTIL_TEXTURES\\Selection", 64, D3DFMT_A8R8G8B8},
                          {"util_textures\\shadow_circle", 64, D3DFMT_A8R8G8B8},
                          {"Textures\\dummy.tga", 32, D3DFMT_X8R8G8B8},
                          {"util_textures\\holo_texture", 64, D3DFMT_A8R8G8B8}};
    CArchiveFile archive;
    ASSERT_GE(archive.Open(game("archive.dat").c_str()), 0);
    // The four pictures, the model set with the creature projects and the plant meshes (shared textures
    // once) and the effects: 15 particle textures, the rain, the 18 showcase FX files, the fire's sound
    // companion and 4 effect meshes; the bone effects' arm skeleton, its two FX files and one FX file per
    // effect of the creature projects; the menu file, the statistics descriptions, the plants' mesh list,
    // the interface pictures and layouts of data/ui, the shops' hologram meshes and pictures, and the
    // world map's tiles of the terrain map.
    std::set<std::string> models;
    for (const std::vector<GeneratedFile>& set : {makeModelSet(), makeProjectSet(), makePlantMeshes()}) {
        for (const GeneratedFile& file : set) {
            models.insert(file.name);
        }
    }
    std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures;
    std::string error;
    ASSERT_TRUE(uiPictureEntries(&pictures, &error, UiStateMarkers::Omitted)) << error;
    const int boneEffects = 3 + static_cast<int>(projectEffects().size());
    EXPECT_EQ(archive.GetCount(), 4 + static_cast<int>(models.size()) + 39 + boneEffects + 3 +
                                      static_cast<int>(pictures.size()) +
                                      static_cast<int>(uilayout::demoLayoutSources().size()) +
                                      static_cast<int>(holoArchiveEntries().size()) +
                                      static_cast<int>(emfWorldMapTiles(16, 16).size()));
    for (const char* project : {"hirudon.prj", "humanm.prj", "wolf.prj", "wolfgrey.prj", "wolfblack.prj"}) {
        EXPECT_GE(archive.Find(project), 0) << project;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        ArchiveEntry entry{};
        uint8_t* data = archive.LoadByName(c.entry, &entry);
        ASSERT_NE(data, nullptr);
        D3DXDecodedImage image;
        EXPECT_TRUE(d3dxDecodeImage(data, entry.nUnpackedSize, image));
        delete[] data;
        EXPECT_EQ(image.width(), c.size);
        EXPECT_EQ(image.height(), c.size);
        EXPECT_EQ(image.format, c.format);
    }
}

// The demo's interface pictures as a player sees them: no state's bottom-right corner carries the
// 2 x 2 block of its state's marker, which would show as a red, green, blue or yellow dot on every
// button (the tests' archives draw the markers; tools/demogen/UiPictures.h).
TEST_F(Demogen, InterfacePicturesCarryNoStateMarkers) {
    ASSERT_EQ(s_Status, 0);
    CArchiveFile archive;
    ASSERT_GE(archive.Open(game("archive.dat").c_str()), 0);
    int checked = 0;
    int marked = 0;
    for (const UiPictureSource& source : uiPictureSources()) {
        UiPictureSet set;
        std::string error;
        ASSERT_TRUE(drawUiPictures(source.text, &set, &error, UiStateMarkers::Omitted)) << error;
        for (const UiPicture& picture : set.pictures) {
            const std::string name = "Textures\\" + picture.name;
            ArchiveEntry entry{};
            uint8_t* data = archive.LoadByName(name.c_str(), &entry);
            ASSERT_NE(data, nullptr) << name;
            D3DXDecodedImage image;
            const bool decoded = d3dxDecodeImage(data, entry.nUnpackedSize, image);
            delete[] data;
            ASSERT_TRUE(decoded && image.format == D3DFMT_A8R8G8B8) << name;
            const D3DXImageLevel& level = image.levels[0];
            const auto rgb = [&](int x, int y) {
                const BYTE* p =
                    level.bits.data() + static_cast<size_t>(y) * level.pitch + static_cast<size_t>(x) * 4;
                return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
            };
            for (int state = 0; state < picture.states; ++state) {
                const int right = picture.stateWidth - 1;
                const int bottom = (state + 1) * picture.stateHeight - 1;
                const uint32_t marker = kUiStateMarkers[state];
                if (rgb(right, bottom) == marker && rgb(right - 1, bottom) == marker &&
                    rgb(right, bottom - 1) == marker && rgb(right - 1, bottom - 1) == marker &&
                    ++marked <= 5) {
                    ADD_FAILURE() << name << " state " << state << " carries its marker";
                }
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_EQ(marked, 0);
}

TEST_F(Demogen, StatisticsDescriptionsHoldEveryCodeInCrLfLines) {
    ASSERT_EQ(s_Status, 0);
    CArchiveFile archive;
    ASSERT_GE(archive.Open(game("archive.dat").c_str()), 0);
    ArchiveEntry entry{};
    uint8_t* data = archive.LoadByName("ui\\statsdescription.txt", &entry);
    ASSERT_NE(data, nullptr);
    const std::string file(reinterpret_cast<const char*>(data), entry.nUnpackedSize);
    delete[] data;
    const char* const codes[] = {"#LOA", "#EXP", "#HEA", "#MEN", "#PHY", "#STR", "#DEX", "#CON", "#PER",
                                 "#INT", "#WIL", "#CHA", "#FAM", "#RFR", "#RCO", "#RRA", "#RPO", "#RPA",
                                 "#RMA", "#RST", "#RSL", "#RTH", "#RHA", "#ARM", "#PAR"};
    for (const char* code : codes) {
        std::string text;
        ASSERT_TRUE(findStatDescriptionIn(file.data(), file.size(), code, &text)) << code;
        EXPECT_GT(text.size(), 10u) << code;
        EXPECT_EQ(text.front(), ' ') << code;
    }
    size_t lines = 0;
    for (size_t at = file.find("\r\n"); at != std::string::npos; at = file.find("\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, std::size(codes));
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), static_cast<long>(std::size(codes)))
        << "no bare line feeds";
}

TEST_F(Demogen, MapTexturesArchiveHoldsTheSkyMeshAndPictures) {
    ASSERT_EQ(s_Status, 0);
    CArchiveFile archive;
    ASSERT_GE(archive.Open(game("map/kgb.gt").c_str()), 0);
    CMemFile file;
    ASSERT_EQ(archive.LoadMemFile(file, "util_objects\\sky_mesh"), 1);
    TriMesh mesh;
    ASSERT_EQ(mesh.LoadFromMemory(file.GetData(), file.GetSize()), 1);
    EXPECT_EQ(mesh.uvSetCount, 2);
    EXPECT_GT(mesh.triangleCount, 100);
    mesh.ComputeBounds();
    // Stored z up, read y up: the dome rises from its rim on the ground to its zenith.
    EXPECT_NEAR(mesh.boundsMin.y, 0.0f, 0.01f);
    EXPECT_GT(mesh.boundsMax.y, 100.0f);
    EXPECT_NEAR(mesh.boundsMax.x, -mesh.boundsMin.x, 0.01f);
    struct Case {
        const char* entry;
        UINT width;
        UINT height;
        D3DFORMAT format;
    };
    const Case cases[] = {{"util_textures\\sky_gradient", 8, 64, D3DFMT_X8R8G8B8},
                          {"util_textures\\sun", 64, 64, D3DFMT_A8R8G8B8},
                          {"util_textures\\moon", 64, 64, D3DFMT_A8R8G8B8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        ArchiveEntry entry{};
        uint8_t* data = archive.LoadByName(c.entry, &entry);
        ASSERT_NE(data, nullptr);
        D3DXDecodedImage image;
        EXPECT_TRUE(d3dxDecodeImage(data, entry.nUnpackedSize, image));
        delete[] data;
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        EXPECT_EQ(image.format, c.format);
    }
}

// Four kiosks at the demo's kiosk positions, all but the plain one with a hologram, a sphere round
// each and one over the town; the hologram pictures decode with transparent texels around the panel.
TEST_F(Demogen, ShopsSpheresAndHologramPicturesReadBack) {
    ASSERT_EQ(s_Status, 0);
    CEMFShops shops;
    ASSERT_TRUE(shops.LoadFile(game("map/kgb.shop").c_str(), 800.0f, 800.0f));
    struct Row {
        demo::Place at;
        bool hologram;
    };
    const Row rows[] = {{demo::kShopKioskPosition, true},
                        {demo::kTavernKioskPosition, true},
                        {demo::kKioskPosition, true},
                        {demo::kPlainKioskPosition, false}};
    ASSERT_EQ(shops.shops.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const D3DXVECTOR3 at = shops.shops[i].Position();
        EXPECT_EQ(at.x, rows[i].at.x) << i;
        EXPECT_EQ(at.z, rows[i].at.z) << i;
        EXPECT_EQ(shops.shops[i].HasHologram(), rows[i].hologram) << i;
        EXPECT_GT(shops.shops[i].faceCount, 0) << i;
    }
    shops.Free();
    std::vector<ShopSphere> spheres;
    ASSERT_TRUE(readSpheresFile(game("map/kgb.sph").c_str(), spheres));
    ASSERT_EQ(spheres.size(), std::size(rows) + 1);
    EXPECT_EQ(spheres.back().x, demo::kTownCentre.x);
    EXPECT_EQ(spheres.back().z, demo::kTownCentre.z);

    CArchiveFile archive;
    ASSERT_GE(archive.Open(game("archive.dat").c_str()), 0);
    for (const char* mesh : {"util_textures\\holo_projector", "util_textures\\holo_ufo"}) {
        EXPECT_GE(archive.Find(mesh), 0) << mesh;
    }
    for (int n = 1; n <= kHoloPictures; ++n) {
        char name[96];
        std::snprintf(name, sizeof(name), "util_textures\\holo_%02d_%s_128x256_32", n, kHoloLabels[n - 1]);
        SCOPED_TRACE(name);
        ArchiveEntry entry{};
        uint8_t* data = archive.LoadByName(name, &entry);
        ASSERT_NE(data, nullptr);
        D3DXDecodedImage image;
        EXPECT_TRUE(d3dxDecodeImage(data, entry.nUnpackedSize, image));
        delete[] data;
        EXPECT_EQ(image.width(), 128u);
        EXPECT_EQ(image.height(), 256u);
        EXPECT_EQ(image.format, D3DFMT_A8R8G8B8);
    }
}

TEST_F(Demogen, GameArchiveHoldsTheGeneratedModels) {
    ASSERT_EQ(s_Status, 0);
    CArchiveFile archive;
    ASSERT_GE(archive.Open(game("archive.dat").c_str()), 0);
    for (const GeneratedFile& file : makeModelSet()) {
        EXPECT_GE(archive.Find(file.name.c_str()), 0) << file.name;
    }
    CMemFile sword;
    ASSERT_TRUE(archive.LoadMemFile(sword, "models\\sword.msh"));
    CStaticObject object(0);
    ASSERT_TRUE(loadMeshFromMemFile(&object, sword, "models\\sword.msh", 10, true));
    EXPECT_EQ(object.GetPartCount(), 3);
    CMemFile walk;
    ASSERT_TRUE(archive.LoadMemFile(walk, "models\\humanoid_walk.bns"));
    Skeleton skeleton;
    ASSERT_TRUE(skeleton.LoadFromMemFile(walk, "walk"));
    EXPECT_EQ(skeleton.GetFrameCount(), 1001);
}

// Every mesh the demo content names (the mesh index's records and the piles' marker models) is in the
// archive and reads back as a model: one that is missing leaves the item that wears it, or the creature,
// invisible.
TEST_F(Demogen, EveryMeshTheDemoContentNamesIsInTheArchive) {
    ASSERT_EQ(s_Status, 0);
    CArchiveFile archive;
    ASSERT_GE(archive.Open(game("archive.dat").c_str()), 0);
    std::vector<std::string> names;
    for (const demo::MeshEntry& mesh : demo::kMeshes) {
        names.push_back(std::string(mesh.path) + ".msh");
    }
    names.insert(names.end(), std::begin(demo::kMarkerModels), std::end(demo::kMarkerModels));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        CMemFile file;
        if (!archive.LoadMemFile(file, name.c_str())) {
            ADD_FAILURE() << "not in the archive";
            continue;
        }
        CStaticObject object(0);
        EXPECT_TRUE(loadMeshFromMemFile(&object, file, name.c_str(), 10, true));
        EXPECT_GT(object.GetPartCount(), 0);
    }
}

// "marker.txt" names the pile's and the corpse's models, in the order of their marker indexes; both are
// in the archive, the corpse's heap lower and longer than the pile's.
TEST_F(Demogen, TheMarkerFileNamesThePileAndTheCorpseModels) {
    ASSERT_EQ(s_Status, 0);
    std::istringstream markers(readText(game(demo::kMarkerFile)));
    int count = 0;
    ASSERT_TRUE(markers >> count);
    ASSERT_EQ(count, 2);
    CArchiveFile archive;
    ASSERT_GE(archive.Open(game("archive.dat").c_str()), 0);
    D3DXVECTOR3 low[2], high[2];
    for (int i = 0; i < count; ++i) {
        std::string name;
        ASSERT_TRUE(markers >> name);
        EXPECT_EQ(name, demo::kMarkerModels[i]);
        CMemFile file;
        ASSERT_TRUE(archive.LoadMemFile(file, name.c_str())) << name;
        CStaticObject object(0);
        ASSERT_TRUE(loadMeshFromMemFile(&object, file, name.c_str(), 10, true)) << name;
        EXPECT_GT(object.GetPartCount(), 0) << name;
        ASSERT_TRUE(object.GetBoundingBox(&low[i], &high[i])) << name;
        EXPECT_NEAR(low[i].y, 0.0f, 1e-4f) << name;
    }
    const int pile = demo::kMarkerPile;
    const int corpse = demo::kMarkerCorpse;
    EXPECT_LT(high[corpse].y, high[pile].y);
    EXPECT_GT(high[corpse].x - low[corpse].x, high[pile].x - low[pile].x);
}

TEST_F(Demogen, GameArchiveHoldsTheBoneEffectsArmAndTheProjectsEffectFiles) {
    ASSERT_EQ(s_Status, 0);
    CArchiveFile archive;
    ASSERT_GE(archive.Open(game("archive.dat").c_str()), 0);
    CMemFile bones;
    ASSERT_TRUE(archive.LoadMemFile(bones, demo::kArmSkeleton));
    Skeleton arm;
    ASSERT_TRUE(arm.LoadFromMemFile(bones, "arm"));
    EXPECT_EQ(arm.GetFrameCount(), demo::kArmSwingFrames);
    const int hand = arm.FindBone(demo::kArmHandBone);
    ASSERT_GE(hand, 0);
    // The hand swings: up at mid-swing, down at the start.
    arm.Pose(0);
    const float low = arm.getBone(hand)->getWorldPosition().y;
    arm.Pose(500);
    EXPECT_GT(arm.getBone(hand)->getWorldPosition().y, low + 1.0f);
    // Each effect file has the emitter type of its effect: a trail, a fire, a spurt.
    struct Effect {
        std::string entry;
        int32_t typeId;
    };
    std::vector<Effect> effects = {{demo::kArmFire, 1}, {demo::kArmTrail, 21}};
    for (const ProjectEffect& e : projectEffects()) {
        effects.push_back({e.entry, e.kind == 2 ? 21 : e.kind == 4 ? 1 : 16});
    }
    EXPECT_GE(effects.size(), 9u);
    FxManager manager;
    manager.m_bDefaultTextures = 0;
    g_pGameArchive = &archive;
    for (const Effect& e : effects) {
        SCOPED_TRACE(e.entry);
        FxEmitter* emitter = manager.LoadEmitterFromArchive(e.entry.c_str(), nullptr);
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->m_iTypeId, e.typeId);
        manager.DiscardEmitter(emitter);
    }
    g_pGameArchive = nullptr;
}

TEST_F(Demogen, ThePlantsFileAndTheMeshListReadBack) {
    ASSERT_EQ(s_Status, 0);
    CPlants plants(nullptr);
    ASSERT_TRUE(plants.OpenFile(game("map.xbm").string().c_str()));
    for (int z = 0; z < CPlants::kSectorCount; ++z) {
        for (int x = 0; x < CPlants::kSectorCount; ++x) {
            ASSERT_GE(plants.GetDirectorySize(x, z), 40) << x << "," << z;
        }
    }
    // Sectors on the map, in its middle and beyond it decode to the painted densities; the lake is bare.
    const PlantDensityMap painted = demoPlantDensities(16, 16);
    for (const auto& [x, z] : {std::pair{0, 0}, std::pair{3, 4}, std::pair{7, 7}, std::pair{50, 50}}) {
        uint8_t data[CPlants::kDecodedBytes];
        ASSERT_TRUE(plants.LoadSectorData(data, x, z)) << x << "," << z;
        const std::vector<uint8_t> expected = plantSectorData(painted, x, z);
        EXPECT_EQ(std::memcmp(data, expected.data(), expected.size()), 0) << x << "," << z;
    }
    float lake[4];
    emfLakeArea(16, 16, lake);
    const int lakeX = static_cast<int>((lake[0] + lake[2]) / 2.0f);
    const int lakeZ = static_cast<int>((lake[1] + lake[3]) / 2.0f);
    EXPECT_EQ(painted(lakeX / 100, lakeZ / 100, lakeX % 100 / 4, lakeZ % 100 / 4), PlantCellDensities{});
    EXPECT_NE(painted(0, 0, 0, 0)[demoplants::kGrass], 0);
    // The mesh list names four kinds whose meshes are in the archive and load.
    CArchiveFile archive;
    ASSERT_GE(archive.Open(game("archive.dat").c_str()), 0);
    g_pGameArchive = &archive;
    g_pPlants = &plants;
    {
        PlantsMeshes meshes;
        ASSERT_TRUE(meshes.Load());
        const int variants[] = {2, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
        for (int kind = 0; kind < 11; ++kind) {
            EXPECT_EQ(plants.variantCount[kind], variants[kind]) << kind;
            for (const auto& mesh : meshes.GetKinds()[static_cast<size_t>(kind)]->meshes) {
                ASSERT_TRUE(mesh->present) << mesh->entryName;
                CMemFile file;
                ASSERT_TRUE(archive.LoadMemFile(file, mesh->entryName));
                CStaticObject object(0);
                EXPECT_TRUE(loadMeshFromMemFile(&object, file, mesh->entryName, 10, true)) << mesh->entryName;
            }
        }
        EXPECT_FLOAT_EQ(plants.viewDistance[demoplants::kTree][0], 250.0f);
        EXPECT_EQ(plants.alignToGround[demoplants::kTree][0], 0);
    }
    g_pPlants = nullptr;
    g_pGameArchive = nullptr;
}

TEST_F(Demogen, GameArchiveHoldsTheComputerScreensMenuFile) {
    ASSERT_EQ(s_Status, 0);
    CArchiveFile archive;
    ASSERT_GE(archive.Open(game("archive.dat").c_str()), 0);
    CMemFile file;
    ASSERT_EQ(archive.LoadMemFile(file, "ui\\medic.uim"), 1);
    const MenuFileContent menu = readMenuFile(file.GetData(), static_cast<size_t>(file.GetSize()));
    EXPECT_EQ(menu.status, MenuFileStatus::kRead);
    ASSERT_GE(menu.items.size(), 3u);
    EXPECT_EQ(menu.items[0].text, "Wounds");
    EXPECT_FALSE(menu.items[0].children.empty());
}

TEST_F(Demogen, GameArchiveHoldsEveryLayoutOfDataUiCompiled) {
    ASSERT_EQ(s_Status, 0);
    CArchiveFile archive;
    ASSERT_GE(archive.Open(game("archive.dat").c_str()), 0);
    ASSERT_FALSE(uilayout::demoLayoutSources().empty());
    for (const uilayout::DemoLayoutSource& source : uilayout::demoLayoutSources()) {
        const std::string entry = std::string("ui\\") + source.name + ".ui";
        CMemFile file;
        ASSERT_EQ(archive.LoadMemFile(file, entry.c_str()), 1) << entry;
        LayoutFile layout;
        ASSERT_TRUE(parseLayoutFile(file, entry.c_str(), layout)) << entry;
        EXPECT_FALSE(layout.stopped) << entry;
        EXPECT_FALSE(layout.windows.empty()) << entry;
    }
    // The start-up takes the mouse-pointer layout's last top-level window as the pointer: a cursor.
    CMemFile pointer;
    ASSERT_EQ(archive.LoadMemFile(pointer, "ui\\mouseptr.ui"), 1);
    LayoutFile layout;
    ASSERT_TRUE(parseLayoutFile(pointer, "ui\\mouseptr.ui", layout));
    EXPECT_EQ(layoutTableSize(layout.componentType), 0);
    EXPECT_EQ(layout.windows.back()->type, kWndCursor);
    EXPECT_EQ(layout.windows.back()->name, "MousePointer");
}

// Collects the types of a built window and of everything it holds.
void collectWindowTypes(CinWnd* window, std::set<int>* types) {
    types->insert(window->GetType());
    for (int i = 0; i < window->GetChildCount(); ++i) {
        collectWindowTypes(window->GetChild(i), types);
    }
}

TEST_F(Demogen, EveryLayoutPassesTheCheckAndTheGalleryHoldsEveryType) {
    ASSERT_EQ(s_Status, 0);
    CArchiveFile archive;
    ASSERT_GE(archive.Open(game("archive.dat").c_str()), 0);
    uilayout::LayoutWorkbench bench;
    ASSERT_TRUE(bench.Ready());
    for (const uilayout::DemoLayoutSource& source : uilayout::demoLayoutSources()) {
        const std::string entry = std::string("ui\\") + source.name + ".ui";
        CMemFile file;
        ASSERT_EQ(archive.LoadMemFile(file, entry.c_str()), 1) << entry;
        const std::string bytes(reinterpret_cast<const char*>(file.GetData()),
                                static_cast<size_t>(file.GetSize()));
        const uilayout::LayoutReport report = bench.Check(bytes, entry.c_str(), &archive);
        EXPECT_TRUE(report.read) << entry;
        EXPECT_EQ(report.problems, "") << entry;
        EXPECT_EQ(report.warnings, "") << entry;
    }
    g_pGameArchive = &archive;
    WindowList windows;
    std::vector<CinWnd*> table;
    int type = 0;
    ASSERT_TRUE(bench.UI().ReadLayoutFile("ui\\gallery.ui", &windows, &table, &type, nullptr));
    g_pGameArchive = nullptr;
    std::set<int> types;
    for (CinWnd* window : windows) {
        collectWindowTypes(window, &types);
    }
    for (int expected = kWndPlain; expected <= kWndTextButton; ++expected) {
        if (expected != kWndButtonToggle3 && expected != kWndItemIcon) {
            EXPECT_EQ(types.count(expected), 1u) << "type " << expected;
        }
    }
    for (int i = windows.Count() - 1; i >= 0; --i) {
        delete windows[i];
    }
}

TEST_F(Demogen, CompoundEffectsLoadByTheirListsAndTheirSoundsExist) {
    ASSERT_EQ(s_Status, 0);
    CArchiveFile effects;
    ASSERT_GT(effects.Open(game("cfx.dat").c_str()), 0);
    CArchiveFile sounds;
    ASSERT_GT(sounds.Open(game("sounds.dat").c_str()), 0);
    g_pCfxArchive = &effects;
    FxManager particles;
    {
        CfxManager showcase;
        showcase.SetContext(&particles, nullptr);
        ASSERT_EQ(showcase.LoadList(demo::kCfxShowcaseList, 1), 1);
        EXPECT_EQ(showcase.EffectCount(), static_cast<int>(std::size(demo::kCfxShowcaseOrder)));
        EXPECT_EQ(showcase.RunningCount(), 0);
        for (int32_t id : demo::kCfxShowcaseOrder) {
            const CfxEffect* effect = showcase.Find(id);
            ASSERT_NE(effect, nullptr) << id;
            EXPECT_GT(effect->SlotCount(), 0) << id;
            for (const CfxCommand& command : effect->m_Commands) {
                if (command.id == 36) {
                    EXPECT_GE(sounds.Find(command.text.c_str()), 0) << command.text;
                }
            }
        }
        // Every demo creature's list names the level rise and the consumable.
        for (const demo::CreatureType& type : demo::kCreatureTypes) {
            std::string list = type.project;
            list.replace(list.rfind(".prj"), 4, ".bfx");
            CfxManager creature;
            creature.SetContext(&particles, nullptr);
            ASSERT_EQ(creature.LoadList(list.c_str(), 1), 1) << list;
            EXPECT_EQ(creature.EffectCount(), 2) << list;
            EXPECT_NE(creature.Find(demo::kCfxLevelUp), nullptr) << list;
            EXPECT_NE(creature.Find(demo::kCfxConsumable), nullptr) << list;
        }
    }
    g_pCfxArchive = nullptr;
    particles.ReleaseAllEmitters();

    WAVEFORMATEX format{};
    DWORD size = 0;
    readWave(sounds, "tone.wav", format, size);
    EXPECT_EQ(format.nChannels, 1);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(size, 22050u); // half a second of 16-bit samples
}

TEST_F(Demogen, ParticleTexturesEffectFilesAndTheCrackleReadBack) {
    ASSERT_EQ(s_Status, 0);
    CArchiveFile archive;
    ASSERT_GE(archive.Open(game("archive.dat").c_str()), 0);
    struct Texture {
        const char* entry;
        UINT width;
        D3DFORMAT format;
    };
    const Texture textures[] = {{"Textures\\fire_08.bmp", 64, D3DFMT_X8R8G8B8},
                                {"Textures\\flare magico 128.bmp", 64, D3DFMT_X8R8G8B8},
                                {"Textures\\water.bmp", 64, D3DFMT_X8R8G8B8},
                                {"Textures\\kroplica_04_alfa_2.tga", 16, D3DFMT_A8R8G8B8},
                                {"Textures\\krolewna_sniezynka_01_alfa.tga", 32, D3DFMT_A8R8G8B8},
                                {"Textures\\plumek_02.tga", 32, D3DFMT_A8R8G8B8},
                                {"Textures\\bielizna.tga", 64, D3DFMT_A8R8G8B8},
                                {"Textures\\blah.tga", 32, D3DFMT_A8R8G8B8},
                                {"Textures\\pff.tga", 64, D3DFMT_A8R8G8B8},
                                {"Textures\\star.tga", 64, D3DFMT_A8R8G8B8},
                                {"Textures\\shard.tga", 32, D3DFMT_A8R8G8B8},
                                {"Textures\\blysk_a_wica_01.tga", 64, D3DFMT_A8R8G8B8},
                                {"Textures\\bluk.tga", 64, D3DFMT_A8R8G8B8},
                                {"Textures\\biale_koleczko_numer_9.tga", 64, D3DFMT_A8R8G8B8},
                                {"Textures\\kroplica_03.tga", 16, D3DFMT_A8R8G8B8}};
    for (const Texture& t : textures) {
        SCOPED_TRACE(t.entry);
        ArchiveEntry entry{};
        uint8_t* data = archive.LoadByName(t.entry, &entry);
        ASSERT_NE(data, nullptr);
        D3DXDecodedImage image;
        EXPECT_TRUE(d3dxDecodeImage(data, entry.nUnpackedSize, image));
        delete[] data;
        EXPECT_EQ(image.width(), t.width);
        EXPECT_EQ(image.format, t.format);
    }
    // Lightning, the rope, the bolt and the trail emit nothing by tick: the showcase strikes, restarts,
    // fires and moves them.
    struct Effect {
        const char* entry;
        int32_t typeId;
        bool driven = false;
    };
    const Effect effects[] = {{"FXPresets\\rain.pep", 9},
                              {"FXPresets\\showcase\\fire.pep", 1},
                              {"FXPresets\\showcase\\flare.pep", 2},
                              {"FXPresets\\showcase\\fountain.pep", 7},
                              {"FXPresets\\showcase\\sparks.pep", 15},
                              {"FXPresets\\showcase\\spiral.pep", 25},
                              {"FXPresets\\showcase\\swarm.pep", 22},
                              {"FXPresets\\showcase\\greeting.pep", 22},
                              {"FXPresets\\showcase\\glow.pep", 28},
                              {"FXPresets\\showcase\\rings.pep", 29},
                              {"FXPresets\\showcase\\blood.pep", 16},
                              {"FXPresets\\showcase\\debris.pep", 24},
                              {"FXPresets\\showcase\\wave.pep", 14},
                              {"FXPresets\\showcase\\lightning.pep", 12, true},
                              {"FXPresets\\showcase\\rope.pep", 23, true},
                              {"FXPresets\\showcase\\bolt.pep", 17, true},
                              {"FXPresets\\showcase\\halo.pep", 18},
                              {"FXPresets\\showcase\\sector.pep", 20},
                              {"FXPresets\\showcase\\trail.pep", 21, true}};
    FxManager manager;
    g_pGameArchive = &archive;
    for (const Effect& e : effects) {
        SCOPED_TRACE(e.entry);
        FxEmitter* emitter = manager.LoadEmitterFromArchive(e.entry, nullptr);
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->m_iTypeId, e.typeId);
        if (e.driven) {
            EXPECT_EQ(emitter->m_iParticlesPerEmission, 0);
        } else {
            EXPECT_GT(emitter->m_iParticlesPerEmission, 0);
        }
        manager.DiscardEmitter(emitter);
    }
    // The effect meshes: the unit sphere and the shards in the archive, the shock wave's ring loose.
    int vertices = 0;
    int triangles = 0;
    EXPECT_NE(importMeshVTFFromArchive("FXResource\\msh\\geosphere.vtf", &vertices, &triangles), nullptr);
    EXPECT_EQ(triangles, 384);
    for (const char* shard :
         {"FXResource\\msh\\shard1.vtf", "FXResource\\msh\\shard2.vtf", "FXResource\\msh\\shard3.vtf"}) {
        SCOPED_TRACE(shard);
        EXPECT_NE(importMeshVTFFromArchive(shard, &vertices, &triangles), nullptr);
        EXPECT_EQ(triangles, 4);
        EXPECT_STREQ(g_szFxImportedTextureName, "shard.tga");
    }
    const std::string ring = game("fxresource/msh/shochwave_pion_1.ase");
    EXPECT_NE(importMeshASE(ring.c_str(), &vertices, &triangles), nullptr);
    EXPECT_EQ(triangles, 48);
    // The effect presets on disk: the ambient water, the shared shot's sparks (also the ambient fire),
    // the ambient poison and the showcase's bolt shot.
    const std::string presetsText = readText(game("data/fx/fxpresets.txt"));
    const std::vector<FxPreset> presets = fxParsePresets(presetsText, game("data/fx/"));
    ASSERT_EQ(presets.size(), 4u);
    const std::pair<int32_t, int32_t> presetTypes[] = {{demo::kFxPresetAmbientWater, 7},
                                                       {demo::kFxPresetSharedShot, 15},
                                                       {demo::kFxPresetAmbientPoison, 15},
                                                       {demo::kFxPresetBoltShot, 17}};
    for (size_t i = 0; i < presets.size(); ++i) {
        EXPECT_EQ(presets[i].id, presetTypes[i].first);
        FxEmitter* shot = manager.loadEmitterFile(presets[i].path.c_str());
        ASSERT_NE(shot, nullptr) << presets[i].path;
        EXPECT_EQ(shot->m_iTypeId, presetTypes[i].second);
    }
    CMemFile companion;
    ASSERT_EQ(archive.LoadMemFile(companion, "FXPresets\\showcase\\fire.pep._s_"), 1);
    char line[1024];
    ASSERT_TRUE(fxReadCompanionLine(companion, line));
    EXPECT_STREQ(line, "fire.wav");
    manager.ReleaseAllEmitters();
    g_SoundManager.removeAll();
    g_pGameArchive = nullptr;

    CArchiveFile sounds;
    ASSERT_GE(sounds.Open(game("sounds.dat").c_str()), 0);
    WAVEFORMATEX format{};
    DWORD size = 0;
    readWave(sounds, "mfx\\fire.wav", format, size);
    EXPECT_GT(size, 22050u); // more than half a second
}

// The drink's compound effect (the consumable) is one a player looks through. It burns where the camera
// looks (2 above the player), at the camera's distance: its flare's sprite spans at most a quarter of the
// view's height, and each of its sparks lives less than a second and fades out over its life (added to
// the picture, so a fading spark grows see-through); its sparkles' streaks span at most a tenth of the
// view's height each way. Beyond an eighth of the flare picture's width from its centre the rays are at
// most half as bright as the core.
TEST_F(Demogen, TheDrinksFlareIsOneAPlayerLooksThrough) {
    ASSERT_EQ(s_Status, 0);
    const CCamera camera;
    EXPECT_EQ(camera.m_fHeight, 2.0f) << "the camera looks at the flare";
    const float viewHeight =
        2.0f * camera.m_fDistance * std::tan(ViewSettings{}.fieldOfView * std::numbers::pi_v<float> / 360.0f);
    CArchiveFile effects;
    ASSERT_GT(effects.Open(game("cfx.dat").c_str()), 0);
    g_pCfxArchive = &effects;
    FxManager particles;
    {
        CfxManager showcase;
        showcase.SetContext(&particles, nullptr);
        ASSERT_EQ(showcase.LoadList(demo::kCfxShowcaseList, 1), 1);
        const CfxEffect* drink = showcase.Find(demo::kCfxConsumable);
        ASSERT_NE(drink, nullptr);
        // A slot's particle size and velocity once the script's commands have set them.
        const auto sizeOf = [&](int slot) {
            float size = drink->m_aSlots[slot].emitter->m_fParticleSize;
            for (const CfxCommand& command : drink->m_Commands) {
                size = command.slot == slot && command.id == 16 ? command.f[0] : size;
            }
            return size;
        };
        const auto speedOf = [&](int slot) {
            D3DXVECTOR3 velocity = drink->m_aSlots[slot].emitter->m_vVelocity;
            for (const CfxCommand& command : drink->m_Commands) {
                if (command.slot == slot && command.id == 7) {
                    velocity = D3DXVECTOR3(command.f[0], command.f[1], command.f[2]);
                }
            }
            return D3DXVec3Length(&velocity);
        };
        int flares = 0;
        int streaks = 0;
        for (int slot = 0; slot < drink->SlotCount(); ++slot) {
            const FxEmitter* emitter = drink->m_aSlots[slot].emitter;
            if (emitter == nullptr) {
                continue;
            }
            SCOPED_TRACE(emitter->m_szName);
            if (emitter->m_iTypeId == 2) {
                ++flares;
                EXPECT_EQ(emitter->m_iSizeMode, 0);
                const float side = 2.0f * sizeOf(slot) * 0.1f;
                EXPECT_LE(side / viewHeight, 0.25f) << side << " of " << viewHeight;
                EXPECT_LT(emitter->m_fParticleLifetime, 1.0f);
                EXPECT_EQ(emitter->m_iColorMode, 1) << "the colour fades with the spark's life";
                EXPECT_EQ(emitter->m_iSourceBlend, D3DBLEND_ONE);
                EXPECT_EQ(emitter->m_iDestinationBlend, D3DBLEND_ONE);
            } else if (emitter->m_iTypeId == 15) {
                ++streaks;
                const float length = sizeOf(slot) * 0.1f * emitter->m_fTimeStep * 10.0f * speedOf(slot);
                EXPECT_LE(length / viewHeight, 0.1f) << length << " of " << viewHeight;
                EXPECT_LE(2.0f * sizeOf(slot) * 0.1f / viewHeight, 0.1f);
            }
        }
        EXPECT_EQ(flares, 1);
        EXPECT_EQ(streaks, 1);
    }
    g_pCfxArchive = nullptr;
    particles.ReleaseAllEmitters();

    CArchiveFile archive;
    ASSERT_GE(archive.Open(game("archive.dat").c_str()), 0);
    ArchiveEntry entry{};
    uint8_t* data = archive.LoadByName("Textures\\flare magico 128.bmp", &entry);
    ASSERT_NE(data, nullptr);
    D3DXDecodedImage image;
    ASSERT_TRUE(d3dxDecodeImage(data, entry.nUnpackedSize, image));
    delete[] data;
    ASSERT_EQ(image.format, D3DFMT_X8R8G8B8);
    const D3DXImageLevel& level = image.levels[0];
    const double centre = (level.width - 1) / 2.0;
    int core = 0;
    int outside = 0;
    for (UINT y = 0; y < level.height; ++y) {
        for (UINT x = 0; x < level.width; ++x) {
            const int red = level.bits[y * level.pitch + x * 4 + 2];
            if (std::hypot(x - centre, y - centre) <= 1.0) {
                core = std::max(core, red);
            } else if (std::hypot(x - centre, y - centre) >= level.width / 8.0) {
                outside = std::max(outside, red);
            }
        }
    }
    EXPECT_GT(core, 200);
    EXPECT_LE(outside, core / 2);
}

// The player the camera follows: standing still at a place, facing north.
class StandingPlayer : public CameraSubject {
public:
    explicit StandingPlayer(const D3DXVECTOR3& place) : m_vPlace(place) {}
    D3DXVECTOR3 GetPosition() const override { return m_vPlace; }
    float GetHeading() const override { return 0.0f; }
    void SetHeading(float) override {}
    float GetSizeFactor() const override { return 1.0f; }
    float GetBobDivisor() const override { return 0.0f; }

private:
    D3DXVECTOR3 m_vPlace;
};

// The share of the picture that the particles light on black (a channel above a tenth of full): a
// particle that light leaves is one the world shows through.
double litShare(IDirect3DDevice8* device, UINT width, UINT height) {
    IDirect3DSurface8* back = nullptr;
    EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    int lit = 0;
    for (UINT y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const D3DCOLOR*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < width; ++x) {
            const D3DCOLOR c = row[x];
            lit += std::max({(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}) > 25 ? 1 : 0;
        }
    }
    back->UnlockRect();
    back->Release();
    return static_cast<double>(lit) / (width * height);
}

// The camera that follows a player standing at the place, settled behind it: the eye, and the point it
// looks at when nothing is near.
void settledCamera(const D3DXVECTOR3& place, D3DXVECTOR3& eye, D3DXVECTOR3& lookAt) {
    StandingPlayer player(place);
    CCamera camera;
    for (int frame = 0; frame < 600; ++frame) {
        camera.Update(&eye, player, 1.0f);
    }
    EXPECT_EQ(camera.m_fCloseUpBlend, 0.0f);
    lookAt = camera.m_vPivot;
}

// The most of the view that the drink started at the place lights in one picture, a picture every tenth
// of a second at that frame rate, through the drink's script and the last particles' lives after it.
double drinkPeak(IDirect3DDevice8* device, const D3DXMATRIX& view, const D3DXVECTOR3& eye,
                 const D3DXVECTOR3& lookAt, const D3DXVECTOR3& place, int framesPerSecond, UINT width,
                 UINT height) {
    ManualClock clock(0);
    FxManager particles;
    particles.SetResourcePaths(&device, &view, nullptr, &eye, &lookAt);
    double mostLit = 0.0;
    {
        CfxManager drink;
        drink.SetContext(&particles, nullptr);
        drink.m_vPosition = place;
        EXPECT_EQ(drink.LoadList(demo::kCfxShowcaseList, 1), 1);
        drink.StartEffect(demo::kCfxConsumable);
        for (int frame = 0; frame < 6 * framesPerSecond; ++frame) {
            clock.advance(static_cast<uint64_t>(1000 / framesPerSecond));
            drink.UpdateEffects(0);
            particles.Update(30.0 / framesPerSecond);
            if (frame % (framesPerSecond / 10) == 0) {
                device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
                device->BeginScene();
                particles.Render();
                device->EndScene();
                mostLit = std::max(mostLit, litShare(device, width, height));
            }
        }
    }
    particles.ReleaseAllEmitters();
    return mostLit;
}

// The drink seen as the player sees it: the consumable started at the player's feet, drawn with the
// demo's own particle textures through the OpenGL back end (Mesa's software rasteriser) from the camera
// that follows the player, on black (the dusk, where a bright mist shows most), at 30 and 60 frames a
// second (a faster frame emits more often). At its peak its particles light at least a hundredth of the
// view, and at no frame more than a tenth: the drink shows at the character and the world stays seen.
TEST_F(Demogen, TheDrinkLeavesTheWorldSeen) {
    ASSERT_EQ(s_Status, 0);
    constexpr UINT kWidth = 160;
    constexpr UINT kHeight = 120;
    CArchiveFile archive;
    ASSERT_GE(archive.Open(game("archive.dat").c_str()), 0);
    CArchiveFile effects;
    ASSERT_GT(effects.Open(game("cfx.dat").c_str()), 0);
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    createGLTestDevice(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, &d3d, &device);
    ASSERT_NE(device, nullptr);
    const D3DXVECTOR3 place(600.0f, 200.0f, 500.0f);
    D3DXVECTOR3 eye;
    D3DXVECTOR3 lookAt;
    settledCamera(place, eye, lookAt);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &lookAt, &up);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, ViewSettings{}.fieldOfView * D3DX_PI / 180.0f,
                               static_cast<float>(kWidth) / kHeight, 0.5f, 1000.0f);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);

    g_pGameArchive = &archive;
    g_pCfxArchive = &effects;
    for (const int framesPerSecond : {30, 60}) {
        SCOPED_TRACE(framesPerSecond);
        const double mostLit = drinkPeak(device, view, eye, lookAt, place, framesPerSecond, kWidth, kHeight);
        EXPECT_GE(mostLit, 0.01) << "the drink shows";
        EXPECT_LE(mostLit, 0.1);
    }
    g_TextureManager.releaseAll();
    g_pCfxArchive = nullptr;
    g_pGameArchive = nullptr;
    releaseGLTestDevice(d3d, device);
}

TEST_F(Demogen, SplashPicturesDecodeWithRowsThatNeedNoPadding) {
    ASSERT_EQ(s_Status, 0);
    for (const char* name : {"copyrights.jpg", "velkari.jpg"}) {
        SCOPED_TRACE(name);
        uint8_t* rgb = nullptr;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(LoadJpegRgb(game(name).c_str(), &rgb, &width, &height));
        delete[] rgb;
        EXPECT_GT(height, 0);
        EXPECT_EQ(width * 3 % 4, 0);
    }
}

TEST_F(Demogen, SettingsAndMusicModuleAreInPlace) {
    ASSERT_EQ(s_Status, 0);
    const std::string config = readText(game("config.ini"));
    EXPECT_EQ(config.rfind("Velkari ZaDozu gfx, sound and game control settings\r\n", 0), 0u);
    for (const char* line :
         {"\r\n[GFXSettings]\r\nWidth= 800\r\n", "\r\n[SoundSettings]\r\nMusicVolume= 80\r\n",
          "\r\nSoundVolume= 90\r\nSoundFXVolume= 90\r\n3DSound= 1\r\nSensitive= 1\r\n",
          "\r\n[ControlSettings]\r\n[Movement]\r\nWalk forward= 38\r\n"}) {
        EXPECT_NE(config.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(config.substr(config.size() - 17), "Mouse invert= 0\r\n");
    const ConnectionSettings settings = readConnectionSettings(game("connection.ini").c_str());
    EXPECT_EQ(settings.gameServer, "127.0.0.1");
    // The test server of the demo answers the update text on port 2080.
    EXPECT_EQ(settings.updateHost, "127.0.0.1:2080");
    EXPECT_EQ(readText(game("profiles/ext/libbass.so")), readText(MUSIC_MODULE_PATH));
    EXPECT_FALSE(fs::exists(game("music/tone.wav")));
}

TEST_F(Demogen, GameDataReadsBackThroughTheGameModel) {
    ASSERT_EQ(s_Status, 0);
    const std::string gameDir = (s_Root / "game").string() + "\\";
    setGameFileLookup(gameDir.c_str(), nullptr);
    g_pDirectoryTable = new DirectoryTable;
    ASSERT_TRUE(openProfilesArchive());
    EXPECT_EQ(LoadCreaturesInfo(), 19);
    EXPECT_STREQ(g_CreatureTypes.aszPaths[16], "creatures\\wolf.prj");
    const MeshRecord* humanoid = GetMeshRecord(1);
    ASSERT_NE(humanoid, nullptr);
    EXPECT_STREQ(humanoid->Name(), "models\\humanoid");
    uint8_t texture[kTextureRecordSize];
    ASSERT_EQ(ReadTextureRecord(1, texture), INDEX_OK);
    EXPECT_STREQ(reinterpret_cast<char*>(texture + 4), "holo_02_shop");
    uint8_t icon[kIconRecordSize];
    ASSERT_EQ(ReadIconRecord(demo::kIconHealthPotion, icon), INDEX_OK);
    EXPECT_STREQ(reinterpret_cast<char*>(icon + 4), "icon_health_potion");
    // A skill's icon is the record of its id; the records between the skills' and the things' are none.
    ASSERT_EQ(ReadIconRecord(demo::kSkillLightWeapon, icon), INDEX_OK);
    EXPECT_STREQ(reinterpret_cast<char*>(icon + 4), "icon_skill_light_weapon");
    ASSERT_EQ(ReadIconRecord(demo::kSkillRangedWeapon + 1, icon), INDEX_OK);
    EXPECT_STREQ(reinterpret_cast<char*>(icon + 4), "");
    ASSERT_EQ(ReadIconRecord(demo::kIconFirstBladeStep + 3, icon), INDEX_OK);
    EXPECT_STREQ(reinterpret_cast<char*>(icon + 4), "icon_blade_fast_strike");
    resetMeshIndex();
    closeProfilesArchive();
    delete g_pDirectoryTable;
    g_pDirectoryTable = nullptr;
    setGameFileLookup("", nullptr);
}

TEST_F(Demogen, ChatDictionariesLoadFromTheGameData) {
    ASSERT_EQ(s_Status, 0);
    EXPECT_TRUE(fs::is_directory(game("chat")));
    const std::string gameDir = (s_Root / "game").string() + "\\";
    setGameFileLookup(gameDir.c_str(), nullptr);
    g_pDirectoryTable = new DirectoryTable;
    ASSERT_TRUE(openProfilesArchive());
    {
        ChatSystem chat(nullptr);
        EXPECT_EQ(chat.BasicDictionary().Find("HELLO"), 17);
        EXPECT_GE(chat.ExtendedDictionary().Find("DRAGON", 6), 0);
        EXPECT_GE(chat.ExtendedDictionary().Find("MISUNDERSTANDING", 16), 0);
        EXPECT_GE(chat.ExtraDictionary().Find("TIGER", 5), 0);
        EXPECT_GE(chat.ExtraDictionary().Find("HONEYBADGERCLAWS", 16), 0);
        std::strcpy(chat.PlainText(), "HELLO DRAGON TIGER");
        chat.Encode();
        chat.Decode(chat.CodedLength());
        EXPECT_STREQ(chat.DecodedText(), " HELLO DRAGON TIGER");
        // The suggest file's path is relative to the client's game directory, not to this test's
        // working directory: without the table the chat object writes none.
        delete g_pDirectoryTable;
        g_pDirectoryTable = nullptr;
    }
    closeProfilesArchive();
    setGameFileLookup("", nullptr);
}

TEST_F(Demogen, RefusesBadArgumentsAndAMissingModule) {
    EXPECT_EQ(runDemogen(""), 2);
    EXPECT_EQ(runDemogen("--bogus"), 2);
    EXPECT_EQ(runDemogen(quote((s_Root / "other").string()) + " --no-mp3 --music-module " +
                         quote((s_Root / "missing.so").string())),
              1);
}

} // namespace
