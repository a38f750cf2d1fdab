// The creature updates (packet types 0 to 3): the creatures near the player with their motion records,
// the own player's state, the piles on the ground, the target point and the party's state bytes. A
// creature an update does not mention is removed. Every field is read through the message's bounded
// reader; a record is read whole before it changes anything, so a message cut short keeps the records
// before the cut and nothing after it.

#include "engine/LittleEndian.h"
#include "engine/Log.h"
#include "logic/ItemHolder.h"
#include "logic/MeshObject.h"
#include "logic/MobClient.h"
#include "logic/PlayerClient.h"
#include "logic/RecordReader.h"
#include "models/CreatureParams.h"
#include "net/PartyRecords.h"
#include "net/PlayerLogic.h"
#include "net/ProfilingPoint.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace {

constexpr char kPacket0Point[] = "Packet0 ";
constexpr char kPacket1Point[] = "Packet1 ";
constexpr char kDeletePoint[] = "DeleteNoVisible";
constexpr char kDeleteOnePoint[] = "DeleteM";
// A creature record is at least its id and the two bytes that carry nothing.
constexpr size_t kIdSize = 4;
constexpr size_t kCreatureRecordMin = kIdSize + 2;
constexpr size_t kShortRecordSize = 13;
// The full and still records before their stat blocks.
constexpr size_t kFullRecordFixed = 17;
constexpr size_t kStillRecordFixed = 13;
constexpr size_t kPileRecordSize = 9;
constexpr size_t kMarkedPileRecordSize = 10;
constexpr int kStatSlotCount = 22;
constexpr int kStatSlots[kStatSlotCount] = {11, 12, 18, 9,  10, 19, 13, 8,  3, 2, 15,
                                            21, 6,  7,  17, 1,  0,  14, 20, 4, 5, 16};
constexpr uint32_t kStatPresenceMask = (1u << kStatSlotCount) - 1;
constexpr float kHeadingOffset = 3.141592f;
constexpr float kMotionCodeScale = 128.0f;
constexpr float kPileCodeScale = 16.0f;
constexpr float kCodeOrigin = 128.0f;

enum class MotionKind { kNone, kShort, kFull, kStill };

struct StatBlock {
    uint32_t present = 0;
    uint8_t values[kStatSlotCount] = {};
};

// One creature's motion part as the record gives it.
struct Motion {
    MotionKind kind = MotionKind::kNone;
    int32_t step = 0;
    float heading = 0.0f;
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    int32_t parameter = 0;
    bool combat = false;
    uint32_t partMask = 0;
    uint8_t health = 0;
    StatBlock stats;
};

uint32_t readLe24(const uint8_t* bytes) {
    return readLeU16(bytes) | (static_cast<uint32_t>(bytes[2]) << 16);
}

uint32_t read24(RecordReader& reader) {
    const uint32_t low = reader.U16();
    return low | (static_cast<uint32_t>(reader.U8()) << 16);
}

// What every update begins with, right after the type byte: the count of creature records and the
// origin of their position codes.
struct UpdateHeader {
    int32_t count = 0;
    D3DXVECTOR3 origin{0.0f, 0.0f, 0.0f};
};

// The reader stands on the type byte.
void readCountAndOrigin(RecordReader& reader, UpdateHeader& header) {
    reader.Skip(1);
    header.count = reader.I32();
    header.origin.x = reader.F32();
    header.origin.y = reader.F32();
    header.origin.z = reader.F32();
}

float decodeMotionCode(uint16_t code, float origin) {
    return static_cast<float>(code) / kMotionCodeScale + origin - kCodeOrigin;
}

// The presence bits, then one byte for each present slot; the bytes are checked before they are read.
bool readStatBlock(RecordReader& reader, StatBlock& block) {
    block.present = read24(reader) & kStatPresenceMask;
    if (!reader.Has(static_cast<size_t>(std::popcount(block.present)))) {
        reader.Fail();
        return false;
    }
    for (int k = 0; k < kStatSlotCount; ++k) {
        if ((block.present >> k) & 1u) {
            block.values[k] = reader.U8();
        }
    }
    return !reader.Failed();
}

