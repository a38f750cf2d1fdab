#pragma once
// The materials and texture records of a model. A MeshTextureRef names one texture and holds it as the
// texture manager gave it; clearing or deleting the record never releases the texture. A MeshMaterial
// holds up to two records, the first bound on texture stage 0. Copies are deep: new records with copies
// of the names and no textures; the list of further records is not copied.

#include "platform/d3d8/d3d8.h"

#include <cstdint>
#include <memory>
#include <vector>

struct MeshTextureRef {
    static constexpr int kNameSize = 256;

    MeshTextureRef() = default;
    explicit MeshTextureRef(int32_t id, const char* name = "");
    MeshTextureRef(const MeshTextureRef& other);
    MeshTextureRef& operator=(const MeshTextureRef& other);

    // Id -1, empty name, no texture (the texture is not released).
    void Clear();
    // Copied bounded and always terminated.
    void SetName(const char* name);

    int32_t iId = -1;
    char szName[kNameSize] = {};
    int32_t iReserved = 0;
    IDirect3DTexture8* pTexture = nullptr;
};

struct MeshMaterial {
    MeshMaterial() = default;
    MeshMaterial(const MeshMaterial& other);
    MeshMaterial& operator=(const MeshMaterial& other);
    MeshMaterial(MeshMaterial&&) = default;
    MeshMaterial& operator=(MeshMaterial&&) = default;

    // Frees both records and the list; the ids go back to -1.
    void Clear();
    // Same number, flags, ids and texture names.
    bool operator==(const MeshMaterial& other) const;
    // The first texture record, made when the material has none.
    MeshTextureRef& FirstRecord();

    int32_t iTextureId = -1; // assigned at run time
    int32_t iNumber = 0;
    uint8_t bHasFirst = 0;
    std::unique_ptr<MeshTextureRef> pFirst;
    int32_t iFirstId = -1;
    std::vector<std::unique_ptr<MeshTextureRef>> Further; // never filled by the client
    uint8_t bHasSecond = 0;
    std::unique_ptr<MeshTextureRef> pSecond;
    int32_t iSecondId = -1;
    uint8_t bFlag = 0;
    int32_t iValue = 0;
    int32_t aiReserved[3] = {};
};

// A point list of a model file: kind, threshold and points in model space. The game reads the first two
// points of a weapon's lists as its blade.
struct MeshPointList {
    int32_t iKind = 0;
    float fThreshold = 0.0f;
    std::vector<float> Points; // three floats a point
    int GetPointCount() const { return static_cast<int>(Points.size() / 3); }
};
