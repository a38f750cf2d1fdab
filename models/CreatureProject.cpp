/*
 * Turns the bytes of one creature project into a model that is ready to animate. The entry
 * functions fetch the archive entry and cut the base name; Read then takes the header and mesh
 * block, the skeleton with its animations, the point bodies, the effects, and last the mesh and
 * injury data. Records vary in length, so the record readers share a cursor and leave it where the
 * next record starts. The order matters, because effects look up bones in the skeleton and Finish
 * needs both skeleton and mesh. Failed bodies or effects are only noted in the model.
 */
#include "models/CreatureProject.h"

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/GameDirectory.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "models/BoneEffects.h"
#include "models/CreatureEffect.h"
#include "models/CreatureObject.h"
#include "models/MeshFile.h"
#include "models/MeshFileRecord.h"
#include "models/MeshSideFiles.h"
#include "models/ModelArchive.h"
#include "models/PointBody.h"
#include "models/Skeleton.h"
#include "platform/sys/SysPath.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kNameSize = 256;
// A record whose first integer is this tag has the longer layout. It is 12 bytes larger: 4 for the
// tag and 8 for the count and offset of its effect events (807 + 12 = 819).
constexpr int kAnimationV2Tag = 100;
constexpr int kAnimationV1Size = 807;
constexpr int kAnimationV2Size = 819;
constexpr int kSoundEventSize = 260;
constexpr int kEffectEventSize = 12;
// Here the tag lies in four bytes that both layouts have, so the longer record grows only by the
// flag at byte 75 (91 + 4 = 95).
constexpr int kBodyV2Tag = 11;
constexpr int kBodyV1Size = 91;
constexpr int kBodyV2Size = 95;
constexpr int kPointSize = 12;
constexpr int kEffectHeadSize = 264;
constexpr int kEmitterBlockSize = 280;
constexpr int kSegmentBlockSize = 260;
constexpr int kSegmentSize = 24;

// The header's fields.
struct ProjectHeader {
    int32_t iMeshBlock = 0;
    uint8_t bBodies = 0;
    int32_t iBodyCount = 0;
    int32_t iBodyOffset = 0;
    char szSkeleton[kNameSize] = {};
    // A name without an end is noted here and not refused at once; ReadAnimations turns it into a
    // failure.
    bool bSkeletonNamed = false;
    uint8_t bAnimations = 0;
    int32_t iAnimationCount = 0;
    int32_t iAnimationOffset = 0;
    int32_t iBlendLength = 0;
    int32_t iEffectCount = 0;
    int32_t iEffectOffset = 0;
};

// A name field: true, with the name, when it ends within its first 256 bytes (and within the field).
bool readName(const MeshFileBlock& block, int offset, int fieldSize, char (&out)[kNameSize]) {
    // A larger field is still searched only up to 256 bytes, so the 781-byte animation field gives
    // a limit of 256. On success the bytes of out behind the terminator are left untouched.
    const int limit = fieldSize < kNameSize ? fieldSize : kNameSize;
    for (int i = 0; i < limit; ++i) {
        const uint8_t c = block.U8(offset + i);
        out[i] = static_cast<char>(c);
        if (c == 0) {
            return true;
        }
    }
    out[0] = 0;
    return false;
}

// The name with its directory replaced by the creature directory; false when it does not fit.
bool inDirectory(const char* name, const char* directory, char (&out)[kNameSize]) {
    std::snprintf(out, sizeof(out), "%s", name);
    return replacePathDirectory(out, sizeof(out), directory);
}

} // namespace

class CreatureProjectReader {
public:
    CreatureProjectReader(CCreatureObject& model, CMemFile& file, const char* source)
        : m_Model(model), m_File(file), m_szSource(source) {}

    bool Read(const char* baseName);

private:
    bool Refuse(const char* section, const char* why) const {
        logDebug("Creature project %s: %s %s\n", m_szSource, section, why);
        return false;
    }
    bool Fits(int64_t offset, int64_t count, int64_t size) const {
        return meshBlockFits(m_File, offset, count, size);
    }
    // A section's record count: no more than records of the smallest size fit the entry (events may
    // point back, so the records of a damaged file could otherwise be read again and again).
    int32_t RecordLimit(int32_t count, int smallest) const {
        // An entry of 8070 bytes with records of at least 807 bytes gives a limit of 10, however
        // large the stored count is. A negative count gives 0.
        const int32_t fit = m_File.GetSize() / smallest;
        return count < 0 ? 0 : (count < fit ? count : fit);
    }
    bool ReadHeader();
    bool ReadMeshBlock(const char* baseName);
    bool ReadAnimations();
    bool ReadAnimation(int64_t& cursor);
    void ReadSoundEvents(const MeshFileBlock& record, int fields, CreatureAnimation* animation,
                         int64_t& cursor, bool& fits);
    void ReadEffectEvents(const MeshFileBlock& record, int fields, CreatureAnimation* animation,
                          int64_t& cursor, bool& fits);
    bool ReadPointBodies();
    bool ReadPointBody(int64_t& cursor, std::vector<std::vector<int32_t>>& links);
    bool ReadEffects();
    bool ReadEffect(int64_t& cursor, bool& end);
    void AddEffect(const BoneFxRecord& record);
    void Finish();

