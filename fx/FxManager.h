#pragma once
// The particle-effect manager, one global object (g_FxManager): the frame updates it with the frame
// factor and renders it after the world; emitters register with it and it releases, removes and
// deletes them.

#include "fx/FxParticleSystem.h"

#include <cstddef>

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
