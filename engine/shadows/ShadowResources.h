#pragma once
// The shadow resources that every creature shares: the circle texture of the game archive, the 256 x 256
// render target with its depth surface that a creature's silhouette is drawn into, and the two state
// blocks of that pass (one applied for it, one that keeps the caller's states). They live from start-up
// to shut-down and are given up and made again across a device loss.

#include "platform/d3d8/d3d8.h"

struct ShadowResources {
    IDirect3DTexture8* pCircleTexture = nullptr;
    IDirect3DTexture8* pRenderTexture = nullptr;
    IDirect3DSurface8* pRenderSurface = nullptr;
    IDirect3DSurface8* pDepthSurface = nullptr;
    DWORD dwPassBlock = 0;
    DWORD dwSavedBlock = 0;
};

extern ShadowResources g_ShadowResources;

// The projector's wrapper, the circle texture ("util_textures\shadow_circle"; without it no circle
// shadows) and the projective resources. Always true: the client runs without shadows.
bool initShadows();
// The circle texture, then the projective resources.
void releaseShadows();
// The two state blocks, the render target and its depth surface (each failure logged, leaving the
// render target null), then the quality limits of old cards. Always true.
bool createProjectiveShadowResources();
// Releases what exists and nulls it; safe to call twice.
void releaseProjectiveShadowResources();
