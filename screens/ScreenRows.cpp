/*
 * Builds the table from which the game's screens are created and holds the small functions its
 * rows point to. A row's factory makes the module; its step after loading then hides or shows it,
 * or links it to modules made earlier, which are looked up in the CUI by kind. The order of the
 * rows therefore matters: the computer screen precedes the inventory and the main panel, the main
 * panel precedes its pages, and the options precede the log-in. Where a lookup finds nothing, that
 * link is left out and loading goes on.
 */
#include "screens/ScreenRows.h"

#include "screens/ArenaModule.h"
#include "screens/ChatModule.h"
#include "screens/ComputerModule.h"
#include "screens/DingsModule.h"
#include "screens/EquipmentModule.h"
#include "screens/GameControlOptionsModule.h"
#include "screens/HudRows.h"
#include "screens/InventoryModule.h"
#include "screens/LoginModule.h"
#include "screens/MainPanelModule.h"
#include "screens/MissionsModule.h"
#include "screens/OptionsModule.h"
#include "screens/ShopModule.h"
#include "screens/SkillsListsModule.h"
#include "screens/StatsBaseModule.h"
#include "screens/StatsProtectionModule.h"
#include "screens/StatsSwitchModule.h"
#include "screens/TavernModule.h"
#include "screens/TradeModule.h"
#include "screens/VideoOptionsModule.h"
#include "ui/EditBox.h"
#include "ui/ScreenSteps.h"
#include "ui/SlideWindow.h"

#include <iterator>

