// The server's character and model records (93, 94, 95, 111, 120, the tavern contents 86) and the
// new-character record the client writes. Every record is checked whole against what remains before it
// changes the model: counts against the bytes that follow, the skill indexes against the skill table.

#include "engine/LittleEndian.h"
#include "engine/Log.h"
#include "logic/BallManager.h"
#include "logic/ItemHolder.h"
#include "logic/KnownCharacters.h"
#include "logic/LocalPlayer.h"
#include "logic/LogicServices.h"
#include "logic/Model.h"
#include "logic/ModelPreset.h"
#include "logic/ModelSkill.h"
#include "logic/PlayerClient.h"
#include "logic/RecordReader.h"
#include "logic/Skill.h"
#include "logic/StartRaceParameters.h"
#include "logic/TavernActions.h"
#include "logic/ThingPreset.h"
#include "logic/ThingPresetCache.h"
#include "logic/WorldLogic.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kStartupSkip = 5; // the type byte and the four bytes after it
constexpr int kOwnCharacterRecord = 95;
constexpr size_t kThingEntry = 8;
constexpr size_t kSlotSize = 24;
// The last of these 195 bytes, at offset 194, is the skill count, so ReadPlayerInfo can work out
// the whole length before it consumes anything.
constexpr size_t kPlayerInfoFixed = 195; // up to the skill entries
constexpr size_t kSkillEntry = 16;
// After the skills come the 16-byte name, the 32-byte title, one percentage byte for each of the
// three pools and the appearance block.
constexpr size_t kPlayerInfoTail = 16 + 32 + 3 + SmallRecord::kSize;
// The condition travels as a 16-bit count of 1/8192 steps: 8192 becomes 1.0 and 4096 becomes 0.5.
constexpr float kConditionUnit = 1.0f / 8192.0f;
constexpr int kWelcomeStyle = 11;

constexpr const char* kWelcomeLines[] = {
    "Welcome to the world of Velkari Reruva.\n",
    "Your first task is to find a guide.\n",
    "Select him [LMB] and then choose the [TELL] communication channel (see the bottom of your screen).\n",
    "Press [ENTER] and type \221HI\222 and press [ENTER] again.\n",
    "The guide will inform you about the game.\n",
};

// The little-endian int32 at offset `at` from the reader, which must hold it.
int32_t peekI32(const RecordReader& reader, size_t at) {
    return readLeI32(reader.Cursor() + at);
}

// The length of the 95 record, or 0 when its counts do not fit the bytes that remain.
size_t ownCharacterLength(const RecordReader& reader) {
    // The worn count follows the 5 skipped bytes, 12 of position, 1 of type and 4 of cash: 5 + 12
    // + 1 + 4 = 22. A field added before it in ReadCharacter must move this offset too.
    constexpr size_t kWornCountAt = 22;
    if (!reader.Has(kWornCountAt + 4)) {
        return 0;
    }
    const int32_t worn = peekI32(reader, kWornCountAt);
    // Dividing the remaining bytes bounds the count before it is multiplied, so a huge count
    // cannot overflow the offset below. The bound is loose, since it ignores the bytes ahead of
    // the entries; the Has and Need calls that follow make the exact test.
    if (worn < 0 || static_cast<size_t>(worn) > reader.Remaining() / kThingEntry) {
        return 0;
    }
    // With 2 worn things the backpack count sits at 22 + 4 + 16 = 42; with 3 carried things the
    // record is then 42 + 4 + 24 = 70 bytes long.
    const size_t backpackAt = kWornCountAt + 4 + kThingEntry * static_cast<size_t>(worn);
    if (!reader.Has(backpackAt + 4)) {
        return 0;
    }
    const int32_t backpack = peekI32(reader, backpackAt);
    if (backpack < 0 || static_cast<size_t>(backpack) > reader.Remaining() / kThingEntry) {
        return 0;
    }
    return backpackAt + 4 + kThingEntry * static_cast<size_t>(backpack);
}

