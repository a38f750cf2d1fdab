#pragma once
// The start-up and shut-down steps that belong to the layers above the engine (sound, music, terrain,
// game model, network, user interface, processor test). The program sets them once before WinMain;
// initGame and exitGame call each at its place in the order. A null hook stands for a subsystem that
// is not built: its step is skipped with one debug-log line and the start-up goes on.

#include "platform/sys/WinTypes.h"

class CArchiveFile;
class IDirect3DDevice8;
class TextureManager;

struct StartupHooks {
    // Step 1: the processor test (sets the fast-maths flags).
    void (*detectProcessorFeatures)() = nullptr;
    // Step 3, once the game directory is listed: its path and the file lookup for the layers above.
    void (*shareGameDirectory)(const char* gameDir) = nullptr;
    // Step 6: sets the 3D switch and starts the sound manager on the window; false when it failed.
    bool (*initSoundManager)(HWND window, bool sound3D) = nullptr;
    // Step 8: the [SoundSettings] of "config.ini" into the settings and the sound volumes.
    void (*readSoundConfig)() = nullptr;
    // Step 10: the background music (its failure leaves the game without music).
    void (*initAmbientMusic)(HWND window) = nullptr;
    // Step 12: the download of the update text on its own thread.
    void (*startUpdateInfoDownload)() = nullptr;

    // initWorld: the map (0 on success), shops, spheres (true on success) and the holograms.
    int (*openMap)(const char* path) = nullptr;
    bool (*loadShops)(const char* path) = nullptr;
    bool (*loadSpheres)(const char* path) = nullptr;
    bool (*loadHoloObjects)() = nullptr;

    // initLocals, in order.
    bool (*createAtmospherics)() = nullptr;
    void (*loadTimeSettings)(const char* path) = nullptr;
    // The weather's map size and clock parameters (30, 12); the game clock to 12:00:00.
    void (*initWeather)() = nullptr;
    // The fog map from the map's texture archive into the weather; false when either fails.
    bool (*loadFogMap)() = nullptr;
    // The terrain's cloud texture: none when noClouds is set (old 3dfx card).
    void (*setCloudTexture)(bool noClouds) = nullptr;
    // The effect resource paths and the rain and snow emitters.
    void (*initParticles)() = nullptr;
    bool (*initShadows)() = nullptr;
    // The selection marker's device and texture (the bytes of "util_textures\selection"), then its
    // first colour; false when the texture was not created.
    bool (*loadSelectionTexture)(IDirect3DDevice8* device, const BYTE* data, DWORD size) = nullptr;

    // initTCPAndLogic: the player logic (filling the local player and the player map), then the race
    // start parameters.
    void (*createPlayerLogic)() = nullptr;
    void (*loadStartRaceParameters)() = nullptr;

    // Step 16: the terrain map's texture archive, null without a map.
    CArchiveFile* (*mapTextureArchive)() = nullptr;
    // Step 17: the map's collision boxes to the player logic and g_pMapBoxes.
    void (*linkMapBoxes)() = nullptr;
    // Step 18: the plants manager with its file (the path of "map.xbm") and the plant meshes.
    void (*initPlants)(const char* path) = nullptr;
    // Step 21: the user interface (textured drawing), then, after the engine's font cache, its screens.
    void (*createUserInterface)(IDirect3DDevice8* device, TextureManager* textures) = nullptr;
    void (*loadScreens)() = nullptr;
    // Step 23
    void (*createShadowStateBlocks)(IDirect3DDevice8* device) = nullptr;

    // Shut-down, each safe when its subsystem was never started.
    void (*closeAmbientMusic)() = nullptr;
    void (*destroySoundManager)() = nullptr;
    void (*destroyUserInterface)() = nullptr;
    void (*releasePlants)() = nullptr;
    void (*releasePlayerLogic)() = nullptr;
    // The particle effects still alive after the logic, while the device exists.
    void (*releaseEffects)() = nullptr;
    void (*releasePlayerSelection)() = nullptr;
    void (*releaseShadows)() = nullptr;
    void (*destroyAtmospherics)() = nullptr;
    void (*freeShops)() = nullptr;
    void (*closeMap)() = nullptr;
};

void setStartupHooks(const StartupHooks& hooks);
const StartupHooks& startupHooks();
