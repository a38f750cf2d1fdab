// Trade as a state machine: rows of handler calls, offer operations and server messages from our trade
// writers, each with the trade, the backpack, the cash, the request slot, the sends and the chat lines
// it must leave; then the outgoing offer's bytes, the answer noise, the partner's offer records and
// the handlers' refusals.

#include "engine/LittleEndian.h"
#include "logic/Action.h"
#include "logic/ActionHandlers.h"
#include "logic/ActionInstance.h"
#include "logic/Race.h"
#include "logic/RecordReader.h"
#include "logic/ThingPresetCache.h"
#include "logic/TradeActions.h"
#include "logic/Transaction.h"
#include "platform/sys/CrtRand.h"
#include "tests/logic/HandlerHarness.h"
#include "tools/gamedata/TradeRecords.h"
#include "tools/logicprobe/ProbeTrade.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The partner's id in the tests. Rows use kPartner + 1, that is 301, where a second person must be
// told apart from this one.
constexpr int32_t kPartner = 300;
// A step id is its action entry times 16, so entry 467 gives step 7472. The numbers in row names
// follow the same rule: 7328 is entry 458, 7360 is entry 460 and 7424 is entry 464.
constexpr int32_t kOpenStep = kOpenTransactionEntry << 4;
constexpr int32_t kAnswerStep = kTransactionAnswerStep;
constexpr int32_t kOfferStep = kSendTradeOfferStep;
constexpr int32_t kAcceptStep = kTransactionAcceptStep;
constexpr int32_t kQuitStep = kQuitTradeStep;
constexpr int32_t kPotion = demo::kPresetHealthPotion;
constexpr int32_t kSword = demo::kPresetSword;

// One move of a sequence.
struct Op {
    // The kind decides which of the other fields Play reads. A field that a kind does not use
    // keeps its default and is not looked at.
    enum Kind { kStep, kMessage, kOffer, kWithdraw, kCash, kKnow } kind = kStep;
    // The step id for kStep, the thing id for kOffer and kWithdraw, and the character id for
    // kKnow.
    int32_t a = 0;
    // Read for kStep alone, as the first of the three parameters handed to RunStep.
    int32_t b = 0;
    // The return value the move must give: RunStep's answer, readTradeMessage's result or one of
    // Transaction's results. It is not checked for kKnow.
    int expect = 0;
    std::vector<uint8_t> bytes;
    trade::Cash cash{};
    // What OfferCash must leave in the array it was given. It differs from cash when the amounts
    // get clamped.
    trade::Cash cashBack{};
    std::string text;
};

// Op has default member values and many fields, so the builders below go through this one function
// and then fill in only the extra field that their kind needs.
Op makeOp(Op::Kind kind, int32_t a, int32_t b, int expect) {
    Op op;
    op.kind = kind;
    op.a = a;
    op.b = b;
    op.expect = expect;
    return op;
}
// The answer defaults to kDone. Refusals are tested apart from the rows, in
// RefusedHandlersChangeNothing.
Op step(int32_t stepId, int32_t param, int answer = ActionInstance::kDone) {
    return makeOp(Op::kStep, stepId, param, answer);
}
// The first byte is the record number, which Play also prints when a check fails. The result has
// no default, because it differs from record to record and even between codes of one record.
Op message(std::vector<uint8_t> bytes, int result) {
    Op op = makeOp(Op::kMessage, 0, 0, result);
    op.bytes = std::move(bytes);
    return op;
}
Op offer(int32_t id, int result = Transaction::kOk) {
    return makeOp(Op::kOffer, id, 0, result);
}
Op withdraw(int32_t id, int result = Transaction::kOk) {
    return makeOp(Op::kWithdraw, id, 0, result);
}
// Both the wish and the amounts handed back are given, for instance a wish of 500, -3, 9 that
// comes back as 150, 0, 0 when the player holds 150, 7, 0.
Op cash(trade::Cash amounts, trade::Cash back, int result = Transaction::kOk) {
    Op op = makeOp(Op::kCash, 0, 0, result);
    op.cash = amounts;
    op.cashBack = back;
    return op;
}
// Put this before the message whose chat line should use the name, since the line is compared as
// it was written at that moment.
Op know(int32_t id, const std::string& name) {
    Op op = makeOp(Op::kKnow, id, 0, 0);
    op.text = name;
    return op;
}

// The state a sequence leaves.
struct After {
    // The defaults describe the model as SetUp leaves it, with no trade, things 1 to 3 and cash
    // 150, 7, 0. A row therefore names only what differs, and a bare After means that nothing
    // remains changed. Changing SetUp's things or cash means changing these too.
    bool open = false;
    // The rows use three values: in 1 the player may change the offer, while 0 and 2 refuse it.
    // Only 2 lets the accept step through.
    int state = 0;
    // 1 when the player's own invitation was accepted (record 97), 0 when the trade came from
    // answering the partner's invitation (record 102).
    int openedHere = 0;
    int32_t partner = 0;
    int32_t pending = 0; // the pending trade partner
    std::vector<int32_t> own;
    std::vector<int32_t> theirs;
    trade::Cash ownCash{};
    trade::Cash theirCash{};
    // Offered things leave the backpack at once, so a row with an open trade lists here only what
    // was not offered.
    std::vector<int32_t> backpack{1, 2, 3};
    // Offered amounts are taken off at once as well. With 100 of 150 offered this is 50, and the
    // 100 stands in ownCash.
    trade::Cash cash{150, 7, 0};
    int requestPending = 0;
    // Every send since the row began, in order, so a retry appears behind the first send instead
    // of replacing it.
    std::vector<std::pair<int, int32_t>> sends; // slot and step id
    std::vector<std::string> chat;

