// CUI's keyboard: Enter, the key-binding capture, the game's hot keys (by the current bindings of
// "config.ini") and autorun.

#include "engine/InputStep.h"
#include "platform/win/VirtualKeys.h"
#include "sound/BackgroundMusic.h"
#include "ui/ChatWindow.h"
#include "ui/ConfigIni.h"
#include "ui/SlideWindow.h"
#include "ui/UI.h"
#include "ui/UIHooks.h"

#include <cstdio>
#include <cstring>

namespace {

// The key handlers only store these values in g_iPendingAction; they do not carry out the action
// themselves.
constexpr int kInventoryFoundItemAction = 0x1FE0;
constexpr int kLeaveBattleModeAction = 0x1DE0;
constexpr int kEnterBattleModeAction = 0x1E00;
// Caps Lock's code, which a character never stands for.
constexpr int kCapsLockCode = 0x14;

// The key bound to a command of a group; -1 when the command is missing or unbound.
int boundKey(int group, const char* command) {
    // The group is used as an index without a range check, so callers must pass a valid one. The
    // loop stops at the array's capacity even if count is larger, and the first entry with the
    // name wins.
    const KeyBindingGroup& bindings = g_aKeyBindings[group];
    for (int i = 0; i < bindings.count && i < kMaxKeyBindingsInGroup; ++i) {
        if (std::strcmp(bindings.entries[i].name, command) == 0) {
            return bindings.entries[i].virtualKey;
        }
    }
    return -1;
}

bool isBound(int key, int group, const char* command) {
    const int bound = boundKey(group, command);
    // A missing command gives -1, so negative values are refused before the comparison and can
    // match no key.
    return bound >= 0 && key == bound;
}

bool moving(CSlideWindow* slide) {
    return slide && slide->IsMoving();
}

void showAutoRunLine() {
    char line[32];
    std::snprintf(line, sizeof line, "Autorun %s\n", g_iAutoRun ? "ON" : "OFF");
    if (g_pChatWindow) {
        g_pChatWindow->AddText(line, 0, 0);
    }
}

} // namespace

void CUI::OnKeyUp(WPARAM) {}

// The steps are independent: one key can set the Enter flag, reach the options page and still run
// a hot key.
void CUI::OnKeyDown(WPARAM key, LPARAM) {
    const int vk = static_cast<int>(key);
    if (vk == VK_RETURN && m_bGameUiOn) {
        m_bEnterPressed = true;
    }
    if (m_bKeyCapture) {
        COptionsModuleBase* options = GetOptionsModule();
        if (CGameControlOptionsModuleBase* page = options ? options->GetGameControlModule() : nullptr) {
            page->OnKey(vk);
        }
    }
    // While a window has the focus, its typing must not trigger hot keys.
    if (m_iState == kStateGame && m_iSubState == kSubStateRunning && !m_pFocusWnd) {
        KeyHotKeys(vk);
    }
    // Caps Lock is handled apart from the other hot keys, so it works even with a focused window
    // or the game UI off.
    if (vk == VK_CAPITAL && m_iState == kStateGame && isBound(VK_CAPITAL, KEY_GROUP_MOVEMENT, "Auto run")) {
        // The low bit of GetKeyState is the key's toggle state, so autorun follows Caps Lock
        // instead of flipping its own last value.
        g_iAutoRun = (GetKeyState(VK_CAPITAL) & 1) != 0 ? 1 : 0;
        showAutoRunLine();
    }
}

// "UI ON/OFF" (not while a shop or tavern or the party page is open) and the three skill lists.
void CUI::KeyHotKeys(int vk) {
    CMainPanelModuleBase* mainPanel = GetMainPanelModule();
    if (isBound(vk, KEY_GROUP_OTHERS, "UI ON/OFF") && !g_bShopOrTavernOpen &&
        !(mainPanel && mainPanel->IsPartyPageShown())) {
        // This runs before the m_bGameUiOn check below, otherwise the key could never switch the
        // UI back on.
        m_bGameUiOn = !m_bGameUiOn;
        EnableGameUi(m_bGameUiOn);
    }
    if (!m_bGameUiOn) {
        return;
    }
    static const char* const kSkillLists[] = {"SkillList 1", "SkillList 2", "SkillList 3"};
    for (int i = 0; i < 3; ++i) {
        CDingsModuleBase* skills = GetDingsModule();
        CinWnd* button = skills ? skills->GetListButton(i) : nullptr;
        if (button && isBound(vk, KEY_GROUP_INTERFACE, kSkillLists[i])) {
            // The key takes the same path as a mouse click on the list's button.
            skills->OnClick(button);
        }
    }
}

void CUI::OnChar(WPARAM character) {
    if (m_iState != kStateGame || m_iSubState != kSubStateRunning || m_pFocusWnd || !m_bGameUiOn) {
        return;
    }
    // Upper-cased as a byte: Windows-1252 letters above 127 keep their own codes.
    int ch = static_cast<int>(character & 0xFF);
    // Letter bindings are virtual-key codes, which equal the capital letters: 'a' (97) becomes 65,
    // the code of the A key.
    if (ch >= 'a' && ch <= 'z') {
        ch -= 'a' - 'A';
    }
    CharHotKeys(ch);
}