// The length of a 120 record after its model id, or 0 when it does not fit the bytes that remain.
size_t appearanceLength(const RecordReader& reader) {
    if (!reader.Has(1)) {
        return 0;
    }
    const uint8_t* bytes = reader.Cursor();
    // From type 16 on the record is the short form: type byte, preset byte and a 4-byte scale.
    // ReadAppearance branches on the same limit, so the two must change together.
    if (static_cast<int8_t>(bytes[0]) >= 16) {
        return 6;
    }
    size_t at = 1;
    for (int i = 0; i < Model::kHeldItems; ++i) {
        if (!reader.Has(at + 2)) {
            return 0;
        }
        // An empty held item is just its zero mesh id, 2 bytes; any other id is followed by two
        // 16-bit values, 6 bytes in all.
        at += readLeU16(bytes + at) != 0 ? 6 : 2;
    }
    // The effect count is a signed byte in ReadAppearance as well. A negative one is refused here,
    // because the offset arithmetic below would take it as a large positive number.
    if (!reader.Has(at + 1) || static_cast<int8_t>(bytes[at]) < 0) {
        return 0;
    }
    // One byte for the count, then 6 for each effect: its id and two values. The fixed end holds
    // the scale, the appearance block, level, run speed and the speed percentage.
    at += 1 + 6 * static_cast<size_t>(bytes[at]);
    return at + 4 + SmallRecord::kSize + 2 + 2 + 1;
}

// The thing of an entry (the reader on it), or null for thing id 0 and for a preset the game data does
// not hold (refused through presets); the entry is consumed either way.
Thing* readThingEntry(Model& model, RecordReader& reader, ListedPresets& presets) {
    const uint16_t presetId = reader.U16();
    const int32_t id = reader.I32();
    const uint16_t condition = reader.U16();
    if (id == 0 || model.m_pOwner == nullptr || model.m_pOwner->m_pThingPresetCache == nullptr) {
        return nullptr;
    }
    ThingPreset* preset = presets.Find(id, presetId);
    if (preset == nullptr) {
        return nullptr;
    }
    // The caller takes over the new thing and has to put it in a slot or map, or hand it to
    // ReleaseThing.
    auto* thing = new Thing(*preset, id);
    thing->m_fCondition = static_cast<float>(condition) * kConditionUnit;
    return thing;
}

// Each coordinate is read in its own statement, because the order in which constructor arguments
// are evaluated is not fixed and x, y and z could be swapped.
D3DXVECTOR3 readPosition(RecordReader& reader) {
    D3DXVECTOR3 position;
    position.x = reader.F32();
    position.y = reader.F32();
    position.z = reader.F32();
    return position;
}

// The block's address is taken before Skip moves the reader past it, so the appearance is read
// from the bytes just stepped over.
void readAppearanceBytes(Model& model, RecordReader& reader) {
    const uint8_t* bytes = reader.Cursor();
    if (bytes != nullptr && reader.Skip(SmallRecord::kSize)) {
        model.m_Appearance.Read(bytes, bytes + SmallRecord::kSize);
    }
}

// The model's things before a new own-character record: kept until the model goes, so that nothing
// that still points at one (a screen, a quick slot) sees it freed.
void releaseThings(Model& model) {
    for (ThingMap* map : {&model.m_Worn, &model.m_Backpack}) {
        for (Thing* thing : *map) {
            model.ReleaseThing(thing);
        }
        map->Clear();
    }
    for (auto* node = model.m_CarriedEquipped.Head(); node != nullptr; node = node->next) {
        model.ReleaseThing(node->value);
    }
    model.m_CarriedEquipped.Clear();
}

// Unlike things, which are released and kept, the skill entries are deleted at once. The list is
// cleared right after, so no node is left pointing at a freed entry.
void clearSkills(Model& model) {
    model.m_Steps.ClearAndDelete();
    model.m_NewSteps.clear();
    for (auto* node = model.m_Skills.Head(); node != nullptr; node = node->next) {
        delete node->value;
    }
    model.m_Skills.Clear();
}

