#include "screens/TradeModule.h"

#include "engine/InputStep.h"
#include "engine/Log.h"
#include "logic/Model.h"
#include "logic/Thing.h"
#include "logic/Transaction.h"
#include "screens/ComputerModule.h"
#include "screens/ItemInfoWnd.h"
#include "screens/ItemStats.h"
#include "screens/MainPanelModule.h"
#include "screens/PendingStep.h"
#include "screens/ScreenBinding.h"
#include "screens/SelView.h"
#include "screens/SelectionFrame.h"
#include "screens/TargetStatsView.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/PanelColors.h"
#include "ui/ScreenSteps.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"
#include "ui/ThingIcons.h"
#include "ui/UI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kTradeName = "Trade module";
constexpr const char* kTradeFont = "Arial";
constexpr int kTradeFontSize = -11;
constexpr int kTradeFadeDelay = 250;
constexpr float kTradeElementSpace = 7.0f;
// The frames and the information window reach 10 above what they surround.
constexpr float kTradeRaise = 10.0f;
constexpr float kTradeFrameNearer = 0.01f;
// The "Cash offer" texts stand this far left of their boxes, and further when the text would come
// nearer to its box than the gap.
constexpr float kTradeCashTextShift = 70.0f;
constexpr float kTradeCashTextGap = 6.0f;
// Wide enough for "Cash offer" on one line while it is measured.
constexpr float kTradeCashTextMeasureWidth = 400.0f;
// The page buttons under a frame: 5 in and 5 below it, 60 x 25, the second 65 further right.
constexpr float kTradePageButtonInset = 5.0f;
constexpr float kTradePageButtonWidth = 60.0f;
constexpr float kTradePageButtonHeight = 25.0f;
constexpr float kTradePageButtonStep = 65.0f;
constexpr float kTradeSelectionMargin = 8.0f;

Transaction* openTrade() {
    return g_pPlayer ? g_pPlayer->m_pTransaction : nullptr;
}

// The player's own name, at most the name field's length.
std::string ownName() {
    return g_pPlayer
               ? std::string(g_pPlayer->m_szName, strnlen(g_pPlayer->m_szName, sizeof(g_pPlayer->m_szName)))
               : std::string();
}

} // namespace

CTradeModule::CTradeModule() {
    m_iModuleId = kModuleId;
}

// The windows made here are children of the root, deleted with it.
CTradeModule::~CTradeModule() = default;

// ---------------------------------------------------------------------------------------------
// Binding

void CTradeModule::Bind(CinWnd* const* table) {
    BindWindows(table);
    m_pPartnerFrame = MakeListFrame(m_pPartnerList, "Other player items to trade");
    m_pOwnFrame = MakeListFrame(m_pOwnList, "Your items to trade");
    MakeCashText(&m_pPlayerCashText, "PlayerCash", m_pOwnCash);
    MakeCashText(&m_pPartnerCashText, "PartnerCash", m_pPartnerCash);
    MakePageButtons(m_pOwnFrame, 0);
    MakePageButtons(m_pPartnerFrame, 2);
    PrepareCashBoxes();
    CreateStatsView();
    for (CListView* list : {m_pPartnerList, m_pOwnList}) {
        if (!list) {
            continue;
        }
        list->SetElementSpace(kTradeElementSpace);
        list->SetMultiSelect(false);
        if (CinWnd* frame =
                makeSelectionFrame("ShopSelectionWindow", this, list->GetDevice(), kTradeSelectionMargin)) {
            list->SetSelectionWnd(frame);
        }
    }
    if (m_pWithdraw) {
        m_pWithdraw->SetText("Withdraw");
    }
    if (m_pRoot) {
        m_pRoot->SetFadeDelay(kTradeFadeDelay);
    }
    showAtOnce(m_pRoot, false);
}

void CTradeModule::BindWindows(CinWnd* const* table) {
    m_pRoot = bindSlot<CinWnd>(table, kRootSlot, kWndPlain, kTradeName);
    m_pRootWnd = m_pRoot;
    m_pFrame = bindSlot<CFrame>(table, kFrameSlot, kWndFrame, kTradeName);
    m_pPartnerList = bindSlot<CListView>(table, kPartnerListSlot, kWndListView, kTradeName);
    m_pPartnerCash = bindSlot<CEditBox>(table, kPartnerCashSlot, kWndEditBox, kTradeName);
    m_pOwnList = bindSlot<CListView>(table, kOwnListSlot, kWndListView, kTradeName);
    m_pOwnCash = bindSlot<CEditBox>(table, kOwnCashSlot, kWndEditBox, kTradeName);
    m_pPropose = bindSlot<CTextButton>(table, kProposeSlot, kWndTextButton, kTradeName);
    m_pWithdraw = bindSlot<CTextButton>(table, kWithdrawSlot, kWndTextButton, kTradeName);
    m_pLeave = bindSlot<CTextButton>(table, kLeaveSlot, kWndTextButton, kTradeName);
}

