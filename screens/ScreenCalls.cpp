#include "screens/ScreenCalls.h"

#include "logic/LogicServices.h"
#include "logic/TavernActions.h"
#include "models/LoginScene.h"
#include "net/NetScreens.h"
#include "screens/ChooseCharacterModule.h"
#include "screens/ComputerModule.h"
#include "screens/CustomizeModule.h"
#include "screens/EquipmentModule.h"
#include "screens/InventoryModule.h"
#include "screens/MainPanelModule.h"
#include "screens/OptionsModule.h"
#include "screens/PartyMainPanelModule.h"
#include "screens/RaceDescriptionModule.h"
#include "screens/ShopModule.h"
#include "screens/TavernModule.h"
#include "screens/TradeModule.h"
#include "screens/WorldMapHud.h"
#include "ui/UI.h"

namespace {

// The structure the player stands in (mode 1), or none (mode 0).
void showTarget(bool shown, Structure* structure) {
    if (CComputerModule* screen = computerScreen()) {
        screen->ShowTarget(shown ? 1 : 0, structure);
    }
}

void openShop(bool open) {
    if (CComputerModule* screen = computerScreen()) {
        screen->OpenShop(open);
    }
}

void showTavernLeaveButton(bool shown) {
    if (CComputerModule* screen = computerScreen()) {
        screen->ShowTavernLeaveButton(shown);
    }
}

// The shop's goods shown again; a description record (a StructureDescription) for the shop view.
void shopRefresh(bool request, const void* description) {
    auto* shop = g_pUI ? dynamic_cast<CShopModule*>(g_pUI->GetShopModule()) : nullptr;
    if (shop) {
        shop->Refresh(request, static_cast<const StructureDescription*>(description));
    }
}

// Kind 0 with a TavernOffer, the other kinds without a record.
void tavernSetOffer(const void* offer, int kind) {
    auto* tavern = g_pUI ? dynamic_cast<CTavernModule*>(g_pUI->GetTavernModule()) : nullptr;
    if (tavern) {
        tavern->SetOffer(static_cast<const TavernOffer*>(offer), kind);
    }
}

void showTradeRequest(Model* partner) {
    if (CComputerModule* screen = computerScreen()) {
        screen->ShowTradeRequest(partner);
    }
}

void showTradeProposal() {
    if (CComputerModule* screen = computerScreen()) {
        screen->ShowTradeProposal();
    }
}

void showPartyInvitation(Model* inviter) {
    if (CComputerModule* screen = computerScreen()) {
        screen->ShowPartyInvitation(inviter);
    }
}

void showEffectValue(float value, bool on) {
    if (CComputerModule* screen = computerScreen()) {
        screen->ShowEffectValue(value, on);
    }
}

// The game model's map features (1 the compass, 2 the world map) on the map display, once it is made.
void enableMapFeature(int feature, bool on) {
    if (g_pWorldMapHud) {
        g_WorldMapHud.EnableFeature(feature, on ? 1 : 0);
    }
}

CEquipmentModule* equipment() {
    return g_pUI ? dynamic_cast<CEquipmentModule*>(g_pUI->GetEquipmentModule()) : nullptr;
}

// The equipment page shows what is worn now.
void equipmentRefresh() {
    if (CEquipmentModule* page = equipment()) {
        page->Update();
    }
}

// The main panel's party page shows the party as it is now.
void partyRefresh() {
    auto* mainPanel = g_pUI ? dynamic_cast<CMainPanelModule*>(g_pUI->GetMainPanelModule()) : nullptr;
    if (CPartyMainPanelModule* page = mainPanel ? mainPanel->GetPartyPage() : nullptr) {
        page->Update();
    }
}

CInventoryModule* inventory() {
    return g_pUI ? dynamic_cast<CInventoryModule*>(g_pUI->GetInventoryModule()) : nullptr;
}

// The inventory shows the backpack and the found things as they are now.
void inventoryRefresh() {
    if (CInventoryModule* screen = inventory()) {
        screen->Update();
    }
}

// A thing entered the backpack: the inventory slides in while the game's screens are up, else it shows
// with them.
void inventoryShow() {
    if (CInventoryModule* screen = inventory()) {
        screen->ShowForNewThing();
    }
}

CTradeModule* trade() {
    return g_pUI ? dynamic_cast<CTradeModule*>(g_pUI->GetTradeModule()) : nullptr;
}

// The trade page shows the open trade as it is now (and closes when it is gone).
void tradeUpdate() {
    if (CTradeModule* page = trade()) {
        page->Update();
    }
}

void tradeClose() {
    if (CTradeModule* page = trade()) {
        page->Close();
    }
}

// After the game model equipped or took off a thing.
void refreshItemScreens() {
    equipmentRefresh();
    inventoryRefresh();
}

CCustomizeModule* customize() {
    auto* options = g_pUI ? dynamic_cast<COptionsModule*>(g_pUI->GetOptionsModule()) : nullptr;
    return options ? options->GetCustomize() : nullptr;
}

void setCharacterSlot(int slot, int32_t id, const char* name, int32_t value) {
    if (CCustomizeModule* container = customize()) {
        container->GetChoice()->SetSlot(slot, id, name, value);
    }
}

void showChoiceRefusal(const char* text) {
    if (CCustomizeModule* container = customize()) {
        container->GetChoice()->ShowRefusal(text);
    }
}

int creationScreen() {
    const CCustomizeModule* container = customize();
    return container ? container->GetCurrentScreen() : CCustomizeModule::kNoScreen;
}

// The container's number of each screen the scene follows.
int screenNumber(LoginSceneScreen screen) {
    switch (screen) {
    case LoginSceneScreen::ChooseCharacter:
        return CCustomizeModule::kChoiceScreen;
    case LoginSceneScreen::RaceDescription:
        return CCustomizeModule::kRaceScreen;
    case LoginSceneScreen::CustomizeStart:
        return CCustomizeModule::kStartScreen;
    case LoginSceneScreen::CustomizeStats:
        return CCustomizeModule::kStatsScreen;
    }
    return CCustomizeModule::kNoScreen;
}

// The screen's root: whether it is shown, and when its last fade began.
bool screenShown(LoginSceneScreen screen, DWORD* fadeStart) {
    CCustomizeModule* container = customize();
    const CUIModule* module = container ? container->GetScreenModule(screenNumber(screen)) : nullptr;
    const CinWnd* root = module ? module->GetRootWindow() : nullptr;
    if (!root) {
        return false;
    }
    if (fadeStart) {
        *fadeStart = root->GetFadeStart();
    }
    return root->IsVisible();
}

bool takeModelChanged() {
    CCustomizeModule* container = customize();
    return container && container->GetRaceScreen()->TakeModelChanged();
}

} // namespace

