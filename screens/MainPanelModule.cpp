#include "screens/MainPanelModule.h"

#include "screens/EquipmentModule.h"
#include "screens/ItemInfoWnd.h"
#include "screens/PartyMainPanelModule.h"
#include "screens/ScreenBinding.h"
#include "ui/Frame.h"
#include "ui/ScreenSteps.h"
#include "ui/SlideWindow.h"
#include "ui/TextButton.h"
#include "ui/UI.h"

#include <cstring>

namespace {

constexpr const char* kMainPanelName = "Main panel module";
constexpr int kMainPanelFadeDelay = 250;
constexpr int kMainPanelFontSize = -9;
// The tab row: 65 x 20 buttons 70 apart from x 20 (the first half a pixel further), at y 45, drawn
// 0.05 behind the slide window.
constexpr float kTabLeft = 20.0f;
constexpr float kTabStep = 70.0f;
constexpr float kFirstTabShift = 0.5f;
constexpr float kTabTop = 45.0f;
constexpr float kTabWidth = 65.0f;
constexpr float kTabHeight = 20.0f;
constexpr float kTabsBehind = 0.05f;
// The separator: a line at y 70, 10 in from each side, just behind the slide window.
constexpr float kSeparatorInset = 10.0f;
constexpr float kSeparatorTop = 70.0f;
constexpr float kSeparatorBehind = 0.001f;

constexpr const char* kTabCaptions[CMainPanelModule::kTabButtons] = {"Gear", "Statistics", "Party"};
constexpr int kTabPages[CMainPanelModule::kTabs] = {
    CMainPanelModule::kEquipmentPage, CMainPanelModule::kStatsPage, CMainPanelModule::kPartyPage,
    CMainPanelModule::kTacticMapPage};
// The statistics switch's two buttons, which it makes in the slide window.
constexpr const char* kStatsButtonNames[] = {"BaseStats", "ProtectionStats"};

bool isPageCode(int code) {
    return code >= 0 && code < CMainPanelModule::kPageCodes;
}

} // namespace

CMainPanelModule::CMainPanelModule() {
    m_iModuleId = kModuleId;
}

CMainPanelModule::~CMainPanelModule() = default;

// ---------------------------------------------------------------------------------------------
// Binding

void CMainPanelModule::Bind(CinWnd* const* table) {
    m_pSlide = bindSlot<CSlideWindow>(table, kSlideSlot, kWndSlide, kMainPanelName);
    m_pDeactivator = bindSlot<CButton>(table, kDeactivatorSlot, kWndButton, kMainPanelName);
    if (m_pSlide) {
        // The panel rests at the layout's second position and slides out to its first.
        m_pSlide->ExchangePositions();
        m_pSlide->SetRect(m_pSlide->GetFirstX(), m_pSlide->GetFirstY(), 0.0f, 0.0f, 1);
    }
    if (m_pDeactivator) {
        m_pDeactivator->SetTooltip("Deactivator");
        m_pDeactivator->ClearCollision();
    }
    CreateTabs();
    m_pCurrent = m_aPages[kEquipmentPage].module;
    CreateSeparator();
    CreatePartyPage();
    showAtOnce(m_pSlide, false);
    // Retracted until the player opens it: the game screens switched back on (F5) show it only then.
    m_bVisible = false;
}

void CMainPanelModule::CreateTabs() {
    if (!m_pSlide) {
        return;
    }
    for (int i = 0; i < kTabButtons; ++i) {
        const float left = kTabLeft + kTabStep * static_cast<float>(i) + (i == 0 ? kFirstTabShift : 0.0f);
        auto* tab = new CTextButton("MainPanelButton", left, kTabTop, kTabWidth, kTabHeight,
                                    m_pSlide->GetDevice(), "Arial", kMainPanelFontSize, 0, m_pSlide, this);
        m_pSlide->AddChild(tab);
        tab->SetDepth(m_pSlide->GetDepth() + kTabsBehind);
        tab->SetMode(CButton::kToggleButton);
        tab->SetFadeDelay(kMainPanelFadeDelay);
        tab->SetText(kTabCaptions[i]);
        tab->SetTextureState(i == kGearTab ? 1 : 0);
        m_apTabs[i] = tab;
    }
    m_pSelectedTab = m_apTabs[kGearTab];
}

// The separator takes the module's root-window place.
void CMainPanelModule::CreateSeparator() {
    if (!m_pSlide) {
        return;
    }
    FRect slide;
    m_pSlide->GetRect(slide);
    const FRect line{kSeparatorInset, kSeparatorTop, slide.Width() - kSeparatorInset, kSeparatorTop};
    auto* separator =
        new CFrame("iconframe", &line, m_pSlide->GetDevice(), "Arial", kMainPanelFontSize, 0, m_pSlide, this);
    m_pSlide->AddChild(separator);
    separator->SetDepth(m_pSlide->GetDepth() + kSeparatorBehind);
    separator->SetFadeDelay(kMainPanelFadeDelay);
    m_pRootWnd = separator;
}

