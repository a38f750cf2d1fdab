/*
 * Brings the game up in a fixed order and takes it down again. initGame runs the steps one after
 * another and gives up at the first one that reports failure; exitGame releases what was built and
 * copes with a start-up that got only part of the way. Subsystems are reached through a table of
 * hooks, and a missing hook skips its step instead of failing it, so setStartupHooks has to come
 * before initGame. The steps share their results through global pointers: the device is created
 * first, then published to the other globals, and is released near the end, after the objects that
 * depend on it. The splash runs on its own thread between device creation and the end of the
 * interface set-up.
 */
#include "engine/Startup.h"

#include "engine/ArchiveFile.h"
#include "engine/Camera.h"
#include "engine/ClientVersion.h"
#include "engine/CommandLine.h"
#include "engine/D3DWrapper.h"
#include "engine/EngineGlobals.h"
#include "engine/FixedWaits.h"
#include "engine/FontCache.h"
#include "engine/FrameTimer.h"
#include "engine/GameDirectory.h"
#include "engine/Log.h"
#include "engine/MainWindow.h"
#include "engine/MessageBoxf.h"
#include "engine/PsdImage.h"
#include "engine/Splash.h"
#include "engine/StartupHooks.h"
#include "engine/TextureManager.h"
#include "engine/ViewState.h"
#include "platform/d3dx/D3DXMatrixStack.h"
#include "platform/sys/CrtRand.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysPath.h"

#include <bit>
#include <cstdio>
#include <ctime>
#include <string>

// A second plain pointer to the wrapper's device, set in initDirectX. It holds no reference of its
// own: releaseDirectX clears it without a Release.
IDirect3DDevice8* g_pD3DDeviceCopy = nullptr;
ID3DXMatrixStack* g_pMatrixStack = nullptr;
BYTE g_bFullScreen = 1;
BOOL g_bZBiasSupported = FALSE;
IDirect3DTexture8* g_pBoardTexture = nullptr;

