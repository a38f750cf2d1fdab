// The FX file side of FxEmitter: the 280-byte base part, loading and saving over disk files and
// archive entries, the sound companion, the catalogue line and the copy of another emitter.

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/LittleEndian.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "fx/FxEmitter.h"
#include "fx/FxManager.h"
#include "fx/FxMesh.h"
#include "fx/FxStream.h"
#include "platform/sys/SysPath.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"

#include <bit>
#include <cstring>
#include <string>

namespace {

// Walks the base part's fields in file order, reading them from or writing them into 280 bytes.
class BasePartCursor {
public:
    BasePartCursor(uint8_t* bytes, bool writing) : m_pBytes(bytes), m_bWriting(writing) {}

    // Goes through the unsigned bits so that Word can do the transfer. When writing, the field
    // gets its own value back and is unchanged.
    void Int(int32_t& value) {
        uint32_t bits = static_cast<uint32_t>(value);
        Word(bits);
        value = static_cast<int32_t>(bits);
    }
    void Float(float& value) {
        uint32_t bits = std::bit_cast<uint32_t>(value);
        Word(bits);
        value = std::bit_cast<float>(bits);
    }
    void Vector(D3DXVECTOR3& value) {
        Float(value.x);
        Float(value.y);
        Float(value.z);
    }
    // The 4-byte fields all pass through here, which keeps the file little-endian and moves the
    // offset by 4 in both directions.
    void Word(uint32_t& value) {
        if (m_bWriting) {
            writeLeU32(m_pBytes + m_iOffset, value);
        } else {
            value = readLeU32(m_pBytes + m_iOffset);
        }
        m_iOffset += 4;
    }
    // A 40-byte name; read names always end in a terminator.
    void Name(char (&name)[FX_NAME_SIZE]) {
        if (m_bWriting) {
            std::memcpy(m_pBytes + m_iOffset, name, FX_NAME_SIZE);
        } else {
            std::memcpy(name, m_pBytes + m_iOffset, FX_NAME_SIZE);
            // The bytes may come from a file that fills all 40, and the name is later used as a C
            // string.
            name[FX_NAME_SIZE - 1] = 0;
        }
        m_iOffset += FX_NAME_SIZE;
    }

private:
    uint8_t* m_pBytes;
    bool m_bWriting;
    int m_iOffset = 0;
};

// The one list of fields for both reading and writing, so the two cannot drift apart. Its order is
// the file format: 50 values of 4 bytes and two names of 40 make the 280 bytes. A field added,
// removed or moved here makes existing files unreadable.
void transferBasePart(FxEmitter& e, BasePartCursor& c) {
    // Has to stay first, because LoadFromStream compares the first four bytes with the type before
    // it decodes anything.
    c.Int(e.m_iTypeId);
    c.Float(e.m_fWidthFactor);
    c.Float(e.m_fHeightFactor);
    c.Float(e.m_fParticleSize);
    c.Float(e.m_fSizeGrowth);
    c.Int(e.m_iSizeMode);
    c.Vector(e.m_vPosition);
    c.Int(e.m_bSweep);
    c.Float(e.m_fRangeMaximum);
    c.Float(e.m_fRangeMinimum);
    c.Vector(e.m_vVelocity);
    c.Vector(e.m_vVelocityDamping);
    c.Float(e.m_fVelocitySpread);
    c.Float(e.m_fSpeed);
    c.Vector(e.m_vAcceleration);
    c.Vector(e.m_vAccelerationDamping);
    c.Float(e.m_fAccelerationSpread);
    c.Float(e.m_fAccelerationMagnitude);
    c.Float(e.m_fTimeStep);
    c.Int(e.m_iParticlesPerEmission);
    c.Int(e.m_iEmissionInterval);
    c.Float(e.m_fParticleLifetime);
    c.Int(e.m_bAging);
    c.Int(e.m_iDrawShape);
    c.Int(e.m_bWorldSpaceVertices);
    c.Word(e.m_dwColor);
    c.Int(e.m_iColorMode);
    c.Int(e.m_bAlphaBlending);
    c.Int(e.m_iSourceBlend);
    c.Int(e.m_iDestinationBlend);
    c.Int(e.m_iAlphaMode);
    c.Int(e.m_bDepthWriteWhenBlending);
    c.Int(e.m_iReserved);
    c.Word(e.m_dwOrientationFlags);
    c.Int(e.m_bEnabled);
    c.Int(e.m_bSortable);
    c.Int(e.m_bMove);
    c.Int(e.m_bAccelerate);
    c.Int(e.m_bReserved2);
    c.Int(e.m_bWind);
    c.Name(e.m_szName);
    c.Name(e.m_szTextureName);
}

// Trailing line feeds, carriage returns, blanks and tabs are no part of a companion's name.
void trimLineEnd(char* line) {
    size_t length = std::strlen(line);
    // strchr would also find the terminator, but the character before the string's end is never 0.
    // The length test keeps a line of blanks from running below its start.
    while (length > 0 && std::strchr("\r\n \t", line[length - 1]) != nullptr) {
        line[--length] = 0;
    }
}

// The first line of a companion file: a disk file without archive, else the archive's entry.
bool readCompanionLine(const char* path, CArchiveFile* archive, char (&line)[1024]) {
    line[0] = 0;
    if (archive == nullptr) {
        FILE* file = sysFopen(path, "r");
        if (file == nullptr) {
            return false;
        }
        const bool read = std::fgets(line, sizeof(line), file) != nullptr;
        std::fclose(file);
        if (!read) {
            // After a failed read the buffer's contents cannot be relied on, so it is emptied, and
            // the method reports that there is no name.
            line[0] = 0;
        }
        trimLineEnd(line);
        return line[0] != 0;
    }
    CMemFile entry;
    return archive->LoadMemFile(entry, path) && fxReadCompanionLine(entry, line);
}

} // namespace

