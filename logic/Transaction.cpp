/*
 * Moves things and cash between the owner and the two sides of an open trade, and turns the offers
 * into message bytes and back. What the player offers leaves the backpack and the cash at once, so
 * it is held in one place at a time. The offer operations work only in state 1. Completing the
 * trade empties both sides and sets state 0, so the destructor, which otherwise returns the own
 * offer, then finds nothing to give back.
 */
#include "logic/Transaction.h"

#include "engine/LittleEndian.h"
#include "engine/Log.h"
#include "logic/Model.h"
#include "logic/RecordReader.h"
#include "logic/ThingPresetCache.h"
#include "logic/WorldLogic.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kTraceList = 4;
// Id, preset id and condition, 4 bytes each.
constexpr size_t kThingRecord = 12;
constexpr size_t kCashBytes = 12;
// The extended report's record of the partner's offer.
constexpr int kOfferRecord = 98;

// Gives null for a missing model or a model without a world; the constructor then sets no
// sentinels and LoadOfferInfo builds no things.
ThingPresetCache* presetCache(const Model* model) {
    return model != nullptr && model->m_pOwner != nullptr ? model->m_pOwner->m_pThingPresetCache : nullptr;
}

// Adds cash amounts without leaving the int32 range: the server's amounts are not trusted to fit.
void addCash(int32_t& held, int32_t amount) {
    // The sum is formed in 64 bits: 2147483000 + 1000 would overflow int32, but here it is clamped
    // to 2147483647.
    const int64_t sum = static_cast<int64_t>(held) + amount;
    held = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

} // namespace

// A count of 2 gives 1 + 24 + 12 = 37 bytes. The smallest offer, with no things, still takes 13,
// so 0 can only mean failure.
size_t incomingOfferSize(RecordReader& reader) {
    if (!reader.Has(1)) {
        reader.Fail();
        return 0;
    }
    // The count is not cut to 36 here, because LoadOfferInfo reads past the surplus records too
    // and needs their bytes present.
    const size_t size = 1 + kThingRecord * reader.Cursor()[0] + kCashBytes;
    if (!reader.Has(size)) {
        reader.Fail();
        return 0;
    }
    return size;
}

Transaction::Transaction(Model* owner, uint8_t state, uint8_t openedHere, int32_t partner)
    : m_pOwner(owner), m_uState(state), m_bOpenedHere(openedHere), m_iPartner(partner) {
    traceMessage(kTraceList, "Transaction::Transaction( modelID=%d )", partner);
    if (ThingPresetCache* cache = presetCache(owner)) {
        for (ThingMap* map : {&m_OwnOffer, &m_PartnerOffer}) {
            map->SetSentinel(new Thing(*cache->Get(kPilePresetId), 0));
        }
    }
    traceMessage(kTraceList, "Transaction::Transaction -> OK");
}

// The owner must still exist, since its backpack and cash take back the own offer. The partner's
// things belong to the trade and are deleted with it.
Transaction::~Transaction() {
    traceMessage(kTraceList, "Transaction::~Transaction modelID=%d", m_iPartner);
    std::vector<Thing*> own(m_OwnOffer.begin(), m_OwnOffer.end());
    m_OwnOffer.Clear();
    for (Thing* thing : own) {
        m_pOwner->m_Backpack.Insert(thing);
    }
    for (int i = 0; i < 3; ++i) {
        addCash(m_pOwner->m_aiCash[i], m_aiOwnCash[i]);
    }
    m_PartnerOffer.ClearAndDelete();
    traceMessage(kTraceList, "Transaction::~Transaction -> OK");
}

int Transaction::OfferThing(int32_t id) {
    traceMessage(kTraceList, "Transaction::OfferThing( thingID=%d ) modelID=%d", id, m_iPartner);
    if (m_uState != 1 || id == 0) {
        return kNotNow;
    }
    Thing* thing = findThing(m_pOwner->m_Backpack, id);
    if (thing == nullptr) {
        return kNoSuchThing;
    }
    // Refusing the 37th thing keeps the outgoing offer within kOfferInfoMax. The checks come
    // before the move, so a refusal leaves the backpack unchanged.
    if (m_OwnOffer.Count() >= kMaxThings) {
        return kOfferFull;
    }
    eraseThing(m_pOwner->m_Backpack, thing);
    m_OwnOffer.Insert(thing);
    traceMessage(kTraceList, "Transaction::OfferThing -> OK");
    return kOk;
}

int Transaction::WithdrawThing(int32_t id) {
    traceMessage(kTraceList, "Transaction::WithdrawThing( thingID=%d ) modelID=%d", id, m_iPartner);
    if (m_uState != 1 || id == 0) {
        return kNotNow;
    }
    Thing* thing = findThing(m_OwnOffer, id);
    if (thing == nullptr) {
        return kNoSuchThing;
    }
    eraseThing(m_OwnOffer, thing);
    m_pOwner->m_Backpack.Insert(thing);
    traceMessage(kTraceList, "Transaction::WithdrawThing -> OK");
    return kOk;
}