    CCreatureObject& m_Model;
    CMemFile& m_File;
    const char* m_szSource;
    ProjectHeader m_Header;
    char m_szDirectory[kNameSize] = {};
    char m_szMeshName[kNameSize] = {};
    // Refers to the start of the entry until ReadMeshBlock moves it, so it must not be used before
    // that. It is initialised from m_File, which therefore has to stay declared above it.
    MeshFileBlock m_MeshBlock{m_File, 0};
    int32_t m_iBodyLimit = 0;
};

bool CreatureProjectReader::ReadHeader() {
    if (!Fits(0, 1, kCreatureProjectHeaderSize)) {
        return Refuse("header", "shorter than 323 bytes");
    }
    // The fields are packed and many start at odd offsets, so they are read by byte offset instead
    // of through a struct. The last one starts at 319 and ends at 323, the size checked above.
    const MeshFileBlock h(m_File, 0);
    m_Header.iMeshBlock = h.I32(4);
    m_Header.bBodies = h.U8(26);
    m_Header.iBodyCount = h.I32(27);
    m_Header.iBodyOffset = h.I32(31);
    m_Header.bSkeletonNamed = readName(h, 36, kNameSize, m_Header.szSkeleton);
    m_Header.bAnimations = h.U8(292);
    m_Header.iAnimationCount = h.I32(293);
    m_Header.iAnimationOffset = h.I32(297);
    m_Header.iBlendLength = h.I32(301);
    m_Header.iEffectCount = h.I32(315);
    m_Header.iEffectOffset = h.I32(319);
    return true;
}

bool CreatureProjectReader::ReadMeshBlock(const char* baseName) {
    if (!Fits(m_Header.iMeshBlock, 1, kCreatureProjectMeshBlockSize)) {
        return Refuse("mesh block", "outside the entry");
    }
    m_MeshBlock = MeshFileBlock(m_File, m_Header.iMeshBlock);
    // The mesh is named only when the first byte is not zero, and the name comes from the
    // project's base name, not from the block.
    if (m_MeshBlock.U8(0) != 0) {
        std::snprintf(m_szMeshName, sizeof(m_szMeshName), "%s.msh", baseName);
    }
    return true;
}

// ---- animations ----

void CreatureProjectReader::ReadSoundEvents(const MeshFileBlock& record, int fields,
                                            CreatureAnimation* animation, int64_t& cursor, bool& fits) {
    const int32_t offset = record.I32(fields);
    const int32_t count = record.I32(fields + 4);
    if (count > 0 && !Fits(offset, count, kSoundEventSize)) {
        fits = false;
        return;
    }
    // An empty list still moves the cursor to its offset when that lies in the entry. When it does
    // not, the cursor stays behind the record itself.
    if (count <= 0 && !Fits(offset, 0, 0)) {
        return;
    }
    // The next record is expected where these events end: offset 2000 with 3 events gives 2780.
    cursor = static_cast<int64_t>(offset) + static_cast<int64_t>(count > 0 ? count : 0) * kSoundEventSize;
    // A null animation skips only the loading of sounds. The cursor has already moved, so the
    // records behind this one are still found.
    for (int32_t i = 0; i < count && animation != nullptr; ++i) {
        const MeshFileBlock event(m_File, offset + i * kSoundEventSize);
        char name[kNameSize];
        if (!readName(event, 0, kNameSize, name) || g_pSoundArchive == nullptr) {
            continue;
        }
        const std::string entry = std::string(m_szDirectory) + name;
        const int index = g_pSoundArchive->Find(entry.c_str());
        if (index < 0) {
            continue;
        }
        if (CSoundItem* item = g_SoundManager.addSoundArchiveIndex(g_pSoundArchive, index, 0,
                                                                   kAnimationSoundFlags, DS3DALG_DEFAULT)) {
            item->m_sSource = entry;
            animation->AddSoundEvent(item, event.I32(256));
        }
    }
}

