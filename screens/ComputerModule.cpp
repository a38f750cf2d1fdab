// The computer screen: its windows, its clicks and the panels it arranges for a shop, a tavern or a
// trade. The popups' operations and the per-frame update are in ComputerPopups.cpp.

#include "screens/ComputerModule.h"

#include "engine/InputStep.h"
#include "engine/Log.h"
#include "logic/ItemHolder.h"
#include "logic/Model.h"
#include "screens/InventoryModule.h"
#include "screens/MainPanelModule.h"
#include "screens/PendingStep.h"
#include "screens/SelView.h"
#include "screens/TargetStatsView.h"
#include "screens/TavernModule.h"
#include "screens/TradeModule.h"
#include "screens/WorldMapHud.h"
#include "ui/ArcProgressBar.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/ScreenSteps.h"
#include "ui/SlideWindow.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"
#include "ui/UI.h"

#include <cstdio>

namespace {

constexpr const char* kPanelFont = "Arial";
constexpr int kPanelFontSize = -9;
// The run-time windows lie this much deeper than the panel.
constexpr float kRunTimeDepth = 0.02f;
constexpr float kIconFrameLeft = 50.0f;
constexpr float kIconFrameRightInset = 20.0f;
constexpr float kTooltipLeft = 85.0f;
constexpr float kTooltipWidth = 190.0f;
constexpr float kLineHeight = 20.0f;
constexpr float kEffectValueWidth = 35.0f;
// The line's ground lies behind the compass (0.021 and 0.022 deeper than the panel) and in front of the
// world map's blank (0.023).
constexpr float kLineGroundDeeper = 0.0025f;
// Module slots 7 and 8 lower and raise the world map's zoom by this.
constexpr float kZoomStep = 0.1f;
// The popups' place: the placeholder grown 45 to the left, 5 up and 35 to the right.
constexpr float kPopupGrowLeft = 45.0f;
constexpr float kPopupGrowUp = 5.0f;
constexpr float kPopupGrowRight = 35.0f;
constexpr int kPopupFadeDelay = 250;

struct SlotSpec {
    int type;
    const char* role;
    const char* tooltip;
};
constexpr const char* kNotActivated = "Module not activated";
// The type each slot takes, its role for the log and the tooltip Bind writes (null: none).
constexpr SlotSpec kSlotSpecs[CComputerModule::kSlots] = {
    {kWndSlide, "computer panel", nullptr},
    {kWndButton, "inventory toggle", "Inventory Display"},
    {kWndButton, "main panel toggle", "Main Display"},
    {kWndButton, "module slot 1", kNotActivated},
    {kWndButton, "module slot 2", kNotActivated},
    {kWndButton, "module slot 3", kNotActivated},
    {kWndButton, "module slot 4", kNotActivated},
    {kWndButton, "module slot 7", kNotActivated},
    {kWndButton, "module slot 8", kNotActivated},
    {kWndButton, "module slot 5", kNotActivated},
    {kWndArcProgressBar, "health gauge", "Current Health"},
    {kWndArcProgressBar, "mental fatigue gauge", "Current Mental Fatigue"},
    {kWndArcProgressBar, "physical fatigue gauge", "Current Physical Fatigue"},
    {kWndButton, "info-screen button", "Info Screen"},
    {kWndButton, "heading indicator", nullptr},
    {kWndButton, "module slot 9", kNotActivated},
    {kWndButton, "module slot 10", kNotActivated},
    {kWndMenuTree, "popups' placeholder", nullptr},
};

CTradeModule* tradePage() {
    return g_pUI ? dynamic_cast<CTradeModule*>(g_pUI->GetTradeModule()) : nullptr;
}

} // namespace

CComputerModule::CComputerModule() {
    m_iModuleId = kModuleId;
}

// The windows belong to the UI manager: the panel with its children to its window list, the popups
// to the same list.
CComputerModule::~CComputerModule() = default;

CComputerModule* computerScreen() {
    return g_pUI ? dynamic_cast<CComputerModule*>(g_pUI->GetComputerModule()) : nullptr;
}

CButton* CComputerModule::GetButton(Slot slot) const {
    return slot >= 0 && slot < kSlots ? m_apButtons[slot] : nullptr;
}

