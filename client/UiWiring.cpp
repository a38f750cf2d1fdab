#include "client/UiWiring.h"

#include "client/Showcase.h"
#include "engine/CreaturePicking.h"
#include "engine/Frame.h"
#include "engine/SelectionColorFade.h"
#include "logic/ConsoleCommand.h"
#include "logic/Model.h"
#include "net/ChatSystem.h"
#include "net/GameClient.h"
#include "net/NetScreens.h"
#include "net/PlayerLogic.h"
#include "net/UpdateInfoDownload.h"
#include "screens/ScreenCalls.h"
#include "screens/ScreenRows.h"
#include "screens/WorldMapHud.h"
#include "ui/Cursor.h"
#include "ui/UI.h"
#include "ui/UIHooks.h"
#include "ui/UIScreenRows.h"

namespace {

void createUserInterface(IDirect3DDevice8* device, TextureManager* textures) {
    g_pUI = new CUI(device, textures);
    g_pWindowInput = g_pUI;
    setUiDrawMode(1);
}

void destroyUserInterface() {
    g_pWindowInput = nullptr;
    // The map display's windows and made textures go before the UI manager that holds the windows.
    releaseWorldMapHud();
    delete g_pUI;
    g_pUI = nullptr;
}

bool uiHasFocus() {
    return g_pUI && g_pUI->HasFocus();
}

bool autoRunOn() {
    return g_iAutoRun != 0;
}

// The local player's target and battle mode; nothing without a local player.
int32_t playerTargetId() {
    return g_pPlayer ? g_pPlayer->m_iTargetId : 0;
}

void setPlayerTargetId(int32_t id) {
    if (g_pPlayer) {
        g_pPlayer->m_iTargetId = id;
    }
}

int inputTargetId() {
    return playerTargetId();
}

void setInputTargetId(int id) {
    setPlayerTargetId(id);
}

bool playerInBattleMode() {
    return g_pPlayer && g_pPlayer->m_bCombat != 0;
}

// The UI pass; while the showcase runs the frame stays in the world whatever the screens answer.
int doUI() {
    const int result = g_pUI ? g_pUI->DoUI() : 1;
    return showcaseEnabled() ? kShowcaseUIState : result;
}

void rescaleUIWindows() {
    if (g_pUI) {
        g_pUI->RescaleWindows();
    }
}

void releaseUIStateBlocks() {
    if (g_pUI) {
        g_pUI->ReleaseStateBlocks();
    }
}

void recordUIStateBlocks() {
    if (g_pUI) {
        g_pUI->RecordStateBlocks();
    }
}

} // namespace

void wireUserInterfaceStartup(StartupHooks& hooks) {
    setUIScreenRows(gameScreenRows());
    hooks.createUserInterface = createUserInterface;
    hooks.destroyUserInterface = destroyUserInterface;
}

void wireUserInterfaceFrame(FrameHooks& hooks) {
    hooks.doUI = doUI;
    hooks.releaseUIStateBlocks = releaseUIStateBlocks;
    hooks.recordUIStateBlocks = recordUIStateBlocks;
    hooks.rescaleUIWindows = rescaleUIWindows;
}

