#pragma once
// One frame of the client: music and timer, the device-loss states, the quit test, the input step,
// then the log-in background or the world with the user interface on top, and Present. The layers
// above take part through FrameHooks.

#include "engine/NearShopList.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"

// Stand-in far plane and near-shops radius while no terrain map gives its view distance.
constexpr float kNoMapViewDistance = 200.0f;

extern IDirect3DTexture8* g_pLoginBackTexture;
extern NearShopList g_NearShops;
extern D3DXVECTOR3 g_vEyePosition;
// The eye, copied after the view matrix is built; the terrain's visibility and sorting use it.
extern D3DXVECTOR3 g_vViewerPosition;
extern D3DXVECTOR3 g_vLookTarget;
// The view matrix as the particle effects see it.
extern D3DXMATRIX g_matFxView;
extern int g_bShowShops;
extern int g_bShowEffects;
extern DWORD g_dwFillMode;
// The faces drawn in this frame's world picture (0 at its start; the plants add theirs).
extern int g_iDrawnFaces;

// The display mode of the settings; 0 until the settings are read, which keeps the current mode.
extern int g_iGfxWidth;
extern int g_iGfxHeight;
extern int g_iGfxBpp;

// The while-dead fade of the world picture: full brightness for the delay, then down to 0 over the
// duration, scaling light 0, the ambient light and the clear colour.
struct DeathFade {
    static constexpr DWORD kDelay = 15000;
    DWORD start = 0;
    DWORD duration = 0;
    bool running = false;
    float brightness = 1.0f;
};
extern DeathFade g_DeathFade;

void renderFrame();
// Frames that drew the world picture (not the log-in picture) since the start.
int worldFramesDrawn();

void setProjection();
void updateCamera();
void updateViewVolume();
void updateSkyAndWeather();
void renderSky();
void renderCreatures();
void renderCreatureAttachments();
void setWorldIdentity();
void renderUserInterface();

void startScreenFade(DWORD duration);
void updateScreenFade();

// The terrain's light grey for the sun's position angle in degrees: brightest (128) at 270, falling
// to 0 at 180 and 360, 0 for the rest of the circle.
D3DCOLOR terrainLightValue(float sunAngle);

// The local player's position (the input step's player position while there is none).
D3DXVECTOR3 localPlayerPosition();

// Width and height of the wrapper's current display mode (0 when there is none).
void currentModeSize(DWORD* width, DWORD* height);
// The table entry for the configured display mode, or the current one when it has none.
int configuredMode();
