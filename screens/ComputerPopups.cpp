// The computer screen's popups: which one holds the place above the panel, fed by the cursor, the
// packet handlers and the structure the player stands in, and the per-frame update that shows them,
// watches the distances to a trade partner and an inviter, and decides whether the world map may show.

#include "screens/ComputerModule.h"

#include "logic/ItemHolder.h"
#include "logic/Model.h"
#include "logic/Structure.h"
#include "logic/TradeActions.h"
#include "logic/Transaction.h"
#include "logic/Truncate.h"
#include "net/PartyActions.h"
#include "net/PlayerLogic.h"
#include "screens/MainPanelModule.h"
#include "screens/SelView.h"
#include "screens/TargetStatsView.h"
#include "screens/TavernModule.h"
#include "screens/WorldMapHud.h"
#include "ui/ArcProgressBar.h"
#include "ui/EditBox.h"
#include "ui/ScreenSteps.h"
#include "ui/SlideWindow.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"
#include "ui/UI.h"

#include <cmath>

namespace {

constexpr const char* kItemsTitle = "Items";
constexpr const char* kItemsText = "Something is lying there.";
constexpr const char* kCorpseTitle = "Corpse";
constexpr const char* kCorpseText = "Remnants of some unfortunate being.";
// What a shop's or a tavern's view says until the building's own description comes with its first visit
// (the server sends it only then).
constexpr const char* kShopViewText = "A shop. Shop shows its goods and their prices.";
constexpr const char* kTavernViewText = "A tavern. Tavern shows its rooms and what you keep there.";

// The creature of the id in the player logic's maps; null when it is not there (the maps' empty
// entry has id 0).
Model* creatureInWorld(int32_t id) {
    Model* creature = id != 0 ? findPlayerLogicCreature(id) : nullptr;
    return creature && creature->m_iId != 0 ? creature : nullptr;
}

// The creature is missing or farther from the local player than the range, over all three axes.
bool outOfRange(const Model* creature, float range) {
    if (!creature || !g_pPlayer) {
        return true;
    }
    const D3DXVECTOR3 d = creature->m_vPos - g_pPlayer->m_vPos;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > range;
}

bool inGame() {
    return g_pUI && g_pUI->m_iState == kStateGame;
}

void fadeOutVisible(CinWnd* window) {
    if (window && window->IsVisible()) {
        fadeOut(window);
    }
}

// A step the screen owes the server when a popup lapses: the player logic runs its handler and sends
// it once no request waits for its answer (at once when none does).
void oweStep(int32_t step, int32_t reason, ActionHandler handler) {
    if (g_pPlayerLogic) {
        g_pPlayerLogic->OweStep(step, reason, handler);
    }
}

// The quit of a trade, when its turn comes, only while a trade is still open: the server may have ended
// it in the meantime, and a quit of no trade would wait for an answer that never comes.
int quitOpenTrade(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader) {
    Model* model = subject ? subject->AsModel() : nullptr;
    if (!model || !model->m_pTransaction) {
        return 1;
    }
    return QuitTradeAction(subject, step, params, reader);
}

} // namespace

bool CComputerModule::GameUiShown() const {
    return g_pUI && g_pUI->m_bGameUiOn;
}

void CComputerModule::AllowTrade() {
    m_pTargetView->SetSecondAllowed(true);
    fadeIn(m_pTargetView->GetSecondButton());
}

// ---------------------------------------------------------------------------------------------
// The toolkit's calls

void CComputerModule::ShowTargetView(Model* creature) {
    if (!m_pTargetView || !creature) {
        return;
    }
    m_pTargetView->DescribeStrength(creature);
    const bool selected = g_pPlayer && creature->m_iId == g_pPlayer->m_iTargetId;
    if (selected) {
        CTradeModuleBase* trade = g_pUI ? g_pUI->GetTradeModule() : nullptr;
        const CinWnd* tradeRoot = moduleRoot(trade);
        m_pTargetView->SetFirstAllowed(true);
        m_pTargetView->SetSecondAllowed(!(tradeRoot && tradeRoot->IsVisible()));
        m_bBackPackShown = false;
        showAtOnce(m_pBackPackView, false);
    } else {
        m_pTargetView->SetFirstAllowed(false);
        m_pTargetView->SetSecondAllowed(false);
    }
    if (GameUiShown() && !m_bShopShown && !m_bTavernShown && !m_bBackPackShown && !m_bTradeOfferShown &&
        !m_bPartyShown) {
        const bool player = creature->m_iType < PlayerLogic::kPlayerRaceTypes;
        m_pTargetView->SetSecondAllowed(m_pTargetView->IsSecondAllowed() && player && selected);
        fadeIn(m_pTargetView);
    }
}

