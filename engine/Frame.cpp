/*
 * Runs the client frame by frame: renderFrame advances the music and the timer, then
 * g_iDeviceResetState decides between recovering the device and drawing. A drawn frame takes
 * input, applies the default state block, draws the log-in picture or the world, and presents it.
 * The world path first fills shared globals (eye, look target, view and projection matrices,
 * frustum) that later passes read, so its steps depend on their order. The layers above are
 * reached through one stored FrameHooks, with each pointer tested before its call. A Present that
 * reports a lost device sets state 1, the next frame releases and sets 2, and later frames wait
 * until the device returns and the state is 0.
 */
#include "engine/Frame.h"

#include "engine/ArchiveFile.h"
#include "engine/Camera.h"
#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/DefaultStateBlock.h"
#include "engine/DeviceObjects.h"
#include "engine/EngineGlobals.h"
#include "engine/FixedWaits.h"
#include "engine/FrameHooks.h"
#include "engine/FrameTimer.h"
#include "engine/Frustum.h"
#include "engine/InputStep.h"
#include "engine/Log.h"
#include "engine/MainWindow.h"
#include "engine/Startup.h"
#include "engine/ViewState.h"
#include "platform/sys/SysClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

// Owned here: loaded when the log-in picture needs it, released when the world is drawn or the
// device is lost.
IDirect3DTexture8* g_pLoginBackTexture = nullptr;
NearShopList g_NearShops;
D3DXVECTOR3 g_vEyePosition{0.0f, 0.0f, 0.0f};
D3DXVECTOR3 g_vViewerPosition{0.0f, 0.0f, 0.0f};
D3DXVECTOR3 g_vLookTarget{0.0f, 0.0f, 0.0f};
D3DXMATRIX g_matFxView;
int g_bShowShops = 1;
int g_iDrawnFaces = 0;
int g_bShowEffects = 1;
DWORD g_dwFillMode = D3DFILL_SOLID;
int g_iGfxWidth = 800;
int g_iGfxHeight = 600;
int g_iGfxBpp = 16;
DeathFade g_DeathFade;

