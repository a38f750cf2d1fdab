/*
 * Owns the player logic's lifetime and connects it to the start-up, frame, input, effects, UI,
 * login scene and network screen hooks. With the showcase off, the frame and input wiring installs
 * the player logic's functions directly. With it on, the join functions save what the showcase
 * installed and put wrappers in its place, which run both or choose between them by playerInWorld.
 * The link step and the screen messages are wrapped in the same manner: the old function is saved,
 * then called from the new one.
 */
#include "client/PlayerLogicWiring.h"

#include "client/LogicMeshes.h"
#include "client/MapMotionGrid.h"
#include "client/Showcase.h"
#include "client/ShowcaseCreatures.h"
#include "engine/Log.h"
#include "engine/ViewState.h"
#include "fx/FxGameHooks.h"
#include "logic/LocalPlayer.h"
#include "logic/Model.h"
#include "logic/PlayerClient.h"
#include "logic/SnapshotWindow.h"
#include "models/LoginScene.h"
#include "net/GameClient.h"
#include "net/NetScreens.h"
#include "net/PlayerLogic.h"
#include "platform/sys/NeverDestroyed.h"
#include "screens/ScreenCalls.h"
#include "ui/UIHooks.h"
#include "world/GameMap.h"

#include <memory>

namespace {

void createPlayerLogic() {
    g_pPlayerLogic = new PlayerLogic;
    Model* player = nullptr;
    PtrList<Model>* list = nullptr;
    g_pPlayerLogic->GetPlayers(&player, &list);
    // Borrowed from the player logic, which is why releasePlayerLogic clears it together with its
    // owner.
    g_pPlayer = player;
}

void releasePlayerLogic() {
    if (showcaseEnabled()) {
        deleteShowcaseCreatures();
    }
    delete g_pPlayerLogic;
    g_pPlayerLogic = nullptr;
    g_pPlayer = nullptr;
}

void (*g_pfnLinkMapBoxes)() = nullptr;

void linkMapBoxesAndMotionGrid() {
    if (g_pfnLinkMapBoxes != nullptr) {
        g_pfnLinkMapBoxes();
    }
    // Never destroyed: a frame moves the creatures on it, also while an exit() runs the static destructors.
    static NeverDestroyed<std::unique_ptr<MapMotionGrid>> grid;
    // Built anew at each link, because the grid holds a reference to one map's boxes. The
    // assignment destroys the previous grid, so the player logic must get the new pointer right
    // after it.
    if (g_pPlayerLogic != nullptr && g_pGameMap != nullptr) {
        *grid = std::make_unique<MapMotionGrid>(g_pGameMap->m_MapBoxes);
        g_pPlayerLogic->m_pMapBoxes = grid->get();
    }
}

// The showcase's fillings: its creature passes run before the player logic's, and the local player
// takes over its camera, position and movement once it is in the world.
struct ShowcaseFillings {
    // The step, localPlayer, playerAlive, getPlayerPosition and playerMayRun entries are called
    // without a null test, so the join functions install the wrappers only once these are present.
    // The other four are tested at each use, as they stay null with the showcase off.
    void (*step)(float, int, int, int, int, int, int) = nullptr;
    void (*release)() = nullptr;
    void (*recreate)() = nullptr;
    void (*render)(float) = nullptr;
    void (*attachments)() = nullptr;
    CameraSubject* (*localPlayer)() = nullptr;
    int (*playerAlive)() = nullptr;
    bool (*getPlayerPosition)(D3DXVECTOR3*) = nullptr;
    bool (*playerMayRun)() = nullptr;
};

ShowcaseFillings g_ShowcaseFillings;

// Logged in and past the start-up stages, with the game client still connected.
bool playerInWorld() {
    // A dropped connection makes this false even at status 0, so camera, position and movement
    // fall back to the showcase.
    return g_iStartInforamtionsStatus == 0 && g_pPlayerLogic != nullptr &&
           g_pPlayerLogic->Client() != nullptr && g_pPlayerLogic->Client()->IsConnected();
}

// The showcase's keys, weather and creatures run every frame; the movement goes to its stand-in until
// the local player is in the world, then to the local player only.
void showcaseAndPlayerStep(float seconds, int move, int side, int action, int param0, int param1,
                           int param2) {
    const bool inWorld = playerInWorld();
    // In the world, move 1 and side 1 reach the showcase as 0 and 0 and the player logic as 1 and
    // 1; the action and its parameters go to both.
    g_ShowcaseFillings.step(seconds, inWorld ? 0 : move, inWorld ? 0 : side, action, param0, param1, param2);
    stepPlayerLogic(seconds, move, side, action, param0, param1, param2);
}

CameraSubject* showcaseOrLocalPlayer() {
    return playerInWorld() ? localPlayerSubject() : g_ShowcaseFillings.localPlayer();
}

int showcaseOrLocalPlayerAlive() {
    return playerInWorld() ? localPlayerAlive() : g_ShowcaseFillings.playerAlive();
}

bool showcaseOrLocalPlayerPosition(D3DXVECTOR3* position) {
    return playerInWorld() ? localPlayerPosition(position) : g_ShowcaseFillings.getPlayerPosition(position);
}

bool showcaseOrLocalPlayerMayRun() {
    return playerInWorld() ? localPlayerMayRun() : g_ShowcaseFillings.playerMayRun();
}

// The showcase's view and K take the local player to the place while it is in the world.
void viewLocalPlayer(const D3DXVECTOR3& feet, float heading) {
    if (playerInWorld() && teleportLocalPlayer(feet, heading)) {
        logDebug("showcase: the local player is at %.1f %.1f %.1f\n", feet.x, feet.y, feet.z);
    }
}

// The creature passes and the device loss of the player logic, each after the showcase's own while
// the showcase is on.
void renderLogicCreatures(float seconds) {
    if (g_ShowcaseFillings.render != nullptr) {
        g_ShowcaseFillings.render(seconds);
    }
    if (g_pPlayerLogic != nullptr) {
        g_pPlayerLogic->Render(seconds);
    }
}

void renderLogicAttachments() {
    if (g_ShowcaseFillings.attachments != nullptr) {
        g_ShowcaseFillings.attachments();
    }
    if (g_pPlayerLogic != nullptr) {
        g_pPlayerLogic->RenderAttachments();
    }
}

void releaseLogicModels() {
    if (g_ShowcaseFillings.release != nullptr) {
        g_ShowcaseFillings.release();
    }
    if (g_pPlayerLogic != nullptr) {
        g_pPlayerLogic->ReleaseDeviceObjects();
    }
}

void recreateLogicModels() {
    if (g_ShowcaseFillings.recreate != nullptr) {
        g_ShowcaseFillings.recreate();
    }
    if (g_pPlayerLogic != nullptr) {
        g_pPlayerLogic->RestoreDeviceObjects();
    }
}

void wireCreaturePasses(FrameHooks& hooks) {
    hooks.renderPlayers = renderLogicCreatures;
    hooks.renderPlayerAttachments = renderLogicAttachments;
    hooks.releaseLogicModels = releaseLogicModels;
    hooks.recreateLogicModels = recreateLogicModels;
}

int startInformationsStatus() {
    return g_iStartInforamtionsStatus;
}

bool trafficFigures(int32_t* bitsIn, int32_t* bitsOut, uint32_t* mask) {
    if (g_pPlayerLogic == nullptr) {
        return false;
    }
    *bitsIn = g_pPlayerLogic->BitsInPerSecond();
    *bitsOut = g_pPlayerLogic->BitsOutPerSecond();
    const SnapshotWindow* window = g_pPlayerLogic->Player()->m_pSnapshots;
    *mask = window != nullptr ? window->Mask() : 0;
    return true;
}

bool inWorld() {
    // Unlike playerInWorld, this does not ask about the connection, and it also needs UI state 0.
    return g_iStartInforamtionsStatus == 0 && g_iUIState == 0;
}

const FxModelView* creatureById(int32_t id) {
    Model* model = findPlayerLogicCreature(id);
    // Checks the id again, so a lookup result with another id becomes null; uiCreatureById passes
    // the result on as it is.
    return model != nullptr && model->m_iId == id ? model : nullptr;
}

Model* uiCreatureById(int32_t id) {
    return findPlayerLogicCreature(id);
}

CCreatureObject* localCreature() {
    // The cast gives null for a missing mesh and for a mesh of another class, so callers have one
    // case to test.
    auto* mesh = dynamic_cast<ModelCreatureMesh*>(localPlayerMesh());
    return mesh != nullptr ? mesh->Object() : nullptr;
}

void (*g_pfnShowMessage)(const char*) = nullptr;
void (*g_pfnAddNews)(const char*) = nullptr;
void (*g_pfnShowChoiceRefusal)(const char*) = nullptr;

void showMessageAndLog(const char* text) {
    // The text goes in as an argument, not as the format, so a percent sign in it is printed
    // literally. The log is written even when no screen function was saved.
    logDebug("%s", text);
    if (g_pfnShowMessage != nullptr) {
        g_pfnShowMessage(text);
    }
}

void addNewsAndLog(const char* text) {
    logDebug("News: %s\n", text);
    if (g_pfnAddNews != nullptr) {
        g_pfnAddNews(text);
    }
}

void showChoiceRefusalAndLog(const char* text) {
    logDebug("%s", text);
    if (g_pfnShowChoiceRefusal != nullptr) {
        g_pfnShowChoiceRefusal(text);
    }
}

} // namespace

