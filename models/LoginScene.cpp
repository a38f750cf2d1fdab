/*
 * Draws the local creature into a small viewport, one complete pass per call to renderLoginScene.
 * Mouse movement and hook results update the shared view g_View, the creature is posed and
 * measured, and the two camera placements for the current screen are blended by the fade. The
 * order matters: the bounds need the pose, and the camera needs the measured height. Device state
 * is saved only once it is certain that something will be drawn, and put back afterwards.
 */
#include "models/LoginScene.h"

#include "engine/D3DWrapper.h"
#include "engine/MainWindow.h"
#include "engine/shadows/ModelShadow.h"
#include "models/CreatureObject.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/sys/SysClock.h"

#include <algorithm>
#include <numbers>

namespace {

LoginSceneHooks g_Hooks;
LoginSceneView g_View;

constexpr float kTiltLow = -0.2f;
constexpr float kTiltHigh = 0.4f;
// A fade is complete after 250 milliseconds.
constexpr float kFadePerMillisecond = 0.004f;
constexpr DWORD kViewportWidth = 138;
constexpr DWORD kViewportHeight = 287;

struct Placement {
    D3DXVECTOR3 eye;
    D3DXVECTOR3 look;
};

// The model is drawn this much lower than its own origin.
constexpr float kModelDrop = -0.8f;

// The two camera placements for a model of height h whose feet are drawn at the height base: the heights
// are measured from the drawn feet, so that the face view looks at the drawn head.
Placement fullBody(float h, float base) {
    // With h = 2 and base = -0.8 the eye is at height 1.2, two units in front, and looks at height
    // 0.3.
    return {D3DXVECTOR3(0.0f, base + h, -h), D3DXVECTOR3(0.0f, base + 0.55f * h, 0.0f)};
}

Placement face(float h, float base, float tilt) {
    // Tilt moves only the eye, so the camera swings up or down around the head. With h = 2, base =
    // -0.8 and tilt 0.4 the look point is at 1.1 and the eye at 1.7, 0.6 units in front.
    return {D3DXVECTOR3(0.0f, base + 0.95f * h + 1.5f * tilt, -0.3f * h),
            D3DXVECTOR3(0.0f, base + 0.95f * h, 0.0f)};
}

bool shown(LoginSceneScreen screen, DWORD* start) {
    *start = 0;
    // The start is zeroed first, so it holds a defined value even when no hook is connected.
    return g_Hooks.screenShown != nullptr && g_Hooks.screenShown(screen, start);
}

DWORD fadeStart(LoginSceneScreen screen) {
    DWORD start = 0;
    // Visibility is ignored on purpose of the fallback cases: only the start time is wanted, and
    // it stays 0 without a hook.
    shown(screen, &start);
    return start;
}

// The camera of the creation screen: the two placements and the fade whose start blends them. False
// for a screen number that shows no model.
bool cameraFor(int screen, const LoginSceneView& view, Placement* from, Placement* to, DWORD* start) {
    const Placement body = fullBody(view.fHeight, view.fBase);
    const Placement head = face(view.fHeight, view.fBase, view.fTilt);
    const auto set = [&](const Placement& a, const Placement& b, DWORD since) {
        *from = a;
        *to = b;
        *start = since;
        return true;
    };
    DWORD since = 0;
    // The first visible window wins, so the order of the tests counts. When neither is visible,
    // the last line blends towards the view that belongs to the screen: the face on screen 1, the
    // full body on screen 2.
    if (screen == 1) {
        if (shown(LoginSceneScreen::RaceDescription, &since)) {
            return set(head, body, since);
        }
        if (shown(LoginSceneScreen::CustomizeStart, &since)) {
            return set(body, head, since);
        }
        return set(body, head, fadeStart(LoginSceneScreen::ChooseCharacter));
    }
    if (screen == 2) {
        if (shown(LoginSceneScreen::CustomizeStart, &since)) {
            return set(body, head, since);
        }
        if (shown(LoginSceneScreen::RaceDescription, &since)) {
            return set(head, body, since);
        }
        return set(head, body, fadeStart(LoginSceneScreen::CustomizeStats));
    }
    return false;
}

void followMouseLook() {
    if (g_bMouseLook == 0) {
        return;
    }
    // Turn and drag add up pixel differences for as long as mouse-look is on.
    g_View.fTurn += g_fMouseX - g_fLastMouseMessageX;
    g_View.fDrag += g_fMouseY - g_fLastMouseMessageY;
    // At least 1, to keep the division below away from zero.
    const float height = static_cast<float>(std::max<UINT>(g_D3DWrapper.m_DisplayMode.Height, 1));
    // A drag of 100 pixels on a height of 600 gives a tilt of 0.2. The drag itself is not clamped,
    // so movement past the limit must be undone before the tilt reacts again.
    g_View.fTilt = std::clamp(g_View.fDrag / height * 1.2f, kTiltLow, kTiltHigh);
}

// The idle posed at the clock's frame; the skin is never inflated here.
void poseIdle(CCreatureObject& creature, DWORD now) {
    const int32_t idle = loginSceneIdle(g_Hooks.modelType != nullptr ? g_Hooks.modelType() : 0);
    creature.PlayAnimation(idle, 0);
    const int32_t length = creature.GetAnimationLength(idle);
    // The clock wraps round the animation: length 1000 at time 12345 gives frame 345. A length of
    // 0 would make the modulo divide by zero, so it gives frame 0.
    const int32_t frame = length > 0 ? static_cast<int32_t>(now % static_cast<DWORD>(length)) : 0;
    // The inflation is a global that other drawing shares, so it is zeroed only around the posing
    // and then put back.
    const float inflation = g_fSkinInflation;
    g_fSkinInflation = 0.0f;
    creature.PoseAtFrame(frame, frame);
    g_fSkinInflation = inflation;
}

void measure(const CCreatureObject& creature) {
    // Asked before the early return and on the first measurement too, because the call also clears
    // the flag; a flag left set would cause another measurement on the next draw.
    const bool changed = g_Hooks.takeModelChanged != nullptr && g_Hooks.takeModelChanged();
    // The first measurement is kept until the model changes, so the camera does not move with the
    // idle animation.
    if (g_View.bMeasured && !changed) {
        return;
    }
    D3DXVECTOR3 minimum, maximum;
    creature.GetPoseBounds(&minimum, &maximum);
    const float scale = g_Hooks.modelScale != nullptr ? g_Hooks.modelScale() : 1.0f;
    g_View.fHeight = (maximum.y - minimum.y) * scale;
    // Pose bounds from y = 0 to 2 at scale 1 give a height of 2 and feet drawn at -0.8.
    g_View.fBase = kModelDrop + minimum.y * scale;
    g_View.bMeasured = true;
}

// What the scene changes and sets back.
struct SavedState {
    D3DXMATRIX world, view, projection;
    D3DVIEWPORT8 viewport{};
    DWORD lighting = 0;
    DWORD diffuseSource = 0;
    DWORD ambient = 0;
    D3DMATERIAL8 material{};
};

SavedState save(IDirect3DDevice8* d) {
    SavedState s;
    d->GetTransform(D3DTS_WORLD, &s.world);
    d->GetTransform(D3DTS_VIEW, &s.view);
    d->GetTransform(D3DTS_PROJECTION, &s.projection);
    d->GetViewport(&s.viewport);
    d->GetRenderState(D3DRS_LIGHTING, &s.lighting);
    d->GetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, &s.diffuseSource);
    d->GetRenderState(D3DRS_AMBIENT, &s.ambient);
    d->GetMaterial(&s.material);
    return s;
}