void CComputerModule::Bind(CinWnd* const* table) {
    TakeWindows(table);
    for (Slot slot : {kInfoButton, kInventoryButton, kMainPanelButton, kSlot1, kSlot2, kSlot3}) {
        if (m_apButtons[slot]) {
            m_apButtons[slot]->ClearCollision();
        }
    }
    DisableSlots();
    if (m_pPanel && m_pPopupPlace) {
        FRect place;
        m_pPopupPlace->GetRect(place);
        m_pPopupPlace->Show(false, false, CinWnd::kNow);
        MakeRunTimeWindows(place);
    }
    WriteTooltips();
    if (m_pPopupPlace) {
        m_pPopupPlace->SetParent(nullptr);
        delete m_pPopupPlace;
        m_pPopupPlace = nullptr;
    }
}

void CComputerModule::TakeWindows(CinWnd* const* table) {
    for (int slot = 0; slot < kSlots; ++slot) {
        CinWnd* window = table ? table[slot] : nullptr;
        if (!window || window->GetType() != kSlotSpecs[slot].type) {
            logDebug("Computer screen: no %s (entry %d) in ui\\computer.ui\n", kSlotSpecs[slot].role, slot);
            continue;
        }
        switch (kSlotSpecs[slot].type) {
        case kWndSlide:
            m_pPanel = dynamic_cast<CSlideWindow*>(window);
            break;
        case kWndArcProgressBar:
            m_apGauges[slot - kHealthGauge] = dynamic_cast<CArcProgressBar*>(window);
            break;
        case kWndMenuTree:
            m_pPopupPlace = window;
            break;
        default:
            m_apButtons[slot] = dynamic_cast<CButton*>(window);
            break;
        }
    }
    m_pRootWnd = m_pPanel;
}

// Slots 4, 5, 7 and 8 rest in their first look; every module slot and the heading indicator start
// disabled.
void CComputerModule::DisableSlots() {
    for (Slot slot : {kSlot4, kSlot5, kSlot7, kSlot8}) {
        if (m_apButtons[slot]) {
            m_apButtons[slot]->SetEnabled(false);
            m_apButtons[slot]->SetTextureState(0);
        }
    }
    for (Slot slot : {kHeadingButton, kSlot9, kSlot10, kSlot1, kSlot2, kSlot3}) {
        if (m_apButtons[slot]) {
            m_apButtons[slot]->SetEnabled(false);
        }
    }
}

void CComputerModule::MakeRunTimeWindows(const FRect& place) {
    IDirect3DDevice8* device = m_pPanel->GetDevice();
    const float depth = m_pPanel->GetDepth() + kRunTimeDepth;
    FRect panel;
    m_pPanel->GetRect(panel);
    const float line = place.bottom;
    const FRect frameRect{kIconFrameLeft, line, panel.Width() - kIconFrameRightInset, line};
    m_pIconFrame = new CFrame("iconframe", &frameRect, device, kPanelFont, kPanelFontSize, 0, m_pPanel, this);
    m_pIconFrame->SetDepth(depth);
    m_pPanel->AddChild(m_pIconFrame);
    m_pTooltipBox =
        new CEditBox("ToolTip", kTooltipLeft, line, kTooltipWidth, kLineHeight, m_pPanel, 0, this);
    m_pTooltipBox->SetDevice(device);
    m_pTooltipBox->SetFont(kPanelFont, kPanelFontSize);
    m_pTooltipBox->SetDepth(depth);
    m_pTooltipBox->SetEditable(false);
    m_pTooltipBox->Show(true, false, CinWnd::kNow);
    m_pPanel->AddChild(m_pTooltipBox);
    m_pEffectValue = new CStaticText("EffectValueWnd", kIconFrameLeft, line, kEffectValueWidth, kLineHeight,
                                     device, kPanelFont, kPanelFontSize, 0, m_pPanel, this);
    m_pEffectValue->SetDevice(device);
    m_pEffectValue->SetDepth(depth);
    m_pEffectValue->Show(false, false, CinWnd::kNow);
    m_pPanel->AddChild(m_pEffectValue);
    // Behind the line's texts and the compass, in front of the world map's blank.
    m_pLineGround = new CinWnd("LineGround", kIconFrameLeft, line,
                               kTooltipLeft + kTooltipWidth - kIconFrameLeft, kLineHeight, m_pPanel, this);
    m_pLineGround->SetDevice(device);
    m_pLineGround->SetColor(g_dwPanelColor);
    m_pLineGround->SetDepth(depth + kLineGroundDeeper);
    m_pLineGround->Show(false, false, CinWnd::kNow);
    m_pPanel->AddChild(m_pLineGround);
    const FRect popups{place.left - kPopupGrowLeft, place.top - kPopupGrowUp, place.right + kPopupGrowRight,
                       place.bottom};
    m_pTargetView = new CTargetStatsView("TargetStatsView", popups, device, m_pPanel, this);
    m_pBackPackView = new CBackPackView("BackPackView", popups, device, m_pPanel, this);
    m_pShopView = new CShopView("ShopView", popups, device, m_pPanel, this);
    m_pPartyView = new CPartyInvitationView("PartyView", popups, device, m_pPanel, this);
    m_pTavernView = new CSelView("TavernView", popups, device, m_pPanel, this);
    m_pTavernView->Setup("", "", true, "Tavern", false, "");
    m_pTradeOfferView = new CSelView("TradeOfferView", popups, device, m_pPanel, this);
    m_pTradeOfferView->Setup("", "", true, "Yes", true, "No");
    for (CSelView* view : {static_cast<CSelView*>(m_pTargetView), static_cast<CSelView*>(m_pBackPackView),
                           static_cast<CSelView*>(m_pShopView), static_cast<CSelView*>(m_pPartyView),
                           m_pTavernView, m_pTradeOfferView}) {
        view->Show(false, false, CinWnd::kNow);
        view->SetFadeDelay(kPopupFadeDelay);
        view->SetDepth(depth);
        if (g_pUI) {
            g_pUI->AddWindow(view);
        }
    }
}

