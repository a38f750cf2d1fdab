#include "logic/WeaponHandlers.h"

#include "logic/Action.h"
#include "logic/ActionHandlers.h"
#include "logic/Model.h"
#include "logic/StepProtocol.h"
#include "logic/Thing.h"

namespace {

constexpr float kWeaponStepTimer = 0.1f;
constexpr float kDrawBlend = 0.3f;
constexpr int kShieldSlot = 4; // a thing drawn from here as well as held in hand 10 comes out first
constexpr int kHand10 = CSlots::kFirstHand;
constexpr int kHand11 = CSlots::kSecondHand;
// The column each weapon-change position plays.
constexpr int kChangeColumns[Model::kWeaponChangeMarks] = {0, 4, 0, 1, 5, 2, 3, 0, 1};
constexpr float kChangeEndTrim = 0.3f;

// The hands of a weapon step: the things in hand slots 10 and 11 and in slot 4.
struct Hands {
    const Thing* hand10;
    const Thing* hand11;
    const Thing* shield;
};

Hands handsOf(const Model& model) {
    return {model.m_Slots.At(kHand10), model.m_Slots.At(kHand11), model.m_Slots.At(kShieldSlot)};
}

// Shows the thing of the hand slot in that hand while in combat, puts it away out of combat.
void showHand(Model& model, int hand) {
    const Thing* thing = model.m_Slots.At(hand);
    if (thing == nullptr || thing->m_pPreset == nullptr) {
        return;
    }
    if (model.m_bCombat != 0) {
        model.m_Slots.AttachHeldEffects(model, *thing->m_pPreset, hand);
    } else {
        model.m_Slots.DetachHeldEffects(model, *thing->m_pPreset, hand);
    }
}

// The frame every weapon step shares: it stands still and acts only once the step timer has run out;
// then it queues itself. false while the timer runs.
bool beginWeaponStep(Model& model, const ActionStep& step) {
    model.m_vVelocity.x = 0.0f;
    model.m_vVelocity.z = 0.0f;
    if (model.m_fStepTimer > 0.0f) {
        return false;
    }
    model.m_fStepTimer = kWeaponStepTimer;
    model.m_iQueuedStep = step.m_iStepId;
    return true;
}

// One state of drawing: true when it finished (played or ended), false to try the next state.
bool drawState(Model& model, const ActionStep& step, const Hands& hands) {
    int32_t& state = model.m_iWeaponState;
    const bool secondWeapon = hands.hand11 != nullptr && hands.hand11 != hands.hand10;
    switch (state) {
    case 0:
        if (hands.hand10 != nullptr && hands.hand10 == hands.shield) {
            playColumn(model, step, 0, kDrawBlend, kDrawBlend);
            state = 3;
            return true;
        }
        return false;
    case 1:
        playColumn(model, step, 1, 0.35f);
        return true;
    case 2:
        if (hands.hand10 != nullptr) {
            playColumn(model, step, 2, 0.0f);
            return true;
        }
        state = 3;
        return false;
    case 3:
        if (hands.hand10 != nullptr) {
            playColumn(model, step, 3, secondWeapon ? 0.0f : 0.35f);
            if (!secondWeapon) {
                state = 5;
            }
            showHand(model, kHand10);
            return true;
        }
        state = 3;
        return false;
    case 4:
        if (secondWeapon) {
            playColumn(model, step, 4, 0.0f);
            return true;
        }
        state = 5;
        return false;
    case 5:
        if (hands.hand11 != nullptr) {
            playColumn(model, step, 5, 0.25f);
            showHand(model, kHand11);
        }
        model.m_iQueuedStep = 0;
        return true;
    default:
        model.m_iQueuedStep = 0;
        return true;
    }
}

// One state of sheathing, counting down.
bool sheatheState(Model& model, const ActionStep& step, const Hands& hands) {
    int32_t& state = model.m_iWeaponState;
    switch (state) {
    case 5:
        if (hands.hand10 != nullptr && hands.hand10 != hands.shield) {
            playColumn(model, step, 0, 0.0f);
            return true;
        }
        state = 4;
        return false;
    case 4:
        if (hands.hand10 != nullptr) {
            playColumn(model, step, 1, 0.0f);
            showHand(model, kHand10);
            return true;
        }
        state = 4;
        return false;
    case 3:
        if (hands.hand11 != nullptr && hands.hand11 != hands.hand10) {
            playColumn(model, step, 2, 0.0f);
            return true;
        }
        state = 2;
        return false;
    case 2:
        if (hands.hand11 != nullptr) {
            playColumn(model, step, 3, 0.0f);
            showHand(model, kHand11);
            return true;
        }
        state = 2;
        return false;
    case 1:
        playColumn(model, step, hands.hand10 != nullptr && hands.hand10 == hands.shield ? 5 : 4, 0.25f);
        model.m_iQueuedStep = 0;
        return true;
    default:
        model.m_iQueuedStep = 0;
        return true;
    }
}

int DrawWeaponsAction(ActionSubject* subject, ActionStep* step, int32_t*, RecordReader*) {
    Model* model = subject->AsModel();
    if (model == nullptr || !beginWeaponStep(*model, *step)) {
        return 0;
    }
    const Hands hands = handsOf(*model);
    while (!drawState(*model, *step, hands)) {
        ++model->m_iWeaponState;
    }
    ++model->m_iWeaponState;
    return 0;
}

int SheatheWeaponsAction(ActionSubject* subject, ActionStep* step, int32_t*, RecordReader*) {
    Model* model = subject->AsModel();
    if (model == nullptr || !beginWeaponStep(*model, *step)) {
        return 0;
    }
    const Hands hands = handsOf(*model);
    while (!sheatheState(*model, *step, hands)) {
        --model->m_iWeaponState;
    }
    --model->m_iWeaponState;
    return 0;
}

// The marks of one weapon change completed by what they imply: a hand emptied or filled on one side
// and the two-handed thing's hands.
void settleChangeMarks(Model& model) {
    uint8_t* marks = model.m_abWeaponChangeMarks;
    if (marks[Model::kHand11Removed] != 0 && marks[Model::kHand11Added] == 0) {
        marks[Model::kHand11Added] = 2;
    }
    if (marks[Model::kHand11Removed] == 0 && marks[Model::kHand11Added] != 0) {
        marks[Model::kHand11Removed] = 2;
    }
    if ((marks[Model::kTwoHandedRemoved] != 0 || marks[Model::kHand10Removed] != 0) &&
        marks[Model::kHand10Added] == 0 && marks[Model::kTwoHandedAdded] == 0) {
        marks[Model::kHand10Added] = 2;
    }
    if ((marks[Model::kHand10Added] != 0 || marks[Model::kTwoHandedAdded] != 0) &&
        marks[Model::kTwoHandedRemoved] == 0 && marks[Model::kHand10Removed] == 0) {
        marks[Model::kHand10Removed] = 2;
    }
    if (marks[Model::kHand10Removed] == 1 && marks[Model::kTwoHandedAdded] == 1) {
        marks[Model::kHand10Removed] = 0;
        marks[Model::kMark7] = 1;
        model.m_vVelocity.x = 0.0f;
        model.m_vVelocity.z = 0.0f;
    }
}

int firstMarkedPosition(const Model& model, int from) {
    for (int position = from; position < Model::kWeaponChangeMarks; ++position) {
        if (model.m_abWeaponChangeMarks[position] != 0) {
            return position;
        }
    }
    return -1;
}

// What a position does besides its animation: the hand meshes and the things shown.
void changeAtPosition(Model& model, int position, uint8_t mark, const Hands& hands) {
    switch (position) {
    case Model::kHand10Added:
        model.m_bAppearanceChanged = 1;
        model.m_pLastHandGearRemoved = nullptr;
        if (mark == 1 && hands.hand10 != nullptr && hands.hand10 != hands.hand11) {
            showHand(model, kHand10);
        }
        break;
    case Model::kHand11Added:
        model.m_apHeldMesh[Model::kHeldBoneII] = nullptr;
        model.m_apHeldMesh[Model::kHeldBoneI] = nullptr;
        if (mark == 1 && hands.hand11 != nullptr && hands.hand11 != hands.hand10) {
            showHand(model, kHand11);
        }
        break;
    case Model::kTwoHandedAdded:
        model.m_bAppearanceChanged = 1;
        model.m_pLastHandGearRemoved = nullptr;
        if (mark == 1 && hands.hand10 != nullptr && hands.hand10 == hands.hand11) {
            showHand(model, kHand10);
        }
        break;
    default:
        break;
    }
}

// Plays the marked positions of a weapon change one per step; once none is left the marks and the
// position start over for the next change.
int WeaponChangeAction(ActionSubject* subject, ActionStep* step, int32_t*, RecordReader*) {
    Model* model = subject->AsModel();
    if (model == nullptr || model->m_fStepTimer > 0.0f) {
        return 0;
    }
    const uint8_t* marks = model->m_abWeaponChangeMarks;
    if (model->m_bCombat == 0 && marks[Model::kHandGearRemoved] == 0 && marks[Model::kHandGearAdded] == 0) {
        return 0;
    }
    if (model->m_iWeaponChangePosition == 0) {
        settleChangeMarks(*model);
    }
    const int position = firstMarkedPosition(*model, model->m_iWeaponChangePosition);
    if (position >= 0) {
        playColumn(*model, *step, kChangeColumns[position], 0.0f);
        model->m_iQueuedStep = step->m_iStepId;
        changeAtPosition(*model, position, marks[position], handsOf(*model));
        model->m_iWeaponChangePosition = position + 1;
    }
    if (position < 0 || firstMarkedPosition(*model, model->m_iWeaponChangePosition) < 0) {
        if (position >= 0) {
            model->m_fStepTimer -= kChangeEndTrim;
        }
        model->m_iWeaponChangePosition = 0;
        for (uint8_t& mark : model->m_abWeaponChangeMarks) {
            mark = 0;
        }
    }
    return 0;
}

} // namespace

void RegisterWeaponHandlers() {
    g_pfnActionHandlers[475] = WeaponChangeAction;
    g_pfnActionHandlers[477] = SheatheWeaponsAction;
    g_pfnActionHandlers[479] = DrawWeaponsAction;
}