namespace {

StartupHooks g_StartupHooks;
// Set by the first exitGame and not reset, so the shut-down runs at most once in a process.
bool g_bExitDone = false;

constexpr char kProductName[] = "Velkari Reruva";
constexpr char kBuildNotice[] = VR_BUILD_NOTICE;
// Milliseconds the window stays minimised before it is shown maximised.
constexpr DWORD kWindowShowWait = 200;

// Bit 0 of the texture filter capabilities chooses the linear mip filter of the frame.
constexpr DWORD kLinearMipFilterCap = 0x1;
// -89 and +89 degrees in radians, as the camera's orbit pitch limits.
const float kOrbitPitchLower = std::bit_cast<float>(0xBFC6D3F2u);
// Differs from the lower limit in the sign bit alone, so the two limits mirror each other exactly
// at about 1.5533.
const float kOrbitPitchUpper = std::bit_cast<float>(0x3FC6D3F2u);

// True when the hook exists; otherwise the step is skipped with one debug-log line.
template <typename Hook> bool built(Hook hook, const char* step) {
    // Callers test the hook here before they call it. In conditions of the form built(...) &&
    // !hook(...) a missing hook makes the whole test false, so the step counts as passed.
    if (hook) {
        return true;
    }
    logDebug("%s: subsystem not built, step skipped\n", step);
    return false;
}

// Runs the hook whenever it exists, whether or not the matching set-up step was reached. A release
// hook therefore has to cope with a subsystem that was not initialised.
template <typename Hook> void runShutdownHook(Hook hook, const char* step) {
    if (built(hook, step)) {
        hook();
    }
}

// Finds the archive in the game directory tree and opens it; false when it is missing or unreadable.
bool openListedArchive(CArchiveFile* archive, const char* name) {
    char path[kGamePathSize];
    // The path is filled by the search, so Open is tried only after a hit. A negative result from
    // Open means failure.
    return findFileInSubdirectories(name, path) && archive->Open(path) >= 0;
}

// Takes the pointer by reference so that the caller's global becomes null as well; a second call,
// or a call for an archive that was not created, does nothing.
void closeArchive(CArchiveFile*& archive) {
    if (archive) {
        archive->Close();
        delete archive;
        archive = nullptr;
    }
}

bool initGameDirectory() {
    // Comes before the other path work: the log path, the shared directory, the screenshot folder
    // and the archives opened later are all located from the game directory.
    if (!findGameDirectory()) {
        logStartup("Failed to initialize game directory !\n");
        MessageBox(g_hWnd, "Cannot find game install directory !\nCannot continue !\n", "VelkariZadozu",
                   MB_OK | MB_ICONWARNING);
        return false;
    }
    scanGameSubdirectories();
    // The texture manager's log lives in the game directory; the old one is deleted.
    g_TextureManager.setLogPath(gamePath("texturemanager.log"));
    if (built(g_StartupHooks.shareGameDirectory, "game file lookup")) {
        g_StartupHooks.shareGameDirectory(g_szGameDir);
    }
    // Keeps its own copy of the path, cut to the size of the buffer if it is too long.
    std::snprintf(g_szScreenshotDir, sizeof(g_szScreenshotDir), "%s", gameSubdirectory("screenshots"));
    sysCreateDirectory(g_szScreenshotDir);
    return true;
}

bool openGameArchives() {
    logStartup("Initializing game archives\n");
    // Without "cfx.dat" the archive stays empty and the compound effects find nothing.
    g_pCfxArchive = new CArchiveFile;
    // The result is ignored on purpose of the flow: a missing file here does not stop the
    // start-up, whereas a missing "archive.dat" below does.
    g_pCfxArchive->Open(gamePath("cfx.dat"));
    g_pGameArchive = new CArchiveFile;
    // On failure the archive object stays in its global, where closeArchive in exitGame finds and
    // deletes it.
    if (!openListedArchive(g_pGameArchive, "archive.dat")) {
        logDebug("archive.dat not found !\n");
        return false;
    }
    return true;
}

bool initSound() {
    // Counts as success and returns before the sound archive object is created, so a missing
    // "sounds.dat" does not matter with this switch.
    if (hasCommandLineSwitch("/nosound")) {
        return true;
    }
    g_pSoundArchive = new CArchiveFile;
    if (!openListedArchive(g_pSoundArchive, "sounds.dat")) {
        logDebug("sounds.dat not found !\n");
        return false;
    }
    const bool sound3D = !hasCommandLineSwitch("/disable3dsound");
    logStartup("Initalizing sound system ...\n");
    // Without a sound manager the start-up goes on with the sound archive left open. Only a
    // manager that exists and reports false ends it.
    if (!built(g_StartupHooks.initSoundManager, "sound manager")) {
        return true;
    }
    if (!g_StartupHooks.initSoundManager(g_hWnd, sound3D)) {
        messageBoxf(g_hWnd, MB_OK, nullptr, "Failed to init DirectSound !");
        return false;
    }
    logDebug("3D SOUNDS: %s\n", sound3D ? "ENABLED" : "DISABLED");
    return true;
}

void startSplashPictures() {
    char first[kGamePathSize];
    char second[kGamePathSize];
    // Each path is copied at once, so the first does not depend on what the second gamePath call
    // does with its result.
    std::snprintf(first, sizeof(first), "%s", gamePath("copyrights.jpg"));
    std::snprintf(second, sizeof(second), "%s", gamePath("velkari.jpg"));
    logStartup("Initializing start graphics thread ...\n");
    startSplash(g_hWnd, first, second);
}

// Publishes the device that initDirectX created. Later steps such as setEyeLight, loadBoardTexture
// and the font cache read g_pD3DDevice, so this has to run before them. The mesh code gets the
// same texture manager object, not a second one.
void takeOverDevice() {
    g_pD3DDevice = g_D3DWrapper.m_pDevice;
    g_pTextureManager = &g_TextureManager;
    g_TextureManager.setDirectoryOverride("WORKING DIR IS NOT SUPPORTED !");
    g_pMeshTextureManager = g_pTextureManager;
}

void loadBoardTexture() {
    if (!built(g_StartupHooks.mapTextureArchive, "board texture")) {
        return;
    }
    CArchiveFile* archive = g_StartupHooks.mapTextureArchive();
    ArchiveEntry entry{};
    // No archive and no entry both end as null data. The test below then stops before the D3DX
    // call, and the start-up goes on without the texture.
    uint8_t* data = archive ? archive->LoadByName("hospital_128x128_32", &entry) : nullptr;
    if (!data || FAILED(D3DXCreateTextureFromFileInMemory(g_pD3DDevice, data, entry.nUnpackedSize,
                                                          &g_pBoardTexture))) {
        logDebug(":: error :: failed to temporary board texture from map-textures archive !\n");
        // Null tells exitGame that there is no texture to release.
        g_pBoardTexture = nullptr;
    }
    // The buffer from LoadByName belongs to the caller. D3DX has copied the pixels into the
    // texture by now, and delete[] accepts the null of a failed load.
    delete[] data;
}

void initPlants() {
    logStartup("Initializing plants system ...\n");
    if (built(g_StartupHooks.initPlants, "plants")) {
        // The file name is appended without a separator, so g_szGameDir has to end with one. The
        // text lives only until the end of this block; a hook that needs it longer has to copy it.
        std::string path = std::string(g_szGameDir) + "map.xbm";
        g_StartupHooks.initPlants(path.c_str());
    }
}

void loadRaceImages() {
    logStartup("Initializing players appearance ...\n");
    g_RaceImageA.LoadFromArchive("race_036_A_128_128_32.psd");
    g_RaceImageB.LoadFromArchive("race_036_B_128_128_32.psd");
    g_RaceImageC.LoadFromArchive("race_036_C_128_128_32.psd");
    g_pRaceImage = nullptr;
}

// The user interface is created first, then the font cache, then the screens are loaded. The cache
// is created even when both hooks are missing, and it needs the device from takeOverDevice.
void initUserInterface() {
    logStartup("Initializing user-interface system ...\n");
    if (built(g_StartupHooks.createUserInterface, "user interface")) {
        g_StartupHooks.createUserInterface(g_pD3DDevice, g_pTextureManager);
    }
    g_pFontCache = new CFontCache(g_pD3DDevice);
    if (built(g_StartupHooks.loadScreens, "interface screens")) {
        logDebug("Loading interface... ");
        g_StartupHooks.loadScreens();
        logDebug("Done\n");
    }
}

void showMainWindow() {
    SetForegroundWindow(g_hWnd);
    // The flags make Windows ignore the four zeros, so only the stacking order changes and the
    // window keeps its place and size.
    SetWindowPos(g_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(g_hWnd, SW_SHOWMINIMIZED);
    const auto begin = std::chrono::steady_clock::now();
    Sleep(kWindowShowWait);
    // Records the measured time, not the nominal 200 ms, because Sleep may take longer than asked.
    // The steady clock keeps the figure unaffected by changes of the system time.
    addWindowShowWait(waitMillisecondsSince(begin));
    ShowWindow(g_hWnd, SW_SHOWMAXIMIZED);
    EnableWindow(g_hWnd, TRUE);
}

// Steps 1 to 27; the caller stops the splash when one fails.
bool runStartupSteps() {
    // Each early return leaves the things built so far in place. initGame then stops the splash,
    // and exitGame has the code that releases the rest.
    logStartup("Game initialization\n");
    crtSrand(static_cast<unsigned>(std::time(nullptr)));
    if (built(g_StartupHooks.detectProcessorFeatures, "processor test")) {
        g_StartupHooks.detectProcessorFeatures();
    }
    if (!initGameDirectory()) {
        return false;
    }
    if (!openGameArchives() || !initSound()) {
        return false;
    }
    logStartup("Initializing graphics system ...\n");
    if (!initDirectX()) {
        messageBoxf(g_hWnd, MB_OK, nullptr, "initDirectX failed");
        return false;
    }
    if (built(g_StartupHooks.readSoundConfig, "sound settings")) {
        g_StartupHooks.readSoundConfig();
    }
    // Starts only after initDirectX, because the drawn pictures reach the screen through the
    // window's device. From here to stopSplash the device is shared with the splash.
    startSplashPictures();
    logStartup("Initializing ambient music system ...\n");
    if (built(g_StartupHooks.initAmbientMusic, "ambient music")) {
        g_StartupHooks.initAmbientMusic(g_hWnd);
    }
    takeOverDevice();
    logStartup("Starting home server data receiver thread ...\n");
    if (built(g_StartupHooks.startUpdateInfoDownload, "update text download")) {
        g_StartupHooks.startUpdateInfoDownload();
    }
    logStartup("Initializing world ...\n");
    // initWorld, initLocals and initTCPAndLogic report success as a bool; the message box here
    // comes in addition to the one a failing step may already have shown.
    if (!initWorld()) {
        messageBoxf(g_hWnd, MB_OK, nullptr, "initWorld failed");
        return false;
    }
    logStartup("Initializing locals ...\n");
    if (!initLocals()) {
        messageBoxf(g_hWnd, MB_OK, nullptr, "initLocals failed");
        return false;
    }
    logStartup("Initializing logic ...\n");
    if (!initTCPAndLogic()) {
        messageBoxf(g_hWnd, MB_OK, nullptr, "initTCPAndLogic failed");
        return false;
    }
    loadBoardTexture();
    if (built(g_StartupHooks.linkMapBoxes, "map collision boxes")) {
        g_StartupHooks.linkMapBoxes();
    }
    initPlants();
    // Uses the display mode held by the wrapper, so it has to follow initDirectX.
    buildOrthoMatrix(static_cast<float>(g_D3DWrapper.m_DisplayMode.Width),
                     static_cast<float>(g_D3DWrapper.m_DisplayMode.Height));
    loadRaceImages();
    initUserInterface();
    logStartup("Stopping start graphics threads ...\n");
    // Waits until the splash thread has ended, so the window is retitled, minimised and maximised
    // below without a second thread painting on it.
    stopSplash();
    if (built(g_StartupHooks.createShadowStateBlocks, "shadow state blocks")) {
        g_StartupHooks.createShadowStateBlocks(g_pD3DDevice);
    }
    SetWindowText(g_hWnd, clientWindowTitle());
    g_FrameTimer.Start();
    showMainWindow();
    logStartup("Initialization succeeded !!! Ready to play !!!");
    return true;
}

// Sets the states the device starts with; the frame code can rely on them only until something
// else changes them. Filters and wrapping are set for texture stages 0 and 1, and other stages
// keep the device's own defaults.
void setDefaultStates(IDirect3DDevice8* device) {
    device->SetRenderState(D3DRS_ZENABLE, 1);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    // With LESS a pixel at exactly the stored depth is rejected, so drawing the same geometry a
    // second time at equal depth leaves the picture unchanged unless this state is altered.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    // Weights the new colour by its alpha and the old one by the remainder: 200 over 100 at alpha
    // 0.25 gives 125. These are only the factors; blending itself is not switched on here.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_COLORVERTEX, 1);
    device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    for (DWORD stage = 0; stage < 2; ++stage) {
        device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    }
    for (DWORD stage = 0; stage < 2; ++stage) {
        device->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    }
    // Light 0 is switched on while lighting as a whole is off. Direct3D keeps the two apart, so
    // the light takes effect once D3DRS_LIGHTING is enabled.
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    // Prepares linear vertex fog measured by true distance from the eye instead of depth, but
    // leaves fog itself off.
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_RANGEFOGENABLE, 1);
    device->SetRenderState(D3DRS_FOGENABLE, 0);
    device->SetRenderState(D3DRS_DITHERENABLE, 1);
}

void setCameraDefaults() {
    g_Camera.SetOrbitPitch(0.0f);
    g_Camera.SetOrbitYaw(0.0f);
    g_Camera.SetOrbitPitchLimits(kOrbitPitchLower, kOrbitPitchUpper);
}

void setEyeLight(IDirect3DDevice8* device) {
    // Clearing the structure also sets Attenuation0 and Attenuation2 to 0, which leaves the linear
    // term set below as the only one.
    g_EyeLight = D3DLIGHT8{};
    g_EyeLight.Type = D3DLIGHT_POINT;
    g_EyeLight.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    g_EyeLight.Specular = {1.0f, 1.0f, 1.0f, 0.0f};
    g_EyeLight.Ambient = {1.0f, 1.0f, 1.0f, 0.0f};
    g_EyeLight.Range = 25.0f;
    g_EyeLight.Falloff = 1.0f;
    // The strength is 1 / (0.1 * distance): 2.0 at distance 5, 1.0 at 10 and 0.5 at 20. Beyond the
    // range of 25 the light has no effect.
    g_EyeLight.Attenuation1 = 0.1f;
    // Theta and Phi, like Falloff, matter to Direct3D only for spotlights; this is a point light.
    g_EyeLight.Theta = 1.0f;
    g_EyeLight.Phi = 1.0f;
    device->SetLight(1, &g_EyeLight);
    // The light is defined at index 1, apart from light 0 of setDefaultStates, and stays off until
    // other code enables it.
    device->LightEnable(1, FALSE);
}

bool initPlayerSelection() {
    logStartup("\t. player selection\n");
    if (!built(g_StartupHooks.loadSelectionTexture, "player selection")) {
        return true;
    }
    ArchiveEntry entry{};
    // A missing archive and a missing entry both give null and fail the step, which ends the
    // start-up through initLocals.
    uint8_t* data = g_pGameArchive ? g_pGameArchive->LoadByName("util_textures\\selection", &entry) : nullptr;
    if (!data) {
        logDebug("PLAYER_SELECTION: Cannot find selection texture !\n");
        return false;
    }
    bool loaded = g_StartupHooks.loadSelectionTexture(g_pD3DDevice, data, entry.nUnpackedSize);
    // The buffer is freed whether or not the hook succeeded, so the hook must not keep a pointer
    // into it.
    delete[] data;
    if (!loaded) {
        logDebug("PLAYER_SELECTION: Cannot load selection texture !\n");
    }
    return loaded;
}

} // namespace