namespace {

FrameHooks g_FrameHooks;

constexpr float kNearPlane = 0.5f;
constexpr DWORD kResetWait = 100;
constexpr char kLoginBackEntry[] = "util_textures\\login_back";

// The member order must match kLoginVertexFormat: position with rhw, then diffuse colour, then one
// texture coordinate pair. With rhw present the positions are already screen pixels, so the
// transforms do not apply to them.
struct LoginVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
// 16 bytes of position, 4 of colour and 8 of texture coordinates; padding would break the stride
// given to DrawPrimitiveUP.
static_assert(sizeof(LoginVertex) == 28);
constexpr DWORD kLoginVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

IDirect3DDevice8* device() {
    return g_D3DWrapper.m_pDevice;
}

void setIdentity(D3DTRANSFORMSTATETYPE transform) {
    device()->SetTransform(transform, &g_matIdentity);
}

void releaseLoginBackTexture() {
    if (g_pLoginBackTexture) {
        g_pLoginBackTexture->Release();
        g_pLoginBackTexture = nullptr;
    }
}

CameraSubject* localPlayer() {
    return g_FrameHooks.localPlayer ? g_FrameHooks.localPlayer() : nullptr;
}

// Without the hook the player counts as alive, so no fade ever starts.
bool playerAlive() {
    return !g_FrameHooks.playerAlive || g_FrameHooks.playerAlive() != 0;
}

// State 1: give up the device objects and ask for the configured mode.
void releaseLostDevice() {
    SetCursor(nullptr);
    releaseLoginBackTexture();
    invalidateDeviceObjects();
    g_D3DWrapper.ChangeCurrentMode(configuredMode());
    // Moves on whatever the mode change returned: deviceIsBack tests the device in later frames
    // and asks again if it still needs a reset.
    g_iDeviceResetState = 2;
}

// True when the device works already, or when it reports that it can be reset and the mode change
// made here returns 0. A device that is still lost gives false without an attempt, and the next
// frame asks again.
bool deviceIsBack() {
    const HRESULT level = device()->TestCooperativeLevel();
    if (level == D3D_OK) {
        return true;
    }
    return level == D3DERR_DEVICENOTRESET && g_D3DWrapper.ChangeCurrentMode(configuredMode()) == 0;
}

void logIfFailed(HRESULT result) {
    if (FAILED(result)) {
        logHResult(result);
    }
}

bool depthHasStencil() {
    const D3DFORMAT format = g_D3DWrapper.m_PresentParams.AutoDepthStencilFormat;
    return format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4 || format == D3DFMT_D15S1;
}

// The first frame that finds the player dead only starts the clock; the frames after it apply the
// fade. Once the player lives again the brightness returns to full and the next death starts a new
// fade.
void updateDeathFade() {
    if (!playerAlive()) {
        if (g_DeathFade.running) {
            updateScreenFade();
        } else {
            // With the 15000 ms delay in front, brightness is still 1 at 15 s, 0.5 at 17.5 s and 0
            // from 20 s on.
            startScreenFade(5000);
        }
        return;
    }
    g_DeathFade.brightness = 1.0f;
    g_DeathFade.running = false;
}

void clearWorld() {
    const D3DCOLOR sky = g_FrameHooks.skyColor ? g_FrameHooks.skyColor() : 0xFF000000;
    const D3DCOLOR color = playerAlive() ? sky : lerpColor(0xFF000000, sky, 1.0f - g_DeathFade.brightness);
    DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    // Direct3D fails the whole Clear when the stencil flag is given for a depth format without
    // stencil bits, so the flag depends on the format in use.
    if (depthHasStencil()) {
        flags |= D3DCLEAR_STENCIL;
    }
    device()->Clear(0, nullptr, flags, color, 1.0f, 0);
}

void setTerrainLight() {
    if (g_FrameHooks.sunAngle && g_FrameHooks.setTerrainLightValue) {
        g_FrameHooks.setTerrainLightValue(terrainLightValue(g_FrameHooks.sunAngle()));
    }
}

// The ground goes first so that creatures, liquids and plants are tested against its depth.
// Lighting and fog are switched on here and stay on until renderUserInterface switches them off.
// Both creature passes leave the world matrix at identity for the step that follows.
void renderTerrainAndCreatures() {
    device()->SetRenderState(D3DRS_FILLMODE, g_dwFillMode);
    device()->SetRenderState(D3DRS_LIGHTING, TRUE);
    device()->SetRenderState(D3DRS_FOGENABLE, TRUE);
    if (g_FrameHooks.renderTerrainOpaque) {
        g_FrameHooks.renderTerrainOpaque();
    }
    if (g_FrameHooks.renderTerrainAlpha) {
        g_FrameHooks.renderTerrainAlpha();
    }
    renderCreatures();
    if (g_FrameHooks.renderTerrainLiquids) {
        g_FrameHooks.renderTerrainLiquids();
    }
    if (g_FrameHooks.renderPlants) {
        g_FrameHooks.renderPlants();
    }
    renderCreatureAttachments();
    if (g_FrameHooks.renderSortFaces) {
        g_FrameHooks.renderSortFaces(g_vEyePosition);
    }
}

void collectNearShops() {
    // Cleared even without a hook, so shops from an earlier frame are not drawn again.
    g_NearShops.clear();
    if (g_FrameHooks.collectNearShops) {
        // The radius is the same distance setProjection uses as the far plane, applied around the
        // player's x and z only; height plays no part.
        const float radius = g_FrameHooks.viewDistance ? g_FrameHooks.viewDistance() : kNoMapViewDistance;
        g_FrameHooks.collectNearShops(g_vPlayerPosition.x, g_vPlayerPosition.z, radius, g_NearShops);
    }
}

void prepareWorldPicture() {
    if (g_FrameHooks.updateEffects) {
        g_FrameHooks.updateEffects(static_cast<float>(g_FrameTimer.GetFrameFactor()));
    }
    // Runs before updateCamera, so the listener receives the eye and look target of the preceding
    // camera update.
    if (g_pSoundArchive && g_FrameHooks.updateSoundListener) {
        g_FrameHooks.updateSoundListener(g_vPlayerPosition, g_vEyePosition, g_vLookTarget);
    }
    // Gives the frame a known full ambient light, which updateScreenFade may later multiply in
    // place.
    device()->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    releaseLoginBackTexture();
    // Projection and camera both come before updateViewVolume, which multiplies the two matrices
    // they store.
    setProjection();
    updateCamera();
    setWorldIdentity();
    updateViewVolume();
}

int g_iWorldFramesDrawn = 0;

void renderWorldPicture() {
    ++g_iWorldFramesDrawn;
    g_iDrawnFaces = 0;
    prepareWorldPicture();
    logIfFailed(device()->BeginScene());
    updateSkyAndWeather();
    collectNearShops();
    // Placed after the sky and weather step, so the fade scales the lights as that step leaves
    // them, and before clearWorld, which reads the brightness.
    updateDeathFade();
    clearWorld();
    setTerrainLight();
    renderSky();
    if (g_FrameHooks.setShadowLight) {
        g_FrameHooks.setShadowLight();
    }
    renderTerrainAndCreatures();
    if (g_bShowShops && !g_NearShops.empty() && g_FrameHooks.renderShops) {
        g_FrameHooks.renderShops(g_NearShops);
    }
    if (g_bShowEffects && g_FrameHooks.renderEffects) {
        g_FrameHooks.renderEffects();
    }
    // Last inside the scene, so it lies over the world; it also sets the g_iUIState that the next
    // frame acts on.
    renderUserInterface();
    logIfFailed(device()->EndScene());
    if (g_FrameHooks.clearTextureMarks) {
        g_FrameHooks.clearTextureMarks();
    }
    // Only logged here; the move to the reset states is made by presentFrame.
    const HRESULT level = device()->TestCooperativeLevel();
    if (FAILED(level)) {
        logDebug("\n\n\n\nTestCooperativeLevel failed: %x, %s\n\n\n\n", static_cast<unsigned>(level),
                 DXGetErrorString8(level));
    }
}

// Does nothing once the texture exists or while there is no archive. After a failed load the
// pointer stays null, so the next log-in frame tries again.
void loadLoginBackTexture() {
    if (g_pLoginBackTexture || !g_pGameArchive) {
        return;
    }
    ArchiveEntry entry;
    uint8_t* data = g_pGameArchive->LoadByName(kLoginBackEntry, &entry);
    if (!data) {
        return;
    }
    if (FAILED(
            D3DXCreateTextureFromFileInMemory(device(), data, entry.nUnpackedSize, &g_pLoginBackTexture))) {
        g_pLoginBackTexture = nullptr;
    }
    // The archive hands over a new[] buffer; D3DX has built the texture from it by now, so it is
    // freed on success and failure alike.
    delete[] data;
}

// The tiled background over the whole back buffer; `collapsed` puts every corner on the first pixel,
// which draws nothing and readies the draw's program all the same.
void drawLoginBackQuad(bool collapsed) {
    DWORD width = 0;
    DWORD height = 0;
    currentModeSize(&width, &height);
    const float w = collapsed ? 0.0f : static_cast<float>(width);
    const float h = collapsed ? 0.0f : static_cast<float>(height);
    // Strip order: top left, top right, bottom left, bottom right. Coordinates up to 4 repeat the
    // picture four times each way, so at 800 by 600 one tile covers 200 by 150 pixels.
    const LoginVertex quad[4] = {
        {0.0f, 0.0f, 0.5f, 1.0f, 0xFFFFFFFF, 0.0f, 0.0f},
        {w, 0.0f, 0.5f, 1.0f, 0xFFFFFFFF, 4.0f, 0.0f},
        {0.0f, h, 0.5f, 1.0f, 0xFFFFFFFF, 0.0f, 4.0f},
        {w, h, 0.5f, 1.0f, 0xFFFFFFFF, 4.0f, 4.0f},
    };
    device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LoginVertex));
}