    // An open trade.
    After& Open(int value, int here, int32_t with) {
        open = true;
        state = value;
        openedHere = here;
        partner = with;
        return *this;
    }
    After& Pending(int32_t value) { return Set(pending, value); }
    After& Own(std::vector<int32_t> value) { return Set(own, std::move(value)); }
    After& Theirs(std::vector<int32_t> value) { return Set(theirs, std::move(value)); }
    After& OwnCash(trade::Cash value) { return Set(ownCash, value); }
    After& TheirCash(trade::Cash value) { return Set(theirCash, value); }
    After& Backpack(std::vector<int32_t> value) { return Set(backpack, std::move(value)); }
    After& Cash(trade::Cash value) { return Set(cash, value); }
    After& RequestPending() { return Set(requestPending, 1); }
    After& Sends(std::vector<std::pair<int, int32_t>> value) { return Set(sends, std::move(value)); }
    After& Chat(std::vector<std::string> value) { return Set(chat, std::move(value)); }

private:
    // Returns the object itself so that calls chain on a temporary After. The reference is good
    // only until the end of the full expression, which is enough here because the row copies the
    // value within it.
    template <class T, class V> After& Set(T& field, V&& value) {
        field = std::forward<V>(value);
        return *this;
    }
};

struct Row {
    const char* name;
    std::vector<Op> ops;
    After after;
};

// Lists the ids in the map's own order, which the expected lists rely on: things offered as 3 and
// then 1 are expected as 1, 3.
std::vector<int32_t> ids(const ThingMap& map) {
    std::vector<int32_t> out;
    for (const Thing* thing : map) {
        out.push_back(thing->m_iId);
    }
    return out;
}

// Record 97 with a yes from the partner. It brings the name Borin along, so later chat lines can
// name the partner without a know move before them.
std::vector<uint8_t> accepted() {
    return trade::answer(kPartner, true, "Borin", "Smith");
}

} // namespace

class TradeTest : public HandlerHarness {
protected:
    // Builds the state that After's defaults describe. It runs once for each test and again for
    // each row through SetUpFresh, so everything it sets has to bear being set again.
    void SetUp() override {
        std::vector<ActionFile> actions;
        for (int number = 457; number <= 467; ++number) {
            // Entry 466 is left out; no test here runs a step of it.
            if (number != 466) {
                actions.push_back(OneStepAction(number, 0.0f));
            }
        }
        LoadActions(actions);
        model = world->Local();
        // These are the five step ids that the tests hand to RunStep. The model gets an instance
        // of each before any move is played.
        for (int32_t stepId : {kOpenStep, kAnswerStep, kOfferStep, kAcceptStep, kQuitStep}) {
            model->m_Steps.Insert(new ActionInstance(model, findStep(stepId)));
        }
        for (int32_t id : {1, 2, 3}) {
            Give(id, kPotion);
        }
        // The archive holds only the actions: the sword's preset is kept as one the game data holds, so
        // that the partner's offers may name it.
        world->m_pThingPresetCache->Get(kSword);
        model->m_aiCash[0] = 150;
        model->m_aiCash[1] = 7;
        std::strcpy(race.m_szName, "HumanM");
        // The trade handlers draw random noise, so a fixed seed gives each row the same numbers
        // whatever ran before it.
        crtSrand(1);
    }
    // The creature points at the fixture's own race member, which was not allocated for it. The
    // pointer is taken off before the world and the fixture go, so that the creature does not
    // outlive or try to release what it does not own.
    void TearDown() override {
        if (partner != nullptr) {
            partner->m_pRace = nullptr;
        }
    }

    // Makes a new thing of the preset and puts it in the backpack. The preset must be one the
    // cache can return, because the pointer is dereferenced unchecked.
    void Give(int32_t id, int32_t preset) {
        model->m_Backpack.Insert(new Thing(*world->m_pThingPresetCache->Get(preset), id));
    }
    // A creature the services find under `asked`, with its own id and the test's race.
    void Nearby(int32_t asked, int32_t id, uint32_t pronounWord) {
        partner = world->AddCreature(id, demo::kRaceHumanM, D3DXVECTOR3(202.0f, 0.0f, 200.0f));
        race.m_uPronounWord = pronounWord;
        partner->m_pRace = &race;
        services.creatures[asked] = partner;
    }

    // The ASSERT macros leave only this function, so after a failed one the moves that follow are
    // still played. That is why each case that needs the trade checks the pointer itself.
    void Play(const Op& op) {
        switch (op.kind) {
        case Op::kStep: {
            // A local array, because a handler may write into its parameters: the accept handler
            // replaces the first one with its answer and noise.
            int32_t params[3] = {op.b, 0, 0};
            EXPECT_EQ(model->RunStep(op.a, params), op.expect) << "step " << op.a;
            break;
        }
        case Op::kMessage: {
            RecordReader reader(op.bytes.data(), op.bytes.size());
            EXPECT_EQ(readTradeMessage(*model, reader), op.expect) << "message " << int(op.bytes[0]);
            EXPECT_FALSE(reader.Failed());
            // A record must be read to its last byte, even when its content is dropped. Bytes left
            // over would be taken for the start of the next record.
            EXPECT_EQ(reader.Remaining(), 0u) << "message " << int(op.bytes[0]);
            break;
        }
        case Op::kOffer:
        case Op::kWithdraw: {
            ASSERT_NE(model->m_pTransaction, nullptr);
            Transaction& trade = *model->m_pTransaction;
            // Both kinds share the pointer check and differ only in the call. The conditional
            // evaluates just one of the two, so an offer never triggers a withdrawal.
            EXPECT_EQ(op.kind == Op::kOffer ? trade.OfferThing(op.a) : trade.WithdrawThing(op.a), op.expect)
                << "thing " << op.a;
            break;
        }
        case Op::kCash: {
            ASSERT_NE(model->m_pTransaction, nullptr);
            // OfferCash writes the amounts it really took back into this array, so the wish is
            // copied first and the array is compared afterwards.
            int32_t amounts[3] = {op.cash[0], op.cash[1], op.cash[2]};
            EXPECT_EQ(model->m_pTransaction->OfferCash(amounts), op.expect);
            EXPECT_EQ((trade::Cash{amounts[0], amounts[1], amounts[2]}), op.cashBack);
            break;
        }
        case Op::kKnow:
            world->m_pCharacterNames->Add(op.a, op.text.c_str(), "");
            break;
        }
    }

