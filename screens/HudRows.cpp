/*
 * Creates, links and removes HUD modules for the UI manager, handing them over as plain CUIModule
 * pointers. Where modules must know each other, the concrete type is recovered by dynamic_cast,
 * which yields null for an absent or different module.
 */
#include "screens/HudRows.h"

#include "screens/ComputerModule.h"
#include "screens/MedicModule.h"
#include "screens/PartyModule.h"
#include "screens/TopBarModule.h"
#include "screens/WorldMapHud.h"
#include "ui/ScreenSteps.h"
#include "ui/UI.h"

namespace {

CComputerModule* computerOf(const CUI& ui) {
    return dynamic_cast<CComputerModule*>(ui.GetComputerModule());
}

} // namespace

CUIModule* createMedicModule() {
    return new CMedicModule;
}

// Hidden first, then released by the computer module, and only then cleared from the manager's
// slot; the module is not deleted here.
void dropMedicModule(CUI& ui, CUIModule* module) {
    showModule(module, false);
    if (CComputerModule* computer = computerOf(ui)) {
        computer->DropMedicModule(module);
    }
    ui.SetModule(UIModuleKind::Medic, nullptr);
}

CUIModule* createTopBarModule() {
    return new CTopBarModule;
}

void hideTopBar(CUI&, CUIModule* module) {
    showModule(module, false);
}

CUIModule* createPartyModule() {
    return new CPartyModule;
}

void attachPartyToTopBar(CUI& ui, CUIModule* module) {
    if (auto* topBar = dynamic_cast<CTopBarModule*>(ui.GetTopBarModule())) {
        topBar->SetPartyModule(dynamic_cast<CPartyModule*>(module));
    }
}

void createWorldMapHud(CUI& ui) {
    // The computer module passed may be null.
    g_WorldMapHud.Create(computerOf(ui), ui.GetMainPanelModule());
    g_pWorldMapHud = &g_WorldMapHud;
}
