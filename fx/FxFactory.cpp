// FxManager's factory side: an emitter of every type id with its default texture, emitters read from
// FX files on disk and in archives, copies, the detail level and the relative resource directories.

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/MemFile.h"
#include "fx/FxBloodEmitter.h"
#include "fx/FxBoidEmitter.h"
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
#include "fx/FxManager.h"
#include "fx/FxMeshEmitter.h"
#include "fx/FxSettings.h"
#include "fx/FxShockwaveEmitter.h"
#include "fx/FxSnowEmitter.h"
#include "fx/FxStream.h"
#include "fx/FxTrailEmitter.h"
#include "fx/FxWaterEmitter.h"
#include "platform/sys/SysPath.h"

#include <cstring>
#include <iterator>
#include <numbers>
#include <string>

namespace {

// A path that is too long is cut to FX_PATH_SIZE - 1 characters; the last byte is set because
// strncpy would then write no terminator.
void setDirectory(char (&directory)[FX_PATH_SIZE], const char* path) {
    std::strncpy(directory, path, FX_PATH_SIZE - 1);
    directory[FX_PATH_SIZE - 1] = 0;
}

// The order of the fields must match the columns of the table below, which is filled by position.
struct DetailLevel {
    int32_t sortInterval;
    int32_t halfRate;
    int32_t wind;
    int32_t sorting;
};

// Files of type 16 are read into a pulsing spurt of dark red; type 20 sectors span pi/3.
constexpr int kFileSpurtMode = 1;
constexpr D3DCOLOR kFileBloodColour = 0xFF770000;
constexpr float kFileSectorArc = std::numbers::pi_v<float> / 3.0f;

// Indexed by the detail level, 0 to 4. Level 1, for example, gives interval 10, half rate on, wind
// off and sorting on.
constexpr DetailLevel kDetailLevels[] = {
    {10000, 1, 0, 0}, {10, 1, 0, 1}, {5, 0, 1, 1}, {3, 0, 1, 1}, {0, 0, 1, 1},
};

} // namespace

void FxManager::SetRelativeResourcePaths(IDirect3DDevice8** device, const D3DXMATRIX* view,
                                         const D3DXMATRIX* world, const D3DXVECTOR3* eye,
                                         const D3DXVECTOR3* lookAt) {
    StorePointers(device, view, world, eye, lookAt);
    // The directories need their closing backslash, since file names are joined straight onto
    // them, as SetSoundFromFile and SaveToPath do.
    setDirectory(g_szFxMeshDirectory, "fxresource\\msh\\");
    setDirectory(g_szFxTextureDirectory, "Textures\\");
    setDirectory(g_szFxSoundDirectory, "fxresource\\snd\\");
    setDirectory(g_szFxFileDirectory, "fxresource\\pep\\");
    setDirectory(g_szFxFileDirectory2, "fxresource\\pep\\");
}

void FxManager::PrepareEmitter(FxEmitter* emitter, const char* defaultTexture) {
    emitter->m_pDevice = Device();
    emitter->m_pEye = m_pEye;
    // The texture is left out when the caller passes none, as for mesh emitters, or while
    // CloneByType has switched the defaults off.
    if (m_bDefaultTextures && defaultTexture != nullptr) {
        emitter->setTexture(defaultTexture);
    }
}

// Prepares a new emitter before registering it, and returns the same pointer in its own type so
// that a creator can go on setting fields of that type.
template <class T> T* FxManager::Made(T* emitter, const char* defaultTexture) {
    PrepareEmitter(emitter, defaultTexture);
    RegisterEmitter(emitter);
    return emitter;
}

FxFireEmitter* FxManager::CreateFireEmitter() {
    FxFireEmitter* fire = Made(new FxFireEmitter(this), "fire_08.bmp");
    fire->SetUp();
    return fire;
}

FxFireEmitter* FxManager::CreateFireEmitter(const D3DXVECTOR3& velocity, const D3DXVECTOR3& position,
                                            int fireBlendKind, int smokeBlendKind) {
    FxFireEmitter* fire = CreateFireEmitter();
    fire->SetVelocity(velocity);
    fire->setPosition(position.x, position.y, position.z);
    fire->setBlendKind(fireBlendKind);
    // Relies on m_pSmoke being there once CreateFireEmitter has returned.
    fire->m_pSmoke->setBlendKind(smokeBlendKind);
    return fire;
}

