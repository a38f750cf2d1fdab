/*
 * Runs the tavern page: Bind builds its windows once, and afterwards they are refilled from the
 * local player's Tavern and from the offer handed to SetOffer. SetOffer packs the offer into
 * parallel arrays of qualities and prices and picks the rent or upgrade mode; LayOut then sizes
 * the lists, LayOutRows places the offer rows, and WriteRows fills their texts and places them
 * again. Offer rows and lost things share the space below the stored things, so one gives way to
 * the other. Clicks do not change the room here: they request a pending step, and SetOffer is told
 * of changes.
 */
#include "screens/TavernModule.h"

#include "engine/Log.h"
#include "logic/Model.h"
#include "logic/Tavern.h"
#include "logic/TavernActions.h"
#include "logic/Thing.h"
#include "screens/ComputerModule.h"
#include "screens/ItemInfoWnd.h"
#include "screens/ItemStats.h"
#include "screens/MainPanelModule.h"
#include "screens/PendingStep.h"
#include "screens/ScreenBinding.h"
#include "screens/SelView.h"
#include "screens/SelectionFrame.h"
#include "screens/TavernOfferText.h"
#include "ui/EditBox.h"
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

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kTavernName = "Tavern module";
constexpr const char* kTavernFont = "Arial";
constexpr int kTavernFontSize = -9;
constexpr int kTavernTabFontSize = -11;
constexpr int kTavernFadeDelay = 250;
// The windows made here lie this much nearer than the root; the separators a little nearer still.
constexpr float kTavernPartsNearer = 0.02f;
constexpr float kTavernLinesNearer = 0.001f;
// The description box inside its frame.
constexpr float kTavernDescriptionLeft = 5.0f;
constexpr float kTavernDescriptionTop = 10.0f;
constexpr float kTavernDescriptionInset = 10.0f;
constexpr float kTavernItemViewRaise = 10.0f;
// The class tabs above the stored things.
constexpr const char* kTavernTabCaptions[CTavernModule::kTabs] = {"Weapon", "Armour", "Healing", "Misc"};
constexpr float kTavernTabLeft = 32.0f;
constexpr float kTavernTabStep = 75.0f;
constexpr float kTavernTabAbove = 35.0f;
constexpr float kTavernTabWidth = 65.0f;
constexpr float kTavernTabHeight = 25.0f;
// The room rows as made; the layout step places them.
constexpr float kTavernRowButtonLeft = 290.0f;
constexpr float kTavernRowButtonWidth = 63.0f;
constexpr float kTavernRowButtonHeight = 25.0f;
constexpr float kTavernRowTextLeft = 10.0f;
// The text wraps 8 short of its button (at x 290), so that no line runs up to the caption.
constexpr float kTavernRowTextWidth = 272.0f;
constexpr float kTavernRowTextHeight = 68.0f;
constexpr float kTavernRowMadeStep = 70.0f;
constexpr float kTavernRowMadeAbove = 10.0f;
constexpr float kTavernLineLeft = 5.0f;
constexpr float kTavernLineWidth = 345.0f;
// The layout step's rows below the stored things, each as tall as its text, 6 apart with the separator
// between them; their frame ends 4 above Leave.
constexpr float kTavernRowGap = 6.0f;
constexpr float kTavernRowsClearance = 4.0f;
constexpr float kTavernRowButtonDown = 13.0f;
constexpr float kTavernRowTextDown = 10.0f;
constexpr float kTavernRowsFrameLeft = 1.0f;
constexpr float kTavernRowsFrameDown = 5.0f;
constexpr float kTavernRowsFrameMargin = 10.0f;
constexpr float kTavernLostListGap = 10.0f;
constexpr float kTavernIconSize = 32.0f;
constexpr float kTavernSelectionMargin = 8.0f;
constexpr const char* kTavernBuyCaption = "Buy";
constexpr const char* kTavernUpgradeCaption = "Upgrade";

// Shown with a fade, hidden at once.
void showTavernPart(CinWnd* window, bool show) {
    if (show) {
        fadeIn(window);
    } else {
        showAtOnce(window, false);
    }
}

FRect tavernPlaceOf(const CinWnd* window) {
    FRect rect;
    window->GetRect(rect);
    return rect;
}

} // namespace

CTavernModule::CTavernModule() {
    m_iModuleId = kModuleId;
}

// Every window made here is a child of the root, which the UI manager deletes.
CTavernModule::~CTavernModule() = default;

// ---------------------------------------------------------------------------------------------
// Binding

