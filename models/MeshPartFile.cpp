// Reading one mesh part of a .msh file (record layout: 650 bytes, arrays found through its offsets).

#include "models/KeyTrackSet.h"
#include "models/MeshFile.h"
#include "models/MeshFileRecord.h"
#include "models/MeshPart.h"
#include "models/TransformMath.h"

#include <algorithm>

namespace {

// Record offsets.
constexpr int kName = 0;
// Fields are packed with no padding: each name takes 65 bytes, so the parent name starts at 65 and
// the first count at 130. Four-byte fields such as kColours at 138 are therefore not aligned.
constexpr int kParentName = 65;
constexpr int kVertexCount = 130;
constexpr int kPositions = 132;
constexpr int kColourCount = 136;
constexpr int kColours = 138;
constexpr int kTexCount = 142;
constexpr int kTexCoords = 144;
// 22 two-byte counts, one per body slot, fill 148 to 191, and 22 four-byte offsets follow from 192
// to 279. Both ranges depend on kBodySlotCount staying 22.
constexpr int kInjuryCounts = 148;
constexpr int kInjuryOffsets = 192;
constexpr int kNormalCount = 280;
constexpr int kNormals = 282;
constexpr int kFaceCount = 286;
constexpr int kFaces = 288;
constexpr int kSkinGroups = 292;
constexpr int kBoxMin = 296;
constexpr int kBoxMax = 308;
constexpr int kPartMatrix = 320;
constexpr int kBindPosition = 384;
constexpr int kBindRotation = 396;
constexpr int kBindScale = 412;
constexpr int kBindWorld = 424;
constexpr int kPosition = 488;
constexpr int kRotation = 500;
constexpr int kScale = 516;
constexpr int kInfoFirst = 528;
constexpr int kInfoFrameCount = 595;
constexpr int kInfoFramesPerSecond = 599;
constexpr int kTrackFlags = 627;
constexpr int kPositionKeyCount = 629;
constexpr int kRotationKeyCount = 631;
constexpr int kThirdKeyCount = 633;
constexpr int kPositionKeys = 635;
constexpr int kRotationKeys = 639;
constexpr int kThirdKeys = 643;
constexpr int kHasTracks = 647;
constexpr int kSkinGroupCount = 648;

// Sign-magnitude pairs in 1/8192 (older coordinates and every injury coordinate).
constexpr float kCoordinateUnits = 8192.0f;

// A colour channel 0 to 1 scaled to a byte; out-of-range values saturate.
DWORD colourByte(float value) {
    const float scaled = value * 255.0f;
    // The negated test also sends NaN to 0, which a plain scaled <= 0 would let through to the
    // cast. The cast drops the fraction: 0.5 gives 127.5 and so 127.
    return !(scaled > 0.0f) ? 0u : scaled >= 255.0f ? 255u : static_cast<DWORD>(scaled);
}

// Consumes two consecutive 16-bit words, so callers step through packed pairs 4 bytes at a time.
D3DXVECTOR2 packedPair(const MeshFileBlock& block, int offset) {
    return D3DXVECTOR2(decodeSignMagnitude(block.U16(offset), kCoordinateUnits),
                       decodeSignMagnitude(block.U16(offset + 2), kCoordinateUnits));
}

} // namespace

bool CMeshPart::LoadFromArchive(const MeshFileBlock& record, bool currentMagic, CMemFile& stream,
                                const char* source) {
    return Read(record, currentMagic, stream, source, true);
}

// Does not run LinkFaces, so VertexRecords, SlotFaces and the faces' aiVertexRecord are not built
// on this path.
bool CMeshPart::LoadFromFile(const MeshFileBlock& record, bool currentMagic, CMemFile& stream,
                             const char* source) {
    return Read(record, currentMagic, stream, source, false);
}

// The steps depend on each other. ReadNode sets the part matrix that positions and normals go
// through and creates the animation info that ReadTracks may zero. ReadVertices sizes the arrays
// that CheckFace and ReadSkinGroups test indices against. ReadNormals finishes the index check
// that ReadFaces begins.
bool CMeshPart::Read(const MeshFileBlock& record, bool currentMagic, CMemFile& stream, const char* source,
                     bool archive) {
    ReadNode(record);
    if (!ReadVertices(record, currentMagic, stream, source)) {
        return false;
    }
    if (!ReadFaces(record, stream, source) || !ReadNormals(record, stream, source) ||
        !ReadTracks(record, stream, source) || !ReadSkinGroups(record, stream, source)) {
        return false;
    }
    if (archive) {
        LinkFaces();
    }
    // Reached only when every step succeeded. A failed read returns earlier and leaves the arrays
    // filled so far in place, so callers must go by the result.
    bLoaded = 1;
    return true;
}