namespace {

// The factories return a plain pointer from new and keep no copy, so the module belongs to whoever
// called the factory.
CUIModule* createComputerModule() {
    return new CComputerModule;
}

CUIModule* createChat() {
    return new CChatModule;
}

// The step for modules that need no link to another one: they only start hidden.
void hideModule(CUI&, CUIModule* module) {
    showModule(module, false);
}

CUIModule* createInventory() {
    return new CInventoryModule;
}

// The computer screen's inventory button and key toggle it; the panel starts sliding out, hidden.
void attachInventory(CUI& ui, CUIModule* module) {
    // This cast is unchecked, so the step may only stand in a row whose factory makes a
    // CInventoryModule.
    auto* inventory = static_cast<CInventoryModule*>(module);
    if (auto* computer = dynamic_cast<CComputerModule*>(ui.GetModule(UIModuleKind::Computer))) {
        computer->SetInventoryModule(inventory);
    }
    if (CSlideWindow* slide = inventory->GetSlideWindow()) {
        slide->Transit();
        showAtOnce(slide, false);
    }
}

// Null when the manager has no main panel or one of another class; the page steps below then hand
// their module to nobody.
CMainPanelModule* mainPanelOf(const CUI& ui) {
    return dynamic_cast<CMainPanelModule*>(ui.GetModule(UIModuleKind::MainPanel));
}

CUIModule* createMainPanel() {
    return new CMainPanelModule;
}

// The panel starts retracted and hidden; the computer screen's button toggles it.
void attachMainPanel(CUI& ui, CUIModule* module) {
    // Unchecked like the inventory's cast: the row must pair this step with createMainPanel.
    auto* mainPanel = static_cast<CMainPanelModule*>(module);
    showAtOnce(mainPanel->GetSlideWindow(), false);
    if (auto* computer = dynamic_cast<CComputerModule*>(ui.GetModule(UIModuleKind::Computer))) {
        computer->SetMainPanelModule(mainPanel);
    }
}

CUIModule* createEquipment() {
    return new CEquipmentModule;
}

// The page modules the main panel adopts.
void attachEquipment(CUI& ui, CUIModule* module) {
    if (CMainPanelModule* mainPanel = mainPanelOf(ui)) {
        mainPanel->SetEquipmentModule(module);
    }
}

void attachShop(CUI& ui, CUIModule* module) {
    if (CMainPanelModule* mainPanel = mainPanelOf(ui)) {
        mainPanel->SetShopModule(module);
    }
}

void attachTavern(CUI& ui, CUIModule* module) {
    if (CMainPanelModule* mainPanel = mainPanelOf(ui)) {
        mainPanel->SetTavernModule(module);
    }
}

// The arena is hidden by its own step, before and regardless of its adoption; the other page steps
// that only hand over a module leave its visibility alone.
void attachArena(CUI& ui, CUIModule* module) {
    showModule(module, false);
    if (CMainPanelModule* mainPanel = mainPanelOf(ui)) {
        mainPanel->SetArenaModule(module);
    }
}

void attachMissions(CUI& ui, CUIModule* module) {
    if (CMainPanelModule* mainPanel = mainPanelOf(ui)) {
        mainPanel->SetMissionsModule(module);
    }
}

CUIModule* createTrade() {
    return new CTradeModule;
}

void attachTrade(CUI& ui, CUIModule* module) {
    if (CMainPanelModule* mainPanel = mainPanelOf(ui)) {
        mainPanel->SetTradeModule(module);
    }
}

CUIModule* createShop() {
    return new CShopModule;
}

CUIModule* createTavern() {
    return new CTavernModule;
}

CUIModule* createArena() {
    return new CArenaModule;
}

CUIModule* createMissions() {
    return new CMissionsModule;
}

CUIModule* createStatsBase() {
    return new CStatsBaseModule;
}

CUIModule* createStatsProtection() {
    return new CStatsProtectionModule;
}

CUIModule* createStatsSwitch() {
    return new CStatsSwitchModule;
}

// The statistics switch makes its buttons on the main panel's slide window and adopts both pages; the
// main panel keeps it as its statistics page.
void attachStatsPages(CUI& ui, CUIModule* module) {
    auto* stats = dynamic_cast<CStatsSwitchModule*>(module);
    if (!stats) {
        return;
    }
    // The base class is enough to reach the slide window, while SetStatsModule below needs the
    // derived panel. Without a main panel the buttons are created with a null window.
    CMainPanelModuleBase* mainPanel = ui.GetMainPanelModule();
    stats->CreateButtons(mainPanel ? mainPanel->GetSlideWindow() : nullptr);
    // The rows of both pages stand before the switch's row, so the modules can be looked up here.
    // Moving the switch ahead of them would hand over pages that are not made yet.
    stats->SetBaseModule(ui.GetModule(UIModuleKind::StatsBase));
    stats->SetProtectionModule(ui.GetModule(UIModuleKind::StatsProtection));
    if (CMainPanelModule* pages = mainPanelOf(ui)) {
        pages->SetStatsModule(stats);
    }
}

CUIModule* createDings() {
    return new CDingsModule;
}

CUIModule* createSkillsLists() {
    return new CSkillsListsModule;
}

// The attack skills bar fills the lists.
void attachSkillsLists(CUI& ui, CUIModule* module) {
    // The bar's row has to come before the lists' row for this lookup to succeed. The lists are
    // hidden whether or not a bar took them.
    if (auto* bar = dynamic_cast<CDingsModule*>(ui.GetModule(UIModuleKind::Dings))) {
        bar->SetSkillsListsModule(dynamic_cast<CSkillsListsModule*>(module));
    }
    showModule(module, false);
}

COptionsModule* optionsOf(const CUI& ui) {
    return dynamic_cast<COptionsModule*>(ui.GetModule(UIModuleKind::Options));
}

CUIModule* createOptions() {
    return new COptionsModule;
}

// The main menu is left visible by its step, while the other row steps in this namespace hide
// their module or do not touch its visibility.
void showOptions(CUI&, CUIModule* module) {
    showModule(module, true);
}

CUIModule* createLogin() {
    return new CLoginModule;
}

// The log-in window becomes part of the main menu, which then makes its creation container.
void attachLogin(CUI& ui, CUIModule* module) {
    showModule(module, false);
    if (COptionsModule* options = optionsOf(ui)) {
        // The menu receives the log-in module first and makes the creation container second; keep
        // the two calls in this order.
        options->SetLoginModule(module);
        options->CreateCustomizeModule();
    }
}

// Runs as the beforeConfig step, when the rows are loaded and the options module can be found.
void hideMessageBoxes(CUI& ui) {
    if (COptionsModule* options = optionsOf(ui)) {
        options->HideMessageBoxes();
    }
}

// After the settings: every graphics setting applied and the display modes listed, the first key table
// chosen; the news boxes drawn last among the menu's windows, the news box fading in.
void applySettingsAndShowNews(CUI& ui) {
    // The video and control pages are tested separately, so a missing one keeps neither the other
    // nor the news from being set up.
    if (COptionsModule* options = optionsOf(ui)) {
        if (CVideoOptionsModule* video = options->GetVideoModule()) {
            video->Apply(CVideoOptionsModule::kAllRecords, 0);
            video->FillResolutions();
        }
        if (CGameControlOptionsModule* control = options->GetControlModule()) {
            control->SelectCategory(0);
        }
        options->InitMessageBoxes();
        fadeIn(options->GetNewsBox());
    }
}

} // namespace