// The block replaces the creature's injury bytes (bit k fills slot s(k)) and is shown on its mesh.
void applyStatBlock(Model& creature, const StatBlock& block) {
    for (BodyPart& part : creature.m_BodyParts.aParts) {
        part.uInjury = 0;
    }
    for (int k = 0; k < kStatSlotCount; ++k) {
        if ((block.present >> k) & 1u) {
            creature.m_BodyParts.aParts[kStatSlots[k]].uInjury = block.values[k];
        }
    }
    creature.m_BodyParts.Apply(creature.m_pMesh);
}

// Step id, heading and position: the nine bytes that begin every motion record (checked by the caller).
void decodePlace(const uint8_t* bytes, const D3DXVECTOR3& origin, Motion& motion) {
    const uint32_t word = readLe24(bytes);
    motion.step = static_cast<int32_t>(word & 0x1FFFu);
    motion.heading = static_cast<float>((word >> 13) & 0x7FFu) / 32.0f - kHeadingOffset;
    motion.position.x = decodeMotionCode(readLeU16(bytes + 3), origin.x);
    motion.position.y = decodeMotionCode(readLeU16(bytes + 5), origin.y);
    motion.position.z = decodeMotionCode(readLeU16(bytes + 7), origin.z);
}

// The part mask with the combat bit and the health byte (four bytes), then the stat block.
void readMaskAndHealth(const uint8_t* bytes, RecordReader& reader, Motion& motion) {
    const uint32_t word = readLe24(bytes);
    motion.partMask = word & 0x7FFFFFu;
    motion.combat = (word >> 23) != 0;
    motion.health = bytes[3];
    readStatBlock(reader, motion.stats);
}

// The fixed part of a record: the bytes at the position, passed over; null (the reader failed) when
// fewer remain.
const uint8_t* takeFixed(RecordReader& reader, size_t size) {
    const uint8_t* bytes = reader.Cursor();
    return reader.Skip(size) ? bytes : nullptr;
}

// A creature record: the id, then the motion part: types 0 and 2 carry a short record or two empty
// bytes, types 1 and 3 a full or a still record. The low 12 bits of the word after the id decide (they
// lie in its first two bytes). The fixed part of each record, id included, is checked whole before it
// is decoded.
void readCreatureRecord(RecordReader& reader, int type, const D3DXVECTOR3& origin, int32_t& id,
                        Motion& motion) {
    if (!reader.Has(kCreatureRecordMin)) {
        reader.Fail();
        return;
    }
    const uint8_t* head = reader.Cursor();
    id = readLeI32(head);
    const bool moving = (readLeU16(head + kIdSize) & 0xFFFu) != 0;
    const bool withState = type == 1 || type == 3;
    if (!withState && !moving) {
        reader.Skip(kCreatureRecordMin);
        return;
    }
    const size_t size = !withState ? kShortRecordSize : moving ? kFullRecordFixed : kStillRecordFixed;
    const uint8_t* record = takeFixed(reader, kIdSize + size);
    if (record == nullptr) {
        return;
    }
    const uint8_t* bytes = record + kIdSize;
    decodePlace(bytes, origin, motion);
    if (!withState) {
        motion.kind = MotionKind::kShort;
        const uint32_t word = readLeU32(bytes + 9);
        motion.parameter = static_cast<int32_t>(word & 0x7FFFFFFFu);
        motion.combat = (word >> 31) != 0;
    } else if (moving) {
        motion.kind = MotionKind::kFull;
        motion.parameter = readLeI32(bytes + 9);
        readMaskAndHealth(bytes + 13, reader, motion);
    } else {
        motion.kind = MotionKind::kStill;
        motion.step = 0;
        readMaskAndHealth(bytes + 9, reader, motion);
    }
}