// A frame around the list, 10 higher, just in front of it, beside it in its parent.
CFrame* CTradeModule::MakeListFrame(CListView* list, const char* title) {
    CinWnd* parent = list ? list->GetParent() : nullptr;
    if (!parent) {
        return nullptr;
    }
    FRect place;
    list->GetRect(place);
    place.top -= kTradeRaise;
    auto* frame = new CFrame("otherplayerframe", &place, list->GetDevice(), kTradeFont, kTradeFontSize, 0,
                             parent, this);
    frame->SetDepth(list->GetDepth() - kTradeFrameNearer);
    frame->SetTitle(title);
    parent->AddChild(frame);
    return frame;
}

// "Cash offer" 70 left of the box, as large as it, at the own box's depth; a font in which the text
// would reach within the gap of the box (or wrap) moves it further left and widens it to one line.
void CTradeModule::MakeCashText(CStaticText** text, const char* name, const CEditBox* box) {
    CinWnd* parent = box ? box->GetParent() : nullptr;
    if (!parent || !m_pOwnCash) {
        return;
    }
    FRect place;
    box->GetRect(place);
    const FRect measure{place.left, place.top, place.left + kTradeCashTextMeasureWidth, place.bottom};
    *text = new CStaticText(name, &measure, box->GetDevice(), kTradeFont, kTradeFontSize, 0, parent, this);
    (*text)->SetDepth(m_pOwnCash->GetDepth());
    (*text)->SetText("Cash offer", g_dwPanelTextColor);
    float width = 0.0f;
    float height = 0.0f;
    (*text)->GetTextExtent(&width, &height);
    const float shift = std::max(kTradeCashTextShift, std::ceil(width) + kTradeCashTextGap);
    const float wide = std::max(place.Width(), std::ceil(width) + 1.0f);
    (*text)->SetRect(place.left - shift, place.top, wide, place.Height(), 2);
    parent->AddChild(*text);
}

// "Prev" and "Next" under the frame, at the own cash box's depth.
void CTradeModule::MakePageButtons(const CFrame* frame, int first) {
    CinWnd* parent = frame ? frame->GetParent() : nullptr;
    if (!parent || !m_pOwnCash) {
        return;
    }
    FRect below;
    frame->GetRect(below);
    const char* names[2] = {"PrevPage", "NextPage"};
    const char* captions[2] = {"Prev", "Next"};
    for (int i = 0; i < 2; ++i) {
        const float left = below.left + kTradePageButtonInset + kTradePageButtonStep * static_cast<float>(i);
        const float top = below.bottom + kTradePageButtonInset;
        auto* button = new CTextButton(names[i], left, top, kTradePageButtonWidth, kTradePageButtonHeight,
                                       frame->GetDevice(), kTradeFont, kTradeFontSize, 0, parent, this);
        button->SetDepth(m_pOwnCash->GetDepth());
        button->SetText(captions[i]);
        parent->AddChild(button);
        m_apPageButtons[first + i] = button;
    }
}

// The partner's box shows its sum in the panel colour on its dark ground; the own one, an edit box on a
// light field, in the panel text colour.
void CTradeModule::PrepareCashBoxes() {
    for (CEditBox* box : {m_pOwnCash, m_pPartnerCash}) {
        if (box) {
            box->SetColor(box == m_pOwnCash ? g_dwPanelTextColor : g_dwPanelColor);
            box->SetMaxLength(kCashDigits);
        }
    }
    if (m_pOwnCash) {
        m_pOwnCash->SetDigitsOnly(true);
        m_pOwnCash->SetEditable(true);
    }
    if (m_pPartnerCash) {
        m_pPartnerCash->SetEditable(false);
    }
}

// Over the frame's place, 10 higher, a child of the root.
void CTradeModule::CreateStatsView() {
    if (!m_pRoot || !m_pFrame) {
        return;
    }
    FRect place;
    m_pFrame->GetRect(place);
    place.top -= kTradeRaise;
    m_pStatsView = new CItemInfoWnd("StatsView", static_cast<int>(place.left), static_cast<int>(place.top),
                                    static_cast<int>(place.Width()), static_cast<int>(place.Height()),
                                    m_pRoot, this, m_pRoot->GetDevice());
    m_pRoot->AddChild(m_pStatsView);
    m_pStatsView->SetDepth(m_pFrame->GetDepth() - kTradeFrameNearer);
    showAtOnce(m_pStatsView, false);
}