void CMeshPart::ReadNode(const MeshFileBlock& record) {
    m_iKind = kNodeMeshPart;
    record.Name(kName, kNameSize, m_szName);
    record.Name(kParentName, kNameSize, m_szParentName);
    m_vBindPosition = record.Vec3(kBindPosition);
    m_qBindRotation = record.Quat(kBindRotation);
    m_vBindScale = record.Vec3(kBindScale);
    m_mBindWorld = record.Matrix(kBindWorld);
    m_vPosition = record.Vec3(kPosition);
    m_qRotation = record.Quat(kRotation);
    m_vScale = record.Vec3(kScale);
    // Must come before the box: the stored corners are moved by m_mPart, like the positions, so
    // that both lie in the same space.
    SetPartMatrix(record.Matrix(kPartMatrix));
    const D3DXVECTOR3 boxMin = record.Vec3(kBoxMin);
    const D3DXVECTOR3 boxMax = record.Vec3(kBoxMax);
    D3DXVec3TransformCoord(&m_vBoxMin, &boxMin, &m_mPart);
    D3DXVec3TransformCoord(&m_vBoxMax, &boxMax, &m_mPart);
    // Frees the info of an earlier read of the same part, which would otherwise leak.
    delete m_pAnimationInfo;
    m_pAnimationInfo = new AnimationInfo;
    m_pAnimationInfo->nFirst = record.I16(kInfoFirst);
    m_pAnimationInfo->nFrameCount = record.I32(kInfoFrameCount);
    m_pAnimationInfo->nFramesPerSecond = record.I32(kInfoFramesPerSecond);
}

bool CMeshPart::ReadVertices(const MeshFileBlock& record, bool currentMagic, CMemFile& stream,
                             const char* source) {
    const int16_t vertexCount = record.I16(kVertexCount);
    const int16_t colourCount = record.I16(kColourCount);
    const int16_t texCount = record.I16(kTexCount);
    // Counts are signed 16-bit values, so a part holds at most 32767 of each. A negative one must
    // stop here, because the casts to size_t below would turn it into a huge size.
    if (vertexCount < 0 || colourCount < 0 || texCount < 0) {
        return refuseMeshFile(source, getName(), "has a negative vertex, colour or coordinate count");
    }
    const int32_t positions = record.I32(kPositions);
    if (!meshBlockFits(stream, positions, vertexCount, 12)) {
        return refuseMeshFile(source, getName(), "positions lie outside the file");
    }
    SetVertexCount(vertexCount);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The comparison is exact. With an identity matrix the stored positions are copied unchanged,
    // which skips the transform and its rounding.
    const bool placed = !(m_mPart == identity);
    const MeshFileBlock p(stream, positions);
    for (int v = 0; v < vertexCount; ++v) {
        const D3DXVECTOR3 stored = p.Vec3(12 * v);
        D3DXVECTOR3& out = Skinning.BindPositions[static_cast<size_t>(v)];
        if (placed) {
            D3DXVec3TransformCoord(&out, &stored, &m_mPart);
        } else {
            out = stored;
        }
    }
    const int32_t colours = record.I32(kColours);
    if (!meshBlockFits(stream, colours, colourCount, 12)) {
        return refuseMeshFile(source, getName(), "colours lie outside the file");
    }
    const MeshFileBlock c(stream, colours);
    Colours.resize(static_cast<size_t>(colourCount));
    for (int i = 0; i < colourCount; ++i) {
        // Three floats in the order red, green, blue become 0x00RRGGBB with the alpha byte left at
        // 0. For example 1.0, 0.5, 0.0 gives 0xFF7F00.
        Colours[static_cast<size_t>(i)] = colourByte(c.F32(12 * i)) << 16 |
                                          colourByte(c.F32(12 * i + 4)) << 8 | colourByte(c.F32(12 * i + 8));
    }
    const int32_t coordinates = record.I32(kTexCoords);
    // The file's magic selects the layout: two floats (8 bytes) per coordinate for the current
    // one, a packed pair (4 bytes) for the older one. The element size here must match the step
    // used in the loop below.
    if (!meshBlockFits(stream, coordinates, texCount, currentMagic ? 8 : 4)) {
        return refuseMeshFile(source, getName(), "texture coordinates lie outside the file");
    }
    const MeshFileBlock t(stream, coordinates);
    TexCoords.resize(static_cast<size_t>(texCount));
    for (int i = 0; i < texCount; ++i) {
        TexCoords[static_cast<size_t>(i)] =
            currentMagic ? D3DXVECTOR2(t.F32(8 * i), t.F32(8 * i + 4)) : packedPair(t, 4 * i);
    }
    for (int slot = 0; slot < kBodySlotCount; ++slot) {
        const int16_t count = record.I16(kInjuryCounts + 2 * slot);
        const int32_t at = record.I32(kInjuryOffsets + 4 * slot);
        // The offset is checked only when the slot has coordinates, so an empty slot may carry any
        // offset.
        if (count < 0 || (count > 0 && !meshBlockFits(stream, at, count, 4))) {
            return refuseMeshFile(source, getName(), "injury coordinates lie outside the file");
        }
        const MeshFileBlock injury(stream, at);
        std::vector<D3DXVECTOR2>& list = InjuryCoords[static_cast<size_t>(slot)];
        list.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            list[static_cast<size_t>(i)] = packedPair(injury, 4 * i);
        }
    }
    return true;
}

