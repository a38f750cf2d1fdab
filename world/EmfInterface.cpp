/*
 * Wraps the one game map and the shops container in free functions that cope with either being
 * absent. emfOpenMap comes first: it creates the map and fills the extents that emfLoadShops
 * passes on, and emfLoadShops in turn creates the container that the spheres and holograms go
 * into. Light value, texture detail and water timing are globals and can be set without a map,
 * whereas the cloud texture and the view distances are stored in the map and need one.
 */
#include "world/EmfInterface.h"

#include "EMFShops/EMFShops.h"
#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFSettings.h"
#include "emf_tools/EMFShadowPasses.h"
#include "engine/D3DWrapper.h"
#include "engine/EngineGlobals.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "world/Atmospherics.h"
#include "world/GameMap.h"
#include "world/HologramLookup.h"
#include "world/TriMesh.h"

#include <algorithm>

CEMFShops* g_pShops = nullptr;
float g_fMapSizeX = 0.0f;
float g_fMapSizeY = 0.0f;
float g_fMapSizeZ = 0.0f;

namespace {

// Bytes of one decal face: three 36-byte vertices.
constexpr UINT kDecalFaceBytes = 108;

// Each detail distance equals the view distance of the level below, as with 130 at level 2. Going
// up, the texture divisor never rises and the water interval shrinks.
constexpr ViewDistanceLevel kViewDistanceLevelTable[kViewDistanceLevels] = {
    {100.0f, 70.0f, 4, 0.1},   {130.0f, 100.0f, 2, 0.075}, {160.0f, 130.0f, 1, 0.05},
    {200.0f, 160.0f, 1, 0.04}, {250.0f, 200.0f, 1, 0.033},
};

} // namespace

int emfOpenMap(const char* basePath) {
    if (!g_pD3DDevice) {
        return EMFERR_NULL_PARAMATER;
    }
    // A map that is open goes as emfCloseMap would take it.
    if (g_pGameMap) {
        // emfCloseMap deletes the old map even when its close reports an error, so this early
        // return leaves no map at all.
        if (const int closed = emfCloseMap(); closed != EMF_OK) {
            return closed;
        }
    }
    g_pEMFDevice = g_pD3DDevice;
    g_pGameMap = new CGameMap;
    const int result = g_pGameMap->Open(basePath);
    g_fMapSizeX = g_pGameMap->m_Header.fExtentX;
    g_fMapSizeY = g_pGameMap->m_Header.fExtentY;
    g_fMapSizeZ = g_pGameMap->m_Header.fExtentZ;
    return result;
}

int emfCloseMap() {
    if (!g_pGameMap) {
        return EMF_OK;
    }
    const int result = g_pGameMap->Close();
    delete g_pGameMap;
    g_pGameMap = nullptr;
    return result;
}

void emfSetCloudTexture(IDirect3DTexture8* texture) {
    // The texture is kept in the map object, so a call before emfOpenMap has no effect and a newly
    // opened map needs the call again.
    if (g_pGameMap) {
        g_pGameMap->m_pCloudTexture = g_bOld3dfxCard ? nullptr : texture;
    }
}

int emfSetPosition(const EMFVec3& position, uint8_t loadAll) {
    if (!g_pGameMap) {
        return EMFERR_FILE_NOT_FOUND;
    }
    const int result = g_pGameMap->Restream(position);
    if (result == EMF_OK && loadAll) {
        g_pGameMap->LoadAllCachedTextures();
    }
    return result;
}

void emfSetLightValue(D3DCOLOR value) {
    g_dwEMFLightValue = value;
}

D3DCOLOR emfGetLightValue() {
    return g_dwEMFLightValue;
}

bool emfLoadFogmapTexture(CMemFile& file) {
    if (!g_pGameMap || g_pGameMap->m_TexturesArchive.LoadMemFile(file, "util_textures\\fogmap") == 0) {
        logDebug("::error:: failed to load fogmap texture: dynamic fog will be disabled !\n");
    }
    return true;
}

