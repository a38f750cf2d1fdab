#pragma once
// One small scene per emitter type for the drawing tests: an emitter of the type made by its factory
// near the origin, set up so that its particles stay within a few units of it, and the number of
// updates to run before the frame. The camera looks at the origin from 20 units in front of it.

#include "fx/FxBoidEmitter.h"
#include "fx/FxDropEmitter.h"
#include "fx/FxEmitter15.h"
#include "fx/FxEmitter25.h"
#include "fx/FxFireEmitter.h"
#include "fx/FxFlareEmitter.h"
#include "fx/FxManager.h"
#include "fx/FxSnowEmitter.h"
#include "fx/FxWaterEmitter.h"

#include <functional>
#include <vector>

struct FxTypeScene {
    const char* name;
    std::function<FxEmitter*(FxManager&)> make;
    int updates;
    // Draw calls a particle makes: one strip, or two for the crossed streaks.
    int stripsPerParticle;
};

// The default textures the scenes' emitters load (white pictures will do).
inline const char* const kFxSceneTextures[] = {"fire_08.bmp",
                                               "flare magico 128.bmp",
                                               "water.bmp",
                                               "kroplica_04_alfa_2.tga",
                                               "krolewna_sniezynka_01_alfa.tga",
                                               "plumek_02.tga"};

inline const D3DXVECTOR3 kFxSceneEye(0.0f, 0.0f, -20.0f);
inline const D3DXVECTOR3 kFxSceneLookAt(0.0f, 0.0f, 0.0f);

inline std::vector<FxTypeScene> fxTypeScenes() {
    return {
        {"fire",
         [](FxManager& m) -> FxEmitter* {
             FxFireEmitter* fire = m.CreateFireEmitter();
             fire->setPosition(0.0f, -2.0f, 0.0f);
             fire->m_fRangeMaximum = 2.0f;
             fire->Start();
             return fire;
         },
         10, 1},
        {"flare",
         [](FxManager& m) -> FxEmitter* {
             FxFlareEmitter* flare = m.CreateFlareEmitter();
             flare->setBlendKind(0);
             flare->m_iParticlesPerEmission = 1;
             flare->m_fParticleSize = 30.0f;
             flare->Start();
             return flare;
         },
         5, 1},
        {"water",
         [](FxManager& m) -> FxEmitter* {
             FxWaterEmitter* water = m.CreateWaterEmitter();
             water->m_iParticlesPerEmission = 1;
             water->m_iEmissionInterval = 1;
             water->m_fRangeMaximum = 2.0f;
             water->m_fParticleSize = 20.0f;
             water->Start();
             return water;
         },
         30, 1},
        {"drops",
         [](FxManager& m) -> FxEmitter* {
             FxDropEmitter* drops = m.CreateDropEmitter();
             drops->setPosition(0.0f, -10.0f, 0.0f);
             drops->m_fGroundHeight = -100.0f;
             drops->m_fRangeMaximum = 4.0f;
             drops->m_fWidthFactor = 10.0f;
             drops->m_dwColor = 0xFFFFFFFF;
             drops->Start();
             return drops;
         },
         3, 1},
        {"snow",
         [](FxManager& m) -> FxEmitter* {
             FxSnowEmitter* snow = m.CreateSnowEmitter();
             snow->setPosition(0.0f, -10.0f, 0.0f);
             snow->m_fGroundHeight = -100.0f;
             snow->m_fRangeMaximum = 4.0f;
             snow->m_fParticleSize = 20.0f;
             snow->Start();
             return snow;
         },
         5, 1},
        {"streak sparks",
         [](FxManager& m) -> FxEmitter* {
             FxEmitter15* sparks = m.CreateEmitter15();
             sparks->setPosition(0.0f, 0.0f, 0.0f);
             sparks->m_vVelocity = D3DXVECTOR3(1.0f, 2.0f, 0.0f);
             sparks->m_vAcceleration = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
             sparks->m_fRangeMaximum = 0.0f;
             sparks->m_fRangeMinimum = 3.0f;
             sparks->m_fParticleSize = 10.0f;
             sparks->m_iParticlesPerEmission = 1;
             sparks->Start();
             return sparks;
         },
         3, 2},
        {"boids",
         [](FxManager& m) -> FxEmitter* {
             FxFlareEmitter* flare = m.CreateFlareEmitter();
             flare->setBlendKind(0);
             flare->m_fParticleSize = 20.0f;
             FxBoidEmitter* boids = m.CreateBoidEmitter(flare);
             boids->m_fRangeMinimum = 3.0f;
             boids->m_fRangeMaximum = 3.0f;
             boids->m_vVelocity = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
             boids->m_iParticlesPerEmission = 2;
             boids->Start();
             // The flock's target: the origin, which it turns to.
             static const D3DXVECTOR3 target(0.0f, 0.0f, 0.0f);
             boids->SetTarget(&target, 0);
             return boids;
         },
         8, 1},
        {"spiral",
         [](FxManager& m) -> FxEmitter* {
             FxEmitter25* spiral = m.CreateEmitter25();
             spiral->m_iParticlesPerEmission = 1;
             spiral->m_fTimeStep = 0.3f;
             spiral->m_fParticleSize = 20.0f;
             spiral->Start();
             return spiral;
         },
         6, 1},
    };
}
