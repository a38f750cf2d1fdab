#pragma once
// CTavernModule (module id 14, "ui\tavern.ui"): the main panel's tavern page while the player is in a
// tavern. Without a room it offers up to four room qualities to rent ("Buy"); with one it shows the
// things stored in the room by class (four tabs), the things lost after a smaller room in a second
// list, and the room upgrades on offer ("Upgrade"). The offer's title and description come from the
// server's offer text. The computer screen's Tavern button opens it; the player logic passes the offer
// and the room's changes to SetOffer. The room is the local player's Tavern.

#include "engine/PtrList.h"
#include "ui/UIModuleBases.h"

#include <cstdint>
#include <string>

class CEditBox;
class CFrame;
class CItemIcon;
class CItemInfoWnd;
class CListView;
class CStaticText;
class CTextButton;
class Tavern;
class Thing;
struct TavernOffer;

class CTavernModule : public CTavernModuleBase {
public:
    static constexpr int kModuleId = 14;
    // The slots of its layout table ("ui\tavern.ui", component type 12).
    enum Slot {
        kRootSlot,
        kFirstSpareSlot, // to 4: buttons taken out of the page
        kDescriptionFrameSlot = kFirstSpareSlot + 4,
        kStoredSlot,
        kLeaveSlot,
        kSlots
    };
    static constexpr int kTabs = 4;
    static constexpr int kRows = 4;
    static constexpr int kHighestRoomLevel = 4;
    // Modes: no room (rent one), a room (upgrade it).
    static constexpr int kRentMode = 0;
    static constexpr int kUpgradeMode = 1;
    // SetOffer's kinds: the offer, the room's contents changed, the room's level changed (two kinds).
    static constexpr int kOfferKind = 0;
    static constexpr int kContentsKind = 1;
    static constexpr int kLastLevelKind = 3;
    // The steps it requests: leave (action 482), rent (484), upgrade (486), take a thing back (488).
    static constexpr int32_t kQuitTavernStep = 0x1e20;
    static constexpr int32_t kReserveStep = 0x1e40;
    static constexpr int32_t kUpgradeStep = 0x1e60;
    static constexpr int32_t kGetThingStep = 0x1e80;
    // A row of icons in the lists: 32 high and 7 apart; 9 things a row.
    static constexpr float kIconRowHeight = 39.0f;
    static constexpr float kListMargin = 7.0f;
    static constexpr int kThingsPerRow = 9;

    CTavernModule();
    ~CTavernModule() override;

    void Bind(CinWnd* const* table) override;
    // A class tab.
    void OnPress(CinWnd* widget) override;
    // Leave and the room rows.
    void OnClick(CinWnd* widget) override;
    // Showing starts a visit with no offer; hiding tells the computer screen the tavern is no longer open.
    void Show(bool show) override;
    void OnItemSelect(CinWnd* icon, CinWnd* list) override;
    // An icon of either list asks for its thing back.
    void OnItemActivate(CinWnd* icon) override;
    void OnItemDeselect(CinWnd* list) override;

    // Kind 0 the offer (null: nothing); 1 the room's contents changed; 2 and 3 the room's level changed.
    // Other kinds change nothing.
    void SetOffer(const TavernOffer* offer, int kind);
    // The leave step requested once a visit.
    void Quit() override;
    // Leave: the visit ends, the main panel slides back and the world is drawn again.
    void Leave();

    int GetMode() const { return m_iMode; }
    int GetOfferCount() const { return m_iOfferCount; }
    int GetRoomLevel() const { return m_iRoomLevel; }
    int GetCurrentTab() const { return m_iTab; }
    const std::string& GetTitle() const { return m_Title; }
    CTextButton* GetRowButton(int row) const;
    CStaticText* GetRowText(int row) const;
    CFrame* GetRowSeparator(int row) const;
    CTextButton* GetTab(int tab) const;
    CListView* GetStoredList() const { return m_pStored; }
    CListView* GetLostList() const { return m_pLost; }
    CFrame* GetDescriptionFrame() const { return m_pFrame; }
    CEditBox* GetDescriptionBox() const { return m_pDescription; }
    CItemInfoWnd* GetItemView() const { return m_pItemView; }
    CTextButton* GetLeaveButton() const { return m_pLeave; }
    CFrame* GetRowsFrame() const { return m_pRowsFrame; }

private:
    struct Row {
        CTextButton* button = nullptr;
        CStaticText* text = nullptr;
        CFrame* separator = nullptr;
    };

    void BindWindows(CinWnd* const* table);
    void CreateDescription();
    void CreateTabs();
    void CreateRows();
    void CreateLostList();
    void GiveSelectionFrame(CListView* list);
    CFrame* FrameAround(const char* name, CListView* list, float nearer);
    void LayOut();
    void LayOutRoom();
    void LayOutRows(int count);
    float RowHeight(const Row& row) const;
    void PlaceListFrame(CFrame* frame, const CListView* list);
    void ShowStoredList(bool show);
    void HideLostList();
    void WriteRows();
    void ShowDescriptionOnComputer(const std::string& description);
    void FillList(CListView* list, bool lost);
    void FillLists();
    void ShowDescription(bool itemView, const char* title);
    bool AnyMarked() const;
    int TabIndex(const CinWnd* widget) const;
    int RowIndex(const CinWnd* widget) const;
    const PtrList<Thing>& TabList(const Tavern& tavern, bool lost) const;
    Thing* FindThing(int32_t id, bool lost) const;
    static Tavern* PlayerTavern();
    static int TavernLevel();
    static int LargestLostCount();

    CinWnd* m_pRoot = nullptr;
    CFrame* m_pFrame = nullptr;
    CListView* m_pStored = nullptr;
    CTextButton* m_pLeave = nullptr;
    CEditBox* m_pDescription = nullptr;
    CItemInfoWnd* m_pItemView = nullptr;
    CTextButton* m_apTabs[kTabs] = {};
    CFrame* m_pListFrame = nullptr;
    Row m_aRows[kRows];
    // The rows the layout step shows.
    int m_iRowsShown = 0;
    CFrame* m_pRowsFrame = nullptr;
    CListView* m_pLost = nullptr;
    CFrame* m_pLostFrame = nullptr;
    int m_iMode = kRentMode;
    int m_iTab = 0;
    int m_iOfferCount = 0;
    int m_iRoomLevel = 0;
    int m_iOffered = 0;
    int m_aiQualities[kRows] = {};
    int32_t m_aiPrices[kRows] = {};
    std::string m_Title;
    bool m_bQuitPending = false;
};
