/*
 * Sets up and tears down the storage of one composed player body and lends its geometry to a mesh
 * part by swapping. Construction makes the bins but reserves nothing; ReserveGeometry and
 * ReserveBins add that room for a composition, and FillSlots hands out views into the bins.
 * Destruction detaches the body from its base model before anything else is released.
 */
#include "models/CreatureParams.h"

#include "engine/Log.h"
#include "models/CreatureObject.h"

#include <utility>

// Swapping trades buffers without copying elements, so a second call with the same part undoes the
// first. The count must travel with the arrays, or it would no longer match them.
void CompositeGeometry::SwapWith(CMeshPart& part) {
    std::swap(iVertexCount, part.Skinning.iVertexCount);
    BindPositions.swap(part.Skinning.BindPositions);
    SkinnedPositions.swap(part.Skinning.SkinnedPositions);
    SkinnedFlags.swap(part.Skinning.SkinnedFlags);
    InfluenceLists.swap(part.Skinning.editInfluenceLists());
    Colours.swap(part.Colours);
    TexCoords.swap(part.TexCoords);
    Normals.swap(part.Normals);
    VertexNormals.swap(part.VertexNormals);
    VertexFaceCounts.swap(part.VertexFaceCounts);
    Faces.swap(part.Faces);
    InjuryCoords.swap(part.InjuryCoords);
}

// The arrays get their room for the largest body when the body is first composed (ReserveGeometry).
CCreatureParams::CCreatureParams() {
    for (BodySlotInjuries& injuries : m_aInjuries) {
        injuries.Initialise();
    }
    ResetBins();
}

CCreatureParams::~CCreatureParams() {
    logDebug("CCreatureParams::~CCreatureParams()\n");
    // The base model may still hold this body's arrays, so it must detach while the members here
    // still exist.
    if (m_pBase != nullptr) {
        m_pBase->DetachComposite();
    }
    if (m_pSkinTexture != nullptr) {
        m_pSkinTexture->Release();
        m_pSkinTexture = nullptr;
    }
    logDebug("CCreatureParams::~CCreatureParams() exit\n");
    for (BodySlotInjuries& injuries : m_aInjuries) {
        injuries.Release();
    }
}

void CCreatureParams::ReserveGeometry() {
    m_Geometry.BindPositions.reserve(kMaxVertices);
    m_Geometry.SkinnedPositions.reserve(kMaxVertices);
    m_Geometry.SkinnedFlags.reserve(kMaxVertices);
    m_Geometry.Colours.reserve(kMaxVertices);
    m_Geometry.Normals.reserve(kMaxVertices);
    m_Geometry.VertexNormals.reserve(kMaxVertices);
    m_Geometry.VertexFaceCounts.reserve(kMaxVertices);
    m_Geometry.TexCoords.reserve(kMaxTexCoords);
    m_Geometry.Faces.reserve(kMaxFaces);
    for (auto& coords : m_Geometry.InjuryCoords) {
        coords.reserve(kMaxInjuryCoords);
    }
    m_Materials.reserve(kMaxMaterials);
}

void CCreatureParams::ResetBins() {
    for (int s = 0; s < kSlotGroups; ++s) {
        std::vector<st_material>& bins = m_BinStore[static_cast<size_t>(s)];
        // Overwrites every bin, so nothing of an earlier body's triangles or counts remains.
        bins.assign(kBinsPerSlot, st_material{});
        for (int b = 0; b < kBinsPerSlot; ++b) {
            bins[static_cast<size_t>(b)].iCapacity = kSlotBudgets[s];
            bins[static_cast<size_t>(b)].iMaterial = b;
        }
    }
}

void CCreatureParams::ReserveBins() {
    for (int s = 0; s < kSlotGroups; ++s) {
        for (st_material& bin : m_BinStore[static_cast<size_t>(s)]) {
            bin.Triangles.reserve(static_cast<size_t>(kSlotBudgets[s]));
        }
    }
}

void CCreatureParams::FillSlots(std::array<SlotBins, kSlotGroups>& slots) {
    for (int s = 0; s < kSlotGroups; ++s) {
        // The view points into m_BinStore, so resizing a bin vector would leave it dangling. The
        // last value has one bit per group: group 7 gets 128.
        slots[static_cast<size_t>(s)] = {m_BinStore[static_cast<size_t>(s)].data(), kBinsPerSlot, 1u << s};
    }
}
