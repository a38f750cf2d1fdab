// The effect facade: the factory table, emitters read from FX files on disk and in archives with
// their companions, copies, the detail levels and the resource directories.

#include "FxTestSupport.h"
#include "engine/GameDirectory.h"
#include "engine/MemFile.h"
#include "fx/FxBloodEmitter.h"
#include "fx/FxDropEmitter.h"
#include "fx/FxEmitter12.h"
#include "fx/FxEmitter15.h"
#include "fx/FxEmitter17.h"
#include "fx/FxEmitter18.h"
#include "fx/FxEmitter19.h"
#include "fx/FxEmitter23.h"
#include "fx/FxEmitter25.h"
#include "fx/FxEmitter29.h"
#include "fx/FxFireEmitter.h"
#include "fx/FxFlareEmitter.h"
#include "fx/FxGlowSphereEmitter.h"
#include "fx/FxMeshEmitter.h"
#include "fx/FxShockwaveEmitter.h"
#include "fx/FxSnowEmitter.h"
#include "fx/FxStream.h"
#include "fx/FxTrailEmitter.h"
#include "fx/FxWaterEmitter.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"
#include "tools/fxwriter/FxGeometryFiles.h"
#include "tools/fxwriter/FxTypeFiles.h"

#include <functional>

namespace {

// Builds emitters by each route the manager offers (factory calls, bytes in memory, files on disk,
// archive entries and clones) and checks that they agree in class, settings, textures and owned
// child emitters. File contents come from the fxwriter tools: a description is encoded, loaded,
// and in the round-trip test saved again and compared byte for byte. The fixture supplies the
// effect textures that the factories look up, and clears the global sound manager afterwards. The
// last tests cover the manager's global switches and directories.
class FxFactoryTest : public FxManagerTest {
protected:
    void SetUp() override {
        FxManagerTest::SetUp();
        useEffectTextures();
    }
    void TearDown() override {
        // The sound manager is global, so sounds loaded through companion files would otherwise
        // stay on into the next test.
        g_SoundManager.removeAll();
        FxManagerTest::TearDown();
    }

    // Writes the bytes to a scratch file and creates the emitter from the open stream. Each call
    // overwrites the same file, which is closed before returning, so the emitter must have read
    // what it needs by then. Returns null for an unknown type.
    FxEmitter* fromDisk(const std::vector<uint8_t>& bytes) {
        const std::string path = scratch.path("disk.pep");
        writeBytes(path, bytes);
        // Binary mode matters on Windows, where text mode would change line-end bytes inside the
        // data.
        FILE* file = std::fopen(path.c_str(), "rb");
        FxEmitter* emitter = manager->CreateByType(file);
        std::fclose(file);
        return emitter;
    }

