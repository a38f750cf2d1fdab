// FX files: the base part read field by field and written back byte for byte, refused parts, the
// sound companion, names numbered at registration and the copy of another emitter.

#include "FxTestSupport.h"
#include "engine/MemFile.h"
#include "fx/FxStream.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"
#include "tools/fxwriter/FxWriter.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// A base part with a distinct value in every field.
FxBasePart distinctBase() {
    FxBasePart b;
    b.typeId = kTestTypeId;
    b.widthFactor = 2.5f;
    b.heightFactor = 3.5f;
    b.particleSize = 7.25f;
    b.sizeGrowth = 0.75f;
    b.sizeMode = 4;
    b.position[0] = 1.0f;
    b.position[1] = -2.0f;
    b.position[2] = 3.0f;
    b.sweep = 1;
    b.rangeMaximum = 12.0f;
    b.rangeMinimum = 2.0f;
    b.velocity[1] = -20.0f;
    // Just one component is set. The other two keep the defaults of FxBasePart, which show up as 1
    // in the loaded emitter's damping vectors.
    b.velocityDamping[0] = 0.5f;
    b.velocitySpread = 0.3f;
    // This matches the length of the velocity (0, -20, 0), as the magnitude of 4 below matches the
    // acceleration (0, 0, 4). Both are stored beside their vectors in the file.
    b.speed = 20.0f;
    b.acceleration[2] = 4.0f;
    b.accelerationDamping[2] = 0.4f;
    b.accelerationSpread = 0.2f;
    b.accelerationMagnitude = 4.0f;
    b.timeStep = 0.6f;
    b.particlesPerEmission = 7;
    b.emissionInterval = 3;
    b.particleLifetime = 9.0f;
    b.aging = 0;
    b.drawShape = 2;
    b.worldSpaceVertices = 1;
    b.colour = 0x80FF7733;
    b.colourMode = 3;
    b.alphaBlending = 0;
    b.sourceBlend = 2;
    b.destinationBlend = 6;
    b.alphaMode = 5;
    b.depthWriteWhenBlending = 0;
    b.reserved = 9;
    b.orientationFlags = 0x10A;
    b.enabled = 1;
    b.sortable = 0;
    b.move = 0;
    b.accelerate = 0;
    b.reserved2 = 7;
    b.wind = 0;
    b.name = "campfire";
    b.textureName = "fire_08.bmp";
    return b;
}

// Runs a load from memory and returns its result, 1 when the part was taken and 0 when it was
// refused. The flag for clearing first is off. The bytes have to outlive the call because the
// memory file is attached to the vector's own storage.
int loadBytes(FxEmitter& emitter, const std::vector<uint8_t>& bytes) {
    CMemFile in;
    in.Attach(const_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), false);
    return emitter.LoadFromArchive(in, 0);
}

class FxFileTest : public FxManagerTest {};

} // namespace

