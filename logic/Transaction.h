#pragma once
// Transaction: the one open trade of the local player with another player, as the server dictates it.
// The own offer holds things taken out of the owner's backpack and cash taken out of its cash; the
// partner's offer holds copies built from the server's records, owned here. Destroying the trade gives
// the own offer back to the backpack and the cash; a completed deal gives the partner's offer to the
// owner instead.

#include "logic/Thing.h"

#include <cstddef>
#include <cstdint>

class Model;
class RecordReader;

class Transaction {
public:
    static constexpr int kMaxThings = 36;
    // The outgoing offer from its count: count, ids, three cash amounts.
    static constexpr int kOfferInfoMax = 13 + 4 * kMaxThings;

    // The answers of the offer operations.
    static constexpr int kOk = 0;
    static constexpr int kNotNow = 2; // wrong state or id 0
    static constexpr int kNoSuchThing = 3;
    static constexpr int kOfferFull = 4;

    Transaction(Model* owner, uint8_t state, uint8_t openedHere, int32_t partner);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Moves a thing of the backpack into the own offer.
    int OfferThing(int32_t id);
    // Moves a thing of the own offer back into the backpack.
    int WithdrawThing(int32_t id);
    // Replaces the own cash offer: each amount clamped to what the owner holds of it (with the former
    // offer given back first) and to at least 0; the clamped amounts are written back into amounts.
    int OfferCash(int32_t amounts[3]);
    // Writes the count (at most 36), the ids in ascending order and the own cash at out, which has room
    // for kOfferInfoMax bytes; returns the bytes written, 13 + 4 n.
    int StoreOfferInfo(uint8_t* out) const;
    // Reads the partner's offer: the count, {id, preset id, condition} per thing (the first 36 taken,
    // the rest read over; zero ids and presets skipped; conditions clamped to 0..1) and the cash. The
    // whole offer is checked against the message first: a short one fails the reader, is logged and
    // leaves the partner's offer as it was (false).
    bool LoadOfferInfo(RecordReader& reader);
    // Carries out the exchange: the partner's things into the backpack, the own offered things to the
    // partner (released by the owner), the partner's cash added; all cash 0, state 0.
    void Complete();

    int OwnCount() const { return m_OwnOffer.Count(); }
    int PartnerCount() const { return m_PartnerOffer.Count(); }

    Model* m_pOwner;
    uint8_t m_uState;
    uint8_t m_bOpenedHere;
    int32_t m_iPartner;
    ThingMap m_OwnOffer;
    ThingMap m_PartnerOffer;
    int32_t m_aiOwnCash[3] = {};
    int32_t m_aiPartnerCash[3] = {};
};

// The size of the incoming offer at the reader (count, records, cash) without moving it; 0, with the
// reader failed, when the message is shorter.
size_t incomingOfferSize(RecordReader& reader);
