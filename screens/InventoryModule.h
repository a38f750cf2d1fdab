#pragma once
// CInventoryModule (module id 4, "ui\inventory.ui"): the slide window at the right edge with the player's
// backpack, filtered by one of four categories (medical equipment, weapons, armour, other items), and a
// second list of found things: those in the player's own holder, the pile at the player's feet that the
// player fills by dropping things from the backpack and that a looted pile fills. Choosing a thing shows
// its statistics in the information window "StatsView" and works out its shop prices. Activating a thing
// (a double click) puts it on, offers it in the trade, hands it to the tavern or drops it to the found
// things, by the page the main panel shows; activating a found thing takes it back. A status line shows
// the cash and the load.

#include "ui/UIModuleBases.h"

#include <cstdint>

class CButton;
class CItemIcon;
class CItemInfoWnd;
class CListView;
class CStaticText;
class Thing;

class CInventoryModule : public CInventoryModuleBase {
public:
    static constexpr int kModuleId = 4;
    // The slots of its layout table ("ui\inventory.ui", component type 5).
    enum Slot {
        kRootSlot,
        kBackgroundSlot,
        kScrollUpSlot,
        kScrollDownSlot,
        kBackpackSlot,
        kMedicalSlot,
        kWeaponsSlot,
        kArmourSlot,
        kOtherSlot,
        kTakeAndCloseSlot,
        kFoundSlot,
        kTakeSlot,
        kStatusSlot,
        kSlots
    };
    // The steps it requests: put a thing on (action 38), hand it to the tavern (action 490), give the
    // found things back (action 510).
    static constexpr int32_t kPutOnStep = 0x260;
    static constexpr int32_t kTavernStoreStep = 0x1EA0;
    static constexpr int32_t kHolderBackStep = 0x1FE0;
    // Lines the description scrolls a frame while a scroll button is held.
    static constexpr int kScrollLines = 2;

    CInventoryModule();
    // The information window and the page buttons are children of the root, deleted with it.
    ~CInventoryModule() override;

    void Bind(CinWnd* const* table) override;
    // A category button, or a scroll button held.
    void OnPress(CinWnd* widget) override;
    // Take, take and close, and the page buttons.
    void OnClick(CinWnd* widget) override;
    // The information window fades out emptied; the panel slides in or out; showing updates.
    void Show(bool show) override;
    void OnItemSelect(CinWnd* icon, CinWnd* list) override;
    void OnItemActivate(CinWnd* icon) override;
    // Both lists refilled, the choice forgotten, the attack skills refreshed, the status line written.
    void Update() override;

    CSlideWindow* GetSlideWindow() override { return m_pRoot; }
    // The panel shown at once; the information window stays hidden unless a list has a chosen thing.
    void ShowPanelAtOnce() override;
    // A thing entered the backpack: while the game's screens are up the panel slides in (Show); before
    // that only the visible flag is set and the panel moves to its place hidden, so that the game's
    // screens show it when they come up.
    void ShowForNewThing();
    bool HasPendingFoundItem() override;
    void StopDescriptionScroll() override { m_bScrollUp = m_bScrollDown = false; }
    void ScrollDescription() override;

    // The computer screen's panel arrangements: the information window fades out unless one of the two
    // lists has a chosen icon.
    void HideStatsUnlessChosen();

    CListView* GetBackpackList() const { return m_pBackpack; }
    CListView* GetFoundList() const { return m_pFound; }
    CItemInfoWnd* GetStatsView() const { return m_pStatsView; }
    CStaticText* GetStatusLine() const { return m_pStatus; }
    CButton* GetCategoryButton(int category) const;
    CButton* GetTakeButton() const { return m_pTake; }
    CButton* GetTakeAndCloseButton() const { return m_pTakeAndClose; }
    CButton* GetScrollButton(bool down) const { return down ? m_pScrollDown : m_pScrollUp; }
    // The page buttons taken over from the lists: of the backpack list or the found list.
    CButton* GetPageButton(bool found, bool next) const;
    CinWnd* GetBackground() const { return m_pBackground; }
    int GetCategory() const { return m_iCategory; }
    int32_t GetSelectedThing() const { return m_iSelectedThing; }
    bool IsScrollingUp() const { return m_bScrollUp; }
    bool IsScrollingDown() const { return m_bScrollDown; }
    // The shop page's prices of the thing chosen last in the backpack (0 and 0 after an update).
    int32_t GetSellPrice() const { return m_iSellPrice; }
    int32_t GetRepairPrice() const { return m_iRepairPrice; }

private:
    void BindWindows(CinWnd* const* table);
    void TakePageButtons();
    void CreateSelectionWindows();
    void CreateStatsView();
    int CategoryOf(const CinWnd* widget) const;
    void PressCategory(int category);
    void FillBackpack();
    void FillFound();
    void WriteStatus();
    void ShowThing(CItemIcon* icon, Thing* thing);
    // The shop page shows the prices (0 and 0 to clear them).
    void ShowShopPrices(int32_t sell, int32_t repair);
    bool ActivateOnPage(CItemIcon* icon);
    void OfferInTrade(int32_t id);
    void Take();
    void RememberBackpackPage();
    bool AnyThingChosen() const;

    CSlideWindow* m_pRoot = nullptr;
    CinWnd* m_pBackground = nullptr;
    CButton* m_pScrollUp = nullptr;
    CButton* m_pScrollDown = nullptr;
    CListView* m_pBackpack = nullptr;
    CButton* m_apCategories[4] = {};
    CButton* m_pTakeAndClose = nullptr;
    CListView* m_pFound = nullptr;
    CButton* m_pTake = nullptr;
    CStaticText* m_pStatus = nullptr;
    // Next and previous of the backpack list, next and previous of the found list.
    CButton* m_apPageButtons[4] = {};
    CItemInfoWnd* m_pStatsView = nullptr;
    int m_iCategory = -1;
    int32_t m_iSelectedThing = -1;
    int m_iBackpackPage = -1;
    int m_iFoundPage = -1;
    bool m_bRestoreBackpackPage = false;
    bool m_bRestoreFoundPage = false;
    bool m_bScrollDown = false;
    bool m_bScrollUp = false;
    int32_t m_iSellPrice = 0;
    int32_t m_iRepairPrice = 0;
};
