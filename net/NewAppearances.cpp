// New appearances: a creature an update reported waits without its mesh until its appearance record
// arrives; then, at most one a frame, it joins the drawn creatures. A monster goes back to the plain mesh
// of its type, a player character gets a composite body from the pool (or a newly numbered one when the
// pool is empty) composed from its appearance.
// Bodies go back to the pool, or are deleted when numbered, when their creature leaves.

#include "engine/Log.h"
#include "logic/Model.h"
#include "models/CreatureParams.h"
#include "net/PlayerLogic.h"
#include "net/ProfilingPoint.h"

namespace {

constexpr char kNewAppearPoint[] = "PlayerLogic::StepNewAppear";
constexpr int32_t kPooledNumber = -1;

} // namespace

void PlayerLogic::StepNewAppear() {
    ScopedPoint point(kNewAppearPoint);
    PtrList<Model>::Node* node = m_AppearingList.Head();
    while (node != nullptr && !node->value->m_bAppearanceChanged) {
        node = node->next;
    }
    if (node == nullptr) {
        return;
    }
    Model* creature = node->value;
    m_AppearingList.Remove(node);
    if (m_Appearing.Find(creature->m_iId) == creature) {
        m_Appearing.EraseFound();
    }
    if (creature->m_iType >= kPlayerRaceTypes) {
        logDebug("Create mesh ID %d\n", creature->m_iId);
        creature->ResetMesh();
    } else {
        CCreatureParams* body = TakeBody();
        logDebug("Weldowanie gracza ID %d\n", creature->m_iId);
        creature->AttachMesh(body);
    }
    creature->CreateFXLists();
    JoinModels(*creature);
    if (creature->m_iType < kPlayerRaceTypes) {
        logDebug("Weldowanie gracza ID %d\n", creature->m_iId);
    }
}

void PlayerLogic::JoinModels(Model& creature) {
    m_Models.Append(&creature);
    m_Mobs.Insert(&creature);
}

// The first free body of the pool, or a new one numbered above every numbered body.
CCreatureParams* PlayerLogic::TakeBody() {
    if (PtrList<CCreatureParams>::Node* free = m_FreeCreatureParams.Head()) {
        CCreatureParams* body = free->value;
        m_FreeCreatureParams.Remove(free);
        return body;
    }
    auto* body = new CCreatureParams;
    const auto* last = m_CreatureParamsInUse.Last();
    body->SetNumber(last != m_CreatureParamsInUse.Nil() ? last->Value()->GetNumber() + 1 : 1);
    m_CreatureParamsInUse.Insert(body);
    return body;
}

// A pooled body returns to the pool, a numbered one is deleted; a body numbered 0 stays where it is.
void PlayerLogic::GiveBackBody(Model& creature) {
    CCreatureParams* body = creature.m_pBody;
    creature.m_pBody = nullptr;
    if (body == nullptr) {
        return;
    }
    if (body->GetNumber() == kPooledNumber) {
        m_FreeCreatureParams.Append(body);
    } else if (body->GetNumber() > 0) {
        if (m_CreatureParamsInUse.Find(body->GetNumber()) == body) {
            m_CreatureParamsInUse.EraseFound();
        }
        delete body;
    }
}
