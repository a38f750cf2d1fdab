#pragma once
// One particle of any emitter type. The types keep their own per-particle data in the type words, the
// type byte and the user data. A particle lives in one of the manager's two particle lists.

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>

class FxEmitter;
class FxMesh;
struct FxParticle;

// Called after every particle step (the flare's flicker, the jitter).
using FxParticleHook = void (*)(FxParticle* particle);
// Frees owned user data.
using FxUserDataDeleter = void (*)(void* data);

struct FxParticle {
    FxParticle();
    ~FxParticle();
    FxParticle(const FxParticle&) = delete;
    FxParticle& operator=(const FxParticle&) = delete;

    // The data becomes the particle's own and is deleted with it.
    template <class T> void SetOwnedUserData(T* data) {
        FreeUserData();
        m_pUserData = data;
        m_bOwnsUserData = 1;
        m_pfnDeleteUserData = [](void* owned) { delete static_cast<T*>(owned); };
    }
    void FreeUserData();

    int32_t m_iTypeId = 0;
    // Optional, owned: deleted with the particle.
    FxMesh* m_pMesh = nullptr;
    D3DXVECTOR3 m_vRotation{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vRotationSpeed{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vRotationAcceleration{0.0f, 0.0f, 0.0f};
    D3DCOLOR m_dwColor = 0;
    D3DXVECTOR3 m_vPosition{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vVelocity{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vAcceleration{0.0f, 0.0f, 0.0f};
    float m_fSize = 0.0f;
    float m_afTypeWords[3] = {0.0f, 0.0f, 0.0f};
    float m_fLife = 0.0f;
    float m_fLifetime = 0.0f;
    float m_fInverseLifetime = 0.0f;
    float m_fGroundHeight = 0.0f;
    FxEmitter* m_pEmitter = nullptr;
    float m_fDepthKey = 0.0f;
    void* m_pUserData = nullptr;
    int32_t m_bOwnsUserData = 0;
    FxParticleHook m_pfnStepHook = nullptr;
    // A slot elsewhere that holds this particle; cleared when the particle dies.
    FxParticle** m_ppBackReference = nullptr;
    int32_t m_bKill = 0;
    int32_t m_bMortal = 1;
    D3DXMATRIX m_matTransform;
    int32_t m_bKeepMatrix = 0;
    int32_t m_bStickToEmitter = 0;
    int32_t m_bAlive = 1;
    uint8_t m_byTypeByte = 0;

private:
    FxUserDataDeleter m_pfnDeleteUserData = nullptr;
};