    // Counts started and idle emitters together, so 0 means that a failed load left nothing in
    // either list.
    int registered() const { return manager->m_ActiveEmitters.Count() + manager->m_InactiveEmitters.Count(); }
};

// One factory with what it must produce: the type id, the default texture and a check of the
// class.
struct FactoryCase {
    int32_t typeId;
    const char* texture;
    std::function<FxEmitter*(FxManager&)> make;
    std::function<bool(FxEmitter*)> isClass;
};

// False for a null emitter too, as dynamic_cast passes null through. A class derived from T also
// counts as T.
template <class T> bool is(FxEmitter* emitter) {
    return dynamic_cast<T*>(emitter) != nullptr;
}

// The lambdas give factories with arguments the same signature as those without. Types 19 and 20
// share the class FxEmitter19, so for them the type id is what tells the results apart.
const FactoryCase kFactory[] = {
    {1, "fire_08.bmp", [](FxManager& m) -> FxEmitter* { return m.CreateFireEmitter(); }, is<FxFireEmitter>},
    {2, "flare magico 128.bmp", [](FxManager& m) -> FxEmitter* { return m.CreateFlareEmitter(); },
     is<FxFlareEmitter>},
    {7, "water.bmp", [](FxManager& m) -> FxEmitter* { return m.CreateWaterEmitter(); }, is<FxWaterEmitter>},
    {9, "kroplica_04_alfa_2.tga", [](FxManager& m) -> FxEmitter* { return m.CreateDropEmitter(); },
     is<FxDropEmitter>},
    {11, "krolewna_sniezynka_01_alfa.tga", [](FxManager& m) -> FxEmitter* { return m.CreateSnowEmitter(); },
     is<FxSnowEmitter>},
    {14, "pff.tga", [](FxManager& m) -> FxEmitter* { return m.CreateShockwaveEmitter(); },
     is<FxShockwaveEmitter>},
    {12, "blysk_a_wica_01.tga", [](FxManager& m) -> FxEmitter* { return m.CreateEmitter12(); },
     is<FxEmitter12>},
    {15, "kroplica_04_alfa_2.tga", [](FxManager& m) -> FxEmitter* { return m.CreateEmitter15(); },
     is<FxEmitter15>},
    {17, "bielizna.tga", [](FxManager& m) -> FxEmitter* { return m.CreateEmitter17(); }, is<FxEmitter17>},
    {18, "biale_koleczko_numer_9.tga", [](FxManager& m) -> FxEmitter* { return m.CreateEmitter18(); },
     is<FxEmitter18>},
    {19, "blysk_a_wica_01.tga", [](FxManager& m) -> FxEmitter* { return m.CreateEmitter19(); },
     is<FxEmitter19>},
    {20, "biale_koleczko_numer_9.tga", [](FxManager& m) -> FxEmitter* { return m.CreateEmitter20(1.0f); },
     is<FxEmitter19>},
    {21, "bielizna.tga", [](FxManager& m) -> FxEmitter* { return m.CreateTrailEmitter(); },
     is<FxTrailEmitter>},
    {23, "bluk.tga", [](FxManager& m) -> FxEmitter* { return m.CreateEmitter23(); }, is<FxEmitter23>},
    {16, "blah.tga", [](FxManager& m) -> FxEmitter* { return m.CreateBloodEmitter(1, 0xFF770000); },
     is<FxBloodEmitter>},
    {25, "flare magico 128.bmp", [](FxManager& m) -> FxEmitter* { return m.CreateEmitter25(); },
     is<FxEmitter25>},
};

} // namespace

// Goes through the table twice over: once by the factory call and once by a file of the same type
// id, which must lead to the same class.
TEST_F(FxFactoryTest, EveryFactoryMakesItsClassWithItsTextureRegistered) {
    for (const FactoryCase& c : kFactory) {
        SCOPED_TRACE(c.typeId);
        FxEmitter* emitter = c.make(*manager);
        EXPECT_TRUE(c.isClass(emitter));
        EXPECT_EQ(emitter->m_iTypeId, c.typeId);
        EXPECT_STREQ(emitter->m_szTextureName, c.texture);
        EXPECT_NE(emitter->m_pTexture, nullptr);
        // A factory registers its emitter but does not start it.
        EXPECT_TRUE(inactive(emitter));
        EXPECT_EQ(emitter->m_pDevice, device);
        EXPECT_EQ(emitter->m_pEye, &eye);
        // A file of the type makes the same class.
        FxFileDesc file;
        file.base.typeId = c.typeId;
        // These types have children or settings of their own in the file, so their descriptions
        // come from the writer's builders. For the others a default description with the type id
        // is enough.
        if (c.typeId == 1) {
            file = fxFireFile();
        } else if (c.typeId == 9) {
            file = fxDropFile();
        } else if (c.typeId == 17) {
            file = fxBoltFile();
        } else if (c.typeId == 19 || c.typeId == 20) {
            // Type 19 takes the default ring settings and type 20 the sector settings, through one
            // builder.
            file = fxRingMeshFile(c.typeId == 19 ? FxRingMeshSettings{} : fxRingSectorSettings());
        }
        FxEmitter* read = fromBytes(encodeFxFile(file));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(c.isClass(read));
    }
}