// The move goes to the first free place of the queue; a full queue has its last place replaced by the
// newest move.
void queueMove(Model& creature, const Motion& motion) {
    int place = Model::kMoveQueue - 1;
    for (int i = 0; i < Model::kMoveQueue; ++i) {
        if (creature.m_aMoveQueue[i].iStepId == 0) {
            place = i;
            break;
        }
    }
    MoveRecord& move = creature.m_aMoveQueue[place];
    move.iStepId = motion.step;
    move.vTarget = motion.position;
    move.fHeading = motion.heading;
    move.aiParams[0] = motion.parameter;
    move.aiParams[1] = 0;
    creature.m_iQueueCount = std::max(creature.m_iQueueCount, place + 1);
}

void applyCombat(Model& creature, bool combat) {
    if (creature.m_iType >= PlayerLogic::kPlayerRaceTypes || combat == (creature.m_bCombat != 0)) {
        return;
    }
    combat ? creature.EnterCombatMode() : creature.LeaveCombatMode();
}

void applyCreatureState(Model& creature, const Motion& motion) {
    creature.m_uPartMask = motion.partMask;
    creature.m_Health.fCurrent = static_cast<float>(motion.health) * 0.01f * creature.m_Health.Maximum();
    applyStatBlock(creature, motion.stats);
}

void placeNewCreature(Model& creature, int type, const D3DXVECTOR3& position) {
    creature.m_vPos = position;
    creature.m_vLastUpdatePos = position;
    if (type == 3) {
        logDebug("LastPOsition=Position\n");
    }
}

void applyMotion(Model& creature, bool isNew, int type, const Motion& motion) {
    switch (motion.kind) {
    case MotionKind::kShort:
    case MotionKind::kFull:
        queueMove(creature, motion);
        if (motion.kind == MotionKind::kFull) {
            applyCreatureState(creature, motion);
        }
        applyCombat(creature, motion.combat);
        if (isNew) {
            placeNewCreature(creature, type, motion.position);
        }
        break;
    case MotionKind::kStill:
        creature.m_fHeading = motion.heading;
        creature.m_vPos = motion.position;
        creature.m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        creature.m_vMoveDelta = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        creature.m_fTurnRate = 0.0f;
        creature.m_vLastUpdatePos = creature.m_vPos;
        applyCreatureState(creature, motion);
        applyCombat(creature, motion.combat);
        if (isNew && type == 3) {
            logDebug("LastPOsition=Position\n");
        }
        break;
    case MotionKind::kNone:
        if (isNew) {
            creature.m_vLastUpdatePos = creature.m_vPos;
        }
        break;
    }
}

// The own player's fields of types 1 and 3 after the origin.
struct OwnState {
    uint32_t partState = 0;
    uint32_t secondMask = 0;
    int8_t health = 0;
    int32_t experience = 0;
    int32_t fame = 0;
    StatBlock stats;
};

void readOwnState(RecordReader& reader, bool withFame, OwnState& own) {
    own.partState = read24(reader);
    own.secondMask = reader.U32();
    own.health = reader.I8();
    own.experience = reader.I32();
    if (withFame) {
        own.fame = reader.I32();
    }
    readStatBlock(reader, own.stats);
}

void setOwnHealth(Model& player, int8_t percent) {
    player.m_Health.fCurrent = static_cast<float>(percent) * 0.01f * player.m_Health.Maximum();
}

// Types 0 and 2: the header, then the own health. False (nothing applied) when it is cut short.
bool readWorldHeader(RecordReader& reader, Model& player, UpdateHeader& header) {
    readCountAndOrigin(reader, header);
    const int8_t health = reader.I8();
    if (reader.Failed()) {
        return false;
    }
    setOwnHealth(player, health);
    return true;
}