void emfSetViewDistance(float view, float detail) {
    if (!g_pGameMap) {
        return;
    }
    g_pGameMap->m_fViewDistance = view;
    g_pGameMap->m_fDetailDistance = detail;
    // The qualified name picks CEMFMap's own version, without virtual dispatch and without a
    // position. Both distances are stored before it runs.
    g_pGameMap->CEMFMap::Restream();
    g_Atmospherics.weather.SetFogLimits(view, detail);
}

bool emfLoadShops(const char* path) {
    if (!g_pGameMap) {
        return false;
    }
    // Without a map this is not reached and the old shops stay. From here on they are gone, even
    // if the new file is refused.
    emfFreeShops();
    g_pShops = new CEMFShops;
    if (!g_pShops->LoadFile(path, g_fMapSizeX, g_fMapSizeZ) || !g_pShops->CreateVertexBuffer(g_pD3DDevice)) {
        return false;
    }
    g_pShops->Compact();
    return true;
}

bool emfLoadSpheres(const char* path) {
    if (!g_pShops) {
        return false;
    }
    CMemFile file;
    if (!file.OpenRead(path) || !g_pShops->ReadSpheres(file)) {
        return false;
    }
    g_pShops->Compact();
    return true;
}

void emfFreeShops() {
    if (g_pShops) {
        g_pShops->Free();
        delete g_pShops;
        g_pShops = nullptr;
    }
}

bool emfLoadHoloObjects() {
    return g_pShops && g_pShops->LoadHoloObjects(g_pGameArchive, readHoloMesh2, readHoloMesh1);
}

int emfShopHologram(const D3DXVECTOR3& shopPosition, int32_t& hologram) {
    switch (lookupHologram(shopPosition, hologram)) {
    case HologramAnswer::kFound:
        return kShopHologramFound;
    case HologramAnswer::kNoStructure:
        return kShopNoStructure;
    default:
        return kShopNoPlayer;
    }
}

IDirect3DVertexBuffer8* emfBuildDecal(const EMFVec3& centre, float radius, D3DCOLOR colour) {
    return g_pGameMap ? g_pGameMap->BuildDecal(centre, radius, 1.0f, 1.0f, colour) : nullptr;
}

uint32_t blobShadowAlpha(float life, float lifetime) {
    if (!(lifetime > 0.0f)) {
        return 0;
    }
    // A life of half the lifetime or more gives full alpha, and below that it falls linearly: with
    // lifetime 4, life 2 gives 255 and life 1 gives 127.5, cut to 127.
    const float alpha = 510.0f / lifetime * life;
    // NaN and negative values give 0.
    return alpha > 0.0f ? static_cast<uint32_t>(std::min(alpha, 255.0f)) : 0;
}

bool emfRenderBlobShadow(IDirect3DDevice8* device, IDirect3DVertexBuffer8* buffer, IDirect3DTexture8* texture,
                         float size, float a, float b) {
    if (!buffer || !device || !texture) {
        return false;
    }
    D3DVERTEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    // A buffer of 1080 bytes holds 10 faces. Because desc starts zeroed, a GetDesc that fails
    // without filling it gives 0 faces.
    const int faces = static_cast<int>(desc.Size / kDecalFaceBytes);
    const uint32_t alpha = blobShadowAlpha(a, b);
    // The shift puts the alpha in the top byte of a D3DCOLOR and leaves the colour black: 127
    // becomes 0x7F000000.
    renderBlobTexture(device, texture, buffer, faces, size, alpha << 24);
    return true;
}

void emfSetWaterTiming(double interval) {
    g_dEMFWaterInterval = interval;
}

void emfSetTextureDetail(int divisor) {
    if (divisor == 1 || divisor == 2 || divisor == 4) {
        g_iEMFTextureDetail = divisor;
    }
}

int emfNoOperation() {
    return 0;
}

const ViewDistanceLevel& viewDistanceLevel(int level) {
    return kViewDistanceLevelTable[std::clamp(level, 0, kViewDistanceLevels - 1)];
}

void emfApplyViewDistanceLevel(int level) {
    const ViewDistanceLevel& row = viewDistanceLevel(level);
    // Does nothing without a map, while the two calls after it still take effect.
    emfSetViewDistance(row.view, row.detail);
    emfSetTextureDetail(row.textureDetail);
    emfSetWaterTiming(row.waterTiming);
}
