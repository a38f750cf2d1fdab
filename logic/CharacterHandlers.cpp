#include "logic/CharacterHandlers.h"

#include "logic/ActionHandlers.h"
#include "logic/ActionStep.h"
#include "logic/ActionTexts.h"
#include "logic/LogicServices.h"
#include "logic/MessageBuffer.h"
#include "logic/Model.h"
#include "logic/StepProtocol.h"
#include "logic/Thing.h"
#include "logic/WorldLogic.h"

#include <cstdio>

namespace {

constexpr float kGestureTrim = 0.3f;
constexpr int kWornRequestEntry = 53;
constexpr int32_t kWornRequestType = 64;
constexpr int32_t kCarriedRequestType = 65;
constexpr int32_t kActiveCharacterType = 72;
// The new-character record with both free texts at their longest.
constexpr size_t kNewCharacterMax = Model::kNewCharacterSize + Model::kFirstTextMax + Model::kSecondTextMax;

// Plays the step's animation and runs out with it.
void playStepAnimation(Model& model, ActionStep* step, int32_t* params, float trim) {
    ComputeHit(&model, step, params);
    model.m_fStepTimer = animationSteps(model, model.m_iAnim) - trim;
}

int IntroduceAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model& model = *subject->AsModel();
    // The id is taken before the animation choice rewrites the parameter's bits.
    const int32_t id = params[0];
    stopMoving(model);
    playStepAnimation(model, step, params, 0.0f);
    const Model* other = creatureWithId(id);
    if (other != nullptr && !other->IsLocal() && logicServices().showIntroducedYourself != nullptr) {
        logicServices().showIntroducedYourself(id);
    }
    return 0;
}

int ChooseCharacterAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model& model = *subject->AsModel();
    leaveRequest(model, kChooseCharacterRequest, params[0]);
    model.ResetItems();
    return 0;
}

// Stores the character made in the creation screens under the chosen id: its record goes to the
// server with this step and the request waits for the answer. Refused (1) either way, so the step
// itself is never sent.
int SelectCharacterAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model& model = *subject->AsModel();
    model.m_iId = params[0];
    uint8_t record[kNewCharacterMax];
    uint8_t* cursor = record;
    int32_t length = 0;
    if (model.WriteNewCharacter(cursor, record + sizeof record, &length) && model.m_pOwner != nullptr) {
        model.m_pOwner->SendCommand(step->m_iStepId, 0, record, length);
    }
    leaveRequest(model, kSelectCharacterRequest, params[0]);
    return 1;
}

int GestureAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model& model = *subject->AsModel();
    model.m_iApproachTarget = 0;
    model.m_vVelocity.x = 0.0f;
    model.m_vVelocity.z = 0.0f;
    if (model.m_fStepTimer > 0.0f) {
        return 1;
    }
    playStepAnimation(model, step, params, kGestureTrim);
    step->PrintText(model.IsLocal() ? 0 : model.m_iId);
    model.m_iAttackMark = 0;
    return 0;
}

// The outgoing message of a request builder, handed to the model's sender (which sends nothing).
void sendRequestMessage(Model& model, int32_t type, int32_t value, bool flag) {
    model.m_iApproachTarget = 0;
    g_MessageBuffer.Start(type, value, flag ? 1 : 0);
    model.SendMessageBuffer();
}

// Entries 53 (a worn thing) and 54 (a carried thing).
int SendRequestAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model& model = *subject->AsModel();
    const bool worn = step->m_iHandlerIndex == kWornRequestEntry;
    ThingMap& things = worn ? model.m_Worn : model.m_Backpack;
    sendRequestMessage(model, worn ? kWornRequestType : kCarriedRequestType, params[0],
                       findThing(things, params[0]) != nullptr);
    std::printf(actiontext::kSendRequest, model.m_iId);
    return 0;
}

int SendActiveCharacterAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model& model = *subject->AsModel();
    sendRequestMessage(model, kActiveCharacterType, params[0], params[0] == model.m_iId);
    std::printf(actiontext::kSendActiveCharacter, model.m_iId);
    return 0;
}

int CharactersRequestAction(ActionSubject* subject, ActionStep*, int32_t*, RecordReader*) {
    subject->AsModel()->m_iApproachTarget = 0;
    std::printf("%s", actiontext::kCharactersRequest);
    return 0;
}

} // namespace

void RegisterCharacterHandlers() {
    const struct {
        int32_t entry;
        ActionHandler handler;
    } entries[] = {
        {45, IntroduceAction},           {46, ChooseCharacterAction}, {47, SelectCharacterAction},
        {53, SendRequestAction},         {54, SendRequestAction},     {58, CharactersRequestAction},
        {59, SendActiveCharacterAction},
    };
    for (const auto& entry : entries) {
        g_pfnActionHandlers[entry.entry] = entry.handler;
    }
    const struct {
        int first;
        int last;
    } gestures[] = {{256, 261}, {263, 290}, {292, 292}, {507, 508}};
    for (const auto& range : gestures) {
        for (int entry = range.first; entry <= range.last; ++entry) {
            g_pfnActionHandlers[entry] = GestureAction;
        }
    }
}
