// The creature's drawn body: its type's creature mesh, the textures of its appearance and the
// composition of the appearance into its body, and the marker points of the posed mesh.

#include "engine/Log.h"
#include "logic/CreatureEffect.h"
#include "logic/CreatureTypes.h"
#include "logic/IndexFiles.h"
#include "logic/LogicServices.h"
#include "logic/MeshCache.h"
#include "logic/MeshObject.h"
#include "logic/Model.h"
#include "logic/Race.h"
#include "logic/Truncate.h"
#include "logic/WorldLogic.h"

#include <vector>

namespace {

constexpr int kTextureTables = 4;
// The appearance words ComposeAppearance takes: six values, three zeros.
constexpr int kAppearanceWords = 9;
constexpr int kAppearanceValues = 6;

} // namespace

CreatureMesh* Model::CreatureMeshOfType() const {
    if (m_pOwner == nullptr || m_pOwner->m_apCreatureMeshes == nullptr || m_iType < 0 ||
        m_iType >= WorldLogic::kCreatureMeshes) {
        return nullptr;
    }
    return m_pOwner->m_apCreatureMeshes[m_iType];
}

// The four texture numbers of the mesh record for the skin variant, bound without a name table. A
// variant beyond a table gives that table nothing (id 0 binds nothing).
void Model::BindPartTextures(MeshObject& mesh, int32_t meshId, int variant) {
    const MeshRecord* record = GetMeshRecord(meshId);
    if (record == nullptr) {
        logDebug("Model %d: mesh %d has no mesh record; its textures are not bound\n", m_iId, meshId);
        return;
    }
    int32_t ids[kTextureTables] = {};
    bool beyond = false;
    for (int table = 0; table < kTextureTables; ++table) {
        if (variant < MeshRecord::kTableSizes[table]) {
            ids[table] = record->TextureNumber(table, variant);
        } else {
            beyond = true;
        }
    }
    if (beyond) {
        logDebug(
            "Model %d: skin variant %d lies beyond a texture table of mesh %d; that table binds nothing\n",
            m_iId, variant, meshId);
    }
    mesh.LoadPartTextures(nullptr, 0, ids, kTextureTables);
}

// The head the appearance names (high nibble of byte 0), or null when the race has no such head.
CreatureMesh* Model::AppearanceHead() const {
    const int index = m_Appearance.aBytes[0] >> 4;
    if (m_pRace == nullptr || index >= m_pRace->m_iHeadCount || m_pRace->m_apHeads[index] == nullptr) {
        // Creature types have no heads; a player race missing the head is worth a line.
        if (m_iType >= 0 && m_iType < Race::kPlayerRaces) {
            logDebug("Model %d: the race has no head %d; the appearance goes without one\n", m_iId, index);
        }
        return nullptr;
    }
    return m_pRace->m_apHeads[index];
}

// The race's part models, last first, then the head, for the skin variant.
void Model::BindAppearanceTextures(int variant) {
    if (m_pRace == nullptr) {
        return;
    }
    const PtrArray<CreatureMesh>& parts = m_pRace->m_PartModels;
    for (int i = parts.Count() - 1; i >= 0; --i) {
        if (parts[i] != nullptr && static_cast<size_t>(i) < m_pRace->m_PartModelMeshIds.size()) {
            BindPartTextures(*parts[i], m_pRace->m_PartModelMeshIds[static_cast<size_t>(i)], variant);
        }
    }
}

void Model::ApplyTypeRadiusAndShadow() {
    float radius = 0.0f;
    if (creatureRadius(m_iType, radius)) {
        m_vRadius.x = radius;
        m_vRadius.z = radius;
    }
    if (logicServices().shadowScaleForCreature != nullptr) {
        logicServices().shadowScaleForCreature(this);
    }
}

void Model::AttachMesh(CCreatureParams* body) {
    m_pBody = body;
    m_pMesh = CreatureMeshOfType();
    const int variant = m_Appearance.aBytes[0] & 0x0F;
    BindAppearanceTextures(variant);
    CreatureMesh* head = AppearanceHead();
    if (head != nullptr) {
        BindPartTextures(*head, m_pRace->m_aiHeadMeshIds[m_Appearance.aBytes[0] >> 4], variant);
    }
    if (m_pBody != nullptr && m_pMesh != nullptr) {
        int32_t words[kAppearanceWords] = {};
        for (int i = 0; i < kAppearanceValues; ++i) {
            words[i] = static_cast<int8_t>(m_Appearance.aBytes[1 + i]);
        }
        m_pMesh->ComposeAppearance(m_Composition, m_pBody, head, words, m_iType);
    }
    ApplyTypeRadiusAndShadow();
}

void Model::ReloadMesh() {
    if (m_iType < Race::kPlayerRaces && m_pMesh != nullptr) {
        m_pMesh->NullCurrentMesh();
    }
    AttachMesh(m_pBody);
}

void Model::ResetMesh() {
    if (m_iType < Race::kPlayerRaces && m_pMesh != nullptr) {
        m_pMesh->NullCurrentMesh();
    }
    m_pBody = nullptr;
    m_pMesh = CreatureMeshOfType();
    m_uTilt = static_cast<uint8_t>(m_pRace != nullptr ? m_pRace->m_iTiltMode : 0);
    ApplyTypeRadiusAndShadow();
}

void Model::LoadHeldMesh(int record) {
    HeldItem& held = m_aHeldItems[record];
    MeshCache* cache = m_pOwner != nullptr ? m_pOwner->m_pMeshCache : nullptr;
    MeshObject* mesh = cache != nullptr ? cache->Get(held.iMeshId, MeshFactory::kRigid) : nullptr;
    m_apHeldMesh[record] = mesh;
    deleteCreatureEffects(held.pEffects);
    held.pEffects = new PtrArray<CreatureEffect>;
    if (mesh != nullptr) {
        mesh->CopyFxPresets(*held.pEffects);
    }
    if (held.pEffects->Count() > 0) {
        (*held.pEffects)[0]->Reset();
    }
}

int Model::GetMeshPoints(float* out, int capacity) const {
    if (m_pMesh == nullptr || out == nullptr || capacity <= 0) {
        return 0;
    }
    const int count = m_pMesh->PoseAndGetMarkerPoints(m_iAnim, truncateToInt32(m_fAnimTime), out, capacity);
    for (int i = 0; i < count; ++i) {
        float* p = out + 3 * i;
        const float x = p[0];
        const float z = p[2];
        p[0] = z * m_fSin + x * m_fCos + m_vPos.x;
        p[1] += m_vPos.y;
        p[2] = z * m_fCos - x * m_fSin + m_vPos.z;
    }
    return count;
}

int Model::MarkerPoints(D3DXVECTOR3* points, int capacity) const {
    if (points == nullptr || capacity <= 0) {
        return 0;
    }
    std::vector<float> xyz(3 * static_cast<size_t>(capacity));
    const int count = GetMeshPoints(xyz.data(), capacity);
    for (int i = 0; i < count; ++i) {
        points[i] = D3DXVECTOR3(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    }
    return count;
}