TEST_F(FxFileTest, BasePartLoadsFieldByFieldAndSavesBackTheSameBytes) {
    FxFileDesc file;
    file.base = distinctBase();
    const std::vector<uint8_t> bytes = encodeFxFile(file);
    // The base part is 200 bytes of numbers followed by two names of 40 bytes each, 200 + 40 + 40
    // = 280. The test type adds nothing after it.
    ASSERT_EQ(bytes.size(), 280u);
    const std::string path = scratch.path("campfire.pep");
    ASSERT_TRUE(saveFxFile(file, path));

    FxTestEmitter emitter(manager.get());
    ASSERT_EQ(emitter.LoadFromPath(path.c_str(), 0), 1);
    EXPECT_EQ(emitter.m_fWidthFactor, 2.5f);
    EXPECT_EQ(emitter.m_fHeightFactor, 3.5f);
    EXPECT_EQ(emitter.m_fParticleSize, 7.25f);
    EXPECT_EQ(emitter.m_fSizeGrowth, 0.75f);
    EXPECT_EQ(emitter.m_iSizeMode, 4);
    EXPECT_EQ(emitter.m_vPosition, D3DXVECTOR3(1.0f, -2.0f, 3.0f));
    EXPECT_EQ(emitter.m_bSweep, 1);
    EXPECT_EQ(emitter.m_fRangeMaximum, 12.0f);
    EXPECT_EQ(emitter.m_fRangeMinimum, 2.0f);
    EXPECT_EQ(emitter.m_vVelocity, D3DXVECTOR3(0.0f, -20.0f, 0.0f));
    EXPECT_EQ(emitter.m_vVelocityDamping, D3DXVECTOR3(0.5f, 1.0f, 1.0f));
    EXPECT_EQ(emitter.m_fVelocitySpread, 0.3f);
    EXPECT_EQ(emitter.m_fSpeed, 20.0f);
    EXPECT_EQ(emitter.m_vAcceleration, D3DXVECTOR3(0.0f, 0.0f, 4.0f));
    EXPECT_EQ(emitter.m_vAccelerationDamping, D3DXVECTOR3(1.0f, 1.0f, 0.4f));
    EXPECT_EQ(emitter.m_fAccelerationSpread, 0.2f);
    EXPECT_EQ(emitter.m_fAccelerationMagnitude, 4.0f);
    EXPECT_EQ(emitter.m_fTimeStep, 0.6f);
    EXPECT_EQ(emitter.m_iParticlesPerEmission, 7);
    EXPECT_EQ(emitter.m_iEmissionInterval, 3);
    EXPECT_EQ(emitter.m_fParticleLifetime, 9.0f);
    EXPECT_EQ(emitter.m_bAging, 0);
    EXPECT_EQ(emitter.m_iDrawShape, 2);
    EXPECT_EQ(emitter.m_bWorldSpaceVertices, 1);
    EXPECT_EQ(emitter.m_dwColor, 0x80FF7733u);
    EXPECT_EQ(emitter.m_iColorMode, 3);
    EXPECT_EQ(emitter.m_bAlphaBlending, 0);
    EXPECT_EQ(emitter.m_iSourceBlend, 2);
    EXPECT_EQ(emitter.m_iDestinationBlend, 6);
    EXPECT_EQ(emitter.m_iAlphaMode, 5);
    EXPECT_EQ(emitter.m_bDepthWriteWhenBlending, 0);
    EXPECT_EQ(emitter.m_iReserved, 9);
    EXPECT_EQ(emitter.m_dwOrientationFlags, 0x10Au);
    EXPECT_EQ(emitter.m_bSortable, 0);
    EXPECT_EQ(emitter.m_bMove, 0);
    EXPECT_EQ(emitter.m_bAccelerate, 0);
    EXPECT_EQ(emitter.m_bReserved2, 7);
    EXPECT_EQ(emitter.m_bWind, 0);
    EXPECT_STREQ(emitter.m_szName, "campfire");
    // No device: the name is kept and nothing is loaded.
    EXPECT_STREQ(emitter.m_szTextureName, "fire_08.bmp");
    // Derived values are taken as stored, not recomputed.
    EXPECT_EQ(emitter.m_afVelocityAngles[1], 0.0f);

    // The distinct values make this comparison useful: two fields swapped on saving would show. It
    // also relies on enabled being 1 in the file, since a load ends with that field at 1 whatever
    // was stored.
    EXPECT_EQ(saved(&emitter), bytes);
    const std::string copy = scratch.path("copy.pep");
    ASSERT_EQ(emitter.SaveToPath(copy.c_str(), 0), 1);
    EXPECT_EQ(readBytes(copy), bytes);
}

TEST_F(FxFileTest, TheFilesEnabledFieldEndsAsOne) {
    FxFileDesc file;
    file.base = distinctBase();
    file.base.enabled = 0;
    FxTestEmitter emitter(manager.get());
    ASSERT_EQ(loadBytes(emitter, encodeFxFile(file)), 1);
    // The stored 0 does not survive the load. Code that wants a loaded emitter switched off has to
    // clear the flag afterwards.
    EXPECT_EQ(emitter.m_bEnabled, 1);
    // Saving writes the emitter's own value.
    EXPECT_EQ(readLE32(saved(&emitter), 176), 1u);
}

TEST_F(FxFileTest, AnotherTypeReadsOnlyTheTypeIdAndKeepsTheSettings) {
    FxFileDesc file;
    file.base = distinctBase();
    file.base.typeId = 1;
    const std::vector<uint8_t> bytes = encodeFxFile(file);
    CMemFile in;
    in.Attach(const_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), false);
    FxTestEmitter emitter(manager.get());
    // Cleared beforehand so that the check at the end proves something: even a refused load turns
    // the emitter on.
    emitter.m_bEnabled = 0;
    EXPECT_EQ(emitter.LoadFromArchive(in, 0), 0);
    // The position is 4 because reading stops after the type id. A caller that wants to try
    // another type has to go back by those four bytes.
    EXPECT_EQ(in.GetPosition(), 4);
    // 5 is the size a new emitter has, not the 7.25 in the file.
    EXPECT_EQ(emitter.m_fParticleSize, 5.0f);
    EXPECT_EQ(emitter.m_szName[0], 0);
    EXPECT_EQ(emitter.m_bEnabled, 1);
}

