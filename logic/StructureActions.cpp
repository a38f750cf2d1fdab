/*
 * Handles buying, selling, repairing and entering a structure, and reads the server's answer to an
 * entry. The handlers check what they can locally and leave a request in the model's slot;
 * entering also stops the model and sets a long step timer. OnStructureActionResult later clears
 * the pending mark and either fills in the description, retries the step or ends the wait.
 * WarnShopReputation stands apart and shows a chat line to a model of low fame.
 */
#include "logic/StructureActions.h"

#include "engine/Log.h"
#include "logic/ActionHandlers.h"
#include "logic/ActionInstance.h"
#include "logic/ActionSubject.h"
#include "logic/BallManager.h"
#include "logic/LogicServices.h"
#include "logic/Model.h"
#include "logic/RecordReader.h"
#include "logic/StepProtocol.h"
#include "logic/Structure.h"
#include "logic/ThingPreset.h"
#include "logic/WorldLogic.h"
#include "platform/sys/CrtRand.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBuyRequest = 49;
constexpr int kSellRequest = 50;
constexpr int kRepairRequest = 51;
constexpr int kEnterRequest = 466;
constexpr int kEnterRetry = 2;
constexpr float kEnterTimer = 10000.0f;
constexpr int32_t kFameLimit = -100;

constexpr char kNotRepairable[] = "That item can not be repaired.\n";
struct ReputationText {
    const char* text;
    int style;
};
constexpr ReputationText kReputationTexts[] = {
    {"Your infameous reputation reached here. You'll be charged more for any items bought in this shop.\n",
     5},
    {"You are too suspicious for the staff of this shop. They will make sure you'll pay more for anything "
     "you "
     "want to buy here.\n",
     2},
    {"Your negative fame will cost you more credits in this shop. You are just too suspicious.\n", 2},
};

Model* shopper(ActionSubject* subject) {
    return subject != nullptr ? subject->AsModel() : nullptr;
}

// Leaves the request of an action with the first parameter; refuses without a model.
int requestFor(ActionSubject* subject, int action, const int32_t* params) {
    Model* model = shopper(subject);
    if (model == nullptr) {
        return 1;
    }
    leaveRequest(*model, action, params[0]);
    return 0;
}

} // namespace

// Peeks at a length-prefixed field without moving the reader. The length is low byte first and the
// result includes the two prefix bytes: 2C 01 means 300 characters and gives 302.
bool descriptionFieldLength(const RecordReader& reader, size_t at, size_t& length) {
    if (!reader.Has(at + 2)) {
        return false;
    }
    const uint8_t* bytes = reader.Cursor() + at;
    length = 2 + (bytes[0] | static_cast<size_t>(bytes[1]) << 8);
    return reader.Has(at + length);
}

void readDescriptionField(RecordReader& reader, char (&text)[StructureDescription::kDescriptionSize]) {
    const size_t n = reader.U16();
    // An empty or oversized text is skipped by its own length, which keeps the reader in step and
    // leaves the buffer as it was. A text that fills the buffer exactly loses its last byte to the
    // terminator.
    if (n < 1 || n > StructureDescription::kDescriptionSize) {
        reader.Skip(n);
        return;
    }
    reader.Read(text, n);
    text[std::min(n, StructureDescription::kDescriptionSize - 1)] = 0;
}

void registerStructureHandlers() {
    // The numbers under which requests are left (49, 50, 51 and 466) are given NoAction here; the
    // handlers that leave those requests sit at 41 to 44.
    for (int entry : {48, 49, 50, 51, 466}) {
        g_pfnActionHandlers[entry] = NoAction;
    }
    g_pfnActionHandlers[41] = BuyItemAction;
    g_pfnActionHandlers[42] = SellItemAction;
    g_pfnActionHandlers[43] = RepairAction;
    g_pfnActionHandlers[44] = EnterStructureAction;
    // A step id divided by 16 is its action number, the index of this table.
    g_pfnActionHandlers[kSectorQueryStep >> 4] = SectorQueryAction;
}

int BuyItemAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    return requestFor(subject, kBuyRequest, params);
}

int SellItemAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    return requestFor(subject, kSellRequest, params);
}

int RepairAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model* model = shopper(subject);
    Thing* thing = model != nullptr ? findThing(model->m_Backpack, params[0]) : nullptr;
    if (thing == nullptr) {
        return 1;
    }
    if ((thing->m_pPreset->m_uRepairFlags & 1) == 0) {
        chatAddText(kNotRepairable, 2, 0);
        return 1;
    }
    leaveRequest(*model, kRepairRequest, params[0]);
    ActionInstance* own = model->m_Steps.Find(kRepairStep);
    // Find's result counts only when its id matches, the same test retryStep makes, so another
    // step's instance is not run by mistake.
    if (own != nullptr && own->m_iStepId == kRepairStep) {
        own->Execute(model->m_pOwner != nullptr ? model->m_pOwner->m_dGameTime : 0.0, params);
    }
    return 0;
}

int EnterStructureAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model* model = shopper(subject);
    if (model == nullptr) {
        return 1;
    }
    stopMoving(*model);
    if (model->m_pOwner != nullptr && model->m_pOwner->m_pShop != nullptr) {
        // The previous shop's goods go before the request is left, so they cannot mix with the
        // goods of the structure being entered.
        model->m_pOwner->m_pShop->ClearAll();
    }
    // The long timer holds the model in this step while the answer is awaited; an answer other
    // than 0 or 2 sets it back to 0.
    model->m_fStepTimer = kEnterTimer;
    leaveRequest(*model, kEnterRequest, params[0]);
    return 0;
}

int OnStructureActionResult(Model& model, RecordReader& reader, StructureDescription& out) {
    size_t description = 0;
    // The answer is measured before anything changes, so a short one leaves the request pending
    // and the output untouched. Only result 0 carries a name and description; other codes need
    // just their one byte.
    if (!reader.Has(1) ||
        (reader.Cursor()[0] == 0 &&
         !descriptionFieldLength(reader, 1 + StructureDescription::kNameSize, description))) {
        logDebug("Structure answer cut short (%zu bytes)\n", reader.Remaining());
        reader.Fail();
        return -1;
    }
    // This must come before retryStep: the retried step may leave a new request, and clearing the
    // mark afterwards would lose it.
    model.m_bRequestPending = 0;
    const int result = reader.U8();
    if (result == 0) {
        reader.Text(out.szName, StructureDescription::kNameSize);
        readDescriptionField(reader, out.szDescription);
    } else if (result == kEnterRetry) {
        retryStep(model, kEnterStructureStep, true);
    } else {
        model.m_fStepTimer = 0.0f;
    }
    return result;
}

void WarnShopReputation(const Model& model) {
    // The limit itself brings no warning: fame -100 returns here, -101 goes on to one of the three
    // texts.
    if (model.m_iFame >= kFameLimit) {
        return;
    }
    const ReputationText& chosen = kReputationTexts[crtRand() % 3];
    chatAddText(chosen.text, chosen.style, 0);
}
