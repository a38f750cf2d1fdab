#pragma once
// CMainPanelModule (module id 6, "ui\mainpanel.ui"): the panel that slides out from the screen edge and
// shows one page at a time: the equipment (the "Gear" tab), the statistics, the party page, the tactic
// map, and the trading pages (shop, trade, tavern), which replace the tab row while they are open. The
// panel makes its tab buttons and the separator under them itself, and adopts each page module's
// window: the window keeps its place in the UI manager's list (it is drawn by itself) but takes the
// panel's slide window as its parent, so that it moves with the panel.
//
// Adding a page: its module is handed over once by its setter (which adopts its page window and hides
// it); ShowPage then shows it under its code. A page without a module (not built) shows the panel
// alone.

#include "ui/UIModuleBases.h"

#include <memory>

class CButton;
class CFrame;
class CPartyMainPanelModule;
class CTextButton;

class CMainPanelModule : public CMainPanelModuleBase {
public:
    static constexpr int kModuleId = 6;
    // The slots of its layout table ("ui\mainpanel.ui", component type 7).
    enum Slot { kSlideSlot = 0, kDeactivatorSlot = 1, kSlots = 2 };
    // The page codes: ShowPage's argument and GetPage's answer. Any other code hides the panel.
    enum Page {
        kEquipmentPage = 0,
        kStatsPage = 1,
        kShopPage = 2,
        kEmptyPage = 3, // a page slot nothing fills: ShowPage(3) does nothing
        kTradePage = 4,
        kPartyPage = 5,
        kTavernPage = 6,
        kTacticMapPage = 7,
        kPageCodes = 8,
    };
    // The tabs and the page each shows. No button is made for the tactic map's tab.
    enum Tab { kGearTab = 0, kStatsTab = 1, kPartyTab = 2, kTacticMapTab = 3, kTabs = 4 };
    static constexpr int kTabButtons = 3;

    CMainPanelModule();
    // The party page goes with the panel.
    ~CMainPanelModule() override;

    // The slide window (its first and second positions exchanged, so that it rests retracted), the
    // Deactivator, the three tab buttons, the separator, the party page; the slide window hidden and the
    // module counting as hidden until it is shown.
    void Bind(CinWnd* const* table) override;
    // The tabs and the Deactivator; nothing while a shop or tavern is open.
    void OnPress(CinWnd* widget) override;
    void OnClick(CinWnd*) override {}
    // Slides the panel out (resting retracted) or back (away from there); hiding also hides every page
    // but the tactic map.
    void Show(bool show) override;

    CSlideWindow* GetSlideWindow() override { return m_pSlide; }
    // true: the page of the selected tab (the Gear tab's when no tab is selected); false: the panel
    // slides back.
    void ShowLastPage(bool show) override;
    bool IsPartyPageShown() override;
    void ShowPage(int code) override;
    // The code of the current page: the equipment, statistics, party, page-3 and tactic map pages give
    // theirs; no page, or a trading page, gives 0.
    int GetPage() override;
    // Every adopted page window but the tactic map's and the equipment's information window invisible at
    // once.
    void HidePagesAtOnce() override;
    // The equipment page updated while it is the current page, else the statistics switch while it
    // shows.
    void UpdatePageShown() override;

    // Called by the computer screen and the trading pages themselves.
    void OpenShop(bool open);
    void OpenTrade(bool open);
    void OpenTavern(bool open);
    // Leaving the shop or the tavern: the panel slides back to its rest place and counts as hidden; the
    // page hides itself.
    void SlideBack();

    // Each page module is handed over once; its page window (its root window when none is given) is
    // adopted and the module hidden. The equipment page also becomes the current page.
    void SetShopModule(CUIModule* shop, CinWnd* page = nullptr);
    void SetTradeModule(CUIModule* trade, CinWnd* page = nullptr);
    void SetTavernModule(CUIModule* tavern, CinWnd* page = nullptr);
    void SetArenaModule(CUIModule* arena, CinWnd* page = nullptr);
    void SetEquipmentModule(CUIModule* equipment, CinWnd* page = nullptr);
    // The missions page is never a page of the panel.
    void SetMissionsModule(CUIModule*) {}
    // Only kept and hidden: the statistics pages adopt their own windows.
    void SetStatsModule(CUIModule* stats);
    // The tactic map's page window is its panel window.
    void SetTacticMapModule(CUIModule* tacticMap, CinWnd* panel);

    CUIModule* GetPageModule(int code) const;
    CinWnd* GetPageWindow(int code) const;
    CUIModule* GetArenaModule() const { return m_Arena.module; }
    CUIModule* GetCurrentPage() const { return m_pCurrent; }
    CTextButton* GetTab(int tab) const;
    CTextButton* GetSelectedTab() const { return m_pSelectedTab; }
    CButton* GetDeactivator() const { return m_pDeactivator; }
    CFrame* GetSeparator() const;
    CPartyMainPanelModule* GetPartyPage() const { return m_pPartyPage.get(); }

private:
    struct PageSlot {
        CUIModule* module = nullptr;
        CinWnd* window = nullptr; // the adopted page window
    };

    void CreateTabs();
    void CreateSeparator();
    void CreatePartyPage();
    PageSlot Adopt(CUIModule* module, CinWnd* page);
    int TabIndex(const CinWnd* widget) const;
    void SelectTab(CTextButton* tab);
    void ShowSelectedPage();
    void ShowSlide();
    void ShowTabs(bool show);
    void ShowStatsButtons(bool show);
    void ShowSeparator(bool show);
    bool TradePageVisible() const;

    PageSlot m_aPages[kPageCodes];
    PageSlot m_Arena;
    CUIModule* m_pCurrent = nullptr;
    CSlideWindow* m_pSlide = nullptr;
    CButton* m_pDeactivator = nullptr;
    // Children of the slide window.
    CTextButton* m_apTabs[kTabs] = {};
    CTextButton* m_pSelectedTab = nullptr;
    // Made and owned by the panel; its window is in the UI manager's list.
    std::unique_ptr<CPartyMainPanelModule> m_pPartyPage;
};
