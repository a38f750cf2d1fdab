/*
 * Runs a panel with two lists: the player's backpack filtered by category, and the things in the
 * player's holder. Bind comes first: it fetches the widgets from the layout table, takes over the
 * lists' page buttons and builds the information window. Presses, clicks, choices and activations
 * then either change the model and call Update, or leave the change to a requested pending step.
 * Update refills both lists from g_pPlayer, forgets the chosen thing and clears the shop prices,
 * so code that wants a page kept across it records the page number and sets the matching restore
 * flag beforehand.
 */
#include "screens/InventoryModule.h"

#include "engine/InputStep.h"
#include "engine/Log.h"
#include "logic/ItemHolder.h"
#include "logic/Model.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "logic/Transaction.h"
#include "screens/DingsModule.h"
#include "screens/InventoryRules.h"
#include "screens/ItemInfoWnd.h"
#include "screens/ItemStats.h"
#include "screens/PendingStep.h"
#include "screens/ScreenBinding.h"
#include "screens/SelectionFrame.h"
#include "ui/Button.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/PanelColors.h"
#include "ui/ScreenSteps.h"
#include "ui/SlideWindow.h"
#include "ui/StaticText.h"
#include "ui/ThingIcons.h"
#include "ui/UI.h"

#include <cstdio>
#include <vector>

namespace {

constexpr const char* kInventoryName = "Inventory module";
constexpr int kInventoryFadeDelay = 250;
// The information window reaches 10 above the background's place.
constexpr float kInventoryStatsRaise = 10.0f;
// Taken off the background's depth; a smaller depth lies nearer to the viewer.
constexpr float kInventoryStatsNearer = 0.01f;
constexpr float kInventorySelectionMargin = 8.0f;

// The slot indexes the layout table, so the entries below may stand in any order.
struct InventoryTooltip {
    int slot;
    const char* text;
};
constexpr InventoryTooltip kInventoryTooltips[] = {
    {CInventoryModule::kScrollUpSlot, "Scroll up"},
    {CInventoryModule::kScrollDownSlot, "Scroll down"},
    {CInventoryModule::kMedicalSlot, "Medical Equipment"},
    {CInventoryModule::kWeaponsSlot, "Weapons"},
    {CInventoryModule::kArmourSlot, "Armour"},
    {CInventoryModule::kOtherSlot, "Other items"},
    {CInventoryModule::kTakeAndCloseSlot, "Deactivator"},
    {CInventoryModule::kTakeSlot, ""},
    {CInventoryModule::kStatusSlot, "Available Cash"},
};

// The page module's window shows while the main panel is out: the page is open.
bool pageOpen(const CUIModule* page) {
    // Without a UI manager there is no main panel, and the page counts as closed.
    const CMainPanelModuleBase* mainPanel = g_pUI ? g_pUI->GetMainPanelModule() : nullptr;
    const CinWnd* window = moduleRoot(page);
    return mainPanel && mainPanel->IsVisible() && window && window->IsVisible();
}

// Null both without a player and for a player without a holder, so callers need one test for the
// two cases.
ItemHolder* ownHolder() {
    return g_pPlayer ? g_pPlayer->m_pHolder : nullptr;
}

// Icons carry the thing's id, not a pointer. Each use looks the id up in the model again, so a
// thing that has left it meanwhile is just not found.
int32_t thingIdOf(const CItemIcon* icon) {
    return static_cast<int32_t>(icon->GetData());
}

} // namespace

CInventoryModule::CInventoryModule() {
    m_iModuleId = kModuleId;
}

CInventoryModule::~CInventoryModule() = default;

// ---------------------------------------------------------------------------------------------
// Binding