bool fxReadCompanionLine(CMemFile& file, char (&line)[1024]) {
    // Emptied first because the result of ReadLine is not looked at.
    line[0] = 0;
    file.ReadLine(line, sizeof(line));
    trimLineEnd(line);
    return line[0] != 0;
}

void FxEmitter::EncodeBasePart(uint8_t (&bytes)[FX_BASE_PART_SIZE]) {
    BasePartCursor cursor(bytes, true);
    transferBasePart(*this, cursor);
}

void FxEmitter::DecodeBasePart(const uint8_t (&bytes)[FX_BASE_PART_SIZE]) {
    uint8_t copy[FX_BASE_PART_SIZE];
    // The cursor takes a writable pointer even for reading, so it works on a copy of the constant
    // bytes.
    std::memcpy(copy, bytes, sizeof(copy));
    BasePartCursor cursor(copy, false);
    transferBasePart(*this, cursor);
}

int FxEmitter::load(FILE* file, int clearFirst) {
    FxFileStream in(file);
    return LoadFromStream(in, clearFirst);
}

int FxEmitter::LoadFromArchive(CMemFile& file, int clearFirst) {
    FxMemStream in(file);
    return LoadFromStream(in, clearFirst);
}

int FxEmitter::LoadFromStream(FxStream& in, int clearFirst) {
    // Off while the settings change. Each way out of this method sets it back to 1.
    m_bEnabled = 0;
    if (clearFirst && m_pManager != nullptr) {
        // Runs before the file is checked, so a file that is refused below has still marked the
        // emitter.
        m_pManager->MarkClear(this);
    }
    uint8_t bytes[FX_BASE_PART_SIZE] = {};
    const int typeBytes = in.Read(bytes, 4);
    // With fewer than four bytes there is no type to compare; rest then becomes 0 and the length
    // test below refuses the file.
    if (typeBytes == 4) {
        if (static_cast<int32_t>(readLeU32(bytes)) != m_iTypeId) {
            m_bEnabled = 1;
            return 0;
        }
    }
    const int rest = typeBytes == 4 ? in.Read(bytes + 4, FX_BASE_PART_SIZE - 4) : 0;
    if (typeBytes + rest < FX_BASE_PART_SIZE) {
        logDebug("FxEmitter::load: base part of type %d cut short (%d of %d bytes), file refused\n",
                 m_iTypeId, typeBytes + rest, FX_BASE_PART_SIZE);
        m_bEnabled = 1;
        return 0;
    }
    // Decoded only once all 280 bytes are there, so a refused file leaves the emitter's settings
    // as they were.
    DecodeBasePart(bytes);
    setTexture(m_szTextureName);
    // The type's own settings follow the base part directly in the stream. The result is not
    // looked at, so a return of 1 speaks for the base part only.
    LoadTypeSettings(in);
    // Overrides the enabled value that the base part has just brought in from the file.
    m_bEnabled = 1;
    return 1;
}

