#pragma once
// CComputerModule: the in-game HUD screen of "ui\computer.ui" (module id 1). The sliding computer
// panel at the right edge with the player's three arc gauges (health, mental and physical fatigue),
// the inventory, main-panel and info-screen buttons, the heading indicator, module-slot buttons that
// start disabled and a one-line tooltip box; above the panel the six popups that share one place: the
// target view, the backpack view of a pile, the shop and tavern views of the building the player
// stands at, the party invitation and the trade request. Each popup has a shown flag here besides its
// own visibility: the flags say which popup owns the place, and Update shows or hides them every frame
// from the flags and the distances to the trade partner and the inviter. It also decides whether the
// world map may show, and arranges the inventory and computer panels when a shop, tavern or trade
// opens. The packet handlers (through the screen calls), the cursor and the toolkit call it.

#include "ui/UIModuleBases.h"

#include <cstdint>

class CArcProgressBar;
class CBackPackView;
class CButton;
class CEditBox;
class CFrame;
class CInventoryModule;
class CMainPanelModule;
class CPartyInvitationView;
class CSelView;
class CShopView;
class CSlideWindow;
class CStaticText;
class CTargetStatsView;
class Model;
class Structure;

class CComputerModule : public CComputerModuleBase {
public:
    static constexpr int kModuleId = 1;
    // The layout's translation table: the slots Bind reads, in the order of the file's table.
    enum Slot {
        kPanel,
        kInventoryButton,
        kMainPanelButton,
        kSlot1,
        kSlot2,
        kSlot3,
        kSlot4,
        kSlot7,
        kSlot8,
        kSlot5,
        kHealthGauge,
        kMentalGauge,
        kPhysicalGauge,
        kInfoButton,
        kHeadingButton,
        kSlot9,
        kSlot10,
        kPopupPlace,
        kSlots
    };
    // The trade partner is kept within this distance, the inviter within this one.
    static constexpr float kTradeRange = 10.0f;
    static constexpr float kInvitationRange = 20.0f;
    // The reasons sent when they went too far.
    static constexpr int32_t kTradeGoneReason = 5;
    static constexpr int32_t kInviterGoneReason = 8;
    // The steps the screen requests or sends.
    static constexpr int32_t kQuitTradeStep = 0x1D00;
    static constexpr int32_t kPartyAnswerStep = 0x1F30;
    static constexpr int32_t kTakePileStep = 0x1FD0;
    static constexpr int32_t kHolderBackStep = 0x1FE0;
    static constexpr int32_t kOpenTradeStep = 0x1D30;
    static constexpr int32_t kTradeAnswerStep = 0x1CA0;
    static constexpr int32_t kEnterShopStep = 0x2C0;
    static constexpr int32_t kEnterTavernStep = 0x1EC0;

    CComputerModule();
    ~CComputerModule() override;

    // The layout's windows by their table slots (a window of another type is not taken), the run-time
    // windows (the icon frame, the tooltip box, the effect-value text and the six popups) at the
    // placeholder's place, the tooltips; the placeholder deleted.
    void Bind(CinWnd* const* table) override;
    void OnPress(CinWnd*) override {}
    void OnClick(CinWnd* window) override;
    // Hiding starts the panel's slide first; the panel shown or hidden at once.
    void Show(bool show) override;
    // Once a frame in game: the gauges, the trade and invitation distances, which popup shows, whether
    // the world map may show.
    void Update() override;

    // The toolkit's calls.
    void SetTooltip(const char* text, CinWnd* window) override;
    CSlideWindow* GetSlideWindow() override { return m_pPanel; }
    void ShowTargetView(Model* creature) override;
    void ClearTargetView() override;
    void FadeOutTargetView() override;
    void OpenBackPack(ItemHolder* pile) override;
    bool IsBackPackViewVisible() override;
    void FadeOutBackPackView() override;
    bool IsBackPackViewShown() override { return m_bBackPackShown; }
    void SetBackPackViewShown(bool shown) override { m_bBackPackShown = shown; }
    void SetBackPackOpenedByClick(bool clicked) override;
    void ClearBackPackSelection() override;
    void HideViews() override;
    CinWnd* GetHeadingButton() override;

    // The structure the player stands in, every frame (mode 1 with it, mode 0 without one).
    virtual void ShowTarget(int mode, Structure* structure);
    void ShowShopView(Structure* structure);
    void ShowTavernView(Structure* structure);
    // The packet handlers' popups and answers.
    void ShowPartyInvitation(Model* inviter);
    void ShowTradeRequest(Model* partner);
    void ShowTradeProposal();
    void OpenShop(bool open);
    void ShowTavernLeaveButton(bool shown);
    // The thing's effect value in the window left of the tooltip box ("%.2f"), or no window.
    void ShowEffectValue(float value, bool on);
    // The pages' close notices.
    void OnShopClosed();
    void OnTavernClosed();
    // The pages' bytes cleared when a page hides.
    void ClearShopOpen() { m_bShopOpen = false; }
    void ClearTavernOpen() { m_bTavernOpen = false; }
    void OnTradeClosed();
    // The target view's Trade button allowed and shown again.
    void AllowTrade();
    // The modules the start-up hands over: the medic module is not kept (its UI manager slot owns it).
    void DropMedicModule(CUIModule* medic);
    void SetInventoryModule(CInventoryModule* inventory) { m_pInventory = inventory; }
    void SetMainPanelModule(CMainPanelModule* mainPanel) { m_pMainPanel = mainPanel; }
    CInventoryModule* GetInventoryModule() const { return m_pInventory; }