UIScreenRows gameScreenRows() {
    UIScreenRows rows;
    // The number after the kind must match what the module's Bind reads from its layout; several
    // modules supply it as kSlots, the others need the number here changed along with their Bind.
    // Missions and the statistics switch have no layout file and so no slots. The two statistics
    // pages name no step of their own: the switch's row, two below the first of them, adopts both.
    const UIScreenRow table[] = {
        {"ui\\computer.ui", UIModuleKind::Computer, 18, createComputerModule, false, hideModule},
        {"ui\\medic.ui", UIModuleKind::Medic, 7, createMedicModule, true, dropMedicModule},
        {"ui\\inventory.ui", UIModuleKind::Inventory, CInventoryModule::kSlots, createInventory, false,
         attachInventory},
        {"ui\\mainpanel.ui", UIModuleKind::MainPanel, 2, createMainPanel, false, attachMainPanel},
        {"ui\\shopwindow.ui", UIModuleKind::Shop, CShopModule::kSlots, createShop, false, attachShop},
        {"ui\\trade.ui", UIModuleKind::Trade, CTradeModule::kSlots, createTrade, false, attachTrade},
        {"ui\\tavern.ui", UIModuleKind::Tavern, CTavernModule::kSlots, createTavern, false, attachTavern},
        {"ui\\arena.ui", UIModuleKind::Arena, 10, createArena, false, attachArena},
        {"ui\\equipment.ui", UIModuleKind::Equipment, 31, createEquipment, false, attachEquipment},
        {nullptr, UIModuleKind::Missions, 0, createMissions, false, attachMissions},
        {"ui\\statsbase.ui", UIModuleKind::StatsBase, 5, createStatsBase},
        {"ui\\statsprotection.ui", UIModuleKind::StatsProtection, 4, createStatsProtection},
        {nullptr, UIModuleKind::StatsSwitch, 0, createStatsSwitch, false, attachStatsPages},
        {"ui\\dings.ui", UIModuleKind::Dings, CDingsModule::kSlots, createDings, false, hideModule},
        {"ui\\skillslists.ui", UIModuleKind::SkillsLists, CSkillsListsModule::kSlots, createSkillsLists,
         false, attachSkillsLists},
        {"ui\\toppierdolnik.ui", UIModuleKind::TopBar, 3, createTopBarModule, false, hideTopBar},
        {"ui\\party.ui", UIModuleKind::Party, 17, createPartyModule, false, attachPartyToTopBar},
        {"ui\\options.ui", UIModuleKind::Options, 26, createOptions, false, showOptions},
        {"ui\\loginwindow.ui", UIModuleKind::Login, 4, createLogin, true, attachLogin},
        {"ui\\chat.ui", UIModuleKind::Chat, CChatModule::kSlots, createChat, false, hideModule},
    };
    // The table lives only until this function returns, so its rows are copied into the result.
    rows.rows.assign(std::begin(table), std::end(table));
    rows.beforeConfig = hideMessageBoxes;
    rows.afterConfig = applySettingsAndShowNews;
    rows.createWorldMapHud = createWorldMapHud;
    return rows;
}
