// The collision bodies of a creature's blows and their test against another creature's body parts.

#include "logic/MeshObject.h"
#include "logic/Model.h"
#include "logic/Truncate.h"
#include "models/PointBody.h"

namespace {

// The hit records in the order the test visits them: hand 10, hand 11, the third.
constexpr int kTestOrder[Model::kHitRecords] = {1, 0, 2};
constexpr int kCollisionMaskBits = 32;

// Part points in a creature's own space turned into the world by its position and heading.
void moveToWorld(MeshPointSet& set, const Model& model) {
    for (D3DXVECTOR3& p : set.Points) {
        const float x = p.x;
        const float z = p.z;
        p = D3DXVECTOR3(model.m_vPos.x + model.m_fSin * z + model.m_fCos * x, model.m_vPos.y + p.y,
                        model.m_vPos.z + model.m_fCos * z - model.m_fSin * x);
    }
}

} // namespace

void Model::ClearSegments() {
    for (PtrList<CCollisionSegment>& list : m_aSegments) {
        for (auto* node = list.Head(); node != nullptr; node = node->next) {
            delete node->value;
        }
        list.Clear();
    }
}

// One segment, placed in the world, at the end of the list.
void Model::AddSegment(int list, const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    auto* segment = new CCollisionSegment(this, a.x, a.y, a.z, b.x, b.y, b.z);
    segment->Update();
    m_aSegments[list].Append(segment);
}

// The held item's mesh hung on its bone; a segment along the first two points of each of its point
// lists, through the bone's matrix. A list of fewer than two points gives none.
void Model::AddHeldItemSegments(int list, int held) {
    MeshObject* item = m_apHeldMesh[held];
    if (item == nullptr) {
        return;
    }
    m_pMesh->DetachFromWeaponBone(held);
    m_pMesh->AttachToWeaponBone(held, item);
    for (const std::vector<D3DXVECTOR3>& points : item->GetPointLists()) {
        if (points.size() < 2) {
            continue;
        }
        m_pMesh->AttachToWeaponBone(held, item);
        D3DXMATRIX bone;
        if (!m_pMesh->GetWeaponBoneMatrix(held, bone)) {
            continue;
        }
        D3DXVECTOR3 ends[2];
        for (int i = 0; i < 2; ++i) {
            D3DXVec3TransformCoord(&ends[i], &points[static_cast<size_t>(i)], &bone);
        }
        AddSegment(list, ends[0], ends[1]);
    }
}

// A segment along the first two points of every collision part (kind 2) of the hand field whose bit
// of the collision part mask is set.
void Model::AddPartSegments(int list, int handField, MeshPointSet** sets, int count) {
    for (int i = 0; i < count && i < kCollisionMaskBits; ++i) {
        const MeshPointSet* set = sets[i];
        if (set == nullptr || set->iKind != kBodySegment || set->iValueD != handField ||
            (static_cast<uint32_t>(m_iCollisionPartMask) & (1u << i)) == 0 || set->Points.size() < 2) {
            continue;
        }
        AddSegment(list, set->Points[0], set->Points[1]);
    }
}

void Model::BuildCollisionBodies() {
    ClearSegments();
    if (m_pMesh == nullptr) {
        return;
    }
    MeshPointSet** sets = nullptr;
    const int count = m_pMesh->PoseAndGetPartPoints(m_iAnim, truncateToInt32(m_fAnimTime), &sets);
    if (m_aHeldItems[kHeldBoneII].iMeshId != 0) {
        AddHeldItemSegments(0, kHeldBoneII);
    } else {
        AddPartSegments(0, 0, sets, count);
    }
    if (m_aHeldItems[kHeldBoneI].iMeshId != 0) {
        AddHeldItemSegments(1, kHeldBoneI);
    } else if (m_aHeldItems[kHeldTwoHanded].iMeshId != 0) {
        AddHeldItemSegments(1, kHeldTwoHanded);
    } else {
        AddPartSegments(1, 1, sets, count);
    }
    AddPartSegments(2, 2, sets, count);
    m_aSegments[1].SetCursor(m_aSegments[1].Head());
}

// Each body part of the target (kinds below 2) against the armed records' segments.
void Model::StrikeParts(Model& target, MeshPointSet** sets, int count) {
    for (int i = 0; i < count; ++i) {
        const MeshPointSet* set = sets[i];
        if (set == nullptr || set->iKind >= kBodySegment) {
            continue;
        }
        for (int record : kTestOrder) {
            WeaponHitRecord& hit = m_aHitRecords[record];
            for (auto* node = m_aSegments[record].Head(); node != nullptr && hit.Armed(); node = node->next) {
                if (node->value->TestPoints(set) == 1 && i != hit.iLastPart) {
                    hit.iLastPart = i;
                    target.m_fAge = 0.0f;
                    target.PlayPartSpurt(i);
                }
            }
        }
    }
}

void Model::TestCollisions(Model* target) {
    bool armed = false;
    for (const WeaponHitRecord& hit : m_aHitRecords) {
        armed = armed || hit.Armed();
    }
    if (!armed || target == nullptr) {
        return;
    }
    MeshPointSet** sets = nullptr;
    const int count = target->m_pMesh != nullptr ? target->m_pMesh->GetPartPoints(&sets) : 0;
    BuildCollisionBodies();
    for (int i = 0; i < count; ++i) {
        if (sets[i] != nullptr) {
            moveToWorld(*sets[i], *target);
        }
    }
    StrikeParts(*target, sets, count);
}