void CComputerModule::ClearTargetView() {
    if (m_pTargetView) {
        m_pTargetView->ClearTarget();
        fadeOut(m_pTargetView);
    }
}

void CComputerModule::FadeOutTargetView() {
    fadeOut(m_pTargetView);
}

void CComputerModule::OpenBackPack(ItemHolder* pile) {
    if (!m_pBackPackView || !pile || g_bShopOrTavernOpen || m_pShopView->IsVisible()) {
        return;
    }
    fadeOut(m_pTargetView);
    if (GameUiShown()) {
        fadeIn(m_pBackPackView);
    }
    const bool things = pile->m_iCreatorValue == 0 || pile->m_iCreatorValue == 1;
    m_pBackPackView->SetTitle(things ? kItemsTitle : kCorpseTitle);
    m_pBackPackView->SetDescription(things ? kItemsText : kCorpseText);
    m_pBackPackView->SetTarget(pile->m_iId);
    m_bBackPackShown = true;
}

bool CComputerModule::IsBackPackViewVisible() {
    return m_pBackPackView && m_pBackPackView->IsVisible();
}

void CComputerModule::FadeOutBackPackView() {
    fadeOut(m_pBackPackView);
}

void CComputerModule::SetBackPackOpenedByClick(bool clicked) {
    if (m_pBackPackView) {
        m_pBackPackView->SetFirstAllowed(clicked);
        m_pBackPackView->SetSecondAllowed(clicked);
    }
}

void CComputerModule::ClearBackPackSelection() {
    if (m_pBackPackView) {
        m_pBackPackView->SetTarget(-1);
    }
}

// Every popup with the game's screens; the flags stay, so that a request still waiting for its answer
// shows again with them.
void CComputerModule::HideViews() {
    for (CinWnd* view : {static_cast<CinWnd*>(m_pTargetView), static_cast<CinWnd*>(m_pBackPackView),
                         static_cast<CinWnd*>(m_pShopView), static_cast<CinWnd*>(m_pTavernView),
                         static_cast<CinWnd*>(m_pPartyView), static_cast<CinWnd*>(m_pTradeOfferView)}) {
        showAtOnce(view, false);
    }
}

// ---------------------------------------------------------------------------------------------
// The structure the player stands in

void CComputerModule::ShowTarget(int mode, Structure* structure) {
    if (!m_pTargetView || !inGame() || m_bTradeOfferShown || m_bPartyShown ||
        (g_pPlayer && g_pPlayer->m_pTransaction)) {
        return;
    }
    if (!structure) {
        if (mode == 0 && !m_bShopOpen && !m_bTavernOpen) {
            m_bShopShown = m_bTavernShown = false;
            fadeOut(m_pShopView);
            fadeOut(m_pTavernView);
            showModule(g_pUI->GetShopModule(), false);
            showModule(g_pUI->GetTavernModule(), false);
        }
        return;
    }
    fadeOut(m_pTargetView);
    fadeOut(m_pBackPackView);
    if (structure->m_iType == Structure::kShop) {
        if (mode == 1) {
            LeaveTavernView();
            ShowShopView(structure);
        } else if (mode == 0 && !m_bShopOpen) {
            m_bShopShown = false;
            fadeOut(m_pShopView);
            showModule(g_pUI->GetShopModule(), false);
        }
    } else if (structure->m_iType == Structure::kTavern) {
        if (mode == 1) {
            LeaveShopView();
            ShowTavernView(structure);
        } else if (mode == 0 && !m_bTavernOpen) {
            m_bTavernShown = false;
            fadeOut(m_pTavernView);
            showModule(g_pUI->GetTavernModule(), false);
        }
    }
}

// A player taken straight from one building's radius into the other's passes no frame without a
// building: the view of the one left goes here (unless its page is open), else the tavern's view would
// wait for the shop's to go and both would stay.
void CComputerModule::LeaveShopView() {
    if (m_bShopShown && !m_bShopOpen) {
        m_bShopShown = false;
        fadeOut(m_pShopView);
    }
}

void CComputerModule::LeaveTavernView() {
    if (m_bTavernShown && !m_bTavernOpen) {
        m_bTavernShown = false;
        fadeOut(m_pTavernView);
    }
}