TEST_F(FxFileTest, ShortBasePartsAreRefusedWhole) {
    FxFileDesc file;
    file.base = distinctBase();
    const std::vector<uint8_t> whole = encodeFxFile(file);
    // The lengths cut the part at different places: nothing at all, inside the type id, right
    // after it, among the numbers, and one byte before the end of the second name.
    for (size_t length : {size_t{0}, size_t{3}, size_t{4}, size_t{100}, size_t{279}}) {
        SCOPED_TRACE(length);
        FxTestEmitter emitter(manager.get());
        EXPECT_EQ(loadBytes(emitter, std::vector<uint8_t>(whole.begin(), whole.begin() + length)), 0);
        // The values are still those of a new emitter, even for 279 bytes, where almost every
        // field could have been read. A part is applied whole or not at all, so a refused file
        // cannot leave a mixture of old and new settings.
        EXPECT_EQ(emitter.m_fParticleSize, 5.0f);
        EXPECT_EQ(emitter.m_fWidthFactor, 1.0f);
        EXPECT_STREQ(emitter.m_szTextureName, "bielizna.tga");
        EXPECT_EQ(emitter.m_bEnabled, 1);
    }
}

TEST_F(FxFileTest, NamesFromFilesAlwaysEndInATerminator) {
    FxFileDesc file;
    file.base = distinctBase();
    std::vector<uint8_t> bytes = encodeFxFile(file);
    // Fills both 40-byte name fields to the last byte, with no zero in either. After loading, 39
    // characters remain and the last byte holds the terminator; without that, reading the first
    // name would run on into whatever follows it.
    std::memset(bytes.data() + 200, 'n', 40);
    std::memset(bytes.data() + 240, 't', 40);
    FxTestEmitter emitter(manager.get());
    ASSERT_EQ(loadBytes(emitter, bytes), 1);
    EXPECT_EQ(std::string(emitter.m_szName), std::string(39, 'n'));
    EXPECT_EQ(std::string(emitter.m_szTextureName), std::string(39, 't'));
}

TEST_F(FxFileTest, ClearFirstMarksTheEmitterForTheNextUpdate) {
    FxFileDesc file;
    file.base = distinctBase();
    FxTestEmitter* emitter = newEmitter();
    const std::vector<uint8_t> bytes = encodeFxFile(file);
    CMemFile in;
    in.Attach(const_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), false);
    // The load does not clear by itself. It sets the manager's pending flag and records this
    // emitter as the target, so the emitter has to stay alive until the manager has dealt with the
    // request.
    ASSERT_EQ(emitter->LoadFromArchive(in, 1), 1);
    EXPECT_EQ(manager->m_bClearPending, 1);
    EXPECT_EQ(manager->m_pClearTarget, emitter);
}

TEST_F(FxFileTest, FileTexturesLoadThroughTheTextureManager) {
    // The loader adds the Textures folder to the bare name from the file. The data is a TGA under
    // a .bmp name and still loads, so the name's ending does not decide the format.
    useArchive({{"Textures\\fire_08.bmp", makeTga(2, 2, 0xFFFF8000)}});
    FxFileDesc file;
    file.base = distinctBase();
    FxTestEmitter emitter(manager.get());
    // The device has to be set before the load; without one, only the texture's name would be
    // kept.
    emitter.m_pDevice = device;
    ASSERT_EQ(loadBytes(emitter, encodeFxFile(file)), 1);
    EXPECT_NE(emitter.m_pTexture, nullptr);
    file.base.textureName = "missing.bmp";
    // A missing texture does not fail the load, which still returns 1. The texture from the first
    // load is given up and the name becomes "<failed>", so the emitter never keeps showing the old
    // picture under a new name.
    ASSERT_EQ(loadBytes(emitter, encodeFxFile(file)), 1);
    EXPECT_EQ(emitter.m_pTexture, nullptr);
    EXPECT_STREQ(emitter.m_szTextureName, "<failed>");
}

TEST_F(FxFileTest, TextureLoadSwitchOffLeavesTheTextureAlone) {
    g_bFxTextureLoad = 0;
    FxTestEmitter emitter(manager.get());
    emitter.m_pDevice = device;
    // The device is set, so the switch alone stops this call. It returns before the name is
    // changed, and the default name of a new emitter stays.
    emitter.setTexture("other.tga");
    EXPECT_STREQ(emitter.m_szTextureName, "bielizna.tga");
}

