#include "client/Showcase.h"

#include "client/ShowcaseCreatures.h"
#include "client/ShowcasePlayer.h"
#include "engine/D3DUtil.h"
#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "engine/shadows/ModelShadow.h"
#include "models/RenderStateBits.h"
#include "platform/win/VirtualKeys.h"
#include "world/EmfInterface.h"
#include "world/GameMap.h"
#include "world/PlayerSelection.h"

#include <cstdlib>
#include <cstring>

namespace {

// The dusk blue the world is cleared to while no atmospherics give a sky colour.
constexpr D3DCOLOR kDuskBlue = 0xFF2A3A5C;
constexpr int kRingKey = 'T';
// H steps the shadow quality down: projective, circle, none, and round again.
constexpr int kShadowKey = 'H';
constexpr D3DCOLOR kAmbientLight = 0xFF505058;
// The fog begins at this share of the view distance.
constexpr float kFogStart = 0.5f;
// The sun's position angle (degrees) while no atmospherics give one: the afternoon, so that the terrain
// is lit and the creatures cast their shadows.
constexpr float kAfternoonSun = 240.0f;

struct StandInState {
    ShowcasePlayer player;
    // The stand-in stands on the map once one is open.
    bool placed = false;
    bool ring = false;
};

StandInState g_Showcase;

ShowcasePlayer& standIn() {
    if (!g_Showcase.placed && g_pGameMap) {
        g_Showcase.player.PlaceAtMapMiddle();
        g_Showcase.placed = true;
    }
    return g_Showcase.player;
}

CameraSubject* localPlayer() {
    return &standIn();
}

bool getPlayerPosition(D3DXVECTOR3* position) {
    *position = standIn().GetPosition();
    return true;
}

void playerStep(float seconds, int move, int, int, int, int, int) {
    // T pressed since the last frame switches the ring.
    if (GetAsyncKeyState(kRingKey) & 1) {
        g_Showcase.ring = !g_Showcase.ring;
    }
    if (GetAsyncKeyState(kShadowKey) & 1) {
        g_iShadowQuality = (g_iShadowQuality + 2) % 3;
    }
    standIn().Step(seconds, move);
}

// The ring under the stand-in's feet, a body's width across.
void renderPlayers(float frameSeconds) {
    renderShowcaseCreatures(frameSeconds);
    if (!g_Showcase.ring) {
        return;
    }
    const D3DXVECTOR3 feet = standIn().GetPosition();
    const float r = ShowcasePlayer::kRadius;
    g_PlayerSelection.Update(feet, D3DXVECTOR3(feet.x - r, feet.y, feet.z - r),
                             D3DXVECTOR3(feet.x + r, feet.y + 1.8f, feet.z + r));
}

// Until the weather and the atmospherics are wired: an afternoon sun from the south-west, some ambient
// light and a dusk-blue fog over the far half of the view distance.
void showcaseDaylight(const D3DXVECTOR3&) {
    if (!g_pD3DDevice) {
        return;
    }
    D3DLIGHT8 sun;
    initDirectionalLight(sun);
    sun.Diffuse = {0.85f, 0.82f, 0.75f, 1.0f};
    sun.Direction = {0.4f, -0.8f, 0.45f};
    g_pD3DDevice->SetLight(0, &sun);
    g_pD3DDevice->SetRenderState(D3DRS_AMBIENT, kAmbientLight);
    const float far = frameHooks().viewDistance ? frameHooks().viewDistance() : kNoMapViewDistance;
    g_pD3DDevice->SetRenderState(D3DRS_FOGCOLOR, kDuskBlue);
    g_pD3DDevice->SetRenderState(D3DRS_FOGSTART, floatBits(far * kFogStart));
    g_pD3DDevice->SetRenderState(D3DRS_FOGEND, floatBits(far));
}

} // namespace

bool showcaseEnabled() {
    const char* value = std::getenv("VR_SHOWCASE");
    return value && std::strcmp(value, "1") == 0;
}

void wireShowcase(FrameHooks& hooks) {
    if (!showcaseEnabled()) {
        return;
    }
    if (!hooks.startInformationsStatus) {
        hooks.startInformationsStatus = [] { return 0; };
    }
    if (!hooks.localPlayer) {
        hooks.localPlayer = localPlayer;
    }
    if (!hooks.playerAlive) {
        hooks.playerAlive = [] { return 1; };
    }
    if (!hooks.skyColor) {
        hooks.skyColor = [] { return kDuskBlue; };
    }
    if (!hooks.updateWeather) {
        hooks.updateWeather = showcaseDaylight;
    }
    if (!hooks.sunAngle) {
        hooks.sunAngle = [] { return kAfternoonSun; };
    }
    if (!hooks.renderPlayers) {
        hooks.renderPlayers = renderPlayers;
        hooks.renderPlayerAttachments = renderShowcaseAttachments;
        hooks.releaseLogicModels = releaseShowcaseCreatureBuffers;
        hooks.recreateLogicModels = recreateShowcaseCreatureBuffers;
    }
}

void wireShowcaseStartup(StartupHooks& hooks) {
    if (showcaseEnabled() && !hooks.releasePlayerLogic) {
        hooks.releasePlayerLogic = deleteShowcaseCreatures;
    }
}

void wireShowcaseInput(InputHooks& hooks) {
    if (!showcaseEnabled()) {
        return;
    }
    if (!hooks.getPlayerPosition) {
        hooks.getPlayerPosition = getPlayerPosition;
    }
    if (!hooks.playerMayRun) {
        hooks.playerMayRun = [] { return true; };
    }
    if (!hooks.inWorld) {
        hooks.inWorld = [] { return true; };
    }
    if (!hooks.playerStep) {
        hooks.playerStep = playerStep;
    }
}

void showcaseView(float x, float z, float heading) {
    g_Showcase.player.Place(x, z, heading);
    g_Showcase.placed = true;
    const D3DXVECTOR3 feet = g_Showcase.player.GetPosition();
    emfSetPosition({feet.x, feet.y, feet.z}, 1);
}
