/*
 * Reads a server trade message by looking its type up in a table of readers, and runs the script
 * commands around a trade. Commands that stand for the server build real message bytes and read
 * them back through that table, so they take the path of a received packet. Commands that stand
 * for the player act directly on the model or its open transaction, and offers are therefore
 * refused until a trade is open. Names and titles are held in a map in memory.
 */
#include "tools/logicprobe/ProbeTrade.h"

#include "logic/KnownCharacters.h"
#include "logic/Model.h"
#include "logic/RecordReader.h"
#include "logic/ThingPreset.h"
#include "logic/TradeActions.h"
#include "logic/Transaction.h"
#include "tools/gamedata/TradeRecords.h"
#include "tools/logicprobe/OfflineWorld.h"
#include "tools/logicprobe/ProbeCommand.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using TradeReader = int (*)(Model&, RecordReader&);

// Packets 101 and 102 give their reader the result byte.
int readResult(Model& model, RecordReader& reader, int (*confirm)(Model&, uint8_t)) {
    // The byte is taken first because only then does the reader show whether it was there; with a
    // message cut short, confirm is not called and the model is left alone.
    const uint8_t result = reader.U8();
    return reader.Failed() ? -1 : confirm(model, result);
}

// Types without a row, such as 99 and 104, are refused as unknown. The two lambdas capture
// nothing, which is what lets them stand in the table as plain function pointers.
const struct {
    uint8_t type;
    TradeReader read;
} kTradeReaders[] = {
    {96, ReadTransactionOpened},
    {97, ReadTransactionAnswer},
    {98, ReadTradeOffer},
    {100, ReadTransactionAccepted},
    {101, [](Model& m, RecordReader& r) { return readResult(m, r, ReadTransactionOpenConfirm); }},
    {102, [](Model& m, RecordReader& r) { return readResult(m, r, ReadTransactionAnswerConfirm); }},
    {103, ReadTradeOfferConfirm},
    {105, ReadTransactionAcceptConfirm},
    {106, ReadQuitTradeConfirm},
    {107, ReadTransactionCancelled},
};

} // namespace

int readTradeMessage(Model& model, RecordReader& reader) {
    const uint8_t type = reader.U8();
    // A type read from an empty message means nothing, so it is not looked up; that case and an
    // unknown type both end in the failure below.
    if (!reader.Failed()) {
        for (const auto& entry : kTradeReaders) {
            if (entry.type == type) {
                return entry.read(model, reader);
            }
        }
    }
    reader.Fail();
    return -1;
}