// Replaces the whole set with a copy: a hook left empty in the new set is gone even if it was
// present before.
void setStartupHooks(const StartupHooks& hooks) {
    g_StartupHooks = hooks;
}

const StartupHooks& startupHooks() {
    return g_StartupHooks;
}

const char* clientWindowTitle() {
    // The static buffer outlives the call, but each call writes to the same one. Longer titles are
    // cut to 255 characters.
    static char title[256];
    std::snprintf(title, sizeof(title), "%s V%s  %s", kProductName, formatClientVersion().c_str(),
                  kBuildNotice);
    return title;
}

bool initGame() {
    if (runStartupSteps()) {
        return true;
    }
    // A failed start-up ends the program: the splash stops before its pictures and the window go.
    stopSplash();
    return false;
}

bool initDirectX() {
    // "/fullscreen" is accepted and ignored: the device is always full screen.
    logStartup("\t. Direct3D\n");
    g_bFullScreenDevice = true;
    // Creates the Direct3D object first; the adapter check and the capability query below both go
    // through m_pD3D.
    if (!g_D3DWrapper.create()) {
        MessageBox(GetActiveWindow(), "Failed to create IDirect3D8 object !\n", nullptr, MB_OK);
        logDebug("PELORIN-DX8: Failed to create !\n");
        return false;
    }
    logStartup("\t. Videocard vendor\n");
    D3DWrapper::checkAdapterQuirks(g_D3DWrapper.m_pD3D);
    if (g_bOld3dfxCard) {
        logDebug("3DFX VooDoo 3 or older detected.\n");
    }
    // Starts at zero, so a capability that the query does not fill in counts as not supported;
    // g_bZBiasSupported would then be FALSE.
    D3DCAPS8 caps{};
    g_D3DWrapper.m_pD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
    const D3DMULTISAMPLE_TYPE samples =
        hasCommandLineSwitch("/fsaa") ? D3DMULTISAMPLE_4_SAMPLES : D3DMULTISAMPLE_NONE;
    logStartup("\t. Direct3D rendering device\n");
    if (FAILED(g_D3DWrapper.initDirect3DDevice(g_hWnd, 0, FALSE, 1, samples, TRUE))) {
        MessageBox(GetActiveWindow(), "Failed to init IDirect3DDevice8!", nullptr, MB_OK);
        logDebug("PELORIN-DX8: Failed to init IDirect3DDevice8!\n");
        return false;
    }
    IDirect3DDevice8* device = g_D3DWrapper.m_pDevice;
    g_bFullScreen = 1;
    g_bZBiasSupported = (caps.RasterCaps & D3DPRASTERCAPS_ZBIAS) != 0;
    g_pD3DDeviceCopy = device;
    // The matrix stack is owned here and released in releaseDirectX.
    D3DXCreateMatrixStack(0, &g_pMatrixStack);
    g_ViewSettings.mipFilter =
        (caps.TextureFilterCaps & kLinearMipFilterCap) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    setDefaultStates(device);
    initDefaultMaterial();
    device->SetMaterial(&g_DefaultMaterial);
    D3DXMatrixIdentity(&g_matCreatureWorld);
    logStartup("\tDone!\n");
    return true;
}