int FxEmitter::LoadFromPath(const char* path, int clearFirst) {
    FILE* file = sysFopen(path, "rb");
    if (file == nullptr) {
        return 0;
    }
    const int result = load(file, clearFirst);
    std::fclose(file);
    return result;
}

// A null archive stands for the game archive; 0 comes back if that is null too or the entry cannot
// be loaded.
int FxEmitter::LoadFromArchiveEntry(const char* entryName, CArchiveFile* archive, int clearFirst) {
    if (archive == nullptr) {
        archive = g_pGameArchive;
    }
    CMemFile entry;
    if (archive == nullptr || !archive->LoadMemFile(entry, entryName)) {
        return 0;
    }
    return LoadFromArchive(entry, clearFirst);
}

int FxEmitter::save(FILE* file) {
    FxFileStream out(file);
    return SaveToStream(out);
}

int FxEmitter::SaveToStream(FxStream& out) {
    uint8_t bytes[FX_BASE_PART_SIZE];
    EncodeBasePart(bytes);
    out.Write(bytes, FX_BASE_PART_SIZE);
    SaveTypeSettings(out);
    return 1;
}

int FxEmitter::SaveToPath(const char* path, int appendToCatalogue) {
    FILE* file = sysFopen(path, "wb");
    if (file == nullptr) {
        return 0;
    }
    save(file);
    std::fclose(file);
    if (!appendToCatalogue) {
        return 1;
    }
    const std::string catalogue = std::string(g_szFxFileDirectory) + "fxcatalogue.txt";
    FILE* lines = sysFopen(catalogue.c_str(), "r+");
    if (lines == nullptr) {
        // The emitter file is already written, so a missing catalogue is no failure; the mode r+
        // does not create one.
        return 1;
    }
    int highest = 0;
    int number = 0;
    char name[256];
    char saved[256];
    // Finds the highest number in use, reading until a line does not fit the pattern. Numbers 1, 2
    // and 7 make the new line number 8. The width of 255 leaves room for the terminator in each
    // buffer.
    while (std::fscanf(lines, "%i %255s %255s\n", &number, name, saved) == 3) {
        if (number > highest) {
            highest = number;
        }
    }
    // C requires a repositioning between reading and writing on a stream opened for update; this
    // one also puts the new line at the end.
    std::fseek(lines, 0, SEEK_END);
    std::fprintf(lines, "\n%i %s %s", highest + 1, m_szName, path);
    std::fclose(lines);
    return 1;
}

void FxEmitter::setSound(CSoundItem* item) {
    m_pSound = item;
    if (m_pSound != nullptr) {
        m_pSound->m_iVolumeCategory = SOUND_CATEGORY_EFFECTS;
    }
}

// The manager is asked to remove the sound only while soundAlive confirms it, and the pointer is
// forgotten in either case.
void FxEmitter::dropSound() {
    if (soundAlive()) {
        g_SoundManager.removeSound(m_pSound, true);
    }
    m_pSound = nullptr;
}

void FxEmitter::SetSoundFromArchive(const char* name) {
    dropSound();
    const std::string entry = std::string("mfx\\") + name;
    setSound(
        g_SoundManager.addSoundArchive(g_pSoundArchive, entry.c_str(), 0, FX_SOUND_FLAGS, DS3DALG_DEFAULT));
}

void FxEmitter::SetSoundFromFile(const char* name) {
    dropSound();
    const std::string path = std::string(g_szFxSoundDirectory) + name;
    setSound(g_SoundManager.addSoundFile(path.c_str(), 0, FX_SOUND_FLAGS, DS3DALG_DEFAULT));
}

