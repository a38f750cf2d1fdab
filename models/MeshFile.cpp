/*
 * Turns .msh data, held in a memory file from the model archive or from disk, into a CMeshObject's
 * parts, materials and textures, and into point lists, point bodies and bone effects. Short load
 * functions open the data and pass it to a shared reader, which starts with the 34-byte header and
 * follows its counts and offsets from the start of the file. A model is collected in a local
 * MeshContents and handed to the object only after the last check that can refuse it. Point
 * records are also collected before the caller's list grows; effects are added one at a time.
 */
#include "models/MeshFile.h"

#include "engine/ArchiveFile.h"
#include "engine/GameDirectory.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "engine/TextureManager.h"
#include "models/BoneEffects.h"
#include "models/CreatureEffect.h"
#include "models/MeshFileRecord.h"
#include "models/MeshObject.h"
#include "models/MeshSideFiles.h"
#include "models/ModelArchive.h"
#include "models/PointBody.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The header in memory. The file packs its fields without padding (a 32-bit offset at byte 6
// follows a 16-bit count at byte 4), so readHeader fills this field by field; copying the bytes
// over the struct would misplace them.
struct MeshHeader {
    uint32_t nMagic = 0;
    int16_t nParts = 0;
    int32_t iMaterials = 0;
    int16_t nMaterials = 0;
    int32_t iTextures = 0;
    int16_t nTextures = 0;
    int16_t nFxRecords = 0;
    int32_t iFxRecords = 0;
    int16_t nPointLists = 0;
    int32_t iPointLists = 0;
    int32_t iEndOfData = 0;

    // Passed to the part loaders, which are told only whether the file has the newer magic.
    // IsKnown is the gate for the point-list and effect readers.
    bool IsCurrent() const { return nMagic == kMeshMagic; }
    bool IsKnown() const { return nMagic == kMeshMagic || nMagic == kMeshMagicOld; }
};

// Checks only that the 34 bytes are there. Magic, counts and offsets are stored as found, negative
// ones included, so a caller must check those it is going to use.
bool readHeader(CMemFile& file, const char* source, MeshHeader& header) {
    if (!meshBlockFits(file, 0, 1, kMeshHeaderSize)) {
        return refuseMeshFile(source, "header", "is cut short");
    }
    const MeshFileBlock in(file, 0);
    header.nMagic = in.U32(0);
    header.nParts = in.I16(4);
    header.iMaterials = in.I32(6);
    header.nMaterials = in.I16(10);
    header.iTextures = in.I32(12);
    header.nTextures = in.I16(16);
    header.nFxRecords = in.I16(18);
    header.iFxRecords = in.I32(20);
    header.nPointLists = in.I16(24);
    header.iPointLists = in.I32(26);
    header.iEndOfData = in.I32(30);
    return true;
}

// Opens an archive entry (by index when it is not -1) or a loose file.
bool openArchiveEntry(CMemFile& file, const char* name, int index) {
    CArchiveFile* archive = getModelArchive();
    if (archive == nullptr) {
        return false;
    }
    // The index wins over the name, so name may be null when an index is given; without an index a
    // null name fails here.
    return index != -1 ? archive->LoadMemFileAt(file, index) != 0
                       : name != nullptr && archive->LoadMemFile(file, name) != 0;
}

// An empty file counts as one that could not be opened.
bool openLooseFile(CMemFile& file, const char* path) {
    return path != nullptr && file.LoadFile(path) && file.GetSize() > 0;
}

// ---- the model ----

struct MeshContents {
    // Staging area of one load: if a later block is refused, the parts and materials read so far
    // are freed with it.
    std::vector<std::unique_ptr<ProgressiveMesh>> Parts;
    std::vector<MeshMaterial> Materials;
    int LongestAnimation = 0;
};

// The part records follow the header back to back, so record i starts at 34 + i * 650; part 2 is
// at 1334. The one check up front covers the whole run, and each part then gets the file too, to
// reach data outside its record.
bool readParts(CMemFile& file, const char* source, const MeshHeader& header, bool archive,
               MeshContents& out) {
    if (header.nParts < 0 || !meshBlockFits(file, kMeshHeaderSize, header.nParts, kMeshPartRecordSize)) {
        return refuseMeshFile(source, "part records", "lie outside the file");
    }
    for (int i = 0; i < header.nParts; ++i) {
        const MeshFileBlock record(file, kMeshHeaderSize + i * kMeshPartRecordSize);
        // The maximum starts at 0, so a negative value in a record cannot lower it.
        out.LongestAnimation = std::max(out.LongestAnimation, static_cast<int>(record.I32(595)));
        auto part = std::make_unique<ProgressiveMesh>();
        const bool read = archive ? part->LoadFromArchive(record, header.IsCurrent(), file, source)
                                  : part->LoadFromFile(record, header.IsCurrent(), file, source);
        if (!read) {
            return false;
        }
        out.Parts.push_back(std::move(part));
    }
    return true;
}

