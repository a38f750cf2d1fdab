#pragma once
// The start-up and the shut-down of the client, each in its fixed order: later steps use what earlier
// ones made, and the shut-down releases users before what they use. The steps of the layers above the
// engine are called through StartupHooks (engine/StartupHooks.h).

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"

class ID3DXMatrixStack;

// The device again, as the renderers of the models read it (set by initDirectX).
extern IDirect3DDevice8* g_pD3DDeviceCopy;
extern ID3DXMatrixStack* g_pMatrixStack;
// 1: the client runs full screen (always).
extern BYTE g_bFullScreen;
// The device reports z-bias in its raster capabilities.
extern BOOL g_bZBiasSupported;
// "hospital_128x128_32" of the map's texture archive; null when it failed.
extern IDirect3DTexture8* g_pBoardTexture;

// The whole start-up; false after the first failed step (it has shown or logged its message).
bool initGame();
// The shut-down; "Exiting game:\n" on every call, the work on the first only.
void exitGame();

bool initDirectX();
bool initWorld();
bool initLocals();
bool initTCPAndLogic();

void releaseLogic();
void releaseLocals();
void releaseWorld();
void releaseDirectX();

// The window title: the product, the client version and the build's notice.
const char* clientWindowTitle();
