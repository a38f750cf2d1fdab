#pragma once
// CShopModule (module id 0, "ui\shopwindow.ui"): the main panel's shop page while the player trades with
// a shop. The shop's goods, one category a tab, page by page as the server sends them; the statistics
// and the buy price of the chosen thing; Buy, Sell and Repair (the last two on the thing chosen in the
// inventory, which writes their prices here) and Leave. The computer screen opens it when the server
// grants entry; the player logic fills it through Refresh.

#include "ui/UIModuleBases.h"

#include <cstdint>

class CButton;
class CFrame;
class CItemInfoWnd;
class CListView;
class CStaticText;
class CTextButton;
struct StructureDescription;

class CShopModule : public CShopModuleBase {
public:
    static constexpr int kModuleId = 0;
    // The slots of its layout table ("ui\shopwindow.ui", component type 0).
    enum Slot {
        kRootSlot,
        kBuySlot,
        kBuyPriceSlot,
        kSellSlot,
        kSellPriceSlot,
        kRepairSlot,
        kRepairPriceSlot,
        kGoodsSlot,
        kFirstTabSlot, // to 11, one per tab
        kStatsFrameSlot = kFirstTabSlot + 4,
        kLeaveSlot,
        kNextSlot,
        kPrevSlot,
        kSlots
    };
    static constexpr int kTabs = 4;
    static constexpr int kMedicalTab = 2;
    // The steps it requests: leave (action 40), buy (41), sell (42), repair (43), ask for a page (48).
    static constexpr int32_t kQuitShopStep = 0x280;
    static constexpr int32_t kQuitShopParameter = 3;
    static constexpr int32_t kBuyStep = 0x290;
    static constexpr int32_t kSellStep = 0x2a0;
    static constexpr int32_t kRepairStep = 0x2b0;
    static constexpr int32_t kPageStep = 0x300;

    // The category code of a tab in the requests and in the shop's lists (1, 2, 0, 3); -1 for no tab.
    static int CategoryOfTab(int tab);
    // The page request's parameter: the page's low 16 bits and the category above them.
    static int32_t PageParameter(int32_t page, int category);

    CShopModule();
    ~CShopModule() override;

    void Bind(CinWnd* const* table) override;
    // A tab, next page or previous page.
    void OnPress(CinWnd* widget) override;
    // Buy, Sell, Repair, Leave.
    void OnClick(CinWnd* widget) override;
    // Showing starts a visit (tab 0, no prices, no statistics, an empty list, page 0); hiding tells the
    // computer screen the shop is no longer open.
    void Show(bool show) override;
    // The thing's statistics and buy price; it becomes the thing to buy.
    void OnItemSelect(CinWnd* icon, CinWnd* list) override;
    void OnItemActivate(CinWnd*) override {}

    // The list built again from the shop's goods; the first refresh of a visit goes back to tab 0; with
    // `request` the current page is asked for; a record's description goes to the computer screen's
    // shop view.
    void Refresh(bool request, const StructureDescription* record);
    // "%ld" of the inventory's price of its chosen thing (0 when none is chosen).
    void SetSellPrice(int32_t price) override;
    void SetRepairPrice(int32_t price) override;
    // The leave step requested once a visit.
    void Quit() override;
    // Leave: the visit ends, the main panel slides back and the world is drawn again.
    void Leave();

    CListView* GetGoodsList() const { return m_pGoods; }
    CTextButton* GetTab(int tab) const;
    CTextButton* GetButton(Slot slot) const;
    CStaticText* GetPriceText(Slot slot) const;
    CItemInfoWnd* GetStatsView() const { return m_pStatsView; }
    CFrame* GetListFrame() const { return m_pListFrame; }
    int GetCurrentTab() const { return m_iTab; }
    int32_t GetPage() const { return m_iPage; }
    int32_t GetSelectedThing() const { return m_iSelectedThing; }

private:
    void BindWindows(CinWnd* const* table);
    void CreateListFrame();
    void CreateStatsView();
    int TabIndex(const CinWnd* widget) const;
    void PressTab(int tab);
    void ShowTabStates();
    void TurnPage(int32_t step);
    void RequestPage() const;
    void ClearPrices();
    void RebuildList();
    static void SetPrice(CStaticText* text, int32_t price);

    CinWnd* m_pRoot = nullptr;
    CTextButton* m_apButtons[kSlots] = {};
    CStaticText* m_pBuyPrice = nullptr;
    CStaticText* m_pSellPrice = nullptr;
    CStaticText* m_pRepairPrice = nullptr;
    CListView* m_pGoods = nullptr;
    CFrame* m_pStatsFrame = nullptr;
    CFrame* m_pListFrame = nullptr;
    CItemInfoWnd* m_pStatsView = nullptr;
    int32_t m_iPage = 0;
    int m_iTab = 0;
    bool m_bQuitPending = false;
    bool m_bFirstRefresh = false;
    int32_t m_iSelectedThing = -1;
};