void CInventoryModule::Bind(CinWnd* const* table) {
    // Fills the member pointers that all the steps below test and use.
    BindWindows(table);
    // Lets the player mark several found things, which Take then moves in one go.
    if (m_pFound) {
        m_pFound->SetMultiSelect(true);
    }
    if (m_pTakeAndClose) {
        m_pTakeAndClose->ClearCollision();
    }
    for (const InventoryTooltip& tooltip : kInventoryTooltips) {
        if (CinWnd* window = table ? table[tooltip.slot] : nullptr) {
            window->SetTooltip(tooltip.text);
        }
    }
    // Needs the root and both lists bound, since the buttons move from the lists to the root.
    TakePageButtons();
    // PressCategory reads the state that the toggle has left on the button, so it depends on this
    // mode.
    for (CButton* button : m_apCategories) {
        if (button) {
            button->SetMode(CButton::kToggleButton);
        }
    }
    if (m_pBackground) {
        m_pBackground->SetColor(g_dwPanelColor);
    }
    for (CListView* list : {m_pBackpack, m_pFound}) {
        if (list) {
            list->SetHighlightColor(g_dwPanelColor);
            list->SetFadeDelay(kInventoryFadeDelay);
        }
    }
    CreateSelectionWindows();
    CreateStatsView();
    showAtOnce(m_pRoot, false);
    m_bVisible = false;
    // Set before the first Update. The initial -1 equals no result of inventoryCategory (0 to 3),
    // so the backpack list would stay empty with it.
    m_iCategory = kMedicalCategory;
    // The chosen category's button looks pressed from the start.
    if (m_apCategories[kMedicalCategory]) {
        m_apCategories[kMedicalCategory]->SetTextureState(1);
    }
}

void CInventoryModule::BindWindows(CinWnd* const* table) {
    m_pRoot = bindSlot<CSlideWindow>(table, kRootSlot, kWndSlide, kInventoryName);
    // The inherited pointer names the same window, so the two have to stay equal.
    m_pRootWnd = m_pRoot;
    m_pBackground = bindSlot<CinWnd>(table, kBackgroundSlot, kWndPlain, kInventoryName);
    m_pScrollUp = bindSlot<CButton>(table, kScrollUpSlot, kWndButton, kInventoryName);
    m_pScrollDown = bindSlot<CButton>(table, kScrollDownSlot, kWndButton, kInventoryName);
    m_pBackpack = bindSlot<CListView>(table, kBackpackSlot, kWndListView, kInventoryName);
    // The four category slots follow one another in the order of InventoryCategory: armour is
    // category 2, and kMedicalSlot + 2 = 5 + 2 = 7 is kArmourSlot. Reordering either enum alone
    // would bind the wrong buttons.
    for (int category = 0; category < kInventoryCategories; ++category) {
        m_apCategories[category] =
            bindSlot<CButton>(table, kMedicalSlot + category, kWndButton, kInventoryName);
    }
    m_pTakeAndClose = bindSlot<CButton>(table, kTakeAndCloseSlot, kWndButton, kInventoryName);
    m_pFound = bindSlot<CListView>(table, kFoundSlot, kWndListView, kInventoryName);
    m_pTake = bindSlot<CButton>(table, kTakeSlot, kWndButton, kInventoryName);
    m_pStatus = bindSlot<CStaticText>(table, kStatusSlot, kWndStaticText, kInventoryName);
}

// The lists' page buttons become children of the root where they were on the screen; their clicks come
// to OnClick, which turns the lists' pages.
void CInventoryModule::TakePageButtons() {
    // This order and the next-before-previous order below fix the index in m_apPageButtons: found
    // * 2 + prev, so the found list's previous button is 1 * 2 + 1 = 3. GetPageButton and OnClick
    // count on it.
    CListView* lists[2] = {m_pBackpack, m_pFound};
    for (int found = 0; found < 2; ++found) {
        CListView* list = lists[found];
        if (!list || !m_pRoot) {
            continue;
        }
        CButton* buttons[2] = {list->TakeNextButton(), list->TakePrevButton()};
        FRect root;
        m_pRoot->GetScreenRect(root);
        for (int prev = 0; prev < 2; ++prev) {
            CButton* button = buttons[prev];
            if (!button) {
                continue;
            }
            FRect place;
            // Read before the parent changes, while the button still stands at its place in the
            // list. SetRect below wants a place relative to the root: a button at 640 on the
            // screen under a root at 600 gets 40.
            button->GetScreenRect(place);
            button->ExchangeParent(m_pRoot);
            button->SetOwner(this);
            m_pRoot->AddChild(button);
            button->SetRect(place.left - root.left, place.top - root.top, 0.0f, 0.0f, 1);
            button->SetTooltip(prev ? "Previous" : "Next");
            m_apPageButtons[found * 2 + prev] = button;
        }
    }
}

