/*
 * Runs a shop visit as a small state machine over a table of bound widgets. Tab, page number and
 * chosen thing id are the state; presses and clicks turn them into steps handed to
 * requestPendingStep, and goods are read from the world's current shop whenever Refresh rebuilds
 * the list. Bind must come first, since it fills the widget pointers the other methods test for
 * null. Show(true) then starts a visit and arms the quit request, and Leave sends that request and
 * closes the page. Prices and statistics are cleared on each rebuild and filled again by a
 * selection.
 */
#include "screens/ShopModule.h"

#include "engine/Log.h"
#include "logic/Model.h"
#include "logic/Structure.h"
#include "logic/StructureActions.h"
#include "logic/Thing.h"
#include "logic/WorldLogic.h"
#include "net/PlayerLogic.h"
#include "screens/ComputerModule.h"
#include "screens/InventoryModule.h"
#include "screens/ItemInfoWnd.h"
#include "screens/ItemStats.h"
#include "screens/MainPanelModule.h"
#include "screens/PendingStep.h"
#include "screens/ScreenBinding.h"
#include "screens/SelView.h"
#include "screens/SelectionFrame.h"
#include "ui/Frame.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/PanelColors.h"
#include "ui/ScreenSteps.h"
#include "ui/SlideWindow.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"
#include "ui/ThingIcons.h"
#include "ui/UI.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kShopName = "Shop module";
constexpr int kShopFadeDelay = 250;
constexpr const char* kShopFont = "Arial";
constexpr int kShopFontSize = -11;
constexpr float kShopListFrameNearer = 0.01f;
constexpr float kShopSelectionMargin = 8.0f;
// The information window reaches 10 above its frame.
constexpr float kShopStatsRaise = 10.0f;
constexpr const char* kShopMedicalCaption = "Medical";
// Indexed by tab, valued by category: tab 0 asks for category 1, while tab 2, the one captioned by
// kShopMedicalCaption, asks for category 0. Tab and category numbers must not be mixed.
constexpr int kShopTabCategories[CShopModule::kTabs] = {1, 2, 0, 3};

// The cast gives null when the manager holds a module of another type, so callers test one pointer
// for both cases.
CMainPanelModule* shopMainPanel() {
    return g_pUI ? dynamic_cast<CMainPanelModule*>(g_pUI->GetMainPanelModule()) : nullptr;
}

// The shop's list of a category code, or null without a player or shop.
ThingMap* shopList(int category) {
    WorldLogic* world = g_pPlayer ? g_pPlayer->m_pOwner : nullptr;
    return world && world->m_pShop ? world->m_pShop->List(category) : nullptr;
}

// The thing the inventory has chosen, -1 for none.
int32_t shopInventoryChoice() {
    auto* inventory = g_pUI ? dynamic_cast<CInventoryModule*>(g_pUI->GetInventoryModule()) : nullptr;
    return inventory ? inventory->GetSelectedThing() : -1;
}

} // namespace

int CShopModule::CategoryOfTab(int tab) {
    return tab >= 0 && tab < kTabs ? kShopTabCategories[tab] : -1;
}

// Page 2 of category 3 gives 0x00030002. The mask keeps a negative page out of the category bits:
// page -1 of category 1 gives 0x0001ffff. The work is done unsigned so that the shift cannot
// overflow a signed value.
int32_t CShopModule::PageParameter(int32_t page, int category) {
    return static_cast<int32_t>((static_cast<uint32_t>(page) & 0xffffu) |
                                (static_cast<uint32_t>(category) << 16));
}

CShopModule::CShopModule() {
    m_iModuleId = kModuleId;
}

// The windows are children of the root, which the UI manager deletes.
CShopModule::~CShopModule() = default;

// ---------------------------------------------------------------------------------------------
// Binding

void CShopModule::Bind(CinWnd* const* table) {
    // The widget pointers come first because every later step here reads them; a widget left null
    // has its setup skipped.
    BindWindows(table);
    CreateListFrame();
    for (int tab = 0; tab < kTabs; ++tab) {
        if (CTextButton* button = GetTab(tab)) {
            button->SetMode(CButton::kToggleButton);
        }
    }
    if (CTextButton* medical = GetTab(kMedicalTab)) {
        medical->SetText(kShopMedicalCaption);
    }
    if (m_pRoot) {
        m_pRoot->SetColor(g_dwPanelColor);
    }
    if (m_pGoods) {
        m_pGoods->SetColor(g_dwPanelColor);
        // Without the picture the result is null and the list is left without a selection window.
        if (CinWnd* frame = makeSelectionFrame("ShopSelectionWindow", this, m_pGoods->GetDevice(),
                                               kShopSelectionMargin)) {
            m_pGoods->SetSelectionWnd(frame);
        }
        m_pGoods->SetMultiSelect(false);
    }
    CreateStatsView();
    for (CStaticText* price : {m_pBuyPrice, m_pSellPrice, m_pRepairPrice}) {
        if (price) {
            price->SetTextColor(g_dwPanelTextColor);
        }
    }
    // Hidden at once, without a fade, so the page is not seen before Show(true).
    if (m_pRoot) {
        m_pRoot->SetFadeDelay(kShopFadeDelay);
        m_pRoot->Show(false, false, CinWnd::kNow);
    }
    m_bVisible = false;
}