// Pins the values that the factories set beyond the class defaults, including the child emitters
// that drops and fire bring with them.
TEST_F(FxFactoryTest, TheTypesSetUps) {
    FxDropEmitter* drops = manager->CreateDropEmitter();
    EXPECT_EQ(drops->m_vVelocity, D3DXVECTOR3(0.0f, -20.0f, 0.0f));
    // The speed is the length of the velocity (0, -20, 0).
    EXPECT_EQ(drops->m_fSpeed, 20.0f);
    EXPECT_EQ(drops->m_iSplashPerHit, 1);
    EXPECT_EQ(drops->m_iSplashModulus, 1);
    struct Splash {
        int32_t typeId;
        const char* texture;
        D3DCOLOR colour;
    };
    // In the order of m_apSplashes, which the loop below indexes in step, so there must be a row
    // for each of the kSplashCount entries. The colours are compared whole, with a top byte of 0.
    const Splash splashes[] = {{10, "plumek_02.tga", 0x558888},
                               {10, "plumek_02.tga", 0xFFFFFF},
                               {7, "water.bmp", 0xEEFFFF},
                               {7, "water.bmp", 0xEEFFEE},
                               {7, "water.bmp", 0xFFFFFF}};
    for (int i = 0; i < FxDropEmitter::kSplashCount; ++i) {
        SCOPED_TRACE(i);
        const FxEmitter* splash = drops->m_apSplashes[i];
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->m_iTypeId, splashes[i].typeId);
        EXPECT_STREQ(splash->m_szTextureName, splashes[i].texture);
        EXPECT_EQ(splash->m_dwColor, splashes[i].colour);
        // With 0 per emission a splash makes nothing on its own ticks.
        EXPECT_EQ(splash->m_iParticlesPerEmission, 0);
        EXPECT_TRUE(inactive(splash));
    }

    FxSnowEmitter* snow = manager->CreateSnowEmitter();
    EXPECT_EQ(snow->m_vVelocity, D3DXVECTOR3(0.0f, -2.0f, 0.0f));
    EXPECT_EQ(snow->m_fSpeed, 2.0f);

    FxWaterEmitter* water = manager->CreateWaterEmitter();
    // Zero for both count and interval is the one-shot that makes nothing in the emitter tests'
    // tick table.
    EXPECT_EQ(water->m_iParticlesPerEmission, 0);
    EXPECT_EQ(water->m_iEmissionInterval, 0);

    FxFireEmitter* fire = manager->CreateFireEmitter();
    ASSERT_NE(fire->m_pSmoke, nullptr);
    EXPECT_EQ(fire->m_iSourceBlend, D3DBLEND_ONE);
    EXPECT_EQ(fire->m_iDestinationBlend, D3DBLEND_INVSRCCOLOR);
    EXPECT_EQ(fire->m_fSmokeSizeFactor, 1.5f);
    // The smoke is a water emitter owned by the fire's set-up: it has the water texture but its
    // own ground height, size and damping, and it waits inactive with nothing to emit.
    FxWaterEmitter* smoke = fire->m_pSmoke;
    EXPECT_STREQ(smoke->m_szTextureName, "water.bmp");
    EXPECT_EQ(smoke->m_fGroundHeight, -1.0f);
    EXPECT_EQ(smoke->m_fParticleSize, 20.0f);
    EXPECT_EQ(smoke->m_iParticlesPerEmission, 0);
    EXPECT_EQ(smoke->m_iEmissionInterval, 0);
    EXPECT_EQ(smoke->m_bSelfOwned, 0);
    EXPECT_EQ(smoke->m_vVelocityDamping, D3DXVECTOR3(0.5f, 1.0f, 0.5f));
    EXPECT_EQ(smoke->m_iBlendKind, 1);
    EXPECT_TRUE(inactive(smoke));

    // The speed follows from the velocity, as sqrt(9 + 16) = 5. The argument 2 gives the fire a
    // destination blend of ONE in place of INVSRCCOLOR, and the 5 becomes the smoke's blend kind,
    // which was 1 by default.
    FxFireEmitter* variant =
        manager->CreateFireEmitter(D3DXVECTOR3(0.0f, 3.0f, 4.0f), D3DXVECTOR3(1.0f, 2.0f, 3.0f), 2, 5);
    EXPECT_EQ(variant->m_fSpeed, 5.0f);
    EXPECT_EQ(variant->m_vPosition, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(variant->m_iDestinationBlend, D3DBLEND_ONE);
    EXPECT_EQ(variant->m_pSmoke->m_iBlendKind, 5);
    EXPECT_EQ(variant->m_pSmoke->m_iDestinationBlend, D3DBLEND_ONE);
}