void restore(IDirect3DDevice8* d, const SavedState& s) {
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, s.diffuseSource);
    d->SetMaterial(&s.material);
    d->SetRenderState(D3DRS_LIGHTING, s.lighting);
    d->SetRenderState(D3DRS_AMBIENT, s.ambient);
    d->SetTransform(D3DTS_WORLD, &s.world);
    d->SetTransform(D3DTS_VIEW, &s.view);
    d->SetTransform(D3DTS_PROJECTION, &s.projection);
    d->SetViewport(&s.viewport);
}

void setLights(IDirect3DDevice8* d, const Placement& camera) {
    D3DLIGHT8 light{};
    BOOL enabled = FALSE;
    d->GetLightEnable(0, &enabled);
    // Fields not set below, and the alpha values, come from the current light 0 if it is on,
    // otherwise from the zeroed structure.
    if (enabled) {
        d->GetLight(0, &light);
    }
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, light.Diffuse.a};
    light.Ambient = {1.0f, 1.0f, 1.0f, light.Ambient.a};
    light.Position = camera.eye;
    // The light shines from the eye towards the look point, so the side facing the camera is lit.
    // Direct3D ignores position, range and attenuation for a directional light.
    D3DXVECTOR3 direction = camera.look - camera.eye;
    light.Direction = direction;
    light.Range = 3.0f;
    light.Attenuation0 = 0.0f;
    d->SetLight(0, &light);
    d->LightEnable(0, TRUE);
    d->LightEnable(1, FALSE);
    D3DMATERIAL8 material{};
    material.Diffuse = {0.8f, 0.8f, 0.8f, 0.0f};
    material.Specular = {0.8f, 0.8f, 0.8f, 0.0f};
    material.Emissive = {0.2f, 0.2f, 0.2f, 0.0f};
    d->SetMaterial(&material);
    d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    d->SetRenderState(D3DRS_AMBIENT, 0xBBBBBB);
}

} // namespace

