#pragma once
// CTacticMapModule: the tactic map's page of the main panel, a panel window in the panel colour
// ("TacticMapPanelWnd", in the UI manager's list of top-level windows) holding the "TacticMap" window,
// whose texture the map display fills. The map display makes it and owns it; showing the page switches
// the tactic map's drawing on.

#include "ui/UIModule.h"

class CWorldMapHud;

class CTacticMapModule : public CUIModule {
public:
    explicit CTacticMapModule(CWorldMapHud& hud) : m_Hud(hud) {}
    // The windows belong to the UI manager's list.
    ~CTacticMapModule() override = default;

    // The panel (also the module's root) and the map in it.
    void SetWindows(CinWnd* panel, CinWnd* map);
    // The panel shown or hidden with a fade; the tactic map drawn while shown.
    void Show(bool show) override;

    CinWnd* GetPanel() const { return m_pPanel; }
    CinWnd* GetMap() const { return m_pMap; }

private:
    CWorldMapHud& m_Hud;
    CinWnd* m_pPanel = nullptr;
    CinWnd* m_pMap = nullptr;
};
