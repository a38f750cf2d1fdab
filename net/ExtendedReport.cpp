// The extended report behind a world update: the server's sequence number, then typed records of what
// happened since the last update (combat, deaths, weather, introductions, things gained and lost,
// skills, game messages, trades, tells and party messages, appearances) up to a record type 0. Records
// carry no length: each reader consumes exactly its record through the message's bounded reader. An
// unknown record or a record cut short ends the report; the records before it stay applied.

#include "engine/InputStep.h"
#include "engine/Log.h"
#include "logic/CreatureEffect.h"
#include "logic/ItemRecords.h"
#include "logic/PlayerClient.h"
#include "logic/RecordReader.h"
#include "logic/Slots.h"
#include "logic/SnapshotWindow.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "logic/ThingPresetCache.h"
#include "logic/TradeActions.h"
#include "net/CharacterNames.h"
#include "net/CombatTexts.h"
#include "net/GameMessages.h"
#include "net/Introductions.h"
#include "net/NetScreens.h"
#include "net/PartyRecords.h"
#include "net/PlayerLogic.h"
#include "net/ProfilingPoint.h"
#include "net/ReportTally.h"
#include "world/Atmospherics.h"

#include <algorithm>
#include <array>

namespace {

constexpr char kReportPoint[] = "Extended Report";
constexpr char kAppearancePoint[] = "ModelAppearance";
constexpr int kRangedShotRecord = 10;
constexpr int32_t kIntroductionStep = 720;
constexpr size_t kIntroductionSize = 52;
constexpr float kHitTimer = -0.7f;
constexpr int kHitEffectState = 1;
constexpr int kHitEffectScale = 40;
constexpr int kSequenceBits = 32;

// The records the report knows (10 and every other type end it).
bool isReportRecord(int type) {
    static constexpr int kTypes[] = {1,  2,   3,   4,   5,   7,   8,   9,   16,  32, 34, 48,
                                     49, 50,  51,  52,  53,  75,  76,  94,  95,  96, 97, 98,
                                     99, 100, 107, 117, 118, 119, 120, 121, 122, 123};
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

bool isPartyRecord(int type) {
    return type == 117 || type == 118 || type == 119 || type == 121 || type == 122 || type == 123;
}

// The number of the creature's body parts: its per-part effect lists.
int partCount(const Model& creature) {
    return static_cast<int>(creature.m_PartFxLists.size());
}

// The part's first effect in the hit state starts for damage x 40 milliseconds; false when the part has
// no effects.
bool startHitEffect(Model& creature, int part, int damage) {
    PtrArray<CreatureEffect>& effects = creature.m_PartFxLists[static_cast<size_t>(part)];
    if (effects.Count() == 0) {
        return false;
    }
    for (CreatureEffect* effect : effects) {
        if (effect != nullptr && effect->State() == kHitEffectState) {
            effect->Start(static_cast<unsigned int>(std::max(0, damage * kHitEffectScale)));
            break;
        }
    }
    return true;
}

// The three cash amounts.
std::array<int32_t, 3> cashOf(const Model& player) {
    return {player.m_aiCash[0], player.m_aiCash[1], player.m_aiCash[2]};
}

// Takes the thing out of every place of the model that refers to it.
void forgetThing(Model& player, Thing* thing) {
    for (uintptr_t& slot : player.m_Slots.m_aSlots) {
        if (slot == reinterpret_cast<uintptr_t>(thing)) {
            slot = CSlots::kEmpty;
        }
    }
    for (Thing*& quick : player.m_apQuickSlots) {
        if (quick == thing) {
            quick = nullptr;
        }
    }
    if (player.m_pThingBeingEquipped == thing) {
        player.m_pThingBeingEquipped = nullptr;
    }
    for (auto* node = player.m_CarriedEquipped.Head(); node != nullptr;) {
        node = node->value == thing ? player.m_CarriedEquipped.Remove(node) : node->next;
    }
    while (eraseThing(player.m_NewThings, thing)) {
    }
}

} // namespace

void PlayerLogic::HandleExtendedReport(RecordReader& reader) {
    const uint32_t sequence = reader.U32();
    if (reader.Failed()) {
        return;
    }
    if (m_pPlayer->m_pSnapshots != nullptr) {
        m_pPlayer->m_pSnapshots->Acknowledge(static_cast<int32_t>(sequence));
    }
    const int64_t behind = static_cast<int64_t>(static_cast<uint32_t>(m_iHighestSequence)) - sequence;
    if (behind < 0) {
        m_dwSequenceMask = -behind >= kSequenceBits ? 1u : (m_dwSequenceMask << -behind) | 1u;
        m_iHighestSequence = static_cast<int32_t>(sequence);
    } else if (behind < kSequenceBits) {
        m_dwSequenceMask |= 1u << behind;
    }
    ReportTally tally(m_pThingPresetCache);
    while (reader.Has(1)) {
        RecordReader peek(reader.Cursor(), 1);
        const int type = peek.U8();
        if (type == 0) {
            break;
        }
        ScopedPoint point(kReportPoint);
        if (tally.Begin(type)) {
            logDebug("Packet Type %d\n", type);
        }
        if (!HandleReportRecord(type, reader, tally)) {
            break;
        }
    }
    tally.Finish();
}

// One record, the reader on its type byte; false when the report ends with it. The inventory's refresh
// waits for the report's end (tally).
bool PlayerLogic::HandleReportRecord(int type, RecordReader& reader, ReportTally& tally) {
    if (!isReportRecord(type)) {
        if (type == kRangedShotRecord) {
            m_pCombatTexts->ShotResult(reader);
        }
        RecordReader peek(reader.Cursor(), reader.Remaining());
        const int first = peek.Has(1) ? peek.U8() : 0;
        const int second = peek.Has(1) ? peek.U8() : 0;
        logDebug("Bad Packet %x %x\n", first, second);
        return false;
    }
    reader.Skip(1);
    switch (type) {
    case 1: {
        const int32_t attacker = reader.I32();
        const int damage = reader.I8();
        const int part = reader.I8();
        if (reader.Failed() || part <= 0 || part >= partCount(*m_pPlayer)) {
            break;
        }
        m_pCombatTexts->DamageTaken(attacker, static_cast<float>(damage));
        if (startHitEffect(*m_pPlayer, part, damage)) {
            m_pPlayer->m_fHitTimer = kHitTimer;
            g_bCombatThisFrame = 1;
        }
        break;
    }
    case 2: {
        const int32_t target = reader.I32();
        const int damage = reader.I8();
        reader.Skip(1);
        if (!reader.Failed() && FindCreatureById(target) != nullptr) {
            m_pCombatTexts->DamageDealt(target, static_cast<float>(damage));
        }
        break;
    }
    case 3: {
        const int32_t attacker = reader.I32();
        const int32_t target = reader.I32();
        const int damage = reader.I8();
        const int part = reader.I8();
        Model* victim = reader.Failed() ? nullptr : FindCreatureById(target);
        if (victim != nullptr && part > 0 && part < partCount(*victim)) {
            m_pCombatTexts->DamageOther(attacker, target, static_cast<float>(damage));
            startHitEffect(*victim, part, damage);
        }
        break;
    }
    case 4: {
        const int part = reader.I8();
        if (!reader.Failed()) {
            m_pPlayer->PlayOwnPartEffect(part);
        }
        break;
    }
    case 5: {
        const int32_t id = reader.U16();
        const int part = reader.I8();
        Model* creature = reader.Failed() || id == 0 ? nullptr : FindCreatureById(id);
        if (creature != nullptr) {
            creature->PlayPartEffect(part);
        }
        break;
    }
    case 7: {
        const int32_t victim = reader.I32();
        if (!reader.Failed() && FindCreatureById(victim) != nullptr) {
            m_pCombatTexts->KilledTarget(victim);
            ++m_pPlayer->m_aiKills[0];
        }
        break;
    }
    case 8: {
        const int32_t killer = reader.I32();
        if (!reader.Failed() && FindCreatureById(killer) != nullptr) {
            m_pCombatTexts->KilledBy(killer);
            ++m_pPlayer->m_aiDeaths[0];
        }
        break;
    }
    case 9: {
        const int32_t killer = reader.I32();
        const int32_t victim = reader.I32();
        if (!reader.Failed() && FindCreatureById(killer) != nullptr) {
            m_pCombatTexts->KilledOther(killer, victim);
        }
        break;
    }
    case 16: {
        int values[4] = {};
        for (int& value : values) {
            value = reader.I8();
        }
        if (!reader.Failed()) {
            if (tally.WritesLines()) {
                logDebug("Weather Info %d %d %d %d\n", values[0], values[1], values[2], values[3]);
            }
            atmSetWeatherInfo(values[0], values[1], values[2], values[3]);
        }
        break;
    }
    case 32: {
        const int32_t value = reader.I32();
        if (!reader.Failed() && tally.WritesLines()) {
            logDebug(" *%d* ", value);
        }
        break;
    }
    case 34:
        OnIntroductionRecord(reader);
        break;
    case 48:
        OnThingForBackpack(reader, tally);
        break;
    case 49:
    case 50:
        reader.Skip(2);
        break;
    case 51:
        break;
    case 52:
        reader.Skip(1);
        break;
    case 53: {
        const int32_t id = reader.U16();
        if (!reader.Failed()) {
            OnThingLost(id, tally);
        }
        break;
    }
    case 75: {
        const std::array<int32_t, 3> cash = cashOf(*m_pPlayer);
        if (ReadEarnInfo(*m_pPlayer, reader) && cashOf(*m_pPlayer) != cash) {
            tally.RefreshInventory();
        }
        break;
    }
    case 76: {
        const int carried = m_pPlayer->m_Backpack.Count();
        ReadThingReceived(*m_pPlayer, reader, tally.Carried(), tally.PresetsOf(type));
        if (m_pPlayer->m_Backpack.Count() != carried) {
            tally.RefreshInventory();
        }
        break;
    }
    case 94: {
        const int32_t code = reader.U16();
        if (!reader.Failed()) {
            showGameMessage(code);
        }
        break;
    }
    case 95: {
        const int32_t skill = reader.I16();
        const int32_t level = reader.I16();
        if (!reader.Failed()) {
            m_pPlayer->ApplySkillLevel(skill, level);
            m_pPlayer->m_iCurrentStep = 0;
        }
        break;
    }
    case 120:
        OnAppearanceRecord(reader, tally.WritesLines());
        break;
    default:
        if (isPartyRecord(type)) {
            return ReadPartyRecord(type, reader);
        }
        OnTradeRecord(type, reader, tally);
        break;
    }
    if (reader.Failed()) {
        logDebug("Report record %d cut short: the rest of the report is dropped\n", type);
        return false;
    }
    return true;
}

// Record 34: a known creature greets the own player (step 720 with its id), then the introduction.
void PlayerLogic::OnIntroductionRecord(RecordReader& reader) {
    if (!reader.Has(kIntroductionSize)) {
        reader.Fail();
        return;
    }
    RecordReader peek(reader.Cursor(), reader.Remaining());
    const int32_t id = peek.I32();
    if (Model* creature = id != 0 ? FindCreatureById(id) : nullptr) {
        int32_t params[3] = {m_pPlayer->m_iId, 0, 0};
        creature->RunStep(kIntroductionStep, params);
    }
    if (auto* names = dynamic_cast<CharacterNames*>(m_pCharacterNames)) {
        names->OnIntroduction(reader);
    } else {
        reader.Skip(kIntroductionSize);
    }
}

// Record 48: a new thing of the preset for the own backpack, in new condition; the inventory shows it
// at the report's end. A thing the player already holds is dropped, as the things of message 70 are.
void PlayerLogic::OnThingForBackpack(RecordReader& reader, ReportTally& tally) {
    const int32_t preset = reader.I32();
    const int32_t id = reader.I32();
    const int32_t extra = reader.U16();
    if (reader.Failed()) {
        return;
    }
    if (tally.WritesLines()) {
        logDebug("okradles %d\n", extra);
    }
    if (id == 0 || holdsThingWithId(*m_pPlayer, id) ||
        !tally.Carried().Takes(m_pPlayer->m_Backpack.Count())) {
        return;
    }
    Thing* thing = MakeThing(tally.PresetsOf(ReportTally::kThingForBackpackRecord), id, preset, 1.0f);
    if (thing == nullptr) {
        return;
    }
    m_pPlayer->m_Backpack.Insert(thing);
    tally.ShowInventory();
}

// Record 53: the thing leaves the own player; a worn thing is taken off first. A thing not held changes
// nothing. The inventory (its icons and load) shows the loss at the report's end, and the equipment too
// when the thing was worn.
void PlayerLogic::OnThingLost(int32_t id, ReportTally& tally) {
    PlayerClient& player = *m_pPlayer;
    Thing* thing = findThing(player.m_Backpack, id);
    if (thing == nullptr && (thing = findThing(player.m_Worn, id)) != nullptr) {
        // Taking it off puts it into the backpack, and a fixed thing stays worn in its slots: it leaves
        // all of them.
        thing->Remove(player);
        eraseThing(player.m_Worn, thing);
        tally.RefreshEquipment();
    }
    if (thing == nullptr) {
        return;
    }
    eraseThing(player.m_Backpack, thing);
    forgetThing(player, thing);
    delete thing;
    tally.RefreshInventory();
}

// Record 120: the creature's new appearance, read into the creature with a mesh or the one waiting for
// it; an unknown id is read into the waiting map's placeholder.
void PlayerLogic::OnAppearanceRecord(RecordReader& reader, bool writeLines) {
    ScopedPoint point(kAppearancePoint);
    const int32_t id = reader.I32();
    if (reader.Failed()) {
        return;
    }
    Model* creature = m_Mobs.Find(id);
    if (creature == m_Mobs.Sentinel()) {
        creature = m_Appearing.Find(id);
    }
    if (writeLines) {
        logDebug("Pakiet o wygladzie goscia %d\n", id);
        logDebug(creature != m_Appearing.Sentinel() ? "  OK \n" : "  Bad ID \n");
    }
    creature->ReadAppearance(reader);
}

// Records 96 to 100 and 107: the trade readers and the trade screens; the end of an open trade
// (accepted or cancelled) refreshes the inventory at the report's end.
void PlayerLogic::OnTradeRecord(int type, RecordReader& reader, ReportTally& tally) {
    const NetScreenCalls& screens = netScreenCalls();
    const bool trading = m_pPlayer->m_pTransaction != nullptr;
    switch (type) {
    case 96: {
        Model* partner = ReadTransactionOpened(*m_pPlayer, reader) == 0
                             ? FindCreatureById(m_pPlayer->m_iTradePartner)
                             : nullptr;
        if (partner != nullptr && screens.showTradeRequest != nullptr) {
            screens.showTradeRequest(partner);
        } else if (partner == nullptr) {
            m_pPlayer->m_iTradePartner = 0;
        }
        break;
    }
    case 97:
        if (ReadTransactionAnswer(*m_pPlayer, reader) == 0) {
            callScreen(screens.showTradeProposal);
        }
        break;
    case 98:
        ReadTradeOffer(*m_pPlayer, reader);
        callScreen(screens.tradeUpdate);
        break;
    case 99:
        CIntroductions::ReadIntroductions(dynamic_cast<CharacterNames*>(m_pCharacterNames), reader);
        break;
    case 100:
        callScreen(ReadTransactionAccepted(*m_pPlayer, reader) != 0 ? screens.tradeClose
                                                                    : screens.tradeUpdate);
        if (trading) {
            tally.RefreshInventory();
        }
        break;
    default:
        ReadTransactionCancelled(*m_pPlayer, reader);
        callScreen(screens.tradeClose);
        if (trading) {
            tally.RefreshInventory();
        }
        break;
    }
}

// Tells, party lines and the party's records go to the party code; without it they end the report.
bool PlayerLogic::ReadPartyRecord(int type, RecordReader& reader) {
    const PartyRecordReaders& party = partyRecordReaders();
    if (party.readRecord == nullptr) {
        logDebug("Report record %d has no reader yet: the rest of the report is dropped\n", type);
        return false;
    }
    if (!party.readRecord(*this, type, reader) || reader.Failed()) {
        logDebug("Report record %d cut short: the rest of the report is dropped\n", type);
        return false;
    }
    return true;
}
