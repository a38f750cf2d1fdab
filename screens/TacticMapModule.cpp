/*
 * Keeps the panel's visibility and the HUD's tactic map drawing in step, even while no panel is
 * set.
 */
#include "screens/TacticMapModule.h"

#include "screens/WorldMapHud.h"
#include "ui/InWnd.h"

void CTacticMapModule::SetWindows(CinWnd* panel, CinWnd* map) {
    m_pPanel = panel;
    m_pMap = map;
    m_pRootWnd = panel;
}

void CTacticMapModule::Show(bool show) {
    m_bVisible = show;
    if (m_pPanel) {
        m_pPanel->Show(show, true, CinWnd::kNow);
    }
    m_Hud.SetTacticMapOn(show);
}