bool readMaterials(CMemFile& file, const char* source, const MeshHeader& header,
                   std::vector<MeshMaterial>& materials) {
    // The offset is checked only when there are materials: a file with none may hold any value
    // there and gives an empty table. The check comes before the resize, so a refusal leaves the
    // caller's vector alone.
    if (header.nMaterials < 0 ||
        (header.nMaterials > 0 &&
         !meshBlockFits(file, header.iMaterials, header.nMaterials, kMeshMaterialRecordSize))) {
        return refuseMeshFile(source, "material table", "lies outside the file");
    }
    materials.resize(static_cast<size_t>(header.nMaterials));
    for (int i = 0; i < header.nMaterials; ++i) {
        const MeshFileBlock in(file, header.iMaterials + i * kMeshMaterialRecordSize);
        MeshMaterial& m = materials[static_cast<size_t>(i)];
        m.iNumber = in.I16(0);
        m.iFirstId = in.I16(2);
        m.iSecondId = in.I16(4);
        m.iValue = in.I32(6);
        m.bFlag = in.U8(10);
        m.bHasFirst = in.U8(11);
        m.bHasSecond = in.U8(12);
        // The reference is built from the id alone. In a model load loadTextures connects it to a
        // texture later; loadMeshMaterialsFile leaves it at this stage.
        if (m.bHasFirst != 0) {
            m.pFirst = std::make_unique<MeshTextureRef>(m.iFirstId);
        }
        if (m.bHasSecond != 0) {
            m.pSecond = std::make_unique<MeshTextureRef>(m.iSecondId);
        }
    }
    return true;
}

// Every face's material index (negative counting as 0) lies below the material count.
bool checkFaceMaterials(const char* source, const MeshContents& contents) {
    const int count = static_cast<int>(contents.Materials.size());
    for (const auto& part : contents.Parts) {
        for (const MeshFace& face : part->Faces) {
            // With no materials the count is 0 and even a face with index -1 fails, as max(-1, 0)
            // = 0 is not below 0. A part without faces passes in either case.
            if (std::max(face.iMaterial, 0) >= count) {
                return refuseMeshFile(source, part->getName(),
                                      count == 0 ? "has faces and the file no material"
                                                 : "a face's material lies beyond the material table");
            }
        }
    }
    return true;
}

// One row of the file's texture table, kept apart from MeshTextureRef so that the table can be
// checked and read before any texture is fetched.
struct TableEntry {
    char szName[MeshTextureRef::kNameSize] = {};
    int16_t nId = 0;
};

bool readTextureTable(CMemFile& file, const char* source, const MeshHeader& header,
                      std::vector<TableEntry>& table) {
    if (header.nTextures < 0 ||
        (header.nTextures > 0 &&
         !meshBlockFits(file, header.iTextures, header.nTextures, kMeshTextureRecordSize))) {
        return refuseMeshFile(source, "texture table", "lies outside the file");
    }
    table.resize(static_cast<size_t>(header.nTextures));
    for (int i = 0; i < header.nTextures; ++i) {
        const MeshFileBlock in(file, header.iTextures + i * kMeshTextureRecordSize);
        in.Name(0, MeshTextureRef::kNameSize, table[static_cast<size_t>(i)].szName);
        // The id is the last two bytes of the 258-byte record, behind the name field.
        table[static_cast<size_t>(i)].nId = in.I16(256);
    }
    return true;
}

// Without a texture manager the result is null and loading goes on: the texture record is still
// made, with its name and id but no texture.
IDirect3DTexture8* fetchTexture(const char* name, IDirect3DDevice8* device, int mipLevels, bool archive) {
    if (g_pTextureManager == nullptr) {
        return nullptr;
    }
    return archive
               ? g_pTextureManager->getTexture(name, device, -1, static_cast<UINT>(mipLevels), D3DFMT_UNKNOWN)
               : g_pTextureManager->addTexture(name, device, -1, static_cast<UINT>(mipLevels));
}

