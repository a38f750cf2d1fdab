#pragma once
// The shop, the tavern, trade and parties of scenario basic, for one client: the purse and things of the
// character played as the server keeps them (each character's kept apart), the shop's four goods lists, the
// tavern's room and stored things, a trade with a member of the cast and a party. The answers follow the
// client's packets:
//   request 7456 (structure)     -> 73: the shop's name and description (result 1 for another id)
//   value 768 (list)             -> 80: that goods list
//   request 784/800/816 (id)     -> 66/67/68: bought, sold, repaired (result 1), else result 0
//   request 848/864 (id)         -> 65/64: put on, taken off (result 0), else result 1
//   request 832                  -> 69 result 1 (leaving the shop)
//   request 896 (pile)           -> 70: the scripted refusals first, then the pile's things, which the
//                                   player then carries: pile 6003 what was dropped there (result 0
//                                   once it is empty), any other pile arrows and a helmet (the corpses
//                                   of the player's kills answer for themselves: CorpsePiles.h)
//   command 8160 (count, ids)    -> no answer: the carried things of those ids (those the own holder
//                                   gives back) lie in pile 6003 where the command says the player
//                                   stood, listed in the full updates while it holds a thing
//   request 912                  -> 71 result 1 (the own holder given back)
//   request 7696 (tavern)        -> 89: the tavern's offer; 7760 -> 88 (a room), 7792 -> 90 (upgraded),
//                                   7824/7856 (id) -> 91/92 (a stored thing taken or put), 7728 -> 87
//   value 7472 (partner)         -> 101 and record 97 (the cast member agrees)
//   request 7344 (answer)        -> 102: on yes 0 (trading) and record 98 (the cast member's offer), on
//                                   no 1 (not trading)
//   request 7376                 -> 103; request 7408 (yes) -> 105 and record 100, the things and
//                                   credits exchanged; request 7440 -> 106
//   request 7952 (member)        -> 127 and record 122, the party without that member (record 123 when
//                                   the player is left alone); request 7904 -> 124 (the party left)
// The answers 125 and 126 to the invitation and join requests are the server's party script's
// (PartyScript.h); a join it answers 0 brings record 122 (the party's state with every member's name record,
// the joining character's too, joinAnswered); an invitation of a cast member it answers 0 brings the cast
// member's yes (record 118) and record 122 with the invited one added (the player leading a new party,
// inviteAnswered). The client resends a request under a new counter until its answer arrives: a request of
// the same step and parameter as the last one answered gets the same answer and changes nothing again (any
// other request, a trade or party changed by other packets, and a change of character end that memory). The
// records ride in the next report of the world's ticks
// (recordsForTick); the cast's party invitation and trade request (records 121 and 96) come a second of ticks
// after the player entered the world (the cast is on the client by then), the server's cancel (record 107)
// and disbanding (record 123) on call.

#include "tools/gamedata/CharacterRecords.h"
#include "tools/testserver/ClientPackets.h"
#include "tools/testserver/SocialRecords.h"
#include "tools/testserver/WorldUpdates.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testserver {

class TradingPost {
public:
    struct Thing {
        int32_t id = 0;
        int32_t presetId = 0;
        float condition = 1.0f;
    };

    static constexpr int kGoodsLists = 4;
    static constexpr size_t kGoodsPerPage = 8;
    static constexpr int32_t kTrader = 4102;    // the cast member who trades
    static constexpr int32_t kLeader = 4101;    // the cast member who leads the party
    static constexpr int32_t kPartyMate = 4103; // the third member of the party
    static constexpr int32_t kPileId = 900;
    // The pile of the things the player's own holder gave back.
    static constexpr int32_t kDroppedPile = 6003;

    // What a character holds: its purse, the things it wears and those it carries.
    struct Holdings {
        int32_t purse = 0;
        std::vector<character::ThingEntry> worn;
        std::vector<character::ThingEntry> carried;
    };

    // Plays the demo character Tessaly with the demo's things until another is chosen.
    TradingPost();

    // The character the client plays from now on (value 736): the party records name it, and the post
    // keeps its purse and things, those it had when it was played last, else the start given. A change
    // of character ends the other's trade and party.
    void play(const KnownCharacter& who, const Holdings& start);
    // The played character's purse and things as the post keeps them now (its own-character record).
    Holdings holdings() const;
    const KnownCharacter& played() const { return m_Own; }