TEST_F(FxFactoryTest, UnknownTypesGiveNullAndLaterTexturesStillLoad) {
    FxFileDesc unknown;
    unknown.base.typeId = 12345;
    EXPECT_EQ(fromBytes(encodeFxFile(unknown)), nullptr);
    EXPECT_EQ(fromDisk(encodeFxFile(unknown)), nullptr);
    // Two bytes are too few for the 32-bit type id.
    EXPECT_EQ(fromBytes({1, 0}), nullptr);
    EXPECT_EQ(registered(), 0);
    // A failed load must not leave behind a state that keeps later factories from loading their
    // textures.
    FxFlareEmitter* flare = manager->CreateFlareEmitter();
    EXPECT_NE(flare->m_pTexture, nullptr);
}

// The flare factory would give "flare magico 128.bmp"; the name in the file has to win, and its
// texture has to be loaded.
TEST_F(FxFactoryTest, FileEmittersLoadTheirTextureAfterTheFactory) {
    FxFileDesc file = fxFlareFile();
    file.base.textureName = "water.bmp";
    FxEmitter* flare = fromBytes(encodeFxFile(file));
    ASSERT_NE(flare, nullptr);
    EXPECT_STREQ(flare->m_szTextureName, "water.bmp");
    EXPECT_NE(flare->m_pTexture, nullptr);
    // Texture loading must be switched on again once the file has been read.
    EXPECT_EQ(g_bFxTextureLoad, 1);
}

TEST_F(FxFactoryTest, RefusedArchiveFilesAreRemovedWhileDiskFilesStay) {
    const std::vector<uint8_t> whole = encodeFxFile(fxFlareFile());
    // Long enough to hold the type id, so an emitter is created before its load runs out of data.
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + 100);
    const int before = g_iFxEmitterCount;
    EXPECT_EQ(fromBytes(cut), nullptr);
    EXPECT_EQ(registered(), 0);
    // The lists alone would not show an emitter that was unregistered but never deleted; the
    // global count does.
    EXPECT_EQ(g_iFxEmitterCount, before);
    // A disk file gives the emitter whatever its load gave.
    FxEmitter* disk = fromDisk(cut);
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->m_fParticleSize, 50.0f);
}