FxFlareEmitter* FxManager::CreateFlareEmitter() {
    return Made(new FxFlareEmitter(this), "flare magico 128.bmp");
}

FxWaterEmitter* FxManager::CreateWaterEmitter() {
    FxWaterEmitter* water = Made(new FxWaterEmitter(this), "water.bmp");
    water->m_iParticlesPerEmission = 0;
    water->m_iEmissionInterval = 0;
    return water;
}

FxDropEmitter* FxManager::CreateDropEmitter() {
    FxDropEmitter* drops = Made(new FxDropEmitter(this), "kroplica_04_alfa_2.tga");
    drops->createSplashes();
    drops->SetVelocity(D3DXVECTOR3(0.0f, -20.0f, 0.0f));
    return drops;
}

FxSnowEmitter* FxManager::CreateSnowEmitter() {
    FxSnowEmitter* snow = Made(new FxSnowEmitter(this), "krolewna_sniezynka_01_alfa.tga");
    snow->SetVelocity(D3DXVECTOR3(0.0f, -2.0f, 0.0f));
    return snow;
}

FxEmitter12* FxManager::CreateEmitter12() {
    return Made(new FxEmitter12(this), "blysk_a_wica_01.tga");
}

FxEmitter17* FxManager::CreateEmitter17() {
    // Does not go through Made, because the bolt is to be registered last: the two children are
    // registered by their own creators, then tied to the bolt, and only then does the bolt join
    // them.
    auto* bolt = new FxEmitter17(this);
    PrepareEmitter(bolt, "bielizna.tga");
    FxEmitter18* rings = CreateEmitter18();
    // Set whatever m_bDefaultTextures says, unlike the default textures given by PrepareEmitter.
    rings->setTexture("biale_koleczko_numer_9.tga");
    rings->m_pEye = bolt->m_pEye;
    rings->m_vVelocity = D3DXVECTOR3(1.0f, 1.0f, 0.0f);
    rings->m_fParticleSize = 10.0f;
    rings->m_dwOrientationFlags = FX_ORIENT_VELOCITY;
    // Replaces the count from the constructor; the sparks below get 0 as well.
    rings->m_iParticlesPerEmission = 0;
    FxEmitter15* sparks = CreateEmitter15();
    sparks->setTexture("kroplica_03.tga");
    sparks->m_iParticlesPerEmission = 0;
    sparks->m_fParticleSize = 10.0f;
    sparks->m_fParticleLifetime = 2.0f;
    sparks->m_iAlphaMode = 1;
    sparks->m_iColorMode = 1;
    // The casts give both pointers the base type, which the braced list needs to have a single
    // element type.
    for (FxEmitter* child : {static_cast<FxEmitter*>(rings), static_cast<FxEmitter*>(sparks)}) {
        child->m_bWind = 0;
        // The bolt's destructor takes them out.
        child->m_bSelfOwned = 0;
    }
    bolt->m_pRingChild = rings;
    bolt->m_pSparkChild = sparks;
    RegisterEmitter(bolt);
    return bolt;
}

FxEmitter18* FxManager::CreateEmitter18() {
    return Made(new FxEmitter18(this), "biale_koleczko_numer_9.tga");
}

FxEmitter19* FxManager::CreateEmitter19() {
    FxEmitter19* rings = Made(new FxEmitter19(this), "blysk_a_wica_01.tga");
    rings->buildRing(50, 7, 2.0f * std::numbers::pi_v<float>, 0.2f);
    return rings;
}

// A sector is the class of type 19 in another mode, with the given arc instead of the full circle.
FxEmitter19* FxManager::CreateEmitter20(float arc) {
    FxEmitter19* sector = Made(new FxEmitter19(this), "biale_koleczko_numer_9.tga");
    sector->m_iSectorMode = 1;
    // Replaces the id set for type 19, so that a saved sector carries its own id and
    // LoadFromStream accepts sector files for it.
    sector->m_iTypeId = FxEmitter19::kSectorTypeId;
    sector->buildRing(10, 5, arc, 0.1f);
    return sector;
}

FxTrailEmitter* FxManager::CreateTrailEmitter() {
    return Made(new FxTrailEmitter(this), "bielizna.tga");
}

FxEmitter23* FxManager::CreateEmitter23() {
    return Made(new FxEmitter23(this), "bluk.tga");
}

FxEmitter15* FxManager::CreateEmitter15() {
    return Made(new FxEmitter15(this), "kroplica_04_alfa_2.tga");
}

