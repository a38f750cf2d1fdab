// The creature updates (packet types 0 to 3): the creatures near the player with their motion records,
// the own player's state, the piles on the ground, the target point and the party's state bytes. A
// creature an update does not mention is removed. Every field is read through the message's bounded
// reader; a record is read whole before it changes anything. A message cut short moves the known
// creatures of the records before the cut and nothing else: creatures and piles are made, piles changed
// and anything removed only from a message read whole, and within bounds a real crowd never reaches.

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
#include "net/UpdateRecords.h"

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
constexpr int kStatSlotCount = UpdateStats::kSlots;
constexpr int kStatSlots[kStatSlotCount] = {11, 12, 18, 9,  10, 19, 13, 8,  3, 2, 15,
                                            21, 6,  7,  17, 1,  0,  14, 20, 4, 5, 16};
constexpr uint32_t kStatPresenceMask = (1u << kStatSlotCount) - 1;
constexpr float kHeadingOffset = 3.141592f;
constexpr float kMotionCodeScale = 128.0f;
constexpr float kPileCodeScale = 16.0f;
constexpr float kCodeOrigin = 128.0f;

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

// How far from its origin an update's codes reach (65535 / 128 units).
constexpr float kCodeReach = 512.0f;

bool withinReach(float value, float low, float high) {
    return value >= low - kCodeReach && value <= high + kCodeReach;
}

// An update's origin is the own player's place as the server sees it, and every place the update codes
// lies within kCodeReach of it. An origin that is not finite, or so far off the world limits that nothing
// it codes lies on the map, refuses the whole update with one log line (an infinite origin made every
// coded place, and the motion towards it, NaN). An update too short to hold one is left to its reader.
bool originOnMap(int type, const RecordReader& reader) {
    RecordReader peek(reader.Cursor(), reader.Remaining());
    UpdateHeader header;
    readCountAndOrigin(peek, header);
    const D3DXVECTOR3& origin = header.origin;
    if (peek.Failed() || (withinReach(origin.x, Model::kWorldMin, Model::kWorldMax) &&
                          withinReach(origin.y, Model::kWorldBottom, Model::kWorldTop) &&
                          withinReach(origin.z, Model::kWorldMin, Model::kWorldMax))) {
        return true;
    }
    logDebug("Update %d: the origin (%g, %g, %g) lies off the map: refused\n", type,
             static_cast<double>(origin.x), static_cast<double>(origin.y), static_cast<double>(origin.z));
    return false;
}

float decodeMotionCode(uint16_t code, float origin) {
    return static_cast<float>(code) / kMotionCodeScale + origin - kCodeOrigin;
}