// The companion is found by adding "._s_" to the emitter file's name. It holds a sound name, which
// is put under "mfx\" with its line end cut off, whether that is CR LF or a bare LF.
TEST_F(FxFactoryTest, FilesWithTheirSoundCompanionFromDiskAndArchive) {
    const std::vector<uint8_t> fire = encodeFxFile(fxFireFile());
    const std::string path = scratch.path("fire.pep");
    writeBytes(path, fire);
    writeBytes(path + "._s_", bytesOf("crackle.wav\r\n"));
    FxEmitter* fromFile = manager->loadEmitterFile(path.c_str());
    ASSERT_NE(fromFile, nullptr);
    ASSERT_NE(fromFile->m_pSound, nullptr);
    EXPECT_EQ(fromFile->m_pSound->m_sSource, "mfx\\crackle.wav");
    EXPECT_EQ(manager->loadEmitterFile(scratch.path("none.pep").c_str()), nullptr);

    // Replaces the archive with one that holds the textures plus these two files. The null archive
    // argument of the next call still finds them.
    useEffectTextures({{"FXPresets\\fire.pep", fire}, {"FXPresets\\fire.pep._s_", bytesOf("pop.wav\n")}});
    FxEmitter* fromArchive = manager->LoadEmitterFromArchive("FXPresets\\fire.pep", nullptr);
    ASSERT_NE(fromArchive, nullptr);
    EXPECT_EQ(fromArchive->m_iTypeId, 1);
    ASSERT_NE(fromArchive->m_pSound, nullptr);
    EXPECT_EQ(fromArchive->m_pSound->m_sSource, "mfx\\pop.wav");
    EXPECT_EQ(manager->LoadEmitterFromArchive("FXPresets\\none.pep", nullptr), nullptr);
    // Without its companion an emitter has no sound.
    useEffectTextures({{"FXPresets\\fire.pep", fire}});
    EXPECT_EQ(manager->LoadEmitterFromArchive("FXPresets\\fire.pep", archive)->m_pSound, nullptr);
}