void CTavernModule::Bind(CinWnd* const* table) {
    // Everything below hangs from the root, so a missing root ends the binding here with the other
    // windows still null; many later null checks rest on that.
    BindWindows(table);
    if (!m_pRoot) {
        return;
    }
    CreateDescription();
    CreateTabs();
    if (m_pStored) {
        m_pListFrame = FrameAround("ListViewFrame", m_pStored, kTavernLinesNearer);
        GiveSelectionFrame(m_pStored);
        m_pStored->SetMultiSelect(false);
        m_pStored->SetToggleSelection(true);
    }
    // Rows and lost list are placed from the stored list's rectangle as the layout table gave it,
    // so both are made before LayOut changes that rectangle.
    CreateRows();
    CreateLostList();
    m_pRoot->SetFadeDelay(kTavernFadeDelay);
    // The mode is still rent and no offer has come, so this first layout collapses the stored list
    // and hides the tabs, the lost list and all four rows.
    LayOut();
    m_pRoot->Show(false, false, CinWnd::kNow);
    m_bVisible = false;
}

// The four spare buttons leave the page: nothing shows or uses them.
void CTavernModule::BindWindows(CinWnd* const* table) {
    m_pRoot = bindSlot<CinWnd>(table, kRootSlot, kWndPlain, kTavernName);
    m_pRootWnd = m_pRoot;
    // Runs over slots 1 to 4, since the description frame's slot is the first spare slot plus 4.
    for (int slot = kFirstSpareSlot; slot < kDescriptionFrameSlot; ++slot) {
        auto* spare = bindSlot<CTextButton>(table, slot, kWndTextButton, kTavernName);
        if (spare && spare->GetParent()) {
            // The parent must let go of the button before it is deleted, or it would keep a
            // pointer to freed memory. A spare without a parent is left alone.
            spare->GetParent()->RemoveChild(spare);
            delete spare;
        }
    }
    m_pFrame = bindSlot<CFrame>(table, kDescriptionFrameSlot, kWndFrame, kTavernName);
    m_pStored = bindSlot<CListView>(table, kStoredSlot, kWndListView, kTavernName);
    m_pLeave = bindSlot<CTextButton>(table, kLeaveSlot, kWndTextButton, kTavernName);
}

// "TavernDesc" for the offer's text and "TavernItemView" for a chosen thing, both in the description
// frame.
void CTavernModule::CreateDescription() {
    if (!m_pFrame) {
        return;
    }
    const FRect frame = tavernPlaceOf(m_pFrame);
    const float depth = m_pRoot->GetDepth() - kTavernPartsNearer;
    // The box is 10 smaller than the frame each way and starts 5 in, so a 300 wide frame gets a
    // 290 wide box with 5 free on both sides.
    m_pDescription = new CEditBox("TavernDesc", kTavernDescriptionLeft, kTavernDescriptionTop,
                                  frame.Width() - kTavernDescriptionInset,
                                  frame.Height() - kTavernDescriptionInset, m_pFrame, 0, this);
    m_pDescription->SetDevice(m_pRoot->GetDevice());
    m_pDescription->SetDepth(depth);
    m_pDescription->SetFont(kTavernFont, kTavernFontSize);
    m_pDescription->SetColor(g_dwPanelTextColor);
    m_pDescription->SetFadeDelay(kTavernFadeDelay);
    m_pDescription->SetEditable(false);
    m_pFrame->AddChild(m_pDescription);
    m_pDescription->Show(false, false, CinWnd::kNow);
    // Shares the frame with the description box, starting 10 above the frame's top. Both start
    // hidden, and ShowDescription later swaps between them.
    m_pItemView = new CItemInfoWnd("TavernItemView", 0, static_cast<int>(-kTavernItemViewRaise),
                                   static_cast<int>(frame.Width()), static_cast<int>(frame.Height()),
                                   m_pFrame, this, m_pRoot->GetDevice());
    m_pFrame->AddChild(m_pItemView);
    m_pItemView->SetDepth(depth);
    m_pItemView->SetFadeDelay(kTavernFadeDelay);
    m_pItemView->Show(false, false, CinWnd::kNow);
}