namespace {

class ProbeKnownCharacters : public KnownCharacters {
public:
    void Add(int32_t id, const char* name, const char* title) override {
        // Id 0 is passed over, so it never gets a name.
        if (id != 0) {
            // The length is bounded by the field size, so a name that fills its field without a
            // closing zero is not read past its end.
            m_Names[id] = {std::string(name, strnlen(name, kNameSize)),
                           std::string(title, strnlen(title, kTitleSize))};
        }
    }
    // Both buffers are written even for an unknown id, which gives two empty strings. They must
    // hold kNameBuffer and kTitleBuffer bytes; longer text is cut and still closed with a zero.
    void GetName(int32_t id, char* name, char* title) override {
        const auto found = m_Names.find(id);
        std::snprintf(name, kNameBuffer, "%s", found != m_Names.end() ? found->second.first.c_str() : "");
        std::snprintf(title, kTitleBuffer, "%s", found != m_Names.end() ? found->second.second.c_str() : "");
    }
    void Save() override {}

private:
    std::map<int32_t, std::pair<std::string, std::string>> m_Names;
};

void printTradeThings(FILE* out, const char* title, const ThingMap& map) {
    std::fprintf(out, "  %s:", title);
    for (const Thing* thing : map) {
        std::fprintf(out, " %d \"%s\" %.2f", thing->m_iId, thing->m_pPreset->m_szName, thing->m_fCondition);
    }
    std::fprintf(out, "\n");
}

void printTrade(FILE* out, const Model& model) {
    // The pending partner is a field of the model and not of the transaction, so it is printed
    // even when no trade is open.
    std::fprintf(out, "trade of %d: pending partner %d request %s\n", model.m_iId, model.m_iTradePartner,
                 model.m_bRequestPending ? "pending" : "none");
    if (const Transaction* trade = model.m_pTransaction) {
        std::fprintf(out, "  open with %d, state %d, %s\n", trade->m_iPartner, trade->m_uState,
                     trade->m_bOpenedHere ? "opened here" : "opened by the partner");
        printTradeThings(out, "own offer", trade->m_OwnOffer);
        std::fprintf(out, "  own cash %d %d %d\n", trade->m_aiOwnCash[0], trade->m_aiOwnCash[1],
                     trade->m_aiOwnCash[2]);
        printTradeThings(out, "partner's offer", trade->m_PartnerOffer);
        std::fprintf(out, "  partner's cash %d %d %d\n", trade->m_aiPartnerCash[0], trade->m_aiPartnerCash[1],
                     trade->m_aiPartnerCash[2]);
    } else {
        std::fprintf(out, "  no trade\n");
    }
    printTradeThings(out, "backpack", model.m_Backpack);
    std::fprintf(out, "  cash %d %d %d\n", model.m_aiCash[0], model.m_aiCash[1], model.m_aiCash[2]);
}

// The server message a command describes, type byte first; empty for bad arguments.
std::vector<uint8_t> tradeMessage(const std::string& command, std::istream& words) {
    int a = 0;
    int b = 0;
    int c = 0;
    std::string name;
    // Here and below the arguments are read as part of the test; when one is missing, no later
    // name matches either and the empty result tells the caller so.
    if (command == "invited" && words >> a >> name) {
        return trade::opened(a, name, "");
    }
    if (command == "answered" && words >> a >> name) {
        std::string answer;
        // The answer word may be left out: anything but "yes", or nothing, counts as a no.
        words >> answer;
        return trade::answer(a, answer == "yes", name, "");
    }
    if (command == "partneroffer" && words >> a >> b) {
        std::vector<trade::OfferedThing> things;
        trade::OfferedThing thing{};
        while (words >> thing.id >> thing.presetId >> thing.condition) {
            things.push_back(thing);
        }
        // The second number is the first of the three cash amounts, the others being 0: "1 50 7 12
        // 0.5" gives a first byte of 1, cash 50, 0, 0 and thing 7 of preset 12 at condition 0.5.
        return trade::offer(static_cast<uint8_t>(a), things, {b, 0, 0});
    }
    if (command == "accepted" && words >> a >> b) {
        return trade::accepted(static_cast<uint8_t>(a), static_cast<uint8_t>(b));
    }
    if (command == "cancelled" && words >> a) {
        return trade::cancelled(static_cast<uint8_t>(a));
    }
    if (command == "confirm" && words >> a >> b) {
        // Optional, and used by 103 and 105 only; it stays 0 when absent. The state of 105 below
        // works the same way.
        words >> c;
        const auto r = static_cast<uint8_t>(b);
        switch (a) {
        case 101:
            return trade::openConfirm(r);
        case 102:
            return trade::answerConfirm(r);
        case 103:
            return trade::offerConfirm(r, static_cast<uint8_t>(c));
        case 105: {
            int state = 0;
            words >> state;
            return trade::acceptConfirm(r, static_cast<uint8_t>(c), static_cast<uint8_t>(state));
        }
        case 106:
            return trade::quitConfirm(r);
        default:
            // A number without a confirmation makes the whole command fail.
            return {};
        }
    }
    return {};
}

} // namespace

bool runTradeCommand(OfflineWorld& world, FILE* out, const std::string& command, std::istream& words) {
    Model* model = commandCreature(world, command,
                                   {"invited", "answered", "partneroffer", "accepted", "cancelled", "confirm",
                                    "offer", "offercash", "cash", "trade"},
                                   words);
    if (model == nullptr) {
        return false;
    }
    int32_t amounts[3] = {};
    if (command == "trade") {
        printTrade(out, *model);
        return true;
    }
    if (command == "cash") {
        if (!(words >> amounts[0] >> amounts[1] >> amounts[2])) {
            return false;
        }
        // Set directly, without a message; amounts is filled completely first, so a bad argument
        // leaves the model's cash unchanged.
        std::copy(amounts, amounts + 3, model->m_aiCash);
        return true;
    }
    if (command == "offer" || command == "offercash") {
        Transaction* trade = model->m_pTransaction;
        int thing = 0;
        const bool cash = command == "offercash";
        // The null test comes first, so without an open trade no argument is read and no method
        // called. Then the command decides between three amounts and one thing id.
        if (trade == nullptr ||
            (cash ? !(words >> amounts[0] >> amounts[1] >> amounts[2]) : !(words >> thing))) {
            return false;
        }
        const int result = cash ? trade->OfferCash(amounts) : trade->OfferThing(thing);
        std::fprintf(out, "%s -> %d\n", command.c_str(), result);
        return true;
    }
    const std::vector<uint8_t> bytes = tradeMessage(command, words);
    if (bytes.empty()) {
        return false;
    }
    RecordReader reader(bytes.data(), bytes.size());
    // Only the printed line shows a refusal; the command itself succeeds once its bytes could be
    // built.
    const int result = readTradeMessage(*model, reader);
    std::fprintf(out, "trade message %d -> %d\n", bytes[0], result);
    return true;
}

KnownCharacters* createProbeKnownCharacters(WorldLogic*) {
    // Not kept here, so the caller owns the new object. The WorldLogic argument is not used.
    return new ProbeKnownCharacters;
}
