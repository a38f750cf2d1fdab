#pragma once
// The base of every particle emitter: the settings all types share, the per-tick emission, the
// emitter's bookkeeping with the particle manager, the drawing of one particle, and the base part of
// an FX file (".pep"). The types derive from it, override its virtual operations and add a type part
// to the file.

#include "engine/PtrList.h"
#include "fx/FxParticle.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/dsound/DSound.h"

#include <cstdint>
#include <cstdio>

class CArchiveFile;
class CMemFile;
class CSoundItem;
class FxManager;
class FxMesh;
class FxStream;

// The sound buffers of effect sounds: 3D, volume, position notification, static.
constexpr DWORD FX_SOUND_FLAGS =
    DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D | DSBCAPS_STATIC;

// Bytes of an FX file's base part.
constexpr int FX_BASE_PART_SIZE = 280;
constexpr int FX_NAME_SIZE = 40;
// The most live particles one emitter holds, whatever its own limit says.
constexpr int32_t kFxMaxLiveParticles = 20000;

// Draw shapes of the common particle drawing.
constexpr int32_t FX_SHAPE_SQUARE = 1;
constexpr int32_t FX_SHAPE_STANDING_QUAD = 2;
constexpr int32_t FX_SHAPE_POINT = 3;
constexpr int32_t FX_SHAPE_TYPE = 4;

// Orientation flags of the drawn quads.
constexpr DWORD FX_ORIENT_FACE_CAMERA = 0x1;
constexpr DWORD FX_ORIENT_EYE_AND_VELOCITY = 0x2;
constexpr DWORD FX_ORIENT_VELOCITY = 0x4;
constexpr DWORD FX_ORIENT_LYING = 0x8;
constexpr DWORD FX_ORIENT_ROLL_Z = 0x100;
constexpr DWORD FX_ORIENT_ROLL_Y = 0x200;
constexpr DWORD FX_ORIENT_ROLL_X = 0x400;

// A point that pulls the particles of its emitter.
struct FxForcePoint {
    float strength = 1.0f;
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
};

class FxEmitter {
public:
    explicit FxEmitter(FxManager* manager);
    virtual ~FxEmitter();
    FxEmitter(const FxEmitter&) = delete;
    FxEmitter& operator=(const FxEmitter&) = delete;

    virtual void setTexture(const char* name);
    // The type's own drawing of one particle, for draw shape 4.
    virtual void DrawExtra(IDirect3DDevice8* device, FxParticle* particle, float size, float width,
                           float height, D3DCOLOR colour);
    // Makes one particle and hands it to AddParticle.
    virtual void EmitParticle();
    // Registers when needed and starts emitting; the start time, or 0 when the emitter could not register.
    virtual int Start();
    virtual void Restart();
    virtual void stop();
    virtual void OnParticleDied(FxParticle* particle);
    // Nonzero keeps the particle alive.
    virtual int OnParticleBelowGround(FxParticle* particle);
    virtual int OnParticleExpired(FxParticle* particle);
    virtual int OnRemoved();
    // Draws one particle; 0 without particle or device.
    virtual int drawParticles(FxParticle* particle);
    virtual void Tick();
    virtual void ResetTransform();
    virtual void PrepareDraw();
    virtual void CopyTypeSettings(FxEmitter* other);
    // The type part of an FX file; 1 when read or written.
    virtual int LoadTypeSettings(FxStream& in);
    virtual int SaveTypeSettings(FxStream& out);
    virtual void setPosition(float x, float y, float z);
    virtual void Action(int value);
    // Draws the emitter's particles from the bound vertex stream.
    virtual void render();
    virtual void SetMeshFrame(int frame);
    // The manager deletes the particle without its death: the emitter gives up what the particle holds
    // and counts it gone, and nothing is drawn, played or spawned.
    virtual void OnParticleCleared(FxParticle* particle);
    // Registers the child emitters the type made. Its factory registers them, but a compound effect
    // loads its emitters while registration is off and registers them, children included, at its start.
    virtual void RegisterChildren();

