/*
 * Default bodies for some module bases, plus the map display's global pointer.
 */
#include "ui/UIModuleBases.h"

#include "ui/SlideWindow.h"

CWorldMapHudBase* g_pWorldMapHud = nullptr;

void CComputerModuleBase::SetTooltip(const char*, CinWnd*) {}

void CWorldMapHudBase::Update() {}

void CInventoryModuleBase::ShowPanelAtOnce() {
    // The base GetSlideWindow returns null, so nothing happens without an override.
    if (CSlideWindow* panel = GetSlideWindow()) {
        panel->Show(true, false, CinWnd::kNow);
    }
}