// Types 1 and 3: the header, then the own state (type 1 with the fame), applied but for the part
// state, which the caller sets at the end of the update. Type 1 takes the experience only in stage 0,
// type 3 always; both add it up in stage 0. False (nothing applied) when it is cut short.
bool readOwnHeader(RecordReader& reader, int type, Model& player, UpdateHeader& header, OwnState& own) {
    readCountAndOrigin(reader, header);
    const bool withFame = type == 1;
    readOwnState(reader, withFame, own);
    if (reader.Failed()) {
        return false;
    }
    const bool stageZero = g_iStartInforamtionsStatus == 0;
    player.m_uSecondPartMask = own.secondMask;
    setOwnHealth(player, own.health);
    if (stageZero || !withFame) {
        player.m_iExperienceTotal = own.experience;
    }
    if (stageZero) {
        player.AddExperience();
    }
    if (withFame) {
        player.m_iFame = own.fame;
    }
    applyStatBlock(player, own.stats);
    return true;
}

struct PileRecord {
    int32_t id = 0;
    int32_t kind = 0;
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    uint8_t marker = 0;
};

// The packed 40-bit record, least significant first: kind, then the x, y and z codes of 12 bits.
void readPackedPile(RecordReader& reader, const D3DXVECTOR3& origin, PileRecord& pile) {
    const uint64_t low = reader.U32();
    const uint64_t bits = low | (static_cast<uint64_t>(reader.U8()) << 32);
    pile.kind = static_cast<int32_t>(bits & 0xFu);
    const auto code = [&](int shift) {
        return static_cast<float>((bits >> shift) & 0xFFFu) / kPileCodeScale;
    };
    pile.position.x = code(4) + origin.x - kCodeOrigin;
    pile.position.y = code(16) + origin.y - kCodeOrigin;
    pile.position.z = code(28) + origin.z - kCodeOrigin;
}

// The creature of the id, as Find gives it. An update lists its creatures in the map's order as a
// rule, so the node after the last one found is asked before the tree is searched; it answers only
// when no other node carries its id and the id is not one Find answers with the sentinel (the
// reserved id or the sentinel's own): then Find would give that node too.
Model* findInOrder(CreatureMap& map, int32_t id) {
    const CreatureMap::Node* last = map.Cursor();
    CreatureMap::Node* next = last->Next();
    const bool plain = !ModelIdKey::IsReserved(id) && map.Nil()->GetKey() != id;
    const bool alone = last->GetKey() != id && next->Next()->GetKey() != id;
    if (plain && alone && next != map.Nil() && next->GetKey() == id) {
        map.SetCursor(next);
        return next->Value();
    }
    return map.Find(id);
}

} // namespace

void PlayerLogic::OnCreatureUpdate(int type, RecordReader& reader) {
    const bool world = type == 0 || type == 1;
    std::optional<ScopedPoint> point;
    if (world) {
        logDebug("Packet %d\n", type);
        point.emplace(type == 0 ? kPacket0Point : kPacket1Point);
    }
    BeginUpdate();
    bool whole = false;
    switch (type) {
    case 0:
        whole = UpdateWorld(reader);
        break;
    case 1:
        whole = UpdateOwnCharacter(reader);
        break;
    case 2:
        whole = UpdateObjects(reader);
        break;
    default:
        whole = UpdateLastPosition(reader);
        break;
    }
    // The byte after a world body is the report's first byte: 0 (or the end of the message) means none.
    if (whole && world && reader.Has(1)) {
        RecordReader peek(reader.Cursor(), 1);
        if (peek.U8() != 0) {
            RecordReader report(reader.Cursor(), reader.Remaining());
            HandleExtendedReport(report);
        }
    }
    if (whole) {
        DeleteInvisible();
    } else {
        logDebug("Update %d cut short: no creature removed\n", type);
    }
}

bool PlayerLogic::UpdateWorld(RecordReader& reader) {
    UpdateHeader header;
    return readWorldHeader(reader, *m_pPlayer, header) &&
           ReadCreatureRecords(0, header.count, header.origin, reader);
}

bool PlayerLogic::UpdateObjects(RecordReader& reader) {
    UpdateHeader header;
    if (!readWorldHeader(reader, *m_pPlayer, header) ||
        !ReadCreatureRecords(2, header.count, header.origin, reader)) {
        return false;
    }
    const int32_t step = reader.I32();
    if (reader.Failed()) {
        return false;
    }
    RunOwnStep(step, reader);
    return !reader.Failed();
}