// Turns each face record into a MeshFace. The indices are first checked as plain element numbers
// and only then scaled to array offsets, because CheckFace compares them with element counts.
bool CMeshPart::ReadFaces(const MeshFileBlock& record, CMemFile& stream, const char* source) {
    const int16_t faceCount = record.I16(kFaceCount);
    if (faceCount < 0 || !meshBlockFits(stream, record.I32(kFaces), faceCount, kMeshFaceRecordSize)) {
        return refuseMeshFile(source, getName(), "faces lie outside the file");
    }
    Faces.resize(static_cast<size_t>(faceCount));
    for (int k = 0; k < faceCount; ++k) {
        const MeshFileBlock in(stream, record.I32(kFaces) + k * kMeshFaceRecordSize);
        MeshFace& face = Faces[static_cast<size_t>(k)];
        for (int i = 0; i < 3; ++i) {
            // The fifteen 16-bit indices fill bytes 0 to 29 in five groups of three corners. The
            // flag at 30 is a single byte, which puts the mask at the odd offset 31 and the
            // material at 35.
            face.aiColour[i] = in.I16(2 * i);
            face.aiVertex[i] = in.I16(6 + 2 * i);
            face.aiTexCoord[i] = in.I16(12 + 2 * i);
            face.aiNormal[i] = in.I16(18 + 2 * i);
            face.aiInjuryCoord[i] = in.I16(24 + 2 * i);
        }
        face.bInjuryMapped = in.U8(30);
        // Dropping the low 10 bits leaves 22, one per body slot. A file mask of 0x1000 becomes 4,
        // whose set bit is number 2.
        face.nSlotMask = in.U32(31) >> 10;
        face.iBodySlot = getBitIndex(face.nSlotMask);
        face.iMaterial = in.I16(35);
        face.bSecond = 0;
        face.iFaceNumber = k;
        // Injury mapping needs a body slot whose coordinates it indexes.
        if (face.iBodySlot < 0) {
            face.bInjuryMapped = 0;
        }
        if (face.bInjuryMapped == 0) {
            // Done before CheckFace so that leftover injury indices of an unmapped face stay at a
            // harmless 0 and cannot get the file refused.
            std::fill(std::begin(face.aiInjuryCoord), std::end(face.aiInjuryCoord), 0);
        }
        if (!CheckFace(face)) {
            return refuseMeshFile(source, getName(), "a face indexes outside the part's arrays");
        }
        for (int i = 0; i < 3; ++i) {
            // Vertex 5 becomes offset 15 and texture coordinate 5 becomes offset 10. Colour
            // indices stay unscaled, since Colours holds one value per entry.
            face.aiVertex[i] *= 3;
            face.aiNormal[i] *= 3;
            face.aiTexCoord[i] *= 2;
            face.aiInjuryCoord[i] *= 2;
        }
    }
    return true;
}

// Expects unscaled indices, and the vertex, colour, texture and injury arrays already at their
// final size.
bool CMeshPart::CheckFace(const MeshFace& face) const {
    const auto inside = [](int32_t index, size_t count) {
        return index >= 0 && static_cast<size_t>(index) < count;
    };
    for (int i = 0; i < 3; ++i) {
        if (!inside(face.aiVertex[i], static_cast<size_t>(GetVertexCount())) ||
            !inside(face.aiColour[i], Colours.size()) || !inside(face.aiTexCoord[i], TexCoords.size())) {
            return false;
        }
        // Normals are read after the faces: their count comes from the record.
        if (face.aiNormal[i] < 0) {
            return false;
        }
        // iBodySlot can index InjuryCoords here because ReadFaces clears bInjuryMapped on faces
        // whose slot is -1.
        if (face.bInjuryMapped != 0 &&
            !inside(face.aiInjuryCoord[i], InjuryCoords[static_cast<size_t>(face.iBodySlot)].size())) {
            return false;
        }
    }
    return true;
}

