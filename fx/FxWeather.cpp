/*
 * Creates the rain and snow emitters, keeps them in two global pointers and moves them together.
 * Creation has to come first, and forgetting only clears the pointers, after which placing does
 * nothing.
 */
#include "fx/FxWeather.h"

#include "fx/FxDropEmitter.h"
#include "fx/FxManager.h"
#include "fx/FxSnowEmitter.h"

FxDropEmitter* g_pRainEmitter = nullptr;
FxSnowEmitter* g_pSnowEmitter = nullptr;
int32_t g_bRainGroundQuery = 1;

void fxCreateWeatherEmitters(FxManager& manager) {
    FxEmitter* loaded = manager.LoadEmitterFromArchive("FXPresets\\rain.pep", nullptr);
    g_pRainEmitter = dynamic_cast<FxDropEmitter*>(loaded);
    // A preset of another emitter type is taken out of the manager again, or it would stay there
    // beside the replacement made below.
    if (loaded != nullptr && g_pRainEmitter == nullptr) {
        manager.RemoveEmitter(loaded);
    }
    g_pSnowEmitter = manager.CreateSnowEmitter();
    g_pSnowEmitter->SetEnabled(1);
    g_pSnowEmitter->Start();
    if (g_pRainEmitter == nullptr) {
        g_pRainEmitter = manager.CreateDropEmitter();
    }
    g_pRainEmitter->m_iParticleLimit = FX_RAIN_PARTICLE_LIMIT;
    g_pRainEmitter->m_bSoundLooped = 1;
    g_pRainEmitter->SetEnabledAll(1);
    g_pRainEmitter->Start();
}

void fxPlaceWeatherEmitters(const D3DXVECTOR3& position, float groundHeight) {
    for (FxEmitter* emitter :
         {static_cast<FxEmitter*>(g_pRainEmitter), static_cast<FxEmitter*>(g_pSnowEmitter)}) {
        // Either pointer is null before creation and after forgetting.
        if (emitter != nullptr) {
            emitter->setPosition(position.x, position.y, position.z);
            emitter->m_fGroundHeight = groundHeight;
        }
    }
}

void fxForgetWeatherEmitters() {
    g_pRainEmitter = nullptr;
    g_pSnowEmitter = nullptr;
}