// The texture list beside the model wins; otherwise the file's table, matched to the materials by id.
void loadTextures(const char* source, const std::vector<TableEntry>& table, IDirect3DDevice8* device,
                  int mipLevels, bool archive, MeshContents& contents,
                  std::vector<std::unique_ptr<MeshTextureRef>>& textures) {
    const std::string listPath = replacePathExtension(source, "text");
    // This raw pointer is used until the end of the function, so contents.Materials must not be
    // resized in between.
    MeshMaterial* materials = contents.Materials.data();
    const int count = static_cast<int>(contents.Materials.size());
    // The list readers are handed the materials as well, since on success this function returns
    // without assigning anything itself.
    const bool fromList =
        archive ? loadTextureListFromArchive(listPath.c_str(), textures, materials, count, device, mipLevels)
                : loadTextureListFile(listPath.c_str(), textures, materials, count, device, mipLevels);
    if (fromList) {
        return;
    }
    for (const TableEntry& entry : table) {
        auto record = std::make_unique<MeshTextureRef>(entry.nId, entry.szName);
        record->pTexture = fetchTexture(entry.szName, device, mipLevels, archive);
        textures.push_back(std::move(record));
    }
    // Runs after the loop because the ids are matched against the complete list of records.
    assignTexturesToMaterials(textures, materials, count);
}

} // namespace

// Returning false lets a reader log and fail in one statement. The block and the reason are worded
// to join into a sentence, as in "Mesh file a.msh refused: texture table lies outside the file".
bool refuseMeshFile(const char* source, const char* block, const char* why) {
    logDebug("Mesh file %s refused: %s %s\n", source, block, why);
    return false;
}

// Works in two halves: everything up to the four chained checks touches only locals, and
// everything after them changes the model and no longer fails. A new check belongs in the first
// half, or a refused file would leave the model half changed.
bool loadMeshFromMemFile(CMeshObject* model, CMemFile& file, const char* source, int mipLevels,
                         bool archive) {
    MeshHeader header;
    if (model == nullptr || !readHeader(file, source, header)) {
        return false;
    }
    MeshContents contents;
    std::vector<TableEntry> table;
    // The order matters: checkFaceMaterials compares the faces of the parts with the number of
    // materials, so both must have been read by then.
    if (!readParts(file, source, header, archive, contents) ||
        !readMaterials(file, source, header, contents.Materials) || !checkFaceMaterials(source, contents) ||
        !readTextureTable(file, source, header, table)) {
        return false;
    }
    model->SetMipLevelCount(mipLevels);
    model->SetLongestPartAnimation(contents.LongestAnimation);
    std::vector<std::unique_ptr<MeshTextureRef>> textures;
    // A creature from the archive skips this block: its existing texture records are not cleared
    // here, and TakeMesh receives an empty texture list.
    if (!archive || model->getKind() != kNodeCreatureModel) {
        model->GetTextureRecords().clear();
        loadTextures(source, table, model->GetDevice(), mipLevels, archive, contents, textures);
    }
    // The box is the union of the parts' boxes, each already in model space.
    if (!contents.Parts.empty()) {
        // Seeded from the first part and not from zero, which would pull the origin into the box:
        // parts spanning 5 to 6 and 8 to 9 must give 5 to 9, not 0 to 9. A file without parts
        // leaves the model's box as it is.
        D3DXVECTOR3 minimum = contents.Parts.front()->getBoxMinimum();
        D3DXVECTOR3 maximum = contents.Parts.front()->getBoxMaximum();
        for (const auto& part : contents.Parts) {
            D3DXVec3Minimize(&minimum, &minimum, &part->getBoxMinimum());
            D3DXVec3Maximize(&maximum, &maximum, &part->getBoxMaximum());
        }
        model->setBox(minimum, maximum);
    }
    // Double-sided parts (names beginning with '!') first, each group in file order.
    const auto doubleSided =
        std::stable_partition(contents.Parts.begin(), contents.Parts.end(),
                              [](const auto& part) { return part->getName()[0] == '!'; });
    // Must be taken before the parts are moved away in the next call, as it measures from the
    // vector's beginning.
    const int doubleSidedCount = static_cast<int>(doubleSided - contents.Parts.begin());
    // Ownership of parts, materials and textures passes to the model here; contents and textures
    // must not be used afterwards.
    model->TakeMesh(std::move(contents.Parts), doubleSidedCount, std::move(contents.Materials),
                    std::move(textures));
    return true;
}