    // Compares the whole state, including the parts a row did not mention, which must still hold
    // their defaults. This is how a row catches a side effect.
    void Check(const After& after) {
        const Transaction* trade = model->m_pTransaction;
        // Stops here when a trade is open but should not be, or the other way round, since the
        // remaining differences would only follow from that one.
        ASSERT_EQ(trade != nullptr, after.open);
        if (trade != nullptr) {
            EXPECT_EQ(trade->m_uState, after.state);
            EXPECT_EQ(trade->m_bOpenedHere, after.openedHere);
            EXPECT_EQ(trade->m_iPartner, after.partner);
            EXPECT_EQ(ids(trade->m_OwnOffer), after.own);
            EXPECT_EQ(ids(trade->m_PartnerOffer), after.theirs);
            EXPECT_EQ((trade::Cash{trade->m_aiOwnCash[0], trade->m_aiOwnCash[1], trade->m_aiOwnCash[2]}),
                      after.ownCash);
            EXPECT_EQ((trade::Cash{trade->m_aiPartnerCash[0], trade->m_aiPartnerCash[1],
                                   trade->m_aiPartnerCash[2]}),
                      after.theirCash);
        }
        EXPECT_EQ(model->m_iTradePartner, after.pending);
        EXPECT_EQ(ids(model->m_Backpack), after.backpack);
        EXPECT_EQ((trade::Cash{model->m_aiCash[0], model->m_aiCash[1], model->m_aiCash[2]}), after.cash);
        EXPECT_EQ(model->m_bRequestPending, after.requestPending);
        std::vector<std::pair<int, int32_t>> sends;
        // Only slot and step id are compared in rows. The value and the payload of a send have
        // tests of their own further down.
        for (const OfflineSend& send : world->Sends()) {
            sends.emplace_back(send.slot, send.stepId);
        }
        EXPECT_EQ(sends, after.sends);
        std::vector<std::string> chat;
        for (const ChatLine& line : services.chat) {
            // Every chat line of a row has to carry the trade style, so the style is checked here
            // and rows give the text alone.
            EXPECT_EQ(line.style, kTradeTextStyle);
            chat.push_back(line.text);
        }
        EXPECT_EQ(chat, after.chat);
    }

    // Each row gets its own world, the first one too, so the world that the fixture's SetUp made
    // for the test is dropped unused. The row's name is added to each failure message.
    void RunRows(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // Must come before the world is replaced, because it still writes to the partner
            // creature of the row before.
            TearDown();
            SetUpFresh();
            for (const Op& op : row.ops) {
                Play(op);
            }
            Check(row.after);
        }
    }

    // Starts a row on a fresh world.
    void SetUpFresh() {
        // The creature goes with the old world. Were the pointer kept, the next TearDown would
        // write to freed memory.
        partner = nullptr;
        world.reset();
        services.chat.clear();
        // These entries point at creatures of the world just destroyed, so they are cleared before
        // anything can look one up.
        services.creatures.clear();
        setLogicServices(services.Table());
        SetUp();
    }

    // Points into the world and is set anew by each SetUp. It must not be used after
    // world.reset().
    Model* model = nullptr;
    Model* partner = nullptr;
    Race race;
};

// The player asks first: step 467 notes the partner, record 101 reports on the request and record
// 97 brings the partner's answer. A 101 clears the pending partner, even with code 0, and the
// later 97 names the partner itself. The one case that leaves the pending partner alone is a 97
// from id 0. The escape \x60 in the expected texts is a backtick, which the game's lines have
// where an apostrophe would stand.
TEST_F(TradeTest, ThePlayerInvites) {
    RunRows({
        {"467 sets the pending partner", {step(kOpenStep, kPartner)}, After().Pending(kPartner)},
        {"101 with 0 names the known partner",
         {know(kPartner, "Borin"), step(kOpenStep, kPartner), message(trade::openConfirm(0), 0)},
         After().Chat({"You want to trade with Borin.\n"})},
        {"101 with 0 without a name",
         {step(kOpenStep, kPartner), message(trade::openConfirm(0), 0)},
         After().Chat({"You want to trade with this person.\n"})},
        {"101 with 6",
         {know(kPartner, "Borin"), step(kOpenStep, kPartner), message(trade::openConfirm(6), 6)},
         After().Chat({"Borin is busy. Try again later.\n"})},
        {"101 with 2 writes nothing", {step(kOpenStep, kPartner), message(trade::openConfirm(2), 2)}, {}},
        {"97 yes opens state 1 here",
         {step(kOpenStep, kPartner), message(accepted(), 0)},
         After().Open(1, 1, kPartner).Chat({"Borin is trading with you.\n"})},
        {"97 no",
         {step(kOpenStep, kPartner), message(trade::answer(kPartner, false, "Borin", ""), 1)},
         After().Chat({"Borin isn\x60t interested in trading with you.\n"})},
        {"97 no without a name",
         {step(kOpenStep, kPartner), message(trade::answer(kPartner, false, "", ""), 1)},
         After().Chat({"This person isn\x60t interested in trading with you.\n"})},
        {"97 from id 0 is dropped",
         {step(kOpenStep, kPartner), message(trade::answer(0, true, "X", ""), 1)},
         After().Pending(kPartner)},
    });
}