// Loads each description from memory and from disk and saves it again. Equal bytes mean that no
// field was lost, changed or moved on the way, including those of the children.
TEST_F(FxFactoryTest, EveryTypesFileSavesBackToTheWritersBytes) {
    struct FileCase {
        const char* name;
        FxFileDesc file;
        // Child files expected in the description, such as 1 for the fire's smoke and 5 for the
        // splashes of the drops.
        size_t children;
    };
    // Every value here is meant to differ from what a factory might leave, and some are read back
    // at the end: 7 as the death modulus and (1, 2, 3) as the smoke offset.
    FxFileDesc custom = fxFireFile({0, 1, 7, 3, {1.0f, 2.0f, 3.0f}, 2.5f});
    custom.base.name = "campfire";
    custom.children[0].base.colour = 0xFF102030;
    FxDropSettings rain{4, 2, 0};
    FxFileDesc drops = fxDropFile(rain);
    drops.base.rangeMaximum = 30.0f;
    // The type part starts with the same 30 as the base's range maximum, so it is built again
    // after that change. Its three integers repeat the rain settings 4, 2 and 0.
    drops.typePart = FxTypePart().f32(30.0f).f32(1.0f).i32(4).i32(2).i32(0).bytes();
    drops.children[1].base.colour = 0xFF00FF00; // the first splash
    const FileCase cases[] = {
        {"fire", fxFireFile(), 1},
        {"fire settings", custom, 1},
        {"flare", fxFlareFile(77), 0},
        {"water", fxWaterFile(5), 0},
        {"drops", fxDropFile(), 5},
        {"drops settings", drops, 5},
        {"snow", fxSnowFile(), 0},
        {"streak", fxStreakFile(42), 0},
        {"spiral", fxSpiralFile(), 0},
        {"shock wave", fxShockwaveFile("wave.ase"), 0},
        {"blood", fxBloodFile({2, 7, 3.0f, 5, 0xFF00FF00}), 1},
        {"mesh particles", fxMeshParticleFile({{}, {"a.vtf", "a.tga"}, {"b.vtf", ""}}, fxBloodTemplateFile()),
         1},
        {"glow sphere", fxGlowSphereFile(), 0},
        {"ring pair", fxRingPairFile(), 0},
        {"lightning", fxLightningFile(), 0},
        {"bolt", fxBoltFile(), 2},
        {"flat rings", fxFlatRingsFile(0), 0},
        {"ring mesh", fxRingMeshFile({40, 3, 0, 3.0f, 0.4f, 0.2f, 2.0f}), 0},
        {"ring sector", fxRingMeshFile(fxRingSectorSettings()), 0},
        {"trail", fxTrailFile(2.5f), 0},
        {"rope", fxRopeFile(0.3f), 0},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = encodeFxFile(c.file);
        // Checks the description before the emitter, so that a child missing from the writer's
        // side is not taken for a loading error.
        ASSERT_EQ(c.file.children.size(), c.children);
        FxEmitter* emitter = fromBytes(bytes);
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(saved(emitter), bytes);
        FxEmitter* disk = fromDisk(bytes);
        ASSERT_NE(disk, nullptr);
        EXPECT_EQ(saved(disk), bytes);
        // The glow sphere and the ring pair register at their Start only.
        manager->DiscardEmitter(emitter);
        manager->DiscardEmitter(disk);
    }
    // The drop's first splash is the second file after the type part: fifth, first, second, third,
    // fourth.
    auto* read = dynamic_cast<FxDropEmitter*>(fromBytes(encodeFxFile(drops)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_apSplashes[0]->m_dwColor, 0xFF00FF00u);
    EXPECT_EQ(read->m_iSplashPerHit, 4);
    EXPECT_EQ(read->m_bSplashesOn, 0);
    EXPECT_EQ(read->m_fRangeMaximum, 30.0f);
    auto* fire = dynamic_cast<FxFireEmitter*>(fromBytes(encodeFxFile(custom)));
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->m_iDeathModulus, 7);
    EXPECT_EQ(fire->m_vSmokeOffset, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(fire->m_pSmoke->m_dwColor, 0xFF102030u);
}

// CloneByType has to copy the children as well: the fire's copy gets a smoke of its own with the
// same size of 33, not a pointer to the original's.
TEST_F(FxFactoryTest, ClonesOfFireAndWater) {
    FxFireEmitter* fire = manager->CreateFireEmitter();
    fxCopyName(fire->m_szName, "torch");
    fire->m_iDeathModulus = 9;
    fire->m_pSmoke->m_fParticleSize = 33.0f;
    fire->setTexture("flare magico 128.bmp");
    auto* copy = dynamic_cast<FxFireEmitter*>(manager->CloneByType(fire));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, fire);
    EXPECT_EQ(copy->m_iDeathModulus, 9);
    EXPECT_EQ(copy->m_pSmoke->m_fParticleSize, 33.0f);
    EXPECT_NE(copy->m_pSmoke, fire->m_pSmoke);
    EXPECT_STREQ(copy->m_szTextureName, "flare magico 128.bmp");
    EXPECT_NE(copy->m_pTexture, nullptr);
    // A prefix test, which allows the clone's name to carry something after "torch".
    EXPECT_EQ(std::string(copy->m_szName).rfind("torch", 0), 0u);

    FxWaterEmitter* water = manager->CreateWaterEmitter();
    // Kind 6 is expected to set the source blend to DESTCOLOR, and the copy must have both the
    // kind and the blend that goes with it.
    water->setBlendKind(6);
    auto* waterCopy = dynamic_cast<FxWaterEmitter*>(manager->CloneByType(water));
    ASSERT_NE(waterCopy, nullptr);
    EXPECT_EQ(waterCopy->m_iBlendKind, 6);
    EXPECT_EQ(waterCopy->m_iSourceBlend, D3DBLEND_DESTCOLOR);
    // A flare is not a type that CloneByType copies, so the result is null.
    EXPECT_EQ(manager->CloneByType(manager->CreateFlareEmitter()), nullptr);
}

TEST_F(FxFactoryTest, DetailLevels) {
    struct Level {
        int level;
        int32_t interval, halfRate, wind, sorting;
    };
    // From level 0 to 4 the sort interval shrinks from 10000 to 0. Half rate is on for levels 0
    // and 1, wind starts at 2, and level 0 alone turns sorting off.
    const Level levels[] = {
        {0, 10000, 1, 0, 0}, {1, 10, 1, 0, 1}, {2, 5, 0, 1, 1}, {3, 3, 0, 1, 1}, {4, 0, 0, 1, 1}};
    for (const Level& l : levels) {
        SCOPED_TRACE(l.level);
        manager->SetDetailLevel(l.level);
        EXPECT_EQ(g_iFxSortInterval, l.interval);
        EXPECT_EQ(g_bFxHalfRate, l.halfRate);
        EXPECT_EQ(g_bFxWind, l.wind);
        EXPECT_EQ(g_bFxSorting, l.sorting);
    }
    // Levels outside 0 to 4 change nothing, so the values of level 4 from the loop's last round
    // remain. Had -1 been taken as 0, the interval would be 10000.
    manager->SetDetailLevel(5);
    manager->SetDetailLevel(-1);
    EXPECT_EQ(g_iFxSortInterval, 0);
    EXPECT_EQ(g_bFxSorting, 1);
}

