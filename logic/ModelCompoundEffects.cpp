/*
 * Forwards each call of the compound effect interface to the CfxManager it owns, after the
 * constructor has given that manager its context and, for a non-null name, loaded its list.
 */
#include "logic/ModelCompoundEffects.h"

ModelCompoundEffects::ModelCompoundEffects(FxManager* fxManager, const FxModelView* model,
                                           const char* listName) {
    m_Manager.SetContext(fxManager, model);
    if (listName != nullptr) {
        m_Manager.LoadList(listName, 1);
    }
}

void ModelCompoundEffects::StartEffect(int id) {
    m_Manager.StartEffect(id);
}

void ModelCompoundEffects::SetWorldMatrix(const D3DXMATRIX& world) {
    m_Manager.m_mWorld = world;
}

void ModelCompoundEffects::UpdateEffects(int hide) {
    m_Manager.UpdateEffects(hide);
}
