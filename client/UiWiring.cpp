#include "client/UiWiring.h"

#include "client/Showcase.h"
#include "engine/CreaturePicking.h"
#include "engine/Frame.h"
#include "engine/SelectionColorFade.h"
#include "logic/ConsoleCommand.h"
#include "logic/Model.h"
#include "ui/UI.h"
#include "ui/UIHooks.h"

namespace {

void createUserInterface(IDirect3DDevice8* device, TextureManager* textures) {
    g_pUI = new CUI(device, textures);
    g_pWindowInput = g_pUI;
    setUiDrawMode(1);
}

void destroyUserInterface() {
    g_pWindowInput = nullptr;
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
    hooks.createUserInterface = createUserInterface;
    hooks.destroyUserInterface = destroyUserInterface;
}

void wireUserInterfaceFrame(FrameHooks& hooks) {
    hooks.doUI = doUI;
    hooks.releaseUIStateBlocks = releaseUIStateBlocks;
    hooks.recordUIStateBlocks = recordUIStateBlocks;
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
    setUIHooks(hooks);
}