// Expects a count already checked against the record's length. An unknown skill is dropped after
// its 16 bytes are read, which keeps the next entry aligned. GrantLevelSteps comes last, when
// level and points are in the entry.
void readSkills(Model& model, RecordReader& reader, int count) {
    for (int i = 0; i < count; ++i) {
        const int32_t index = reader.I32();
        const float level = reader.F32();
        const int32_t points = reader.I32();
        const int32_t left = reader.I32();
        Skill* skill = skillAt(index);
        if (skill == nullptr) {
            logDebug("Player record: skill %d is not in the skill table, dropped\n", index);
            continue;
        }
        auto* entry = new ModelSkill(skill, &model);
        model.m_Skills.Append(entry);
        entry->m_fLevel = level;
        entry->m_iPoints = points;
        entry->m_iPointsLeft = left;
        entry->GrantLevelSteps(0);
    }
}

// Current and previous position are set alike, so the jump to a server place does not look like
// movement between two steps. The ring gets the place in its first and its current entry.
void setPositions(Model& model, const D3DXVECTOR3& position) {
    model.m_vPos = position;
    model.m_vPrevPos = position;
    model.m_avPosRing[0] = position;
    model.m_avPosRing[model.m_iRingIndex] = position;
    model.m_dSimTime = 0.0;
}

void tellPlaceTaken(bool* placeTaken, bool taken) {
    if (placeTaken != nullptr) {
        *placeTaken = taken;
    }
}

// Writes a length byte, the text cut to `limit` characters and its terminator.
void writeFreeText(uint8_t*& cursor, const char* text, size_t capacity, size_t limit) {
    // The capacity keeps strnlen inside a field without terminator. The limit must not exceed 255,
    // as the length goes out in one byte. A 5-character text takes 7 bytes: the length, the
    // characters and the zero.
    const size_t length = std::min(strnlen(text, capacity), limit);
    *cursor++ = static_cast<uint8_t>(length);
    std::memcpy(cursor, text, length);
    cursor[length] = 0;
    cursor += length + 1;
}

} // namespace

// Replaces type, cash and things with the server's. A refused place leaves the old position but
// the rest of the record still applies; placeTaken reports which it was, and the return value
// tells whether the record fitted.
bool PlayerClient::ReadCharacter(RecordReader& reader, bool* placeTaken) {
    const size_t length = ownCharacterLength(reader);
    // A length of 0 means the counts were bad. Asking for one byte more than remains then makes
    // Need refuse the record through the same path as a short one.
    if (!reader.Need(length != 0 ? length : reader.Remaining() + 1, "Own character record")) {
        return false;
    }
    reader.Skip(kStartupSkip);
    const D3DXVECTOR3 position = readPosition(reader);
    const bool taken = AcceptServerPlace(position, "Own character record");
    if (taken) {
        setPositions(*this, position);
        m_vStartPos = position;
    }
    tellPlaceTaken(placeTaken, taken);
    // GestureAction turns a gesture down while this timer is above zero, so none starts right
    // after the record.
    m_fStepTimer = 1.0f;
    SetType(reader.I8());
    m_aiCash[0] = reader.I32();
    // The old effects, things, slots and modifiers are emptied before the new things are placed,
    // so a second record replaces the first instead of adding to it.
    m_Effects.ClearAndDelete();
    releaseThings(*this);
    m_Slots.ResetThingSlots(*this);
    if (m_pHolder != nullptr) {
        m_pHolder->Clear();
    }
    ClearDerivedModifiers();
    UpdateDerivedStats();
    // Mesh id 0 means nothing held, and the renderer skips such an item.
    for (HeldItem& held : m_aHeldItems) {
        held.iMeshId = 0;
    }
    // Serves both the worn and the carried list, so refused presets are logged together once both
    // are read.
    ListedPresets presets(m_pOwner != nullptr ? m_pOwner->m_pThingPresetCache : nullptr, kOwnCharacterRecord);
    const int32_t worn = reader.I32();
    for (int32_t i = 0; i < worn; ++i) {
        Thing* thing = readThingEntry(*this, reader, presets);
        if (thing == nullptr) {
            continue;
        }
        // Set for the requirement check and the placing, then cleared whether or not the thing
        // found a slot. Entries without a thing skip ahead before this point.
        m_pThingBeingEquipped = thing;
        if ((thing->m_pPreset->m_uArrivalFlags & 4) != 0) {
            thing->CheckRequirements(*this);
        }
        if (thing->Place(*this) != 0) {
            ReleaseThing(thing); // placed nowhere: kept until the model goes
        }
        m_pThingBeingEquipped = nullptr;
    }
    Thing* hand = m_Slots.At(10);
    // The null test comes first because two empty slots would also compare equal. A thing filling
    // both slots gets its held effects through slot 10 alone.
    if (hand != nullptr && m_Slots.At(4) == hand) {
        m_Slots.AttachHeldEffects(*this, *hand->m_pPreset, 10);
    }
    const int32_t carried = reader.I32();
    for (int32_t i = 0; i < carried; ++i) {
        if (Thing* thing = readThingEntry(*this, reader, presets)) {
            m_Backpack.Insert(thing);
        }
    }
    presets.LogRefusals();
    m_bAppearanceChanged = 1;
    UpdateLoad();
    return true;
}