FxShockwaveEmitter* FxManager::CreateShockwaveEmitter() {
    FxShockwaveEmitter* wave = Made(new FxShockwaveEmitter(this), "pff.tga");
    wave->setMesh("shochwave_pion_1.ase");
    return wave;
}

FxBloodEmitter* FxManager::CreateBloodEmitter(int spurtMode, D3DCOLOR colour) {
    FxBloodEmitter* blood = Made(new FxBloodEmitter(this), "blah.tga");
    blood->m_iSpurtMode = spurtMode;
    blood->m_dwColor = colour;
    blood->createDripChild(1);
    return blood;
}

FxMeshEmitter* FxManager::CreateMeshEmitter() {
    return Made(new FxMeshEmitter(this), nullptr);
}

FxGlowSphereEmitter* FxManager::CreateGlowSphereEmitter() {
    // Neither prepared nor registered here, so the caller gets an emitter without the manager's
    // device and eye set by PrepareEmitter. The same holds for type 29 below.
    return new FxGlowSphereEmitter(this);
}

FxEmitter29* FxManager::CreateEmitter29() {
    return new FxEmitter29(this);
}

FxEmitter25* FxManager::CreateEmitter25() {
    return Made(new FxEmitter25(this), "flare magico 128.bmp");
}

FxBoidEmitter* FxManager::CreateBoidEmitter(FxEmitter* particleEmitter) {
    auto* boids = new FxBoidEmitter(this);
    PrepareEmitter(boids, nullptr);
    // Set before the registration. The particle emitter may be null, which is what CreateByTypeId
    // passes.
    boids->setParticleEmitter(this, particleEmitter);
    RegisterEmitter(boids);
    return boids;
}

// Gives the emitter for an id as it stands in files, with fixed arguments where a creator needs
// some. An unknown id gives null, so callers that take the id from a file must test for it.
FxEmitter* FxManager::CreateByTypeId(int32_t typeId) {
    switch (typeId) {
    case FxFireEmitter::kTypeId:
        return CreateFireEmitter();
    case FxFlareEmitter::kTypeId:
        return CreateFlareEmitter();
    case FxWaterEmitter::kTypeId:
        return CreateWaterEmitter();
    case FxDropEmitter::kTypeId:
        return CreateDropEmitter();
    case FxSnowEmitter::kTypeId:
        return CreateSnowEmitter();
    case FxShockwaveEmitter::kTypeId:
        return CreateShockwaveEmitter();
    case FxEmitter12::kTypeId:
        return CreateEmitter12();
    case FxEmitter15::kTypeId:
        return CreateEmitter15();
    case FxEmitter17::kTypeId:
        return CreateEmitter17();
    case FxEmitter18::kTypeId:
        return CreateEmitter18();
    case FxEmitter19::kTypeId:
        return CreateEmitter19();
    case FxEmitter19::kSectorTypeId:
        return CreateEmitter20(kFileSectorArc);
    case FxTrailEmitter::kTypeId:
        return CreateTrailEmitter();
    case FxEmitter23::kTypeId:
        return CreateEmitter23();
    case FxBloodEmitter::kTypeId:
        return CreateBloodEmitter(kFileSpurtMode, kFileBloodColour);
    case FxEmitter25::kTypeId:
        return CreateEmitter25();
    case FxBoidEmitter::kTypeId:
        return CreateBoidEmitter(nullptr);
    case FxMeshEmitter::kTypeId:
        return CreateMeshEmitter();
    case FxGlowSphereEmitter::kTypeId:
        return CreateGlowSphereEmitter();
    case FxEmitter29::kTypeId:
        return CreateEmitter29();
    default:
        return nullptr;
    }
}

FxEmitter* FxManager::CreateByType(FxStream& in) {
    int32_t typeId = 0;
    // Only peeks at the id: stepping back 4 bytes lets LoadFromStream read the base part from its
    // start, type included. A stream too short for the id gives null.
    if (!in.ReadInt32(typeId) || !in.SeekRelative(-4)) {
        return nullptr;
    }
    // Off only while the emitter is being created. It is on again before the null test, so an
    // unknown id cannot leave it off, and before LoadFromStream sets the texture that the file
    // names.
    g_bFxTextureLoad = 0;
    FxEmitter* emitter = CreateByTypeId(typeId);
    g_bFxTextureLoad = 1;
    if (emitter == nullptr) {
        return nullptr;
    }
    // A failed load discards the emitter only when the stream comes from an archive. From a disk
    // file the caller still gets the emitter, with the settings its creator gave it if the base
    // part was refused.
    if (!emitter->LoadFromStream(in, 0) && in.FromArchive()) {
        DiscardEmitter(emitter);
        return nullptr;
    }
    return emitter;
}

