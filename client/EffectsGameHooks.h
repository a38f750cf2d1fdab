#pragma once
// The game model's side of the effects' game hooks: the data directories of the directory table and
// the projectiles of the world logic's shot map. The creature hook comes with the player logic.

#include "fx/FxGameHooks.h"

#include <cstddef>
#include <cstdint>

// The directory table's path of the key into out; false without a table, without the key or when the
// path does not fit.
bool effectsDataDirectory(const char* key, char* out, size_t size);
// The shot of that id in the local player's world logic as the effects read it, null for an unknown id;
// without a local player or world logic, what the fallback gives (null without one).
const FxProjectileView* gameProjectileById(int32_t id);
// What the projectile hook asks while there is no world logic (the showcase's stand-in projectile).
void setProjectileFallback(const FxProjectileView* (*fallback)(int32_t id));
// Sets the data-directory and projectile hooks, keeping the creature hook; a projectile hook that was
// filled before becomes the fallback.
void wireEffectsGameHooks();