// Reads the character's statistics, skills, names and pools. The length stays one byte beyond what
// remains unless the fixed part is there and its skill count is not negative, so either failure is
// refused before the model changes.
bool PlayerClient::ReadPlayerInfo(RecordReader& reader, bool* placeTaken) {
    size_t length = reader.Remaining() + 1;
    if (reader.Has(kPlayerInfoFixed)) {
        const int count = static_cast<int8_t>(reader.Cursor()[kPlayerInfoFixed - 1]);
        length = count >= 0 ? kPlayerInfoFixed + kSkillEntry * static_cast<size_t>(count) + kPlayerInfoTail
                            : length;
    }
    if (!reader.Need(length, "Player record")) {
        return false;
    }
    reader.Skip(kStartupSkip);
    const D3DXVECTOR3 position = readPosition(reader);
    const bool taken = AcceptServerPlace(position, "Player record");
    if (taken) {
        m_vPos = m_vPrevPos = m_vStartPos = position;
        m_dSimTime = 0.0;
    }
    tellPlaceTaken(placeTaken, taken);
    m_fStepTimer = 1.0f;
    m_iId = reader.I32();
    // The clock arrives as second, minute, hour and waits in locals until the model is filled;
    // atmSetTime takes hour, minute, second.
    const int weather = reader.I8();
    const int second = reader.I8();
    const int minute = reader.I8();
    const int hour = reader.I8();
    m_iFame = reader.I32();
    m_iExperienceTotal = reader.I32();
    logDebug("ExpTotal %d", m_iExperienceTotal);
    m_iExperienceCounted = m_iExperienceTotal;
    m_aiLevelRecord[0] = m_iExperienceTotal;
    m_aiLevelRecord[1] = reader.I32();
    m_aiKills[0] = reader.U16();
    m_aiKills[1] = reader.U16();
    // Deaths arrive with index 1 first, the reverse of the kills above.
    m_aiDeaths[1] = reader.U16();
    m_aiDeaths[0] = reader.U16();
    m_Level.fBase = reader.F32();
    // The bases of all attributes come first, then the type byte, then all bonuses, so these two
    // loops cannot be merged. The experience loops below likewise read one field for all
    // attributes before the next field.
    for (StatValue& attribute : m_aAttributes) {
        attribute.fBase = reader.F32();
    }
    SetType(reader.I8());
    m_bAppearanceChanged = 1;
    for (StatValue& attribute : m_aAttributes) {
        attribute.fBonus = reader.F32();
    }
    for (AttributeExperience& experience : m_aAttributeExperience) {
        experience.weight.fBonus = reader.I16();
    }
    for (AttributeExperience& experience : m_aAttributeExperience) {
        experience.weight.fBase = reader.I16();
    }
    for (AttributeExperience& experience : m_aAttributeExperience) {
        experience.iGained = reader.I32();
    }
    for (AttributeExperience& experience : m_aAttributeExperience) {
        experience.iLeft = reader.I32();
    }
    // The id comes twice in the record; this later one stays and is what the name is stored under.
    m_iId = reader.I32();
    clearSkills(*this);
    readSkills(*this, reader, reader.I8());
    reader.FullText(m_szName, kNameField);
    reader.FullText(m_szTitle, kTitleField);
    if (m_pOwner != nullptr && m_pOwner->m_pCharacterNames != nullptr) {
        m_pOwner->m_pCharacterNames->Add(m_iId, m_szName, m_szTitle);
    }
    m_iCurrentStep = 0;
    if (logicServices().atmSetTime != nullptr) {
        logicServices().atmSetTime(weather, hour, minute, second);
    }
    UpdateDerivedStats();
    for (StatPool* pool : {&m_Health, &m_PhysicalFatigue, &m_MentalFatigue}) {
        // Needs the derived stats updated first, since the byte is a percentage of the pool's
        // maximum: 50 with a maximum of 80 gives 40.
        pool->fCurrent = static_cast<float>(reader.U8()) * 0.01f * pool->Maximum();
    }
    readAppearanceBytes(*this, reader);
    m_bAppearanceChanged = 1;
    decideInfluence(*this);
    m_Slots.EquipAll(*this);
    // A total of zero experience marks a new character; each such record prints the welcome lines
    // again.
    if (m_iExperienceTotal == 0) {
        for (const char* line : kWelcomeLines) {
            chatAddText(line, kWelcomeStyle, 0);
        }
    }
    return true;
}

