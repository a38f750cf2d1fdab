#include "client/ShellStartup.h"

#include "client/AtmosphericsWiring.h"
#include "client/EffectsWiring.h"
#include "client/FrameWiring.h"
#include "client/LogicWiring.h"
#include "client/MapWiring.h"
#include "client/PlantsWiring.h"
#include "client/PlayerLogicWiring.h"
#include "client/ShadowWiring.h"
#include "client/Showcase.h"
#include "client/UiWiring.h"

#include "engine/D3DWrapper.h"
#include "engine/EngineGlobals.h"
#include "engine/GameDirectory.h"
#include "engine/Startup.h"
#include "engine/StartupHooks.h"
#include "engine/TextureManager.h"
#include "fx/FxManager.h"
#include "logic/GameFileLookup.h"
#include "logic/IndexFiles.h"
#include "models/CpuCaps.h"
#include "net/UpdateInfoDownload.h"
#include "sound/AudioLibrary.h"
#include "sound/BackgroundMusic.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"
#include "sound/SoundSettings.h"
#include "ui/ConfigIni.h"
#include "ui/UI.h"
#include "world/Atmospherics.h"

namespace {

// True between a successful start of the sound manager and its destruction.
bool g_bSoundManagerRunning = false;

bool setSoundTimer(HWND window, uintptr_t id, UINT milliseconds) {
    return SetTimer(window, id, milliseconds, nullptr) != 0;
}

void killSoundTimer(HWND window, uintptr_t id) {
    KillTimer(window, id);
}

void shareGameDirectory(const char* gameDir) {
    setGameFileLookup(gameDir, findFileInSubdirectories);
    // The music module loads and opens its output while the sound and the device come up; the ambient
    // music step binds it ready.
    PrepareAudioLibrary(gameDir);
}

bool initSoundManager(HWND window, bool sound3D) {
    g_b3DSound = sound3D;
    g_bSoundManagerRunning = g_SoundManager.init(window, DSSCL_PRIORITY, 2, 22050, 16);
    return g_bSoundManagerRunning;
}

// The rain loops go back first: the atmospherics, destroyed later, no longer hold them.
void destroySoundManager() {
    g_Atmospherics.ReleaseRainSounds();
    g_bSoundManagerRunning = false;
    g_SoundManager.destroy();
}

// The timer ticks of the sound manager, while sound is on.
void onSoundTimer(UINT_PTR timerId) {
    if (g_pSoundArchive && g_bSoundManagerRunning) {
        g_SoundManager.onTimer(timerId);
    }
}

// The sound manager's levels take the sound and effects volumes, limited to 0 to 100.
void readSoundSettings() {
    readSoundConfig();
    g_aSoundVolumes[0] = soundSettingVolume(SOUND_SETTING_SOUND_VOLUME);
    g_aSoundVolumes[3] = soundSettingVolume(SOUND_SETTING_FX_VOLUME);
}

// The interface's screen loading with the settings of "config.ini", whose video options page applies
// them; without a UI manager only the settings, with their terrain, weather and particle details applied
// here. The frame applies their display mode when it differs from the current one.
void loadScreens() {
    if (g_pUI) {
        g_pUI->LoadScreens();
        return;
    }
    readConfigIni();
    applyAtmosphereOptions(g_aGfxOptions[GFX_OPTION_TERRAIN_DETAILS].current,
                           g_aGfxOptions[GFX_OPTION_WEATHER].current);
    g_FxManager.SetDetailLevel(g_aGfxOptions[GFX_OPTION_FX_DETAILS].current);
}

void startAmbientMusic(HWND window) {
    initAmbientMusic(g_szGameDir, window);
}

} // namespace

StartupHooks clientStartupHooks() {
    StartupHooks hooks;
    hooks.detectProcessorFeatures = detectProcessorFeatures;
    hooks.shareGameDirectory = shareGameDirectory;
    hooks.initSoundManager = initSoundManager;
    hooks.readSoundConfig = readSoundSettings;
    hooks.initAmbientMusic = startAmbientMusic;
    hooks.startUpdateInfoDownload = startUpdateInfoDownload;
    hooks.closeAmbientMusic = closeAmbientMusic;
    hooks.destroySoundManager = destroySoundManager;
    wireEffectsStartup(hooks);
    wireUserInterfaceStartup(hooks);
    hooks.loadScreens = loadScreens;
    wireShadowsStartup(hooks);
    wireLogicStartup(hooks);
    wireMapStartup(hooks);
    wirePlayerLogicStartup(hooks);
    wireAtmosphericsStartup(hooks);
    wirePlantsStartup(hooks);
    // Last: the showcase fills only what nothing else filled.
    wireShowcaseStartup(hooks);
    return hooks;
}

ShellHooks shellStartupHooks() {
    setSoundTimerFunctions({setSoundTimer, killSoundTimer});
    setStartupHooks(clientStartupHooks());
    // Textures requested by id find their names in the game's texture index.
    g_TextureManager.setTextureRecordReader(ReadTextureRecord);
    ShellHooks hooks;
    hooks.initGame = initGame;
    hooks.exitGame = exitGame;
    wireFrame(hooks);
    hooks.onSoundTimer = onSoundTimer;
    return hooks;
}