int Transaction::OfferCash(int32_t amounts[3]) {
    traceMessage(kTraceList, "Transaction::OfferCash( amount=[%d,%d,%d] )", amounts[0], amounts[1],
                 amounts[2]);
    if (m_uState != 1) {
        return kNotNow;
    }
    // With 70 held, 30 already offered and 120 asked for, held first returns to 100, the offer
    // becomes 100 and held ends at 0. Asking for -5 offers 0 and leaves 100.
    for (int i = 0; i < 3; ++i) {
        int32_t& held = m_pOwner->m_aiCash[i];
        addCash(held, m_aiOwnCash[i]);
        const int32_t amount = std::max(std::min(amounts[i], held), 0);
        m_aiOwnCash[i] = amount;
        held -= amount;
        amounts[i] = amount;
    }
    traceMessage(kTraceList, "Transaction::OfferCash -> OK");
    return kOk;
}

int Transaction::StoreOfferInfo(uint8_t* out) const {
    traceMessage(kTraceList, "Transaction::StoreOfferInfo");
    int count = m_OwnOffer.Count();
    if (count > kMaxThings) {
        traceMessage(kTraceList, "Too many things : %d", count);
        count = kMaxThings;
    }
    uint8_t* at = out;
    *at++ = static_cast<uint8_t>(count);
    int written = 0;
    for (const Thing* thing : m_OwnOffer) {
        // Stops after count ids, so the ids written always match the count byte in front of them.
        if (written++ == count) {
            break;
        }
        writeLeI32(at, thing->m_iId);
        at += 4;
    }
    for (int32_t amount : m_aiOwnCash) {
        writeLeI32(at, amount);
        at += 4;
    }
    traceMessage(kTraceList, "Transaction::StoreOfferInfo -> OK.");
    return static_cast<int>(at - out);
}

bool Transaction::LoadOfferInfo(RecordReader& reader) {
    traceMessage(kTraceList, "Transaction::LoadOfferInfo");
    // Must come before the old offer is deleted; once it passes, the reads below stay within the
    // message.
    if (incomingOfferSize(reader) == 0) {
        logDebug("Trade offer cut short at byte %zu; the partner's offer is kept\n", reader.Position());
        return false;
    }
    const int count = reader.U8();
    if (count > kMaxThings) {
        traceMessage(kTraceList, "Too many things : %d", count);
    }
    m_PartnerOffer.ClearAndDelete();
    ThingPresetCache* cache = presetCache(m_pOwner);
    ListedPresets presets(cache, kOfferRecord);
    for (int i = 0; i < count; ++i) {
        const int32_t id = reader.I32();
        const int32_t presetId = reader.I32();
        const float condition = reader.F32();
        // The three fields are read before this test, so a skipped record still leaves the reader
        // at the next one. The limit goes by record index: a zero record among the first 36 uses
        // up a place.
        if (i >= kMaxThings || id == 0 || presetId == 0 || cache == nullptr) {
            continue;
        }
        ThingPreset* preset = presets.Find(id, presetId);
        if (preset == nullptr) {
            continue;
        }
        auto* thing = new Thing(*preset, id);
        // NaN counts as worn out.
        thing->m_fCondition = condition >= 0.0f ? std::min(condition, 1.0f) : 0.0f;
        m_PartnerOffer.Insert(thing);
    }
    presets.LogRefusals();
    for (int32_t& amount : m_aiPartnerCash) {
        amount = reader.I32();
    }
    traceMessage(kTraceList, "Transaction::LoadOfferInfo -> OK.");
    return true;
}

void Transaction::Complete() {
    // The backpack takes over these pointers, so the map is cleared without deleting; otherwise
    // the destructor would delete things the backpack holds.
    std::vector<Thing*> received(m_PartnerOffer.begin(), m_PartnerOffer.end());
    m_PartnerOffer.Clear();
    for (Thing* thing : received) {
        m_pOwner->m_Backpack.Insert(thing);
    }
    // The given things belong to the partner now; the owner keeps them released, since a screen may
    // still point at them.
    std::vector<Thing*> given(m_OwnOffer.begin(), m_OwnOffer.end());
    m_OwnOffer.Clear();
    for (Thing* thing : given) {
        m_pOwner->ReleaseThing(thing);
    }
    // The own cash already left the owner in OfferCash, so only the partner's is added: 100 held,
    // 30 offered and 50 received ends at 120. Zeroing the own amounts keeps the destructor from
    // paying them back.
    for (int i = 0; i < 3; ++i) {
        addCash(m_pOwner->m_aiCash[i], m_aiPartnerCash[i]);
        m_aiOwnCash[i] = 0;
        m_aiPartnerCash[i] = 0;
    }
    m_uState = 0;
}