bool initWorld() {
    logStartup("\t. loading map\n");
    // openMap reports success as 0, the reverse of loadShops and loadSpheres below, where a zero
    // result means failure.
    if (built(g_StartupHooks.openMap, "emfOpenMap") && g_StartupHooks.openMap(gamePath("map\\kgb.gm")) != 0) {
        messageBoxf(g_hWnd, MB_OK | MB_ICONWARNING, "", "Failed to open map !");
        return false;
    }
    logStartup("\t. loading shops\n");
    if (built(g_StartupHooks.loadShops, "emfLoadShops") &&
        !g_StartupHooks.loadShops(gamePath("map\\kgb.shop"))) {
        messageBoxf(g_hWnd, MB_OK | MB_ICONWARNING, "", "Failed to open shops !");
        return false;
    }
    logStartup("\t. loading spheres\n");
    if (built(g_StartupHooks.loadSpheres, "emfLoadSpheres") &&
        !g_StartupHooks.loadSpheres(gamePath("map\\kgb.sph"))) {
        messageBoxf(g_hWnd, MB_OK | MB_ICONWARNING, "", "Failed to open spheres !");
        return false;
    }
    logStartup("\t. loading holograms\n");
    // A failure here only reaches the log; the message the user sees is the "initWorld failed" box
    // of runStartupSteps.
    if (built(g_StartupHooks.loadHoloObjects, "holograms") && !g_StartupHooks.loadHoloObjects()) {
        logDebug("::error:: failed to create ufo & rotator objects !\n");
        return false;
    }
    logStartup("\tDone\n");
    return true;
}