namespace {

// The creature or the pile under a screen point, seen from the eye; the candidates come from the
// player logic through the engine's picking hooks.
bool pickAtPointer(int x, int y, Model** creature, ItemHolder** pile) {
    void* object = nullptr;
    bool isThing = false;
    const bool picked = pickCreature(g_vEyePosition, x, y, &object, &isThing);
    *creature = picked && !isThing ? static_cast<Model*>(object) : nullptr;
    *pile = picked && isThing ? static_cast<ItemHolder*>(object) : nullptr;
    return picked;
}

// The player logic's game client: connected, and why it was disconnected; without a player logic or
// a client, not connected for reason 0.
GameClient* playerLogicClient() {
    return g_pPlayerLogic ? g_pPlayerLogic->Client() : nullptr;
}

bool gameConnected() {
    const GameClient* client = playerLogicClient();
    return client && client->IsConnected();
}

int disconnectReason() {
    const GameClient* client = playerLogicClient();
    return client ? client->GetDisconnectReason() : 0;
}

int startStage() {
    return g_iStartInforamtionsStatus;
}

// The local player's race (its type, 0 to 15 for players); -1 without a local player.
int playerRace() {
    return g_pPlayer ? g_pPlayer->m_iType : -1;
}

bool playerDestination(D3DXVECTOR3* point, D3DXVECTOR3* position, float* heading) {
    if (!g_pPlayer || !g_pPlayer->m_bHasDestination) {
        return false;
    }
    const int32_t* destination = g_pPlayer->m_aiDestination;
    *point = D3DXVECTOR3{static_cast<float>(destination[0]), static_cast<float>(destination[1]),
                         static_cast<float>(destination[2])};
    *position = g_pPlayer->m_vPos;
    *heading = g_pPlayer->m_fHeading;
    return true;
}

// The chat edit box's line and its word hints go to the player logic's chat system; without one the
// line goes nowhere and there are no hints.
void processChatLine(const char* line) {
    if (g_pChatSystem) {
        g_pChatSystem->ProcessLine(line);
    }
}

void completeChatWord(const char* prefix, const char (**results)[20], int* count) {
    if (g_pChatSystem) {
        g_pChatSystem->Complete(prefix, results, count);
    } else if (count) {
        *count = 0;
    }
}

} // namespace

void wireUserInterfaceInput(ShellHooks& shell, InputHooks& input) {
    shell.clampMousePosition = clampMousePosition;
    input.uiHasFocus = uiHasFocus;
    input.autoRun = autoRunOn;
    input.targetId = inputTargetId;
    input.setTargetId = setInputTargetId;
    UIHooks hooks = uiHooks();
    hooks.selectTargetByKey = selectTargetByKey;
    hooks.selectedTargetId = playerTargetId;
    hooks.setSelectedTargetId = setPlayerTargetId;
    hooks.playerInBattleMode = playerInBattleMode;
    hooks.consoleCommand = ConsoleCommand;
    hooks.updateSelectionColorFade = updateSelectionColorFade;
    hooks.pickCreature = pickAtPointer;
    hooks.gameConnected = gameConnected;
    hooks.disconnectReason = disconnectReason;
    hooks.startStage = startStage;
    hooks.updateInfoState = getUpdateInfoState;
    hooks.updateInfoText = getUpdateInfoText;
    hooks.playerRace = playerRace;
    hooks.playerDestination = playerDestination;
    hooks.chatProcessLine = processChatLine;
    hooks.chatComplete = completeChatWord;
    setUIHooks(hooks);
}

namespace {

void showOptionsMessage(const char* text) {
    COptionsModuleBase* options = g_pUI ? g_pUI->GetOptionsModule() : nullptr;
    if (options) {
        options->ShowMessage(text);
    }
}

void addOptionsNews(const char* text) {
    COptionsModuleBase* options = g_pUI ? g_pUI->GetOptionsModule() : nullptr;
    if (options) {
        options->AddNews(text);
    }
}

// The portrait follows the local player's race, which the UI reads itself.
void setPortraitByRace(int32_t) {
    if (g_pUI) {
        g_pUI->SetPortraitByRace();
    }
}

// The creature the cursor picked over the world.
Model* hoveredCreature() {
    return g_pHoveredCreature;
}

} // namespace

void wireUserInterfaceNetScreens() {
    NetScreenCalls calls = netScreenCalls();
    calls.showMessage = showOptionsMessage;
    calls.addNews = addOptionsNews;
    calls.setPortraitByRace = setPortraitByRace;
    calls.pickedCreature = hoveredCreature;
    addScreenNetCalls(calls);
    setNetScreenCalls(calls);
}