void CreatureProjectReader::ReadEffectEvents(const MeshFileBlock& record, int fields,
                                             CreatureAnimation* animation, int64_t& cursor, bool& fits) {
    // The count comes first here and the offset second, the reverse of the sound events.
    const int32_t count = record.I32(fields);
    const int32_t offset = record.I32(fields + 4);
    if (count > 0 && !Fits(offset, count, kEffectEventSize)) {
        fits = false;
        return;
    }
    if (count <= 0 && !Fits(offset, 0, 0)) {
        return;
    }
    cursor = static_cast<int64_t>(offset) + static_cast<int64_t>(count > 0 ? count : 0) * kEffectEventSize;
    for (int32_t i = 0; i < count && animation != nullptr; ++i) {
        const MeshFileBlock event(m_File, offset + i * kEffectEventSize);
        animation->AddEffectEvent(event.I32(4), event.I32(8));
    }
}

// One record from the cursor: its animation (skipped when its name does not end or its file does not
// load) and its events; the cursor moves behind the last events read. False when something lies outside
// the entry.
bool CreatureProjectReader::ReadAnimation(int64_t& cursor) {
    if (!Fits(cursor, 1, 4)) {
        return Refuse("animation", "outside the entry");
    }
    const MeshFileBlock peek(m_File, static_cast<int>(cursor));
    const bool second = peek.I32(0) == kAnimationV2Tag;
    const int size = second ? kAnimationV2Size : kAnimationV1Size;
    if (!Fits(cursor, 1, size)) {
        return Refuse("animation", "outside the entry");
    }
    const MeshFileBlock record(m_File, static_cast<int>(cursor));
    // Shifts the field offsets past the tag: the name starts at 18 in the short layout and at 22
    // in the long one.
    const int at = second ? 4 : 0;
    cursor += size;
    char name[kNameSize];
    char path[kNameSize];
    CreatureAnimation* animation = nullptr;
    AnimationCacheEntry* entry = nullptr;
    // The conditions run left to right: a path is built only from a name that ended, and only a
    // built path is looked up. If one fails, animation stays null and the events are walked just
    // to advance the cursor.
    if (readName(record, 18 + at, 781, name) && inDirectory(name, m_szDirectory, path) &&
        m_Model.m_AnimationCache.FindOrLoad(path, &entry, true)) {
        animation = new CreatureAnimation(record.I32(14 + at), record.I32(6 + at), record.I32(10 + at), entry,
                                          record.I32(2 + at));
        m_Model.AddAnimation(animation);
    }
    bool fits = true;
    ReadSoundEvents(record, 799 + at, animation, cursor, fits);
    if (second && fits) {
        ReadEffectEvents(record, 811, animation, cursor, fits);
    }
    return fits || Refuse("animation events", "outside the entry");
}

bool CreatureProjectReader::ReadAnimations() {
    // A project without animations also gets no skeleton here, and Read then fails the whole load.
    if (m_Header.bAnimations == 0) {
        return false;
    }
    char skeletonPath[kNameSize];
    if (!m_Header.bSkeletonNamed || !inDirectory(m_Header.szSkeleton, m_szDirectory, skeletonPath)) {
        return Refuse("skeleton", "name does not fit");
    }
    Skeleton* skeleton = loadSkeletonFromArchive(skeletonPath);
    if (skeleton == nullptr) {
        return false;
    }
    skeleton->deleteBoneTracks();
    m_Model.SetSkeleton(skeleton);
    int64_t cursor = m_Header.iAnimationOffset;
    const int32_t count = RecordLimit(m_Header.iAnimationCount, kAnimationV1Size);
    for (int32_t i = 0; i < count; ++i) {
        if (!ReadAnimation(cursor)) {
            return false;
        }
    }
    return true;
}

// ---- point bodies ----

