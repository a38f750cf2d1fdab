/*
 * Puts free functions between the engine's hook tables and the open map, so the engine reaches the
 * terrain without holding a map pointer. The wrappers that use g_pGameMap or g_pShops read it at
 * the moment of the call and do nothing, or return a fallback value, when it is null. Opening a
 * map does not link its grid: linkMapBoxes does that as a separate step, and closeMap drops the
 * links again.
 */
#include "client/MapWiring.h"

#include "EMFShops/EMFShops.h"
#include "engine/Camera.h"
#include "engine/Frame.h"
#include "engine/Frustum.h"
#include "engine/NearShopList.h"
#include "engine/Startup.h"
#include "fx/FxTerrainHooks.h"
#include "world/EmfInterface.h"
#include "world/GameMap.h"
#include "world/MapVectors.h"

namespace {

// The camera's collision against the game map's collision faces.
class MapCameraCollision : public CameraCollision {
public:
    bool TestLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to) override {
        return g_pGameMap && g_pGameMap->m_MapBoxes.TestLine(toMap(from), toMap(to)) != 0;
    }
};

// One object is enough, since it holds no state and looks up the map on each call; the pointer
// below tells whether it may be handed out.
MapCameraCollision g_CameraCollision;
// Set once the grid has been linked.
CameraCollision* g_pCameraCollision = nullptr;
// Points into the map object itself, so it is valid only as long as that map.
CMapBoxes* g_pLinkedMapBoxes = nullptr;

int openMap(const char* path) {
    return emfOpenMap(path);
}

// The links go with the map: a map opened later is not linked until its grid is linked again.
void closeMap() {
    // The terrain hooks given to the effects stay registered; groundUnder and sweepRadius cope by
    // testing g_pGameMap on each call.
    emfCloseMap();
    g_pCameraCollision = nullptr;
    g_pLinkedMapBoxes = nullptr;
}

CArchiveFile* mapTextureArchive() {
    return g_pGameMap ? &g_pGameMap->m_TexturesArchive : nullptr;
}

uint32_t groundUnder(D3DXVECTOR3* point, const D3DXVECTOR3& direction) {
    if (!g_pGameMap) {
        return 0;
    }
    // The grid works on this copy; only the height goes back, so the caller's x and z stay exact.
    // With no map the point is untouched and the flags are 0.
    EMFVec3 p = toMap(*point);
    const uint32_t flags = static_cast<uint32_t>(g_pGameMap->m_MapBoxes.GroundUnder(p, toMap(direction)));
    point->y = p.y;
    return flags;
}

// Without a map the trace returns at once, as the effects' arcs do while their grid is null.
void sweepRadius(const D3DXVECTOR3& start, const D3DXVECTOR3& velocity, float gravity, float* timeLimit,
                 D3DXVECTOR3* normal) {
    if (!g_pGameMap) {
        return;
    }
    // The grid writes the normal on a hit only; otherwise the caller's stays.
    float faceNormal[3] = {};
    // Seeding the array keeps the caller's value through a miss: (0, 1, 0) goes in and comes back
    // unchanged. With a null normal the result stays in the array and is dropped.
    if (normal) {
        faceNormal[0] = normal->x;
        faceNormal[1] = normal->y;
        faceNormal[2] = normal->z;
    }
    g_pGameMap->m_MapBoxes.SweepRadius(toMap(start), toMap(velocity), gravity, timeLimit, faceNormal);
    if (normal) {
        *normal = D3DXVECTOR3(faceNormal[0], faceNormal[1], faceNormal[2]);
    }
}

IDirect3DVertexBuffer8* buildDecal(const D3DXVECTOR3& centre, float radius, D3DCOLOR colour) {
    return emfBuildDecal(toMap(centre), radius, colour);
}

// The grid goes to every holder that exists: the camera collision, the effects' terrain queries and the
// plants (which take it at their start-up step).
void linkMapBoxes() {
    if (!g_pGameMap) {
        return;
    }
    g_pCameraCollision = &g_CameraCollision;
    g_pLinkedMapBoxes = &g_pGameMap->m_MapBoxes;
    // Starts from the registered table and replaces four entries, so hooks set elsewhere are kept.
    FxTerrainHooks terrain = fxTerrainHooks();
    terrain.groundUnder = groundUnder;
    terrain.buildDecal = buildDecal;
    terrain.renderBlobShadow = emfRenderBlobShadow;
    terrain.sweepRadius = sweepRadius;
    setFxTerrainHooks(terrain);
}

CameraCollision* cameraCollision() {
    // Null both before the link step and while no map is open.
    return g_pGameMap ? g_pCameraCollision : nullptr;
}