    // Whether the last Update lets the world map show: no popup holds the place and no shop or tavern
    // is open. The map display shows the map when this holds and its world-map feature is on.
    bool IsWorldMapAllowed() const { return m_bWorldMapAllowed; }

    CTargetStatsView* GetTargetView() const { return m_pTargetView; }
    CBackPackView* GetBackPackView() const { return m_pBackPackView; }
    CShopView* GetShopView() const { return m_pShopView; }
    CPartyInvitationView* GetPartyView() const { return m_pPartyView; }
    CSelView* GetTavernView() const { return m_pTavernView; }
    CSelView* GetTradeOfferView() const { return m_pTradeOfferView; }
    CEditBox* GetTooltipBox() const { return m_pTooltipBox; }
    // The window last given to SetTooltip (null: none, the pointer over the world).
    const CinWnd* GetTooltipWindow() const { return m_pTooltipWindow; }
    CStaticText* GetEffectValueWindow() const { return m_pEffectValue; }
    // The plain window in the panel colour behind the tooltip line and the effect value.
    CinWnd* GetLineGround() const { return m_pLineGround; }
    CFrame* GetIconFrame() const { return m_pIconFrame; }
    CArcProgressBar* GetGauge(int i) const { return i >= 0 && i < 3 ? m_apGauges[i] : nullptr; }
    CButton* GetButton(Slot slot) const;
    bool IsShopOpen() const { return m_bShopOpen; }
    bool IsTavernOpen() const { return m_bTavernOpen; }
    bool IsPartyInvitationShown() const { return m_bPartyShown; }
    bool IsTradeRequestShown() const { return m_bTradeOfferShown; }
    bool IsShopViewShown() const { return m_bShopShown; }
    bool IsTavernViewShown() const { return m_bTavernShown; }

private:
    void TakeWindows(CinWnd* const* table);
    void DisableSlots();
    void MakeRunTimeWindows(const FRect& place);
    void WriteTooltips();
    // Update's steps.
    void UpdateGauges();
    // The line's ground shows while the tooltip line or the effect value has text to read.
    void UpdateLineGround();
    // While the panel slides, the pointer leaves the button whose tooltip the line shows: the line
    // empties (the status line takes it over) instead of keeping the text until the mouse moves.
    void ForgetTooltipWhileSliding();
    void WatchOpenTrade();
    // The world map's state after the popups (step 9): the map display shows the map while this allows
    // it and its world-map feature is on.
    void DecideWorldMap(bool allowed);
    // Steps 5 to 8; whether the map may show. False with `stop` when the frame ends without a map
    // decision.
    bool UpdatePopups(bool* stop);
    void DropTradeRequest();
    // The shop's or the tavern's view flag cleared and the view faded out, unless its page is open.
    void LeaveShopView();
    void LeaveTavernView();
    // The clicks.
    void ToggleInventory();
    void ToggleMainPanel();
    bool ClickView(CinWnd* window);
    void AnswerInvitation(int32_t answer);
    // Tavern: the tavern page opens and its offer is asked for; while the last visit's leave waits for
    // its answer or the main panel still slides away, the click is kept for EnterKeptTavern.
    void EnterTavern();
    // A kept Tavern click goes once the entry may, while the player is still at the tavern; it is
    // dropped when the player has walked away.
    void EnterKeptTavern();
    bool TavernEntryWaits() const;
    void AcceptTrade();
    void RefuseTrade();
    void PrepareTradePage(int32_t partner, bool composing);
    // The panels for a shop or tavern and for a trade, and their restore.
    void ArrangeForShop();
    void ArrangeForTrade();
    void ShowInventoryPanel();
    void RestorePanels();
    CSlideWindow* InventoryPanel() const;
    bool GameUiShown() const;

    CSlideWindow* m_pPanel = nullptr;
    CButton* m_apButtons[kSlots] = {};
    CArcProgressBar* m_apGauges[3] = {};
    CinWnd* m_pPopupPlace = nullptr;
    CUIModule* m_pMedic = nullptr;
    CInventoryModule* m_pInventory = nullptr;
    CMainPanelModule* m_pMainPanel = nullptr;
    CFrame* m_pIconFrame = nullptr;
    CTargetStatsView* m_pTargetView = nullptr;
    CBackPackView* m_pBackPackView = nullptr;
    bool m_bBackPackShown = false;
    CPartyInvitationView* m_pPartyView = nullptr;
    bool m_bPartyShown = false;
    CShopView* m_pShopView = nullptr;
    bool m_bShopShown = false;
    CSelView* m_pTavernView = nullptr;
    bool m_bTavernShown = false;
    CSelView* m_pTradeOfferView = nullptr;
    bool m_bTradeOfferShown = false;
    // The quit of the open trade went out (the partner left); cleared when a trade begins or none is open.
    bool m_bTradeQuitSent = false;
    const CinWnd* m_pTooltipWindow = nullptr;
    CEditBox* m_pTooltipBox = nullptr;
    CStaticText* m_pEffectValue = nullptr;
    CinWnd* m_pLineGround = nullptr;
    bool m_bEffectValueOn = false;
    bool m_bPanelWasFirst = false;
    bool m_bInventoryWasFirst = false;
    bool m_bInventoryWasFirstForTrade = false;
    bool m_bShopOpen = false;
    bool m_bTavernOpen = false;
    // Tavern was clicked while the tavern's request waited.
    bool m_bTavernEntryKept = false;
    bool m_bWorldMapAllowed = false;
};

// The UI manager's computer screen; null without a manager or with another module in its place.
CComputerModule* computerScreen();