void stepPlayerLogic(float seconds, int move, int side, int action, int param0, int param1, int param2) {
    if (g_pPlayerLogic != nullptr) {
        // The last three arguments go on in reverse: params 1, 2, 3 arrive as 3, 2, 1.
        g_pPlayerLogic->Step(seconds, move, side, action, param2, param1, param0);
    }
}

void loginPlayerLogic(const char* login, const char* password) {
    if (g_pPlayerLogic == nullptr) {
        return;
    }
    // A client left over from a dropped connection is deleted so that Login starts without it. A
    // connected one is kept, and with no client yet Login runs at once.
    if (g_pPlayerLogic->Client() != nullptr && !g_pPlayerLogic->Client()->IsConnected()) {
        g_pPlayerLogic->DeleteClient();
    }
    g_pPlayerLogic->Login(login, password);
}

void wirePlayerLogicStartup(StartupHooks& hooks) {
    hooks.createPlayerLogic = createPlayerLogic;
    hooks.releasePlayerLogic = releasePlayerLogic;
    // Saved before it is replaced, because the wrapper calls the saved function. This must run
    // once per table, since a second pass would save the wrapper itself and the link step would
    // call itself without end.
    g_pfnLinkMapBoxes = hooks.linkMapBoxes;
    hooks.linkMapBoxes = linkMapBoxesAndMotionGrid;
    // Each table is fetched, changed and set back, so entries filled by others survive.
    FxGameHooks effects = fxGameHooks();
    effects.creatureById = creatureById;
    setFxGameHooks(effects);
    UIHooks ui = uiHooks();
    ui.findCreatureById = uiCreatureById;
    setUIHooks(ui);
    LoginSceneHooks scene = loginSceneHooks();
    scene.localCreature = localCreature;
    scene.localBody = localPlayerBody;
    scene.modelType = localPlayerType;
    scene.modelScale = localPlayerScale;
    scene.resetMotion = resetLocalPlayerMotion;
    // Adds to the local copy, so it has to come before setLoginSceneHooks.
    addScreenLoginSceneHooks(scene);
    setLoginSceneHooks(scene);
}