bool CreatureProjectReader::ReadPointBody(int64_t& cursor, std::vector<std::vector<int32_t>>& links) {
    if (!Fits(cursor, 1, 4)) {
        return Refuse("point body", "outside the entry");
    }
    const bool second = MeshFileBlock(m_File, static_cast<int>(cursor)).I32(0) == kBodyV2Tag;
    const int size = second ? kBodyV2Size : kBodyV1Size;
    if (!Fits(cursor, 1, size)) {
        return Refuse("point body", "outside the entry");
    }
    const MeshFileBlock r(m_File, static_cast<int>(cursor));
    const int at = second ? 4 : 0;
    const int32_t pointCount = r.I32(59);
    const int32_t pointOffset = r.I32(63);
    const int32_t idCount = r.I32(79 + at);
    const int32_t linkCount = r.I32(87 + at);
    const int64_t points = pointCount > 0 ? pointCount : 0;
    // Points, ids and links lie back to back, and only the points have a stored offset. With
    // offset 1000, 3 points and 2 ids, the ids start at 1036 and the links at 1044. Negative
    // counts are taken as 0.
    const int64_t ids = static_cast<int64_t>(pointOffset) + points * kPointSize;
    const int64_t linkStart = ids + static_cast<int64_t>(idCount > 0 ? idCount : 0) * 4;
    // All three ranges are checked before the body is made, so a refused record adds neither a
    // body nor a link list.
    if (!Fits(pointOffset, points, kPointSize) || !Fits(ids, idCount > 0 ? idCount : 0, 4) ||
        !Fits(linkStart, linkCount > 0 ? linkCount : 0, 4)) {
        return Refuse("point body", "points, ids or links outside the entry");
    }
    auto body = std::make_unique<CPointBody>();
    body->setValueD(r.I32(71));
    body->setThreshold(r.F32(40));
    body->setValueA(r.I32(48));
    body->setValueB(r.I32(52));
    body->setBoneIndex(r.I32(36));
    // Only the short layout sets this colour, scaling bytes to fractions: 255 gives 1.0 and 51
    // gives 0.2. The long layout sets the flag at byte 75 instead.
    if (!second) {
        body->setColourA(r.U8(56) / 255.0f, r.U8(57) / 255.0f, r.U8(58) / 255.0f);
    }
    char name[33];
    r.Name(4, 32, name);
    body->setName(name);
    body->setValueC(r.I32(67));
    if (second) {
        body->setFlag(r.I32(75) != 0 ? 1 : 0);
    }
    std::vector<D3DXVECTOR3> stored;
    for (int64_t p = 0; p < points; ++p) {
        stored.push_back(MeshFileBlock(m_File, static_cast<int>(pointOffset + p * kPointSize)).Vec3(0));
    }
    body->storePoints(std::move(stored), r.I32(44));
    std::vector<int32_t> idList;
    std::unordered_set<int32_t> seen;
    for (int32_t i = 0; i < idCount; ++i) {
        const int32_t id = MeshFileBlock(m_File, static_cast<int>(ids + 4 * i)).I32(0);
        // insert reports whether the id is new, so repeats are dropped and the order of first
        // appearance is kept.
        if (seen.insert(id).second) {
            idList.push_back(id);
        }
    }
    body->setIds(std::move(idList));
    // Only links to records of this project count, each once.
    std::vector<int32_t>& own = links.emplace_back();
    std::vector<bool> linked(static_cast<size_t>(m_iBodyLimit), false);
    for (int32_t i = 0; i < linkCount; ++i) {
        const int32_t link = MeshFileBlock(m_File, static_cast<int>(linkStart + 4 * i)).I32(0);
        if (link >= 0 && link < m_iBodyLimit && !linked[static_cast<size_t>(link)]) {
            linked[static_cast<size_t>(link)] = true;
            own.push_back(link);
        }
    }
    cursor = linkStart + static_cast<int64_t>(linkCount > 0 ? linkCount : 0) * 4;
    // Each record that gets this far adds one link list and one body, which keeps links[i] matched
    // to body i for ReadPointBodies.
    m_Model.AddPointBody(std::move(body), true);
    return true;
}

bool CreatureProjectReader::ReadPointBodies() {
    if (m_Header.bBodies == 0) {
        return false;
    }
    // Old bodies must go first, because links are record numbers and are used below as indices
    // into the model's list.
    m_Model.DeletePointBodies();
    std::vector<std::vector<int32_t>> links;
    int64_t cursor = m_Header.iBodyOffset;
    bool read = true;
    m_iBodyLimit = RecordLimit(m_Header.iBodyCount, kBodyV1Size);
    for (int32_t i = 0; i < m_iBodyLimit && read; ++i) {
        read = ReadPointBody(cursor, links);
    }
    const auto& bodies = m_Model.m_PointBodies;
    // Links are resolved after the reading loop because a body may link to a later one. If reading
    // stopped early, links to bodies that were not read are dropped: with 3 of 5 records read, a
    // link to 4 is ignored.
    for (size_t i = 0; i < links.size(); ++i) {
        std::vector<CPointBody*> linked;
        for (int32_t link : links[i]) {
            if (static_cast<size_t>(link) < bodies.size()) {
                linked.push_back(bodies[static_cast<size_t>(link)].get());
            }
        }
        bodies[i]->setLinks(std::move(linked));
    }
    return read;
}

