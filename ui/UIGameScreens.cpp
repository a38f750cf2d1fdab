// CUI's in-game screens: switching them on and off, placing the screens made for 800 x 600 on the
// current display mode, and the player portrait.

#include "ui/Cursor.h"
#include "ui/EditBox.h"
#include "ui/ScreenSteps.h"
#include "ui/SlideWindow.h"
#include "ui/UI.h"
#include "ui/UIHooks.h"

namespace {

template <typename Module> CSlideWindow* slideOf(Module* module) {
    return module ? module->GetSlideWindow() : nullptr;
}

// Centred on the display as it is centred on 800 x 600 (`keepTop`: only horizontally).
void centreWindow(CinWnd* window, bool keepTop) {
    if (!window) {
        return;
    }
    const FRect& home = window->GetHomeRect();
    FRect rect;
    window->GetRect(rect);
    const float left = (displayWidth() - kDesignWidth) * 0.5f + home.left;
    const float top = keepTop ? rect.top : (displayHeight() - kDesignHeight) * 0.5f + home.top;
    window->SetRect(left, top, 0.0f, 0.0f, 1);
}

bool insideOf(const CinWnd* window, const CinWnd* ancestor) {
    for (const CinWnd* parent = window ? window->GetParent() : nullptr; parent;
         parent = parent->GetParent()) {
        if (parent == ancestor) {
            return true;
        }
    }
    return false;
}

// The menu centred as on 800 x 600. Its panel's closed place lies above the screen's top edge there and
// stays above it however far the centring moves the menu down (it showed above the tabs otherwise).
void centreOptionsScreen(COptionsModuleBase* options) {
    CinWnd* root = moduleRoot(options);
    if (!root) {
        return;
    }
    FRect before;
    root->GetRect(before);
    centreWindow(root, false);
    FRect after;
    root->GetRect(after);
    CSlideWindow* panel = options->GetMenuPanel();
    if (panel && insideOf(panel, root)) {
        panel->ShiftSecondPosition(0.0f, before.top - after.top);
    }
}

// The race's portrait picture; null for a race without one.
const char* portraitTexture(int race) {
    switch (race) {
    case 0:
        return "hirudon.tga";
    case 1:
        return "human.tga";
    case 3:
        return "woman.tga";
    default:
        return nullptr;
    }
}

} // namespace

void anchorWindow(CinWnd* window, bool right, bool bottom) {
    if (!window) {
        return;
    }
    const FRect& home = window->GetHomeRect();
    FRect rect;
    window->GetRect(rect);
    auto* slide = window->GetType() == kWndSlide ? dynamic_cast<CSlideWindow*>(window) : nullptr;
    // A slide window is placed by its first rest position, wherever it is now.
    const float placeX = slide ? slide->GetFirstX() : rect.left;
    const float placeY = slide ? slide->GetFirstY() : rect.top;
    const float shiftX = right ? displayWidth() + home.left - kDesignWidth - placeX : 0.0f;
    const float shiftY = bottom ? displayHeight() + home.top - kDesignHeight - placeY : 0.0f;
    if (slide) {
        slide->ShiftPositions(shiftX, shiftY);
    } else {
        window->SetRect(rect.left + shiftX, rect.top + shiftY, 0.0f, 0.0f, 1);
    }
}

void CUI::RescaleWindows() {
    centreOptionsScreen(GetOptionsModule());
    // The computer panel sits in the bottom-right corner: slid down, only its top row stays above the
    // screen's bottom edge, so it keeps to that edge as well as to the right one.
    anchorWindow(moduleRoot(GetComputerModule()), true, true);
    anchorWindow(moduleRoot(GetDingsModule()), true, false);
    anchorWindow(slideOf(GetInventoryModule()), true, false);
    anchorWindow(moduleRoot(GetSkillsListsModule()), true, false);
    anchorWindow(moduleRoot(GetChatModule()), false, true);
    centreWindow(moduleRoot(GetTopBarModule()), true);
    for (CinWnd* window : m_Windows) {
        auto* box = window->GetType() == kWndMessageBox ? dynamic_cast<CMessageBoxBase*>(window) : nullptr;
        if (box && !box->GetParent() && box->GetButtonMode() != 2) {
            centreWindow(box, false);
        }
    }
    CChatModuleBase* chat = GetChatModule();
    if (CEditBox* edit = chat ? chat->GetEditBox() : nullptr) {
        edit->PlaceHints();
    }
}