bool PlayerLogic::UpdateOwnCharacter(RecordReader& reader) {
    UpdateHeader header;
    OwnState own;
    if (!readOwnHeader(reader, 1, *m_pPlayer, header, own) ||
        !ReadCreatureRecords(1, header.count, header.origin, reader)) {
        return false;
    }
    m_SeenPiles.clear();
    ReadPiles(header.origin, false, reader);
    ReadPiles(header.origin, true, reader);
    const uint8_t targetFlag = reader.U8();
    int32_t target[3] = {};
    if (targetFlag != 0) {
        for (int32_t& coordinate : target) {
            coordinate = reader.I32();
        }
    }
    if (reader.Failed()) {
        return false;
    }
    m_pPlayer->m_bHasDestination = targetFlag != 0 ? 1 : 0;
    if (targetFlag != 0) {
        std::copy(std::begin(target), std::end(target), m_pPlayer->m_aiDestination);
    }
    if (!ReadPartyStates(reader)) {
        return false;
    }
    RemoveUnseenPiles();
    m_pPlayer->SetPartState(static_cast<int32_t>(own.partState));
    return true;
}

bool PlayerLogic::UpdateLastPosition(RecordReader& reader) {
    UpdateHeader header;
    OwnState own;
    if (!readOwnHeader(reader, 3, *m_pPlayer, header, own) ||
        !ReadCreatureRecords(3, header.count, header.origin, reader)) {
        return false;
    }
    const int32_t step = reader.I32();
    if (reader.Failed()) {
        return false;
    }
    RunOwnStep(step, reader);
    m_pPlayer->SetPartState(static_cast<int32_t>(own.partState));
    return !reader.Failed();
}

bool PlayerLogic::ReadCreatureRecords(int type, int32_t count, const D3DXVECTOR3& origin,
                                      RecordReader& reader) {
    if (count < 0 || !reader.CheckCount(static_cast<uint32_t>(count), kCreatureRecordMin)) {
        logDebug("Update %d: %d creature records do not fit in the message\n", type, count);
        reader.Fail();
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        Motion motion;
        readCreatureRecord(reader, type, origin, id, motion);
        if (reader.Failed()) {
            return false;
        }
        bool isNew = false;
        Model* creature = FindOrCreateCreature(id, type, isNew);
        if (creature == nullptr) {
            continue;
        }
        creature->m_bUpdated = 1;
        applyMotion(*creature, isNew, type, motion);
    }
    return true;
}

// The creature of the id among the creatures with a mesh, else among those waiting for one; a new id
// makes a creature that waits for its appearance. Id 0 names the maps' placeholder: its record is read
// and changes nothing.
Model* PlayerLogic::FindOrCreateCreature(int32_t id, int type, bool& isNew) {
    isNew = false;
    if (id == 0) {
        return nullptr;
    }
    if (Model* known = findInOrder(m_Mobs, id); known != m_Mobs.Sentinel()) {
        return known;
    }
    if (Model* waiting = m_Appearing.Find(id); waiting != m_Appearing.Sentinel()) {
        return waiting;
    }
    auto* creature = new MobClient(this);
    creature->m_iId = id;
    if (creature->m_iType >= 0 && creature->m_iType < kCreatureMeshes) {
        creature->m_pMesh = m_apCreatureMeshes[creature->m_iType];
    }
    m_Appearing.Insert(creature);
    m_AppearingList.Append(creature);
    if (type == 0 || type == 1) {
        logDebug("Nowy gracz ID - %d \n", id);
    }
    isNew = true;
    return creature;
}

