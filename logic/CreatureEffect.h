#pragma once
// The effects of a creature as the game model uses them: CreatureEffect over a bone-attached
// CCreatureEffect and CompoundEffects over a creature's CfxManager. client/ wires the real effects; the
// issues that start effects add the operations they call here, each with its adapter.

#include "engine/PtrArray.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>

class CreatureEffect {
public:
    // Categories.
    static constexpr int kSpurt = 1;
    static constexpr int kTrail = 2;
    static constexpr int kWater = 3;
    static constexpr int kFire = 4;
    static constexpr int kMesh = 5;

    virtual ~CreatureEffect() = default;
    virtual int Category() const = 0;
    virtual int BoneId() const = 0;
    // Starts the effect for a lifetime in milliseconds (0xFFFFFFFF: unlimited).
    virtual void Start(unsigned int lifetimeMilliseconds) = 0;
    // Ends it at once.
    virtual void Stop() = 0;
    // Resets a copied effect to its start.
    virtual void Reset() = 0;
    // The effect's state as the restart rule reads it: 2 for the weapon trails (their kind), which the
    // draw of a newly attached held item restarts.
    virtual int State() const = 0;
    // Starts the effect again without end.
    virtual void Restart() = 0;
    // The ARGB colour of every trail emitter of a trail effect (the melee blows colour weapon trails).
    virtual void SetTrailColor(uint32_t colour) = 0;
    // Moves the effect with its mesh: placed by the matrix of the bone it hangs on (null: the effect's
    // own bone on the creature) at the mesh's animation time in milliseconds.
    virtual void Update(const D3DXMATRIX* placement, int milliseconds) = 0;
};

// Deletes the effects of an owned list, last first; the list stays, empty.
inline void clearCreatureEffects(PtrArray<CreatureEffect>& list) {
    for (int i = list.Count() - 1; i >= 0; --i) {
        delete list[i];
    }
    list.Clear();
}

// Deletes the effects of an owned list, last first, then the list; the pointer becomes null.
inline void deleteCreatureEffects(PtrArray<CreatureEffect>*& list) {
    if (list == nullptr) {
        return;
    }
    clearCreatureEffects(*list);
    delete list;
    list = nullptr;
}

class CompoundEffects {
public:
    virtual ~CompoundEffects() = default;
    // Starts the creature's compound effect of that id; an unknown or running one is left alone.
    virtual void StartEffect(int id) = 0;
    // The creature's world matrix after its draw.
    virtual void SetWorldMatrix(const D3DXMATRIX& world) = 0;
    // One frame of the running effects; hide (a creature out of view) disables their emitters.
    virtual void UpdateEffects(int hide) = 0;
};