bool initLocals() {
    logStartup("\t. atmospherics\n");
    if (built(g_StartupHooks.createAtmospherics, "atmospherics") && !g_StartupHooks.createAtmospherics()) {
        MessageBox(g_hWnd, "Failed to create atmospherics !", nullptr, MB_OK);
        logDebug("Failed to create atmospherics !");
        return false;
    }
    char path[kGamePathSize];
    // A missing file is logged and the start-up goes on without the time settings. Atmospherics,
    // fog map, shadows and player selection, by contrast, end it when they fail.
    if (!findInGamePath("default.time", path)) {
        logDebug(":: error :: time information not found !\n");
    } else if (built(g_StartupHooks.loadTimeSettings, "time settings")) {
        g_StartupHooks.loadTimeSettings(path);
    }
    if (built(g_StartupHooks.initWeather, "weather")) {
        g_StartupHooks.initWeather();
    }
    logStartup("\t. dynamic fog map\n");
    if (built(g_StartupHooks.loadFogMap, "fog map") && !g_StartupHooks.loadFogMap()) {
        MessageBox(g_hWnd, "Failed to load fog map from archive !", nullptr, MB_OK);
        logDebug("Failed to load fog map from archive !\n");
        return false;
    }
    setCameraDefaults();
    // Needs g_pD3DDevice, which takeOverDevice sets before runStartupSteps calls initLocals.
    setEyeLight(g_pD3DDevice);
    if (built(g_StartupHooks.setCloudTexture, "cloud texture")) {
        g_StartupHooks.setCloudTexture(g_bOld3dfxCard != FALSE);
    }
    logStartup("\t. particles\n");
    if (built(g_StartupHooks.initParticles, "particles")) {
        g_StartupHooks.initParticles();
    }
    logStartup("\t. projective shadows\n");
    if (built(g_StartupHooks.initShadows, "projective shadows") && !g_StartupHooks.initShadows()) {
        logDebug("Projective shadows creation failed !\n");
        messageBoxf(g_hWnd, MB_OK, nullptr, "Projective shadows creation failed !");
        return false;
    }
    if (!initPlayerSelection()) {
        return false;
    }
    logStartup("\tDone !\n");
    return true;
}