TEST_F(FxFileTest, RegistrationNumbersTheNameAndCutsItToFit) {
    // The counter is global and moves on with each registration, so it is set to a known number
    // before names are compared.
    g_iFxEmitterNumber = 17;
    FxTestEmitter* fire = new FxTestEmitter(manager.get());
    fxCopyName(fire->m_szName, "fire");
    manager->RegisterEmitter(fire);
    EXPECT_STREQ(fire->m_szName, "fire17");
    EXPECT_EQ(g_iFxEmitterNumber, 18);

    FxTestEmitter* longName = new FxTestEmitter(manager.get());
    // 38 characters and the number 18 would make 40, one more than fits beside the terminator, so
    // the last digit is lost and the name ends in 1. The counter still moves on to 19.
    fxCopyName(longName->m_szName, std::string(38, 'x').c_str());
    manager->RegisterEmitter(longName);
    EXPECT_EQ(std::string(longName->m_szName), std::string(38, 'x') + "1");
    // Registered again after a removal: another number.
    longName->m_bSelfOwned = 0;
    // The emitter is used again after this removal, so the removal must not delete it. That is why
    // m_bSelfOwned was cleared, and why it is set back at the end.
    manager->RemoveEmitter(longName);
    fxCopyName(longName->m_szName, "rain");
    manager->RegisterEmitter(longName);
    EXPECT_STREQ(longName->m_szName, "rain19");
    longName->m_bSelfOwned = 1;
}

