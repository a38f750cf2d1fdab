#pragma once
// What the chat says when the shop answers a purchase, a sale or a repair: the thing and its price when
// the deal was made; when it was refused, that the purse falls short of the price (the client knows both
// numbers: the answer itself carries no reason), or else that the shop would not do it. And, as for the
// tavern, the shop entered or left, or the entry or the leave refused.

#include <cstdint>
#include <string>

enum class ShopDeal { Buy, Sell, Repair };

// Style of the chat lines: a deal made like the other earnings, a refusal like the other refusals.
constexpr int kShopDealMadeStyle = 2;
constexpr int kShopDealRefusedStyle = 0;

// The line for the deal; `name` may be null (a thing the client does not know). `price` is what the deal
// costs or brings, `purse` the credits in hand when it was asked.
std::string shopAnswerText(ShopDeal deal, bool made, const char* name, int32_t price, int32_t purse);

enum class ShopVisit { Enter, Leave };

// The line for an entry or a leave answered; `shop` is the shop's name, null or empty where the client
// cannot name it (a refused entry names none).
std::string shopVisitText(ShopVisit visit, bool made, const char* shop);
// That line told in the chat: an entry or a leave made in the style of the deals made, a refusal in that
// of the refusals.
void tellShopVisit(ShopVisit visit, bool made, const char* shop);