void CInventoryModule::CreateSelectionWindows() {
    const char* names[2] = {"InventorySelectionWindow", "FoundItemsSelectionWindow"};
    CListView* lists[2] = {m_pBackpack, m_pFound};
    for (int i = 0; i < 2; ++i) {
        if (!lists[i]) {
            continue;
        }
        // Without a frame the list's selection window is left as it was.
        if (CinWnd* frame =
                makeSelectionFrame(names[i], this, lists[i]->GetDevice(), kInventorySelectionMargin)) {
            lists[i]->SetSelectionWnd(frame);
        }
    }
}

// Over the background's place, 10 higher, in front of the background (children lie nearer than their
// parents in our layouts).
void CInventoryModule::CreateStatsView() {
    // m_pStatsView then stays null, which Show, ShowThing and ScrollDescription test for.
    if (!m_pRoot || !m_pBackground) {
        return;
    }
    FRect place;
    m_pBackground->GetRect(place);
    // Only the top edge moves, so the window grows: a background from 100 to 300 gives a window
    // that starts at 90 and is 210 high.
    place.top -= kInventoryStatsRaise;
    m_pStatsView = new CItemInfoWnd("StatsView", static_cast<int>(place.left), static_cast<int>(place.top),
                                    static_cast<int>(place.Width()), static_cast<int>(place.Height()),
                                    m_pRoot, this, m_pRoot->GetDevice());
    // The root owns the window from here on; the member is only a pointer to it.
    m_pRoot->AddChild(m_pStatsView);
    m_pStatsView->Show(false, false, CinWnd::kNow);
    // Replaces the depth the window's constructor took from the root. Measured from the background
    // instead, a background at 0.50 puts the window at 0.49.
    m_pStatsView->SetDepth(m_pBackground->GetDepth() - kInventoryStatsNearer);
}

// The range test also covers a category of -1, for which PressCategory gets null and releases
// nothing.
CButton* CInventoryModule::GetCategoryButton(int category) const {
    return category >= 0 && category < kInventoryCategories ? m_apCategories[category] : nullptr;
}

CButton* CInventoryModule::GetPageButton(bool found, bool next) const {
    return m_apPageButtons[(found ? 2 : 0) + (next ? 0 : 1)];
}

// ---------------------------------------------------------------------------------------------
// Presses and clicks

int CInventoryModule::CategoryOf(const CinWnd* widget) const {
    for (int category = 0; category < kInventoryCategories; ++category) {
        // The null test keeps a null widget from matching a category whose button was not bound.
        if (widget && m_apCategories[category] == widget) {
            return category;
        }
    }
    return -1;
}

void CInventoryModule::OnPress(CinWnd* widget) {
    if (!widget) {
        return;
    }
    // Scroll buttons only raise a flag here. ScrollDescription moves the text for as long as the
    // flag is up, and StopDescriptionScroll lowers both.
    if (widget == m_pScrollUp) {
        m_bScrollUp = true;
    } else if (widget == m_pScrollDown) {
        m_bScrollDown = true;
    } else if (const int category = CategoryOf(widget); category >= 0) {
        PressCategory(category);
    }
}

// The button has toggled already: going down it releases the category chosen before (whose things
// leave the list); the chosen category's button pressed again stays down.
void CInventoryModule::PressCategory(int category) {
    // State 1 is down, 0 is up. With category 0 chosen, pressing button 2 finds it at 1, so button
    // 0 is set to 0 and category 2 is taken. Pressing button 2 again finds it at 0 and puts it
    // back to 1.
    const int state = m_apCategories[category]->GetTextureState();
    if (state == 1 && category != m_iCategory) {
        if (CButton* before = GetCategoryButton(m_iCategory)) {
            before->SetTextureState(0);
        }
        // Emptied before Update, so that FillBackpack reads the page of an empty list and not the
        // page the former category was on.
        if (m_pBackpack) {
            m_pBackpack->Clear();
        }
    } else if (state == 0 && (m_iCategory == -1 || m_iCategory == category)) {
        m_apCategories[category]->SetTextureState(1);
    }
    // Has to be set before Update, because FillBackpack filters by it.
    m_iCategory = category;
    Update();
}

void CInventoryModule::OnClick(CinWnd* widget) {
    if (!widget) {
        return;
    }
    if (widget == m_pTakeAndClose) {
        // Transit moves the panel to its other position; the slide starts whether or not anything
        // is marked.
        if (m_pRoot) {
            m_pRoot->Transit();
        }
        Take();
    } else if (widget == m_pTake) {
        Take();
    } else {
        // Buttons 0 and 1 belong to the backpack list, 2 and 3 to the found list; the even ones
        // turn forward. Index 3 is thus the found list's previous page.
        for (int i = 0; i < 4; ++i) {
            CListView* list = i < 2 ? m_pBackpack : m_pFound;
            if (widget == m_apPageButtons[i] && list) {
                i % 2 == 0 ? list->NextPage() : list->PrevPage();
            }
        }
    }
}

