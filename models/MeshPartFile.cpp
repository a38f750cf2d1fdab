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
constexpr int kParentName = 65;
constexpr int kVertexCount = 130;
constexpr int kPositions = 132;
constexpr int kColourCount = 136;
constexpr int kColours = 138;
constexpr int kTexCount = 142;
constexpr int kTexCoords = 144;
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
    return !(scaled > 0.0f) ? 0u : scaled >= 255.0f ? 255u : static_cast<DWORD>(scaled);
}

D3DXVECTOR2 readPackedPair(CMemFile& stream) {
    uint16_t u = 0;
    uint16_t v = 0;
    stream.ReadUInt16(u);
    stream.ReadUInt16(v);
    return D3DXVECTOR2(decodeSignMagnitude(u, kCoordinateUnits), decodeSignMagnitude(v, kCoordinateUnits));
}

bool seekBlock(CMemFile& stream, int64_t offset, int64_t count, int64_t size) {
    return meshBlockFits(stream, offset, count, size) &&
           (count == 0 || stream.Seek(static_cast<int>(offset), 0) >= 0);
}

} // namespace

bool CMeshPart::LoadFromArchive(const MeshFileBlock& record, bool currentMagic, CMemFile& stream,
                                const char* source) {
    return Read(record, currentMagic, stream, source, true);
}

bool CMeshPart::LoadFromFile(const MeshFileBlock& record, bool currentMagic, CMemFile& stream,
                             const char* source) {
    return Read(record, currentMagic, stream, source, false);
}

bool CMeshPart::Read(const MeshFileBlock& record, bool currentMagic, CMemFile& stream, const char* source,
                     bool archive) {
    ReadNode(record);
    if (!ReadVertices(record, currentMagic, stream, source)) {
        return false;
    }
    if (archive) {
        VertexRecords.resize(static_cast<size_t>(GetVertexCount()));
        for (int v = 0; v < GetVertexCount(); ++v) {
            VertexRecords[static_cast<size_t>(v)].iPositionIndex = 3 * v;
        }
    }
    if (!ReadFaces(record, stream, source, archive) || !ReadNormals(record, stream, source) ||
        !ReadTracks(record, stream, source) || !ReadSkinGroups(record, stream, source)) {
        return false;
    }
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
    SetPartMatrix(record.Matrix(kPartMatrix));
    const D3DXVECTOR3 boxMin = record.Vec3(kBoxMin);
    const D3DXVECTOR3 boxMax = record.Vec3(kBoxMax);
    D3DXVec3TransformCoord(&m_vBoxMin, &boxMin, &m_mPart);
    D3DXVec3TransformCoord(&m_vBoxMax, &boxMax, &m_mPart);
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
    if (vertexCount < 0 || colourCount < 0 || texCount < 0) {
        return refuseMeshFile(source, getName(), "has a negative vertex, colour or coordinate count");
    }
    if (!seekBlock(stream, record.I32(kPositions), vertexCount, 12)) {
        return refuseMeshFile(source, getName(), "positions lie outside the file");
    }
    SetVertexCount(vertexCount);
    for (D3DXVECTOR3& p : Skinning.BindPositions) {
        D3DXVECTOR3 stored;
        stream.ReadFloat32(stored.x);
        stream.ReadFloat32(stored.y);
        stream.ReadFloat32(stored.z);
        D3DXVec3TransformCoord(&p, &stored, &m_mPart);
    }
    if (!seekBlock(stream, record.I32(kColours), colourCount, 12)) {
        return refuseMeshFile(source, getName(), "colours lie outside the file");
    }
    Colours.resize(static_cast<size_t>(colourCount));
    for (D3DCOLOR& colour : Colours) {
        float rgb[3] = {};
        for (float& c : rgb) {
            stream.ReadFloat32(c);
        }
        colour = colourByte(rgb[0]) << 16 | colourByte(rgb[1]) << 8 | colourByte(rgb[2]);
    }
    if (!seekBlock(stream, record.I32(kTexCoords), texCount, currentMagic ? 8 : 4)) {
        return refuseMeshFile(source, getName(), "texture coordinates lie outside the file");
    }
    TexCoords.resize(static_cast<size_t>(texCount));
    for (D3DXVECTOR2& t : TexCoords) {
        if (currentMagic) {
            stream.ReadFloat32(t.x);
            stream.ReadFloat32(t.y);
        } else {
            t = readPackedPair(stream);
        }
    }
    for (int s = 0; s < kBodySlotCount; ++s) {
        const int16_t count = record.I16(kInjuryCounts + 2 * s);
        if (count < 0 || !seekBlock(stream, record.I32(kInjuryOffsets + 4 * s), count, 4)) {
            return refuseMeshFile(source, getName(), "injury coordinates lie outside the file");
        }
        InjuryCoords[static_cast<size_t>(s)].resize(static_cast<size_t>(count));
        for (D3DXVECTOR2& t : InjuryCoords[static_cast<size_t>(s)]) {
            t = readPackedPair(stream);
        }
    }
    return true;
}