// The vertex records with the faces that use each vertex, and the slot face lists (the first corner found
// at each vertex of the slot).
void CMeshPart::LinkFaces() {
    // Runs after ReadFaces has scaled the indices, hence the division by 3 to get back to vertex
    // numbers. The lists are appended to and never cleared here, so the part must start out with
    // empty records and slot lists.
    const size_t vertices = static_cast<size_t>(GetVertexCount());
    VertexRecords.resize(vertices);
    // A first pass counts the corners at each vertex, so that every Faces list can reserve its
    // exact size and does not reallocate while LinkFace fills it.
    std::vector<uint32_t> uses(vertices, 0);
    for (const MeshFace& face : Faces) {
        for (int32_t position : face.aiVertex) {
            ++uses[static_cast<size_t>(position / 3)];
        }
    }
    for (size_t v = 0; v < vertices; ++v) {
        VertexRecords[v].iPositionIndex = static_cast<int32_t>(3 * v);
        VertexRecords[v].Faces.reserve(uses[v]);
    }
    // Per vertex, the body slots whose face list already holds it.
    std::vector<uint32_t> slotsListed(vertices, 0);
    for (MeshFace& face : Faces) {
        LinkFace(face, slotsListed);
    }
}

// Enters the three corners of one face. Faces are passed in ascending order, so each vertex lists
// its faces in that order, and the entry a slot keeps for a vertex comes from the lowest-numbered
// face.
void CMeshPart::LinkFace(MeshFace& face, std::vector<uint32_t>& slotsListed) {
    for (int corner = 0; corner < 3; ++corner) {
        const int32_t position = face.aiVertex[corner];
        const int32_t vertex = position / 3;
        // A face without a slot still gets its vertex records below but no slot entry; a shift by
        // -1 would be undefined.
        if (face.iBodySlot >= 0) {
            uint32_t& listed = slotsListed[static_cast<size_t>(vertex)];
            const uint32_t bit = 1u << face.iBodySlot;
            // One bit per slot keeps a vertex from being listed twice in the same slot. A vertex
            // shared by faces of slots 3 and 4 gets one entry in each list, and its mask ends as
            // 0x18.
            if ((listed & bit) == 0) {
                listed |= bit;
                SlotFaces[static_cast<size_t>(face.iBodySlot)].push_back(
                    {position, face.iFaceNumber, corner});
            }
        }
        face.aiVertexRecord[corner] = vertex;
        // Added per corner, so a face that names the same vertex at two corners appears twice in
        // its list. The counting pass in LinkFaces counts the same way.
        VertexRecords[static_cast<size_t>(vertex)].Faces.push_back(face.iFaceNumber);
    }
}

bool CMeshPart::ReadNormals(const MeshFileBlock& record, CMemFile& stream, const char* source) {
    const int16_t normalCount = record.I16(kNormalCount);
    const int32_t normals = record.I32(kNormals);
    if (normalCount < 0 || !meshBlockFits(stream, normals, normalCount, 3)) {
        return refuseMeshFile(source, getName(), "normals lie outside the file");
    }
    for (const MeshFace& face : Faces) {
        for (int32_t offset : face.aiNormal) {
            // Completes CheckFace, which could test only for negative normal indices. The offsets
            // are already scaled by 3, so the division restores the index.
            if (offset / 3 >= normalCount) {
                return refuseMeshFile(source, getName(), "a face indexes outside the part's normals");
            }
        }
    }
    const MeshFileBlock n(stream, normals);
    Normals.resize(static_cast<size_t>(normalCount));
    for (int i = 0; i < normalCount; ++i) {
        // Each component is one signed byte: -128 gives -1.0, 64 gives 0.5 and 127 gives about
        // 0.992. Without the cast to int8_t, negative components would come out as 1.0 or more.
        const D3DXVECTOR3 stored(static_cast<int8_t>(n.U8(3 * i)) / 128.0f,
                                 static_cast<int8_t>(n.U8(3 * i + 1)) / 128.0f,
                                 static_cast<int8_t>(n.U8(3 * i + 2)) / 128.0f);
        // Transforms as a direction, so the matrix's translation has no effect. The result is not
        // normalised again, so a scale in the part matrix changes its length.
        D3DXVec3TransformNormal(&Normals[static_cast<size_t>(i)], &stored, &m_mPart);
    }
    return true;
}

