#pragma once
// Settings the emitters and the particle manager share: the particle detail (FxManager::SetDetailLevel
// sets it), the switches that compound-effect loading and the factories turn off for a while, and the
// statistics of live objects.

#include <cstdint>

// New particles of sortable emitters go to the depth-sorted list.
extern int32_t g_bFxSorting;
// The manager's wind pushes the particles of emitters that take wind.
extern int32_t g_bFxWind;
// Emitters accept only every second particle offered.
extern int32_t g_bFxHalfRate;
// The sorted list is sorted on every n-th render; 0 sorts every render.
extern int32_t g_iFxSortInterval;

// Registration of emitters with the manager; off while a compound effect loads.
extern int32_t g_bFxRegistration;
// FxEmitter::setTexture loads; off while a factory creates an emitter for a file.
extern int32_t g_bFxTextureLoad;

// Statistics: live emitters and particles and their bytes.
extern int32_t g_iFxEmitterCount;
extern int32_t g_iFxEmitterBytes;
extern int32_t g_iFxParticleCount;
extern int32_t g_iFxParticleBytes;