    // The answers to one packet; false when the packet is none of the post's.
    bool answer(const ClientPacket& packet, std::vector<Bytes>& answers);
    static constexpr int kApproachTicks = 10; // world ticks from the entry to the cast's approach

    // The player entered the world: the cast's party invitation and trade request are due.
    void playerEntered() { m_bApproachDue = true; }
    // The party script answered the player's join request with the code (0 joined).
    void joinAnswered(uint8_t code);
    // The party script answered the player's invitation of the character with the code (0 invited).
    void inviteAnswered(int32_t invited, uint8_t code);
    // Records 107 (the trade cancelled) and 123 (the party disbanded) for the next report.
    void cancelTrade();
    void disbandParty();
    // The next answers to a pick-up (request 896) are refusals.
    void setPickUpRefusals(int refusals) { m_iPickUpRefusals = refusals; }

    // The records for the extended report, taken once.
    std::vector<Bytes> takeReportRecords();
    // The records for the report of the world's tick (its number): those queued, with the cast's
    // approach once it is due.
    std::vector<Bytes> recordsForTick(int tick);

    int32_t purse() const { return m_iPurse; }
    const std::map<int32_t, Thing>& carried() const { return m_Carried; }
    const std::map<int32_t, Thing>& worn() const { return m_Worn; }
    const std::map<int32_t, Thing>& goods(int list) const { return m_Goods[static_cast<size_t>(list)]; }
    // How often each thing was bought (never more than once).
    const std::map<int32_t, int>& purchases() const { return m_Purchases; }
    bool inParty() const { return !m_Party.empty(); }
    // The party's members, the leader first (empty without a party).
    const std::vector<int32_t>& partyMembers() const { return m_Party; }
    // The member of the cast who writes the world's party lines to the player's party: the first of the
    // cast among its members; 0 while the player is in no party (the lines then go to nobody).
    int32_t partyLineSender() const;
    int32_t tradePartner() const { return m_iTradePartner; }
    // The things lying in pile 6003, and the pile for the full updates (none while it is empty).
    const std::vector<Thing>& dropped() const { return m_Dropped; }
    std::vector<PileRecord> droppedPiles() const;

private:
    Bytes answerRequest(int32_t step, int32_t parameter, std::vector<Bytes>& records);
    Bytes shopAnswer(int32_t step, int32_t id);
    Bytes wearAnswer(int32_t step, int32_t id);
    Bytes tavernAnswer(int32_t step, int32_t parameter);
    Bytes tradeAnswer(int32_t step, int32_t parameter, std::vector<Bytes>& records);
    Bytes partyAnswer(int32_t step, int32_t parameter, std::vector<Bytes>& records);
    Bytes partyAfterRemoval(int32_t removed);
    std::vector<PartyListMember> partyList() const;
    std::vector<KnownCharacter> partyNames() const;
    Bytes goodsList(int list, int page) const;
    // The things of a pile's answer (70): from then on carried.
    Bytes givePileThings(const std::vector<Thing>& things);
    void dropHolderThings(const ClientPacket& packet);
    void exchange();

    // The character played, and what the others played before hold.
    struct Kept {
        int32_t purse = 0;
        std::map<int32_t, Thing> carried;
        std::map<int32_t, Thing> worn;
    };
    KnownCharacter m_Own;
    std::map<int32_t, Kept> m_Kept;
    int32_t m_iPurse;
    std::map<int32_t, Thing> m_Carried;
    std::map<int32_t, Thing> m_Worn;
    std::array<std::map<int32_t, Thing>, kGoodsLists> m_Goods;
    std::map<int32_t, Thing> m_Stored;
    std::map<int32_t, int> m_Purchases;
    std::vector<Thing> m_Dropped;
    PileRecord m_DroppedPlace;
    int m_iPickUpRefusals = 0;
    bool m_bRefused = false; // the answer being made is a scripted refusal
    uint8_t m_uRoom = 0;
    int32_t m_iTradePartner = 0;
    std::vector<int32_t> m_OwnOffer;
    int32_t m_iOwnCash = 0;
    std::vector<int32_t> m_Party;
    std::vector<Bytes> m_Records;
    bool m_bApproachDue = false;
    int m_iEnteredTick = -1;
    // The last request and its answer, for a resent request.
    struct Asked {
        int32_t step = 0;
        int32_t parameter = 0;
        Bytes answer;
        std::vector<Bytes> records;
    };
    Asked m_Last;
};

} // namespace testserver