void CShopModule::BindWindows(CinWnd* const* table) {
    m_pRoot = bindSlot<CinWnd>(table, kRootSlot, kWndPlain, kShopName);
    m_pRootWnd = m_pRoot;
    for (Slot slot : {kBuySlot, kSellSlot, kRepairSlot, kLeaveSlot, kNextSlot, kPrevSlot}) {
        // The array is indexed by slot number, so entries of slots that are not buttons, such as
        // kGoodsSlot, stay null and GetButton returns null for them.
        m_apButtons[slot] = bindSlot<CTextButton>(table, slot, kWndTextButton, kShopName);
    }
    for (int tab = 0; tab < kTabs; ++tab) {
        // Tabs take the four slots from kFirstTabSlot: tab 2 lands in slot 10, just as GetTab
        // computes it.
        m_apButtons[kFirstTabSlot + tab] =
            bindSlot<CTextButton>(table, kFirstTabSlot + tab, kWndTextButton, kShopName);
    }
    m_pBuyPrice = bindSlot<CStaticText>(table, kBuyPriceSlot, kWndStaticText, kShopName);
    m_pSellPrice = bindSlot<CStaticText>(table, kSellPriceSlot, kWndStaticText, kShopName);
    m_pRepairPrice = bindSlot<CStaticText>(table, kRepairPriceSlot, kWndStaticText, kShopName);
    m_pGoods = bindSlot<CListView>(table, kGoodsSlot, kWndListView, kShopName);
    m_pStatsFrame = bindSlot<CFrame>(table, kStatsFrameSlot, kWndFrame, kShopName);
}

// "listviewframe": the goods list's rectangle, just behind the list.
void CShopModule::CreateListFrame() {
    if (!m_pRoot || !m_pGoods) {
        return;
    }
    FRect place;
    m_pGoods->GetRect(place);
    m_pListFrame =
        new CFrame("listviewframe", &place, m_pRoot->GetDevice(), kShopFont, kShopFontSize, 0, m_pRoot, this);
    m_pListFrame->SetDepth(m_pGoods->GetDepth() - kShopListFrameNearer);
    m_pRoot->AddChild(m_pListFrame);
}

// "StatsView": the statistics frame's place, 10 higher, a child of the root.
void CShopModule::CreateStatsView() {
    if (!m_pRoot || !m_pStatsFrame) {
        return;
    }
    FRect place;
    m_pStatsFrame->GetRect(place);
    // Only the local copy of the rectangle is raised; the statistics frame keeps its place.
    place.top -= kShopStatsRaise;
    m_pStatsView = new CItemInfoWnd("StatsView", static_cast<int>(place.left), static_cast<int>(place.top),
                                    static_cast<int>(place.Width()), static_cast<int>(place.Height()),
                                    m_pRoot, this, m_pRoot->GetDevice());
    m_pRoot->AddChild(m_pStatsView);
    m_pStatsView->SetDepth(m_pStatsFrame->GetDepth() - kShopListFrameNearer);
    m_pStatsView->SetFadeDelay(kShopFadeDelay);
    // Stays hidden until OnItemSelect has a thing to describe.
    m_pStatsView->Show(false, false, CinWnd::kNow);
}

CTextButton* CShopModule::GetTab(int tab) const {
    return tab >= 0 && tab < kTabs ? m_apButtons[kFirstTabSlot + tab] : nullptr;
}

CTextButton* CShopModule::GetButton(Slot slot) const {
    return slot >= 0 && slot < kSlots ? m_apButtons[slot] : nullptr;
}