void CComputerModule::WriteTooltips() {
    for (int slot = 0; slot < kSlots; ++slot) {
        CinWnd* window = m_apButtons[slot] ? static_cast<CinWnd*>(m_apButtons[slot])
                         : slot >= kHealthGauge && slot <= kPhysicalGauge
                             ? static_cast<CinWnd*>(m_apGauges[slot - kHealthGauge])
                             : nullptr;
        if (window && kSlotSpecs[slot].tooltip) {
            window->SetTooltip(kSlotSpecs[slot].tooltip);
        }
    }
}

void CComputerModule::Show(bool show) {
    m_bVisible = show;
    if (!m_pPanel) {
        return;
    }
    if (!show) {
        m_pPanel->Transit();
    }
    m_pPanel->Show(show, false, CinWnd::kNow);
    // The panel's children follow it; the effect value only while it is on, the line's ground only under
    // a text.
    if (m_pEffectValue && !m_bEffectValueOn) {
        m_pEffectValue->Show(false, false, CinWnd::kNow);
    }
    UpdateLineGround();
}

void CComputerModule::SetTooltip(const char* text, CinWnd* window) {
    if (window == m_pTooltipWindow) {
        return;
    }
    if (m_pTooltipBox) {
        m_pTooltipBox->SetText(text);
    }
    m_pTooltipWindow = window;
}

CinWnd* CComputerModule::GetHeadingButton() {
    return m_apButtons[kHeadingButton];
}

void CComputerModule::ShowEffectValue(float value, bool on) {
    m_bEffectValueOn = on;
    if (!m_pEffectValue) {
        return;
    }
    if (!on) {
        m_pEffectValue->SetText(nullptr, g_dwPanelTextColor);
        m_pEffectValue->Show(false, false, CinWnd::kNow);
        return;
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(value));
    m_pEffectValue->SetText(text, g_dwPanelTextColor);
    m_pEffectValue->Show(true, false, CinWnd::kNow);
}