// Returns true even when both hooks are missing, and the hooks report no result that is looked at.
// The player logic is created before the race start parameters are loaded.
bool initTCPAndLogic() {
    logStartup("\t. constructing\n");
    if (built(g_StartupHooks.createPlayerLogic, "player logic")) {
        g_StartupHooks.createPlayerLogic();
    }
    logStartup("\t. acquiring\n");
    if (built(g_StartupHooks.loadStartRaceParameters, "race start parameters")) {
        g_StartupHooks.loadStartRaceParameters();
    }
    logStartup("\tDone !\n");
    return true;
}

void exitGame() {
    logStartup("Exiting game:\n");
    // A repeated call gets no further than the log line above. The flag is set before the work
    // begins, so a call made from inside a shut-down hook returns here too.
    if (g_bExitDone) {
        return;
    }
    g_bExitDone = true;
    // A shut-down during the start-up (an exit() then) first stops the splash, which paints on the window.
    stopSplash();
    logStartup("Closing ambient music system\n");
    runShutdownHook(g_StartupHooks.closeAmbientMusic, "ambient music");
    delete g_pCfxArchive;
    g_pCfxArchive = nullptr;
    // Released while the device still exists, like the font cache and the managed textures further
    // down; releaseDirectX comes after all of them.
    if (g_pBoardTexture) {
        g_pBoardTexture->Release();
        g_pBoardTexture = nullptr;
    }
    logDebug("\n\n\nEXITING GAME\n\n\n");
    logStartup("Closing sounds system\n");
    runShutdownHook(g_StartupHooks.destroySoundManager, "sound manager");
    logStartup("Closing archive (1)\n");
    closeArchive(g_pSoundArchive);
    logStartup("Closing user-interface system\n");
    // The user interface goes before the font cache, the reverse of the order in which
    // initUserInterface creates them.
    runShutdownHook(g_StartupHooks.destroyUserInterface, "user interface");
    logStartup("Closing font manager\n");
    delete g_pFontCache;
    g_pFontCache = nullptr;
    logStartup("Closing texture manager system\n");
    g_TextureManager.releaseAll();
    logStartup("Closing archive (2)\n");
    closeArchive(g_pGameArchive);
    logStartup("Closing plants system\n");
    runShutdownHook(g_StartupHooks.releasePlants, "plants");
    logStartup("Closing logic\n");
    releaseLogic();
    runShutdownHook(g_StartupHooks.releaseEffects, "effects");
    logStartup("Closing locals\n");
    releaseLocals();
    logStartup("Closing world\n");
    releaseWorld();
    logStartup("Closing direct-x\n");
    releaseDirectX();
    // Clears the list of subdirectories last, after the archives and hooks have been closed.
    g_GameSubdirectories.clear();
}