bool Model::ReadCharacterId(RecordReader& reader, bool* placeTaken) {
    if (!reader.Need(kStartupSkip + 12 + 3 * kSlotSize, "Character list")) {
        return false;
    }
    reader.Skip(kStartupSkip);
    const D3DXVECTOR3 start = readPosition(reader);
    const bool taken = AcceptServerPlace(start, "Character list");
    if (taken) {
        m_vStartPos = start;
        setPositions(*this, m_vStartPos);
    }
    tellPlaceTaken(placeTaken, taken);
    for (int slot = 0; slot < 3; ++slot) {
        const int32_t id = reader.I32();
        // One byte longer than the field, for the terminator. The buffer lasts for one pass of the
        // loop, so setCharacterSlot must copy a name it wants to keep.
        char name[kNameField + 1];
        reader.FullText(name, kNameField);
        const int32_t value = reader.I32();
        logDebug("Character ID %d\n", id);
        if (logicServices().setCharacterSlot != nullptr) {
            logicServices().setCharacterSlot(slot, id, name, value);
        }
    }
    return true;
}

// Returns the continuation, or -1 with page and result untouched. A continuation of 0 moves on a
// page: list 3 gives page 4, while any other value keeps page 3.
int Model::ReadTavernContents(RecordReader& reader, int32_t* page, int32_t* result) {
    if (!reader.Need(kStartupSkip, "Tavern contents")) {
        return -1;
    }
    reader.Skip(kStartupSkip);
    int32_t list = 0;
    int32_t continuation = 0;
    if (!OnTavernContents(*this, reader, list, continuation)) {
        return -1;
    }
    *page = continuation == 0 ? list + 1 : list;
    *result = continuation;
    return continuation;
}

