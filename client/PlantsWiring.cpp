/*
 * Creates, draws and deletes the two plant objects behind the engine's hooks. After releasePlants
 * both globals are null, and the frame's hooks then do nothing.
 */
#include "client/PlantsWiring.h"

#include "client/MapWiring.h"
#include "world/Plants.h"
#include "world/PlantsMeshes.h"

#include <algorithm>

namespace {

void initPlants(const char* path) {
    // The grid is read once here, so the map must be linked before this step; otherwise the plants
    // receive null.
    g_pPlants = new CPlants(linkedMapBoxes());
    g_pPlants->OpenFile(path);
    std::fill(std::begin(g_pPlants->kindDensity), std::end(g_pPlants->kindDensity), 1.0f);
    g_pPlantsMeshes = new PlantsMeshes;
    g_pPlantsMeshes->Load();
}

void releasePlants() {
    // Deleted in the reverse order of creation, and nulled so that a late frame hook finds
    // nothing.
    delete g_pPlantsMeshes;
    g_pPlantsMeshes = nullptr;
    delete g_pPlants;
    g_pPlants = nullptr;
}

void renderPlants() {
    if (g_pPlantsMeshes != nullptr) {
        g_pPlantsMeshes->Render();
    }
}

void invalidatePlants() {
    if (g_pPlantsMeshes != nullptr) {
        g_pPlantsMeshes->InvalidateDeviceObjects();
    }
}

void restorePlants() {
    if (g_pPlantsMeshes != nullptr) {
        g_pPlantsMeshes->RestoreDeviceObjects();
    }
}

} // namespace

void wirePlantsStartup(StartupHooks& hooks) {
    hooks.initPlants = initPlants;
    hooks.releasePlants = releasePlants;
}

void wirePlantsFrame(FrameHooks& hooks) {
    hooks.renderPlants = renderPlants;
    hooks.invalidatePlants = invalidatePlants;
    hooks.restorePlants = restorePlants;
}