// Shared by the real draw and the one in prepareLoginBack, so that both use the same states and
// the prepared program fits the later draw.
void setLoginBackStates(IDirect3DDevice8* d) {
    // Wrapping makes coordinates above 1 repeat the texture; clamping would smear its edge pixels
    // instead of tiling.
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetTexture(0, g_pLoginBackTexture);
    // In Direct3D 8 a vertex format code passed here selects the fixed-function pipeline for that
    // layout.
    d->SetVertexShader(kLoginVertexFormat);
}

// The log-in background's draw as the next frame makes it, with no area, so that a back end that
// builds code at a first draw builds it for the new back buffer now. The states are put back.
void prepareLoginBack() {
    loadLoginBackTexture();
    IDirect3DDevice8* d = device();
    DWORD saved = 0;
    // The block captures the current states. Without it they could not be put back, so the
    // preparation is skipped.
    if (FAILED(d->CreateStateBlock(D3DSBT_ALL, &saved))) {
        return;
    }
    applyDefaultStateBlock();
    d->BeginScene();
    setLoginBackStates(d);
    drawLoginBackQuad(true);
    d->EndScene();
    d->ApplyStateBlock(saved);
    // Deleted at once, since a state block left alive would stand in the way of the next device
    // reset.
    d->DeleteStateBlock(saved);
}

