#pragma once
// What the effects read of the game model and the models, which sit above them: creatures as
// FxModelView (the game model's creatures implement it) with their animated object as FxCreatureView
// (the models' creature object implements it), projectiles as FxProjectileView records, and data
// directories by key. The client wires the hooks at start-up; while one is null the effects do without (no
// creature or projectile is found, no directory is known).

#include "platform/d3dx/d3dx8.h"

#include <cstddef>
#include <cstdint>

// A creature's animated object: its skeleton as posed by the last draw (matrices in the mesh's own
// space) and the effect events of its animations.
class FxCreatureView {
public:
    virtual ~FxCreatureView() = default;
    virtual int BoneCount() const = 0;
    // The posed world matrix of bone `index`; false without such a bone.
    virtual bool BoneMatrix(int index, D3DXMATRIX& matrix) const = 0;
    // The posed world matrix of the node bone `index` hangs on; false without the bone or that node.
    virtual bool AttachBoneMatrix(int index, D3DXMATRIX& matrix) const = 0;
    // The index of the bone of that name; -1 without a skeleton or such a bone.
    virtual int FindBone(const char* name) const = 0;
    // The frames (milliseconds) of the effect events of the animation, at most capacity of them; their
    // count (0 without such an animation).
    virtual int EffectEventFrames(int32_t animation, int32_t* frames, int capacity) = 0;
};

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
    // Radians about the vertical axis.
    virtual float ModelHeading() const = 0;
    virtual D3DXVECTOR3 FacingVector() const = 0;
    // The id of the creature its current action aims at; 0 none.
    virtual int32_t CurrentTargetId() const = 0;
    virtual int32_t CurrentAnimationId() const = 0;
    // Its animated object; null while it has none.
    virtual FxCreatureView* Creature() const = 0;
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
