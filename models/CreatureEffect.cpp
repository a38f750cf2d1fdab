/*
 * Places a particle effect in the world, sorts it into a class and ends it when its lifetime has
 * passed. UpdatePlacement either stops the effect or rebuilds the placement matrix through
 * PlacementOf, and Place then carries points with the matrix last built, which is the identity
 * before the first update. The bone and the reference matrix are read through plain pointers at
 * each update, so they must stay alive as long as they are set.
 */
#include "models/CreatureEffect.h"

#include "engine/GameDirectory.h"
#include "engine/Log.h"
#include "fx/FxManager.h"
#include "models/BoneNode.h"
#include "models/CpuCaps.h"
#include "models/Math3DNow.h"
#include "platform/sys/SysClock.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Radians per degree: 90 becomes about 1.5708.
constexpr float kDegrees = 0.017453293f;

std::string g_EffectSourceDirectory;

void copyEffectName(char (&target)[CCreatureEffect::kNameSize], const char* source) {
    // Longer names are cut to 255 characters and always terminated; null gives an empty text.
    std::snprintf(target, sizeof(target), "%s", source != nullptr ? source : "");
}

} // namespace

void setEffectSourceDirectory(const char* directory) {
    g_EffectSourceDirectory = directory != nullptr ? directory : "";
}

const char* effectSourceDirectory() {
    // The pointer holds only until the directory is next set.
    return g_EffectSourceDirectory.c_str();
}

CCreatureEffect::CCreatureEffect(FxManager* manager, int32_t category)
    : m_pManager(manager), m_iCategory(category) {
    D3DXMatrixIdentity(&m_mPlacement);
}

CCreatureEffect::~CCreatureEffect() {
    m_iBoneId = -1;
    m_pBone = nullptr;
    m_vPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_vRotation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_szName[0] = 0;
    // The emitter goes back directly and not through ReleaseEmitters: in this destructor the
    // derived part is already gone, and that call would reach a pure virtual. The manager must
    // therefore outlive the effect.
    if (m_pEmitter != nullptr && m_pManager != nullptr) {
        m_pManager->ReleaseEmitter(m_pEmitter, 1);
    }
    m_pEmitter = nullptr;
}

void CCreatureEffect::SetName(const char* name) {
    copyEffectName(m_szName, name);
}

void CCreatureEffect::SetEffectFile(const char* file) {
    copyEffectName(m_szEffectFile, file);
}

void CCreatureEffect::SetPlacement(const D3DXVECTOR3& position, const D3DXVECTOR3& rotation) {
    m_vPosition = position;
    m_vRotation = rotation;
}

void CCreatureEffect::SetBone(int32_t id, BoneNode* bone) {
    m_iBoneId = id;
    m_pBone = bone;
}

// The search is case-sensitive and needs a non-null file. The first match wins, so a spurt file
// containing both words gets class 2; "Hand" counts for the fire category alone.
int32_t CCreatureEffect::ClassOf(int32_t category, const char* file, int32_t current) {
    const auto contains = [file](const char* word) { return std::strstr(file, word) != nullptr; };
    switch (category) {
    case 0:
        return 0;
    case kFxCategorySpurt:
        return contains("Puke") ? 2 : contains("Urine") ? 3 : 1;
    case kFxCategoryTrail:
        return 4;
    case kFxCategoryWater:
        return 5;
    case kFxCategoryFire:
        return contains("Hand") ? 7 : 6;
    case kFxCategoryMesh:
        return 8;
    default:
        return current;
    }
}

void CCreatureEffect::Classify() {
    // SetEffectFile does not do this itself, so the class follows a new file name only after
    // another call.
    m_iClass = ClassOf(m_iCategory, m_szEffectFile, m_iClass);
}

D3DXMATRIX CCreatureEffect::PlacementOf(const D3DXVECTOR3& position, const D3DXVECTOR3& rotation,
                                        const D3DXMATRIX* bone, const D3DXMATRIX* reference, bool fast) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const D3DXMATRIX& carrier = bone != nullptr ? *bone : identity;
    D3DXMATRIX r, t, out;
    D3DXMatrixTranslation(&t, position.x, position.y, position.z);
    // The function takes yaw, pitch, roll, hence y before x. The turn about z is applied first,
    // then x, then y.
    D3DXMatrixRotationYawPitchRoll(&r, rotation.y * kDegrees, rotation.x * kDegrees, rotation.z * kDegrees);
    if (fast) {
        // The fast product's arguments are in the opposite order: (out, a, b) forms b x a.
        Mat4Multiply3DNow(&out, &t, &r);
        // The result overwrites one of its own operands, so the routine has to cope with input and
        // output being the same matrix.
        Mat4Multiply3DNow(&out, &carrier, &out);
        if (reference != nullptr) {
            Mat4Multiply3DNow(&out, reference, &out);
        }
        return out;
    }
    // Row vectors are multiplied from the left, so the turn comes before the shift. With 90
    // degrees about y and position (5, 0, 0), the point (1, 0, 0) turns to (0, 0, -1) and lands at
    // (5, 0, -1); the other order would give (0, 0, -6).
    D3DXMatrixMultiply(&out, &r, &t);
    D3DXMatrixMultiply(&out, &out, &carrier);
    if (reference != nullptr) {
        D3DXMatrixMultiply(&out, &out, reference);
    }
    return out;
}

bool CCreatureEffect::Expired() const {
    // An effect is still alive when the elapsed time equals its lifetime. No 32-bit difference
    // exceeds 0xFFFFFFFF, so the unlimited lifetime needs no test of its own.
    return timeGetTime() - m_dwStartTime > m_dwLifetime;
}

bool CCreatureEffect::UpdatePlacement() {
    if (Expired()) {
        // Stop is the derived class's, and the matrix keeps its last value.
        Stop();
        return true;
    }
    const D3DXMATRIX* bone = m_pBone != nullptr ? &m_pBone->getWorldMatrix() : nullptr;
    m_mPlacement = PlacementOf(m_vPosition, m_vRotation, bone, m_pReference, useFastMath());
    return false;
}

D3DXVECTOR3 CCreatureEffect::Place(const D3DXVECTOR3& point) const {
    if (useFastMath()) {
        // The w of 1 lets the translation act on the point. The other path divides by the
        // resulting w, which makes no difference while the matrix is affine and w stays 1.
        const D3DXVECTOR4 in(point.x, point.y, point.z, 1.0f);
        D3DXVECTOR4 out;
        Vec4Transform3DNow(&out, &in, &m_mPlacement);
        return D3DXVECTOR3(out.x, out.y, out.z);
    }
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &point, &m_mPlacement);
    return out;
}

bool CCreatureEffect::SourcePath(const char* name, char* path, size_t size) {
    // On this return the path buffer is left untouched, so callers must not read it after false.
    if (g_EffectSourceDirectory.empty()) {
        logDebug("Effect %s: no effect source directory is set, the emitter keeps its defaults\n", name);
        return false;
    }
    std::snprintf(path, size, "%s", name);
    return replacePathDirectory(path, size, g_EffectSourceDirectory.c_str());
}