// One list of piles: a known pile takes the record's kind, a new one is made at the record's place (with
// the list's marker object when it carries one). Every pile read is seen.
void PlayerLogic::ReadPiles(const D3DXVECTOR3& origin, bool withMarker, RecordReader& reader) {
    const uint8_t count = reader.U8();
    if (!reader.CheckCount(count, withMarker ? kMarkedPileRecordSize : kPileRecordSize)) {
        logDebug("Update 1: %d piles do not fit in the message\n", count);
        return;
    }
    logDebug("NumberOfBackPack  %d\n", count);
    for (int i = 0; i < count; ++i) {
        PileRecord pile;
        pile.id = reader.I32();
        readPackedPile(reader, origin, pile);
        if (withMarker) {
            pile.marker = reader.U8();
        }
        if (reader.Failed()) {
            return;
        }
        // Id 0 is the map's "not found": such a pile could never be found again nor removed.
        if (pile.id == 0) {
            logDebug("Update 1: a pile with id 0 is passed over\n");
            continue;
        }
        m_SeenPiles.insert(pile.id);
        if (ItemHolder* known = m_ItemHolders.Find(pile.id); known != m_ItemHolders.Sentinel()) {
            known->m_iCreatorValue = pile.kind;
            continue;
        }
        auto* holder = new ItemHolder(this, pile.position.x, pile.position.y, pile.position.z, nullptr);
        holder->m_iId = pile.id;
        holder->m_iCreatorValue = pile.kind;
        if (withMarker) {
            holder->m_uMarkerIndex = pile.marker;
            // An index beyond the markers gives the first; without markers the pile has none.
            holder->m_pMesh = m_Markers.Count() == 0            ? nullptr
                              : pile.marker < m_Markers.Count() ? m_Markers[pile.marker]
                                                                : m_Markers[0];
        }
        m_ItemHolders.Insert(holder);
    }
}

void PlayerLogic::RemoveUnseenPiles() {
    for (auto* node = m_ItemHolders.First(); node != m_ItemHolders.Nil();) {
        ItemHolder* pile = node->Value();
        if (m_SeenPiles.count(pile->m_iId) != 0) {
            node = node->Next();
            continue;
        }
        node = m_ItemHolders.EraseAndNext(node);
        delete pile;
    }
    m_SeenPiles.clear();
}

// One state byte per member of the own party; without a party the bytes are passed over.
bool PlayerLogic::ReadPartyStates(RecordReader& reader) {
    const int8_t count = reader.I8();
    if (count < 0 || !reader.Has(static_cast<size_t>(count))) {
        logDebug("Update 1: %d party bytes do not fit in the message\n", count);
        reader.Fail();
        return false;
    }
    const uint8_t* states = reader.Cursor();
    reader.Skip(static_cast<size_t>(count));
    const PartyRecordReaders& party = partyRecordReaders();
    if (m_pPlayer->m_pParty != nullptr && party.setMemberStates != nullptr) {
        party.setMemberStates(m_pPlayer->m_pParty, states, count);
    }
    return true;
}

void PlayerLogic::BeginUpdate() {
    for (PtrList<Model>* list : {&m_Models, &m_AppearingList}) {
        for (auto* node = list->Head(); node != nullptr; node = node->next) {
            node->value->m_bUpdated = 0;
        }
    }
}

void PlayerLogic::DeleteInvisible() {
    ScopedPoint point(kDeletePoint);
    for (auto* node = m_Models.Head(); node != nullptr;) {
        Model* creature = node->value;
        if (creature->m_bUpdated) {
            node = node->next;
            continue;
        }
        node = m_Models.Remove(node);
        if (m_Mobs.Find(creature->m_iId) == creature) {
            m_Mobs.EraseFound();
        }
        GiveBackBody(*creature);
        ScopedPoint deleting(kDeleteOnePoint);
        delete creature;
    }
    for (auto* node = m_AppearingList.Head(); node != nullptr;) {
        Model* creature = node->value;
        if (creature->m_bUpdated) {
            node = node->next;
            continue;
        }
        node = m_AppearingList.Remove(node);
        if (m_Appearing.Find(creature->m_iId) == creature) {
            m_Appearing.EraseFound();
        }
        ScopedPoint deleting(kDeleteOnePoint);
        delete creature;
    }
}