CTextButton* CTradeModule::GetPageButton(bool own, bool next) const {
    return m_apPageButtons[(own ? 0 : 2) + (next ? 1 : 0)];
}

// ---------------------------------------------------------------------------------------------
// Showing, updating, closing

// The main panel hides every page as it closes: only a page that was shown gives the Trade button back
// (else closing the panel would offer a trade with whatever the target view shows).
void CTradeModule::Show(bool show) {
    const bool wasShown = m_bVisible;
    m_bVisible = show;
    if (m_pRoot) {
        m_pRoot->Show(show, true, CinWnd::kNow);
    }
    if (!show) {
        SetOwnCashEditable(false);
        CComputerModule* computer = computerScreen();
        if (wasShown && computer && computer->GetTargetView()) {
            computer->AllowTrade();
        }
        return;
    }
    fadeOut(m_pPropose);
    showAtOnce(m_pWithdraw, false);
    for (CListView* list : {m_pPartnerList, m_pOwnList}) {
        if (list) {
            list->Clear();
        }
    }
    showAtOnce(m_pStatsView, false);
    m_bQuitPending = true;
}

void CTradeModule::PrepareTrade(int32_t partner, bool composing) {
    if (m_pPropose) {
        m_pPropose->SetText("Propose");
    }
    composing ? fadeIn(m_pPropose) : showAtOnce(m_pPropose, false);
    showAtOnce(m_pWithdraw, false);
    SetOwnCashEditable(composing);
    for (CEditBox* box : {m_pOwnCash, m_pPartnerCash}) {
        if (box) {
            box->SetText("0");
        }
    }
    std::string name;
    std::string title;
    knownCharacterName(partner, &name, &title);
    if (m_pPartnerFrame) {
        m_pPartnerFrame->SetTitle(name.c_str());
    }
    if (m_pOwnFrame) {
        m_pOwnFrame->SetTitle(ownName().c_str());
    }
    m_bClosed = false;
}

void CTradeModule::Update() {
    Transaction* trade = openTrade();
    if (!trade) {
        Close();
        return;
    }
    FillList(m_pOwnList, trade->m_OwnOffer);
    FillList(m_pPartnerList, trade->m_PartnerOffer);
    if (m_pPartnerCash) {
        char cash[16];
        std::snprintf(cash, sizeof(cash), "%u", static_cast<uint32_t>(trade->m_aiPartnerCash[0]));
        m_pPartnerCash->SetText(cash);
    }
    SetOwnCashEditable(trade->m_uState == 1);
    ShowButtons(*trade);
}

// A box that cannot be typed into gives up the keyboard focus: the buttons do not take it from the box
// when clicked, and while a window holds it the game's keys (the inventory, the gear ...) do nothing.
void CTradeModule::SetOwnCashEditable(bool editable) {
    if (!m_pOwnCash) {
        return;
    }
    m_pOwnCash->SetEditable(editable);
    if (!editable) {
        m_pOwnCash->Deactivate();
    }
}

void CTradeModule::FillList(CListView* list, ThingMap& things) {
    if (!list) {
        return;
    }
    ThingIcons icons(list);
    for (const Thing* thing : things) {
        icons.Add(thing);
    }
}

// Composing: Propose, and Withdraw on the side that did not open the trade. The partner's offer waits:
// Accept and Withdraw. Otherwise neither.
void CTradeModule::ShowButtons(const Transaction& trade) {
    if (trade.m_uState == 1) {
        if (m_pPropose) {
            m_pPropose->SetText("Propose");
        }
        fadeIn(m_pPropose);
        trade.m_bOpenedHere ? fadeOut(m_pWithdraw) : fadeIn(m_pWithdraw);
    } else if (trade.m_uState == 2) {
        if (m_pPropose) {
            m_pPropose->SetText("Accept");
        }
        fadeIn(m_pPropose);
        fadeIn(m_pWithdraw);
    } else {
        fadeOut(m_pPropose);
        fadeOut(m_pWithdraw);
    }
}

void CTradeModule::Close() {
    if (m_bClosed) {
        return;
    }
    if (g_pUI) {
        if (auto* mainPanel = dynamic_cast<CMainPanelModule*>(g_pUI->GetMainPanelModule())) {
            mainPanel->OpenTrade(false);
        }
    }
    if (CComputerModule* computer = computerScreen()) {
        if (CTargetStatsView* target = computer->GetTargetView()) {
            fadeIn(target->GetSecondButton());
        }
        computer->OnTradeClosed();
    }
    logDebug("CloseTradeWindow\n");
    m_bClosed = true;
    m_bQuitPending = false;
}

