#pragma once
// FX files of the emitter types whose particles are generated geometry, as their factories make them:
// lightning (12, no type part), the bolt (17) with its ring and spark children, flat rings (18), ring
// meshes (19) and ring sectors (20), the trail (21) and the rope (23).

#include "tools/fxwriter/FxWriter.h"

struct FxRingMeshSettings {
    int32_t columns = 50;
    int32_t rows = 7;
    int32_t sectorMode = 0;
    float arc = 6.2831855f;
    float wave = 0.2f;
    float uStep = 0.1f;
    float height = 5.0f;
};

FxFileDesc fxLightningFile();
FxFileDesc fxRopeFile(float relaxFactor = 0.1f);
// The bolt's children: flat rings strung along its path and a streak from its start.
FxFileDesc fxBoltRingsFile();
FxFileDesc fxBoltSparksFile();
FxFileDesc fxBoltFile();
FxFileDesc fxFlatRingsFile(int32_t lift = 1);
// Type 19 for sector mode 0, type 20 (the sector's defaults: 10 x 5 over pi/3, wave 0.1) otherwise.
FxFileDesc fxRingMeshFile(const FxRingMeshSettings& settings = {});
FxRingMeshSettings fxRingSectorSettings();
FxFileDesc fxTrailFile(float storedValue = 1.0f);