CStaticText* CShopModule::GetPriceText(Slot slot) const {
    switch (slot) {
    case kBuyPriceSlot:
        return m_pBuyPrice;
    case kSellPriceSlot:
        return m_pSellPrice;
    case kRepairPriceSlot:
        return m_pRepairPrice;
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Presses and clicks

int CShopModule::TabIndex(const CinWnd* widget) const {
    for (int tab = 0; tab < kTabs; ++tab) {
        // The null test matters because GetTab returns null for an unbound tab, which would
        // otherwise match a null widget.
        if (widget && GetTab(tab) == widget) {
            return tab;
        }
    }
    return -1;
}

void CShopModule::OnPress(CinWnd* widget) {
    // An unbound button is a null entry, so a null widget would compare equal to it and turn the
    // page.
    if (!widget) {
        return;
    }
    if (const int tab = TabIndex(widget); tab >= 0) {
        PressTab(tab);
    } else if (widget == m_apButtons[kNextSlot]) {
        TurnPage(1);
    } else if (widget == m_apButtons[kPrevSlot]) {
        TurnPage(-1);
    }
}

// A tab starts its category from page 0 with an empty list until the page arrives.
void CShopModule::PressTab(int tab) {
    // Tab and page are set before RequestPage, which reads both; otherwise the request would name
    // the previous category or page.
    m_iTab = tab;
    m_iPage = 0;
    RequestPage();
    if (m_pGoods) {
        m_pGoods->SetPage(0);
        m_pGoods->Clear();
    }
    ShowTabStates();
}

void CShopModule::ShowTabStates() {
    for (int tab = 0; tab < kTabs; ++tab) {
        if (CTextButton* button = GetTab(tab)) {
            // State 1 marks the current tab and state 0 the rest, so pressing one tab releases the
            // others.
            button->SetTextureState(tab == m_iTab ? 1 : 0);
        }
    }
}

// The page number has no bound: before page 0 comes 0xffff, the server's to answer. It wraps as 32 bits.
void CShopModule::TurnPage(int32_t step) {
    // Unsigned addition makes the wrap well defined. From page 0 a step of -1 stores -1, and
    // PageParameter sends its low 16 bits, 0xffff.
    m_iPage = static_cast<int32_t>(static_cast<uint32_t>(m_iPage) + static_cast<uint32_t>(step));
    RequestPage();
}

void CShopModule::RequestPage() const {
    requestPendingStep(kPageStep, PageParameter(m_iPage, CategoryOfTab(m_iTab)));
}

void CShopModule::OnClick(CinWnd* widget) {
    if (!widget) {
        return;
    }
    if (widget == m_apButtons[kLeaveSlot]) {
        Leave();
    } else if (widget == m_apButtons[kBuySlot]) {
        // -1 means that nothing has been chosen, so no step is requested.
        if (m_iSelectedThing != -1) {
            requestPendingStep(kBuyStep, m_iSelectedThing);
        }
    } else if (widget == m_apButtons[kSellSlot] || widget == m_apButtons[kRepairSlot]) {
        // Sell and Repair act on the player's own thing, so the id comes from the inventory and
        // not from m_iSelectedThing, which belongs to the shop's goods.
        const int32_t chosen = shopInventoryChoice();
        if (chosen != -1) {
            requestPendingStep(widget == m_apButtons[kSellSlot] ? kSellStep : kRepairStep, chosen);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Showing, refreshing, leaving

void CShopModule::Show(bool show) {
    m_bVisible = show;
    if (m_pRoot) {
        m_pRoot->Show(show, true, CinWnd::kNow);
    }
    // Hiding requests no leave step and keeps m_bQuitPending; Quit sends that request.
    if (!show) {
        if (CComputerModule* computer = computerScreen()) {
            computer->ClearShopOpen();
        }
        return;
    }
    m_iTab = 0;
    ShowTabStates();
    ClearPrices();
    showAtOnce(m_pStatsView, false);
    if (m_pGoods) {
        m_pGoods->Clear();
    }
    m_bFirstRefresh = true;
    // Arms Quit for one request in this visit.
    m_bQuitPending = true;
    g_bShopOrTavernOpen = true;
    m_iPage = 0;
}

void CShopModule::Refresh(bool request, const StructureDescription* record) {
    RebuildList();
    if (m_bFirstRefresh) {
        m_iTab = 0;
        ShowTabStates();
        m_bFirstRefresh = false;
    }
    if (request) {
        // Comes after the reset to tab 0, so the first request of a visit carries category 1.
        RequestPage();
    }
    if (!record) {
        return;
    }
    // The description holds at most 2047 characters and its end; the view keeps 255 of them.
    const char* text = record->szDescription;
    // strnlen bounds the scan to the field, so reading stays inside the record even if no
    // terminator is found.
    const std::string description(text, strnlen(text, sizeof(record->szDescription)));
    if (CComputerModule* computer = computerScreen()) {
        if (CSelView* view = computer->GetShopView()) {
            view->SetDescription(description.c_str());
        }
    }
}

// The current tab's goods in ascending id; the list stays on its page when it still has one.
void CShopModule::RebuildList() {
    showAtOnce(m_pStatsView, false);
    ClearPrices();
    if (!m_pGoods) {
        return;
    }
    // Read before the icons are built again, so that the player's page can be restored afterwards.
    const int page = m_pGoods->GetCurrentPage();
    ThingIcons icons(m_pGoods);
    std::vector<const Thing*> goods;
    if (ThingMap* list = shopList(CategoryOfTab(m_iTab))) {
        // The pointers are gathered first, so the shop's list is no longer being walked while
        // icons are added.
        for (const Thing* thing : *list) {
            goods.push_back(thing);
        }
    }
    for (const Thing* thing : goods) {
        icons.Add(thing);
    }
    // -1 from the list, before or after the rebuild, means there is no page to restore.
    if (page != -1 && m_pGoods->GetCurrentPage() != -1) {
        m_pGoods->SetPage(page);
    }
}

void CShopModule::ClearPrices() {
    for (CStaticText* price : {m_pBuyPrice, m_pSellPrice, m_pRepairPrice}) {
        if (price) {
            price->SetText("", g_dwPanelTextColor);
        }
    }
}

void CShopModule::SetPrice(CStaticText* text, int32_t price) {
    if (!text) {
        return;
    }
    // The longest 32-bit value, -2147483648, takes 11 characters and a terminator, so 24 is
    // enough. The cast to long matches "%ld".
    char line[24];
    std::snprintf(line, sizeof(line), "%ld", static_cast<long>(price));
    text->SetText(line, g_dwPanelTextColor);
}

void CShopModule::SetSellPrice(int32_t price) {
    SetPrice(m_pSellPrice, price);
}

void CShopModule::SetRepairPrice(int32_t price) {
    SetPrice(m_pRepairPrice, price);
}

void CShopModule::Quit() {
    // The flag drops after the first call, so a second Quit in the same visit requests nothing
    // until Show(true) arms it again.
    if (m_bQuitPending) {
        requestPendingStep(kQuitShopStep, kQuitShopParameter);
        logDebug("Setting QuitShopAction\n");
    }
    m_bQuitPending = false;
}

// Quit runs before the panel closes the shop. The main panel and the computer screen are each
// looked up and tested, so a missing one does not stop the remaining steps.
void CShopModule::Leave() {
    g_bShopOrTavernOpen = false;
    Quit();
    CMainPanelModule* panel = shopMainPanel();
    if (panel) {
        panel->OpenShop(false);
        panel->SlideBack();
    }
    if (g_pUI) {
        g_pUI->SetDoUIResult(0);
    }
    if (CComputerModule* computer = computerScreen()) {
        computer->OnShopClosed();
    }
}

// ---------------------------------------------------------------------------------------------
// Choosing

void CShopModule::OnItemSelect(CinWnd* widget, CinWnd*) {
    // The type tag is checked before the static_cast, so a widget of another kind is ignored and
    // the earlier choice stands.
    auto* icon = widget && widget->GetType() == kWndItemIcon ? static_cast<CItemIcon*>(widget) : nullptr;
    if (!icon) {
        return;
    }
    // The icon carries the thing's id as its data; the thing itself is looked up again in the
    // current tab's list, which gives null when the id is no longer there.
    const auto id = static_cast<int32_t>(icon->GetData());
    ThingMap* list = shopList(CategoryOfTab(m_iTab));
    Thing* thing = list ? findThing(*list, id) : nullptr;
    if (m_pStatsView) {
        const ItemStats stats = itemStats(thing);
        m_pStatsView->Show(true, false, CinWnd::kNow);
        m_pStatsView->setTitle(icon->GetTitle());
        m_pStatsView->setDescription(icon->GetDescription());
        m_pStatsView->formatItemStats(stats.weapon, stats.armour, stats.weight, stats.durability);
    }
    if (thing) {
        // The value is brought up to date before it is read, since the buy price is worked out
        // from m_iValue and the player's fame.
        thing->UpdateValue();
        SetPrice(m_pBuyPrice, shopBuyPrice(thing->m_iValue, g_pPlayer ? g_pPlayer->m_iFame : 0));
    }
    // Kept as an id and not a pointer; the Buy click sends it as the step's parameter.
    m_iSelectedThing = id;
}
