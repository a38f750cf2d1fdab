#pragma once
// The game model's side of the effects' game hooks: the data directories of the directory table. The
// creature and projectile hooks come with the player logic and the projectiles.

#include <cstddef>

// The directory table's path of the key into out; false without a table, without the key or when the
// path does not fit.
bool effectsDataDirectory(const char* key, char* out, size_t size);
// Sets the data-directory hook, keeping the other hooks as they are.
void wireEffectsGameHooks();
