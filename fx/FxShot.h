#pragma once
// An effect shot: one emitter loaded from a preset's FX file, run for a limited time at a creature, a
// creature's marker point, a projectile or a fixed point, emitting at a rate; or, in state 1, firing a
// bolt along a projectile's path once it is under way.

#include "fx/FxGameHooks.h"

#include <cstdint>
#include <string>

class FxEmitter;
class FxManager;

// One line of "fxpresets.txt": the preset id and its FX file's path.
struct FxPreset {
    int32_t id = 0;
    std::string path;
};

class FxShot {
public:
    // Shots of preset 121 fire their bolt anew at every update while the projectile is under way.
    static constexpr int32_t kRepeatingBoltPreset = 121;

    // The preset's emitter loaded, 5 s, 10 emissions a second, at the origin.
    FxShot(const FxPreset& preset, FxManager& manager);
    ~FxShot() = default;
    FxShot(const FxShot&) = delete;
    FxShot& operator=(const FxShot&) = delete;

    // On a creature: no rate of its own; the emitter starts at the creature (mode 1: at its first
    // marker point).
    static FxShot* OnModel(const FxPreset& preset, int32_t modelId, int32_t mode, FxManager& manager);
    // On a projectile: no rate of its own.
    static FxShot* OnShoot(int32_t projectileId, const FxPreset& preset, FxManager& manager);

    // Advances the shot by dt seconds; 1 when it has finished.
    int Update(float dt);
    // The emitter stops and goes once its particles are gone; the shot keeps none.
    void LetGo(FxManager& manager);

    int32_t m_iId = 0;
    FxEmitter* m_pEmitter = nullptr;
    float m_fTimeLeft = 5.0f;
    float m_fRate = 10.0f;
    D3DXVECTOR3 m_vPosition{0.0f, 0.0f, 0.0f};
    int32_t m_iModelId = 0;
    int32_t m_iShootId = 0;
    // 0 normal, 1 fire a bolt.
    int32_t m_iState = 0;
    // 1 at the first marker point, 2 along the projectile's path, else at the creature or projectile.
    int32_t m_iMode = 0;
    uint8_t m_bFired = 0;

private:
    // The emitter at the point, its previous position too.
    void placeTwice(const D3DXVECTOR3& at);
    void placeOnModel(const FxModelView& model);
    // 0 the shot goes on to its emission, 1 it has finished, 2 it only counts its time.
    int followModel();
    int followProjectile();
    void emit(float dt);
    int fireBolt(float dt);
    int countDown(float dt);
};

// The creature's first marker point, or its position when its mesh has none.
D3DXVECTOR3 fxFirstMarkerPoint(const FxModelView& model);