void renderLoginPicture() {
    if (g_FrameHooks.stopRainSounds) {
        g_FrameHooks.stopRainSounds();
    }
    loadLoginBackTexture();
    IDirect3DDevice8* d = device();
    // The depth buffer is cleared as well because renderUserInterface draws with the depth test
    // on.
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d->BeginScene();
    setLoginBackStates(d);
    drawLoginBackQuad(false);
    renderUserInterface();
    d->EndScene();
    const HRESULT level = d->TestCooperativeLevel();
    if (FAILED(level)) {
        logDebug("\n\n\nTestCooperativeLEvel FAILED %x\n\n\n", static_cast<unsigned>(level));
    }
}

void presentFrame() {
    const HRESULT result = device()->Present(nullptr, nullptr, nullptr, nullptr);
    if (FAILED(result)) {
        logDebug("%s\n", DXGetErrorString8(result));
        // These two results lead to the release and reset path from the next frame on; other
        // failures are only logged.
        if (result == D3DERR_DEVICELOST || result == D3DERR_NOTAVAILABLE) {
            g_iDeviceResetState = 1;
        }
    }
}

// In windowed mode the title shows the player logic's traffic (bits a second in and out) and its
// received-sequence mask, written again only when they change.
void updateTrafficTitle() {
    // Starts at -1, so even first figures of 0, 0 and 0 count as a change and are written.
    static int32_t shown[3] = {-1, -1, -1};
    int32_t bitsIn = 0;
    int32_t bitsOut = 0;
    uint32_t mask = 0;
    // The hook is called last in the test, so it is not asked in full screen, and false from it
    // leaves the title as it is.
    if (g_bFullScreenDevice || !g_FrameHooks.trafficFigures ||
        !g_FrameHooks.trafficFigures(&bitsIn, &bitsOut, &mask)) {
        return;
    }
    const int32_t now[3] = {bitsIn, bitsOut, static_cast<int32_t>(mask)};
    if (std::equal(std::begin(now), std::end(now), std::begin(shown))) {
        return;
    }
    std::copy(std::begin(now), std::end(now), std::begin(shown));
    char title[320];
    std::snprintf(title, sizeof(title), "%s  %d/%d %08X", clientWindowTitle(), bitsIn, bitsOut, mask);
    SetWindowText(g_hWnd, title);
}