void setMapPosition(const D3DXVECTOR3& position) {
    if (g_pGameMap) {
        g_pGameMap->SetPosition(toMap(position));
    }
}

void loadAllCachedTextures() {
    if (g_pGameMap) {
        g_pGameMap->LoadAllCachedTextures();
    }
}

void loadNextCachedTexture() {
    if (g_pGameMap) {
        g_pGameMap->LoadNextCachedTexture();
    }
}

float viewDistance() {
    return g_pGameMap ? g_pGameMap->m_fViewDistance : kNoMapViewDistance;
}

void collectVisibleTerrain(const CFrustum& frustum, const D3DXVECTOR3& viewer) {
    if (g_pGameMap) {
        g_pGameMap->CollectVisible(frustum, toMap(viewer));
    }
}

void renderTerrainOpaque() {
    if (g_pGameMap) {
        g_pGameMap->RenderOpaque();
    }
}

void renderTerrainAlpha() {
    if (g_pGameMap) {
        g_pGameMap->RenderAlpha();
    }
}

void renderTerrainLiquids() {
    if (g_pGameMap) {
        g_pGameMap->RenderLiquids();
    }
}

void renderSortFaces(const D3DXVECTOR3& eye) {
    if (g_pGameMap) {
        g_pGameMap->RenderSortFaces(toMap(eye));
    }
}

void clearTextureMarks() {
    if (g_pGameMap) {
        g_pGameMap->ClearTextureMarks();
    }
}

void releaseTerrainDeviceObjects() {
    if (g_pGameMap) {
        g_pGameMap->ReleaseDeviceObjects();
    }
}

void initTerrainDeviceObjects() {
    if (g_pGameMap) {
        g_pGameMap->InitDeviceObjects();
    }
}

// Shops depend on g_pShops, not on the map pointer, because they are loaded and freed by start-up
// hooks of their own.
void collectNearShops(float x, float z, float radius, NearShopList& cells) {
    if (g_pShops) {
        g_pShops->CollectNear(x, z, radius, cells);
    }
}

void renderShops(const NearShopList& cells) {
    if (g_pShops) {
        // Draws the cells that collectNearShops gathered, so that has to run first on the same
        // list.
        g_pShops->RenderShops(cells, g_Frustum, g_pBoardTexture, emfShopHologram);
    }
}

void releaseShopStateBlocks() {
    if (g_pShops) {
        g_pShops->ReleaseStateBlocks();
    }
}

void initShopStateBlocks() {
    if (g_pShops) {
        g_pShops->InitStateBlocks();
    }
}

} // namespace

CMapBoxes* linkedMapBoxes() {
    return g_pGameMap ? g_pLinkedMapBoxes : nullptr;
}

void wireMapStartup(StartupHooks& hooks) {
    hooks.openMap = openMap;
    hooks.loadShops = emfLoadShops;
    hooks.loadSpheres = emfLoadSpheres;
    hooks.loadHoloObjects = emfLoadHoloObjects;
    hooks.freeShops = emfFreeShops;
    hooks.closeMap = closeMap;
    hooks.mapTextureArchive = mapTextureArchive;
    // wirePlayerLogicStartup saves this entry and wraps it, so the map has to be wired first.
    // Wired later, this line would replace the wrapper and the player logic would get no motion
    // grid.
    hooks.linkMapBoxes = linkMapBoxes;
}

void wireMapFrame(FrameHooks& hooks) {
    hooks.cameraCollision = cameraCollision;
    hooks.viewDistance = viewDistance;
    hooks.collectVisibleTerrain = collectVisibleTerrain;
    hooks.setTerrainLightValue = emfSetLightValue;
    hooks.renderTerrainOpaque = renderTerrainOpaque;
    hooks.renderTerrainAlpha = renderTerrainAlpha;
    hooks.renderTerrainLiquids = renderTerrainLiquids;
    hooks.renderSortFaces = renderSortFaces;
    hooks.clearTextureMarks = clearTextureMarks;
    hooks.releaseTerrainDeviceObjects = releaseTerrainDeviceObjects;
    hooks.initTerrainDeviceObjects = initTerrainDeviceObjects;
    hooks.collectNearShops = collectNearShops;
    hooks.renderShops = renderShops;
    hooks.releaseShopStateBlocks = releaseShopStateBlocks;
    hooks.initShopStateBlocks = initShopStateBlocks;
}

void wireMapInput(InputHooks& hooks) {
    hooks.setMapPosition = setMapPosition;
    hooks.loadAllCachedTextures = loadAllCachedTextures;
    hooks.loadNextCachedTexture = loadNextCachedTexture;
}
