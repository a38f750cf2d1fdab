#pragma once
// Shoot: a projectile on its way, keyed by shot id in the world logic's shot map. It flies a ballistic
// path from the shooter's hand, meets the terrain where the collision grid's sweep says, may bounce and
// may be steered, and runs its hit step at each impact and its end step when no hits are left; those
// steps run with the shot as their subject. The player logic steps every shot each frame and deletes
// the finished ones.

#include "engine/SortedMap.h"
#include "fx/FxGameHooks.h"
#include "logic/ActionSubject.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>

class ActionStep;
class Model;
class WorldLogic;

class Shoot : public ActionSubject {
public:
    // All zero: the shot map's sentinel.
    Shoot();
    // Leaves the shooter's hand (1.2 above its position) along its heading at speed, with the vertical
    // acceleration -6 x gravity, for the life time, after the delay in seconds; the sweep traces it.
    Shoot(Model* owner, float speed, float gravity, double lifeTime, double delay);
    ~Shoot() override;
    Shoot(const Shoot&) = delete;
    Shoot& operator=(const Shoot&) = delete;

    Shoot* AsShoot() override { return this; }

    // Moves the shot by dt seconds; 1 when it is finished and is to be removed. A delayed shot waits
    // until its start time and then leaves from the centre of the shooter's first collision body.
    int Step(float dt);
    // One impact: runs the hit step and bounces off a recorded surface; true when this was the last hit.
    bool Impact();
    // Traces the path through the world's collision grid (nothing without one).
    void Sweep();
    void LeaveFromShooter();
    // The shot as the effects read it: id, position, owner, the start and the current position as its
    // two path points, launched.
    FxProjectileView View() const;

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
    uint8_t m_uFlags = 0; // bit 0: keep the last move
    uint8_t m_bLaunched = 0;
    D3DXVECTOR3 m_vContactPoint{0.0f, 0.0f, 0.0f};
    ActionStep* m_pHitStep = nullptr;
    ActionStep* m_pEndStep = nullptr;
    ActionStep* m_pThirdStep = nullptr;
    int32_t m_iHitsLeft = 0;
    float m_fScale = 0.0f;
    int32_t m_iSecondFlag = 0;
    const void* m_pContactSurface = nullptr;
    D3DXVECTOR3 m_vAcceleration{0.0f, 0.0f, 0.0f};
    int32_t m_iKindValue = 0;
    int32_t m_iTarget = 0;
    int32_t m_iStepId = 0;
};

using ShootMap = SortedMap<Shoot, IntKey<Shoot, &Shoot::m_iId>>;
