#pragma once
// CCreatureParams: the composite body of one player character. The race base model (a CCreatureObject
// shared by every character of the race) is switched to it before the character is posed and drawn.
// It holds the merged geometry of the worn body-part models, the head and the race's defaults (one part:
// positions, faces, coordinates, influence lists, per-slot injury coordinates), their materials, the
// injury textures of the 22 body slots, the face bins (four a slot, each within the slot's budget), the
// draw list, and the skin texture painted from the race image. While the base model is switched to it,
// the geometry and materials lie in the base model's first ordinary part and material list (swapped in,
// not copied) and come back when the base model is switched away or detached.

#include "models/BodySlotInjuries.h"
#include "models/MeshBins.h"
#include "models/MeshMaterial.h"
#include "models/MeshPart.h"

#include <array>
#include <cstdint>
#include <vector>

class CCreatureObject;
struct SlotBins;

// The arrays of one mesh part that a composite fills and lends to the base model.
struct CompositeGeometry {
    int32_t iVertexCount = 0;
    std::vector<D3DXVECTOR3> BindPositions;
    std::vector<D3DXVECTOR3> SkinnedPositions;
    std::vector<uint8_t> SkinnedFlags;
    std::vector<InfluenceList> InfluenceLists;
    std::vector<D3DCOLOR> Colours;
    std::vector<D3DXVECTOR2> TexCoords;
    std::vector<D3DXVECTOR3> Normals;
    std::vector<D3DXVECTOR3> VertexNormals;
    std::vector<int32_t> VertexFaceCounts;
    std::vector<MeshFace> Faces;
    std::array<std::vector<D3DXVECTOR2>, kBodySlotCount> InjuryCoords;

    // Exchanges every array (and the vertex count) with the part's.
    void SwapWith(CMeshPart& part);
};

class CCreatureParams {
public:
    static constexpr int kMaxVertices = 1623;
    static constexpr int kMaxFaces = 2320;
    static constexpr int kMaxTexCoords = 2320;
    static constexpr int kMaxInjuryCoords = 50; // pairs per body slot
    static constexpr int kMaxMaterials = 84;
    static constexpr int kTriangleCapacity = 2320;
    static constexpr int kBinsPerSlot = 4;
    static constexpr int kSlotGroups = kSlotFaceListCount; // 23: the body slots and the faces without one
    // Triangles a bin of each slot group holds.
    static constexpr int32_t kSlotBudgets[kSlotGroups] = {80,  80,  80,  80,  80,  170, 270, 520,
                                                          120, 140, 320, 140, 140, 140, 140, 140,
                                                          140, 140, 140, 140, 140, 140, 220};

    CCreatureParams();
    ~CCreatureParams();
    CCreatureParams(const CCreatureParams&) = delete;
    CCreatureParams& operator=(const CCreatureParams&) = delete;

    bool IsComposed() const { return m_bComposed != 0; }
    const char* GetName() const { return m_szName; }
    // The player logic's number: -1 for a body of its pool, 0 for the placeholder, above 0 on demand.
    int32_t GetNumber() const { return m_iNumber; }
    void SetNumber(int32_t number) { m_iNumber = number; }

    // What the composition built (read by the tests and the base model).
    const CompositeGeometry& GetGeometry() const { return m_Geometry; }
    const std::vector<MeshMaterial>& GetMaterials() const { return m_Materials; }
    const BodySlotInjuries& GetSlotInjuries(int slot) const { return m_aInjuries[static_cast<size_t>(slot)]; }
    const std::vector<st_material*>& GetDrawList() const { return m_DrawList; }
    const std::vector<st_material>& GetBins(int slot) const { return m_BinStore[static_cast<size_t>(slot)]; }
    IDirect3DTexture8* GetSkinTexture() const { return m_pSkinTexture; }
    // The base model switched to this body; null when none is.
    CCreatureObject* GetBase() const { return m_pBase; }

private:
    friend class CCreatureObject;
    friend class AppearanceComposer;

    // The arrays' room for the largest body, made when the body is first composed: a body of the pool
    // that is never composed holds none.
    void ReserveGeometry();
    // Four bins a slot group with the slot's budget, counts 0, materials 0 to 3; the slots point at them.
    void ResetBins();
    // Room in every bin for its budget of triangles (composition).
    void ReserveBins();
    void FillSlots(std::array<SlotBins, kSlotGroups>& slots);

    uint8_t m_bComposed = 0;
    int32_t m_iNumber = -1;
    char m_szName[256] = {};
    CompositeGeometry m_Geometry;
    std::vector<MeshMaterial> m_Materials;
    std::array<BodySlotInjuries, kBodySlotCount> m_aInjuries;
    std::array<std::vector<st_material>, kSlotGroups> m_BinStore;
    std::vector<st_material*> m_DrawList;
    IDirect3DTexture8* m_pSkinTexture = nullptr;
    CCreatureObject* m_pBase = nullptr;
};
