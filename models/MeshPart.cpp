/*
 * Manages the storage, skinning and placement of one mesh part. ReleaseGeometry drops the
 * per-vertex and face data but keeps the influence lists and slot faces; Release drops those too
 * and resets the part to unloaded. Skin picks the 3DNow! or the plain routine on each call.
 */
#include "models/MeshPart.h"

#include "models/CpuCaps.h"

#include <algorithm>
#include <cstdio>

CMeshPart::CMeshPart() {
    m_iKind = kNodeMeshPart;
}

CMeshPart::~CMeshPart() {
    CMeshPart::Release();
}

void CMeshPart::ReleaseGeometry() {
    Skinning.Resize(0);
    Colours = {};
    TexCoords = {};
    Normals = {};
    VertexNormals = {};
    VertexFaceCounts = {};
    Faces = {};
}

void CMeshPart::Release() {
    ReleaseGeometry();
    Skinning.editInfluenceLists() = {};
    for (auto& list : SlotFaces) {
        list = {};
    }
    for (auto& coords : InjuryCoords) {
        coords = {};
    }
    VertexRecords = {};
    for (float& factor : afFactors) {
        factor = 1.0f;
    }
    // The inverted box stands for empty: the first point within these limits that is merged by
    // minimum and maximum replaces both corners.
    setBox(D3DXVECTOR3(100000.0f, 100000.0f, 100000.0f), D3DXVECTOR3(-100000.0f, -100000.0f, -100000.0f));
    bLoaded = 0;
}

void CMeshPart::Skin(const Skeleton* skeleton) {
    if (useFastMath()) {
        Skinning.Skin3DNow(skeleton);
    } else {
        Skinning.Skin(skeleton);
    }
}

void CMeshPart::SetVertexCount(int count) {
    Skinning.Resize(count);
    // Flags set before the call are overwritten with 1 as well.
    std::fill(Skinning.SkinnedFlags.begin(), Skinning.SkinnedFlags.end(), uint8_t{1});
}

void CMeshPart::SetNames(const char* name, const char* parentName) {
    // Neither name may be null, as there is no fallback here.
    std::snprintf(m_szName, sizeof(m_szName), "%s", name);
    std::snprintf(m_szParentName, sizeof(m_szParentName), "%s", parentName);
}

void CMeshPart::SetPartMatrix(const D3DXMATRIX& m) {
    m_mPart = m;
    m_mWorld = m;
}
