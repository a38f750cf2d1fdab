/*
 * Copies, clears and compares materials and their texture records. Both copy constructors start
 * from the member defaults and then run the assignment operator, so each copying rule stands in
 * one place. A material duplicates its records through the record's own copy, which leaves the
 * duplicates without a texture until one is bound again.
 */
#include "models/MeshMaterial.h"

#include <cstdio>
#include <cstring>

MeshTextureRef::MeshTextureRef(int32_t id, const char* name) : iId(id) {
    SetName(name);
}

MeshTextureRef::MeshTextureRef(const MeshTextureRef& other) {
    *this = other;
}

MeshTextureRef& MeshTextureRef::operator=(const MeshTextureRef& other) {
    if (this != &other) {
        iId = other.iId;
        std::memcpy(szName, other.szName, sizeof(szName));
        iReserved = other.iReserved;
        pTexture = nullptr;
    }
    return *this;
}

void MeshTextureRef::Clear() {
    iId = -1;
    szName[0] = 0;
    pTexture = nullptr;
}

void MeshTextureRef::SetName(const char* name) {
    // A name longer than 255 characters is cut to 255 plus the terminator; null becomes the empty
    // name.
    std::snprintf(szName, sizeof(szName), "%s", name != nullptr ? name : "");
}

namespace {

std::unique_ptr<MeshTextureRef> copyRecord(const std::unique_ptr<MeshTextureRef>& record) {
    return record ? std::make_unique<MeshTextureRef>(*record) : nullptr;
}

bool sameName(const std::unique_ptr<MeshTextureRef>& a, const std::unique_ptr<MeshTextureRef>& b) {
    // Two absent records count as the same name; one absent and one present do not.
    if (!a || !b) {
        return !a && !b;
    }
    return std::strcmp(a->szName, b->szName) == 0;
}

} // namespace

MeshMaterial::MeshMaterial(const MeshMaterial& other) {
    *this = other;
}

MeshMaterial& MeshMaterial::operator=(const MeshMaterial& other) {
    if (this != &other) {
        iTextureId = other.iTextureId;
        iNumber = other.iNumber;
        bHasFirst = other.bHasFirst;
        pFirst = copyRecord(other.pFirst);
        iFirstId = other.iFirstId;
        Further.clear();
        bHasSecond = other.bHasSecond;
        pSecond = copyRecord(other.pSecond);
        iSecondId = other.iSecondId;
        bFlag = other.bFlag;
        iValue = other.iValue;
        std::memcpy(aiReserved, other.aiReserved, sizeof(aiReserved));
    }
    return *this;
}

// The has-bytes, iNumber, bFlag and iValue keep their values, so bHasFirst may be 1 while pFirst
// is null.
void MeshMaterial::Clear() {
    pFirst.reset();
    pSecond.reset();
    Further.clear();
    iTextureId = -1;
    iFirstId = -1;
    iSecondId = -1;
}

// iTextureId is left out, so materials bound to different textures at run time can still be equal.
bool MeshMaterial::operator==(const MeshMaterial& other) const {
    return iNumber == other.iNumber && bHasFirst == other.bHasFirst && iFirstId == other.iFirstId &&
           bHasSecond == other.bHasSecond && iSecondId == other.iSecondId && bFlag == other.bFlag &&
           iValue == other.iValue && sameName(pFirst, other.pFirst) && sameName(pSecond, other.pSecond);
}

MeshTextureRef& MeshMaterial::FirstRecord() {
    if (!pFirst) {
        // The new record starts with iFirstId and an empty name; bHasFirst stays as it was.
        pFirst = std::make_unique<MeshTextureRef>(iFirstId);
    }
    return *pFirst;
}
