#pragma once
// CTradeModule (module id 10, "ui\trade.ui"): the trade page of the main panel. It shows the two offers
// of the local player's open trade (logic/Transaction.h): the partner's things and cash above, the own
// things and cash below, and lets the player type the own cash offer, take offered things back (a double
// click), propose the offer, accept the partner's, withdraw, or leave. Things come into the offer from
// the inventory. The computer screen opens the page and prepares it (PrepareTrade); the packet dispatch
// refreshes it (Update) and ends it (Close).

#include "logic/Thing.h"
#include "ui/UIModuleBases.h"

#include <cstdint>

class CButton;
class CEditBox;
class CFrame;
class CItemIcon;
class CItemInfoWnd;
class CListView;
class CStaticText;
class CTextButton;
class Transaction;

class CTradeModule : public CTradeModuleBase {
public:
    static constexpr int kModuleId = 10;
    // The slots of its layout table ("ui\trade.ui", component type 10).
    enum Slot {
        kRootSlot,
        kFrameSlot,
        kPartnerListSlot,
        kPartnerCashSlot,
        kOwnListSlot,
        kOwnCashSlot,
        kProposeSlot,
        kWithdrawSlot,
        kLeaveSlot,
        kSlots
    };
    // The steps it requests: send the offer (1) or withdraw it (0), accept the partner's offer (1) or
    // withdraw (0), leave the trade.
    static constexpr int32_t kOfferStep = 0x1cc0;
    static constexpr int32_t kAcceptStep = 0x1ce0;
    static constexpr int32_t kQuitStep = 0x1d00;
    // The cash boxes take at most this many digits.
    static constexpr int kCashDigits = 10;

    CTradeModule();
    ~CTradeModule() override;

    void Bind(CinWnd* const* table) override;
    void OnPress(CinWnd*) override {}
    void OnClick(CinWnd* widget) override;
    // Showing empties the page and arms the leave request of Quit; hiding gives the target view its
    // Trade button back.
    void Show(bool show) override;
    void OnItemSelect(CinWnd* icon, CinWnd* list) override;
    // An own offered thing taken back (while the player composes the offer).
    void OnItemActivate(CinWnd* icon) override;
    // The page rebuilt from the open trade; without one the page closes.
    void Update() override;
    // The own cash box: the typed amount held within what the player can offer.
    void OnTextChanged(CinWnd* box) override;
    // At disconnection: the leave request, when the page was shown since it last closed.
    void Quit() override;

    // The trade ended: the main panel hides, the panels come back. Once until the next PrepareTrade.
    void Close();
    // The computer screen opens a trade with the partner: the Propose button (shown when the player
    // composes at once, hidden until the partner's offer comes otherwise), both cash boxes "0", the
    // frames titled with both names.
    void PrepareTrade(int32_t partner, bool composing);
    // The player declined a trade request: Close does nothing until the next trade.
    void SetClosed() { m_bClosed = true; }

    CListView* GetPartnerList() const { return m_pPartnerList; }
    CListView* GetOwnList() const { return m_pOwnList; }
    CEditBox* GetPartnerCashBox() const { return m_pPartnerCash; }
    CEditBox* GetOwnCashBox() const { return m_pOwnCash; }
    CTextButton* GetProposeButton() const { return m_pPropose; }
    CTextButton* GetWithdrawButton() const { return m_pWithdraw; }
    CTextButton* GetLeaveButton() const { return m_pLeave; }
    CFrame* GetPartnerFrame() const { return m_pPartnerFrame; }
    CFrame* GetOwnFrame() const { return m_pOwnFrame; }
    CStaticText* GetCashText(bool own) const { return own ? m_pPlayerCashText : m_pPartnerCashText; }
    // The page buttons under the own list or the partner's list.
    CTextButton* GetPageButton(bool own, bool next) const;
    CItemInfoWnd* GetStatsView() const { return m_pStatsView; }
    bool IsClosed() const { return m_bClosed; }
    bool IsQuitPending() const { return m_bQuitPending; }

private:
    void BindWindows(CinWnd* const* table);
    CFrame* MakeListFrame(CListView* list, const char* title);
    void MakeCashText(CStaticText** text, const char* name, const CEditBox* box);
    void MakePageButtons(const CFrame* frame, int first);
    void PrepareCashBoxes();
    void SetOwnCashEditable(bool editable);
    void CreateStatsView();
    void FillList(CListView* list, ThingMap& things);
    void ShowButtons(const Transaction& trade);
    void Propose(Transaction& trade);
    // The own cash box's amount held within 0 and the most the player can offer, written back.
    int32_t CorrectOwnCash();

    CinWnd* m_pRoot = nullptr;
    CFrame* m_pFrame = nullptr;
    CListView* m_pPartnerList = nullptr;
    CEditBox* m_pPartnerCash = nullptr;
    CListView* m_pOwnList = nullptr;
    CEditBox* m_pOwnCash = nullptr;
    CTextButton* m_pPropose = nullptr;
    CTextButton* m_pWithdraw = nullptr;
    CTextButton* m_pLeave = nullptr;
    CFrame* m_pPartnerFrame = nullptr;
    CFrame* m_pOwnFrame = nullptr;
    CStaticText* m_pPlayerCashText = nullptr;
    CStaticText* m_pPartnerCashText = nullptr;
    // Previous and next under the own list, previous and next under the partner's list.
    CTextButton* m_apPageButtons[4] = {};
    CItemInfoWnd* m_pStatsView = nullptr;
    bool m_bQuitPending = false;
    bool m_bClosed = true;
};