    void SetEnabled(int enabled) { m_bEnabled = enabled; }
    int IsEnabled() const { return m_bEnabled; }
    // Files the particle with the manager; the particle, or null when it was refused and deleted.
    FxParticle* AddParticle(FxParticle* particle);
    // The live particles the emitter may still add, under its own limit and kFxMaxLiveParticles.
    int32_t ParticleRoom() const;
    // The particles one emission asks for: the particles per emission, at most kFxMaxLiveParticles, so
    // that a huge count from a file or a script cannot make a tick spin.
    int32_t EmissionCount() const;
    // True while an emission that has made `emitted` particles makes another: fewer than its count (read
    // again after every particle) and room left.
    bool EmitsAnother(int emitted) const { return emitted < EmissionCount() && ParticleRoom() > 0; }
    // A parent's puff on its child: count particles at once, within the same bounds as an emission.
    void EmitBurst(int32_t count);
    void GetSpawnPoint(D3DXVECTOR3* out);
    void SetOrientation(const D3DXVECTOR3& primary, const D3DXVECTOR3& second);
    void SetVelocity(const D3DXVECTOR3& velocity);
    void SetDirection(const D3DXVECTOR3& direction);
    void SetDirectionAngles(float azimuth, float elevation);
    void SetSpeed(float speed);
    void UpdateDirection(int toAngles);
    int AddForcePoint(float x, float y, float z, float strength);
    // The fire's points; the list stays its owner's.
    void SetPointList(PtrList<D3DXVECTOR3>* points) { m_pPointList = points; }
    int GetPointOnPath(D3DXVECTOR3* out);
    void RotateByDirection(D3DXVECTOR3* vector);
    void ReleaseAfter(float milliseconds, int releaseMode);

    int load(FILE* file, int clearFirst);
    int LoadFromArchive(CMemFile& file, int clearFirst);
    int LoadFromStream(FxStream& in, int clearFirst);
    int LoadFromPath(const char* path, int clearFirst);
    int LoadFromArchiveEntry(const char* entryName, CArchiveFile* archive, int clearFirst);
    int save(FILE* file);
    int SaveToStream(FxStream& out);
    int SaveToPath(const char* path, int appendToCatalogue);

    // The effect mesh: the game archive's "FXResource\msh\" + name, or the mesh directory's file of the
    // name (fromDisk); a mesh that does not load is logged and the emitter works without it.
    void SetMeshFromFile(const char* name, int fromDisk = 0);
    // The mesh named on the first line of a companion file (disk without archive, else its entry).
    void LoadMeshCompanion(const char* path, CArchiveFile* archive);
    // The effect mesh at the emitter, turned by the emitter's last move (the manager's render pass).
    void DrawMesh();
    void SetSoundFromFile(const char* name);
    void SetSoundFromArchive(const char* name);
    void LoadSoundCompanion(const char* path, CArchiveFile* archive);

    void clone(FxEmitter* other);

    // The base part as stored in an FX file.
    void EncodeBasePart(uint8_t (&bytes)[FX_BASE_PART_SIZE]);
    void DecodeBasePart(const uint8_t (&bytes)[FX_BASE_PART_SIZE]);

