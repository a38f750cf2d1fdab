#pragma once
// The screen modules as the toolkit sees them: for each module kind that the toolkit reaches, a base
// class holding only the operations the toolkit calls, each with a harmless default. The screens'
// modules derive from these; the UI manager's accessors return them. Operations join a base as the
// toolkit parts that call them are built.

#include "ui/UIModule.h"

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
};

class CInventoryModuleBase : public CUIModule {
public:
    virtual CSlideWindow* GetSlideWindow() { return nullptr; }
    // The local player's found-items container holds a pending entry.
    virtual bool HasPendingFoundItem() { return false; }
    // Both scroll-button-held flags of the item description cleared.
    virtual void StopDescriptionScroll() {}
};

class CMainPanelModuleBase : public CUIModule {
public:
    virtual CSlideWindow* GetSlideWindow() { return nullptr; }
    // Shows the page shown last; the argument tells whether the panel rests in its first position.
    virtual void ShowLastPage(bool) {}
    // The party page shows its root window.
    virtual bool IsPartyPageShown() { return false; }
};

// The attack-skills panel.
class CDingsModuleBase : public CUIModule {
public:
    // The i-th list button (0 to 2), or null.
    virtual CinWnd* GetListButton(int) { return nullptr; }
};

// The game control options page (the key bindings).
class CGameControlOptionsModuleBase : public CUIModule {
public:
    // The key the page waits for while it captures one.
    virtual void OnKey(int) {}
};

class CShopModuleBase : public CUIModule {};
class CSkillsListsModuleBase : public CUIModule {};
class COptionsModuleBase : public CUIModule {
public:
    virtual CGameControlOptionsModuleBase* GetGameControlModule() { return nullptr; }
};
class CChatModuleBase : public CUIModule {};
class CLoginModuleBase : public CUIModule {
public:
    // The edit box is the log-in window's log-in or password field.
    virtual bool IsLogInOrPasswordField(const CinWnd*) { return false; }
    // The log-in window's OK button, or null.
    virtual CinWnd* GetOkButton() { return nullptr; }
};
class CEquipmentModuleBase : public CUIModule {};
class CTradeModuleBase : public CUIModule {};
class CTavernModuleBase : public CUIModule {};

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