bool Model::ReadAppearance(RecordReader& reader) {
    const size_t length = appearanceLength(reader);
    if (!reader.Need(length != 0 ? length : reader.Remaining() + 1, "Appearance record")) {
        return false;
    }
    SetType(reader.I8());
    m_iCurrentStep = 0;
    m_iAnim = 0;
    if (m_iType >= 16) {
        m_iModelPresetId = reader.U8();
        m_fScale = reader.F32();
        logDebug("Mob Apperance ID %d RaceID %d  ModelPresetID %d\n", m_iId, m_iType, m_iModelPresetId);
        ApplyModelPreset(*this);
        m_bAppearanceChanged = 1;
        return true;
    }
    for (HeldItem& held : m_aHeldItems) {
        held.iMeshId = reader.U16();
        // An empty item keeps its old values, which the renderer does not look at while the mesh
        // id is 0.
        if (held.iMeshId != 0) {
            held.aiValues[0] = reader.U16();
            held.aiValues[1] = reader.U16();
        }
    }
    m_Effects.ClearAndDelete();
    const int effects = reader.I8();
    for (int i = 0; i < effects; ++i) {
        const int32_t id = reader.U16();
        // Braces fix the reading order from left to right, so the first value is the first in the
        // record.
        const int32_t values[4] = {reader.U16(), reader.U16(), 0, 0};
        m_Effects.Insert(new EffectEntry(id, values));
    }
    m_fScale = reader.F32();
    readAppearanceBytes(*this, reader);
    m_Level.fTotal = reader.U16();
    m_RunSpeed.fFirst = reader.U16();
    // A percentage byte: 150 gives a factor of 1.5.
    m_fSpeedFactor = static_cast<float>(reader.U8()) * 0.01f;
    m_bAppearanceChanged = 1;
    return true;
}

// True means the message was complete, even when the place itself was refused and the model stayed
// where it was.
bool Model::ReadPosition(RecordReader& reader) {
    if (!reader.Need(12, "Position message")) {
        return false;
    }
    const D3DXVECTOR3 position = readPosition(reader);
    if (AcceptServerPlace(position, "Position message")) {
        placeModelAt(*this, position, 0.0f);
    }
    return true;
}

// The full size is checked before the first byte is written, so a false return leaves cursor,
// buffer and length as they were. The size is added to length, which the caller must therefore
// start, as SelectCharacterAction does with 0.
bool Model::WriteNewCharacter(uint8_t*& cursor, const uint8_t* end, int32_t* length) const {
    // Cut to the same limits as in writeFreeText, so the checked size matches what is written. The
    // length bytes and terminators must be part of kNewCharacterSize.
    const size_t first = std::min(strnlen(m_szDescription, sizeof(m_szDescription)), kFirstTextMax);
    const size_t second = std::min(strnlen(m_szSecondText, sizeof(m_szSecondText)), kSecondTextMax);
    const size_t size = kNewCharacterSize + first + second;
    if (cursor == nullptr || end < cursor || static_cast<size_t>(end - cursor) < size) {
        return false;
    }
    // Fixed offsets: id 0, type 4, random value 5, scale 9, name 13, title 29, ending at 61.
    writeLeI32(cursor, m_iId);
    cursor[4] = static_cast<uint8_t>(m_iType);
    writeLeU32(cursor + 5, g_pStartRaceParameters != nullptr ? g_pStartRaceParameters->m_uRandom : 0);
    writeLeF32(cursor + 9, m_fScale);
    std::memcpy(cursor + 13, m_szName, kNameField);
    std::memcpy(cursor + 29, m_szTitle, kTitleField);
    cursor += 61;
    writeFreeText(cursor, m_szDescription, sizeof(m_szDescription), kFirstTextMax);
    writeFreeText(cursor, m_szSecondText, sizeof(m_szSecondText), kSecondTextMax);
    for (const StatValue& attribute : m_aAttributes) {
        writeLeF32(cursor, attribute.fBonus);
        cursor += 4;
    }
    for (const AttributeExperience& experience : m_aAttributeExperience) {
        writeLeF32(cursor, experience.weight.fBonus);
        cursor += 4;
    }
    m_Appearance.Write(cursor, end);
    if (length != nullptr) {
        *length += static_cast<int32_t>(size);
    }
    return true;
}