    int32_t m_iTypeId = 0;
    float m_fWidthFactor = 1.0f;
    float m_fHeightFactor = 1.0f;
    float m_fParticleSize = 5.0f;
    float m_fSizeGrowth = 0.0f;
    int32_t m_iSizeMode = 0;
    D3DXVECTOR3 m_vPosition{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vPreviousPosition{0.0f, 0.0f, 0.0f};
    int32_t m_bSweep = 0;
    float m_fRangeMaximum = 20.0f;
    float m_fRangeMinimum = 1.0f;
    // The emission frame: primary axis A, axis B, C = A x B.
    D3DXVECTOR3 m_vAxisA{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vAxisB{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vAxisC{0.0f, 0.0f, 0.0f};
    PtrList<D3DXVECTOR3>* m_pPointList = nullptr;
    char m_szMeshName[256] = "<none>";
    FxMesh* m_pMesh = nullptr;
    int32_t m_bDrawMesh = 1;
    float m_fGroundHeight = 0.0f;
    int32_t m_bGroundTest = 1;
    D3DXVECTOR3 m_vVelocity{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vVelocityDamping{1.0f, 1.0f, 1.0f};
    float m_fVelocitySpread = 0.0f;
    float m_fSpeed = 0.0f;
    float m_afVelocityAngles[2] = {0.0f, 0.0f};
    D3DXVECTOR3 m_vAcceleration{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vAccelerationDamping{1.0f, 1.0f, 1.0f};
    float m_fAccelerationSpread = 0.0f;
    float m_fAccelerationMagnitude = 0.0f;
    float m_afAccelerationAngles[2] = {0.0f, 0.0f};
    PtrList<FxForcePoint> m_ForcePoints;
    int32_t m_bForcePointsOn = 0;
    float m_fTimeStep = 0.1f;
    int32_t m_iParticlesPerEmission = 2;
    int32_t m_bEmitting = 1;
    int32_t m_iEmissionInterval = 1;
    float m_fParticleLifetime = 5.0f;
    // Milliseconds of the frame timer after which the manager releases the emitter (0 = off).
    float m_fTimedRelease = 0.0f;
    int64_t m_iTimedReleaseStart = 0;
    int32_t m_bAging = 1;
    DWORD m_dwLastTickTime = 0;
    int32_t m_iLiveParticles = 0;
    int32_t m_iEmissionCounter = 0;
    int32_t m_iDrawShape = FX_SHAPE_SQUARE;
    int32_t m_bWorldSpaceVertices = 0;
    D3DCOLOR m_dwColor = 0xFFFFFFFF;
    int32_t m_iColorMode = 0;
    int32_t m_bAlphaBlending = 1;
    int32_t m_iSourceBlend = 3;
    int32_t m_iDestinationBlend = 4;
    int32_t m_iAlphaMode = 0;
    int32_t m_bDepthWriteWhenBlending = 1;
    int32_t m_iReserved = 1;
    IDirect3DTexture8* m_pTexture = nullptr;
    DWORD m_dwOrientationFlags = FX_ORIENT_FACE_CAMERA;
    D3DXMATRIX m_matFacing;
    int32_t m_bEnabled = 1;
    int32_t m_bRegistered = 0;
    int32_t m_bOwnRender = 0;
    int32_t m_bDeferredRegistration = 0;
    int32_t m_bDying = 0;
    int32_t m_bReleaseWhenEmpty = 1;
    int32_t m_bSortable = 1;
    int32_t m_bSelfOwned = 1;
    int32_t m_bPinColumn = 0;
    int32_t m_bMove = 1;
    int32_t m_bAccelerate = 1;
    int32_t m_bReserved2 = 1;
    int32_t m_bWind = 1;
    int32_t m_bPinPosition = 0;
    int32_t m_bStarted = 0;
    int32_t m_bStopPending = 0;
    char m_szName[FX_NAME_SIZE] = {};
    char m_szTextureName[FX_NAME_SIZE] = "bielizna.tga";
    CSoundItem* m_pSound = nullptr;
    int32_t m_bSoundLooped = 0;
    DWORD m_dwStartTime = 0;
    int32_t m_iTickCounter = 0;
    float m_fAge = 0.0f;
    FxManager* m_pManager;
    const D3DXVECTOR3* m_pEye = nullptr;
    IDirect3DDevice8* m_pDevice = nullptr;
    FxParticle* m_pLastParticle = nullptr;
    D3DXMATRIX m_matEmission;
    D3DXVECTOR3 m_vTargetPoint{0.0f, 0.0f, 0.0f};
    int32_t m_iMeshFrame = -1;
    FxParticleHook m_pfnParticleInit = nullptr;
    // At most this many live particles (0: no cap); not stored in FX files. The rain has 200.
    int32_t m_iParticleLimit = 0;

protected:
    // Registers a child (when there is one) and its own children, keeping the ground height its file or
    // its parent gave it.
    void RegisterChild(FxEmitter* child);
    // True while the sound manager still holds the emitter's sound item.
    bool soundAlive() const;
    // Blend states, depth write and texture of the emitter's drawing.
    void applyBlendStates(IDirect3DDevice8* device);

private:
    void releaseTexture();
    void playSound();
    void dropSound();
    void setSound(CSoundItem* item);
};

// The name a companion file gives: its first line without line end and trailing blanks; false when
// that is empty.
bool fxReadCompanionLine(CMemFile& file, char (&line)[1024]);

// Copies a name into a 40-byte name field, cut so that a terminator always fits.
void fxCopyName(char (&destination)[FX_NAME_SIZE], const char* source);