bool loadMeshFromArchive(CMeshObject* model, const char* name, int mipLevels, int index) {
    logDebug("MeshFileName %s\n", name != nullptr ? name : "");
    CMemFile file;
    if (!openArchiveEntry(file, name, index)) {
        return false;
    }
    // A load by index may have no name, so "(entry)" stands in as the source, which is used for
    // the log lines and for deriving the texture list's path.
    if (!loadMeshFromMemFile(model, file, name != nullptr ? name : "(entry)", mipLevels, true)) {
        return false;
    }
    // Set only after success, so a refused file does not replace the name the model had. The
    // loose-file loader does not set it.
    model->SetPointFileName(name);
    return true;
}

bool loadMeshFile(CMeshObject* model, const char* path, int mipLevels) {
    CMemFile file;
    // The && order guarantees that path is not null by the time it is used as the source name.
    return openLooseFile(file, path) && loadMeshFromMemFile(model, file, path, mipLevels, false);
}

// ---- point lists and point bodies ----

namespace {

// One point-list record with its points already fetched. Both users, the plain lists and the point
// bodies, are built from it, so the file layout is known in a single place.
struct PointListRecord {
    int32_t iVersion = 0;
    char szName[33] = {};
    int32_t iBoneIndex = 0;
    float fThreshold = 0.0f;
    int32_t iKind = 0;
    int32_t iValueA = 0;
    int32_t iValueB = 0;
    uint8_t abColour[3] = {};
    int32_t iValueC = 0;
    int32_t iValueD = 0;
    uint8_t bFlag = 0;
    std::vector<D3DXVECTOR3> Points;

    // The long form takes 95 bytes instead of 91, and only there is bFlag read from the file.
    bool IsLong() const { return iVersion == kMeshPointListLongVersion; }
};

// The point-list records of a file whose magic is one of the two and whose count is positive.
bool readPointListRecords(CMemFile& file, const char* source, std::vector<PointListRecord>& records) {
    MeshHeader header;
    // These cases return false without a log line: a file with no point lists is ordinary, but a
    // caller cannot tell it from a refused one by the result.
    if (!readHeader(file, source, header) || !header.IsKnown() || header.nPointLists <= 0) {
        return false;
    }
    // Kept in 64 bits so that adding record sizes to an offset near the 32-bit limit cannot wrap
    // to a negative position before the next check.
    int64_t at = header.iPointLists;
    for (int i = 0; i < header.nPointLists; ++i) {
        // Only the version is checked at first, because the record's size depends on it. The full
        // size is checked once it is known.
        if (!meshBlockFits(file, at, 1, 4)) {
            return refuseMeshFile(source, "point lists", "lie outside the file");
        }
        PointListRecord r;
        r.iVersion = MeshFileBlock(file, static_cast<int>(at)).I32(0);
        const int size = r.IsLong() ? kMeshPointListLongSize : kMeshPointListSize;
        if (!meshBlockFits(file, at, 1, size)) {
            return refuseMeshFile(source, "point lists", "lie outside the file");
        }
        const MeshFileBlock in(file, static_cast<int>(at));
        in.Name(4, 32, r.szName);
        r.iBoneIndex = in.I32(36);
        r.fThreshold = in.F32(40);
        r.iKind = in.I32(44);
        r.iValueA = in.I32(48);
        r.iValueB = in.I32(52);
        for (int c = 0; c < 3; ++c) {
            r.abColour[c] = in.U8(56 + c);
        }
        const int32_t count = in.I32(59);
        // An offset from the start of the file, not from this record.
        const int32_t points = in.I32(63);
        r.iValueC = in.I32(67);
        r.iValueD = in.I32(71);
        r.bFlag = r.IsLong() ? in.U8(75) : 0;
        // This also turns away a negative count or offset, so the loop below runs only over points
        // that exist, 12 bytes each.
        if (!meshBlockFits(file, points, count, 12)) {
            return refuseMeshFile(source, r.szName, "has points outside the file");
        }
        const MeshFileBlock pointBlock(file, points);
        for (int p = 0; p < count; ++p) {
            r.Points.push_back(pointBlock.Vec3(12 * p));
        }
        records.push_back(std::move(r));
        // Records of both sizes may be mixed, so the step is this record's own size: from 1000 a
        // long one leads to 1095, a short one to 1091.
        at += size;
    }
    return true;
}

} // namespace