bool CMeshPart::ReadFaces(const MeshFileBlock& record, CMemFile& stream, const char* source, bool archive) {
    const int16_t faceCount = record.I16(kFaceCount);
    if (faceCount < 0 || !meshBlockFits(stream, record.I32(kFaces), faceCount, kMeshFaceRecordSize)) {
        return refuseMeshFile(source, getName(), "faces lie outside the file");
    }
    Faces.resize(static_cast<size_t>(faceCount));
    // Per vertex, the body slots whose face list already holds it.
    std::vector<uint32_t> slotsListed(archive ? static_cast<size_t>(GetVertexCount()) : 0u, 0u);
    for (int k = 0; k < faceCount; ++k) {
        const MeshFileBlock in(stream, record.I32(kFaces) + k * kMeshFaceRecordSize);
        MeshFace& face = Faces[static_cast<size_t>(k)];
        for (int i = 0; i < 3; ++i) {
            face.aiColour[i] = in.I16(2 * i);
            face.aiVertex[i] = in.I16(6 + 2 * i);
            face.aiTexCoord[i] = in.I16(12 + 2 * i);
            face.aiNormal[i] = in.I16(18 + 2 * i);
            face.aiInjuryCoord[i] = in.I16(24 + 2 * i);
        }
        face.bInjuryMapped = in.U8(30);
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
            std::fill(std::begin(face.aiInjuryCoord), std::end(face.aiInjuryCoord), 0);
        }
        if (!CheckFace(face)) {
            return refuseMeshFile(source, getName(), "a face indexes outside the part's arrays");
        }
        for (int i = 0; i < 3; ++i) {
            face.aiVertex[i] *= 3;
            face.aiNormal[i] *= 3;
            face.aiTexCoord[i] *= 2;
            face.aiInjuryCoord[i] *= 2;
        }
        if (archive) {
            LinkFace(face, slotsListed);
        }
    }
    return true;
}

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
        if (face.bInjuryMapped != 0 &&
            !inside(face.aiInjuryCoord[i], InjuryCoords[static_cast<size_t>(face.iBodySlot)].size())) {
            return false;
        }
    }
    return true;
}

// The slot face lists (first corner found at each vertex of the slot) and the vertex records.
void CMeshPart::LinkFace(MeshFace& face, std::vector<uint32_t>& slotsListed) {
    for (int corner = 0; corner < 3; ++corner) {
        const int32_t position = face.aiVertex[corner];
        const int32_t vertex = position / 3;
        if (face.iBodySlot >= 0) {
            uint32_t& listed = slotsListed[static_cast<size_t>(vertex)];
            const uint32_t bit = 1u << face.iBodySlot;
            if ((listed & bit) == 0) {
                listed |= bit;
                SlotFaces[static_cast<size_t>(face.iBodySlot)].push_back({position, face.iFaceNumber, corner});
            }
        }
        face.aiVertexRecord[corner] = vertex;
        VertexRecords[static_cast<size_t>(vertex)].Faces.push_back(face.iFaceNumber);
    }
}

