#pragma once
// What the frame and the device-object release and restore call in the layers above the engine: the
// terrain, sky, weather, shops, plants, particle effects, player logic, race models, shadows, selection
// marker, user interface, music and sound listener. Each entry is called at its fixed place in the
// frame; a null entry is a subsystem that does not exist yet, and its step is skipped.

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"

class CameraCollision;
class CameraSubject;
class CFrustum;
class NearShopList;

struct FrameHooks {
    // Frame start and the log-in picture.
    void (*updateMusic)() = nullptr;
    void (*stopRainSounds)() = nullptr;
    // The player logic's start-up state: 0 once the local player is in the world.
    int (*startInformationsStatus)() = nullptr;
    // The user-interface pass; its result becomes g_iUIState.
    int (*doUI)() = nullptr;

    // The local player. Null while there is none.
    CameraSubject* (*localPlayer)() = nullptr;
    // The terrain's collision faces for the camera; null leaves the camera without collision.
    CameraCollision* (*cameraCollision)() = nullptr;
    void (*setPlayerLookPitch)(float pitch) = nullptr;
    // 0 while the local player is dead.
    int (*playerAlive)() = nullptr;
    // The player logic's traffic: bits a second in and out and the received-sequence mask; false while
    // there is no player logic. In windowed mode the frame shows them in the window title.
    bool (*trafficFigures)(int32_t* bitsIn, int32_t* bitsOut, uint32_t* mask) = nullptr;

    // The world picture, in the frame's order.
    void (*updateEffects)(float frameFactor) = nullptr;
    void (*updateSoundListener)(const D3DXVECTOR3& player, const D3DXVECTOR3& eye,
                                const D3DXVECTOR3& lookTarget) = nullptr;
    // The terrain map's view distance: the far plane and the near-shops radius.
    float (*viewDistance)() = nullptr;
    // Places the rain and snow emitters and their ground height.
    void (*placeWeatherEmitters)(const D3DXVECTOR3& position, float groundHeight) = nullptr;
    void (*collectVisibleTerrain)(const CFrustum& frustum, const D3DXVECTOR3& viewer) = nullptr;
    void (*updateWeather)(const D3DXVECTOR3& playerPosition) = nullptr;
    void (*updateAtmospherics)() = nullptr;
    void (*collectNearShops)(float x, float z, float radius, NearShopList& shops) = nullptr;
    D3DCOLOR (*skyColor)() = nullptr;
    // The sun's position angle in degrees.
    float (*sunAngle)() = nullptr;
    void (*setTerrainLightValue)(D3DCOLOR grey) = nullptr;
    void (*renderSkyDome)(const D3DXVECTOR3& position) = nullptr;
    void (*renderSun)(const D3DXVECTOR3& position, const D3DXVECTOR3& lookDirection) = nullptr;
    // The projective shadows' light from the sun's direction.
    void (*setShadowLight)() = nullptr;
    // Resets the map's per-frame segment counter, then draws the opaque segments.
    void (*renderTerrainOpaque)() = nullptr;
    void (*renderTerrainAlpha)() = nullptr;
    void (*renderPlayers)(float frameSeconds) = nullptr;
    void (*renderTerrainLiquids)() = nullptr;
    void (*renderPlants)() = nullptr;
    void (*renderPlayerAttachments)() = nullptr;
    void (*renderSortFaces)(const D3DXVECTOR3& eye) = nullptr;
    void (*renderShops)(const NearShopList& shops) = nullptr;
    void (*renderEffects)() = nullptr;
    void (*clearTextureMarks)() = nullptr;

    // Device-object release, in the release order.
    void (*releaseRaceModels)() = nullptr;
    void (*releaseLogicModels)() = nullptr;
    void (*invalidatePlants)() = nullptr;
    void (*releaseSkyDomeStateBlocks)() = nullptr;
    void (*releaseSunStateBlocks)() = nullptr;
    void (*releaseSkyNoise)() = nullptr;
    void (*releaseProjectiveShadows)() = nullptr;
    void (*releaseSelectionStateBlocks)() = nullptr;
    void (*releaseTerrainDeviceObjects)() = nullptr;
    void (*releaseShopStateBlocks)() = nullptr;
    void (*releaseShadowStateBlocks)() = nullptr;
    void (*releaseUIStateBlocks)() = nullptr;

    // Device-object restore, in the restore order.
    void (*recreateRaceModels)() = nullptr;
    void (*recreateLogicModels)() = nullptr;
    void (*restorePlants)() = nullptr;
    void (*createSkyNoise)() = nullptr;
    void (*initSunStateBlocks)() = nullptr;
    void (*initSkyDomeStateBlocks)() = nullptr;
    void (*createProjectiveShadows)() = nullptr;
    void (*recordUIStateBlocks)() = nullptr;
    void (*createSelectionStateBlocks)() = nullptr;
    void (*createShadowStateBlocks)() = nullptr;
    void (*initTerrainDeviceObjects)() = nullptr;
    void (*initShopStateBlocks)() = nullptr;
    // Gives the terrain the sky-noise cloud texture again.
    void (*setCloudTexture)() = nullptr;
    void (*rescaleUIWindows)() = nullptr;
};

void setFrameHooks(const FrameHooks& hooks);
const FrameHooks& frameHooks();
