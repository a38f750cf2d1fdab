// The item, shop, tavern and party answers of the player logic: the answers to the own player's request
// (handled only while it is pending, each clearing it; the dispatch passes only the answers to the
// request that waits), the things for the own holder (packet 70) and the shop's contents (packet 80).
// Prices are worked out in 64 bits and kept within the purse's range.

#include "engine/InputStep.h"
#include "engine/Log.h"
#include "logic/ActionInstance.h"
#include "logic/ItemHolder.h"
#include "logic/PlayerClient.h"
#include "logic/RecordReader.h"
#include "logic/StepProtocol.h"
#include "logic/Structure.h"
#include "logic/TavernActions.h"
#include "logic/Thing.h"
#include "logic/ThingLimit.h"
#include "logic/ThingPreset.h"
#include "logic/ThingPresetCache.h"
#include "logic/Truncate.h"
#include "net/ChatOutput.h"
#include "net/NetScreens.h"
#include "net/PartyActions.h"
#include "net/PartyMessages.h"
#include "net/PlayerLogic.h"
#include "net/ShopAnswerTexts.h"
#include "net/TavernAnswerTexts.h"

#include <algorithm>

namespace {

constexpr int32_t kFameLimit = -100;
// The buy factors are single-precision numbers (1.10000002 and 1.39999998) taken to double: the price the
// shop page shows is the price paid.
constexpr float kBuyFactor = 1.1f;
constexpr float kInfamousBuyFactor = 1.4f;
constexpr double kInfamousSaleFactor = 0.7;
constexpr int32_t kLeaveShopStep = 640;
constexpr int kBackpackRecord = 10;
constexpr int kShopRecord = 12;
constexpr int kShopCategories = 4;
constexpr int kHolderThingsType = 70;
constexpr int kShopContentsType = 80;
// Refusals of the own holder's request that still keep it pending.
constexpr int32_t kHolderRefusalsKept = 4;

// Tavern page modes.
constexpr int kOfferAfterThingMoved = 1;
constexpr int kOfferAfterReserve = 2;
constexpr int kOfferAfterUpgrade = 3;

// The fields of an item answer: the thing id at T+5, the result at T+9 and, for a bought thing, its
// condition at T+10 and preset at T+14.
struct ItemAnswer {
    int32_t id = 0;
    uint8_t result = 0;
    float condition = 1.0f;
    uint16_t preset = 0;
};

bool readItemAnswer(RecordReader& reader, bool bought, ItemAnswer& out) {
    out.id = reader.I32();
    out.result = reader.U8();
    if (bought) {
        out.condition = reader.F32();
        out.preset = reader.U16();
    }
    return !reader.Failed();
}

void setTavernOffer(int mode) {
    const NetScreenCalls& screens = netScreenCalls();
    if (screens.tavernSetOffer != nullptr) {
        screens.tavernSetOffer(nullptr, mode);
    }
}

// The purse after adding an amount, kept within the int32 range.
int32_t addToPurse(int32_t purse, int64_t amount) {
    const int64_t sum = static_cast<int64_t>(purse) + amount;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

const char* thingName(const Thing* thing) {
    return thing != nullptr && thing->m_pPreset != nullptr ? thing->m_pPreset->m_szName : nullptr;
}

void tellShopDeal(ShopDeal deal, bool made, const Thing* thing, int32_t price, int32_t purse) {
    netChatAddText(shopAnswerText(deal, made, thingName(thing), price, purse).c_str(),
                   made ? kShopDealMadeStyle : kShopDealRefusedStyle, 0);
}

Thing* shopThing(ItemListStructure* shop, int32_t id) {
    for (int list = 0; shop != nullptr && list < ItemListStructure::kLists; ++list) {
        if (ThingMap* things = shop->List(list)) {
            if (Thing* thing = findThing(*things, id)) {
                return thing;
            }
        }
    }
    return nullptr;
}

// A refused purchase, sale or repair: the thing, and what it would have cost against the purse.
void tellShopRefusal(int type, PlayerClient& player, ItemListStructure* shop, int32_t id) {
    const int32_t purse = player.m_aiCash[0];
    if (type == 66) {
        Thing* wanted = shopThing(shop, id);
        const int32_t price = wanted != nullptr ? shopBuyPrice(wanted->m_iValue, player.m_iFame) : 0;
        tellShopDeal(ShopDeal::Buy, false, wanted, price, purse);
        return;
    }
    Thing* carried = findThing(player.m_Backpack, id);
    if (type == 67) {
        tellShopDeal(ShopDeal::Sell, false, carried, 0, purse);
        return;
    }
    int32_t cost = 0;
    if (carried != nullptr && carried->m_pPreset != nullptr) {
        cost = truncateToInt32(static_cast<double>(carried->m_pPreset->m_fPrice)) - carried->m_iValue;
    }
    tellShopDeal(ShopDeal::Repair, false, carried, cost, purse);
}

} // namespace

int32_t shopBuyPrice(int32_t value, int32_t fame) {
    return truncateToInt32(value * static_cast<double>(fame < kFameLimit ? kInfamousBuyFactor : kBuyFactor));
}

int32_t shopSalePrice(int32_t value, int32_t fame) {
    return fame < kFameLimit ? truncateToInt32(value * kInfamousSaleFactor) : value;
}

bool PlayerLogic::HandleItemPacket(int type, RecordReader& reader) {
    PlayerClient& player = *m_pPlayer;
    if (!player.m_bRequestPending) {
        logDebug("Answer %d without a pending request: ignored\n", type);
        return true;
    }
    RecordReader body(reader.Cursor(), reader.Remaining());
    body.Skip(kBodyOffset);
    bool handled = false;
    switch (type) {
    case 64:
    case 65:
        handled = OnWearAnswer(type, body);
        break;
    case 66:
    case 67:
    case 68:
        handled = OnShopAnswer(type, body);
        break;
    case 69:
    case 71:
        handled = OnHolderAnswer(type, body);
        break;
    case 88:
    case 90:
    case 91:
    case 92:
        handled = OnTavernItemAnswer(type, body);
        break;
    default:
        handled = OnPartyChangeAnswer(type, body);
        break;
    }
    reader = body;
    if (!handled) {
        return false;
    }
    player.m_bRequestPending = 0;
    return true;
}

bool PlayerLogic::OnWearAnswer(int type, RecordReader& body) {
    ItemAnswer answer;
    if (!readItemAnswer(body, false, answer)) {
        return false;
    }
    PlayerClient& player = *m_pPlayer;
    if (answer.result == 0 && type == 64) {
        if (Thing* thing = findThing(player.m_Worn, answer.id)) {
            thing->Remove(player);
            player.m_pThingBeingEquipped = nullptr;
        }
    } else if (answer.result == 0) {
        if (Thing* thing = findThing(player.m_Backpack, answer.id)) {
            PlaceNewThing(*thing);
        }
    }
    const NetScreenCalls& screens = netScreenCalls();
    callScreen(screens.inventoryRefresh);
    callScreen(screens.equipmentRefresh);
    return true;
}

// Packet 65: the carried thing the server let the player put on. A thing that cannot be put on stays
// with the player until it goes (a screen may still show it).
void PlayerLogic::PlaceNewThing(Thing& thing) {
    PlayerClient& player = *m_pPlayer;
    player.m_pThingBeingEquipped = &thing;
    eraseThing(player.m_Backpack, &thing);
    if (thing.CheckRequirements(player) != 0 || thing.Place(player) != 0) {
        logDebug("Baza sie rozjechala");
        player.m_pThingBeingEquipped = nullptr;
        player.ReleaseThing(&thing);
    }
    player.UpdateLoad();
}

Thing* PlayerLogic::MakeThing(int record, int32_t id, int32_t preset, float condition) {
    ListedPresets presets(m_pThingPresetCache, record);
    Thing* thing = MakeThing(presets, id, preset, condition);
    presets.LogRefusals();
    return thing;
}

Thing* PlayerLogic::MakeThing(ListedPresets& presets, int32_t id, int32_t preset, float condition) {
    ThingPreset* found = presets.Find(id, preset);
    if (found == nullptr) {
        return nullptr;
    }
    auto* thing = new Thing(*found, id);
    thing->m_fCondition = condition;
    thing->UpdateValue();
    return thing;
}

bool PlayerLogic::OnShopAnswer(int type, RecordReader& body) {
    ItemAnswer answer;
    if (!readItemAnswer(body, type == 66, answer)) {
        return false;
    }
    PlayerClient& player = *m_pPlayer;
    int32_t& purse = player.m_aiCash[0];
    Thing* carried = findThing(player.m_Backpack, answer.id);
    if (answer.result != 1) {
        tellShopRefusal(type, player, m_pShop, answer.id);
        return true;
    }
    if (answer.id == 0 || (type == 66) == (carried != nullptr)) {
        return true;
    }
    if (type == 66) {
        Thing* bought = MakeThing(type, answer.id, answer.preset, answer.condition);
        if (bought == nullptr) {
            return true;
        }
        player.m_Backpack.Insert(bought);
        const int32_t price = shopBuyPrice(bought->m_iValue, player.m_iFame);
        purse = addToPurse(purse, -static_cast<int64_t>(price));
        tellShopDeal(ShopDeal::Buy, true, bought, price, purse);
        FinishShopStep();
    } else if (type == 67) {
        carried->UpdateValue();
        const int32_t price = shopSalePrice(carried->m_iValue, player.m_iFame);
        purse = addToPurse(purse, price);
        tellShopDeal(ShopDeal::Sell, true, carried, price, purse);
        eraseThing(player.m_Backpack, carried);
        if (m_pShop == nullptr || !m_pShop->AddItem(carried)) {
            player.ReleaseThing(carried);
        }
        FinishShopStep();
    } else {
        // The value before is worked out afresh: a reader may have changed the condition alone.
        const int32_t before = carried->UpdateValue();
        carried->m_fCondition = 1.0f;
        carried->UpdateValue();
        const int64_t cost = static_cast<int64_t>(carried->m_iValue) - before;
        purse = addToPurse(purse, -cost);
        tellShopDeal(ShopDeal::Repair, true, carried,
                     static_cast<int32_t>(std::clamp<int64_t>(cost, INT32_MIN, INT32_MAX)), purse);
        player.UpdateLoad();
        callScreen(netScreenCalls().equipmentRefresh);
    }
    return true;
}

// After a purchase or a sale: the shop shows its lists again, a shop page the screens asked for in
// the meantime is asked for now, and the inventory shows the change.
void PlayerLogic::FinishShopStep() {
    const NetScreenCalls& screens = netScreenCalls();
    if (screens.shopRefresh != nullptr) {
        screens.shopRefresh(true, nullptr);
    }
    if (g_iPendingAction == kShopContentsStep) {
        SendValue(kShopContentsStep, g_aPendingActionParams[0]);
    }
    g_iPendingAction = 0;
    g_aPendingActionParams[0] = 0;
    m_pPlayer->UpdateLoad();
    callScreen(screens.inventoryRefresh);
}

bool PlayerLogic::OnHolderAnswer(int type, RecordReader& body) {
    body.Skip(4);
    const uint8_t result = body.U8();
    if (body.Failed()) {
        return false;
    }
    if (type == 69) {
        tellShopVisit(ShopVisit::Leave, result == 1, m_ShopName.c_str());
    }
    if (result != 1) {
        return true;
    }
    PlayerClient& player = *m_pPlayer;
    if (type == 69) {
        ActionInstance* instance = player.m_Steps.Find(kLeaveShopStep);
        if (instance != nullptr && instance->m_iStepId == kLeaveShopStep) {
            int32_t params[3] = {1, 0, 0};
            instance->Execute(worldTime(player), params);
        }
        return true;
    }
    if (player.m_pHolder != nullptr) {
        player.m_pHolder->Clear();
    }
    callScreen(netScreenCalls().inventoryRefresh);
    return true;
}

bool PlayerLogic::OnTavernItemAnswer(int type, RecordReader& body) {
    PlayerClient& player = *m_pPlayer;
    int result = -1;
    switch (type) {
    case 88:
        result = OnTavernReserveResult(player, body);
        break;
    case 90:
        result = OnTavernUpgradeResult(player, body);
        break;
    case 91:
        result = OnTavernGetResult(player, body);
        break;
    default:
        result = OnTavernPutResult(player, body);
        break;
    }
    if (result < 0) {
        return false;
    }
    tellTavernAnswer(type, result, player, m_TavernOffer);
    if (result != 0) {
        return true;
    }
    if (type == 88 || type == 90) {
        setTavernOffer(type == 88 ? kOfferAfterReserve : kOfferAfterUpgrade);
        callScreen(netScreenCalls().inventoryRefresh);
    } else {
        setTavernOffer(kOfferAfterThingMoved);
    }
    return true;
}

// 124: result 0, the own player left the party; 127: the own player removed a member.
bool PlayerLogic::OnPartyChangeAnswer(int type, RecordReader& body) {
    if (type == 124) {
        const uint8_t result = body.U8();
        if (body.Failed()) {
            return false;
        }
        if (result == 0) {
            partyLeft(*m_pPlayer);
        }
        return true;
    }
    const int32_t value = body.I32();
    if (body.Failed()) {
        return false;
    }
    PartyRemovedMessage(*m_pPlayer, value);
    return true;
}

// Packet 70, in any state. Result 1 puts the things into the own holder (a thing the player already
// has is dropped) up to the most a pile holds; any other result is a refusal, of which the first four
// keep the request. Things refused for their preset or beyond the limit make one line each.
void PlayerLogic::ReadBackpackThings(RecordReader& reader) {
    RecordReader body(reader.Cursor(), reader.Remaining());
    body.Skip(kBodyOffset + 4);
    const uint8_t result = body.U8();
    if (body.Failed()) {
        reader = body;
        return;
    }
    PlayerClient& player = *m_pPlayer;
    if (result != 1) {
        if (++player.m_iHolderRefusals > kHolderRefusalsKept) {
            player.m_bRequestPending = 0;
        }
        reader = body;
        return;
    }
    const int32_t count = body.I32();
    ListedPresets presets(m_pThingPresetCache, kHolderThingsType);
    ThingLimit found("Record 70", ThingLimit::kMostFound);
    for (int32_t i = 0; i < count; ++i) {
        if (!body.Has(kBackpackRecord)) {
            body.Fail(); // the records before are kept
            break;
        }
        const uint16_t preset = body.U16();
        const int32_t id = body.I32();
        const float condition = body.F32();
        // Id 0 is no thing (the maps' sentinels carry it).
        if (player.m_pHolder == nullptr || id == 0 || findThing(player.m_pHolder->m_Things, id) != nullptr ||
            findThing(player.m_Backpack, id) != nullptr || findThing(player.m_Worn, id) != nullptr ||
            !found.Takes(player.m_pHolder->m_Things.Count())) {
            continue;
        }
        if (Thing* thing = MakeThing(presets, id, preset, condition)) {
            player.m_pHolder->m_Things.Insert(thing);
        }
    }
    presets.LogRefusals();
    found.LogRefusals();
    reader = body;
    player.m_bRequestPending = 0;
    callScreen(netScreenCalls().inventoryShow);
}

// Packet 80: one of the shop's four lists emptied and filled again; the records of a category beyond
// them are read and dropped.
void PlayerLogic::ReadShopContents(RecordReader& reader) {
    RecordReader body(reader.Cursor(), reader.Remaining());
    body.Skip(kBodyOffset);
    const uint16_t category = body.U16();
    const uint16_t count = body.U16();
    if (body.Failed()) {
        reader = body;
        return;
    }
    ThingMap* list = m_pShop != nullptr && category < kShopCategories ? m_pShop->List(category) : nullptr;
    if (list != nullptr) {
        m_pShop->ClearCategory(category);
    }
    ListedPresets presets(m_pThingPresetCache, kShopContentsType);
    for (uint16_t i = 0; i < count; ++i) {
        if (!body.Has(kShopRecord)) {
            body.Fail(); // the records before are kept
            break;
        }
        const uint16_t preset = body.U16();
        const int32_t id = body.I32();
        const float condition = body.F32();
        body.U16(); // a value the shop keeps for the server; the client does not use it
        if (list == nullptr || id == 0) {
            continue;
        }
        if (Thing* thing = MakeThing(presets, id, preset, condition)) {
            list->Insert(thing);
        }
    }
    presets.LogRefusals();
    reader = body;
    const NetScreenCalls& screens = netScreenCalls();
    if (screens.shopRefresh != nullptr) {
        screens.shopRefresh(false, nullptr);
    }
}