// Shows the switches of level 0 at work in one update: of 10 particles asked for, half rate keeps
// 5, and they go to the unsorted list.
TEST_F(FxFactoryTest, DetailLevelZeroThinsStopsTheWindAndSortsNothing) {
    manager->SetDetailLevel(0);
    FxFlareEmitter* flare = manager->CreateFlareEmitter();
    flare->m_iParticlesPerEmission = 10;
    // Starts the particles at rest, so that a sideways velocity could come only from the wind.
    flare->m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    flare->Start();
    manager->SetWind(5.0f, 0.0f, 0.0f);
    manager->Update(1.0);
    EXPECT_EQ(flare->m_iLiveParticles, 5);
    EXPECT_EQ(manager->m_SortedParticles.Count(), 0);
    EXPECT_EQ(manager->m_UnsortedParticles.Count(), 5);
    // A second update gives the wind of 5 a chance to act on particles that already exist; at this
    // level it must not.
    manager->Update(1.0);
    EXPECT_EQ(firstParticle()->m_vVelocity.x, 0.0f);
}

// The switch reaches the emitters in the active list, so the one that was never started keeps its
// flag.
TEST_F(FxFactoryTest, ActiveEmittersAreEnabledAndDisabledTogether) {
    FxFlareEmitter* running = manager->CreateFlareEmitter();
    running->Start();
    FxFlareEmitter* idle = manager->CreateFlareEmitter();
    manager->SetActiveEmittersEnabled(0);
    EXPECT_EQ(running->m_bEnabled, 0);
    EXPECT_EQ(idle->m_bEnabled, 1);
    // The running emitter is reached again, so being disabled did not take it off the active list.
    manager->SetActiveEmittersEnabled(1);
    EXPECT_EQ(running->m_bEnabled, 1);
}

TEST_F(FxFactoryTest, ResourceDirectories) {
    IDirect3DDevice8* other = nullptr;
    // Eye and look-at are passed in swapped order, so that the manager's eye must change from the
    // one the fixture gave it. The device pointer is null, and Device() has to return that.
    manager->SetRelativeResourcePaths(&other, nullptr, nullptr, &lookAt, &eye);
    EXPECT_STREQ(g_szFxMeshDirectory, "fxresource\\msh\\");
    EXPECT_STREQ(g_szFxTextureDirectory, "Textures\\");
    EXPECT_STREQ(g_szFxSoundDirectory, "fxresource\\snd\\");
    EXPECT_STREQ(g_szFxFileDirectory, "fxresource\\pep\\");
    EXPECT_STREQ(g_szFxFileDirectory2, "fxresource\\pep\\");
    EXPECT_EQ(manager->Device(), nullptr);
    EXPECT_EQ(manager->m_pEye, &lookAt);
    // Gives the manager the fixture's device and eye again before the local pointer goes out of
    // scope. The full paths start with the game directory, and textures now come from
    // "fxresource\txr\" and not "Textures\".
    manager->SetResourcePaths(&device, &view, nullptr, &eye, &lookAt);
    EXPECT_EQ(std::string(g_szFxMeshDirectory), std::string(g_szGameDir) + "\\fxresource\\msh\\");
    EXPECT_EQ(std::string(g_szFxTextureDirectory), std::string(g_szGameDir) + "\\fxresource\\txr\\");
}