// The marked found things go back into the backpack; what the holder still holds goes back to the
// server (step 0x1FE0), else the lists show the change.
void CInventoryModule::Take() {
    ItemHolder* holder = ownHolder();
    if (!holder || !m_pFound) {
        return;
    }
    PtrArray<CItemIcon> marked;
    m_pFound->GetSelection(&marked);
    // The ids are copied out before anything moves, so the loop below does not depend on icons or
    // on the list's selection.
    std::vector<int32_t> ids;
    for (const CItemIcon* icon : marked) {
        ids.push_back(thingIdOf(icon));
    }
    marked.Free();
    int moved = 0;
    for (int32_t id : ids) {
        // Counted before the removal, since afterwards the id may no longer be in the holder. An
        // id that was not there does not count.
        if (findThing(holder->m_Things, id)) {
            ++moved;
        }
        holder->RemoveToInventory(*g_pPlayer, id);
    }
    // With three found things of which two are marked, one is left, so the step is requested and
    // Update is not called here. With all three moved the holder is empty and Update runs. An
    // empty holder and nothing moved leads to neither.
    if (holder->m_Things.Count() > 0) {
        requestPendingStep(kHolderBackStep);
    } else if (moved > 0) {
        Update();
    }
}

// ---------------------------------------------------------------------------------------------
// Showing and updating

void CInventoryModule::Show(bool show) {
    // Recorded even if the panel does not slide below, for example because it is moving already.
    m_bVisible = show;
    // Emptied when showing as well as when hiding, so no text of an earlier thing comes back with
    // the panel.
    if (m_pStatsView) {
        fadeOut(m_pStatsView);
        m_pStatsView->clear();
    }
    // The first position is the shown one. Transit flips between the two, so it is called only if
    // the panel rests at the wrong end; a second call with the same value does not send it back.
    if (m_pRoot && !m_pRoot->IsMoving() && show != m_pRoot->IsInFirstPosition()) {
        m_pRoot->Transit();
    }
    if (show) {
        // Fills the lists before the panel appears.
        Update();
        ShowPanelAtOnce();
    }
}

// Showing the root shows its children: the information window, which Update has just hidden, is hidden
// again unless a thing is chosen.
void CInventoryModule::ShowPanelAtOnce() {
    showAtOnce(m_pRoot, true);
    if (!AnyThingChosen()) {
        showAtOnce(m_pStatsView, false);
    }
}

void CInventoryModule::ShowForNewThing() {
    if (g_pUI && g_pUI->m_iState == kStateGame && g_pUI->m_bGameUiOn) {
        Show(true);
        return;
    }
    m_bVisible = true;
    // Moves only towards the shown position; as in Show, a slide under way is left alone.
    if (m_pRoot && !m_pRoot->IsMoving() && !m_pRoot->IsInFirstPosition()) {
        m_pRoot->Transit();
    }
    // Fills the lists without ShowPanelAtOnce, so the root's own visibility is not touched.
    Update();
}

// Asks the lists themselves and not m_iSelectedThing, which Update resets to -1.
bool CInventoryModule::AnyThingChosen() const {
    return (m_pBackpack && m_pBackpack->GetSelectedIcon()) || (m_pFound && m_pFound->GetSelectedIcon());
}

void CInventoryModule::Update() {
    FillBackpack();
    FillFound();
    showAtOnce(m_pStatsView, false);
    m_iSelectedThing = -1;
    // Nothing is chosen any more, so the shop page must not go on showing the last thing's prices.
    ShowShopPrices(0, 0);
    // The getter hands out a base type. The cast gives null without a module or for another class,
    // and the refresh is skipped.
    if (auto* dings = g_pUI ? dynamic_cast<CDingsModule*>(g_pUI->GetDingsModule()) : nullptr) {
        dings->UpdateKeepingSkill();
    }
    WriteStatus();
}