// The chain stops at the first match, so a key bound to both "Inventory" and "Gear" only works the
// inventory.
void CUI::CharHotKeys(int ch) {
    if (isBound(ch, KEY_GROUP_INTERFACE, "Inventory")) {
        InventoryKey();
    } else if (isBound(ch, KEY_GROUP_INTERFACE, "Gear")) {
        GearKey();
    } else if (isBound(ch, KEY_GROUP_INTERFACE, "Computer")) {
        ComputerKey();
    } else if (isBound(ch, KEY_GROUP_INTERFACE, "Battle Mode")) {
        BattleModeKey();
    } else if (isBound(ch, KEY_GROUP_INTERFACE, "Nearest Target")) {
        TargetKey(kTargetNearest);
    } else if (isBound(ch, KEY_GROUP_INTERFACE, "Next Target")) {
        TargetKey(kTargetNext);
    } else if (isBound(ch, KEY_GROUP_INTERFACE, "Prev Target")) {
        TargetKey(kTargetPrevious);
    } else if (ch != kCapsLockCode && isBound(ch, KEY_GROUP_MOVEMENT, "Auto run")) {
        // Other keys have no toggle state to follow, so each character flips the flag; a held key
        // that repeats flips it again.
        g_iAutoRun = g_iAutoRun ? 0 : 1;
        showAutoRunLine();
    }
}

// The inventory slides in (shown and updated) or out; resting on screen with a found item waiting,
// the found item is asked for.
void CUI::InventoryKey() {
    CInventoryModuleBase* inventory = GetInventoryModule();
    CSlideWindow* slide = inventory ? inventory->GetSlideWindow() : nullptr;
    // A key pressed in mid-slide is dropped, so the direction is only chosen from a resting
    // position.
    if (!inventory || moving(slide)) {
        return;
    }
    const bool onScreen = slide && slide->IsInFirstPosition();
    if (onScreen) {
        inventory->Show(false);
    } else {
        inventory->Show(true);
        inventory->Update();
    }
    // The position is read again because Show may have changed it since onScreen was taken.
    if (slide && slide->IsInFirstPosition() && inventory->HasPendingFoundItem()) {
        g_iPendingAction = kInventoryFoundItemAction;
    }
}

void CUI::GearKey() {
    CMainPanelModuleBase* mainPanel = GetMainPanelModule();
    CSlideWindow* slide = mainPanel ? mainPanel->GetSlideWindow() : nullptr;
    CTradeModuleBase* trade = GetTradeModule();
    CinWnd* tradeRoot = trade ? trade->GetRootWindow() : nullptr;
    if (!mainPanel || g_bShopOrTavernOpen || moving(slide) || (tradeRoot && tradeRoot->IsVisible())) {
        return;
    }
    // The argument tells whether the panel rests on screen now; it is false without a slide
    // window.
    mainPanel->ShowLastPage(slide && slide->IsInFirstPosition());
}

void CUI::ComputerKey() {
    CComputerModuleBase* computer = GetComputerModule();
    CSlideWindow* slide = computer ? computer->GetSlideWindow() : nullptr;
    if (!slide || slide->IsMoving()) {
        return;
    }
    // Transit takes no direction, so this key needs no position test, only a slide window at rest.
    slide->Transit();
    if (g_pWorldMapHud) {
        g_pWorldMapHud->RefreshMapWindows();
    }
}

void CUI::BattleModeKey() {
    if (g_bShopOrTavernOpen) {
        return;
    }
    // A null hook counts as not being in battle mode, so the key then asks to enter it.
    if (uiHooks().playerInBattleMode && uiHooks().playerInBattleMode()) {
        g_iPendingAction = kLeaveBattleModeAction;
        if (g_pBgMusic) {
            g_pBgMusic->Play(MUSIC_TYPE_AMBIENT, kDefaultMusicFade, 0, 0);
        }
        return;
    }
    g_iPendingAction = kEnterBattleModeAction;
    if (g_pBgMusic) {
        g_pBgMusic->RequestPlay(MUSIC_TYPE_BATTLE, kDefaultMusicFade);
    }
}

// The chosen creature becomes the target: the marker's transition stops and the target view shows it.
void CUI::TargetKey(int kind) {
    if (g_bShopOrTavernOpen || !uiHooks().selectTargetByKey) {
        return;
    }
    Model* creature = uiHooks().selectTargetByKey(kind);
    // Without a creature the method ends here, before the fade flag and the target view are
    // touched.
    if (!creature) {
        return;
    }
    m_bAttackFade = false;
    if (CComputerModuleBase* computer = GetComputerModule()) {
        computer->ShowTargetView(creature);
    }
}