void setLoginSceneHooks(const LoginSceneHooks& hooks) {
    g_Hooks = hooks;
}

const LoginSceneHooks& loginSceneHooks() {
    return g_Hooks;
}

const LoginSceneView& loginSceneView() {
    return g_View;
}

int32_t loginSceneIdle(int32_t modelType) {
    switch (modelType) {
    case 0:
        return 162;
    case 1:
        return 177;
    case 3:
        return 167;
    default:
        return 0;
    }
}

void resetSelectionColorFade() {
    // The measured height and base stay, so a reset does not cause a new measurement.
    g_View.fTurn = 0.0f;
    g_View.fTilt = 0.0f;
    g_View.fDrag = 0.0f;
}

void renderLoginScene() {
    followMouseLook();
    const int screen = g_Hooks.creationScreen != nullptr ? g_Hooks.creationScreen() : 0;
    if (screen == 1) {
        // Screen 1 keeps the face view level. The drag still accumulates there and counts again
        // once mouse-look sets the tilt on another screen.
        g_View.fTilt = 0.0f;
    }
    CCreatureObject* creature = g_Hooks.localCreature != nullptr ? g_Hooks.localCreature() : nullptr;
    IDirect3DDevice8* d = creature != nullptr ? creature->GetDevice() : nullptr;
    if (d == nullptr) {
        return;
    }
    // The mesh is switched before posing and measuring, so that both work on the body that will be
    // drawn.
    if (g_Hooks.localBody != nullptr) {
        creature->SetCurrentMesh(g_Hooks.localBody());
    }
    const DWORD now = timeGetTime();
    poseIdle(*creature, now);
    measure(*creature);
    Placement from, to;
    DWORD start = 0;
    // Still before any device state is touched, so returning here needs no restore.
    if (!cameraFor(screen, g_View, &from, &to, &start)) {
        return;
    }
    // 125 milliseconds into the fade p is 0.5. A start of 0 counts as long past and gives 1, the
    // target placement.
    const float p = std::min(static_cast<float>(now - start) * kFadePerMillisecond, 1.0f);
    const Placement camera{from.eye + (to.eye - from.eye) * p, from.look + (to.look - from.look) * p};

    const SavedState saved = save(d);
    // Starting from the saved viewport keeps its depth range.
    D3DVIEWPORT8 viewport = saved.viewport;
    // Centres the 800 x 600 layout: at 1024 x 768 the corner is at (577, 249).
    viewport.X = (g_D3DWrapper.m_DisplayMode.Width - 800) / 2 + 465;
    viewport.Y = (g_D3DWrapper.m_DisplayMode.Height - 600) / 2 + 165;
    viewport.Width = kViewportWidth;
    viewport.Height = kViewportHeight;
    d->SetViewport(&viewport);
    D3DXMATRIX identity, view, projection;
    D3DXMatrixIdentity(&identity);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &camera.eye, &camera.look, &up);
    // Geometry is visible from 0.1 to 4 units deep. For a model 2 high, the full-body look point
    // is about 2.2 units from the eye.
    D3DXMatrixPerspectiveFovLH(&projection, std::numbers::pi_v<float> / 3.0f, 0.6f, 0.1f, 4.0f);
    d->SetTransform(D3DTS_WORLD, &identity);
    d->SetTransform(D3DTS_VIEW, &view);
    d->SetTransform(D3DTS_PROJECTION, &projection);
    // Clear is confined to the current viewport, so it has to follow SetViewport; before it, the
    // whole target would turn black.
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    setLights(d, camera);

    // No shadow while the preview draws.
    const int shadowQuality = g_iShadowQuality;
    g_iShadowQuality = 0;
    if (g_Hooks.resetMotion != nullptr) {
        g_Hooks.resetMotion();
    }
    D3DXMATRIX rotation, placement;
    // Each pixel of turn counts as two thirds of a degree, so 90 pixels turn the model by 60
    // degrees.
    D3DXMatrixRotationYawPitchRoll(&rotation, g_View.fTurn * std::numbers::pi_v<float> / 180.0f * 2.0f / 3.0f,
                                   0.0f, 0.0f);
    D3DXMatrixTranslation(&placement, 0.0f, kModelDrop, 0.0f);
    D3DXMatrixMultiply(&placement, &rotation, &placement);
    creature->SetTransform(placement, 1.0f);
    creature->Render();
    g_iShadowQuality = shadowQuality;
    restore(d, saved);
}