void CInventoryModule::FillBackpack() {
    if (!m_pBackpack) {
        return;
    }
    // Read before the refill, which can change the current page.
    const int page = m_pBackpack->GetCurrentPage();
    ThingIcons icons(m_pBackpack);
    std::vector<Thing*> things;
    if (g_pPlayer) {
        for (Thing* thing : g_pPlayer->m_Backpack) {
            // Things without a preset are left out: they have no category, and the sorting below
            // dereferences the preset of each thing.
            if (thing->m_pPreset && inventoryCategory(thing->m_pPreset->m_iCategory) == m_iCategory) {
                things.push_back(thing);
            }
        }
    }
    sortForInventory(&things);
    for (const Thing* thing : things) {
        icons.Add(thing);
    }
    // A remembered page wins over the page read above and is used once. Either list's restore
    // clears both flags, and this list is filled first. A page of -1 means none; after the refill
    // it also keeps SetPage from being called on a list without pages.
    if (m_bRestoreBackpackPage && m_iBackpackPage != -1) {
        m_pBackpack->SetPage(m_iBackpackPage);
        m_bRestoreBackpackPage = m_bRestoreFoundPage = false;
    } else if (page != -1 && m_pBackpack->GetCurrentPage() != -1) {
        m_pBackpack->SetPage(page);
    }
}

void CInventoryModule::FillFound() {
    if (!m_pFound) {
        return;
    }
    // Unlike the backpack, this list is neither filtered nor sorted, and its page is set again
    // only after RemoveToInventory was asked for through OnItemActivate.
    ThingIcons icons(m_pFound);
    if (ItemHolder* holder = ownHolder()) {
        for (const Thing* thing : holder->m_Things) {
            icons.Add(thing);
        }
    }
    if (m_bRestoreFoundPage && m_iFoundPage != -1) {
        m_pFound->SetPage(m_iFoundPage);
        m_bRestoreBackpackPage = m_bRestoreFoundPage = false;
    }
}

void CInventoryModule::WriteStatus() {
    if (!m_pStatus) {
        return;
    }
    // Large enough: with two numbers of 11 characters the line takes 44 characters and its
    // terminator.
    char line[64];
    std::snprintf(line, sizeof(line), "Cash: %d, Current load: %d", g_pPlayer ? g_pPlayer->m_aiCash[0] : 0,
                  g_pPlayer ? carriedLoad(*g_pPlayer) : 0);
    m_pStatus->SetText(line, g_dwPanelTextColor);
}

bool CInventoryModule::HasPendingFoundItem() {
    const ItemHolder* holder = ownHolder();
    return holder && holder->m_Things.Count() > 0;
}

void CInventoryModule::ScrollDescription() {
    if (!m_pStatsView) {
        return;
    }
    // Two separate tests: with both flags up the text goes up and then down by the same number of
    // lines.
    if (m_bScrollUp) {
        m_pStatsView->scrollUp(kScrollLines);
    }
    if (m_bScrollDown) {
        m_pStatsView->scrollDown(kScrollLines);
    }
}

void CInventoryModule::HideStatsUnlessChosen() {
    if (!AnyThingChosen()) {
        fadeOut(m_pStatsView);
    }
}

void CInventoryModule::ShowShopPrices(int32_t sell, int32_t repair) {
    // Kept here even without a shop module, so the getters answer either way.
    m_iSellPrice = sell;
    m_iRepairPrice = repair;
    if (CShopModuleBase* shop = g_pUI ? g_pUI->GetShopModule() : nullptr) {
        shop->SetSellPrice(sell);
        shop->SetRepairPrice(repair);
    }
}

// ---------------------------------------------------------------------------------------------
// Choosing and activating

void CInventoryModule::OnItemSelect(CinWnd* widget, CinWnd* list) {
    // The type is checked before the static cast, which would not notice another kind of widget.
    auto* icon = widget && widget->GetType() == kWndItemIcon ? static_cast<CItemIcon*>(widget) : nullptr;
    if (!icon) {
        return;
    }
    const int32_t id = thingIdOf(icon);
    Thing* thing = nullptr;
    // Choosing in one list clears the other, so the information window and AnyThingChosen refer to
    // one list at a time. A widget from neither list leaves the thing null.
    if (list && list == m_pBackpack) {
        if (m_pFound) {
            m_pFound->ClearSelection();
        }
        thing = g_pPlayer ? findThing(g_pPlayer->m_Backpack, id) : nullptr;
    } else if (list && list == m_pFound) {
        if (m_pBackpack) {
            m_pBackpack->ClearSelection();
        }
        ItemHolder* holder = ownHolder();
        thing = holder ? findThing(holder->m_Things, id) : nullptr;
    }
    ShowThing(icon, thing);
    m_iSelectedThing = id;
    // Only a backpack thing can be sold, so choosing a found thing leaves the prices as they were.
    // A thing no longer in the backpack gives 0 and 0.
    if (list && list == m_pBackpack) {
        const ShopPrices prices = shopPrices(thing, g_pPlayer ? g_pPlayer->m_iFame : 0);
        ShowShopPrices(prices.sell, prices.repair);
    }
}