// Without a status hook the status counts as 1, so the log-in picture is shown. The world needs
// both a status of 0 and a UI state other than 1.
bool loginPictureWanted() {
    const int status = g_FrameHooks.startInformationsStatus ? g_FrameHooks.startInformationsStatus() : 1;
    return g_iUIState == 1 || status != 0;
}

// State 2: restore once the device can be used again; the window is placed again every time.
void waitForReset() {
    if (deviceIsBack()) {
        restoreDeviceObjects();
        // Drawing resumes with the next call; renderFrame returns after this one without a
        // picture.
        g_iDeviceResetState = 0;
        // The wait also covers readying the first frame's programs for the new back buffer. It counts as
        // a wait as long as it really took, unless that work alone outlasted it.
        const DWORD start = GetTickCount();
        const auto begin = std::chrono::steady_clock::now();
        device()->preparePresent();
        if (loginPictureWanted() && device()->buildsProgramsAtFirstDraw()) {
            prepareLoginBack();
        }
        const DWORD spent = GetTickCount() - start;
        // The minimum keeps the unsigned subtraction from wrapping. If the work took 30 ms this
        // sleeps 70; if it took 130, the subtraction is 100 - 100 and it sleeps 0.
        Sleep(kResetWait - std::min<DWORD>(spent, kResetWait));
        // Below the limit the real time is recorded, sleep included; if the work alone reached it,
        // exactly kResetWait is recorded.
        addDeviceResetWait(spent < kResetWait ? waitMillisecondsSince(begin) : kResetWait);
    }
    SetForegroundWindow(g_hWnd);
    const int mode = configuredMode();
    // configuredMode can fall back to the wrapper's current mode, which may lie outside the table,
    // so the index is checked before use.
    if (mode >= 0 && mode < g_D3DWrapper.m_nModes) {
        SetWindowPos(g_hWnd, HWND_TOP, 0, 0, static_cast<int>(g_D3DWrapper.m_Modes[mode].width),
                     static_cast<int>(g_D3DWrapper.m_Modes[mode].height), SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    ShowWindow(g_hWnd, SW_SHOWMAXIMIZED);
    reloadCursors();
}

} // namespace

D3DXVECTOR3 localPlayerPosition() {
    CameraSubject* player = localPlayer();
    return player ? player->GetPosition() : g_vPlayerPosition;
}

// Stores a copy: changing the caller's struct afterwards has no effect until it is passed in
// again.
void setFrameHooks(const FrameHooks& hooks) {
    g_FrameHooks = hooks;
}

const FrameHooks& frameHooks() {
    return g_FrameHooks;
}

void currentModeSize(DWORD* width, DWORD* height) {
    const int mode = g_D3DWrapper.m_iCurrentMode;
    const bool valid = mode >= 0 && mode < g_D3DWrapper.m_nModes;
    *width = valid ? g_D3DWrapper.m_Modes[mode].width : 0;
    *height = valid ? g_D3DWrapper.m_Modes[mode].height : 0;
}

// A negative result from findMode means no match, and the current mode index is then returned
// unchecked. Callers that index the mode table must test the range themselves.
int configuredMode() {
    const int mode =
        g_D3DWrapper.findMode(static_cast<DWORD>(g_iGfxWidth), static_cast<DWORD>(g_iGfxHeight), g_iGfxBpp);
    return mode >= 0 ? mode : g_D3DWrapper.m_iCurrentMode;
}

int worldFramesDrawn() {
    return g_iWorldFramesDrawn;
}

void renderFrame() {
    if (g_FrameHooks.updateMusic) {
        g_FrameHooks.updateMusic();
    }
    // Comes before every early return, so a run of frames that draw nothing does not pile up into
    // one huge frame factor for the first frame drawn after it.
    g_FrameTimer.Tick();
    if (!device()) {
        return;
    }
    switch (g_iDeviceResetState) {
    case 0:
        break;
    case 1:
        releaseLostDevice();
        return;
    case 2:
        waitForReset();
        return;
    default:
        return;
    }
    // The value was set by the user-interface pass of an earlier frame, so the window is destroyed
    // at the start of a frame and not in the middle of a scene.
    if (g_iUIState == -1) {
        DestroyWindow(g_hWnd);
        return;
    }
    updateInput();
    updateTrafficTitle();
    // Both pictures start from the same states, whatever the frame before left set.
    applyDefaultStateBlock();
    if (loginPictureWanted()) {
        renderLoginPicture();
    } else if (g_iUIState == 0) {
        renderWorldPicture();
    } else {
        // Any other UI state draws nothing and skips Present, so the last picture stays on screen.
        return;
    }
    presentFrame();
}

// The field of view is held in degrees and converted to radians; 800 by 600 gives an aspect of
// about 1.333, and a height of 0 gives 1 and avoids a division by zero. The matrix is kept in the
// wrapper because updateViewVolume reads it and renderUserInterface puts it back after its own
// projection.
void setProjection() {
    DWORD width = 0;
    DWORD height = 0;
    currentModeSize(&width, &height);
    const float aspect = height ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const float farPlane = g_FrameHooks.viewDistance ? g_FrameHooks.viewDistance() : kNoMapViewDistance;
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, g_ViewSettings.fieldOfView * D3DX_PI / 180.0f, aspect, kNearPlane,
                               farPlane);
    g_D3DWrapper.m_matProj = projection;
    device()->SetTransform(D3DTS_PROJECTION, &g_D3DWrapper.m_matProj);
}

