#pragma once
// Shoot: a projectile on its way, keyed by shot id in the world logic's shot map. Projectile steps run
// with the shot as their subject.

#include "engine/SortedMap.h"
#include "logic/ActionSubject.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>

class ActionStep;
class Model;
class WorldLogic;

class Shoot : public ActionSubject {
public:
    Shoot* AsShoot() override { return this; }

    int32_t m_iId = 0;
    WorldLogic* m_pWorld = nullptr;
    D3DXVECTOR3 m_vLastMove{0.0f, 0.0f, 0.0f};
    float m_fInverseMove = 0.0f;
    D3DXVECTOR3 m_vPos{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vPrevPos{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vStartPos{0.0f, 0.0f, 0.0f};
    float m_fGravityFactor = 0.0f;
    int32_t m_iOwnerValue = 0;
    Model* m_pOwner = nullptr;
    double m_dLifeTime = 0.0;
    double m_dStartTime = 0.0;
    D3DXVECTOR3 m_vVelocity{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vContactNormal{0.0f, 0.0f, 0.0f};
    uint8_t m_uFlags = 1; // bit 0: keep the last move
    uint8_t m_bLaunched = 0;
    D3DXVECTOR3 m_vContactPoint{0.0f, 0.0f, 0.0f};
    ActionStep* m_pHitStep = nullptr;
    ActionStep* m_pEndStep = nullptr;
    ActionStep* m_pThirdStep = nullptr;
    int32_t m_iHitsLeft = 1;
    float m_fScale = 1.0f;
    int32_t m_iSecondFlag = 1;
    const void* m_pContactSurface = nullptr;
    D3DXVECTOR3 m_vAcceleration{0.0f, 0.0f, 0.0f};
    int32_t m_iKindValue = 0;
    int32_t m_iTarget = 0;
    int32_t m_iStepId = 0;
};

using ShootMap = SortedMap<Shoot, IntKey<Shoot, &Shoot::m_iId>>;
