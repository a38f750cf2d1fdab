#pragma once
// A particle effect that rises from a point of the ground for a while (water, fire or poison where the
// map has such faces): a shot of a preset standing at the point and emitting at its rate until its time
// is up. Its owner removes it once it has finished; the stop flag ends it at its next update, and its
// particles live out their lives.

#include "fx/FxShot.h"

#include <cstdint>

class FxManager;

class FxAmbientEffect {
public:
    FxAmbientEffect(const FxPreset& preset, const D3DXVECTOR3& point, FxManager& manager);
    ~FxAmbientEffect();
    FxAmbientEffect(const FxAmbientEffect&) = delete;
    FxAmbientEffect& operator=(const FxAmbientEffect&) = delete;

    // Advances the shot by dt seconds; sets the finished flag when its time is up, its emitter did not
    // load or the stop flag is set.
    void Update(float dt);

    FxShot m_Shot;
    uint8_t m_bFinished = 0;
    uint8_t m_bStop = 0;

private:
    FxManager& m_Manager;
};