void addScreenNetCalls(NetScreenCalls& calls) {
    calls.showTarget = showTarget;
    calls.openShop = openShop;
    calls.showTavernLeaveButton = showTavernLeaveButton;
    calls.shopRefresh = shopRefresh;
    calls.tavernSetOffer = tavernSetOffer;
    calls.showTradeRequest = showTradeRequest;
    calls.showTradeProposal = showTradeProposal;
    calls.showPartyInvitation = showPartyInvitation;
    calls.equipmentRefresh = equipmentRefresh;
    calls.inventoryRefresh = inventoryRefresh;
    calls.inventoryShow = inventoryShow;
    calls.tradeUpdate = tradeUpdate;
    calls.tradeClose = tradeClose;
    calls.partyRefresh = partyRefresh;
    calls.showChoiceRefusal = showChoiceRefusal;
}

void addScreenLogicServices(LogicServices& services) {
    services.showEffectValue = showEffectValue;
    services.enableMapFeature = enableMapFeature;
    services.refreshItemScreens = refreshItemScreens;
    services.setCharacterSlot = setCharacterSlot;
}

void addScreenLoginSceneHooks(LoginSceneHooks& hooks) {
    hooks.creationScreen = creationScreen;
    hooks.screenShown = screenShown;
    hooks.takeModelChanged = takeModelChanged;
}