namespace {

// The point the camera looks at: 4 units ahead of the target point along its turn, pulled towards the
// pivot as the camera leaves the close-up.
D3DXVECTOR3 cameraLookTarget(const CCamera& camera) {
    // Both values are used as angles in radians here, whatever their names say.
    const float a = camera.m_fPitchSpeed;
    const float b = camera.m_fYawSpeed + camera.m_fHeading;
    // With both angles 0 the point lies 4 units towards negative z: a target at z 10 gives 6.
    const D3DXVECTOR3 ahead{camera.m_vTarget.x - 4.0f * std::cos(a) * std::sin(b),
                            camera.m_vTarget.y + 4.0f * std::sin(a),
                            camera.m_vTarget.z - 4.0f * std::cos(a) * std::cos(b)};
    // 1 gives the point ahead, 0 the pivot itself. With the pivot at z 10 and the point at 6, a
    // blend of 0.5 gives 8.
    const float blend = camera.m_fCloseUpBlend;
    return D3DXVECTOR3{camera.m_vPivot.x + (ahead.x - camera.m_vPivot.x) * blend,
                       camera.m_vPivot.y + (ahead.y - camera.m_vPivot.y) * blend,
                       camera.m_vPivot.z + (ahead.z - camera.m_vPivot.z) * blend};
}

// Must run after the new view matrix is stored, since it copies that matrix for the effects. It
// also needs the eye and look target of this frame.
void moveWithPlayer(const D3DXVECTOR3& player) {
    g_matFxView = g_D3DWrapper.m_matView;
    if (g_FrameHooks.placeWeatherEmitters) {
        // Shifts the emitters from the player against the view direction by half the distance from
        // eye to look target: player z 10, eye z 0 and look target z 8 give 6.
        const D3DXVECTOR3 emitters{player.x - 0.5f * (g_vLookTarget.x - g_vEyePosition.x),
                                   player.y - 0.5f * (g_vLookTarget.y - g_vEyePosition.y),
                                   player.z - 0.5f * (g_vLookTarget.z - g_vEyePosition.z)};
        g_FrameHooks.placeWeatherEmitters(emitters, player.y);
    }
    // Light 1 follows the player, 2.5 units above; updateCamera calls this only while effects are
    // shown, so otherwise the light is not moved.
    g_EyeLight.Position = D3DVECTOR{player.x, player.y + 2.5f, player.z};
    device()->SetLight(1, &g_EyeLight);
}

} // namespace

