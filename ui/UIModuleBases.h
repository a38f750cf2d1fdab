#pragma once
// The screen modules as the toolkit sees them: for each module kind that the toolkit reaches, a base
// class holding only the operations the toolkit calls, each with a harmless default. The screens'
// modules derive from these; the UI manager's accessors return them. Operations join a base as the
// toolkit parts that call them are built.

#include "ui/UIModule.h"

class CComputerModuleBase : public CUIModule {
public:
    // Shows the text as the tooltip of the window under the pointer.
    virtual void SetTooltip(const char* text, CinWnd* window);
};

class CShopModuleBase : public CUIModule {};
class CDingsModuleBase : public CUIModule {};
class CInventoryModuleBase : public CUIModule {};
class CSkillsListsModuleBase : public CUIModule {};
class CMainPanelModuleBase : public CUIModule {};
class COptionsModuleBase : public CUIModule {};
class CChatModuleBase : public CUIModule {};
class CLoginModuleBase : public CUIModule {};
class CEquipmentModuleBase : public CUIModule {};
class CTradeModuleBase : public CUIModule {};
class CTavernModuleBase : public CUIModule {};

// The compass, world map, tactic map and status line: not a module, updated once per frame by the UI
// pass through g_pWorldMapHud.
class CWorldMapHudBase {
public:
    virtual ~CWorldMapHudBase() = default;
    virtual void Update();
};

// Null until the screens create the map display.
extern CWorldMapHudBase* g_pWorldMapHud;