// The caller's vector grows only after all records have been read, so a refusal midway appends
// nothing.
bool readMeshPointLists(CMemFile& file, const char* source, std::vector<MeshPointList>& lists) {
    std::vector<PointListRecord> records;
    if (!readPointListRecords(file, source, records)) {
        return false;
    }
    for (const PointListRecord& r : records) {
        MeshPointList list;
        list.iKind = r.iKind;
        list.fThreshold = r.fThreshold;
        for (const D3DXVECTOR3& p : r.Points) {
            // Points are flattened to three numbers each: point p starts at index 3 * p, and two
            // points give six values.
            list.Points.insert(list.Points.end(), {p.x, p.y, p.z});
        }
        lists.push_back(std::move(list));
    }
    return true;
}

bool readMeshPointBodies(CMemFile& file, const char* source, std::vector<CPointBody*>& bodies, bool archive) {
    std::vector<PointListRecord> records;
    if (!readPointListRecords(file, source, records)) {
        return false;
    }
    // Not a const reference, because the archive branch moves the points out of the record.
    for (PointListRecord& r : records) {
        // Handed out as a raw pointer through the vector, so whoever holds the vector is
        // responsible for the body.
        auto* body = new CPointBody;
        body->setName(r.szName);
        body->setBoneIndex(r.iBoneIndex);
        body->setThreshold(r.fThreshold);
        body->setValueA(r.iValueA);
        body->setValueB(r.iValueB);
        body->setValueC(r.iValueC);
        body->setValueD(r.iValueD);
        // Only a long record from the archive skips the colour, and its body keeps the one it was
        // created with. Otherwise bytes are scaled to the range 0 to 1: 255 gives 1.0 and 51 gives
        // 0.2.
        if (!archive || !r.IsLong()) {
            body->setColourA(r.abColour[0] / 255.0f, r.abColour[1] / 255.0f, r.abColour[2] / 255.0f);
        }
        // For a short record the setter is not called at all, so the body keeps its initial flag
        // and not the 0 held in the record.
        if (r.IsLong()) {
            body->setFlag(r.bFlag);
        }
        if (archive) {
            body->storePoints(std::move(r.Points), r.iKind);
        } else {
            body->addPointsOfKind(r.Points, r.iKind);
        }
        bodies.push_back(body);
    }
    return true;
}

// ---- effect records ----

namespace {

// One record and its data from `at`; false for a kind outside 1 to 8 (its data has no known length), a
// record or data running past the entry, or a settings entry name too long for the effect.
bool readFxRecord(CMemFile& file, int64_t& at, BoneFxRecord& record) {
    if (!meshBlockFits(file, at, 1, kMeshFxRecordSize)) {
        return false;
    }
    const MeshFileBlock in(file, static_cast<int>(at));
    char preset[256];
    char name[65];
    in.Name(0, 256, preset);
    in.Name(256, 65, name);
    const std::string entry = std::string("FXPresets\\") + preset;
    // The prefix has 10 characters and the preset up to 255, so the entry can reach 265. One as
    // long as the buffer is turned away too, since the terminating zero needs a byte; the copy
    // below therefore never cuts the path.
    if (entry.size() >= sizeof(record.szEffectFile)) {
        return false;
    }
    std::snprintf(record.szEffectFile, sizeof(record.szEffectFile), "%s", entry.c_str());
    // Unlike the path, a name longer than the effect's field is cut and not refused.
    std::snprintf(record.szName, sizeof(record.szName), "%s", name);
    record.iKind = in.I32(386);
    record.iBoneId = in.I32(390);
    // From here on the position is past the fixed record, at the data whose length depends on the
    // kind. If a later check fails it stays there, so the caller must not read on from it.
    at += kMeshFxRecordSize;
    if (record.iKind == kBoneFxTrailKind) {
        if (!meshBlockFits(file, at, 1, 8)) {
            return false;
        }
        // The trail data opens with 8 bytes, of which only the segment count in the first four is
        // used.
        const int32_t segments = MeshFileBlock(file, static_cast<int>(at)).I32(0);
        at += 8;
        if (!meshBlockFits(file, at, segments, 24)) {
            return false;
        }
        const MeshFileBlock ends(file, static_cast<int>(at));
        // A segment is two end points of 12 bytes. With 3 segments this reads 6 points, and the
        // whole record takes 398 + 8 + 72 = 478 bytes.
        for (int s = 0; s < 2 * segments; ++s) {
            record.SegmentEnds.push_back(ends.Vec3(12 * s));
        }
        at += static_cast<int64_t>(segments) * 24;
        return true;
    }
    // An emitter type of 0 marks a kind that has no emitter. The others carry 24 bytes, three
    // floats of position and then three of rotation, so such a record takes 422 bytes in all.
    if (emitterTypeOfKind(record.iKind) == 0 || !meshBlockFits(file, at, 1, 24)) {
        return false;
    }
    const MeshFileBlock placement(file, static_cast<int>(at));
    for (int i = 0; i < 3; ++i) {
        record.afPosition[i] = placement.F32(4 * i);
        record.afRotation[i] = placement.F32(12 + 4 * i);
    }
    at += 24;
    return true;
}

} // namespace