// The presence bits, then one byte for each present slot; the bytes are checked before they are read.
bool readStatBlock(RecordReader& reader, UpdateStats& block) {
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
void applyStatBlock(Model& creature, const UpdateStats& block) {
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
void decodePlace(const uint8_t* bytes, const D3DXVECTOR3& origin, CreatureMotion& motion) {
    const uint32_t word = readLe24(bytes);
    motion.step = static_cast<int32_t>(word & 0x1FFFu);
    motion.heading = static_cast<float>((word >> 13) & 0x7FFu) / 32.0f - kHeadingOffset;
    motion.position.x = decodeMotionCode(readLeU16(bytes + 3), origin.x);
    motion.position.y = decodeMotionCode(readLeU16(bytes + 5), origin.y);
    motion.position.z = decodeMotionCode(readLeU16(bytes + 7), origin.z);
}

// The part mask with the combat bit and the health byte (four bytes), then the stat block.
void readMaskAndHealth(const uint8_t* bytes, RecordReader& reader, CreatureMotion& motion) {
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
                        CreatureMotion& motion) {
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
        motion.kind = CreatureMotion::Kind::kShort;
        const uint32_t word = readLeU32(bytes + 9);
        motion.parameter = static_cast<int32_t>(word & 0x7FFFFFFFu);
        motion.combat = (word >> 31) != 0;
    } else if (moving) {
        motion.kind = CreatureMotion::Kind::kFull;
        motion.parameter = readLeI32(bytes + 9);
        readMaskAndHealth(bytes + 13, reader, motion);
    } else {
        motion.kind = CreatureMotion::Kind::kStill;
        motion.step = 0;
        readMaskAndHealth(bytes + 9, reader, motion);
    }
}

// The move goes to the first free place of the queue; a full queue has its last place replaced by the
// newest move.
void queueMove(Model& creature, const CreatureMotion& motion) {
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

void applyCreatureState(Model& creature, const CreatureMotion& motion) {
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

void applyMotion(Model& creature, bool isNew, int type, const CreatureMotion& motion) {
    switch (motion.kind) {
    case CreatureMotion::Kind::kShort:
    case CreatureMotion::Kind::kFull:
        queueMove(creature, motion);
        if (motion.kind == CreatureMotion::Kind::kFull) {
            applyCreatureState(creature, motion);
        }
        applyCombat(creature, motion.combat);
        if (isNew) {
            placeNewCreature(creature, type, motion.position);
        }
        break;
    case CreatureMotion::Kind::kStill:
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
    case CreatureMotion::Kind::kNone:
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
    UpdateStats stats;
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

// The packed 40-bit record, least significant first: kind, then the x, y and z codes of 12 bits.
void readPackedPile(RecordReader& reader, const D3DXVECTOR3& origin, UpdatePile& pile) {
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

// One line a message for what the bounds refused.
void logRefusals(int type, int creatures, int piles) {
    if (creatures > 0 || piles > 0) {
        logDebug("Update %d: %d new creatures and %d new piles refused (at most %d and %d a message, %d "
                 "and %d in all)\n",
                 type, creatures, piles, PlayerLogic::kMaxNewCreatures, PlayerLogic::kMaxNewPiles,
                 PlayerLogic::kMaxCreatures, PlayerLogic::kMaxPiles);
    }
}

} // namespace

void PlayerLogic::OnCreatureUpdate(int type, RecordReader& reader) {
    const bool world = type == 0 || type == 1;
    std::optional<ScopedPoint> point;
    if (world) {
        logDebug("Packet %d\n", type);
        point.emplace(type == 0 ? kPacket0Point : kPacket1Point);
    }
    if (!originOnMap(type, reader)) {
        return;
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
        logDebug("Update %d cut short: no creature or pile made or removed\n", type);
    }
}

bool PlayerLogic::UpdateWorld(RecordReader& reader) {
    UpdateHeader header;
    if (!readWorldHeader(reader, *m_pPlayer, header) ||
        !ReadCreatureRecords(0, header.count, header.origin, reader)) {
        return false;
    }
    logRefusals(0, AddNewcomers(0), 0);
    return true;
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
    if (reader.Failed()) {
        return false;
    }
    logRefusals(2, AddNewcomers(2), 0);
    return true;
}

bool PlayerLogic::UpdateOwnCharacter(RecordReader& reader) {
    UpdateHeader header;
    OwnState own;
    if (!readOwnHeader(reader, 1, *m_pPlayer, header, own) ||
        !ReadCreatureRecords(1, header.count, header.origin, reader)) {
        return false;
    }
    m_UpdatePiles.clear();
    const int passedOver = ReadPiles(header.origin, false, reader) + ReadPiles(header.origin, true, reader);
    if (passedOver > 0) {
        logDebug("Update 1: %d piles with id 0 are passed over\n", passedOver);
    }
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
    const int refusedCreatures = AddNewcomers(1);
    logRefusals(1, refusedCreatures, ApplyPiles());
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
    if (reader.Failed()) {
        return false;
    }
    logRefusals(3, AddNewcomers(3), 0);
    return true;
}

// A known creature takes its record at once; the record of an id not known yet waits for the end of
// the message (AddNewcomers).
bool PlayerLogic::ReadCreatureRecords(int type, int32_t count, const D3DXVECTOR3& origin,
                                      RecordReader& reader) {
    m_Newcomers.clear();
    if (count < 0 || !reader.CheckCount(static_cast<uint32_t>(count), kCreatureRecordMin)) {
        logDebug("Update %d: %d creature records do not fit in the message\n", type, count);
        reader.Fail();
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        NewcomerRecord record;
        readCreatureRecord(reader, type, origin, record.id, record.motion);
        if (reader.Failed()) {
            return false;
        }
        // Id 0 names the maps' placeholder: its record is read and changes nothing.
        if (record.id == 0) {
            continue;
        }
        Model* creature = FindCreature(record.id);
        if (creature == nullptr) {
            m_Newcomers.push_back(record);
            continue;
        }
        creature->m_bUpdated = 1;
        applyMotion(*creature, false, type, record.motion);
    }
    return true;
}

// The creatures of a message read whole that were not known: each is made, up to kMaxNewCreatures a
// message and kMaxCreatures in all; a second record of the same id goes to the creature the first made.
// Returns the number of creatures refused.
int PlayerLogic::AddNewcomers(int type) {
    int made = 0;
    int refused = 0;
    int32_t firstMade = 0;
    for (const NewcomerRecord& record : m_Newcomers) {
        bool isNew = false;
        Model* creature = FindCreature(record.id);
        if (creature == nullptr) {
            if (made == kMaxNewCreatures || m_Mobs.Count() + m_Appearing.Count() >= kMaxCreatures) {
                ++refused;
                continue;
            }
            creature = MakeCreature(record.id);
            isNew = true;
            firstMade = made++ == 0 ? record.id : firstMade;
        }
        creature->m_bUpdated = 1;
        applyMotion(*creature, isNew, type, record.motion);
    }
    m_Newcomers.clear();
    // One line a message, however many creatures it brings.
    if (made == 1 && (type == 0 || type == 1)) {
        logDebug("Nowy gracz ID - %d \n", firstMade);
    } else if (made > 1 && (type == 0 || type == 1)) {
        logDebug("Nowy gracz ID - %d and %d more\n", firstMade, made - 1);
    }
    return refused;
}

// The creature of the id among the creatures with a mesh, else among those waiting for one; null when
// neither holds it.
Model* PlayerLogic::FindCreature(int32_t id) {
    if (Model* known = findInOrder(m_Mobs, id); known != m_Mobs.Sentinel()) {
        return known;
    }
    if (Model* waiting = m_Appearing.Find(id); waiting != m_Appearing.Sentinel()) {
        return waiting;
    }
    return nullptr;
}

// A new creature of the id, waiting for its appearance.
Model* PlayerLogic::MakeCreature(int32_t id) {
    auto* creature = new MobClient(this);
    creature->m_iId = id;
    if (creature->m_iType >= 0 && creature->m_iType < kCreatureMeshes) {
        creature->m_pMesh = m_apCreatureMeshes[creature->m_iType];
    }
    m_Appearing.Insert(creature);
    m_AppearingList.Append(creature);
    return creature;
}

// One list of piles, kept until the message is read whole (ApplyPiles). Returns the number of piles
// with id 0 passed over.
int PlayerLogic::ReadPiles(const D3DXVECTOR3& origin, bool withMarker, RecordReader& reader) {
    const uint8_t count = reader.U8();
    if (!reader.CheckCount(count, withMarker ? kMarkedPileRecordSize : kPileRecordSize)) {
        logDebug("Update 1: %d piles do not fit in the message\n", count);
        return 0;
    }
    int passedOver = 0;
    logDebug("NumberOfBackPack  %d\n", count);
    for (int i = 0; i < count; ++i) {
        UpdatePile pile;
        pile.id = reader.I32();
        readPackedPile(reader, origin, pile);
        pile.withMarker = withMarker;
        if (withMarker) {
            pile.marker = reader.U8();
        }
        if (reader.Failed()) {
            return passedOver;
        }
        // Id 0 is the map's "not found": such a pile could never be found again nor removed.
        if (pile.id == 0) {
            ++passedOver;
            continue;
        }
        m_UpdatePiles.push_back(pile);
    }
    return passedOver;
}

// The piles of a message read whole: a known pile takes the record's kind, a new one is made at the
// record's place (with the list's marker object when it carries one), up to kMaxNewPiles a message and
// kMaxPiles in all; the piles not mentioned go. Returns the number of piles refused.
int PlayerLogic::ApplyPiles() {
    m_SeenPiles.clear();
    int made = 0;
    int refused = 0;
    for (const UpdatePile& pile : m_UpdatePiles) {
        if (ItemHolder* known = m_ItemHolders.Find(pile.id); known != m_ItemHolders.Sentinel()) {
            known->m_iCreatorValue = pile.kind;
            m_SeenPiles.insert(pile.id);
            continue;
        }
        if (made == kMaxNewPiles || m_ItemHolders.Count() >= kMaxPiles) {
            ++refused;
            continue;
        }
        auto* holder = new ItemHolder(this, pile.position.x, pile.position.y, pile.position.z, nullptr);
        holder->m_iId = pile.id;
        holder->m_iCreatorValue = pile.kind;
        if (pile.withMarker) {
            holder->m_uMarkerIndex = pile.marker;
            // An index beyond the markers gives the first; without markers the pile has none.
            holder->m_pMesh = m_Markers.Count() == 0            ? nullptr
                              : pile.marker < m_Markers.Count() ? m_Markers[pile.marker]
                                                                : m_Markers[0];
        }
        m_ItemHolders.Insert(holder);
        m_SeenPiles.insert(pile.id);
        ++made;
    }
    m_UpdatePiles.clear();
    RemoveUnseenPiles();
    return refused;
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