void updateCamera() {
    // Handed over each frame before Update, so the camera works with the current collision source
    // or with none.
    g_Camera.SetCollision(g_FrameHooks.cameraCollision ? g_FrameHooks.cameraCollision() : nullptr);
    // Without a local player the camera stays where it is.
    if (CameraSubject* player = localPlayer()) {
        g_Camera.Update(&g_vEyePosition, *player, static_cast<float>(g_FrameTimer.GetFrameFactor()));
    } else {
        // Keeps the global eye in step with the camera, because the view matrix and later passes
        // read the global.
        g_vEyePosition = g_Camera.m_vEye;
    }
    g_vLookTarget = cameraLookTarget(g_Camera);
    if (g_FrameHooks.setPlayerLookPitch) {
        g_FrameHooks.setPlayerLookPitch(g_Camera.m_fCurrentPitch);
    }
    g_vViewerPosition = g_vEyePosition;
    const D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &g_vEyePosition, &g_vLookTarget, &up);
    g_D3DWrapper.m_matView = view;
    device()->SetTransform(D3DTS_VIEW, &g_D3DWrapper.m_matView);
    if (g_bShowEffects) {
        moveWithPlayer(localPlayerPosition());
    }
}

// Needs the matrices from setProjection and updateCamera of the same frame; with older ones the
// terrain would be collected for the wrong view.
void updateViewVolume() {
    D3DXMATRIX viewProjection;
    const D3DXMATRIX view(g_D3DWrapper.m_matView);
    const D3DXMATRIX projection(g_D3DWrapper.m_matProj);
    // D3DX matrices act on row vectors, so the view comes first and the projection second;
    // swapping them would give a different volume.
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    g_Frustum.Update(viewProjection);
    if (g_FrameHooks.collectVisibleTerrain) {
        g_FrameHooks.collectVisibleTerrain(g_Frustum, g_vViewerPosition);
    }
}

void updateSkyAndWeather() {
    if (g_FrameHooks.updateWeather) {
        g_FrameHooks.updateWeather(g_vPlayerPosition);
    }
    if (g_FrameHooks.updateAtmospherics) {
        g_FrameHooks.updateAtmospherics();
    }
}

void renderSky() {
    const D3DXVECTOR3 position = localPlayerPosition();
    if (g_FrameHooks.renderSkyDome) {
        g_FrameHooks.renderSkyDome(position);
    }
    if (g_FrameHooks.renderSun) {
        // Not normalised: its length is the distance from the eye to the look target.
        const D3DXVECTOR3 look{g_vLookTarget.x - g_vEyePosition.x, g_vLookTarget.y - g_vEyePosition.y,
                               g_vLookTarget.z - g_vEyePosition.z};
        g_FrameHooks.renderSun(position, look);
    }
}

namespace {

// Common start of both creature passes. The callers put back only the world matrix; the culling
// mode and the clamped addressing on stages 0 and 1 stay set afterwards.
void beginCreaturePass() {
    IDirect3DDevice8* d = device();
    d->SetTransform(D3DTS_WORLD, &g_matCreatureWorld);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    for (DWORD stage = 0; stage < 2; ++stage) {
        d->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        d->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    }
}

} // namespace

void renderCreatures() {
    beginCreaturePass();
    if (g_FrameHooks.renderPlayers) {
        // Passes game time, not measured time: a frame factor of 2 gives 0.066 seconds.
        g_FrameHooks.renderPlayers(static_cast<float>(g_FrameTimer.GetFrameSeconds()));
    }
    // Liquids and plants are drawn next and would otherwise inherit the creature matrix.
    setIdentity(D3DTS_WORLD);
}

