// The creature as the effects see it, and its compound effects.

#include "engine/Log.h"
#include "fx/CfxEffect.h"
#include "fx/FxManager.h"
#include "logic/CreatureEffect.h"
#include "logic/MeshObject.h"
#include "logic/Model.h"
#include "logic/ModelCompoundEffects.h"
#include "logic/OptimizationPoints.h"
#include "platform/sys/SysClock.h"

#include <cmath>
#include <string>

namespace {

constexpr char kFxListsPoint[] = "M::FXLisCreator";
// The inert statistics trace.
constexpr int kStatisticsTrace = 5;

} // namespace

// Heading 0 faces along negative z and a heading of pi/2 along negative x; the vector is always
// horizontal.
D3DXVECTOR3 Model::FacingVector() const {
    return D3DXVECTOR3(-std::sin(m_fHeading), 0.0f, -std::cos(m_fHeading));
}

FxCreatureView* Model::Creature() const {
    return m_pMesh != nullptr ? m_pMesh->EffectsView() : nullptr;
}

void Model::CreateFXLists() {
    if (g_pOptimizationPoints != nullptr) {
        g_pOptimizationPoints->Begin(kFxListsPoint, static_cast<int32_t>(timeGetTime()));
    }
    const std::vector<int32_t> partBones =
        m_pMesh != nullptr ? m_pMesh->GetPartBones() : std::vector<int32_t>{};
    clearCreatureEffects(*m_pFxList);
    if (m_pMesh != nullptr) {
        m_pMesh->CopyFxPresets(*m_pFxList);
    }
    // The part lists hold the same pointers as m_pFxList, so they are rebuilt only after it has
    // been refilled; older entries would refer to effects it no longer holds. An effect goes to
    // every part whose bone matches its own, and to none when no part has that bone.
    m_PartFxLists.clear();
    m_PartFxLists.resize(partBones.size());
    for (size_t part = 0; part < partBones.size(); ++part) {
        for (CreatureEffect* effect : *m_pFxList) {
            if (effect != nullptr && effect->BoneId() == partBones[part]) {
                m_PartFxLists[part].Append(effect);
            }
        }
    }
    const char* meshName = m_pMesh != nullptr ? m_pMesh->GetMeshName() : "";
    const std::string listName = cfxWithExtension(meshName, ".bfx");
    traceMessage(kStatisticsTrace, "FXListsCreator: %s", meshName);
    traceMessage(kStatisticsTrace, "BookFXFile  : %s", listName.c_str());
    traceMessage(kStatisticsTrace, "m_pCreature : %p", static_cast<void*>(m_pMesh));
    // The manager is owned here and replaced whole on each call, so a pointer to the old one must
    // not be kept. Without a mesh the null name makes the new manager load no list.
    delete m_pCfxManager;
    m_pCfxManager =
        new ModelCompoundEffects(&g_FxManager, this, m_pMesh != nullptr ? listName.c_str() : nullptr);
    if (g_pOptimizationPoints != nullptr) {
        g_pOptimizationPoints->End(kFxListsPoint);
    }
}
