#pragma once
// The particle system under the particle-effect manager: the two particle lists (one drawn depth-
// sorted), the active and inactive emitter lists, the wind, the camera pointers, and the particle step
// that ages, moves and ends the particles once per update.

#include "fx/FxList.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>
#include <utility>
#include <vector>

class FxEmitter;
struct FxParticle;

class FxParticleSystem {
public:
    FxParticleSystem();
    virtual ~FxParticleSystem() = default;
    FxParticleSystem(const FxParticleSystem&) = delete;
    FxParticleSystem& operator=(const FxParticleSystem&) = delete;

    // Puts a new emitter into the inactive list, with the manager's device, eye and mesh frame.
    void AddEmitter(FxEmitter* emitter);
    // The next update (or ClearParticles) deletes this emitter's particles; null: every particle.
    void MarkClear(FxEmitter* emitter);
    void ClearParticles();
    void SetWindStrength(float strength);
    void SetWind(float x, float y, float z);
    // Gives every registered emitter the device the pointer points to and reloads its texture.
    void SetDevice(IDirect3DDevice8** device);
    void AdvanceMeshFrame();
    // Takes the emitter out of one list and appends it to the other; nothing when it is not in `from`.
    void MoveEmitter(FxEmitter* emitter, FxList<FxEmitter>& from, FxList<FxEmitter>& to);
    // The current device, or null.
    IDirect3DDevice8* Device() const { return m_ppDevice ? *m_ppDevice : nullptr; }

    int32_t m_bClearPending = 0;
    // Registered emitters take it at registration.
    int32_t m_iMeshFrame = -1;
    // While set, the update does nothing but a pending clear.
    int32_t m_bPaused = 0;
    IDirect3DDevice8** m_ppDevice = nullptr;
    FxList<FxParticle> m_UnsortedParticles;
    // Drawn back to front.
    FxList<FxParticle> m_SortedParticles;
    // Ticked every update.
    FxList<FxEmitter> m_ActiveEmitters;
    // Registered, not ticked.
    FxList<FxEmitter> m_InactiveEmitters;
    FxEmitter* m_pClearTarget = nullptr;
    // Counts after the last update (statistics).
    int32_t m_iUnsortedCount = 0;
    int32_t m_iSortedCount = 0;
    D3DXVECTOR3 m_vWind{0.0f, 0.0f, 0.0f};
    // 0 none, 1 steady, 2 gusts, -1 any other value asked for.
    int32_t m_iWindMode = 0;
    float m_fWindStrength = 1.0f;
    float m_fWindHalfStrength = 0.5f;
    // Camera pointers given by FxManager::SetResourcePaths; a null world matrix means identity.
    const D3DXMATRIX* m_pViewMatrix = nullptr;
    const D3DXMATRIX* m_pWorldMatrix = nullptr;
    const D3DXVECTOR3* m_pEye = nullptr;
    const D3DXVECTOR3* m_pLookAt = nullptr;
    // Look-at minus eye of the last render.
    D3DXVECTOR3 m_vViewDirection{0.0f, 1.0f, 0.0f};
    // While 0, the update does nothing but a pending clear.
    int32_t m_bActive = 1;
    DWORD m_dwLastUpdateTime = 0;
    // Renders since start, for the sort interval.
    int32_t m_iSortCounter = 0;

protected:
    // Ages, moves and pushes every particle of the list, then ends those whose time has come.
    void StepParticles(FxList<FxParticle>& list, float frameFactor);
    // Deletes every particle of the emitter (null: of every emitter) from both lists through
    // FxEmitter::OnParticleCleared.
    void DeleteParticlesOf(FxEmitter* emitter);
    // Orders the sorted list by ascending depth key, equal keys keeping their order.
    void SortParticles();
    // Takes the particle out of its list and deletes it.
    void DestroyParticle(FxList<FxParticle>& list, typename FxList<FxParticle>::Node* node);

private:
    void MoveParticle(FxParticle* particle, FxEmitter* emitter, float frameFactor);
    void EndParticle(FxList<FxParticle>& list, typename FxList<FxParticle>::Node* node);
    void DeleteParticlesIn(FxList<FxParticle>& list, FxEmitter* emitter);

    // The sort's scratch: (depth key, particle) pairs, kept between renders.
    std::vector<std::pair<float, FxParticle*>> m_SortScratch;
};
