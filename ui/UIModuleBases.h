#pragma once
// The screen modules as the toolkit sees them: for each module kind that the toolkit reaches, a base
// class holding only the operations the toolkit calls, each with a harmless default. The screens'
// modules derive from these; the UI manager's accessors return them. Operations join a base as the
// toolkit parts that call them are built.

#include "ui/InWnd.h"
#include "ui/UIModule.h"

class CButton;
class CEditBox;
class CListView;
class CSlideWindow;
class ItemHolder;
class Model;

class CComputerModuleBase : public CUIModule {
public:
    // Shows the text as the tooltip of the window under the pointer.
    virtual void SetTooltip(const char* text, CinWnd* window);
    // The computer panel's slide window, or null.
    virtual CSlideWindow* GetSlideWindow() { return nullptr; }
    // The target view shows the creature.
    virtual void ShowTargetView(Model*) {}
    // The target view forgets its creature and fades out.
    virtual void ClearTargetView() {}
    // The target view fades out.
    virtual void FadeOutTargetView() {}
    // The backpack view opens on the pile.
    virtual void OpenBackPack(ItemHolder*) {}
    // The backpack view itself is visible.
    virtual bool IsBackPackViewVisible() { return false; }
    // The backpack view fades out.
    virtual void FadeOutBackPackView() {}
    // The computer screen's backpack-view shown flag.
    virtual bool IsBackPackViewShown() { return false; }
    virtual void SetBackPackViewShown(bool) {}
    // The backpack view's two opened-by-click flags, both set or both cleared.
    virtual void SetBackPackOpenedByClick(bool) {}
    // The backpack view's selected entry becomes none (-1).
    virtual void ClearBackPackSelection() {}
    // The target, backpack, shop, tavern, party-invitation and trade-request views are hidden.
    virtual void HideViews() {}
    // The spare button that blinks towards the destination, or null.
    virtual CinWnd* GetHeadingButton() { return nullptr; }
};

class CInventoryModuleBase : public CUIModule {
public:
    virtual CSlideWindow* GetSlideWindow() { return nullptr; }
    // The panel shown at once as the game's screens come up (the slide window and what it holds).
    virtual void ShowPanelAtOnce();
    // The local player's found-items container holds a pending entry.
    virtual bool HasPendingFoundItem() { return false; }
    // Both scroll-button-held flags of the item description cleared.
    virtual void StopDescriptionScroll() {}
    // One step of the item description's scrolling.
    virtual void ScrollDescription() {}
};

class CMainPanelModuleBase : public CUIModule {
public:
    virtual CSlideWindow* GetSlideWindow() { return nullptr; }
    // Shows the page shown last; the argument tells whether the panel rests in its first position.
    virtual void ShowLastPage(bool) {}
    // The party page shows its root window.
    virtual bool IsPartyPageShown() { return false; }
    // The page of that number is shown; the number of the page shown.
    virtual void ShowPage(int) {}
    virtual int GetPage() { return 0; }
    // The panel's own page windows are made invisible at once.
    virtual void HidePagesAtOnce() {}
    // The module of the page shown is updated (missions, else equipment).
    virtual void UpdatePageShown() {}
};

// The attack-skills panel.
class CDingsModuleBase : public CUIModule {
public:
    // The i-th list button (0 to 2), or null.
    virtual CinWnd* GetListButton(int) { return nullptr; }
    // The panel shows the skill of that item index.
    virtual void Refresh(int) {}
    // The lists start as at a first entry: what was open when the game screens went off, and the skill
    // chosen in it, are forgotten.
    virtual void ForgetLists() {}
};

// The game control options page (the key bindings).
class CGameControlOptionsModuleBase : public CUIModule {
public:
    // The key the page waits for while it captures one.
    virtual void OnKey(int) {}
};

// A message box (window type 19): a text with one or two buttons.
class CMessageBoxBase : public CinWnd {
public:
    CMessageBoxBase(const char* name, float x, float y, float width, float height, CinWnd* parent,
                    CUIModule* owner)
        : CinWnd(name, x, y, width, height, parent, owner) {
        m_iType = kWndMessageBox;
    }
    // The text and the button mode (2: one button).
    virtual void SetTextAndButtons(const char*, int) {}
    virtual int GetButtonMode() const { return 0; }
    virtual void SetFirstButtonCaption(const char*) {}
};