void CComputerModule::ShowShopView(Structure* structure) {
    if (!m_pShopView || !structure) {
        return;
    }
    if (GameUiShown()) {
        fadeIn(m_pShopView);
    }
    m_bShopShown = true;
    m_pShopView->SetTitle(structureName(*structure).c_str());
    // The view is shown every frame the player stands in the shop: the description the shop page gave
    // it stays until another shop is shown, which starts with the words of any shop.
    if (m_pShopView->GetTargetId() != structure->m_iId) {
        m_pShopView->SetDescription(kShopViewText);
    }
    m_pShopView->SetTargetId(structure->m_iId);
    m_pShopView->createShopIcon();
    m_pShopView->loadItemIconTexture(structure->m_iIcon, nullptr);
}

void CComputerModule::ShowTavernView(Structure* structure) {
    if (!m_pTavernView || !structure || g_bShopOrTavernOpen || m_pShopView->IsVisible()) {
        return;
    }
    m_bTavernShown = true;
    if (GameUiShown()) {
        fadeOut(m_pShopView);
        fadeIn(m_pTavernView);
    }
    m_pTavernView->SetTitle(structureName(*structure).c_str());
    // As the shop's: the tavern page gives the view the description of the tavern's offer.
    if (m_pTavernView->GetTargetId() != structure->m_iId) {
        m_pTavernView->SetDescription(kTavernViewText);
    }
    m_pTavernView->SetTargetId(structure->m_iId);
    m_pTavernView->createShopIcon();
    m_pTavernView->loadItemIconTexture(structure->m_iIcon, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The packet handlers' popups

void CComputerModule::ShowPartyInvitation(Model* inviter) {
    if (!m_pPartyView || !inviter) {
        return;
    }
    if (GameUiShown()) {
        fadeOut(m_pTavernView);
    }
    fadeOut(m_pTargetView);
    fadeOut(m_pBackPackView);
    if (GameUiShown()) {
        fadeOut(m_pShopView);
    }
    m_pPartyView->SetInviter(inviter->m_iId);
    m_bPartyShown = true;
}

void CComputerModule::ShowTradeRequest(Model* partner) {
    if (!m_pTradeOfferView || !partner || g_bShopOrTavernOpen) {
        return;
    }
    fadeOut(m_pTargetView);
    for (CinWnd* view : {static_cast<CinWnd*>(m_pTavernView), static_cast<CinWnd*>(m_pShopView),
                         static_cast<CinWnd*>(m_pPartyView), static_cast<CinWnd*>(m_pBackPackView)}) {
        fadeOutVisible(view);
    }
    if (GameUiShown()) {
        fadeIn(m_pTradeOfferView);
    }
    std::string name;
    std::string title;
    knownCharacterName(partner->m_iId, &name, &title);
    m_pTradeOfferView->SetDescription(tradeRequestText(name.c_str(), title.c_str()).c_str());
    m_pTradeOfferView->SetTargetId(partner->m_iId);
    m_bTradeOfferShown = true;
}

// The partner took the player's request: the trade page opens for the player to compose an offer.
void CComputerModule::ShowTradeProposal() {
    if (m_pMainPanel) {
        m_pMainPanel->OpenTrade(true);
    }
    ArrangeForTrade();
    const Transaction* trade = g_pPlayer ? g_pPlayer->m_pTransaction : nullptr;
    PrepareTradePage(trade ? trade->m_iPartner : 0, true);
    if (m_pTargetView) {
        fadeOut(m_pTargetView->GetSecondButton());
        m_pTargetView->SetSecondAllowed(false);
    }
}

// The tavern page's leave button is the tavern page's side: it adds its call here.
// Whatever the server answered, the player can leave now.
void CComputerModule::ShowTavernLeaveButton(bool) {
    auto* tavern = g_pUI ? dynamic_cast<CTavernModule*>(g_pUI->GetTavernModule()) : nullptr;
    if (tavern) {
        fadeIn(tavern->GetLeaveButton());
    }
}

// ---------------------------------------------------------------------------------------------
// The frame

void CComputerModule::Update() {
    UpdateGauges();
    ForgetTooltipWhileSliding();
    UpdateLineGround();
    WatchOpenTrade();
    if (!m_pTargetView) {
        return;
    }
    if (!GameUiShown()) {
        for (CinWnd* view : {static_cast<CinWnd*>(m_pTargetView), static_cast<CinWnd*>(m_pBackPackView),
                             static_cast<CinWnd*>(m_pPartyView), static_cast<CinWnd*>(m_pTradeOfferView),
                             static_cast<CinWnd*>(m_pShopView), static_cast<CinWnd*>(m_pTavernView)}) {
            showAtOnce(view, false);
        }
        DecideWorldMap(false);
        return;
    }
    EnterKeptTavern();
    if (g_bShopOrTavernOpen) {
        DecideWorldMap(true);
        return;
    }
    bool stop = false;
    const bool allowed = UpdatePopups(&stop);
    if (!stop) {
        DecideWorldMap(allowed);
    }
}

void CComputerModule::ForgetTooltipWhileSliding() {
    if (m_pPanel && m_pPanel->IsMoving()) {
        SetTooltip("", nullptr);
    }
}

void CComputerModule::UpdateLineGround() {
    if (!m_pLineGround) {
        return;
    }
    const bool tooltip = m_pTooltipBox && m_pTooltipBox->Text() && *m_pTooltipBox->Text();
    const bool value = m_pEffectValue && m_pEffectValue->IsVisible();
    const bool shown = m_pPanel && m_pPanel->IsVisible() && (tooltip || value);
    if (m_pLineGround->IsVisible() != shown) {
        showAtOnce(m_pLineGround, shown);
    }
}

void CComputerModule::UpdateGauges() {
    if (!g_pPlayer) {
        return;
    }
    const StatPool* pools[] = {&g_pPlayer->m_Health, &g_pPlayer->m_MentalFatigue,
                               &g_pPlayer->m_PhysicalFatigue};
    for (int i = 0; i < 3; ++i) {
        if (m_apGauges[i]) {
            m_apGauges[i]->SetValue(truncateToInt32(pools[i]->fCurrent),
                                    truncateToInt32(pools[i]->Maximum()));
        }
    }
}

// The trade request's view goes and the target view's Trade button comes back.
void CComputerModule::DropTradeRequest() {
    m_bTradeOfferShown = false;
    fadeOut(m_pTradeOfferView);
    AllowTrade();
}

// An open trade ends when the partner has gone or walked more than 10 units away: the quit is owed once
// for the trade, not in every frame until the server's close arrives, and goes out after a request that
// waits for its answer.
void CComputerModule::WatchOpenTrade() {
    const Transaction* trade = g_pPlayer ? g_pPlayer->m_pTransaction : nullptr;
    if (!trade) {
        m_bTradeQuitSent = false;
        return;
    }
    if (!m_pTargetView || m_bTradeQuitSent || !outOfRange(creatureInWorld(trade->m_iPartner), kTradeRange)) {
        return;
    }
    DropTradeRequest();
    m_bTradeQuitSent = true;
    oweStep(kQuitTradeStep, kTradeGoneReason, quitOpenTrade);
}

bool CComputerModule::UpdatePopups(bool* stop) {
    if (m_bTradeOfferShown) {
        const int32_t requester = g_pPlayer ? g_pPlayer->m_iTradePartner : 0;
        // A request never accepted opened no trade: it lapses without a quit.
        if (outOfRange(creatureInWorld(requester), kTradeRange)) {
            DropTradeRequest();
            *stop = true;
            return false;
        }
        fadeIn(m_pTradeOfferView);
        return false;
    }
    if (m_bPartyShown) {
        if (outOfRange(creatureInWorld(m_pPartyView->GetTargetId()), kInvitationRange)) {
            m_bPartyShown = false;
            fadeOut(m_pPartyView);
            oweStep(kPartyAnswerStep, kInviterGoneReason, MembershipAckAction);
            *stop = true;
            return false;
        }
        fadeIn(m_pPartyView);
        return false;
    }
    if (m_bBackPackShown) {
        const bool there =
            g_pPlayerLogic && g_pPlayerLogic->m_ItemHolders.Find(m_pBackPackView->GetTarget()) !=
                                  g_pPlayerLogic->m_ItemHolders.Sentinel();
        if (there) {
            fadeIn(m_pBackPackView);
            return false;
        }
        fadeOut(m_pBackPackView);
        m_bBackPackShown = false;
        return true;
    }
    if (m_bShopShown || m_bTavernShown || m_pBackPackView->IsVisible()) {
        return false;
    }
    m_pTargetView->Refresh();
    return !m_pTargetView->IsVisible();
}

void CComputerModule::DecideWorldMap(bool allowed) {
    m_bWorldMapAllowed =
        (m_bBackPackShown || !m_pBackPackView->IsVisible()) && allowed && !g_bShopOrTavernOpen;
    g_WorldMapHud.ShowWorldMap(
        m_bWorldMapAllowed && g_WorldMapHud.IsFeatureAllowed(CWorldMapHud::kWorldMapFeature), true);
}
