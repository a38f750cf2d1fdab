/*
 * Turns the outcome of a shop deal or visit into one English chat line. The text functions choose
 * a format from the deal and its outcome and pass it to one bounded formatter; tellShopVisit also
 * sends its line to the chat, while the line of a deal is returned to the caller.
 */
#include "net/ShopAnswerTexts.h"

#include "net/ChatOutput.h"

#include <cstdio>

namespace {

constexpr const char* kUnknownThing = "that";
// The shop's name where the client knows none, inside a line and at its start.
constexpr const char* kUnknownShop = "the shop";
constexpr const char* kUnknownShopFirst = "The shop";

// Formats may use fewer values than are passed, since printf ignores surplus arguments; the order
// name, price, purse is fixed. A line over 159 characters is cut.
std::string formatted(const char* format, const char* name, int32_t price, int32_t purse = 0) {
    char line[160];
    std::snprintf(line, sizeof(line), format, name, static_cast<int>(price), static_cast<int>(purse));
    return line;
}

} // namespace

std::string shopAnswerText(ShopDeal deal, bool made, const char* name, int32_t price, int32_t purse) {
    const char* thing = name != nullptr && name[0] != 0 ? name : kUnknownThing;
    // With a null name a refusal never blames the purse. For a named thing at price 120 and purse
    // 100 it does; at price 100 and purse 100 it does not.
    const bool shortOfMoney = name != nullptr && price > purse;
    switch (deal) {
    case ShopDeal::Buy:
        if (made) {
            return formatted("You bought %s for %d credits.\n", thing, price);
        }
        return shortOfMoney ? formatted("You cannot afford %s: it costs %d credits and you have %d.\n", thing,
                                        price, purse)
                            : formatted("The shop would not sell you %s.\n", thing, price);
    case ShopDeal::Sell:
        // A sale takes no money from the player, so its refusal has no purse case.
        return made ? formatted("You sold %s for %d credits.\n", thing, price)
                    : formatted("The shop would not buy %s.\n", thing, price);
    case ShopDeal::Repair:
        if (made) {
            return formatted("Your %s was repaired for %d credits.\n", thing, price);
        }
        return shortOfMoney ? formatted("You cannot afford the repair of %s: it costs %d credits and you "
                                        "have %d.\n",
                                        thing, price, purse)
                            : formatted("The shop would not repair %s.\n", thing, price);
    }
    return {};
}

std::string shopVisitText(ShopVisit visit, bool made, const char* shop) {
    const bool named = shop != nullptr && shop[0] != 0;
    // A name stands inside the line when the visit was made and opens the line when it was
    // refused.
    const char* name = named ? shop : made ? kUnknownShop : kUnknownShopFirst;
    const char* format = nullptr;
    if (visit == ShopVisit::Enter) {
        format = made ? "You entered %s.\n" : "%s would not let you in.\n";
    } else {
        format = made ? "You left %s.\n" : "%s would not let you leave.\n";
    }
    // The 0 fills the price, which neither visit format prints.
    return formatted(format, name, 0);
}

void tellShopVisit(ShopVisit visit, bool made, const char* shop) {
    netChatAddText(shopVisitText(visit, made, shop).c_str(),
                   made ? kShopDealMadeStyle : kShopDealRefusedStyle, 0);
}
