/*
 * Reads single server structure messages into a model, and runs the script commands that build
 * such messages or show the state they leave. A command first finds its creature; it is then
 * carried out directly, or turned into message bytes that go through the same dispatch by type as
 * any other message. What the readers store for the screens lies in one object for the whole
 * probe, so the shop, offer and contents lines are printed from there after the message has been
 * read.
 */
#include "tools/logicprobe/ProbeStructures.h"

#include "logic/BallManager.h"
#include "logic/Model.h"
#include "logic/RecordReader.h"
#include "logic/Structure.h"
#include "logic/Tavern.h"
#include "logic/ThingPreset.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoStructures.h"
#include "tools/gamedata/StructureRecords.h"
#include "tools/logicprobe/OfflineWorld.h"
#include "tools/logicprobe/ProbeCommand.h"

#include <algorithm>
#include <iterator>
#include <vector>

int readStructureMessage(Model& model, RecordReader& reader, StructureScreens& screens) {
    const uint8_t type = reader.U8();
    // The type byte is already consumed, so the skip is one short of the body offset; each reader
    // below then starts at the first byte of its body.
    reader.Skip(structure::kBodyOffset - 1);
    if (reader.Failed()) {
        return -1;
    }
    switch (type) {
    case 73:
        return OnStructureActionResult(model, reader, screens.shop);
    case 86:
        // This reader answers with a truth value, turned into 0 or -1 so that a refusal looks the
        // same to the caller as in the other cases.
        return OnTavernContents(model, reader, screens.contentsList, screens.contentsContinuation) ? 0 : -1;
    case 87:
        return OnTavernClearResult(model, reader, screens.startupState);
    case 88:
        return OnTavernReserveResult(model, reader);
    case 89:
        return OnTavernInsertResult(model, reader, screens.offer);
    case 90:
        return OnTavernUpgradeResult(model, reader);
    case 91:
        return OnTavernGetResult(model, reader);
    case 92:
        return OnTavernPutResult(model, reader);
    case 108:
        return model.OnUpdateSector(reader);
    default:
        // Failing the reader as well as returning -1 lets a caller that looks only at the reader
        // notice the unknown type.
        reader.Fail();
        return -1;
    }
}

namespace {

// Shared by the commands of all creatures in a run; what one message stored stays until a later
// one overwrites it.
StructureScreens g_ProbeScreens;

// Prints no line end, so that the goods and lost things of one list share a line. An empty list
// prints its title alone.
void printThingList(FILE* out, const char* title, const PtrList<Thing>& list) {
    std::fprintf(out, " %s:", title);
    for (auto* node = list.Head(); node != nullptr; node = node->next) {
        std::fprintf(out, " %d \"%s\" %.2f", node->value->m_iId, node->value->m_pPreset->m_szName,
                     node->value->m_fCondition);
    }
}

void printTavern(FILE* out, const Model& model) {
    std::fprintf(out, "tavern of %d: mark %d request %s\n", model.m_iId, model.m_iTavernRequest,
                 model.m_bRequestPending ? "pending" : "none");
    const Tavern* tavern = model.m_pTavern;
    if (tavern == nullptr) {
        std::fprintf(out, "  no room\n");
        return;
    }
    std::fprintf(out, "  room quality %d, %d things a list\n", tavern->m_uRoomQuality, tavern->Capacity());
    for (int i = 0; i < Tavern::kLists; ++i) {
        std::fprintf(out, "  list %d", i);
        printThingList(out, "goods", tavern->m_aGoods[i]);
        printThingList(out, "lost", tavern->m_aLost[i]);
        std::fprintf(out, "\n");
    }
}

void printOffer(FILE* out, const TavernOffer& offer) {
    std::fprintf(out, "tavern offer \"%s\": %s\n", offer.text.szName, offer.text.szDescription);
    for (int kind = 0; kind < kTavernRoomKinds; ++kind) {
        // Bit number kind says whether that room is on offer: a mask of 5 prints kinds 0 and 2.
        if ((offer.uRoomMask >> kind & 1) != 0) {
            std::fprintf(out, "  room kind %d Cost: %d\n", kind, offer.aiPrices[kind]);
        }
    }
}

// The frame's structure step of the player logic: the structure under the model becomes its structure
// in use; then a pending sector query goes out as step 7536 with the query word.
void findStructure(FILE* out, OfflineWorld& world, Model& model) {
    BallManager* grid = world.m_pBallManager;
    float distance = 0.0f;
    Structure* found = grid->FindStructureAt(model.m_vPos, distance);
    if (found != nullptr) {
        useStructure(model, *found);
        std::fprintf(out, "structure under %d: %d \"%s\" type %d hologram %d\n", model.m_iId, found->m_iId,
                     found->m_szName, found->m_iType, found->m_iTexture2);
    } else {
        // Finding nothing does not clear the structure in use; the line names the one kept, or 0
        // when there is none.
        const Structure* kept = model.m_pStructureInUse;
        std::fprintf(out, "no structure under %d (in use: %d)\n", model.m_iId,
                     kept != nullptr ? kept->m_iId : 0);
    }
    if (grid->m_bQueryPending) {
        // Cleared before the step runs, so a request is tried once even when the step returns
        // non-zero and nothing is sent.
        grid->m_bQueryPending = 0;
        int32_t params[3] = {grid->m_iQueryWord, 0, 0};
        // The query word packs the column into the low 16 bits and the row above them: 0x00030002
        // is column 2, row 3.
        std::fprintf(out, "sector query: column %d row %d\n", grid->m_iQueryWord & 0xFFFF,
                     grid->m_iQueryWord >> 16);
        if (model.RunStep(kSectorQueryStep, params) == 0) {
            world.SendValue(kSectorQueryStep, params[0]);
        }
    }
}

// The message a command describes; empty for bad arguments.
std::vector<uint8_t> structureMessage(const std::string& command, std::istream& words) {
    int result = 0;
    // Each of these commands starts with the result code, of which only the low byte goes into the
    // message.
    if (!(words >> result)) {
        return {};
    }
    const auto r = static_cast<uint8_t>(result);
    int quality = 0;
    structure::Cash cash{};
    if (command == "enter") {
        return structure::enterAnswer(r, demo::kShopName, demo::kShopDescription);
    }
    if (command == "tavernoffer") {
        return structure::tavernInsertAnswer(r, demoTavernOffer());
    }
    // A non-zero result ends the test early: no more words are read, and quality and cash stay 0.
    // With result 0 all four must follow, so "0 2 10 20 30" is quality 2 and cash 10, 20, 30; if
    // one is missing, the empty return at the end is reached.
    if (command == "reserve" && (r != 0 || words >> quality >> cash[0] >> cash[1] >> cash[2])) {
        return structure::tavernReserveAnswer(r, static_cast<uint8_t>(quality), cash);
    }
    // The same rule as for reserve, but here the quality comes after the three amounts.
    if (command == "upgrade" && (r != 0 || words >> cash[0] >> cash[1] >> cash[2] >> quality)) {
        return structure::tavernUpgradeAnswer(r, cash, static_cast<uint8_t>(quality));
    }
    if (command == "tavernput") {
        return structure::tavernPutAnswer(r);
    }
    if (command == "tavernget") {
        return structure::tavernGetAnswer(r);
    }
    if (command == "tavernquit") {
        return structure::tavernClearAnswer(r);
    }
    return {};
}

// Needs at least one byte, as the type is printed from the first. The reader's result is printed
// and not returned, so a message the reader refuses still counts as a command that ran.
bool feed(FILE* out, Model& model, const std::vector<uint8_t>& bytes) {
    RecordReader reader(bytes.data(), bytes.size());
    const int result = readStructureMessage(model, reader, g_ProbeScreens);
    std::fprintf(out, "structure message %d -> %d\n", bytes[0], result);
    return true;
}

} // namespace

