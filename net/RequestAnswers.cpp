#include "net/RequestAnswers.h"

#include "logic/HolderActions.h"
#include "logic/ItemHandlers.h"
#include "logic/StructureActions.h"
#include "logic/TradeActions.h"
#include "net/PartyActions.h"
#include "net/PlayerLogic.h"

namespace {

// The step id of a request a handler leaves for an action: step 0 of that action.
constexpr int32_t requestStep(int action) {
    return action << 4;
}

// The requests the tavern's handlers leave (the server's half of each tavern step).
constexpr int kTavernInsertRequest = 481;
constexpr int kTavernClearRequest = 483;
constexpr int kTavernReserveRequest = 485;
constexpr int kTavernUpgradeRequest = 487;
constexpr int kTavernGetRequest = 489;
constexpr int kTavernPutRequest = 491;
// The request of entering a structure.
constexpr int kEnterStructureRequest = 466;

constexpr int32_t kWearSteps[2] = {requestStep(kEquipRequest), requestStep(kUnequipRequest)};

// The server names putting on and taking off by the same pair of answers: each is taken for either
// request. The answers about a thing (64 to 68) name it as their request did.
constexpr RequestAnswer kAnswers[] = {
    {64, {kWearSteps[0], kWearSteps[1]}, RequestAnswer::Unasked::Never, true},
    {65, {kWearSteps[0], kWearSteps[1]}, RequestAnswer::Unasked::Never, true},
    {66, {kBuyItemStep}, RequestAnswer::Unasked::Never, true},
    {67, {kSellItemStep}, RequestAnswer::Unasked::Never, true},
    {68, {kRepairStep}, RequestAnswer::Unasked::Never, true},
    {69, {requestStep(kStructureRequest)}},
    // The own holder's things come whenever the server has some for it; they answer the pick-up.
    {70, {requestStep(kHolderContentsMessageEntry)}, RequestAnswer::Unasked::Always},
    {71, {requestStep(kHolderOwnerMessageEntry)}},
    {73, {requestStep(kEnterStructureRequest)}},
    // Before the world the tavern's clearing comes with the start-up data; in the world it answers the
    // leaving.
    {87, {requestStep(kTavernClearRequest)}, RequestAnswer::Unasked::BeforeTheWorld},
    {88, {requestStep(kTavernReserveRequest)}},
    {89, {requestStep(kTavernInsertRequest)}},
    {90, {requestStep(kTavernUpgradeRequest)}},
    {91, {requestStep(kTavernGetRequest)}},
    {92, {requestStep(kTavernPutRequest)}},
    // The trade's opening goes out as an executed step: no request waits for its confirmation.
    {101, {}, RequestAnswer::Unasked::Always},
    {102, {requestStep(kTransactionAnswerEntry + 1)}},
    {103, {requestStep(kSendTradeOfferEntry + 1)}},
    {105, {requestStep(kTransactionAcceptEntry + 1)}},
    {106, {requestStep(kQuitTradeEntry + 1)}},
    // The entry's confirmation ends the entry flag whenever it comes.
    {110, {PlayerLogic::kEntryStep}, RequestAnswer::Unasked::Always},
    // The chat delivery's answer, to the delivery request of a tell or party line.
    {112, {PlayerLogic::kChatDeliveryStep}},
    {124, {kPartyLeaveStep}},
    // The invitation goes out as an executed step, like the trade's opening.
    {125, {}, RequestAnswer::Unasked::Always},
    {126, {kPartyAnswerStep}},
    {127, {kPartyRemoveStep}},
};

} // namespace

const RequestAnswer* requestAnswerOf(int type) {
    for (const RequestAnswer& answer : kAnswers) {
        if (answer.type == type) {
            return &answer;
        }
    }
    return nullptr;
}
