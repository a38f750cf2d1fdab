#pragma once
// The terrain map interface: the free functions through which start-up, the frame, the video options,
// the particle effects and shut-down reach the one game map, and the library-wide values they set.

#include "emf_tools/EMFFormat.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>

class CEMFShops;
class CMemFile;

// The shops container; null until shops are loaded.
extern CEMFShops* g_pShops;
// The open map's extents, copied from its header when it is opened.
extern float g_fMapSizeX;
extern float g_fMapSizeY;
extern float g_fMapSizeZ;

// Creates the game map with the engine's device and opens it at the base path (a map that is open is
// closed and destroyed first). The open's result; after a failed open the object stays for
// emfCloseMap. EMFERR_NULL_PARAMATER without a device.
int emfOpenMap(const char* basePath);
// Closes and destroys the map; the close's result, 0 when none is open.
int emfCloseMap();
// The texture the terrain modulates onto the ground in a second stage: none on an adapter with the
// old-3dfx quirk.
void emfSetCloudTexture(IDirect3DTexture8* texture);
// Streams the map around the position, then, when loadAll is set, loads every queued texture.
// EMFERR_FILE_NOT_FOUND without a map.
int emfSetPosition(const EMFVec3& position, uint8_t loadAll);
void emfSetLightValue(D3DCOLOR value);
D3DCOLOR emfGetLightValue();
// Loads "util_textures\fogmap" of the map's textures archive into the file; a missing entry is
// logged. True in both cases.
bool emfLoadFogmapTexture(CMemFile& file);
// The map's view and detail distances, then a re-stream (nothing before the first position), then the
// weather's fog limits.
void emfSetViewDistance(float view, float detail);
// A decal of the ground around the centre in a vertex buffer that the caller owns, or null.
IDirect3DVertexBuffer8* emfBuildDecal(const EMFVec3& centre, float radius, D3DCOLOR colour);
// Draws a decal with the blob texture, faded by the alpha of blobShadowAlpha (a, b): the effects pass a
// particle's life and lifetime. False without buffer, device or texture.
bool emfRenderBlobShadow(IDirect3DDevice8* device, IDirect3DVertexBuffer8* buffer, IDirect3DTexture8* texture,
                         float size, float a, float b);
// Seconds between two water texture updates.
void emfSetWaterTiming(double interval);
// 1, 2 or 4 divide the size of textures loaded from now on; other values are ignored.
void emfSetTextureDetail(int divisor);
// A new shops container with the shops file at the path, sorted into the map's grid, with its cells'
// vertex buffers (earlier shops are freed first); false without a map or when the file is refused.
bool emfLoadShops(const char* path);
// The spheres file at the path into the shops' grid; false without shops or when it is refused.
bool emfLoadSpheres(const char* path);
// Frees and deletes the shops.
void emfFreeShops();
// The hologram meshes and textures of the shops from the game archive (readHoloMesh2 for the
// projector, readHoloMesh1 for the hologram); false without shops or when one is missing.
bool emfLoadHoloObjects();
// The shops' question to the game model through the hologram lookup.
int emfShopHologram(const D3DXVECTOR3& shopPosition, int32_t& hologram);
// Takes nothing and does nothing: 0.
int emfNoOperation();

// The alpha of a blob shadow for a particle's life a out of its lifetime b: 510 / b x a, clamped to
// 0..255; 0 for a lifetime of 0 or less.
uint32_t blobShadowAlpha(float life, float lifetime);

// The video options' view-distance levels 0 to 4 and what each sets.
struct ViewDistanceLevel {
    float view;
    float detail;
    int textureDetail;
    double waterTiming;
};
constexpr int kViewDistanceLevels = 5;
// The level's row (clamped to 0..4).
const ViewDistanceLevel& viewDistanceLevel(int level);
// Sets the view and detail distances, the texture detail and the water timing of the level.
void emfApplyViewDistanceLevel(int level);