void CTavernModule::CreateTabs() {
    // The tabs are 25 high and start 35 above the list, which leaves 10 between them and it. Their
    // left edges fall at 32, 107, 182 and 257, also 10 apart at a width of 65.
    const float top = m_pStored ? tavernPlaceOf(m_pStored).top - kTavernTabAbove : 0.0f;
    for (int tab = 0; tab < kTabs; ++tab) {
        auto* button = new CTextButton("TavernInventoryButton",
                                       kTavernTabLeft + kTavernTabStep * static_cast<float>(tab), top,
                                       kTavernTabWidth, kTavernTabHeight, m_pRoot->GetDevice(), kTavernFont,
                                       kTavernTabFontSize, 0, m_pRoot, this);
        button->SetText(kTavernTabCaptions[tab]);
        button->SetMode(CButton::kToggleButton);
        button->SetDepth(m_pRoot->GetDepth() - kTavernPartsNearer);
        // State 1 marks the current tab. The first tab gets it to agree with m_iTab, which starts
        // at 0; OnPress keeps the two in step afterwards.
        button->SetTextureState(tab == 0 ? 1 : 0);
        m_pRoot->AddChild(button);
        m_apTabs[tab] = button;
    }
}

void CTavernModule::GiveSelectionFrame(CListView* list) {
    // When no selection frame could be made, the list simply goes without one.
    if (CinWnd* frame =
            makeSelectionFrame("ShopSelectionWindow", this, list->GetDevice(), kTavernSelectionMargin)) {
        list->SetSelectionWnd(frame);
    }
}

// A frame over the list's rectangle, nearer than the list.
CFrame* CTavernModule::FrameAround(const char* name, CListView* list, float nearer) {
    const FRect place = tavernPlaceOf(list);
    auto* frame =
        new CFrame(name, &place, m_pRoot->GetDevice(), kTavernFont, kTavernFontSize, 0, m_pRoot, this);
    frame->SetDepth(list->GetDepth() - nearer);
    m_pRoot->AddChild(frame);
    return frame;
}

void CTavernModule::CreateRows() {
    const float listTop = m_pStored ? tavernPlaceOf(m_pStored).top : 0.0f;
    const float depth = m_pRoot->GetDepth() - kTavernPartsNearer;
    IDirect3DDevice8* device = m_pRoot->GetDevice();
    for (int k = 0; k < kRows; ++k) {
        // A provisional place, 70 per row: with the list's top at 200, row 2 is made at 140 + 200
        // - 10 = 330. LayOutRows moves the rows to their real places.
        const float top = kTavernRowMadeStep * static_cast<float>(k) + listTop - kTavernRowMadeAbove;
        Row& row = m_aRows[k];
        row.button =
            new CTextButton("AcceptRoomQuality", kTavernRowButtonLeft, top, kTavernRowButtonWidth,
                            kTavernRowButtonHeight, device, kTavernFont, kTavernFontSize, 0, m_pRoot, this);
        row.button->SetText("Accept");
        row.button->SetDepth(depth);
        m_pRoot->AddChild(row.button);
        row.text =
            new CStaticText("RoomQualityDesc", kTavernRowTextLeft, top, kTavernRowTextWidth,
                            kTavernRowTextHeight, device, kTavernFont, kTavernFontSize, 0, m_pRoot, this);
        row.text->SetText("", g_dwPanelTextColor);
        row.text->SetDepth(depth);
        m_pRoot->AddChild(row.text);
        // Separators stand between rows, so the last row gets none and its pointer stays null;
        // code that walks the rows has to test it.
        if (k + 1 < kRows) {
            row.separator =
                new CFrame("PartyMemberLine", kTavernLineLeft, top + kTavernRowTextHeight, kTavernLineWidth,
                           0.0f, device, kTavernFont, kTavernFontSize, 0, m_pRoot, this);
            row.separator->SetDepth(depth - kTavernLinesNearer);
            m_pRoot->AddChild(row.separator);
        }
    }
    const FRect first = tavernPlaceOf(m_aRows[0].text);
    // Spans all four rows as made, 4 * 70 = 280 high. It needs the first row's text, so it comes
    // after the loop.
    const FRect rows{kTavernRowsFrameLeft, first.top, kTavernRowsFrameLeft + kTavernLineWidth,
                     first.top + kTavernRowMadeStep * static_cast<float>(kRows)};
    m_pRowsFrame =
        new CFrame("RoomAcceptFrame", &rows, device, kTavernFont, kTavernFontSize, 0, m_pRoot, this);
    m_pRowsFrame->SetDepth(depth);
    m_pRoot->AddChild(m_pRowsFrame);
}

