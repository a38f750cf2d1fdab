#pragma once
// What the effects read of the game model, which sits above them: creatures as FxModelView (the game
// model's creatures implement it), projectiles as FxProjectileView records, and data directories by
// key. The client wires the hooks at start-up; while one is null the effects do without (no creature
// or projectile is found, no directory is known).

#include "platform/d3dx/d3dx8.h"

#include <cstddef>
#include <cstdint>

// A creature as the effects see it.
class FxModelView {
public:
    virtual ~FxModelView() = default;
    virtual int32_t ModelId() const = 0;
    virtual D3DXVECTOR3 ModelPosition() const = 0;
    // The first point of each marker set of the creature's posed mesh, in the world; their count (at
    // most capacity, 0 when the mesh has none).
    virtual int MarkerPoints(D3DXVECTOR3* points, int capacity) const = 0;
    // Seconds before the creature may start another action.
    virtual float ActionDelay() const = 0;
};

// A projectile ("shoot") of the local player's projectile map.
struct FxProjectileView {
    int32_t id = 0;
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    const FxModelView* owner = nullptr;
    D3DXVECTOR3 pathPoints[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    // Non-zero once the projectile is under way.
    int32_t started = 0;
};

struct FxGameHooks {
    // The creature of the id, or null.
    const FxModelView* (*creatureById)(int32_t id) = nullptr;
    // The projectile of the id, or null.
    const FxProjectileView* (*projectileById)(int32_t id) = nullptr;
    // The data directory of the key (ending in a path separator) into out; false when unknown.
    bool (*dataDirectory)(const char* key, char* out, size_t size) = nullptr;
};

void setFxGameHooks(const FxGameHooks& hooks);
const FxGameHooks& fxGameHooks();