void CComputerModule::DropMedicModule(CUIModule*) {
    m_pMedic = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Clicks

void CComputerModule::OnClick(CinWnd* window) {
    if (!window) {
        return;
    }
    if (window == m_apButtons[kInfoButton]) {
        if (m_pPanel) {
            m_pPanel->Transit();
        }
        if (g_pWorldMapHud) {
            g_pWorldMapHud->RefreshMapWindows();
        }
    } else if (window == m_apButtons[kInventoryButton]) {
        ToggleInventory();
    } else if (window == m_apButtons[kMainPanelButton]) {
        ToggleMainPanel();
    } else if (window == m_apButtons[kSlot7] || window == m_apButtons[kSlot8]) {
        g_WorldMapHud.ChangeWorldMapZoom(window == m_apButtons[kSlot7] ? -kZoomStep : kZoomStep);
    } else {
        ClickView(window);
    }
}

void CComputerModule::ToggleInventory() {
    CSlideWindow* panel = InventoryPanel();
    if (!panel) {
        return;
    }
    if (!panel->IsMoving()) {
        if (panel->IsInFirstPosition()) {
            m_pInventory->Show(false);
        } else {
            m_pInventory->Show(true);
            m_pInventory->Update();
        }
    }
    const ItemHolder* holder = g_pPlayer ? g_pPlayer->m_pHolder : nullptr;
    if (panel->IsInFirstPosition() && holder && holder->m_Things.Count() > 0) {
        requestPendingStep(kHolderBackStep);
    }
}

void CComputerModule::ToggleMainPanel() {
    if (!m_pMainPanel || g_bShopOrTavernOpen) {
        return;
    }
    CTradeModuleBase* trade = g_pUI ? g_pUI->GetTradeModule() : nullptr;
    const CinWnd* tradeRoot = moduleRoot(trade);
    if (tradeRoot && tradeRoot->IsVisible()) {
        return;
    }
    const CSlideWindow* slide = m_pMainPanel->GetSlideWindow();
    m_pMainPanel->ShowLastPage(slide && slide->IsInFirstPosition());
}

// The popups' buttons; false for a window that is none of them.
bool CComputerModule::ClickView(CinWnd* window) {
    if (!m_pTargetView) {
        return false;
    }
    if (window == m_pBackPackView->GetFirstButton() || window == m_pBackPackView->GetSecondButton()) {
        if (window == m_pBackPackView->GetFirstButton()) {
            requestPendingStep(kTakePileStep, m_pBackPackView->GetTarget());
        }
        fadeOut(m_pBackPackView);
        m_bBackPackShown = false;
        m_pBackPackView->SetTarget(-1);
    } else if (window == m_pTargetView->GetFirstButton()) {
        if (g_pPlayer) {
            g_pPlayer->m_iTargetId = 0;
        }
        m_pTargetView->ClearTarget();
        fadeOut(m_pTargetView);
    } else if (window == m_pTargetView->GetSecondButton()) {
        requestPendingStep(kOpenTradeStep, m_pTargetView->GetTarget());
    } else if (window == m_pShopView->GetFirstButton()) {
        if (!g_bShopOrTavernOpen) {
            requestPendingStep(kEnterShopStep, m_pShopView->GetTargetId());
        }
    } else if (window == m_pPartyView->GetFirstButton() || window == m_pPartyView->GetSecondButton()) {
        AnswerInvitation(window == m_pPartyView->GetFirstButton() ? 0 : 1);
    } else if (window == m_pTavernView->GetFirstButton()) {
        EnterTavern();
    } else if (window == m_pTradeOfferView->GetFirstButton()) {
        AcceptTrade();
    } else if (window == m_pTradeOfferView->GetSecondButton()) {
        RefuseTrade();
    } else {
        return false;
    }
    return true;
}

void CComputerModule::AnswerInvitation(int32_t answer) {
    m_bPartyShown = false;
    fadeOut(m_pPartyView);
    requestPendingStep(kPartyAnswerStep, answer);
}

// The tavern page's leave button waits for the server's answer (ShowTavernLeaveButton). The entry's
// step would be refused while the tavern's request waits, leaving the page open without an offer and
// without its Leave: the click is kept until the entry may go.
void CComputerModule::EnterTavern() {
    if (g_bShopOrTavernOpen) {
        return;
    }
    m_bTavernEntryKept = TavernEntryWaits();
    if (m_bTavernEntryKept) {
        return;
    }
    requestPendingStep(kEnterTavernStep, m_pTavernView->GetTargetId());
    if (g_pUI) {
        g_pUI->SetDoUIResult(1);
    }
    m_bTavernOpen = true;
    if (m_pMainPanel) {
        m_pMainPanel->OpenTavern(true);
    }
    ArrangeForShop();
    if (auto* tavern = g_pUI ? dynamic_cast<CTavernModule*>(g_pUI->GetTavernModule()) : nullptr) {
        showAtOnce(tavern->GetLeaveButton(), false);
    }
}

void CComputerModule::EnterKeptTavern() {
    if (!m_bTavernEntryKept) {
        return;
    }
    if (!m_bTavernShown) {
        m_bTavernEntryKept = false;
    } else if (!TavernEntryWaits()) {
        EnterTavern();
    }
}

// The leave asked for but not yet sent (the frame's pending step), a tavern request sent and not yet
// answered, or the main panel still sliding (away after the last visit: opened meanwhile, the page would
// slide away with it).
bool CComputerModule::TavernEntryWaits() const {
    const CSlideWindow* slide = m_pMainPanel ? m_pMainPanel->GetSlideWindow() : nullptr;
    return g_iPendingAction == CTavernModule::kQuitTavernStep ||
           (g_pPlayer && g_pPlayer->m_iTavernRequest != 0) || (slide && slide->IsMoving());
}

// The trade page opens with the asking player as the partner; its Propose button waits for the
// partner's offer.
void CComputerModule::AcceptTrade() {
    if (g_bShopOrTavernOpen) {
        return;
    }
    m_bTradeOfferShown = false;
    fadeOut(m_pTradeOfferView);
    if (m_pMainPanel) {
        m_pMainPanel->OpenTrade(true);
    }
    ArrangeForTrade();
    PrepareTradePage(m_pTradeOfferView->GetTargetId(), false);
    requestPendingStep(kTradeAnswerStep, 1);
    showAtOnce(m_pTargetView->GetSecondButton(), false);
    m_pTargetView->SetSecondAllowed(false);
}

void CComputerModule::RefuseTrade() {
    m_bTradeOfferShown = false;
    fadeOut(m_pTradeOfferView);
    requestPendingStep(kTradeAnswerStep, 0);
    if (CTradeModule* trade = tradePage()) {
        trade->SetClosed();
    }
}

void CComputerModule::PrepareTradePage(int32_t partner, bool composing) {
    m_bTradeQuitSent = false;
    if (CTradeModule* trade = tradePage()) {
        trade->PrepareTrade(partner, composing);
    }
}

// ---------------------------------------------------------------------------------------------
// Panels

CSlideWindow* CComputerModule::InventoryPanel() const {
    return m_pInventory ? m_pInventory->GetSlideWindow() : nullptr;
}

// The computer panel and the inventory brought to their first positions; the inventory's item statistics
// fade out unless one of its lists has a chosen thing.
void CComputerModule::ShowInventoryPanel() {
    if (m_pPanel && !m_pPanel->IsInFirstPosition()) {
        m_pPanel->Transit();
    }
    CSlideWindow* inventory = InventoryPanel();
    if (inventory && !inventory->IsInFirstPosition()) {
        showAtOnce(inventory, true);
        inventory->Transit();
        m_pInventory->Update();
    }
    if (m_pInventory) {
        m_pInventory->HideStatsUnlessChosen();
    }
}

void CComputerModule::ArrangeForShop() {
    m_bPanelWasFirst = m_pPanel && m_pPanel->IsInFirstPosition();
    const CSlideWindow* inventory = InventoryPanel();
    m_bInventoryWasFirst = inventory && inventory->IsInFirstPosition();
    ShowInventoryPanel();
}

void CComputerModule::ArrangeForTrade() {
    const CSlideWindow* inventory = InventoryPanel();
    m_bInventoryWasFirstForTrade = inventory && inventory->IsInFirstPosition();
    ShowInventoryPanel();
}

void CComputerModule::RestorePanels() {
    if (m_pPanel && !m_bPanelWasFirst) {
        m_pPanel->Transit();
    }
    CSlideWindow* inventory = InventoryPanel();
    if (inventory && !m_bInventoryWasFirst && inventory->IsInFirstPosition()) {
        inventory->Transit();
    }
}

void CComputerModule::OnShopClosed() {
    RestorePanels();
    m_bShopOpen = false;
}

void CComputerModule::OnTavernClosed() {
    RestorePanels();
    m_bTavernOpen = false;
}

// The tavern-open byte is what the trade's close clears.
void CComputerModule::OnTradeClosed() {
    CSlideWindow* inventory = InventoryPanel();
    if (inventory && !m_bInventoryWasFirstForTrade && inventory->IsInFirstPosition()) {
        inventory->Transit();
    }
    m_bTavernOpen = false;
}

// The main panel's shop page opens on the main panel's side, and the shop page fills itself.
void CComputerModule::OpenShop(bool open) {
    if (!open || m_bShopOpen) {
        return;
    }
    if (g_pUI) {
        g_pUI->SetDoUIResult(1);
    }
    m_bShopOpen = true;
    if (m_pMainPanel) {
        m_pMainPanel->OpenShop(true);
    }
    ArrangeForShop();
}