void CTradeModule::Quit() {
    if (m_bQuitPending) {
        requestPendingStep(kQuitStep, 0);
        logDebug("Setting QuitTradeAction\n");
        Close();
    }
    m_bQuitPending = false;
    logDebug("SetQuitTrade\n");
}

// ---------------------------------------------------------------------------------------------
// Clicks, typing, choosing

void CTradeModule::OnClick(CinWnd* widget) {
    if (!widget) {
        return;
    }
    Transaction* trade = openTrade();
    if (!trade) {
        Close();
        return;
    }
    if (widget == m_pPropose) {
        if (trade->m_uState == 1) {
            Propose(*trade);
        } else if (trade->m_uState == 2) {
            requestPendingStep(kAcceptStep, 1);
        }
    } else if (widget == m_pWithdraw) {
        if (trade->m_uState == 1) {
            requestPendingStep(kOfferStep, 0);
        } else if (trade->m_uState == 2) {
            requestPendingStep(kAcceptStep, 0);
        }
    } else if (widget == m_pLeave) {
        requestPendingStep(kQuitStep, 0);
        Close();
    } else {
        CListView* lists[4] = {m_pOwnList, m_pOwnList, m_pPartnerList, m_pPartnerList};
        for (int i = 0; i < 4; ++i) {
            if (widget == m_apPageButtons[i] && lists[i]) {
                i % 2 == 0 ? lists[i]->PrevPage() : lists[i]->NextPage();
            }
        }
    }
}

// The typed amount, held within what can be offered, becomes the own cash offer (the logic clamps it
// once more) and goes to the partner.
void CTradeModule::Propose(Transaction& trade) {
    int32_t amounts[3] = {CorrectOwnCash(), 0, 0};
    trade.OfferCash(amounts);
    if (m_pOwnCash) {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", amounts[0]);
        m_pOwnCash->SetText(text);
    }
    requestPendingStep(kOfferStep, 1);
}

void CTradeModule::OnTextChanged(CinWnd* box) {
    if (box && box == m_pOwnCash) {
        CorrectOwnCash();
    }
}

// Read as a 64-bit number (ten digits exceed 32 bits) and held within 0 and the cash the player holds
// plus the cash already offered: offering gives the standing offer back before it takes the new one.
int32_t CTradeModule::CorrectOwnCash() {
    if (!m_pOwnCash) {
        return 0;
    }
    char text[kCashDigits + 2] = {};
    m_pOwnCash->GetText(text, sizeof(text));
    const long long typed = std::strtoll(text, nullptr, 10);
    long long most = g_pPlayer ? g_pPlayer->m_aiCash[0] : 0;
    if (const Transaction* trade = openTrade()) {
        most += trade->m_aiOwnCash[0];
    }
    const auto amount = static_cast<int32_t>(std::clamp(typed, 0LL, std::max(most, 0LL)));
    char written[16];
    std::snprintf(written, sizeof(written), "%d", amount);
    m_pOwnCash->SetText(written);
    return amount;
}

void CTradeModule::OnItemSelect(CinWnd* widget, CinWnd* list) {
    auto* icon = widget && widget->GetType() == kWndItemIcon ? static_cast<CItemIcon*>(widget) : nullptr;
    if (!icon || !m_pStatsView) {
        return;
    }
    m_pStatsView->Show(true, false, CinWnd::kNow);
    m_pStatsView->setTitle(icon->GetTitle());
    m_pStatsView->setDescription(icon->GetDescription());
    // The own offered things left the backpack for the offer: looked for there first.
    const Thing* thing = nullptr;
    if (list && list == m_pOwnList && g_pPlayer) {
        const auto id = static_cast<int32_t>(icon->GetData());
        Transaction* trade = openTrade();
        thing = trade ? findThing(trade->m_OwnOffer, id) : nullptr;
        if (!thing) {
            thing = findThing(g_pPlayer->m_Backpack, id);
        }
    }
    const ItemStats stats = itemStats(thing);
    m_pStatsView->formatItemStats(stats.weapon, stats.armour, stats.weight, stats.durability);
}

void CTradeModule::OnItemActivate(CinWnd* widget) {
    Transaction* trade = openTrade();
    if (!trade) {
        Close();
        return;
    }
    auto* icon = widget && widget->GetType() == kWndItemIcon ? static_cast<CItemIcon*>(widget) : nullptr;
    if (trade->m_uState != 1 || !icon || !m_pOwnList || icon->GetParent() != m_pOwnList) {
        return;
    }
    trade->WithdrawThing(static_cast<int32_t>(icon->GetData()));
    Update();
    if (CInventoryModuleBase* inventory = g_pUI ? g_pUI->GetInventoryModule() : nullptr) {
        inventory->Update();
    }
}