// Replaces the key tracks with a new set, then reads each kind whose flag is set. Needs the
// animation info made by ReadNode.
bool CMeshPart::ReadTracks(const MeshFileBlock& record, CMemFile& stream, const char* source) {
    delete m_pKeyTracks;
    m_pKeyTracks = new KeyTrackSet;
    KeyTrackSet& tracks = *m_pKeyTracks;
    if (record.U8(kHasTracks) == 0) {
        // One default key of each kind and counts of 0; the part has no animation.
        tracks.pPositionKeys = std::make_unique<PositionKey[]>(1);
        tracks.pRotationKeys = std::make_unique<RotationKey[]>(1);
        tracks.pThirdKeys = std::make_unique<ThirdKey[]>(1);
        // Overrides the values ReadNode took from the record, so a part without tracks reports no
        // frames whatever the file says.
        m_pAnimationInfo->nFirst = 0;
        m_pAnimationInfo->nFrameCount = 0;
        m_pAnimationInfo->nFramesPerSecond = 0;
        return true;
    }
    const uint16_t flags = record.U16(kTrackFlags);
    struct Kind {
        uint16_t flag;
        int countOffset;
        int keysOffset;
        bool (*read)(CMemFile&, int, KeyTrackSet&);
    };
    const Kind kinds[] = {{kTrackHasPositions, kPositionKeyCount, kPositionKeys, readPositionKeys},
                          {kTrackHasRotations, kRotationKeyCount, kRotationKeys, readRotationKeys},
                          {kTrackHasThirdKeys, kThirdKeyCount, kThirdKeys, readThirdKeys}};
    // The key readers take their data from the stream's current position, so each needs its own
    // seek first. A kind without its flag is skipped, whatever its count and offset hold.
    for (const Kind& kind : kinds) {
        if ((flags & kind.flag) == 0) {
            continue;
        }
        const int16_t count = record.I16(kind.countOffset);
        const int32_t offset = record.I32(kind.keysOffset);
        // A count of 0 skips the seek, so its offset does not matter, but the reader still runs
        // with 0 keys.
        if (count < 0 || (count > 0 && (offset < 0 || stream.Seek(offset, 0) < 0)) ||
            !kind.read(stream, count, tracks)) {
            return refuseMeshFile(source, getName(), "key tracks lie outside the file");
        }
    }
    return true;
}

// Reads one influence list per group, in file order. Each group is a 4-byte entry count followed
// by that many 8-byte entries, a vertex number and a float.
bool CMeshPart::ReadSkinGroups(const MeshFileBlock& record, CMemFile& stream, const char* source) {
    const int16_t groups = record.I16(kSkinGroupCount);
    if (groups <= 0) {
        return true;
    }
    // Kept in 64 bits so that adding a large entry count times 8 cannot overflow before the next
    // bounds check. It is narrowed to int only after that check has passed.
    int64_t at = record.I32(kSkinGroups);
    std::vector<InfluenceList>& lists = Skinning.editInfluenceLists();
    lists.resize(static_cast<size_t>(groups));
    for (InfluenceList& list : lists) {
        if (!meshBlockFits(stream, at, 1, 4)) {
            return refuseMeshFile(source, getName(), "skin groups lie outside the file");
        }
        const int32_t n = MeshFileBlock(stream, static_cast<int>(at)).I32(0);
        at += 4;
        if (!meshBlockFits(stream, at, n, 8)) {
            return refuseMeshFile(source, getName(), "a skin group runs past the file");
        }
        const MeshFileBlock entries(stream, static_cast<int>(at));
        list.Entries.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const int32_t vertex = entries.I32(8 * i);
            if (vertex < 0 || vertex >= GetVertexCount()) {
                return refuseMeshFile(source, getName(), "a skin group names a vertex outside the part");
            }
            // Stored as an offset into a three-float array, like the faces' vertex indices: vertex
            // 7 becomes 21.
            list.Entries[static_cast<size_t>(i)] = {3 * vertex, entries.F32(8 * i + 4)};
        }
        // Groups lie back to back, so the next one is found only by walking this one. A group at
        // 1000 with 3 entries has them at 1004 to 1027, and the next count is at 1028.
        at += static_cast<int64_t>(n) * 8;
    }
    return true;
}