void releaseLogic() {
    runShutdownHook(g_StartupHooks.releasePlayerLogic, "player logic");
}

// Releases in the reverse of the order in initLocals, where atmospherics come first, then shadows,
// then player selection.
void releaseLocals() {
    runShutdownHook(g_StartupHooks.releasePlayerSelection, "player selection");
    runShutdownHook(g_StartupHooks.releaseShadows, "projective shadows");
    runShutdownHook(g_StartupHooks.destroyAtmospherics, "atmospherics");
}

// Shops go before the map, as initWorld opens the map first.
void releaseWorld() {
    runShutdownHook(g_StartupHooks.freeShops, "emfFreeShops");
    runShutdownHook(g_StartupHooks.closeMap, "emfCloseMap");
}

void releaseDirectX() {
    // A start-up that failed before the device was created has no device textures to release, so
    // this step is skipped.
    if (g_D3DWrapper.m_pDevice) {
        g_TextureManager.releaseDeviceTextures(g_D3DWrapper.m_pDevice);
    }
    if (g_pMatrixStack) {
        g_pMatrixStack->Release();
        g_pMatrixStack = nullptr;
    }
    // Follows the device textures and the matrix stack, so that both are gone before the wrapper
    // lets go of the device.
    g_D3DWrapper.release();
    // Nothing may draw with the released device.
    g_pD3DDevice = nullptr;
    g_pD3DDeviceCopy = nullptr;
}