// While the showcase is on, its stand-in keeps the stage, and the camera and the movement until the
// local player is in the world (joinShowcaseFrame, joinShowcaseInput).
void wirePlayerLogicFrame(FrameHooks& hooks) {
    // Set before the showcase test, so the traffic figures work in both modes.
    hooks.trafficFigures = trafficFigures;
    if (showcaseEnabled()) {
        return;
    }
    wireCreaturePasses(hooks);
    hooks.startInformationsStatus = startInformationsStatus;
    hooks.localPlayer = localPlayerSubject;
    hooks.playerAlive = localPlayerAlive;
}

void wirePlayerLogicInput(InputHooks& hooks) {
    if (showcaseEnabled()) {
        return;
    }
    hooks.playerStep = stepPlayerLogic;
    hooks.inWorld = inWorld;
    hooks.getPlayerPosition = localPlayerPosition;
    hooks.playerMayRun = localPlayerMayRun;
}

void joinShowcaseFrame(FrameHooks& hooks) {
    // The comparison with renderLogicCreatures stops a second join, which would save the wrapper
    // as the showcase's own function and make it call itself endlessly. The null tests mean that
    // this has to run after the showcase has filled the table.
    if (!showcaseEnabled() || hooks.renderPlayers == nullptr || hooks.renderPlayers == renderLogicCreatures ||
        hooks.localPlayer == nullptr || hooks.playerAlive == nullptr) {
        return;
    }
    g_ShowcaseFillings.render = hooks.renderPlayers;
    g_ShowcaseFillings.attachments = hooks.renderPlayerAttachments;
    g_ShowcaseFillings.release = hooks.releaseLogicModels;
    g_ShowcaseFillings.recreate = hooks.recreateLogicModels;
    g_ShowcaseFillings.localPlayer = hooks.localPlayer;
    g_ShowcaseFillings.playerAlive = hooks.playerAlive;
    wireCreaturePasses(hooks);
    hooks.localPlayer = showcaseOrLocalPlayer;
    hooks.playerAlive = showcaseOrLocalPlayerAlive;
}

void joinShowcaseInput(InputHooks& hooks) {
    // Nothing is installed unless all three functions are already in the table, as the wrappers
    // call them unchecked.
    if (!showcaseEnabled() || hooks.playerStep == nullptr || hooks.playerStep == stepPlayerLogic ||
        hooks.getPlayerPosition == nullptr || hooks.playerMayRun == nullptr) {
        return;
    }
    g_ShowcaseFillings.step = hooks.playerStep;
    g_ShowcaseFillings.getPlayerPosition = hooks.getPlayerPosition;
    g_ShowcaseFillings.playerMayRun = hooks.playerMayRun;
    hooks.playerStep = showcaseAndPlayerStep;
    hooks.getPlayerPosition = showcaseOrLocalPlayerPosition;
    hooks.playerMayRun = showcaseOrLocalPlayerMayRun;
    setShowcaseViewPlayer(viewLocalPlayer);
}

void wireNetScreenCalls() {
    NetScreenCalls calls = netScreenCalls();
    // A second call returns here; otherwise each wrapper would be saved as its own target and
    // recurse. Testing one entry is enough because the three are replaced together.
    if (calls.showMessage == showMessageAndLog) {
        return;
    }
    g_pfnShowMessage = calls.showMessage;
    g_pfnAddNews = calls.addNews;
    g_pfnShowChoiceRefusal = calls.showChoiceRefusal;
    calls.showMessage = showMessageAndLog;
    calls.addNews = addNewsAndLog;
    calls.showChoiceRefusal = showChoiceRefusalAndLog;
    setNetScreenCalls(calls);
}