void CUI::EnableGameUi(bool on) {
    m_bGameUiOn = on;
    if (on) {
        showModule(GetComputerModule(), true);
        CInventoryModuleBase* inventory = GetInventoryModule();
        if (inventory && inventory->IsVisible()) {
            inventory->ShowPanelAtOnce();
        }
        CMainPanelModuleBase* mainPanel = GetMainPanelModule();
        if (mainPanel && mainPanel->IsVisible()) {
            mainPanel->ShowPage(mainPanel->GetPage());
        }
        ShowGameRoots();
        return;
    }
    HideGameScreens();
}

// The attack skills, the skills lists, the top bar and the chat with its input, and the map windows.
// The attack skills bar is shown as a module: it opens again the lists it closed when the game screens
// went off.
void CUI::ShowGameRoots() {
    showAtOnce(moduleRoot(GetSkillsListsModule()), true);
    showAtOnce(moduleRoot(GetTopBarModule()), true);
    showAtOnce(moduleRoot(GetChatModule()), true);
    showModule(GetDingsModule(), true);
    showModule(GetTopBarModule(), true);
    showModule(GetChatModule(), true);
    CChatModuleBase* chat = GetChatModule();
    if (CEditBox* edit = chat ? chat->GetEditBox() : nullptr) {
        edit->Deactivate();
    }
    if (g_pWorldMapHud) {
        g_pWorldMapHud->RefreshMapWindows();
    }
}

void CUI::HideGameScreens() {
    if (auto* cursor = dynamic_cast<CCursor*>(g_pMousePointerWnd)) {
        cursor->ResetAction();
    }
    g_bShopOrTavernOpen = false;
    CComputerModuleBase* computer = GetComputerModule();
    showAtOnce(moduleRoot(computer), false);
    if (computer) {
        computer->SetVisibleFlag(false);
    }
    showAtOnce(slideOf(GetInventoryModule()), false);
    CMainPanelModuleBase* mainPanel = GetMainPanelModule();
    showAtOnce(slideOf(mainPanel), false);
    for (CUIModule* page :
         {static_cast<CUIModule*>(GetShopModule()), static_cast<CUIModule*>(GetEquipmentModule()),
          GetStatsBaseModule(), GetStatsProtectionModule(), static_cast<CUIModule*>(GetTavernModule()),
          GetPartyModule(), static_cast<CUIModule*>(GetTradeModule())}) {
        showAtOnce(moduleRoot(page), false);
    }
    if (mainPanel) {
        mainPanel->HidePagesAtOnce();
    }
    for (CUIModule* module :
         {static_cast<CUIModule*>(GetDingsModule()), static_cast<CUIModule*>(GetSkillsListsModule()),
          GetTopBarModule(), static_cast<CUIModule*>(GetChatModule())}) {
        showAtOnce(moduleRoot(module), false);
        showModule(module, false);
    }
    if (computer) {
        computer->HideViews();
    }
}

void CUI::SetPortraitByRace() {
    for (CUIModule* module :
         {static_cast<CUIModule*>(GetEquipmentModule()), static_cast<CUIModule*>(GetInventoryModule()),
          static_cast<CUIModule*>(GetSkillsListsModule()), GetMissionsModule(), GetPartyModule()}) {
        if (module) {
            module->Update();
        }
    }
    CEquipmentModuleBase* equipment = GetEquipmentModule();
    CinWnd* portrait = equipment ? equipment->GetPortraitWindow() : nullptr;
    if (!portrait) {
        return;
    }
    portrait->ReleaseStateTexture(0);
    const int race = uiHooks().playerRace ? uiHooks().playerRace() : -1;
    // The window loads tiles on a device limited to 256 x 256, the whole picture otherwise.
    if (const char* name = portraitTexture(race)) {
        portrait->LoadStateTexture(name, 0);
    }
}
