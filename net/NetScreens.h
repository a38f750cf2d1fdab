#pragma once
// The screen operations the player logic and its packet dispatch call. The screens lie above the
// network, so client/ connects each entry when its screen exists; an entry not connected is skipped.
// Texts from the server reach the screens as data, never as a format.

#include <cstdint>

class Model;
class Structure;

struct NetScreenCalls {
    // The options module's message line and its news (log-in results, the server's wait texts).
    void (*showMessage)(const char* text) = nullptr;
    void (*addNews)(const char* text) = nullptr;
    // A refusal of the character choice, creation or deletion: the choice screen is back at the choice
    // and shows the text in its own message box.
    void (*showChoiceRefusal)(const char* text) = nullptr;
    // The computer panel: the structure the player stands in (or none), the shop's window opened or
    // closed, the tavern's leave button.
    void (*showTarget)(bool shown, Structure* structure) = nullptr;
    void (*openShop)(bool open) = nullptr;
    void (*showTavernLeaveButton)(bool shown) = nullptr;
    // The shop's contents shown again for its description; the tavern's offer in a mode.
    void (*shopRefresh)(bool shown, const void* description) = nullptr;
    void (*tavernSetOffer)(const void* offer, int mode) = nullptr;
    // The trade screen refreshed or closed; the inventory and equipment refreshed.
    void (*tradeUpdate)() = nullptr;
    void (*tradeClose)() = nullptr;
    void (*inventoryRefresh)() = nullptr;
    void (*equipmentRefresh)() = nullptr;
    // The inventory shown; the party page refreshed.
    void (*inventoryShow)() = nullptr;
    void (*partyRefresh)() = nullptr;
    // The computer panel's questions: another character asks to trade (its creature), proposes a
    // trade, or invites the player into its party (its creature).
    void (*showTradeRequest)(Model* partner) = nullptr;
    void (*showTradeProposal)() = nullptr;
    void (*showPartyInvitation)(Model* inviter) = nullptr;
    // The equipment page's portrait for the race of the local player.
    void (*setPortraitByRace)(int32_t race) = nullptr;
    // The creature under the mouse pointer, as the cursor picked it (null: none).
    Model* (*pickedCreature)() = nullptr;
};

// Calls the entry when it is connected.
void callScreen(void (*call)());

void setNetScreenCalls(const NetScreenCalls& calls);
const NetScreenCalls& netScreenCalls();
