/*
 * Handles the holder actions of a creature: picking up a pile, sending its holder's contents, and
 * two messages about the holder. Once registered, the handlers are reached through the handler
 * table by index. Each returns 1 when it declines, as for a subject that is not a model, and 0
 * when it has acted. The first two leave a request and start the step timer, while the message
 * handlers fill the shared g_MessageBuffer and send it before returning.
 */
#include "logic/HolderActions.h"

#include "engine/LittleEndian.h"
#include "engine/Log.h"
#include "logic/ActionHandlers.h"
#include "logic/ActionStep.h"
#include "logic/ActionSubject.h"
#include "logic/ItemHolder.h"
#include "logic/MessageBuffer.h"
#include "logic/Model.h"
#include "logic/StepProtocol.h"
#include "logic/ThingPreset.h"
#include "logic/WorldLogic.h"

#include <vector>

namespace {

constexpr int kPickUpRequest = 56;
constexpr int kContentsRequest = 57;
constexpr int32_t kWalkToPointStep = 480;
// Compared with a squared length, so the reach is about 2.24 units, height difference included. An
// offset of (2, 0, 0.9) gives 4.81 and is within reach; (2, 0, 1) gives exactly 5 and is not.
constexpr float kReachSquared = 5.0f;
constexpr int32_t kContentsMessage = 70;
constexpr int32_t kOwnerMessage = 71;

// The step timer of a pile step: the animation's whole tenths of a second and one more.
void setPileStepTimer(Model& model) {
    model.m_fStepTimer = animationSteps(model, model.m_iAnim) + 0.1f;
}

} // namespace

void registerHolderHandlers() {
    g_pfnActionHandlers[kHolderContentsMessageEntry] = HolderContentsMessageAction;
    g_pfnActionHandlers[kHolderOwnerMessageEntry] = HolderOwnerMessageAction;
    g_pfnActionHandlers[kPickUpFromHolderEntry] = PickUpFromHolderAction;
    g_pfnActionHandlers[kSendHolderContentsEntry] = SendHolderContentsAction;
}

int PickUpFromHolderAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model* model = subject->AsModel();
    if (model == nullptr) {
        return 1;
    }
    // The velocity is cleared before any check, so a refused pick-up stops the creature too.
    model->m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // An earlier request that is still pending blocks a new one, before the pile is even looked
    // up.
    if (model->m_bRequestPending) {
        logDebug("Niewolno\n");
        return 1;
    }
    const int32_t id = params[0];
    if (id == 0) {
        return 1;
    }
    logDebug("BackPack %d\n", id);
    WorldLogic* world = model->m_pOwner;
    ItemHolder* pile = world != nullptr ? world->m_ItemHolders.Find(id) : nullptr;
    if (pile == nullptr || pile->m_iId != id) {
        logDebug("Nie ma go");
        return 1;
    }
    const D3DXVECTOR3 offset = pile->m_vPos - model->m_vPos;
    if (D3DXVec3LengthSq(&offset) < kReachSquared) {
        // The pile itself is not touched here: the handler only leaves a request with its id, and
        // the refusal count starts again from zero for it.
        leaveRequest(*model, kPickUpRequest, id);
        model->m_iHolderRefusals = 0;
        ComputeHit(model, step, params);
        setPileStepTimer(*model);
        turnToFace(*model, D3DXVECTOR3(model->m_afWalkToPoint[0], 0.0f, model->m_afWalkToPoint[1]));
        return 0;
    }
    // Walk there first; the walk pays the step's cost when the pending step runs.
    model->m_afWalkToPoint[0] = pile->m_vPos.x;
    // The walk point is a ground position: slot 0 holds x, slot 1 holds z, and the height is
    // dropped.
    model->m_afWalkToPoint[1] = pile->m_vPos.z;
    model->m_iQueuedStep = kWalkToPointStep;
    // This same step is stored as pending with the pile's id, so that it runs again after the walk
    // and measures the distance anew. No request is left on this branch.
    model->m_iPendingStep = step->m_iStepId;
    model->m_iPendingParam = id;
    model->m_PhysicalFatigue.fCurrent += step->m_fPhysicalCost;
    return 0;
}

int SendHolderContentsAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model* model = subject->AsModel();
    if (model == nullptr) {
        return 1;
    }
    // Without a holder the list stays empty, and the action is still sent with a count of 0.
    std::vector<int32_t> ids;
    if (model->m_pHolder != nullptr) {
        for (const Thing* thing : model->m_pHolder->m_Things) {
            ids.push_back(thing->m_iId);
        }
    }
    // The payload: the count, then the ids.
    std::vector<uint8_t> bytes(4 + 4 * ids.size());
    // Two things make 12 bytes: the count at offset 0 and the ids at offsets 4 and 8. The buffer
    // has at least 4 bytes, so the count always fits.
    writeLeI32(bytes.data(), static_cast<int32_t>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
        writeLeI32(bytes.data() + 4 + 4 * i, ids[i]);
    }
    if (model->m_pOwner != nullptr) {
        model->m_pOwner->SendAction(bytes.data(), step->m_iStepId, static_cast<int32_t>(bytes.size()));
    }
    // The request carries the id of the first thing only, or 0 when there is none.
    leaveRequest(*model, kContentsRequest, ids.empty() ? 0 : ids.front());
    ComputeHit(model, step, params);
    setPileStepTimer(*model);
    model->UpdateLoad();
    return 0;
}

int HolderContentsMessageAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model* model = subject->AsModel();
    if (model == nullptr) {
        return 1;
    }
    model->m_iApproachTarget = 0;
    ItemHolder* holder = model->m_pHolder;
    // The last argument tells a reader whether a count follows: an empty holder gives 1 and then a
    // count of 0, no holder gives 0 and nothing more.
    g_MessageBuffer.Start(kContentsMessage, params[0], holder != nullptr ? 1 : 0);
    if (holder != nullptr) {
        g_MessageBuffer.AppendI32(holder->m_Things.Count());
        for (const Thing* thing : holder->m_Things) {
            // The fields of each thing follow in a fixed order, with the preset id narrowed to 16
            // bits.
            g_MessageBuffer.AppendU16(static_cast<uint16_t>(thing->m_iPresetId));
            g_MessageBuffer.AppendI32(thing->m_iId);
            g_MessageBuffer.AppendF32(thing->m_fCondition);
        }
    }
    model->SendMessageBuffer();
    return 0;
}

int HolderOwnerMessageAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model* model = subject->AsModel();
    if (model == nullptr) {
        return 1;
    }
    model->m_iApproachTarget = 0;
    // The answer rests on the holder mark alone; whether the creature has a holder is not looked
    // at.
    g_MessageBuffer.Start(kOwnerMessage, params[0], params[0] == model->m_iHolderMark ? 1 : 0);
    model->SendMessageBuffer();
    return 0;
}
