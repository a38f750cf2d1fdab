#pragma once
// EffectPresets: the numbered particle effects (the effects' FxPresets) as the game model starts them
// on creatures and projectiles. The player logic makes the presets and points
// WorldLogic::m_pEffectPresets at them; while it is null no preset effect starts.

#include <cstdint>

class Shoot;

class EffectPresets {
public:
    virtual ~EffectPresets() = default;
    // Starts the preset's effect on the creature of that id for the given seconds; mode 1 keeps it on
    // the creature's marker points. An unknown preset starts nothing.
    virtual void StartOnModel(int32_t presetId, int32_t modelId, int32_t mode, float seconds) = 0;
    // Starts the preset's effect riding the projectile for the given seconds.
    virtual void StartOnShoot(int32_t presetId, const Shoot& shot, float seconds) = 0;
};