TEST_F(FxFileTest, CloneCopiesTheSettingsAndNamesTheCopy) {
    FxFileDesc file;
    file.base = distinctBase();
    file.base.name = std::string(36, 'a');
    FxTestEmitter original(manager.get());
    ASSERT_EQ(loadBytes(original, encodeFxFile(file)), 1);
    original.SetOrientation(D3DXVECTOR3(1.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    original.m_vPreviousPosition = D3DXVECTOR3(4.0f, 5.0f, 6.0f);
    original.m_fGroundHeight = -3.0f;
    original.m_bGroundTest = 0;
    original.m_bPinColumn = 1;
    original.m_bSelfOwned = 0;
    original.m_iMeshFrame = 12;
    // The live count and the age belong to a running emitter, not to its settings. The copy must
    // start with both at 0, or it would count particles it does not have.
    original.m_iLiveParticles = 4;
    original.m_fAge = 8.0f;

    FxTestEmitter copy(manager.get());
    copy.clone(&original);
    // The suffix is kept whole and the original name gives way: 36 + 7 characters would be 43, so
    // the name is cut to 32 and 32 + 7 = 39 fills the buffer up to its terminator.
    EXPECT_EQ(std::string(copy.m_szName), std::string(32, 'a') + "_CLONE_");
    EXPECT_STREQ(copy.m_szTextureName, "fire_08.bmp");
    EXPECT_EQ(copy.m_fParticleSize, 7.25f);
    EXPECT_EQ(copy.m_vAxisA, original.m_vAxisA);
    EXPECT_EQ(copy.m_vAxisC, original.m_vAxisC);
    EXPECT_EQ(copy.m_vPreviousPosition, original.m_vPreviousPosition);
    EXPECT_EQ(copy.m_fGroundHeight, -3.0f);
    EXPECT_EQ(copy.m_bGroundTest, 0);
    EXPECT_EQ(copy.m_bPinColumn, 1);
    EXPECT_EQ(copy.m_bSelfOwned, 0);
    EXPECT_EQ(copy.m_iMeshFrame, 12);
    EXPECT_EQ(copy.m_iLiveParticles, 0);
    EXPECT_EQ(copy.m_fAge, 0.0f);

    fxCopyName(original.m_szName, "spark");
    // Cloning a second time into the same emitter replaces the name; no second suffix is added to
    // the old one.
    copy.clone(&original);
    EXPECT_STREQ(copy.m_szName, "spark_CLONE_");
}

TEST_F(FxFileTest, SaveToPathAppendsToAnExistingCatalogueOnly) {
    // The catalogue is looked for in this directory, not beside the saved file. The trailing slash
    // is needed because the file name is put straight after it.
    std::snprintf(g_szFxFileDirectory, sizeof(g_szFxFileDirectory), "%s/", scratch.root().c_str());
    FxTestEmitter emitter(manager.get());
    fxCopyName(emitter.m_szName, "smoke3");
    const std::string path = scratch.path("smoke.pep");
    ASSERT_EQ(emitter.SaveToPath(path.c_str(), 1), 1);
    // The emitter itself was saved, but a catalogue that is not there is not created.
    EXPECT_FALSE(std::filesystem::exists(scratch.path("fxcatalogue.txt")));

    writeBytes(scratch.path("fxcatalogue.txt"), bytesOf("4 fire a.pep\n9 rain b.pep\n2 snow c.pep"));
    // The new entry gets 10, one above the highest number in the text, though 9 is not on the last
    // line and there are only three entries. The last line has no line end, so one is added before
    // the entry.
    ASSERT_EQ(emitter.SaveToPath(path.c_str(), 1), 1);
    const std::vector<uint8_t> text = readBytes(scratch.path("fxcatalogue.txt"));
    EXPECT_EQ(std::string(text.begin(), text.end()),
              "4 fire a.pep\n9 rain b.pep\n2 snow c.pep\n10 smoke3 " + path);
    EXPECT_EQ(emitter.SaveToPath(scratch.path("no/such/dir.pep").c_str(), 0), 0);
}

namespace {

class FxCompanionTest : public FxManagerTest {
protected:
    // The sound manager is global, so items left by one test would still be there in the next and
    // spoil its count.
    void TearDown() override {
        g_SoundManager.removeAll();
        FxManagerTest::TearDown();
    }
    std::string soundSource(const FxEmitter& emitter) const {
        return emitter.m_pSound != nullptr ? emitter.m_pSound->m_sSource : std::string("<none>");
    }
};

struct CompanionCase {
    const char* text;
    const char* expected; // the sound entry, or "<none>"
};

// Line ends, spaces and tabs are cut from the end of the text, and the sound folder is put in
// front. If nothing is left after cutting, no sound is made at all, rather than one named after
// the folder alone.
const CompanionCase kCompanions[] = {
    {"crackle.wav\r\n", "mfx\\crackle.wav"},
    {"crackle.wav\n", "mfx\\crackle.wav"},
    {"crackle.wav \t\r\n", "mfx\\crackle.wav"},
    {"crackle.wav", "mfx\\crackle.wav"},
    {"\r\n", "<none>"},
    {"", "<none>"},
};

} // namespace

TEST_F(FxCompanionTest, SoundCompanionsFromDiskAndArchiveLoseTheirLineEnds) {
    for (const CompanionCase& c : kCompanions) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        const std::string path = scratch.path("fire.pep._s_");
        writeBytes(path, bytesOf(c.text));
        FxTestEmitter fromDisk(manager.get());
        // A null archive makes the companion come from disk by its full path; the second half of
        // the loop reads the same text through the archive. Both ways must give the same entry.
        fromDisk.LoadSoundCompanion(path.c_str(), nullptr);
        EXPECT_EQ(soundSource(fromDisk), c.expected);

        useArchive({{"FXPresets\\fire.pep._s_", bytesOf(c.text)}});
        FxTestEmitter fromArchive(manager.get());
        fromArchive.LoadSoundCompanion("FXPresets\\fire.pep._s_", archive);
        EXPECT_EQ(soundSource(fromArchive), c.expected);
        if (fromArchive.m_pSound != nullptr) {
            EXPECT_EQ(fromArchive.m_pSound->m_iVolumeCategory, SOUND_CATEGORY_EFFECTS);
            // The 3D flag is masked out, so it may be set or not; the remaining flags must match
            // exactly.
            EXPECT_EQ(fromArchive.m_pSound->m_dwCreationFlags & ~DSBCAPS_CTRL3D, 0x182u);
        }
    }
}

TEST_F(FxCompanionTest, MissingCompanionsChangeNothing) {
    useArchive({{"other", bytesOf("x")}});
    FxTestEmitter emitter(manager.get());
    emitter.LoadSoundCompanion(scratch.path("none.pep._s_").c_str(), nullptr);
    // The archive is open but has no such entry. Like the missing file on disk, this is no error:
    // the emitter stays without a sound.
    emitter.LoadSoundCompanion("FXPresets\\none.pep._s_", archive);
    EXPECT_EQ(emitter.m_pSound, nullptr);
}

TEST_F(FxCompanionTest, ANewSoundReplacesTheOldItem) {
    FxTestEmitter emitter(manager.get());
    emitter.SetSoundFromArchive("one.wav");
    ASSERT_TRUE(g_SoundManager.holdsSound(emitter.m_pSound));
    emitter.SetSoundFromArchive("two.wav");
    EXPECT_TRUE(g_SoundManager.holdsSound(emitter.m_pSound));
    EXPECT_EQ(soundSource(emitter), "mfx\\two.wav");
    // One item is left, so the first was removed from the manager and not just let go by the
    // emitter. Otherwise each change of sound would leave an item behind.
    EXPECT_EQ(g_SoundManager.m_Sounds.Count(), 1u);
}
