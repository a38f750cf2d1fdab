#include "client/ShadowServices.h"

#include "client/LogicMeshes.h"
#include "engine/shadows/ModelShadow.h"
#include "engine/shadows/ProjectiveShadow.h"
#include "logic/LogicServices.h"
#include "logic/Model.h"
#include "models/CreatureObject.h"
#include "models/CreatureShadowCaster.h"

namespace {

void initShadowOf(Model* model) {
    initModelShadow(model->m_Shadow);
}

void releaseShadowOf(Model* model) {
    releaseModelShadow(model->m_Shadow);
}

// The size by the mesh name of the creature's own model (a mesh the models do not make has none).
void scaleShadowOf(Model* model) {
    const auto* mesh = dynamic_cast<const ModelCreatureMesh*>(model->m_pMesh);
    model->m_Shadow.fSize = shadowScaleForMesh(mesh != nullptr ? mesh->Object()->GetMeshName() : nullptr);
}

// The shadow of a creature with a model of its own (other meshes cast none).
void renderShadowOf(Model* model) {
    auto* mesh = dynamic_cast<ModelCreatureMesh*>(model->m_pMesh);
    if (mesh == nullptr) {
        return;
    }
    CreatureShadowCaster caster(*mesh->Object());
    renderProjectiveShadow(caster, model->m_Shadow, {model->m_vPos, model->m_fHeading, model->m_fScale});
}

} // namespace

void addShadowServices(LogicServices& services) {
    services.initModelShadow = initShadowOf;
    services.releaseModelShadow = releaseShadowOf;
    services.shadowScaleForCreature = scaleShadowOf;
    services.renderProjectiveShadow = renderShadowOf;
}
