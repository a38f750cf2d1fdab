#pragma once
// What the chat says when the tavern answers (87 to 92): the tavern entered or left, a room rented or
// upgraded and its price, a thing taken out of the room or stored in it. The answers carry no reason of
// their own: a refusal says why where the client can tell it (the room's price against the purse it
// knows, no room rented, the room's list of that kind of thing full), else that the tavern would not do
// it. A retried entry or leave (result 5) says nothing: the step goes again.

#include <cstdint>
#include <string>

class Model;
struct TavernOffer;

enum class TavernDeal { Leave, Rent, Enter, Upgrade, Take, Store };

// Style of the chat lines: as the shop's deals, a deal made like the other earnings, a refusal like the
// other refusals.
constexpr int kTavernDealMadeStyle = 2;
constexpr int kTavernDealRefusedStyle = 0;
// A room whose price the client does not know (no offer named it).
constexpr int32_t kUnknownRoomPrice = -1;

// What the client knows of a deal when its answer comes.
struct TavernDealFacts {
    const char* tavern = nullptr; // the tavern's name from its offer; null: not known
    const char* thing = nullptr;  // the thing taken or stored; null: not known
    int32_t price = kUnknownRoomPrice;
    int32_t purse = 0;
    bool noRoom = false;   // the player rents no room here
    bool roomFull = false; // the room's list for the thing holds all it can
};

std::string tavernAnswerText(TavernDeal deal, bool made, const TavernDealFacts& facts);

// The line of answer `type` (87 to 92) with its result (-1: the answer was cut short, no line), told in
// the chat. The facts come from the own player after the answer was applied (the thing of a take or a
// store is the parameter of the request answered) and from the tavern's last offer.
void tellTavernAnswer(int type, int result, Model& player, const TavernOffer& offer);
