/*
 * Starts a numbered preset on a creature or a shot and, when the presets return a started shot,
 * overwrites its time left with the caller's seconds.
 */
#include "logic/ModelEffectPresets.h"

#include "fx/FxPresets.h"
#include "fx/FxShot.h"
#include "logic/Shoot.h"

void ModelEffectPresets::StartOnModel(int32_t presetId, int32_t modelId, int32_t mode, float seconds) {
    if (FxShot* started = m_Presets.StartOnModel(presetId, modelId, mode)) {
        started->m_fTimeLeft = seconds;
    }
}

void ModelEffectPresets::StartOnShoot(int32_t presetId, const Shoot& shot, float seconds) {
    if (FxShot* started = m_Presets.StartOnShoot(presetId, shot.View())) {
        started->m_fTimeLeft = seconds;
    }
}
