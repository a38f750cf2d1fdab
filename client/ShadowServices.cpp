#include "client/ShadowServices.h"

#include "client/LogicMeshes.h"
#include "engine/shadows/ModelShadow.h"
#include "logic/LogicServices.h"
#include "logic/Model.h"
#include "models/CreatureObject.h"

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

} // namespace

void addShadowServices(LogicServices& services) {
    services.initModelShadow = initShadowOf;
    services.releaseModelShadow = releaseShadowOf;
    services.shadowScaleForCreature = scaleShadowOf;
}
