#include "client/Showcase.h"

#include "client/ShowcaseArm.h"
#include "client/ShowcaseCreatures.h"
#include "client/ShowcasePlayer.h"
#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "engine/Log.h"
#include "engine/shadows/ModelShadow.h"
#include "platform/win/VirtualKeys.h"
#include "tools/gamedata/DemoContent.h"
#include "world/Atmospherics.h"
#include "world/EmfInterface.h"
#include "world/GameMap.h"
#include "world/PlayerSelection.h"

#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

constexpr int kRingKey = 'T';
// H steps the shadow quality down: projective, circle, none, and round again.
constexpr int kShadowKey = 'H';
// K takes the stand-in to the town, looking west (a heading of a quarter turn) over its kiosks.
constexpr int kKioskKey = 'K';
constexpr float kKioskViewHeading = std::numbers::pi_v<float> / 2.0f;

struct StandInState {
    ShowcasePlayer player;
    // The stand-in stands on the map once one is open.
    bool placed = false;
    bool ring = false;
};

// Kept for the whole run, so the CameraSubject pointer that localPlayer hands out stays valid.
StandInState g_Showcase;
void (*g_pfnViewPlayer)(const D3DXVECTOR3&, float) = nullptr;
unsigned g_uViews = 0;

ShowcasePlayer& standIn() {
    // Tested on each call because the first calls can come before a map is open; until then the
    // player is returned where it is. Once placed is set, the middle of the map is not forced on
    // it again.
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

// PageUp and PageDown (pressed since the last frame) move the game clock an hour on or back, Insert
// sets the next weather state at once.
void weatherKeys() {
    // A reference, so with both keys pressed the second step starts from the hour the first one
    // set: 10 becomes 11, then 10 again.
    const GameClock& clock = g_Atmospherics.weather.clock;
    if (GetAsyncKeyState(VK_PRIOR) & 1) {
        showcaseSetTime((clock.hour + 1) % 24, clock.minute);
    }
    if (GetAsyncKeyState(VK_NEXT) & 1) {
        // Adding 23 steps one hour back without a negative remainder: 0 gives 23, and 10 gives 33
        // % 24 = 9.
        showcaseSetTime((clock.hour + 23) % 24, clock.minute);
    }
    if (GetAsyncKeyState(VK_INSERT) & 1) {
        showcaseSetWeather((g_Atmospherics.weather.currentState + 1) % kWeatherStates);
    }
}

void playerStep(float seconds, int move, int, int, int, int, int) {
    // T pressed since the last frame switches the ring.
    if (GetAsyncKeyState(kRingKey) & 1) {
        g_Showcase.ring = !g_Showcase.ring;
    }
    if (GetAsyncKeyState(kShadowKey) & 1) {
        // Adding 2 modulo 3 is one step down that wraps: 2, 1, 0, then 2 again.
        g_iShadowQuality = (g_iShadowQuality + 2) % 3;
    }
    if (GetAsyncKeyState(kKioskKey) & 1) {
        showcaseView(demo::kKioskViewPosition.x, demo::kKioskViewPosition.z, kKioskViewHeading);
    }
    weatherKeys();
    standIn().Step(seconds, move);
}

// The creatures, the arm, and the ring under the stand-in's feet, a body's width across.
void renderPlayers(float frameSeconds) {
    renderShowcaseCreatures(frameSeconds);
    renderShowcaseArm();
    if (!g_Showcase.ring) {
        return;
    }
    const D3DXVECTOR3 feet = standIn().GetPosition();
    const float r = ShowcasePlayer::kRadius;
    // The two corners span a box twice the radius wide and 1.8 high, standing on the feet.
    g_PlayerSelection.Update(feet, D3DXVECTOR3(feet.x - r, feet.y, feet.z - r),
                             D3DXVECTOR3(feet.x + r, feet.y + 1.8f, feet.z + r));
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
    if (!hooks.renderPlayers) {
        // These four go in together, since the buffers released and re-created must belong to the
        // creatures that are drawn.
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
    // Set here because Place went to the player directly; otherwise the next standIn call could
    // move it from the chosen place to the middle of the map.
    g_Showcase.placed = true;
    ++g_uViews;
    const D3DXVECTOR3 feet = g_Showcase.player.GetPosition();
    emfSetPosition({feet.x, feet.y, feet.z}, 1);
    if (g_pfnViewPlayer != nullptr) {
        g_pfnViewPlayer(feet, heading);
    }
}

unsigned showcaseViews() {
    return g_uViews;
}

void setShowcaseViewPlayer(void (*place)(const D3DXVECTOR3& feet, float heading)) {
    g_pfnViewPlayer = place;
}

void showcaseSetTime(int hour, int minute) {
    g_Atmospherics.weather.clock.SetTime(hour, minute, 0);
    // Logs what the clock holds after the call, which differs from the request when a field was
    // out of range.
    logDebug("showcase: the time is %.2d:%.2d\n", g_Atmospherics.weather.clock.hour,
             g_Atmospherics.weather.clock.minute);
}

void showcaseSetWeather(int state) {
    g_Atmospherics.weather.SetState(state);
    logDebug("showcase: weather state %d\n", g_Atmospherics.weather.currentState);
}
