#include "fx/FxSettings.h"

// The detail settings start as detail level 3.
int32_t g_bFxSorting = 1;
int32_t g_bFxWind = 1;
int32_t g_bFxHalfRate = 0;
int32_t g_iFxSortInterval = 3;

int32_t g_bFxRegistration = 1;
int32_t g_bFxTextureLoad = 1;

int32_t g_iFxEmitterCount = 0;
int32_t g_iFxEmitterBytes = 0;
int32_t g_iFxParticleCount = 0;
int32_t g_iFxParticleBytes = 0;