void FxManager::DiscardEmitter(FxEmitter* emitter) {
    if (emitter == nullptr) {
        return;
    }
    // A registered emitter is known to the manager and has to leave through it; one that was never
    // registered, such as a new glow sphere, is simply deleted.
    if (emitter->m_bRegistered) {
        RemoveEmitter(emitter);
    } else {
        delete emitter;
    }
}

FxEmitter* FxManager::CreateByType(FILE* file) {
    FxFileStream in(file);
    return CreateByType(in);
}

FxEmitter* FxManager::CreateByType(CMemFile& file) {
    FxMemStream in(file);
    return CreateByType(in);
}

FxEmitter* FxManager::loadEmitterFile(const char* path) {
    FILE* file = sysFopen(path, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    FxEmitter* emitter = CreateByType(file);
    std::fclose(file);
    if (emitter != nullptr) {
        // The companions' names are the full path plus a suffix: a.fx has a.fx._m_ for its mesh
        // and a.fx._s_ for its sound. The null archive makes them disk files, and a companion that
        // is missing changes nothing.
        emitter->LoadMeshCompanion((std::string(path) + "._m_").c_str(), nullptr);
        emitter->LoadSoundCompanion((std::string(path) + "._s_").c_str(), nullptr);
    }
    return emitter;
}

FxEmitter* FxManager::LoadEmitterFromArchive(const char* entryName, CArchiveFile* archive) {
    if (archive == nullptr) {
        // Replaced here and not further down, because the companions get the same pointer and
        // would read a null as a request for disk files.
        archive = g_pGameArchive;
    }
    CMemFile entry;
    if (archive == nullptr || !archive->LoadMemFile(entry, entryName)) {
        return nullptr;
    }
    FxEmitter* emitter = CreateByType(entry);
    if (emitter != nullptr) {
        emitter->LoadMeshCompanion((std::string(entryName) + "._m_").c_str(), archive);
        emitter->LoadSoundCompanion((std::string(entryName) + "._s_").c_str(), archive);
    }
    return emitter;
}

// Copies only the types listed; the others give null, which the caller must expect. The copy is
// made by the type's normal creator, so it also has the children and the registration that creator
// provides.
FxEmitter* FxManager::CloneByType(FxEmitter* other) {
    const int32_t typeId = other->m_iTypeId;
    switch (typeId) {
    case FxFireEmitter::kTypeId:
    case FxWaterEmitter::kTypeId:
    case FxEmitter12::kTypeId:
    case FxBloodEmitter::kTypeId:
    case FxTrailEmitter::kTypeId:
    case FxGlowSphereEmitter::kTypeId:
    case FxEmitter29::kTypeId:
        break;
    default:
        return nullptr;
    }
    const int32_t defaultTextures = m_bDefaultTextures;
    // The copy takes the other's texture, so no default is loaded for it. The old value is put
    // back afterwards because the flag belongs to the manager and affects later emitters.
    m_bDefaultTextures = 0;
    FxEmitter* copy = CreateByTypeId(typeId);
    m_bDefaultTextures = defaultTextures;
    // The copy cannot be null: each type let through above has a case in CreateByTypeId. A type
    // added to that list needs one there too. The base copy comes first, then the type's own
    // settings.
    copy->clone(other);
    copy->CopyTypeSettings(other);
    copy->setTexture(other->m_szTextureName);
    return copy;
}

void FxManager::SetDetailLevel(int level) {
    // A level outside the table is ignored and the current settings stay. The upper bound follows
    // the table's size, so a new row needs no change here.
    if (level < 0 || level >= static_cast<int>(std::size(kDetailLevels))) {
        return;
    }
    const DetailLevel& detail = kDetailLevels[level];
    g_iFxSortInterval = detail.sortInterval;
    g_bFxHalfRate = detail.halfRate;
    g_bFxWind = detail.wind;
    g_bFxSorting = detail.sorting;
}

void FxManager::SetActiveEmittersEnabled(int enabled) {
    // The next node is read after SetEnabled returns, so that call must not take the node out of
    // the list.
    for (auto* node = m_ActiveEmitters.Head(); node != nullptr; node = node->next) {
        node->value->SetEnabled(enabled);
    }
}