// The character choice of the creation container.
class CChooseCharacterModuleBase : public CUIModule {
public:
    // The box shown while the character list is awaited, or null.
    virtual CMessageBoxBase* GetWaitBox() { return nullptr; }
    // What the wait box is for (2: the character list; -1 nothing).
    virtual int GetBoxPurpose() { return -1; }
    virtual void SetBoxPurpose(int) {}
    // Resume mode (Play resumes the game) and leave mode (New leaves the world), with the buttons' captions.
    virtual void SetResumeMode(bool, const char*) {}
    virtual void SetLeaveMode(bool, const char*) {}
    virtual CinWnd* GetDeleteButton() { return nullptr; }
};

// The character creation container and its seven screens.
class CCustomizeModuleBase : public CUIModule {
public:
    static constexpr int kScreens = 7;
    // Stores the number of the screen to show; Show then shows it.
    virtual void SetScreen(int) {}
    // Only the number of the current screen changes.
    virtual void SetCurrentScreen(int) {}
    virtual CUIModule* GetScreenModule(int) { return nullptr; }
    // The third screen's notice with the time it appeared, or null.
    virtual CinWnd* GetTimedNotice(DWORD*) { return nullptr; }
    virtual CChooseCharacterModuleBase* GetChooseCharacterModule() { return nullptr; }
};

class CShopModuleBase : public CUIModule {
public:
    // Leaves the shop (its leave action is requested).
    virtual void Quit() {}
    // The prices of the thing chosen in the inventory's backpack (0 when none is chosen).
    virtual void SetSellPrice(int) {}
    virtual void SetRepairPrice(int) {}
};
class CSkillsListsModuleBase : public CUIModule {
public:
    // The i-th list (0 or 1), or null.
    virtual CListView* GetList(int) { return nullptr; }
    // The item index each list selects again (-1 none).
    virtual int GetRememberedEntry(int) { return -1; }
    virtual void SetRememberedEntry(int, int) {}
};
class COptionsModuleBase : public CUIModule {
public:
    virtual CGameControlOptionsModuleBase* GetGameControlModule() { return nullptr; }
    virtual CCustomizeModuleBase* GetCustomizeModule() { return nullptr; }
    virtual void AddNews(const char*) {}
    // The text goes to the game-news box.
    virtual void ShowMessage(const char*) {}
    virtual void SetMode(int) {}
    // Which of the two news boxes show.
    virtual void ShowNewsBoxes(bool, bool) {}
    // The menu panel, which slides between the tabs.
    virtual CSlideWindow* GetMenuPanel() { return nullptr; }
    // The tab buttons (0 to 2), the log-in and disconnect buttons and the first tab's third button.
    virtual CButton* GetTabButton(int) { return nullptr; }
    virtual CButton* GetLoginButton() { return nullptr; }
    virtual CButton* GetDisconnectButton() { return nullptr; }
    virtual CinWnd* GetFirstTabThirdButton() { return nullptr; }
    virtual CinWnd* GetCreationBackdrop() { return nullptr; }
    // The tab a pending switch selects, and the tab selections.
    virtual int GetRememberedTab() { return 0; }
    virtual void SelectFirstTab() {}
    virtual void SelectSecondTab() {}
    virtual void SelectThirdTab() {}
    virtual void SetCurrentTab(int) {}
    virtual void ShowFirstTabButtons(bool) {}
    virtual void ShowSecondTabButtons(bool) {}
    virtual void ShowThirdTabButtons(bool) {}
    virtual void HideMessageBoxes() {}
    // The i-th (0 to 3) of the windows hidden on Escape, or null.
    virtual CinWnd* GetEscapeHiddenWindow(int) { return nullptr; }
};
class CChatModuleBase : public CUIModule {
public:
    virtual CEditBox* GetEditBox() { return nullptr; }
};
class CLoginModuleBase : public CUIModule {
public:
    // The edit box is the log-in window's log-in or password field.
    virtual bool IsLogInOrPasswordField(const CinWnd*) { return false; }
    // The log-in window's OK button, or null.
    virtual CinWnd* GetOkButton() { return nullptr; }
};
class CEquipmentModuleBase : public CUIModule {
public:
    virtual CinWnd* GetPortraitWindow() { return nullptr; }
};
class CTradeModuleBase : public CUIModule {
public:
    virtual void Quit() {}
};
class CTavernModuleBase : public CUIModule {
public:
    virtual void Quit() {}
};

// The compass, world map, tactic map and status line: not a module, updated once per frame by the UI
// pass through g_pWorldMapHud.
class CWorldMapHudBase {
public:
    virtual ~CWorldMapHudBase() = default;
    virtual void Update();
    // The world map and compass windows take their visibility again.
    virtual void RefreshMapWindows() {}
};

// Null until the screens create the map display.
extern CWorldMapHudBase* g_pWorldMapHud;