// Returns true once the header has passed, even if the first record already fails and no effect is
// added. A true result therefore does not say how many effects the model received.
bool readMeshFxRecords(CMemFile& file, const char* source, CMeshObject* model, FxManager* manager,
                       bool start) {
    MeshHeader header;
    if (model == nullptr || !readHeader(file, source, header) || !header.IsKnown() ||
        header.nFxRecords <= 0) {
        return false;
    }
    int64_t at = header.iFxRecords;
    for (int i = 0; i < header.nFxRecords; ++i) {
        BoneFxRecord record;
        if (!readFxRecord(file, at, record)) {
            // A record of unknown kind has no known length: the reading ends here.
            break;
        }
        CCreatureEffect* effect = makeBoneEffect(record, manager, nullptr);
        if (start) {
            // Started before it is added to the model. The archive path passes start as false and
            // leaves starting to later code.
            effect->Start(kFxUnlimitedLifetime, 0, nullptr, 0.0f);
        }
        model->AddBoneEffect(effect);
    }
    return true;
}

// The index -1 makes openArchiveEntry look the entry up by name. The memory file ends with this
// function, which is fine because the lists hold copies of the points.
bool loadMeshPointLists(const char* name, std::vector<MeshPointList>& lists) {
    CMemFile file;
    return openArchiveEntry(file, name, -1) && readMeshPointLists(file, name, lists);
}

bool loadMeshPointListsFile(const char* path, std::vector<MeshPointList>& lists) {
    CMemFile file;
    return openLooseFile(file, path) && readMeshPointLists(file, path, lists);
}

// The last argument picks the archive rules for colours and for storing points; the loose-file
// twin below passes false.
bool loadMeshPointBodies(const char* name, std::vector<CPointBody*>& bodies) {
    CMemFile file;
    return openArchiveEntry(file, name, -1) && readMeshPointBodies(file, name, bodies, true);
}

bool loadMeshPointBodiesFile(const char* path, std::vector<CPointBody*>& bodies) {
    CMemFile file;
    return openLooseFile(file, path) && readMeshPointBodies(file, path, bodies, false);
}

bool loadMeshFxPresets(const char* name, CMeshObject* model, FxManager* manager) {
    CMemFile file;
    return openArchiveEntry(file, name, -1) && readMeshFxRecords(file, name, model, manager, false);
}

bool loadMeshFxPresetsFile(const char* path, CMeshObject* model, FxManager* manager) {
    CMemFile file;
    return openLooseFile(file, path) && readMeshFxRecords(file, path, model, manager, true);
}

// Reads no parts, so faces are not compared with the table, and loads no textures: the references
// hold what their ids gave them.
bool loadMeshMaterialsFile(const char* path, std::vector<MeshMaterial>& materials) {
    CMemFile file;
    MeshHeader header;
    return openLooseFile(file, path) && readHeader(file, path, header) &&
           readMaterials(file, path, header, materials);
}

namespace {

// Fills names and ids only and fetches no textures. Unlike the point-list readers it replaces the
// caller's vector instead of appending; on failure the vector is untouched, and an empty table
// gives an empty vector and true.
bool readMeshTextures(CMemFile& file, const char* source, std::vector<MeshTextureRef>& textures) {
    MeshHeader header;
    std::vector<TableEntry> table;
    if (!readHeader(file, source, header) || !readTextureTable(file, source, header, table)) {
        return false;
    }
    // Resets existing elements as well, so nothing from an earlier read survives in them.
    textures.assign(table.size(), MeshTextureRef());
    for (size_t i = 0; i < table.size(); ++i) {
        textures[i].iId = table[i].nId;
        textures[i].SetName(table[i].szName);
    }
    return true;
}

} // namespace

bool loadMeshTexturesFile(const char* path, std::vector<MeshTextureRef>& textures) {
    CMemFile file;
    return openLooseFile(file, path) && readMeshTextures(file, path, textures);
}

bool loadMeshTexturesFromArchive(const char* name, std::vector<MeshTextureRef>& textures) {
    CMemFile file;
    return openArchiveEntry(file, name, -1) && readMeshTextures(file, name, textures);
}
