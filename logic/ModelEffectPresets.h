#pragma once
// The numbered particle effects as the game model starts them: EffectPresets over the effects'
// FxPresets. A started shot runs for the seconds the caller gives; an unknown preset starts nothing.

#include "logic/EffectPresets.h"

class FxPresets;

class ModelEffectPresets : public EffectPresets {
public:
    explicit ModelEffectPresets(FxPresets& presets) : m_Presets(presets) {}

    void StartOnModel(int32_t presetId, int32_t modelId, int32_t mode, float seconds) override;
    void StartOnShoot(int32_t presetId, const Shoot& shot, float seconds) override;

private:
    FxPresets& m_Presets;
};
