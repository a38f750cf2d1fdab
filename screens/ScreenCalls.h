#pragma once
// The screens' entries of the tables through which the lower layers call them: the player logic's
// screen calls (net/NetScreens.h) and the game model's services (logic/LogicServices.h). Each entry
// finds its module through the UI manager and does nothing without it. client/ adds them where it
// fills each table.
//
// Connected: showTarget, openShop, showTavernLeaveButton, showTradeRequest, showTradeProposal and
// showPartyInvitation (the computer screen); shopRefresh (the shop page); tavernSetOffer (the tavern
// page); showEffectValue (the computer screen's effect-value window); enableMapFeature (the map display,
// g_WorldMapHud); equipmentRefresh and the equipment page's part of refreshItemScreens (the equipment page);
// partyRefresh (the main panel's party page); setCharacterSlot (the character choice, slots 0 to 2); the
// log-in scene's creationScreen, screenShown and takeModelChanged (the creation container and its screens);
// inventoryRefresh, inventoryShow and the inventory's part of refreshItemScreens (the inventory);
// tradeUpdate and tradeClose (the trade page).

struct LoginSceneHooks;
struct LogicServices;
struct NetScreenCalls;

void addScreenNetCalls(NetScreenCalls& calls);
void addScreenLogicServices(LogicServices& services);
void addScreenLoginSceneHooks(LoginSceneHooks& hooks);