void CInventoryModule::ShowThing(CItemIcon* icon, Thing* thing) {
    if (!m_pStatsView) {
        return;
    }
    const ItemStats stats = itemStats(thing);
    // Title and description come from the icon, the numbers from the thing. The window is shown at
    // once, which also ends the hidden state Update left it in.
    m_pStatsView->Show(true, false, CinWnd::kNow);
    m_pStatsView->setTitle(icon->GetTitle());
    m_pStatsView->setDescription(icon->GetDescription());
    m_pStatsView->formatItemStats(stats.weapon, stats.armour, stats.weight, stats.durability);
}

void CInventoryModule::RememberBackpackPage() {
    // Without a list the page is -1, which FillBackpack does not restore.
    m_iBackpackPage = m_pBackpack ? m_pBackpack->GetCurrentPage() : -1;
    m_bRestoreBackpackPage = true;
}

void CInventoryModule::OnItemActivate(CinWnd* widget) {
    auto* icon = widget && widget->GetType() == kWndItemIcon ? static_cast<CItemIcon*>(widget) : nullptr;
    // The player is tested here for the whole activation; OfferInTrade uses it without a test of
    // its own.
    if (!icon || !g_pPlayer) {
        return;
    }
    const int32_t id = thingIdOf(icon);
    // The icon's parent tells which list it is in, and so which way the thing moves.
    if (m_pBackpack && icon->GetParent() == m_pBackpack) {
        // An open page takes the thing first; only without one does it go to the holder.
        if (ActivateOnPage(icon)) {
            return;
        }
        RememberBackpackPage();
        if (ItemHolder* holder = ownHolder()) {
            holder->AddFromInventory(*g_pPlayer, id);
        }
        Update();
    } else if (m_pFound && icon->GetParent() == m_pFound) {
        // Noted before the removal and the refill, so the player stays on the page just used.
        m_iFoundPage = m_pFound->GetCurrentPage();
        m_bRestoreFoundPage = true;
        if (ItemHolder* holder = ownHolder()) {
            holder->RemoveToInventory(*g_pPlayer, id);
        }
        Update();
    }
}

// A backpack thing goes to the page the main panel shows: put on, offered in the trade or handed to the
// tavern. False when none of those pages is open.
bool CInventoryModule::ActivateOnPage(CItemIcon* icon) {
    const int32_t id = thingIdOf(icon);
    if (!g_pUI) {
        return false;
    }
    // The first open page in this order gets the thing. For the equipment and tavern pages the
    // change comes with the requested step, so there is no Update here and the remembered page
    // waits for the next one.
    if (pageOpen(g_pUI->GetEquipmentModule())) {
        requestPendingStep(kPutOnStep, id);
        RememberBackpackPage();
    } else if (pageOpen(g_pUI->GetTradeModule())) {
        // Counts as handled even if the trade takes nothing, so the thing is not dropped to the
        // found things instead.
        OfferInTrade(id);
    } else if (pageOpen(g_pUI->GetTavernModule())) {
        RememberBackpackPage();
        requestPendingStep(kTavernStoreStep, id);
    } else {
        return false;
    }
    return true;
}

// Relies on its callers having tested g_pPlayer and g_pUI.
void CInventoryModule::OfferInTrade(int32_t id) {
    Transaction* trade = g_pPlayer->m_pTransaction;
    if (!trade) {
        logDebug("Trade not initialized!!!!!!!!!!!!!!!!!\n");
        return;
    }
    // Offers are passed on in state 1 only; in other states the activation has no effect.
    if (trade->m_uState != 1) {
        return;
    }
    // Offered first, so that both this panel and the trade page refresh from the changed trade.
    trade->OfferThing(id);
    Update();
    if (CTradeModuleBase* page = g_pUI->GetTradeModule()) {
        page->Update();
    }
}
