#include "client/ShadowWiring.h"

#include "emf_tools/EMFShadowPasses.h"
#include "engine/EngineGlobals.h"
#include "engine/SelectionColorFade.h"
#include "engine/shadows/ProjectiveShadow.h"
#include "engine/shadows/ShadowProjector.h"
#include "engine/shadows/ShadowResources.h"
#include "logic/Model.h"
#include "ui/UIHooks.h"
#include "world/EmfInterface.h"
#include "world/GameMap.h"
#include "world/MapVectors.h"
#include "world/PlayerSelection.h"

namespace {

// The marker's first colour: green, reached at once.
constexpr D3DCOLOR kFirstSelectionColour = 0xFF00FF00;
constexpr DWORD kFirstSelectionFade = 1;

bool loadSelectionTexture(IDirect3DDevice8* device, const BYTE* data, DWORD size) {
    g_PlayerSelection.SetDevice(device);
    const bool loaded = g_PlayerSelection.LoadTexture(data, size);
    g_PlayerSelection.Start(kFirstSelectionColour, kFirstSelectionFade);
    return loaded;
}

// The marker takes a colour at once: its own fade to it over 1 ms, the colour also its current one.
void setMarkerColour(D3DCOLOR colour) {
    g_PlayerSelection.Start(colour, 1);
    g_PlayerSelection.color = colour;
}

// A new target: the marker takes the colour at once and the colour transition starts from it again
// (it runs only while its current colour differs from its target).
void markNewTarget(D3DCOLOR colour) {
    g_SelectionColorFade.current = colour;
    setMarkerColour(colour);
}

bool localPlayerDead() {
    return g_pPlayer != nullptr && g_pPlayer->m_bAlive == 0;
}

void releasePlayerSelection() {
    g_PlayerSelection.Release();
}

void releaseShadowBlocks() {
    releaseShadowStateBlocks(g_pD3DDevice);
}

void createShadowBlocks() {
    createShadowStateBlocks(g_pD3DDevice);
}

void releaseSelectionStateBlocks() {
    g_PlayerSelection.ReleaseStateBlocks();
}

void createSelectionStateBlocks() {
    g_PlayerSelection.CreateStateBlocks();
}

// The projector follows light 0 as the device holds it.
void setShadowLight() {
    D3DLIGHT8 light{};
    if (g_pD3DDevice && SUCCEEDED(g_pD3DDevice->GetLight(0, &light))) {
        g_ShadowProjector.SetLight(D3DXVECTOR3(light.Direction.x, light.Direction.y, light.Direction.z));
    }
}

void createProjectiveShadows() {
    createProjectiveShadowResources();
}

// The game map's faces under a creature; none without a map.
int collectShadowFaces(const D3DXVECTOR3& centre, float radius, const D3DXVECTOR3& groundPoint,
                       IDirect3DVertexBuffer8* buffer, const D3DXVECTOR3& light, float scaleX, float scaleZ,
                       int faceHint) {
    if (!g_pGameMap) {
        return -1;
    }
    return g_pGameMap->CollectShadowFaces(toMap(centre), radius, toMap(groundPoint), buffer, toMap(light),
                                          scaleX, scaleZ, faceHint);
}

} // namespace

void wireShadowsStartup(StartupHooks& hooks) {
    hooks.createShadowStateBlocks = createShadowStateBlocks;
    hooks.loadSelectionTexture = loadSelectionTexture;
    hooks.releasePlayerSelection = releasePlayerSelection;
    hooks.initShadows = initShadows;
    hooks.releaseShadows = releaseShadows;
    setShadowTerrainHooks({collectShadowFaces, renderShadowTexture, emfGetLightValue});
    SelectionFadeHooks fade;
    fade.setMarkerColour = setMarkerColour;
    fade.localPlayerDead = localPlayerDead;
    setSelectionFadeHooks(fade);
}

void wireShadowsFrame(FrameHooks& hooks) {
    hooks.releaseShadowStateBlocks = releaseShadowBlocks;
    hooks.createShadowStateBlocks = createShadowBlocks;
    hooks.releaseSelectionStateBlocks = releaseSelectionStateBlocks;
    hooks.createSelectionStateBlocks = createSelectionStateBlocks;
    hooks.setShadowLight = setShadowLight;
    hooks.releaseProjectiveShadows = releaseProjectiveShadowResources;
    hooks.createProjectiveShadows = createProjectiveShadows;
}

void wireSelectionMarker(InputHooks& input) {
    input.setSelectionColour = markNewTarget;
    UIHooks ui = uiHooks();
    ui.setSelectionMarkerColour = markNewTarget;
    setUIHooks(ui);
}