// Code 5 of record 101 looks the partner up among the nearby creatures. Only the low byte of the
// pronoun word counts: 0x100 has low byte 0 and gives "her", though the word as a whole is not
// zero. The creature's id must match as well: asking for 300 and finding 301 gives the nameless
// text with "him", even though its pronoun byte is 0.
TEST_F(TradeTest, TooFarNamesThePartnerByRaceAndPronoun) {
    struct Case {
        const char* name;
        int32_t foundId; // 0: nobody is found
        uint32_t pronounWord;
        const char* text;
    } cases[] = {
        {"found, pronoun byte 0", kPartner, 0x100, "HumanM is too far away. You cannot trade with her.\n"},
        {"found, pronoun byte 1", kPartner, 1, "HumanM is too far away. You cannot trade with him.\n"},
        {"another id answers", kPartner + 1, 0, "This person is too far away. You cannot trade with him.\n"},
        {"nobody", 0, 0, "This person is too far away. You cannot trade with him.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUpFresh();
        if (c.foundId != 0) {
            Nearby(kPartner, c.foundId, c.pronounWord);
        }
        Play(step(kOpenStep, kPartner));
        Play(message(trade::openConfirm(5), 5));
        Check(After().Chat({c.text}));
    }
}

// The partner asks first: record 96 notes the partner, step 458 sends the answer and record 102
// confirms it. Code 0 opens the trade in state 0, unlike the state 1 of a trade the player began.
// Code 7 keeps the partner and the pending request and sends the step again through slot 11. In
// the row for record 98, the things with id 0 and with preset 0 are skipped, so four records leave
// 50 and 51, and the cash behind them is still read correctly.
TEST_F(TradeTest, ThePlayerIsInvited) {
    RunRows({
        {"96 sets the pending partner",
         {message(trade::opened(kPartner, "Borin", "Smith"), 0)},
         After().Pending(kPartner).Chat({"Borin is willing to trade with you.\n"})},
        {"96 without a name",
         {message(trade::opened(kPartner, "", ""), 0)},
         After().Pending(kPartner).Chat({"Somebody is willing to trade with you.\n"})},
        {"96 from id 0", {message(trade::opened(0, "Borin", ""), 2)}, {}},
        {"458 answers",
         {message(trade::opened(kPartner, "Borin", ""), 0), step(kAnswerStep, 1)},
         After().Pending(kPartner).RequestPending().Chat({"Borin is willing to trade with you.\n"})},
        {"102 with 0 opens state 0",
         {message(trade::opened(kPartner, "Borin", ""), 0), step(kAnswerStep, 1),
          message(trade::answerConfirm(0), 0)},
         After()
             .Open(0, 0, kPartner)
             .Chat({"Borin is willing to trade with you.\n", "You are trading with Borin.\n"})},
        {"102 with 1",
         {message(trade::opened(kPartner, "", ""), 0), step(kAnswerStep, 0),
          message(trade::answerConfirm(1), 1)},
         After().Chat(
             {"Somebody is willing to trade with you.\n", "You don\x60t want to trade with this person.\n"})},
        {"102 with 7 retries 7328",
         {message(trade::opened(kPartner, "Borin", ""), 0), step(kAnswerStep, 1),
          message(trade::answerConfirm(7), 7)},
         After()
             .Pending(kPartner)
             .RequestPending()
             .Sends({{11, kAnswerStep}})
             .Chat({"Borin is willing to trade with you.\n"})},
        {"98 sets the partner's offer and state",
         {message(trade::opened(kPartner, "Borin", ""), 0), step(kAnswerStep, 1),
          message(trade::answerConfirm(0), 0),
          message(trade::offer(2,
                               {{50, kPotion, 0.5f}, {0, kPotion, 1.0f}, {52, 0, 1.0f}, {51, kSword, 2.0f}},
                               {20, 0, 3}),
                  0)},
         After()
             .Open(2, 0, kPartner)
             .Theirs({50, 51})
             .TheirCash({20, 0, 3})
             .Chat({"Borin is willing to trade with you.\n", "You are trading with Borin.\n"})},
    });
}

// Changes to the player's offer and the server's replies to it. A new cash offer replaces the old
// one and is not added to it: with 150, 7, 0 held, the wish 500, -3, 9 is cut to 150, 0, 0; the
// next one, 20, 7, 0, is measured against the full amount again and leaves 130, 0, 0. A state of 5
// in record 103 is above 2 and is stored as 0. Code 8 only ends the wait, code 3 ends the trade
// and returns the offer, and code 7 leaves two more sends, on slots 7 and 11.
TEST_F(TradeTest, Offers) {
    RunRows({
        {"offer and withdraw",
         {step(kOpenStep, kPartner), message(accepted(), 0), offer(2), offer(9, Transaction::kNoSuchThing),
          offer(0, 2), offer(1), withdraw(2), withdraw(2, Transaction::kNoSuchThing)},
         After().Open(1, 1, kPartner).Own({1}).Backpack({2, 3}).Chat({"Borin is trading with you.\n"})},
        {"state 0 refuses",
         {message(trade::opened(kPartner, "", ""), 0), step(kAnswerStep, 1),
          message(trade::answerConfirm(0), 0), offer(1, Transaction::kNotNow),
          cash({5, 0, 0}, {5, 0, 0}, Transaction::kNotNow)},
         After()
             .Open(0, 0, kPartner)
             .Chat({"Somebody is willing to trade with you.\n", "You are trading with somebody.\n"})},
        {"state 2 refuses",
         {step(kOpenStep, kPartner), message(accepted(), 0), message(trade::offer(2, {}, {}), 0),
          offer(1, Transaction::kNotNow), withdraw(1, Transaction::kNotNow)},
         After().Open(2, 1, kPartner).Chat({"Borin is trading with you.\n"})},
        {"cash clamped, replaced",
         {step(kOpenStep, kPartner), message(accepted(), 0), cash({500, -3, 9}, {150, 0, 0}),
          cash({20, 7, 0}, {20, 7, 0})},
         After()
             .Open(1, 1, kPartner)
             .OwnCash({20, 7, 0})
             .Cash({130, 0, 0})
             .Chat({"Borin is trading with you.\n"})},
        {"103 with 0 stores the state, above 2 as 0",
         {step(kOpenStep, kPartner), message(accepted(), 0), step(kOfferStep, 1),
          message(trade::offerConfirm(0, 5), 0)},
         After().Open(0, 1, kPartner).Sends({{7, kOfferStep}}).Chat({"Borin is trading with you.\n"})},
        {"103 with 8 clears only the request",
         {step(kOpenStep, kPartner), message(accepted(), 0), step(kOfferStep, 1),
          message(trade::offerConfirm(8, 0), 8)},
         After().Open(1, 1, kPartner).Sends({{7, kOfferStep}}).Chat({"Borin is trading with you.\n"})},
        {"103 with 7 retries 7360",
         {step(kOpenStep, kPartner), message(accepted(), 0), step(kOfferStep, 1),
          message(trade::offerConfirm(7, 0), 7)},
         After()
             .Open(1, 1, kPartner)
             .RequestPending()
             .Sends({{7, kOfferStep}, {7, kOfferStep}, {11, kOfferStep}})
             .Chat({"Borin is trading with you.\n"})},
        {"103 with 3 ends the trade",
         {step(kOpenStep, kPartner), message(accepted(), 0), offer(3), step(kOfferStep, 1),
          message(trade::offerConfirm(3, 0), 3)},
         After().Sends({{7, kOfferStep}}).Chat({"Borin is trading with you.\n"})},
        {"98 state 1 on a trade opened here",
         {step(kOpenStep, kPartner), message(accepted(), 0),
          message(trade::offer(1, {{60, kSword, -1.0f}}, {1, 2, 3}), 0)},
         After()
             .Open(1, 1, kPartner)
             .Theirs({60})
             .TheirCash({1, 2, 3})
             .Chat({"Borin is trading with you.\n", "Borin has withdrawn the offer.\n"})},
    });
}

// Each way a trade can end, or fail to. When it completes, the partner's 20 join the 50 left after
// offering 100, which makes 70, and the backpack holds only the received thing 50. When it is
// called off, the offer comes back and After's defaults hold again. A state 1 arriving with record
// 100 writes the line about the withdrawn offer, while the same state in record 105 writes
// nothing.
TEST_F(TradeTest, Endings) {
    // All three things and 100 of the cash are offered, so the backpack is empty and 50 remains.
    // Anything not given back at the end of a trade then shows up at once.
    const std::vector<Op> offered = {
        step(kOpenStep, kPartner),     message(accepted(), 0), offer(1), offer(2), offer(3),
        cash({100, 0, 0}, {100, 0, 0})};
    auto with = [&](std::vector<Op> tail) {
        std::vector<Op> ops = offered;
        ops.insert(ops.end(), tail.begin(), tail.end());
        return ops;
    };
    // The partner's offer comes first because it moves the trade to state 2; in state 1 the accept
    // step is refused.
    const std::vector<Op> toAccept = {message(trade::offer(2, {{50, kPotion, 1.0f}}, {20, 0, 0}), 0),
                                      step(kAcceptStep, 1)};
    auto accepting = [&](std::vector<uint8_t> answer, int result) {
        // Works on a copy, so the rows do not add moves to each other's list.
        std::vector<Op> ops = with(toAccept);
        ops.push_back(message(std::move(answer), result));
        return ops;
    };
    RunRows({
        {"105 with done completes", accepting(trade::acceptConfirm(0, 1, 0), 0),
         After()
             .Backpack({50})
             .Cash({70, 7, 0})
             .Chat({"Borin is trading with you.\n", "The deal is done !\n"})},
        {"105 without done stores the state", accepting(trade::acceptConfirm(0, 0, 1), 1),
         After()
             .Open(1, 1, kPartner)
             .Own({1, 2, 3})
             .Theirs({50})
             .OwnCash({100, 0, 0})
             .TheirCash({20, 0, 0})
             .Backpack({})
             .Cash({50, 7, 0})
             .Chat({"Borin is trading with you.\n"})},
        {"105 with 8 clears only the request", accepting(trade::acceptConfirm(8, 0, 0), 2),
         After()
             .Open(2, 1, kPartner)
             .Own({1, 2, 3})
             .Theirs({50})
             .OwnCash({100, 0, 0})
             .TheirCash({20, 0, 0})
             .Backpack({})
             .Cash({50, 7, 0})
             .Chat({"Borin is trading with you.\n"})},
        {"105 with 4 returns the offer", accepting(trade::acceptConfirm(4, 0, 0), 2),
         After().Chat({"Borin is trading with you.\n"})},
        {"100 with done completes",
         with({message(trade::offer(2, {{50, kPotion, 1.0f}}, {20, 0, 0}), 0),
               message(trade::accepted(1, 0), 1)}),
         After()
             .Backpack({50})
             .Cash({70, 7, 0})
             .Chat({"Borin is trading with you.\n", "The deal is done !\n"})},
        {"100 without done", with({message(trade::accepted(0, 1), 0)}),
         After()
             .Open(1, 1, kPartner)
             .Own({1, 2, 3})
             .OwnCash({100, 0, 0})
             .Backpack({})
             .Cash({50, 7, 0})
             .Chat({"Borin is trading with you.\n", "Borin has withdrawn the offer.\n"})},
        {"106 returns the offer", with({step(kQuitStep, 5), message(trade::quitConfirm(0), 0)}),
         After().Chat({"Borin is trading with you.\n"})},
        {"107 returns the offer", with({message(trade::cancelled(3), 0)}),
         After().Chat({"Borin is trading with you.\n", "Transaction has been canceled.\n"})},
        {"106 with 7 retries 7424", with({step(kQuitStep, 0x12345605), message(trade::quitConfirm(7), 7)}),
         After()
             .Open(1, 1, kPartner)
             .Own({1, 2, 3})
             .OwnCash({100, 0, 0})
             .Backpack({})
             .Cash({50, 7, 0})
             .RequestPending()
             .Sends({{11, kQuitStep}})
             .Chat({"Borin is trading with you.\n"})},
        {"98 and 100 without a trade are dropped",
         {message(trade::offer(2, {{50, kPotion, 1.0f}}, {20, 0, 0}), 0), message(trade::accepted(1, 0), 1)},
         {}},
        {"an invitation ends an open trade", with({message(trade::opened(kPartner + 1, "Tess", ""), 0)}),
         After()
             .Pending(kPartner + 1)
             .Chat({"Borin is trading with you.\n", "Tess is willing to trade with you.\n"})},
    });
}

// The value has bits set in all four bytes. A retry that kept only the low byte would send 5 and
// fail here.
TEST_F(TradeTest, TheRetryOf7424SendsAllThirtyTwoBits) {
    Play(step(kOpenStep, kPartner));
    Play(message(accepted(), 0));
    Play(step(kQuitStep, 0x12345605));
    Play(message(trade::quitConfirm(7), 7));
    // The first run of the quit step leaves no entry in Sends, so the single one found is the
    // retry.
    ASSERT_EQ(world->Sends().size(), 1u);
    EXPECT_EQ(world->Sends()[0].value, 0x12345605);
}

// A proposal takes 4 bytes of parameter, 1 of count, 4 for each thing and 12 of cash: 17 when
// empty and 25 with two things. No confirmation is played in between, so the trade stays in state
// 1 and the offer can still change from one send to the next.
TEST_F(TradeTest, TheOutgoingOfferCarriesTheIdsInOrderAndTheCash) {
    Play(step(kOpenStep, kPartner));
    Play(message(accepted(), 0));
    trade::OutgoingOffer sent;
    // An empty proposal: parameter, zero count and three amounts; no proposal: the parameter alone.
    Play(step(kOfferStep, 1));
    ASSERT_EQ(world->Sends().back().payload.size(), 17u);
    ASSERT_TRUE(trade::readOutgoingOffer(world->Sends().back().payload, sent));
    EXPECT_TRUE(sent.ids.empty());
    // The payload must repeat the parameter that the request carries, noise included, so the two
    // are compared with each other and not with a constant.
    EXPECT_EQ(sent.parameter, readLeI32(model->m_abRequest + 7));
    // Reads bytes 3 to 6 and shifts byte 3 out. The remaining 24 bits hold the entry plus one from
    // bit 15 upwards, and the lower 15 bits must be zero.
    EXPECT_EQ(readLeU32(model->m_abRequest + 3) >> 8, static_cast<uint32_t>(kSendTradeOfferEntry + 1) << 15);
    Play(step(kOfferStep, 0));
    EXPECT_EQ(world->Sends().back().payload.size(), 4u);
    Play(offer(3));
    Play(offer(1));
    Play(cash({10, 2, 0}, {10, 2, 0}));
    Play(step(kOfferStep, 1));
    ASSERT_TRUE(trade::readOutgoingOffer(world->Sends().back().payload, sent));
    EXPECT_TRUE(sent.proposed);
    // The things were offered as 3 and then 1, but the ids go out in the order of the offer's map.
    EXPECT_EQ(sent.ids, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(sent.cash, (trade::Cash{10, 2, 0}));
    EXPECT_EQ(world->Sends().back().payload.size(), 25u);
}

// The handler is called directly, not through a row, because the rewritten parameter has to be
// read back afterwards.
TEST_F(TradeTest, AnswersCarryNoiseAboveTheirAnswerBit) {
    Play(step(kOpenStep, kPartner));
    Play(message(accepted(), 0));
    Play(message(trade::offer(2, {}, {}), 0));
    // The same seed is set twice: first to draw the two numbers the handler will use, then to let
    // it draw them itself. Both sides must draw equally often and in the same order, the low part
    // first.
    crtSrand(77);
    const uint32_t low = static_cast<uint32_t>(crtRand()) & 0xFFFu;
    const uint32_t high = static_cast<uint32_t>(crtRand());
    crtSrand(77);
    int32_t params[3] = {42, 0, 0};
    ASSERT_EQ(TransactionAcceptAction(model, findStep(kAcceptStep), params, nullptr), 0);
    // Bit 0 is the answer: the parameter 42 becomes 1. Bits 1 to 7 stay zero, bits 8 to 19 hold
    // the first number cut to 12 bits, and the second fills bits 20 to 31, its higher bits being
    // shifted out.
    EXPECT_EQ(static_cast<uint32_t>(params[0]), 1u | (low << 8) | (high << 20));
    EXPECT_EQ(readLeI32(model->m_abRequest + 7), params[0]);
    // Seven bytes stand before the parameter and the parameter takes four, which makes 11.
    EXPECT_EQ(model->m_iRequestLength, 11);
}

// Ids 10 to 46 are 37 things. The first 36 fill the offer, and number 46 has to stay in the
// backpack, neither lost nor held twice.
TEST_F(TradeTest, AThirtySeventhThingStaysInTheBackpack) {
    for (int32_t id = 10; id < 47; ++id) {
        Give(id, kPotion);
    }
    Play(step(kOpenStep, kPartner));
    Play(message(accepted(), 0));
    for (int32_t id = 10; id < 46; ++id) {
        ASSERT_EQ(model->m_pTransaction->OfferThing(id), Transaction::kOk);
    }
    EXPECT_EQ(model->m_pTransaction->OfferThing(46), Transaction::kOfferFull);
    EXPECT_NE(findThing(model->m_Backpack, 46), nullptr);
    EXPECT_EQ(model->m_pTransaction->OwnCount(), 36);
}

// The things get ids 101 to 140. The 36th is 136, so 137 must be missing. The four records beyond
// the limit still have to be read, or their bytes would be taken for the cash: the last amount
// coming out as 33 shows that the reader stood in the right place.
TEST_F(TradeTest, AnOfferOfFortyTakesThirtySixAndReadsTheCashBehind) {
    Play(step(kOpenStep, kPartner));
    Play(message(accepted(), 0));
    std::vector<trade::OfferedThing> things;
    for (int32_t id = 1; id <= 40; ++id) {
        things.push_back({100 + id, kPotion, 1.0f});
    }
    Play(message(trade::offer(2, things, {11, 22, 33}), 0));
    const Transaction& trade = *model->m_pTransaction;
    EXPECT_EQ(trade.PartnerCount(), 36);
    EXPECT_NE(findThing(model->m_pTransaction->m_PartnerOffer, 136), nullptr);
    EXPECT_EQ(findThing(model->m_pTransaction->m_PartnerOffer, 137), nullptr);
    EXPECT_EQ(trade.m_aiPartnerCash[2], 33);
}

// The partner's things of presets the game data does not hold are refused with one line for the offer,
// and no empty preset is kept for them (the preset cache used to keep one for every id the server named).
TEST_F(TradeTest, AnOfferOfPresetsTheGameDataLacksIsRefused) {
    Play(step(kOpenStep, kPartner));
    Play(message(accepted(), 0));
    ThingPresetCache& cache = *world->m_pThingPresetCache;
    // Taken after SetUp has fetched the sword's preset, so the one known thing in the offer adds
    // nothing to the count either.
    const int kept = cache.Count();
    std::vector<trade::OfferedThing> things = {{70, kSword, 1.0f}};
    for (int32_t id = 71; id <= 80; ++id) {
        // Things 71 to 80 name presets 40071 to 40080. These are the ten the log line counts, and
        // it gives the first of them in full.
        things.push_back({id, 40000 + id, 1.0f});
    }
    // The capture covers only the one message, so lines written during the preparation cannot be
    // counted with it.
    testing::internal::CaptureStderr();
    Play(message(trade::offer(2, things, {11, 22, 33}), 0));
    const std::string log = testing::internal::GetCapturedStderr();
    const Transaction& trade = *model->m_pTransaction;
    EXPECT_EQ(ids(trade.m_PartnerOffer), std::vector<int32_t>{70});
    EXPECT_EQ(trade.m_aiPartnerCash[2], 33);
    EXPECT_EQ(cache.Count(), kept);
    EXPECT_NE(
        log.find("Record 98: 10 things of presets the game data does not hold refused, the first thing 71 "
                 "of preset 40071\n"),
        std::string::npos)
        << log;
    // The second search starts one character behind the first hit and must find nothing, so ten
    // refused things still make a single line.
    EXPECT_EQ(log.find("Record 98", log.find("Record 98") + 1), std::string::npos) << "one line";
}

// Record 98 has to be read whole before it changes the trade. These rows call readTradeMessage
// themselves because Play insists on a reader that has not failed.
TEST_F(TradeTest, AnOfferCutShortLeavesThePartnersOfferAndFailsTheReader) {
    Play(step(kOpenStep, kPartner));
    Play(message(accepted(), 0));
    // Gives the trade a state, a thing and an amount that all differ from those in the broken
    // record below, so a partial change would be seen in each of them.
    Play(message(trade::offer(2, {{50, kPotion, 1.0f}}, {5, 0, 0}), 0));
    for (const auto& bytes : {trade::offer(1, {{60, kPotion, 1.0f}}, {9, 9, 9}, 2),
                              std::vector<uint8_t>{98, 1}, std::vector<uint8_t>{98}}) {
        RecordReader reader(bytes.data(), bytes.size());
        EXPECT_EQ(readTradeMessage(*model, reader), -1);
        EXPECT_TRUE(reader.Failed());
        EXPECT_EQ(model->m_pTransaction->m_uState, 2);
        EXPECT_EQ(ids(model->m_pTransaction->m_PartnerOffer), (std::vector<int32_t>{50}));
        EXPECT_EQ(model->m_pTransaction->m_aiPartnerCash[0], 5);
    }
    // Any of these records would normally change or end the trade or the invitation, or at least
    // be answered. With bytes missing they return -1 and the open trade stays.
    for (const auto& bytes :
         {std::vector<uint8_t>{96, 1, 0}, std::vector<uint8_t>{97}, std::vector<uint8_t>{100, 1},
          std::vector<uint8_t>{103, 0}, std::vector<uint8_t>{105, 0, 1}, std::vector<uint8_t>{106},
          std::vector<uint8_t>{107}, std::vector<uint8_t>{101}, std::vector<uint8_t>{99, 0}}) {
        RecordReader reader(bytes.data(), bytes.size());
        EXPECT_EQ(readTradeMessage(*model, reader), -1) << int(bytes[0]);
        EXPECT_TRUE(reader.Failed());
        EXPECT_NE(model->m_pTransaction, nullptr);
    }
}

// A refused step must leave the parameter without noise, start no request, send nothing and keep
// the pending partner. The conditions are tried one at a time: 460 needs a trade in state 1 and
// 462 one in state 2, and both refuse while an invitation from somebody is pending.
TEST_F(TradeTest, RefusedHandlersChangeNothing) {
    struct Case {
        const char* name;
        // Whether a trade is open when the step runs. Without one, state is not used.
        bool trade;
        int state;
        int32_t pending;
        int32_t stepId;
        int32_t param;
    } cases[] = {
        {"467 without a target", false, 0, 0, kOpenStep, 0},
        {"467 with a trade", true, 1, 0, kOpenStep, kPartner},
        {"458 with a trade", true, 1, kPartner, kAnswerStep, 1},
        {"458 without a pending partner", false, 0, 0, kAnswerStep, 1},
        {"460 without a trade", false, 0, 0, kOfferStep, 1},
        {"460 with a pending partner", true, 1, kPartner, kOfferStep, 1},
        {"460 in state 2", true, 2, 0, kOfferStep, 1},
        {"462 in state 1", true, 1, 0, kAcceptStep, 1},
        {"462 with a pending partner", true, 2, kPartner, kAcceptStep, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.trade) {
            // The trade is built directly, since some of these mixtures, such as an open trade
            // with a pending partner, are not what the messages above leave behind.
            model->m_pTransaction = new Transaction(model, static_cast<uint8_t>(c.state), 1, kPartner);
        }
        model->m_iTradePartner = c.pending;
        int32_t params[3] = {c.param, 0, 0};
        EXPECT_EQ(model->RunStep(c.stepId, params), ActionInstance::kRefused);
        EXPECT_EQ(params[0], c.param);
        EXPECT_EQ(model->m_bRequestPending, 0);
        EXPECT_TRUE(world->Sends().empty());
        EXPECT_EQ(model->m_iTradePartner, c.pending);
        // Runs after each case, also after those without a trade, so the next one starts with none
        // open.
        DestroyTransaction(*model);
    }
    int32_t params[3] = {5, 0, 0};
    // Quitting asks for less than the other steps: a model with an id other than 0 is enough, and
    // no trade has to be open. The parameter goes into the request as it is, 5 staying 5, with no
    // noise added.
    EXPECT_EQ(QuitTradeAction(nullptr, nullptr, params, nullptr), 1);
    model->m_iId = 0;
    EXPECT_EQ(QuitTradeAction(model, nullptr, params, nullptr), 1);
    model->m_iId = 65201;
    EXPECT_EQ(QuitTradeAction(model, nullptr, params, nullptr), 0);
    EXPECT_EQ(readLeI32(model->m_abRequest + 7), 5);
}

// Counts live things through the preset's counter, so a thing that leaks or is freed too early
// shows as a wrong difference even when every list looks right.
TEST_F(TradeTest, EveryThingKeepsOneOwner) {
    const ThingPreset& potion = *world->m_pThingPresetCache->Get(kPotion);
    // Read while the backpack's three potions are alive, so the later values count only the things
    // that came or went since.
    const int32_t before = potion.m_iInstanceCounter; // lowered by each live thing
    Play(step(kOpenStep, kPartner));
    Play(message(accepted(), 0));
    Play(offer(1));
    Play(offer(2));
    Play(message(trade::offer(2, {{50, kPotion, 1.0f}, {51, kPotion, 1.0f}}, {}), 0));
    // A second offer replaces the first: 50 and 51 have to be freed and only 52 lives, which is
    // one below the start. Had they been kept, it would be three below.
    Play(message(trade::offer(2, {{52, kPotion, 1.0f}}, {}), 0));
    EXPECT_EQ(potion.m_iInstanceCounter, before - 1);
    // The given things stay with the model, released; the received one joins the backpack.
    Play(message(trade::accepted(1, 0), 1));
    EXPECT_EQ(ids(model->m_Backpack), (std::vector<int32_t>{3, 52}));
    EXPECT_EQ(model->m_ReleasedThings.size(), 2u);
    // Still one below: things 1 and 2 are out of the backpack but alive among the released things,
    // and 52 has only changed its holder.
    EXPECT_EQ(potion.m_iInstanceCounter, before - 1);
    Play(step(kOpenStep, kPartner));
    Play(message(accepted(), 0));
    Play(offer(3));
    Play(message(trade::offer(2, {{53, kPotion, 1.0f}}, {}), 0));
    EXPECT_EQ(potion.m_iInstanceCounter, before - 2);
    // Frees the partner's thing 53 and hands thing 3 back, so the counter rises by exactly one.
    DestroyTransaction(*model);
    EXPECT_EQ(ids(model->m_Backpack), (std::vector<int32_t>{3, 52}));
    EXPECT_EQ(potion.m_iInstanceCounter, before - 1);
    // A trade still open when the world goes gives its things back before they are freed, once each.
    Play(step(kOpenStep, kPartner));
    Play(message(accepted(), 0));
    Play(offer(3));
    Play(message(trade::offer(2, {{54, kPotion, 1.0f}}, {}), 0));
    // Comes last because the model and the preset go with the world; the counter cannot be read
    // any more. A thing freed twice would show up here as a crash or in a memory checker.
    world.reset();
}

// Needs no world, only the handler table. The index is the action entry, that is the step id
// divided by 16. The odd entries from 457 to 465 do nothing, and the handlers sit on the even ones
// between them and on 467.
TEST(TradeHandlerTable, TradeEntries) {
    RegisterActionHandlers();
    for (int index : {457, 459, 461, 463, 465}) {
        EXPECT_EQ(g_pfnActionHandlers[index], &NoAction) << index;
    }
    EXPECT_EQ(g_pfnActionHandlers[458], &TransactionAnswerAction);
    EXPECT_EQ(g_pfnActionHandlers[460], &SendTradeOfferAction);
    EXPECT_EQ(g_pfnActionHandlers[462], &TransactionAcceptAction);
    EXPECT_EQ(g_pfnActionHandlers[464], &QuitTradeAction);
    EXPECT_EQ(g_pfnActionHandlers[467], &OpenTransactionAction);
    // The table and the actions are global, so they are cleaned up for the tests that run
    // afterwards in the same process.
    DeleteActions();
}

// The server's amounts are added to the player's own when the trade completes, and the sum must
// stop at the ends of the 32-bit range. 150 + 2147483600 is 2147483750, which is above 2147483647
// and is held there.
TEST_F(TradeTest, CashFromTheServerStaysInRange) {
    Play(step(kOpenStep, kPartner));
    Play(message(accepted(), 0));
    Play(message(trade::offer(2, {}, {2147483600, -2147483600, 0}), 0));
    // With the 7 from SetUp the sum would be -2147483593 and still fit. Starting from -100 it is
    // -2147483700, which lies below the lowest value and tests that end too.
    model->m_aiCash[1] = -100;
    Play(message(trade::accepted(1, 0), 1));
    EXPECT_EQ(model->m_aiCash[0], INT32_MAX);
    EXPECT_EQ(model->m_aiCash[1], INT32_MIN);
}