bool runStructureCommand(OfflineWorld& world, FILE* out, const std::string& command, std::istream& words) {
    // The word stream is handed on, so the arguments below are read from where this lookup leaves
    // it.
    Model* model =
        commandCreature(world, command,
                        {"sectors", "structure", "enter", "tavernoffer", "reserve", "upgrade", "tavernput",
                         "tavernget", "tavernquit", "contents", "tavern", "fame", "influence", "place"},
                        words);
    if (model == nullptr) {
        return false;
    }
    if (command == "sectors") {
        for (const std::vector<uint8_t>& packet : demoSectorPackets()) {
            feed(out, *model, packet);
        }
        return true;
    }
    if (command == "structure") {
        findStructure(out, world, *model);
        return true;
    }
    if (command == "tavern") {
        printTavern(out, *model);
        return true;
    }
    if (command == "influence") {
        std::fprintf(out, "influence of %d: %d\n", model->m_iId, model->m_iCoreInfluence);
        return true;
    }
    if (command == "place") {
        D3DXVECTOR3 at{0.0f, 0.0f, 0.0f};
        if (!(words >> at.x >> at.y >> at.z)) {
            return false;
        }
        // The present, previous and last valid positions and the whole ring change together; if
        // one kept the old place, code comparing them would see a long move.
        model->m_vPos = model->m_vPrevPos = model->m_vLastValidPos = at;
        std::fill(std::begin(model->m_avPosRing), std::end(model->m_avPosRing), at);
        return true;
    }
    if (command == "fame") {
        return static_cast<bool>(words >> model->m_iFame);
    }
    if (command == "contents") {
        int quality = 0;
        int list = 0;
        int continuation = 0;
        if (!(words >> quality >> list >> continuation)) {
            return false;
        }
        std::vector<structure::StoredThing> things;
        structure::StoredThing thing{};
        // A thing is three words, and reading ends at the first triple that is not whole: "7 12
        // 0.5 8" gives one thing and drops the 8. No things at all is valid too.
        while (words >> thing.id >> thing.presetId >> thing.condition) {
            things.push_back(thing);
        }
        feed(out, *model,
             structure::tavernContents(static_cast<uint8_t>(quality), static_cast<uint8_t>(list),
                                       static_cast<uint16_t>(continuation), things));
        std::fprintf(out, "contents list %d continuation %d\n", g_ProbeScreens.contentsList,
                     g_ProbeScreens.contentsContinuation);
        return true;
    }
    const std::vector<uint8_t> bytes = structureMessage(command, words);
    if (bytes.empty()) {
        return false;
    }
    feed(out, *model, bytes);
    // The body's first byte is the result. The screen texts are printed only for 0, since after
    // another result they could still be those of an earlier message.
    if (command == "enter" && bytes[structure::kBodyOffset] == 0) {
        std::fprintf(out, "shop \"%s\": %s\n", g_ProbeScreens.shop.szName, g_ProbeScreens.shop.szDescription);
        WarnShopReputation(*model);
    } else if (command == "tavernoffer" && bytes[structure::kBodyOffset] == 0) {
        printOffer(out, g_ProbeScreens.offer);
    }
    return true;
}