void renderCreatureAttachments() {
    device()->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    beginCreaturePass();
    if (g_FrameHooks.renderPlayerAttachments) {
        g_FrameHooks.renderPlayerAttachments();
    }
    setIdentity(D3DTS_WORLD);
}

void setWorldIdentity() {
    setIdentity(D3DTS_WORLD);
}

// Replaces all three transforms for flat drawing, then restores view and projection from the
// copies in the wrapper, so those copies must hold the matrices later drawing expects. Lighting
// and fog are left off.
void renderUserInterface() {
    IDirect3DDevice8* d = device();
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    setIdentity(D3DTS_WORLD);
    setIdentity(D3DTS_VIEW);
    d->SetTransform(D3DTS_PROJECTION, &g_matOrtho);
    if (g_FrameHooks.doUI) {
        // Read by the next frame: -1 closes the window, 1 asks for the log-in picture and 0 allows
        // the world.
        g_iUIState = g_FrameHooks.doUI();
    }
    d->SetTextureStageState(0, D3DTSS_MIPFILTER, g_ViewSettings.mipFilter);
    setIdentity(D3DTS_WORLD);
    d->SetTransform(D3DTS_VIEW, &g_D3DWrapper.m_matView);
    d->SetTransform(D3DTS_PROJECTION, &g_D3DWrapper.m_matProj);
}

// Restarts the clock even if a fade is running. The brightness is left alone until
// updateScreenFade runs.
void startScreenFade(DWORD duration) {
    g_DeathFade.duration = duration;
    g_DeathFade.start = timeGetTime();
    g_DeathFade.running = true;
}

namespace {

DWORD scaleChannels(DWORD color, float brightness) {
    DWORD scaled = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const auto channel = static_cast<float>((color >> shift) & 0xFF);
        scaled |= static_cast<DWORD>(channel * brightness) << shift;
    }
    return scaled;
}

} // namespace

// Multiplies light 0 and the ambient state in place, so their full values have to be set again
// before each call or the dimming adds up. prepareWorldPicture does this for the ambient.
void updateScreenFade() {
    // The unsigned subtraction stays right when timeGetTime wraps around. During the delay the
    // result is negative, which the clamp below turns into full brightness.
    const float elapsed = static_cast<float>(static_cast<int32_t>(timeGetTime() - g_DeathFade.start)) -
                          static_cast<float>(DeathFade::kDelay);
    // For a duration of 5000, 17500 ms after the start gives 2500 / 5000 = 0.5. A duration of 0
    // gives 1, which is dark at once without the delay.
    float t = g_DeathFade.duration ? elapsed / static_cast<float>(g_DeathFade.duration) : 1.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float brightness = 1.0f - t;
    g_DeathFade.brightness = brightness;

    IDirect3DDevice8* d = device();
    D3DLIGHT8 light{};
    if (SUCCEEDED(d->GetLight(0, &light))) {
        for (D3DCOLORVALUE* color : {&light.Diffuse, &light.Ambient}) {
            color->r *= brightness;
            color->g *= brightness;
            color->b *= brightness;
        }
        d->SetLight(0, &light);
    }
    DWORD ambient = 0;
    d->GetRenderState(D3DRS_AMBIENT, &ambient);
    d->SetRenderState(D3DRS_AMBIENT, scaleChannels(ambient, brightness));
}

D3DCOLOR terrainLightValue(float sunAngle) {
    float a = std::fmod(sunAngle, 360.0f);
    // fmod keeps the sign of its input, so -90 becomes 270 here.
    if (a < 0.0f) {
        a += 360.0f;
    }
    if (a < 180.0f) {
        return 0;
    }
    // At 225 degrees this is 128 - 45 * 128 / 90 = 64, which the next line copies into all three
    // channels as 0xFF404040. The value never exceeds 128, so no channel carries into the next.
    const auto c = static_cast<DWORD>(128.0f - std::fabs(270.0f - a) * 128.0f / 90.0f);
    return 0xFF000000 + c * 0x010101;
}