// Below the stored things, as wide; the layout step gives its height.
void CTavernModule::CreateLostList() {
    if (!m_pStored) {
        return;
    }
    const FRect stored = tavernPlaceOf(m_pStored);
    // Made just one margin high; LayOutRoom sets the real height once it knows how many things
    // were lost.
    const FRect place{stored.left, stored.bottom + kTavernLostListGap, stored.right,
                      stored.bottom + kTavernLostListGap + kListMargin};
    m_pLost = new CListView("LostItemsListView", &place, m_pRoot, this);
    m_pLost->SetDevice(m_pRoot->GetDevice());
    m_pLost->SetElementSize(kTavernIconSize, kTavernIconSize);
    m_pLost->SetElementSpace(kListMargin);
    m_pLost->SetDepth(m_pStored->GetDepth());
    m_pLost->SetColor(m_pStored->GetColor());
    GiveSelectionFrame(m_pLost);
    m_pLost->SetMultiSelect(false);
    m_pLost->SetToggleSelection(true);
    m_pRoot->AddChild(m_pLost);
    m_pLostFrame = FrameAround("LostItemsListViewFrame", m_pLost, kTavernLinesNearer);
}

// A row outside 0 to 3 gives null instead of reading past the array; the three getters after this
// one guard their index the same way.
CTextButton* CTavernModule::GetRowButton(int row) const {
    return row >= 0 && row < kRows ? m_aRows[row].button : nullptr;
}

CStaticText* CTavernModule::GetRowText(int row) const {
    return row >= 0 && row < kRows ? m_aRows[row].text : nullptr;
}

CFrame* CTavernModule::GetRowSeparator(int row) const {
    return row >= 0 && row < kRows ? m_aRows[row].separator : nullptr;
}