// ---- effects ----

// One effect record from the cursor; `end` is set by a kind outside 1 to 8 (no block is known for it).
bool CreatureProjectReader::ReadEffect(int64_t& cursor, bool& end) {
    if (!Fits(cursor, 1, kEffectHeadSize)) {
        return Refuse("effect", "outside the entry");
    }
    const MeshFileBlock head(m_File, static_cast<int>(cursor));
    BoneFxRecord record;
    // The result is not tested: an effect whose name does not end is kept with an empty one.
    readName(head, 0, kNameSize, record.szName);
    record.iBoneId = head.I32(256);
    record.iKind = head.I32(260);
    if (record.iKind < 1 || record.iKind > 8) {
        end = true;
        return true;
    }
    const bool segments = record.iKind == 2;
    // The head is followed by one of two blocks. An emitter record at 1000 has its block at 1264
    // and ends at 1544; a record with 3 segments there ends at 1264 + 260 + 72 = 1596.
    const int64_t block = cursor + kEffectHeadSize;
    if (!Fits(block, 1, segments ? kSegmentBlockSize : kEmitterBlockSize)) {
        return Refuse("effect", "outside the entry");
    }
    const MeshFileBlock data(m_File, static_cast<int>(block));
    char file[kNameSize];
    if (!readName(data, 0, kNameSize, file)) {
        return Refuse("effect", "file name without end");
    }
    const std::string entry = std::string("FXPresets\\") + m_szDirectory + file;
    // An equal size is refused too, since the copy below also needs a byte for the terminator.
    if (entry.size() >= sizeof(record.szEffectFile)) {
        return Refuse("effect", "file name too long");
    }
    std::memcpy(record.szEffectFile, entry.c_str(), entry.size() + 1);
    if (segments) {
        const int32_t count = data.I32(256);
        const int64_t first = block + kSegmentBlockSize;
        if (count < 0 || !Fits(first, count, kSegmentSize)) {
            return Refuse("effect", "segments outside the entry");
        }
        for (int32_t s = 0; s < count; ++s) {
            const MeshFileBlock segment(m_File, static_cast<int>(first + s * kSegmentSize));
            record.SegmentEnds.push_back(segment.Vec3(0));
            record.SegmentEnds.push_back(segment.Vec3(12));
        }
        cursor = first + static_cast<int64_t>(count) * kSegmentSize;
    } else {
        for (int i = 0; i < 3; ++i) {
            record.afPosition[i] = data.F32(256 + 4 * i);
            record.afRotation[i] = data.F32(268 + 4 * i);
        }
        cursor = block + kEmitterBlockSize;
    }
    AddEffect(record);
    return true;
}

// The effect of a record, placed in the model's world matrix, on the bone of its id, stopped and
// classified.
void CreatureProjectReader::AddEffect(const BoneFxRecord& record) {
    CCreatureEffect* effect = makeBoneEffect(record, modelFxManager(), &m_Model.getWorldMatrix());
    const Skeleton* skeleton = m_Model.GetSkeleton();
    // With the id -1 or without a skeleton the effect keeps its id but gets no bone. A skeleton
    // can be absent because Read goes on to the effects even after the animations failed.
    const bool boned = record.iBoneId != -1 && skeleton != nullptr;
    effect->SetBone(record.iBoneId, boned ? skeleton->getBone(record.iBoneId) : nullptr);
    effect->Stop();
    effect->Classify();
    m_Model.AddBoneEffect(effect);
}

bool CreatureProjectReader::ReadEffects() {
    if (m_Header.iEffectCount <= 0) {
        return false;
    }
    logDebug("Loading fx presets for %s\n", m_szDirectory);
    int64_t cursor = m_Header.iEffectOffset;
    bool end = false;
    const int32_t count = RecordLimit(m_Header.iEffectCount, kEffectHeadSize);
    // A kind outside the range ends the loop without failing. The length of its block is not
    // known, so the next record cannot be located, and the effects read so far stand as a success.
    for (int32_t i = 0; i < count && !end; ++i) {
        if (!ReadEffect(cursor, end)) {
            return false;
        }
    }
    return true;
}

// ---- the whole project ----