// The party page lies on the slide window.
void CMainPanelModule::CreatePartyPage() {
    if (!m_pSlide) {
        return;
    }
    m_pPartyPage = std::make_unique<CPartyMainPanelModule>(m_pSlide);
    m_aPages[kPartyPage] = PageSlot{m_pPartyPage.get(), m_pPartyPage->GetWindow()};
}

CFrame* CMainPanelModule::GetSeparator() const {
    return dynamic_cast<CFrame*>(m_pRootWnd);
}

CTextButton* CMainPanelModule::GetTab(int tab) const {
    return tab >= 0 && tab < kTabs ? m_apTabs[tab] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The pages the panel adopts

// The page window leaves its parent's child list and takes the slide window as its parent without
// joining its children: it stays a window of the UI manager's list, placed on the panel.
CMainPanelModule::PageSlot CMainPanelModule::Adopt(CUIModule* module, CinWnd* page) {
    PageSlot slot{module, page ? page : moduleRoot(module)};
    if (slot.window) {
        if (CinWnd* parent = slot.window->GetParent()) {
            parent->RemoveChild(slot.window);
        }
        slot.window->ExchangeParent(m_pSlide);
    }
    showModule(module, false);
    return slot;
}

void CMainPanelModule::SetShopModule(CUIModule* shop, CinWnd* page) {
    m_aPages[kShopPage] = Adopt(shop, page);
}

void CMainPanelModule::SetTradeModule(CUIModule* trade, CinWnd* page) {
    m_aPages[kTradePage] = Adopt(trade, page);
}

void CMainPanelModule::SetTavernModule(CUIModule* tavern, CinWnd* page) {
    m_aPages[kTavernPage] = Adopt(tavern, page);
}

void CMainPanelModule::SetArenaModule(CUIModule* arena, CinWnd* page) {
    m_Arena = Adopt(arena, page);
}

void CMainPanelModule::SetEquipmentModule(CUIModule* equipment, CinWnd* page) {
    m_aPages[kEquipmentPage] = Adopt(equipment, page);
    m_pCurrent = equipment;
}

void CMainPanelModule::SetStatsModule(CUIModule* stats) {
    m_aPages[kStatsPage].module = stats;
    showModule(stats, false);
}

void CMainPanelModule::SetTacticMapModule(CUIModule* tacticMap, CinWnd* panel) {
    m_aPages[kTacticMapPage] = Adopt(tacticMap, panel);
}

CUIModule* CMainPanelModule::GetPageModule(int code) const {
    return isPageCode(code) ? m_aPages[code].module : nullptr;
}

CinWnd* CMainPanelModule::GetPageWindow(int code) const {
    return isPageCode(code) ? m_aPages[code].window : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Showing

void CMainPanelModule::Show(bool show) {
    m_bVisible = show;
    if (m_pSlide && m_pSlide->IsInFirstPosition() == show) {
        m_pSlide->Transit();
    }
    if (show) {
        return;
    }
    for (int code = 0; code < kPageCodes; ++code) {
        if (code != kTacticMapPage) {
            showModule(m_aPages[code].module, false);
        }
    }
    showModule(m_Arena.module, false);
}

void CMainPanelModule::ShowPage(int code) {
    if (code == kEmptyPage) {
        return;
    }
    CUIModule* page = GetPageModule(code);
    if (m_pCurrent && m_pCurrent != page) {
        m_pCurrent->Show(false);
    }
    switch (code) {
    case kEquipmentPage:
    case kPartyPage:
    case kTacticMapPage:
        showModule(page, true);
        ShowSlide();
        m_pCurrent = page;
        Show(true);
        ShowStatsButtons(false);
        ShowTabs(true);
        ShowSeparator(true);
        break;
    case kStatsPage:
        showModule(page, true);
        m_pCurrent = page;
        ShowSlide();
        Show(true);
        ShowTabs(true);
        ShowSeparator(true);
        break;
    case kShopPage:
    case kTradePage:
    case kTavernPage:
        ShowSlide();
        showModule(page, true);
        m_pCurrent = page;
        Show(true);
        ShowTabs(false);
        ShowStatsButtons(false);
        ShowSeparator(false);
        break;
    default:
        Show(false);
        break;
    }
}

int CMainPanelModule::GetPage() {
    if (!m_pCurrent) {
        return kEquipmentPage;
    }
    for (int code : {kPartyPage, kEquipmentPage, kStatsPage, kEmptyPage, kTacticMapPage}) {
        if (m_aPages[code].module == m_pCurrent) {
            return code;
        }
    }
    return kEquipmentPage;
}

void CMainPanelModule::ShowLastPage(bool show) {
    if (!show) {
        Show(false);
        return;
    }
    ShowSelectedPage();
}

// A selection that is no tab goes back to the Gear tab.
void CMainPanelModule::ShowSelectedPage() {
    int tab = TabIndex(m_pSelectedTab);
    if (tab < 0) {
        tab = kGearTab;
        m_pSelectedTab = m_apTabs[kGearTab];
    }
    ShowPage(kTabPages[tab]);
}

void CMainPanelModule::ShowSlide() {
    if (m_pSlide && !m_pSlide->IsVisible()) {
        showAtOnce(m_pSlide, true);
    }
}

void CMainPanelModule::ShowTabs(bool show) {
    for (CTextButton* tab : m_apTabs) {
        fadeTo(tab, show);
    }
}

void CMainPanelModule::ShowStatsButtons(bool show) {
    if (!m_pSlide) {
        return;
    }
    for (int i = 0; i < m_pSlide->GetChildCount(); ++i) {
        CinWnd* child = m_pSlide->GetChild(i);
        for (const char* name : kStatsButtonNames) {
            if (std::strcmp(child->GetName(), name) == 0) {
                fadeTo(child, show);
            }
        }
    }
}

// Pages 2, 4 and 6 hide the separator; the tab pages show it again.
void CMainPanelModule::ShowSeparator(bool show) {
    fadeTo(m_pRootWnd, show);
}

void CMainPanelModule::OpenShop(bool open) {
    if (!open) {
        showModule(m_aPages[kShopPage].module, false);
        return;
    }
    ShowSeparator(false);
    ShowPage(kShopPage);
}

void CMainPanelModule::OpenTrade(bool open) {
    if (open) {
        ShowPage(kTradePage);
    } else {
        Show(false);
    }
}

void CMainPanelModule::OpenTavern(bool open) {
    if (open) {
        ShowPage(kTavernPage);
    } else {
        Show(false);
    }
}

void CMainPanelModule::SlideBack() {
    if (m_pSlide) {
        m_pSlide->Transit();
    }
    m_bVisible = false;
}

bool CMainPanelModule::IsPartyPageShown() {
    const CinWnd* party = moduleRoot(m_aPages[kPartyPage].module);
    return party && party->IsVisible();
}

// The tactic map's page keeps its own visibility (the map display's), as in Show.
void CMainPanelModule::HidePagesAtOnce() {
    for (int code = 0; code < kPageCodes; ++code) {
        if (code != kTacticMapPage) {
            showAtOnce(m_aPages[code].window, false);
        }
    }
    showAtOnce(m_Arena.window, false);
    if (auto* equipment = dynamic_cast<CEquipmentModule*>(m_aPages[kEquipmentPage].module)) {
        showAtOnce(equipment->GetStatsView(), false);
    }
}

// The statistics pages are refreshed here too: nothing else writes their values while they show.
void CMainPanelModule::UpdatePageShown() {
    CUIModule* equipment = m_aPages[kEquipmentPage].module;
    CUIModule* stats = m_aPages[kStatsPage].module;
    if (equipment && m_pCurrent == equipment) {
        equipment->Update();
    } else if (stats && m_pCurrent == stats && stats->IsVisible()) {
        stats->Update();
    }
}

// ---------------------------------------------------------------------------------------------
// Presses

int CMainPanelModule::TabIndex(const CinWnd* widget) const {
    if (!widget) {
        return -1;
    }
    for (int tab = 0; tab < kTabs; ++tab) {
        if (m_apTabs[tab] == widget) {
            return tab;
        }
    }
    return -1;
}

// The pressed tab has toggled already: a tab that went down releases the one selected before, and the
// selected tab pressed again stays down.
void CMainPanelModule::SelectTab(CTextButton* tab) {
    if (tab->GetTextureState() == 1 && tab != m_pSelectedTab && m_pSelectedTab) {
        m_pSelectedTab->SetTextureState(0);
    }
    if (tab->GetTextureState() == 0 && tab == m_pSelectedTab) {
        tab->SetTextureState(1);
    }
    m_pSelectedTab = tab;
}

bool CMainPanelModule::TradePageVisible() const {
    const CinWnd* trade = m_aPages[kTradePage].window;
    return trade && trade->IsVisible();
}

// The Deactivator does nothing while the trade page is up: the page shown after it would replace the
// open trade.
void CMainPanelModule::OnPress(CinWnd* widget) {
    if (g_bShopOrTavernOpen) {
        return;
    }
    if (widget && widget == m_pDeactivator) {
        if (!TradePageVisible()) {
            Show(false);
        }
        return;
    }
    const int tab = TabIndex(widget);
    if (tab >= 0) {
        SelectTab(m_apTabs[tab]);
    }
    ShowSelectedPage();
}