CTextButton* CTavernModule::GetTab(int tab) const {
    return tab >= 0 && tab < kTabs ? m_apTabs[tab] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The room

Tavern* CTavernModule::PlayerTavern() {
    return g_pPlayer ? g_pPlayer->m_pTavern : nullptr;
}

// The room's level as the page counts it, 0 to 4 whatever the server said.
int CTavernModule::TavernLevel() {
    const Tavern* tavern = PlayerTavern();
    // The level scales the stored list's height and offsets the index into the offer, so it is
    // held to 0..4. Having no tavern counts as level 0.
    return tavern ? std::clamp<int>(tavern->m_uRoomQuality, 0, kHighestRoomLevel) : 0;
}

int CTavernModule::LargestLostCount() {
    const Tavern* tavern = PlayerTavern();
    int largest = 0;
    if (tavern) {
        // Takes the fullest of the tabs, not the current one, so the lost list keeps one height
        // whichever tab is pressed. Zero means that no tab has lost things.
        for (const PtrList<Thing>& lost : tavern->m_aLost) {
            largest = std::max(largest, lost.Count());
        }
    }
    return largest;
}

// The room's (or the lost things') list of the current tab.
const PtrList<Thing>& CTavernModule::TabList(const Tavern& tavern, bool lost) const {
    // An index outside the tabs falls back to the first one, so the arrays are never read out of
    // range.
    const int tab = m_iTab >= 0 && m_iTab < kTabs ? m_iTab : 0;
    return lost ? tavern.m_aLost[tab] : tavern.m_aGoods[tab];
}

Thing* CTavernModule::FindThing(int32_t id, bool lost) const {
    Tavern* tavern = PlayerTavern();
    if (!tavern) {
        return nullptr;
    }
    // Searches the current tab's list only, so an id from another tab gives null. Nodes without a
    // thing are passed over.
    for (auto* node = TabList(*tavern, lost).Head(); node; node = node->next) {
        if (node->value && node->value->m_iId == id) {
            return node->value;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The offer

void CTavernModule::SetOffer(const TavernOffer* offer, int kind) {
    // Each kind refreshes a different amount: an offer replaces texts, entries and mode; changed
    // contents refill the lists; a changed level shifts which entries are still on offer.
    if (kind == kOfferKind) {
        if (!offer) {
            return;
        }
        const TavernOfferText text =
            parseTavernOffer(offer->text.szDescription, sizeof(offer->text.szDescription));
        m_Title = text.title;
        if (m_pDescription) {
            m_pDescription->SetText(text.description.c_str());
        }
        if (m_pFrame) {
            m_pFrame->SetTitle(m_Title.c_str());
        }
        ShowDescriptionOnComputer(text.description);
        m_iOffered = 0;
        // Packs the set bits of the mask together, lowest quality first, and stops at four
        // entries. A mask of binary 1011 gives qualities 0, 1, 3 with their prices in the same
        // positions and m_iOffered = 3.
        for (int quality = 0; quality < kTavernRoomKinds && m_iOffered < kRows; ++quality) {
            if (offer->uRoomMask & (1u << quality)) {
                m_aiQualities[m_iOffered] = quality;
                m_aiPrices[m_iOffered] = offer->aiPrices[quality];
                ++m_iOffered;
            }
        }
        // With a room, the first entries, as many as its level, count as already had: 4 offered at
        // level 1 leaves 3 upgrades, entries 1 to 3. The max keeps the count from going negative
        // when the level exceeds the entries.
        if (offer->bRented) {
            m_iMode = kUpgradeMode;
            m_iRoomLevel = TavernLevel();
            m_iOfferCount = std::max(m_iOffered - m_iRoomLevel, 0);
        } else {
            m_iMode = kRentMode;
            m_iRoomLevel = 0;
            m_iOfferCount = m_iOffered;
        }
        // LayOut comes first because it settles how many rows show; WriteRows then places just
        // that many again with their new text heights.
        LayOut();
        WriteRows();
    } else if (kind == kContentsKind) {
        FillLists();
        // Once the last lost thing is gone, the offer rows get back the space that the lost list
        // held. While some remain, the lists are refilled without a new layout.
        if (LargestLostCount() == 0) {
            LayOutRows(m_iOfferCount);
            HideLostList();
        }
        if (CInventoryModuleBase* inventory = g_pUI ? g_pUI->GetInventoryModule() : nullptr) {
            inventory->Update();
        }
    } else if (kind > kContentsKind && kind <= kLastLevelKind) {
        // The level is read from the player's Tavern, not from an argument, so that must already
        // hold the new level when this is called.
        const int level = TavernLevel();
        m_iMode = kUpgradeMode;
        // Count plus old level restores the number of entries, from which the new level is taken:
        // 3 left at level 1, now level 2, gives 3 + 1 - 2 = 2. m_iRoomLevel must therefore still
        // hold the old level here and is replaced only afterwards.
        m_iOfferCount = std::max(m_iOfferCount + m_iRoomLevel - level, 0);
        m_iRoomLevel = level;
        LayOut();
        WriteRows();
    }
}

// The computer screen's view of the tavern describes it as its offer does, as the shop page does for the
// shop's view.
void CTavernModule::ShowDescriptionOnComputer(const std::string& description) {
    CComputerModule* computer = computerScreen();
    CSelView* view = computer ? computer->GetTavernView() : nullptr;
    // An empty description leaves the text the view already has.
    if (view && !description.empty()) {
        view->SetDescription(description.c_str());
    }
}

// Row k shows offer entry k + level, of which there are four at most.
void CTavernModule::WriteRows() {
    for (int k = 0; k < m_iOfferCount && k < kRows; ++k) {
        // OnClick uses the same shift, so a row's text and its button mean the same entry: at
        // level 1, row 0 shows and requests entry 1. Entries past the fourth are skipped, as the
        // arrays end there.
        const int entry = k + m_iRoomLevel;
        if (entry >= kRows || !m_aRows[k].text) {
            continue;
        }
        char line[512];
        // A text longer than the buffer is cut at 511 characters, and the result is always
        // terminated.
        std::snprintf(line, sizeof(line), "%s Cost: %d", roomQualityText(m_aiQualities[entry]),
                      static_cast<int>(m_aiPrices[entry]));
        m_aRows[k].text->SetText(line, g_dwPanelTextColor);
    }
    // The rows' places follow their texts' heights.
    LayOutRows(m_iRowsShown);
}

// ---------------------------------------------------------------------------------------------
// The layout step

void CTavernModule::LayOut() {
    if (!m_pStored) {
        return;
    }
    // Without a room there is nothing to list, so the stored list shrinks to its margin and the
    // rows, placed from its bottom edge, move up.
    if (m_iMode == kRentMode) {
        const FRect stored = tavernPlaceOf(m_pStored);
        m_pStored->SetRect(0.0f, 0.0f, stored.Width(), kListMargin, 0);
        PlaceListFrame(m_pListFrame, m_pStored);
        HideLostList();
        // Must come before LayOutRows, which asks whether the stored list is visible to decide how
        // far up the rows may go.
        ShowStoredList(false);
        LayOutRows(m_iOfferCount);
        return;
    }
    LayOutRoom();
}

void CTavernModule::LayOutRoom() {
    const FRect stored = tavernPlaceOf(m_pStored);
    // One row of icons per level plus a margin: level 2 gives 2 * 39 + 7 = 85, level 0 only 7.
    m_pStored->SetRect(0.0f, 0.0f, stored.Width(),
                       kIconRowHeight * static_cast<float>(m_iRoomLevel) + kListMargin, 0);
    PlaceListFrame(m_pListFrame, m_pStored);
    ShowStoredList(m_iRoomLevel != 0);
    FillList(m_pStored, false);
    // From here either the offer rows or the lost list takes the space below. With things lost,
    // the rows are hidden until those are gone.
    const int lost = LargestLostCount();
    if (lost == 0 || !m_pLost) {
        LayOutRows(m_iOfferCount);
        HideLostList();
        return;
    }
    LayOutRows(0);
    // Rounds up to whole rows of nine: 9 things give 17 / 9 = 1 row, 10 give 18 / 9 = 2 rows and
    // so a height of 2 * 39 + 7 = 85.
    const int rows = (lost + kThingsPerRow - 1) / kThingsPerRow;
    // Read again because the stored list was resized above; the lost list starts 10 below its new
    // bottom edge.
    const FRect below = tavernPlaceOf(m_pStored);
    m_pLost->SetRect(below.left, below.bottom + kTavernLostListGap, below.Width(),
                     kIconRowHeight * static_cast<float>(rows) + kListMargin, 2);
    PlaceListFrame(m_pLostFrame, m_pLost);
    showTavernPart(m_pLost, true);
    showTavernPart(m_pLostFrame, true);
    FillList(m_pLost, true);
}

void CTavernModule::PlaceListFrame(CFrame* frame, const CListView* list) {
    if (frame && list) {
        const FRect place = tavernPlaceOf(list);
        frame->SetRect(place.left, place.top, place.Width(), place.Height(), 2);
    }
}

void CTavernModule::ShowStoredList(bool show) {
    // The tabs come and go with the stored list and its frame, fading in but vanishing at once.
    for (CTextButton* tab : m_apTabs) {
        showTavernPart(tab, show);
    }
    showTavernPart(m_pStored, show);
    showTavernPart(m_pListFrame, show);
}

void CTavernModule::HideLostList() {
    showAtOnce(m_pLost, false);
    showAtOnce(m_pLostFrame, false);
}

// The rows of `count` offers under the stored things, the others hidden. Each row is as tall as its
// text (at least its button) with a separator below it; when they or their frame would reach Leave, they
// start higher, at most up to the stored things while those show, else to just below the description
// frame.
void CTavernModule::LayOutRows(int count) {
    const int shown = std::clamp(count, 0, kRows);
    // Kept for WriteRows, which lays out again with this number and not with the offer count.
    // While the lost list holds the space it is 0, so writing new texts does not bring the rows
    // back.
    m_iRowsShown = shown;
    float heights[kRows] = {};
    float total = 0.0f;
    for (int k = 0; k < shown; ++k) {
        heights[k] = RowHeight(m_aRows[k]);
        // A gap is added between rows but not after the last: heights 40 and 30 make 40 + 6 + 30 =
        // 76.
        total += heights[k] + (k + 1 < shown ? kTavernRowGap : 0.0f);
    }
    const FRect stored = m_pStored ? tavernPlaceOf(m_pStored) : FRect{};
    float base = stored.bottom;
    if (m_pLeave) {
        // The lowest edge the rows' content may reach, 4 + 5 + 10 = 19 above Leave. The frame
        // starts 5 below base and is 10 taller than the rows, so with base at room - total it ends
        // exactly 4 above Leave.
        const float room = tavernPlaceOf(m_pLeave).top - kTavernRowsClearance - kTavernRowsFrameDown -
                           kTavernRowsFrameMargin;
        const bool storedShown = m_pStored && m_pStored->IsVisible();
        const float highest = storedShown || !m_pFrame ? base : tavernPlaceOf(m_pFrame).bottom;
        // With the list's bottom at 300, Leave at 400 and rows 150 tall, room is 381 and the rows
        // would start at 231. A visible stored list holds them at 300; a hidden one lets them go
        // to 231 if the description frame ends above that. The outer max decides when the limits
        // conflict.
        base = std::max(std::min(base, room - total), highest);
    }
    float top = base + kTavernRowTextDown;
    // Walks all four rows, not just the shown ones, so rows left from a longer offer are hidden.
    // Their heights are 0.
    for (int k = 0; k < kRows; ++k) {
        Row& row = m_aRows[k];
        if (row.button) {
            // The button sits 3 lower than its text, 13 against 10 below base.
            row.button->SetRect(kTavernRowButtonLeft, top + kTavernRowButtonDown - kTavernRowTextDown, 0.0f,
                                0.0f, 1);
            row.button->SetText(m_iMode == kRentMode ? kTavernBuyCaption : kTavernUpgradeCaption);
            showTavernPart(row.button, k < shown);
        }
        if (row.text) {
            row.text->SetRect(kTavernRowTextLeft, top, 0.0f, 0.0f, 1);
            showTavernPart(row.text, k < shown);
        }
        const float bottom = top + heights[k];
        if (row.separator) {
            // In the middle of the gap of 6, so 3 below the row's text. It shows only when another
            // shown row follows.
            row.separator->SetRect(kTavernLineLeft, bottom + kTavernRowGap * 0.5f, 0.0f, 0.0f, 1);
            showTavernPart(row.separator, k + 1 < shown);
        }
        top = bottom + kTavernRowGap;
    }
    if (m_pRowsFrame) {
        // Uses the same base and total as the fitting above; changing either offset here without
        // the sum for room would break the clearance to Leave.
        m_pRowsFrame->SetRect(kTavernRowsFrameLeft, base + kTavernRowsFrameDown, stored.Width(),
                              total + kTavernRowsFrameMargin, 2);
        showTavernPart(m_pRowsFrame, shown > 0);
    }
}

// The text's real height (its lines at the label's width), at least the button's.
float CTavernModule::RowHeight(const Row& row) const {
    float width = 0.0f;
    float height = 0.0f;
    if (row.text) {
        row.text->GetTextExtent(&width, &height);
    }
    // The least height is 25 + 13 - 10 = 28, the button's height plus the 3 it sits lower, so a
    // short or empty text cannot let the next row run into the button.
    return std::max(height, kTavernRowButtonHeight + kTavernRowButtonDown - kTavernRowTextDown);
}

// ---------------------------------------------------------------------------------------------
// The lists

// The current tab's things of the room (or of the lost things); the description shows again.
void CTavernModule::FillList(CListView* list, bool lost) {
    if (!list) {
        return;
    }
    ThingIcons icons(list);
    // A refill may replace the very thing being described, so the item view is emptied and the
    // offer's description takes its place.
    if (m_pItemView) {
        m_pItemView->clear();
        showAtOnce(m_pItemView, false);
    }
    showTavernPart(m_pDescription, true);
    Tavern* tavern = PlayerTavern();
    if (!tavern) {
        return;
    }
    // Adds the things in the order of the player's list. Without a tavern the method has already
    // returned, with the description showing.
    for (auto* node = TabList(*tavern, lost).Head(); node; node = node->next) {
        icons.Add(node->value);
    }
}

void CTavernModule::FillLists() {
    FillList(m_pStored, false);
    FillList(m_pLost, true);
}

// ---------------------------------------------------------------------------------------------
// Presses, clicks, choices

int CTavernModule::TabIndex(const CinWnd* widget) const {
    for (int tab = 0; tab < kTabs; ++tab) {
        // The null test matters: tabs that were never made are null too, and a null widget would
        // otherwise match the first of them.
        if (widget && m_apTabs[tab] == widget) {
            return tab;
        }
    }
    return -1;
}

int CTavernModule::RowIndex(const CinWnd* widget) const {
    for (int k = 0; k < kRows; ++k) {
        if (widget && m_aRows[k].button == widget) {
            return k;
        }
    }
    return -1;
}

void CTavernModule::OnPress(CinWnd* widget) {
    const int tab = TabIndex(widget);
    if (tab < 0) {
        return;
    }
    // Both lists follow this one tab, which is why both are refilled below. A match also proves
    // that CreateTabs ran, so the four pointers used in the loop are set.
    m_iTab = tab;
    for (int i = 0; i < kTabs; ++i) {
        m_apTabs[i]->SetTextureState(i == m_iTab ? 1 : 0);
    }
    FillLists();
}

void CTavernModule::OnClick(CinWnd* widget) {
    if (!widget) {
        return;
    }
    if (widget == m_pLeave) {
        Leave();
        return;
    }
    const int row = RowIndex(widget);
    if (row < 0) {
        return;
    }
    if (m_iMode == kRentMode) {
        // Sends the quality, not the row: with qualities 0, 1 and 3 on offer, the third row
        // requests 3.
        requestPendingStep(kReserveStep, m_aiQualities[row]);
    } else if (const int entry = row + m_iRoomLevel; entry < kRows) {
        requestPendingStep(kUpgradeStep, m_aiQualities[entry]);
    }
}

bool CTavernModule::AnyMarked() const {
    return (m_pStored && m_pStored->GetMarkedIcon()) || (m_pLost && m_pLost->GetMarkedIcon());
}

// The item view or the offer's description in the frame, with the frame's title.
void CTavernModule::ShowDescription(bool itemView, const char* title) {
    // The description fades in while the item view appears at once; whichever is not wanted is
    // hidden immediately.
    showTavernPart(m_pDescription, !itemView);
    showAtOnce(m_pItemView, itemView);
    if (m_pFrame) {
        m_pFrame->SetTitle(title);
    }
}

void CTavernModule::OnItemSelect(CinWnd* widget, CinWnd* list) {
    // The type is checked before the cast, as the cast itself does not verify that the widget is
    // an icon.
    auto* icon = widget && widget->GetType() == kWndItemIcon ? static_cast<CItemIcon*>(widget) : nullptr;
    if (!icon) {
        return;
    }
    const bool lost = list && list == m_pLost;
    // The two lists keep separate selections, so the other one is cleared to leave a single chosen
    // thing on the page.
    if (CListView* other = lost ? m_pStored : m_pLost) {
        other->ClearSelection();
    }
    // The icon's data is its thing's id, which is looked up in the list the click came from, since
    // stored and lost things are held apart.
    const Thing* thing = FindThing(static_cast<int32_t>(icon->GetData()), lost);
    if (m_pItemView) {
        const ItemStats stats = itemStats(thing);
        m_pItemView->Show(true, false, CinWnd::kNow);
        m_pItemView->setTitle(icon->GetTitle());
        m_pItemView->setDescription(icon->GetDescription());
        m_pItemView->formatItemStats(stats.weapon, stats.armour, stats.weight, stats.durability);
    }
    // The lists toggle their selection, so there may be no marked icon left after a select; the
    // offer's description then returns.
    if (AnyMarked()) {
        ShowDescription(true, m_Title.c_str());
    } else {
        ShowDescription(false, "");
    }
}

void CTavernModule::OnItemDeselect(CinWnd*) {
    // Something may still be marked in either list, and then the item view stays; it is emptied
    // only when nothing is.
    if (AnyMarked()) {
        ShowDescription(true, "");
        return;
    }
    if (m_pItemView) {
        m_pItemView->clear();
    }
    ShowDescription(false, m_Title.c_str());
}

void CTavernModule::OnItemActivate(CinWnd* widget) {
    auto* icon = widget && widget->GetType() == kWndItemIcon ? static_cast<CItemIcon*>(widget) : nullptr;
    if (!icon || !icon->GetParent()) {
        return;
    }
    // The icon's parent tells whether it belongs to one of this page's two lists; icons from
    // elsewhere are ignored. The step carries the thing's id.
    if ((m_pStored && icon->GetParent() == m_pStored) || (m_pLost && icon->GetParent() == m_pLost)) {
        requestPendingStep(kGetThingStep, static_cast<int32_t>(icon->GetData()));
    }
}

// ---------------------------------------------------------------------------------------------
// Showing and leaving

void CTavernModule::Show(bool show) {
    m_bVisible = show;
    if (m_pRoot) {
        m_pRoot->Show(show, true, CinWnd::kNow);
    }
    showAtOnce(m_pItemView, false);
    if (!show) {
        // Hiding stops here: the offer, the mode and a pending quit are left as they are. Ending
        // the visit properly is Leave's work.
        if (CComputerModule* computer = computerScreen()) {
            computer->ClearTavernOpen();
        }
        return;
    }
    if (m_pDescription) {
        m_pDescription->SetText("");
    }
    // With a count of 0 the layout below shows no rows, so the last visit's offers cannot be
    // clicked before SetOffer brings new ones.
    m_iOfferCount = 0;
    // Leave sets this back to false; Show(false) alone does not.
    g_bShopOrTavernOpen = true;
    // Arms Quit for this visit.
    m_bQuitPending = true;
    if (m_pFrame) {
        m_pFrame->SetTitle("");
    }
    LayOut();
}

void CTavernModule::Quit() {
    // The flag lets one request through per visit: the first call clears it, and later calls do
    // nothing until the page is shown again.
    if (m_bQuitPending) {
        requestPendingStep(kQuitTavernStep, 0);
        logDebug("Setting QuitTavernAction\n");
    }
    m_bQuitPending = false;
}

void CTavernModule::Leave() {
    // Requests the quit step before the page is hidden. If Quit was already called in this visit,
    // nothing is requested twice.
    Quit();
    Show(false);
    // The cast gives null when the panel is missing or of another class, and then nothing slides.
    if (auto* panel = g_pUI ? dynamic_cast<CMainPanelModule*>(g_pUI->GetMainPanelModule()) : nullptr) {
        panel->SlideBack();
    }
    if (g_pUI) {
        g_pUI->SetDoUIResult(0);
    }
    // Show(false) has already cleared the computer screen's open mark; this second call tells it
    // that the visit is over, after the panel and the UI result are dealt with.
    if (CComputerModule* computer = computerScreen()) {
        computer->OnTavernClosed();
    }
    g_bShopOrTavernOpen = false;
}