void CreatureProjectReader::Finish() {
    CCreatureObject& m = m_Model;
    // Read gets here only after ReadAnimations has succeeded, which includes setting the skeleton,
    // so the pointer is used without a test.
    m.m_pSkeleton->setDevice(m.GetDevice());
    m.RecordStateBlocks();
    std::vector<CPointBody*> bodies;
    // The skeleton is given plain pointers; the bodies stay owned by the model's list.
    for (const auto& body : m.m_PointBodies) {
        bodies.push_back(body.get());
    }
    m.m_pSkeleton->attachPointBodies(bodies);
    m.SetAnimationsLoaded(true);
    m.AllocateMainBins();
    m.CreateVertexBuffers(0);
    if (m.m_bProgressive != 0) {
        m.SetLodDistance(m.m_fLodDistance, 1);
        m.UpdateLod();
    }
    m.PlayAnimation(0, 0);
    m.SetCurrentFrame(0);
}

bool CreatureProjectReader::Read(const char* baseName) {
    if (!ReadHeader() || !ReadMeshBlock(baseName)) {
        return false;
    }
    // One creature's directory is spelt differently from its project name. Only the directory is
    // changed, while the mesh name keeps the project's spelling.
    std::snprintf(m_szDirectory, sizeof(m_szDirectory), "%s\\",
                  sysCompareNoCase(baseName, "voorcane") == 0 ? "vorcane" : baseName);
    m_Model.SetCreatureDirectory(m_szDirectory);
    m_Model.SetMeshName(m_szMeshName);
    m_Model.SetBlendTime(m_Header.iBlendLength);
    // All three sections are read before a result is tested, so bodies and effects may already be
    // in the model when the load fails.
    m_Model.m_bAnimationsRead = ReadAnimations();
    m_Model.m_bBodiesRead = ReadPointBodies();
    m_Model.m_bEffectsRead = ReadEffects();
    if (!m_Model.m_bAnimationsRead || !loadMeshFromArchive(&m_Model, m_szMeshName, 1, -1)) {
        return false;
    }
    m_Model.SetLoaded(true);
    loadInjuryFileFromArchive(replacePathExtension(m_szMeshName, "inj").c_str(), m_Model.m_aInjuries.data(),
                              m_Model.GetDevice(), 1);
    if (m_Model.m_bProgressive != 0) {
        const uint8_t* f = nullptr;
        uint8_t flags[6];
        // The first two flags are taken in reverse: flag 0 comes from byte 270 and flag 1 from
        // byte 269. The last byte, 274, is also the last of the mesh block.
        const int order[6] = {270, 269, 271, 272, 273, 274};
        for (int i = 0; i < 6; ++i) {
            flags[i] = m_MeshBlock.U8(order[i]) != 0 ? 1 : 0;
        }
        f = flags;
        m_Model.SetPartLodFlags(f);
        m_Model.SetSteppedLevels(1);
        m_Model.SetPartLodValue(m_MeshBlock.I32(265));
        m_Model.SetLodRange(m_MeshBlock.F32(257), m_MeshBlock.F32(261));
    }
    Finish();
    return true;
}

bool CCreatureObject::LoadProject(const char* name, int fromArchive) {
    if (fromArchive == 0) {
        logDebug("Creature project %s: only projects of the game archive are read\n",
                 name != nullptr ? name : "");
        return false;
    }
    // This name is provisional: Read replaces it with the mesh name once the header and mesh block
    // are accepted.
    SetMeshName(name);
    return loadCreatureProject(this, name);
}

bool loadCreatureProject(CCreatureObject* model, const char* name) {
    if (model == nullptr || name == nullptr) {
        return false;
    }
    // Directories in the name are dropped, so the entry is looked up by its file name alone.
    const char* file = pathFileName(name);
    CArchiveFile* archive = getModelArchive();
    CMemFile entry;
    if (archive == nullptr || archive->LoadMemFile(entry, file) == 0) {
        logDebug("Failed while loading creature project file :%s\n", name);
        return false;
    }
    return readCreatureProject(model, entry, file);
}

bool readCreatureProject(CCreatureObject* model, CMemFile& file, const char* name) {
    char baseName[kNameSize];
    std::snprintf(baseName, sizeof(baseName), "%s", pathFileName(name));
    // Cuts only the last extension: wolf.old.prj gives wolf.old.
    if (char* dot = std::strrchr(baseName, '.')) {
        *dot = 0;
    }
    CreatureProjectReader reader(*model, file, name);
    return reader.Read(baseName);
}