bool CMeshPart::ReadNormals(const MeshFileBlock& record, CMemFile& stream, const char* source) {
    const int16_t normalCount = record.I16(kNormalCount);
    if (normalCount < 0 || !seekBlock(stream, record.I32(kNormals), normalCount, 3)) {
        return refuseMeshFile(source, getName(), "normals lie outside the file");
    }
    for (const MeshFace& face : Faces) {
        for (int32_t offset : face.aiNormal) {
            if (offset / 3 >= normalCount) {
                return refuseMeshFile(source, getName(), "a face indexes outside the part's normals");
            }
        }
    }
    Normals.resize(static_cast<size_t>(normalCount));
    for (D3DXVECTOR3& n : Normals) {
        uint8_t b[3] = {};
        for (uint8_t& c : b) {
            stream.ReadUInt8(c);
        }
        const D3DXVECTOR3 stored(static_cast<int8_t>(b[0]) / 128.0f, static_cast<int8_t>(b[1]) / 128.0f,
                                 static_cast<int8_t>(b[2]) / 128.0f);
        D3DXVec3TransformNormal(&n, &stored, &m_mPart);
    }
    return true;
}

bool CMeshPart::ReadTracks(const MeshFileBlock& record, CMemFile& stream, const char* source) {
    delete m_pKeyTracks;
    m_pKeyTracks = new KeyTrackSet;
    KeyTrackSet& tracks = *m_pKeyTracks;
    if (record.U8(kHasTracks) == 0) {
        // One default key of each kind and counts of 0; the part has no animation.
        tracks.pPositionKeys = std::make_unique<PositionKey[]>(1);
        tracks.pRotationKeys = std::make_unique<RotationKey[]>(1);
        tracks.pThirdKeys = std::make_unique<ThirdKey[]>(1);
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
    for (const Kind& kind : kinds) {
        if ((flags & kind.flag) == 0) {
            continue;
        }
        const int16_t count = record.I16(kind.countOffset);
        const int32_t offset = record.I32(kind.keysOffset);
        if (count < 0 || (count > 0 && (offset < 0 || stream.Seek(offset, 0) < 0)) ||
            !kind.read(stream, count, tracks)) {
            return refuseMeshFile(source, getName(), "key tracks lie outside the file");
        }
    }
    return true;
}

bool CMeshPart::ReadSkinGroups(const MeshFileBlock& record, CMemFile& stream, const char* source) {
    const int16_t groups = record.I16(kSkinGroupCount);
    if (groups <= 0) {
        return true;
    }
    if (!seekBlock(stream, record.I32(kSkinGroups), groups, 4)) {
        return refuseMeshFile(source, getName(), "skin groups lie outside the file");
    }
    Skinning.InfluenceLists.resize(static_cast<size_t>(groups));
    for (InfluenceList& list : Skinning.InfluenceLists) {
        int32_t n = 0;
        if (!stream.ReadInt32(n) || n < 0 || static_cast<int64_t>(n) * 8 > stream.GetRemaining()) {
            return refuseMeshFile(source, getName(), "a skin group runs past the file");
        }
        list.Entries.resize(static_cast<size_t>(n));
        for (SkinInfluence& entry : list.Entries) {
            int32_t vertex = 0;
            stream.ReadInt32(vertex);
            stream.ReadFloat32(entry.fWeight);
            if (vertex < 0 || vertex >= GetVertexCount()) {
                return refuseMeshFile(source, getName(), "a skin group names a vertex outside the part");
            }
            entry.iFloatOffset = 3 * vertex;
        }
    }
    return true;
}
