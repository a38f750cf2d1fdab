#pragma once
// The particle-effect manager, one global object (g_FxManager): the frame updates it with the frame
// factor and renders it after the world; emitters register with it and it releases, removes and
// deletes them.

#include "fx/FxParticleSystem.h"

#include <cstddef>
#include <cstdio>

class CArchiveFile;
class CMemFile;
class FxBloodEmitter;
class FxBoidEmitter;
class FxDropEmitter;
class FxEmitter12;
class FxEmitter15;
class FxEmitter17;
class FxEmitter18;
class FxEmitter19;
class FxEmitter23;
class FxEmitter25;
class FxEmitter29;
class FxFireEmitter;
class FxFlareEmitter;
class FxGlowSphereEmitter;
class FxMeshEmitter;
class FxShockwaveEmitter;
class FxSnowEmitter;
class FxTrailEmitter;
class FxStream;
class FxWaterEmitter;

// Resource directories built by FxManager::SetResourcePaths; "####" until then.
constexpr size_t FX_PATH_SIZE = 256;
extern char g_szFxMeshDirectory[FX_PATH_SIZE];
extern char g_szFxTextureDirectory[FX_PATH_SIZE];
extern char g_szFxSoundDirectory[FX_PATH_SIZE];
extern char g_szFxFileDirectory[FX_PATH_SIZE];
extern char g_szFxFileDirectory2[FX_PATH_SIZE];

// The running number that registration appends to emitter names.
extern int32_t g_iFxEmitterNumber;

class FxManager : public FxParticleSystem {
public:
    FxManager() = default;
    ~FxManager() override;

    // Device, view matrix, world matrix (null = identity), eye and look-at, all read at every render;
    // builds the resource directories from the game directory.
    void SetResourcePaths(IDirect3DDevice8** device, const D3DXMATRIX* view, const D3DXMATRIX* world,
                          const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt);

    // The same pointers; the directories become relative ones (tools, not the game).
    void SetRelativeResourcePaths(IDirect3DDevice8** device, const D3DXMATRIX* view, const D3DXMATRIX* world,
                                  const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt);

    // The factories: a new emitter of the type with the manager's device and eye and the type's default
    // texture, registered (in the inactive list).
    FxFireEmitter* CreateFireEmitter();
    // The same, with its velocity, position and the fire's and the smoke's blend kinds.
    FxFireEmitter* CreateFireEmitter(const D3DXVECTOR3& velocity, const D3DXVECTOR3& position,
                                     int fireBlendKind, int smokeBlendKind);
    FxFlareEmitter* CreateFlareEmitter();
    FxWaterEmitter* CreateWaterEmitter();
    FxDropEmitter* CreateDropEmitter();
    FxSnowEmitter* CreateSnowEmitter();
    // Registered first, then the wave's mesh "shochwave_pion_1.ase" from the mesh directory.
    FxShockwaveEmitter* CreateShockwaveEmitter();
    FxEmitter12* CreateEmitter12();
    FxEmitter15* CreateEmitter15();
    // With its ring and spark children, made and registered before it.
    FxEmitter17* CreateEmitter17();
    FxEmitter18* CreateEmitter18();
    // A ring of 50 x 7 vertices over a full turn.
    FxEmitter19* CreateEmitter19();
    // A sector of 10 x 5 vertices over the arc (radians).
    FxEmitter19* CreateEmitter20(float arc);
    FxTrailEmitter* CreateTrailEmitter();
    // With the spurt mode and colour, and a registered drip child.
    FxBloodEmitter* CreateBloodEmitter(int spurtMode, D3DCOLOR colour);
    FxMeshEmitter* CreateMeshEmitter();
    FxEmitter23* CreateEmitter23();
    FxEmitter25* CreateEmitter25();
    // Only constructed: no device, eye or texture, not registered (their Start registers them).
    FxGlowSphereEmitter* CreateGlowSphereEmitter();
    FxEmitter29* CreateEmitter29();
    // A boid emitter with the particle emitter (or none) that shows its boids.
    FxBoidEmitter* CreateBoidEmitter(FxEmitter* particleEmitter);
    // The factories' first step: device and eye, and the default texture when the factories load
    // them and a name is given.
    void PrepareEmitter(FxEmitter* emitter, const char* defaultTexture);
    // The emitter of the type id an FX file begins with, read from the file; null for an unknown type,
    // and for an archive entry whose base part is refused.
    FxEmitter* CreateByType(FILE* file);
    FxEmitter* CreateByType(CMemFile& file);
    FxEmitter* CreateByType(FxStream& in);
    // With the sound companion (path + "._s_").
    FxEmitter* loadEmitterFile(const char* path);
    // From the archive (null: the game archive), with the sound companion entry.
    FxEmitter* LoadEmitterFromArchive(const char* entryName, CArchiveFile* archive);
    // A new emitter with the settings of another (fire, water, lightning, blood, trail, glow sphere and
    // ring pair); null for other types.
    FxEmitter* CloneByType(FxEmitter* other);
    // An emitter nobody keeps: removed when registered, else deleted.
    void DiscardEmitter(FxEmitter* emitter);
    // Detail levels 0 to 4 (sort interval, half rate, wind, sorting); other levels change nothing.
    void SetDetailLevel(int level);
    void SetActiveEmittersEnabled(int enabled);

    // One update with the frame factor (30 / frames per second).
    void Update(double frameFactor);
    // One drawing of every particle; 0 without a device.
    int Render();

    // Numbers the emitter's name and registers it.
    void RegisterEmitter(FxEmitter* emitter);
    // Mode 1 lets the particles run out, mode 0 hides them; the next updates remove the emitter.
    int ReleaseEmitter(FxEmitter* emitter, int mode);
    // Takes the emitter and its particles out at once; deletes it when it owns itself.
    int RemoveEmitter(FxEmitter* emitter);
    int SetWindMode(int mode);

    // Shut-down: deletes every particle and every emitter left, children handed back by their parents
    // included, until both emitter lists are empty.
    void ReleaseAllEmitters();

    // The factories load their type's default texture.
    int32_t m_bDefaultTextures = 1;
    int32_t m_bBusy = 0;

private:
    void StorePointers(IDirect3DDevice8** device, const D3DXMATRIX* view, const D3DXMATRIX* world,
                       const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt);
    FxEmitter* CreateByTypeId(int32_t typeId);
    template <class T> T* Made(T* emitter, const char* defaultTexture);

    void UpdateEmitters();
    void UpdateEmitter(FxEmitter* emitter, int64_t now);
    void BlowGusts();
    // Removal proper: particles, list, registration, OnRemoved, deletion of self-owned emitters.
    void FinishEmitter(FxEmitter* emitter);
    bool FinishDying(bool selfOwnedOnly);
    void SetRenderStates(IDirect3DDevice8* device);
    void PrepareEmitters(float yaw, float pitch);
    void DrawParticles(FxList<FxParticle>& list);

    int32_t m_iGustCounter = 0;
};

extern FxManager g_FxManager;
