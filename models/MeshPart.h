#pragma once
// CMeshPart: one part of a model (node kind 2): its vertices with their skinning data, per-corner
// colours, texture coordinates and normals, the faces, one vertex record per vertex with the faces
// that use it, the body-slot face lists and the per-slot injury texture coordinates. The mesh reader
// fills it; the renderers and the composition read it.

#include "models/BoneNode.h"
#include "models/MeshSkin.h"
#include "platform/d3d8/d3d8.h"

#include <array>
#include <cstdint>
#include <vector>

class CMemFile;
class MeshFileBlock;
class Skeleton;

constexpr int kBodySlotCount = 22;
// One face list per body slot and one for faces without a slot.
constexpr int kSlotFaceListCount = kBodySlotCount + 1;

// A face in memory. Vertex and normal indices are stored as offsets into three-float arrays (index x 3),
// texture and injury coordinate indices as offsets into two-float arrays (index x 2).
struct MeshFace {
    int32_t aiColour[3] = {};
    int32_t aiVertex[3] = {};
    int32_t aiTexCoord[3] = {};
    int32_t aiNormal[3] = {};
    int32_t aiInjuryCoord[3] = {};
    uint8_t bInjuryMapped = 0;
    uint8_t bSecond = 0;
    uint32_t nSlotMask = 0;                   // the file's mask shifted right by 10
    int32_t iBodySlot = -1;                   // 0 to 21, -1 for none
    int32_t iMaterial = 0;                    // negative counts as 0 where it is used
    int32_t iFaceNumber = 0;                  // the face's index in its part
    int32_t aiVertexRecord[3] = {-1, -1, -1}; // the vertex record of each corner

    bool operator==(const MeshFace&) const = default;
};

// The vertex record of one vertex: its position offset and the faces that use it.
struct MeshVertexRecord {
    int32_t iPositionIndex = 0; // 3 x vertex number
    std::vector<int32_t> Faces;
};

// An entry of a body slot's face list: the first corner found at a vertex of the slot.
struct SlotFaceEntry {
    int32_t iPositionIndex = -1;
    int32_t iFaceNumber = -1;
    int32_t iCorner = -1;
};

class CMeshPart : public BoneNode {
public:
    CMeshPart();
    ~CMeshPart() override;
    // Frees every array of the part, sets the four factors back to 1, the box to +-100000 and the
    // counts to 0. The node data (tracks, animation info, names) stays until the destructor.
    void Release() override;
    // Frees only the geometry: positions, colours, coordinates, normals and faces.
    void ReleaseGeometry();

    // Skins the vertices with the skeleton's current pose, on the fast path when useFastMath() says so.
    void Skin(const Skeleton* skeleton);

    int GetVertexCount() const { return Skinning.iVertexCount; }
    int GetFaceCount() const { return static_cast<int>(Faces.size()); }
    // Sizes the positions, the skinned output and the flags (all set) for a vertex count.
    void SetVertexCount(int count);
    const D3DXVECTOR3& Position(int32_t offset) const {
        return Skinning.BindPositions[static_cast<size_t>(offset / 3)];
    }
    const D3DXVECTOR2& TexCoord(int32_t offset) const { return TexCoords[static_cast<size_t>(offset / 2)]; }
    const D3DXVECTOR3& Normal(int32_t offset) const { return Normals[static_cast<size_t>(offset / 3)]; }
    const D3DXVECTOR2& InjuryCoord(int slot, int32_t offset) const {
        return InjuryCoords[static_cast<size_t>(slot)][static_cast<size_t>(offset / 2)];
    }

    // Reads the part from its 650-byte record and the arrays the record points at. The archive reader
    // also builds the vertex records and the slot face lists. False, with a log line naming the source,
    // when a count or offset lies outside the file or a face index outside the part's arrays.
    bool LoadFromArchive(const MeshFileBlock& record, bool currentMagic, CMemFile& stream,
                         const char* source);
    bool LoadFromFile(const MeshFileBlock& record, bool currentMagic, CMemFile& stream, const char* source);

    // Node-level setters for the mesh reader.
    void SetNames(const char* name, const char* parentName);
    void SetPartMatrix(const D3DXMATRIX& m);
    const D3DXMATRIX& GetPartMatrix() const { return m_mPart; }

    MeshSkin Skinning; // bind positions, skinned positions, flags, influence lists
    std::vector<D3DCOLOR> Colours;
    std::vector<D3DXVECTOR2> TexCoords;
    std::vector<D3DXVECTOR3> Normals;
    // Per vertex: the averaged normal of the skinned faces and the number of faces summed into it
    // (the creature renderer's refresh writes both).
    std::vector<D3DXVECTOR3> VertexNormals;
    std::vector<int32_t> VertexFaceCounts;
    std::array<std::vector<SlotFaceEntry>, kSlotFaceListCount> SlotFaces;
    std::vector<MeshFace> Faces;
    std::vector<MeshVertexRecord> VertexRecords;
    float afFactors[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::array<std::vector<D3DXVECTOR2>, kBodySlotCount> InjuryCoords;
    uint8_t bLoaded = 0;

private:
    bool Read(const MeshFileBlock& record, bool currentMagic, CMemFile& stream, const char* source,
              bool archive);
    void ReadNode(const MeshFileBlock& record);
    bool ReadVertices(const MeshFileBlock& record, bool currentMagic, CMemFile& stream, const char* source);
    bool ReadFaces(const MeshFileBlock& record, CMemFile& stream, const char* source);
    void LinkFaces();
    bool CheckFace(const MeshFace& face) const;
    void LinkFace(MeshFace& face, std::vector<uint32_t>& slotsListed);
    bool ReadNormals(const MeshFileBlock& record, CMemFile& stream, const char* source);
    bool ReadTracks(const MeshFileBlock& record, CMemFile& stream, const char* source);
    bool ReadSkinGroups(const MeshFileBlock& record, CMemFile& stream, const char* source);
};
