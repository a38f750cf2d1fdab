// The creature as the effects see it, and its compound effects.

#include "fx/CfxEffect.h"
#include "fx/FxManager.h"
#include "logic/MeshObject.h"
#include "logic/Model.h"
#include "logic/ModelCompoundEffects.h"

#include <cmath>
#include <string>

D3DXVECTOR3 Model::FacingVector() const {
    return D3DXVECTOR3(-std::sin(m_fHeading), 0.0f, -std::cos(m_fHeading));
}

FxCreatureView* Model::Creature() const {
    return m_pMesh != nullptr ? m_pMesh->EffectsView() : nullptr;
}

void Model::CreateFXLists(const char* meshFileName) {
    delete m_pCfxManager;
    const std::string list = cfxWithExtension(meshFileName != nullptr ? meshFileName : "", ".bfx");
    m_pCfxManager = new ModelCompoundEffects(&g_FxManager, this, list.c_str());
    if (m_pMesh != nullptr && m_pFxList != nullptr) {
        m_pMesh->CopyFxPresets(*m_pFxList);
    }
}