void FxEmitter::SetMeshFromFile(const char* name, int fromDisk) {
    // The old mesh goes even if the new one then fails to load.
    delete m_pMesh;
    m_pMesh = new FxMesh(m_pDevice);
    if (fromDisk) {
        m_pMesh->LoadFromMeshDirectory(name);
    } else {
        m_pMesh->LoadFromArchive((std::string("FXResource\\msh\\") + name).c_str());
    }
    m_pMesh->SetTexture(m_pDevice, g_szFxImportedTextureName);
    if (m_pMesh->m_pPrimitive != nullptr) {
        m_pMesh->m_pPrimitive->useTexture(m_pMesh->m_pTexture);
    } else {
        // The mesh object stays without a primitive, a state in which DrawMesh draws nothing.
        logDebug("SetMeshFromFile : mesh(%s) loadFailed!!!\n", name);
    }
    std::strncpy(m_szMeshName, name, sizeof(m_szMeshName) - 1);
    // strncpy writes no terminator when the name fills the space it is given.
    m_szMeshName[sizeof(m_szMeshName) - 1] = 0;
}

void FxEmitter::LoadMeshCompanion(const char* path, CArchiveFile* archive) {
    char line[1024];
    if (readCompanionLine(path, archive, line)) {
        SetMeshFromFile(line);
    }
}

void FxEmitter::LoadSoundCompanion(const char* path, CArchiveFile* archive) {
    char line[1024];
    if (readCompanionLine(path, archive, line)) {
        // The sound is taken from the sound archive even when the companion itself was a disk
        // file.
        SetSoundFromArchive(line);
    }
}

// Copies the base settings by encoding the other emitter and decoding the bytes here, so a field
// added to the base part is copied as well. Fields outside the file format need a line of their
// own below. CopyTypeSettings is not called here; CloneByType does that afterwards.
void FxEmitter::clone(FxEmitter* other) {
    uint8_t bytes[FX_BASE_PART_SIZE];
    other->EncodeBasePart(bytes);
    DecodeBasePart(bytes);
    m_vPreviousPosition = other->m_vPreviousPosition;
    m_vAxisA = other->m_vAxisA;
    m_vAxisB = other->m_vAxisB;
    m_vAxisC = other->m_vAxisC;
    // The pointer is copied, not the points, so both emitters use the same list.
    m_pPointList = other->m_pPointList;
    m_bDrawMesh = other->m_bDrawMesh;
    m_fGroundHeight = other->m_fGroundHeight;
    m_bGroundTest = other->m_bGroundTest;
    std::memcpy(m_afVelocityAngles, other->m_afVelocityAngles, sizeof(m_afVelocityAngles));
    std::memcpy(m_afAccelerationAngles, other->m_afAccelerationAngles, sizeof(m_afAccelerationAngles));
    m_bForcePointsOn = other->m_bForcePointsOn;
    m_fTimedRelease = other->m_fTimedRelease;
    m_iTimedReleaseStart = other->m_iTimedReleaseStart;
    m_dwLastTickTime = other->m_dwLastTickTime;
    m_matEmission = other->m_matEmission;
    m_bSelfOwned = other->m_bSelfOwned;
    m_bPinColumn = other->m_bPinColumn;
    m_bPinPosition = other->m_bPinPosition;
    m_iMeshFrame = other->m_iMeshFrame;
    // The copy gets a mesh object of its own, as each emitter deletes its own. When the other has
    // none, a mesh already held here stays.
    if (other->m_pMesh != nullptr) {
        delete m_pMesh;
        m_pMesh = new FxMesh(m_pDevice);
        m_pMesh->CopyFrom(*other->m_pMesh, m_pDevice);
        std::memcpy(m_szMeshName, other->m_szMeshName, sizeof(m_szMeshName));
    }
    m_iLiveParticles = 0;
    // The texture reference this emitter held goes back before the other's is taken.
    releaseTexture();
    m_fAge = 0.0f;
    m_pLastParticle = nullptr;
    char name[FX_NAME_SIZE];
    // Of the name's 40 bytes, 32 go to the old name, 7 to the suffix and 1 to the terminator, so
    // the suffix is never cut off.
    std::snprintf(name, sizeof(name), "%.*s_CLONE_", FX_NAME_SIZE - 8, other->m_szName);
    fxCopyName(m_szName, name);
    fxCopyName(m_szTextureName, other->m_szTextureName);
    setTexture(m_szTextureName);
}
