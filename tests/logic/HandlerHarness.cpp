/*
 * Builds an offline world over game data in a scratch directory, brings a creature into a stated
 * condition, runs one step on it and compares what the step left behind. LoadActions or LoadDemo
 * has to come first, since everything else works on the world they make. RunRow then drives each
 * row: Prepare sets the creature up and obtains the step's instance through Grant, Execute runs
 * it, and Field reads the results by name. World and fakes are shared by all rows of a test, so
 * state from one row lasts until Prepare or RunRow overwrites it.
 */
#include "tests/logic/HandlerHarness.h"

#include "logic/Action.h"
#include "logic/ActionInstance.h"
#include "tools/gamedata/DemoGameData.h"
#include "tools/gamedata/LogicInfoWriter.h"

#include <map>

namespace {

// The same point as the default position in CreatureStart.
const D3DXVECTOR3 kWorldStart{200.0f, 0.0f, 200.0f};

// The maximum never drops below 100, so a start of 5 means 5 out of 100 and not a full pool, while
// 150 raises the maximum to 150 and stays within it.
void setPool(StatPool& pool, float value) {
    pool.maximum.fTotal = value > 100.0f ? value : 100.0f;
    pool.fCurrent = value;
}

} // namespace

void HandlerHarness::LoadActions(const std::vector<ActionFile>& actions) {
    const LogicInfoWriter info = demoLogicInfo();
    ProfilesArchive archive;
    for (const ActionFile& action : actions) {
        // Each action becomes a file named by its number, such as 100.akt, in the directory that
        // the logic info names for actions.
        archive.Add(info.Path("ActionsDirectory") + std::to_string(action.number) + ".akt",
                    actionFileBytes(action));
    }
    dir.writeGameData(info, archive);
    world = std::make_unique<OfflineWorld>(demo::kRaceHirudon, kWorldStart);
}

void HandlerHarness::LoadDemo() {
    dir.writeGameData(demoLogicInfo(), demoProfilesArchive());
    world = std::make_unique<OfflineWorld>(demo::kRaceHirudon, kWorldStart);
}

ActionFile HandlerHarness::OneStepAction(int32_t number, float cooldown, float physical, float mental) {
    ActionFile file;
    file.number = number;
    file.stepCount = 1;
    ActionFileStep step;
    step.handlerIndex = number;
    // The low four bits are left for the step's index within the action, so the first step of
    // action 100 is 1600.
    step.stepId = number << 4;
    step.cooldown = cooldown;
    step.physicalCost = physical;
    step.mentalCost = mental;
    file.steps[0] = step;
    return file;
}

Model& HandlerHarness::Prepare(const CreatureStart& start, int32_t stepId) {
    Model* model = world->Local();
    if (!start.local) {
        // A creature added by an earlier row is reused, which keeps its id unique in the world.
        model = world->Find(kOtherId);
        if (model == nullptr) {
            model = world->AddCreature(kOtherId, start.type, start.position);
        }
    }
    // The fakes look creatures up in their own map, so the performer is entered there as well.
    services.creatures[model->m_iId] = model;
    model->m_iType = start.type;
    model->m_vPos = start.position;
    model->m_fHeading = start.heading;
    model->m_fStepTimer = start.stepTimer;
    model->m_iCurrentStep = start.currentStep;
    model->m_iQueuedStep = start.queuedStep;
    model->m_iPendingStep = start.pendingStep;
    model->m_iApproachTarget = start.approachTarget;
    setPool(model->m_Health, start.health);
    setPool(model->m_PhysicalFatigue, start.physical);
    setPool(model->m_MentalFatigue, start.mental);
    model->m_bActive = start.active ? 1 : 0;
    model->m_WalkSpeed.fFirst = start.walkSpeed;
    model->m_RunSpeed.fFirst = start.runSpeed;
    model->m_bCanRun = start.canRun ? 1 : 0;
    model->m_bOnGround = start.onGround ? 1 : 0;
    model->m_vVelocity = start.velocity;
    if (start.walkTo) {
        model->m_iPendingParam = start.moveParam;
        model->m_afWalkToPoint[0] = start.walkToPoint[0];
        model->m_afWalkToPoint[1] = start.walkToPoint[1];
    }
    model->m_iCoreInfluence = start.inTown ? 1 : 0;
    // Fixed values that no row can change, so a row checking the sim time, camera factor or regen
    // factor knows where they began.
    model->m_dSimTime = 5.0;
    model->m_fCameraLag = 0.5f;
    model->m_iPhysicalRegenFactor = 7;
    // Combat is switched through the model and not by setting the flag, because the default
    // instance has to change its step record too. A switch also zeroes the x and z velocity
    // assigned above.
    if (start.combat) {
        model->EnterCombatMode();
    } else if (model->m_bCombat != 0) {
        model->LeaveCombatMode();
    }
    model->m_pMesh = start.mesh;
    if (start.radius >= 0.0f) {
        model->m_vRadius.x = start.radius;
    }
    // Drops the target and the hits an earlier row may have left.
    model->m_iTargetId = 0;
    model->ClearHitRecords();
    // The party object, once made, stays with the model. The member list below is rebuilt for each
    // row and decides whether the target belongs to it.
    if (start.friends && model->m_pParty == nullptr) {
        model->m_pParty = FakeServices::MakeParty();
    }
    services.partyMembers.clear();
    if (start.friends) {
        services.partyMembers.push_back(kTargetId);
    }
    if (start.withTarget) {
        Model* target = world->Find(kTargetId);
        if (target == nullptr) {
            target = world->AddCreature(kTargetId, start.targetType, start.targetAt);
        }
        target->m_vPos = start.targetAt;
        if (start.radius >= 0.0f) {
            target->m_vRadius.x = start.radius;
        }
        target->m_iCoreInfluence = start.targetInTown ? 1 : 0;
        target->m_bActive = start.targetActive ? 1 : 0;
        services.creatures[kTargetId] = target;
    }
    for (int32_t known : start.known) {
        Grant(*model, known)->m_dLastUse = 0.0;
    }
    // Granted after the known steps, so if this step is also among them, the row's last use
    // replaces their 0.0.
    ActionInstance* instance = Grant(*model, stepId);
    instance->m_dLastUse = start.lastUse;
    return *model;
}

void HandlerHarness::TakeMeshes() {
    // A TearDown can run when no world was ever made.
    if (world == nullptr) {
        return;
    }
    world->Local()->m_pMesh = nullptr;
    if (Model* other = world->Find(kOtherId)) {
        other->m_pMesh = nullptr;
    }
}

ActionInstance* HandlerHarness::Grant(Model& model, int32_t stepId) {
    ActionInstance* instance = model.m_Steps.Find(stepId);
    // Find is used without a null check: on a miss it hands back an instance with a different id,
    // hence the comparison. A step with no record in the catalogue gets no instance, and the
    // caller receives what Find returned.
    if (stepId != 0 && instance->m_iStepId != stepId && findStep(stepId) != nullptr) {
        instance = new ActionInstance(&model, findStep(stepId));
        model.m_Steps.Insert(instance);
    }
    return instance;
}

// Three bytes of the action word, then four of the parameter, lowest byte first. Action 3 gives 3
// << 15 = 0x018000, so 00 80 01, and parameter 7 adds 07 00 00 00. The shift equals the step id 48
// moved up by 11 bits. Only 24 bits of the word are kept, so the action may be at most 511.
std::vector<uint8_t> HandlerHarness::RequestBytes(int action, int32_t parameter) {
    const uint32_t word = static_cast<uint32_t>(action) << 15;
    const auto p = static_cast<uint32_t>(parameter);
    return {static_cast<uint8_t>(word),   static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
            static_cast<uint8_t>(p),      static_cast<uint8_t>(p >> 8),    static_cast<uint8_t>(p >> 16),
            static_cast<uint8_t>(p >> 24)};
}

double HandlerHarness::Field(const Model& model, const std::string& field, const int32_t* params,
                             const ActionInstance& instance) {
    static const std::map<std::string, double (*)(const Model&)> getters = {
        {"current step", [](const Model& m) -> double { return m.m_iCurrentStep; }},
        {"queued step", [](const Model& m) -> double { return m.m_iQueuedStep; }},
        {"pending step", [](const Model& m) -> double { return m.m_iPendingStep; }},
        {"approach target", [](const Model& m) -> double { return m.m_iApproachTarget; }},
        {"step timer", [](const Model& m) -> double { return m.m_fStepTimer; }},
        {"heading", [](const Model& m) -> double { return m.m_fHeading; }},
        {"turn rate", [](const Model& m) -> double { return m.m_fTurnRate; }},
        {"velocity x", [](const Model& m) -> double { return m.m_vVelocity.x; }},
        {"velocity y", [](const Model& m) -> double { return m.m_vVelocity.y; }},
        {"velocity z", [](const Model& m) -> double { return m.m_vVelocity.z; }},
        {"health", [](const Model& m) -> double { return m.m_Health.fCurrent; }},
        {"physical", [](const Model& m) -> double { return m.m_PhysicalFatigue.fCurrent; }},
        {"mental", [](const Model& m) -> double { return m.m_MentalFatigue.fCurrent; }},
        {"combat", [](const Model& m) -> double { return m.m_bCombat; }},
        {"anim", [](const Model& m) -> double { return m.m_iAnim; }},
        {"anim mode", [](const Model& m) -> double { return m.m_iAnimMode; }},
        {"camera factor", [](const Model& m) -> double { return m.m_fCameraLag; }},
        {"regen factor", [](const Model& m) -> double { return m.m_iPhysicalRegenFactor; }},
        {"sim time", [](const Model& m) -> double { return m.m_dSimTime; }},
        {"alive", [](const Model& m) -> double { return m.m_bAlive; }},
        {"life state", [](const Model& m) -> double { return m.m_uLifeState; }},
        {"weapon state", [](const Model& m) -> double { return m.m_iWeaponState; }},
        {"regen mental", [](const Model& m) -> double { return m.m_bRegenMental; }},
        {"experience", [](const Model& m) -> double { return m.m_iExperienceTotal; }},
        {"target id", [](const Model& m) -> double { return m.m_iTargetId; }},
    };
    // These two names are answered before the table because their values lie outside the model, in
    // the parameter array and in the instance that ran.
    if (field == "param 0") {
        return params[0];
    }
    if (field == "last use") {
        return instance.m_dLastUse;
    }
    auto found = getters.find(field);
    // An unknown name fails the test but does not end it, so the return below must not read
    // through the end iterator and gives 0.0.
    EXPECT_NE(found, getters.end()) << "unknown field " << field;
    return found != getters.end() ? found->second(model) : 0.0;
}

void HandlerHarness::RunRow(const HandlerRow& row) {
    SCOPED_TRACE(row.name);
    Model& model = Prepare(row.start, row.stepId);
    // Cleared after Prepare, so anything the setup itself caused is not counted as the step's
    // doing.
    services.chat.clear();
    services.events.clear();
    world->ClearSends();
    world->m_dGameTime = row.now;
    // A copy, because a handler may write to its parameters; the field "param 0" reads this array
    // after the run.
    int32_t params[3] = {row.params[0], row.params[1], row.params[2]};
    ActionInstance& instance = *model.m_Steps.Find(row.stepId);
    const int result = instance.Execute(row.now, params);
    EXPECT_EQ(result, row.result);
    for (const FieldValue& field : row.fields) {
        // Costs are subtracted in float, so 5.01 less 5 is not exactly 0.01 and needs the
        // tolerance.
        EXPECT_NEAR(Field(model, field.field, params, instance), field.value, 1e-4) << field.field;
    }
    if (row.request.empty()) {
        // An empty request is a check as well: the step must leave nothing pending.
        EXPECT_EQ(model.m_bRequestPending, 0);
    } else {
        EXPECT_EQ(model.m_bRequestPending, 1);
        EXPECT_EQ(model.m_iRequestLength, 11);
        // Seven bytes, the layout RequestBytes builds; the first four of the slot are not
        // compared.
        EXPECT_EQ(std::vector<uint8_t>(model.m_abRequest + 4, model.m_abRequest + 11), row.request);
    }
    // A wrong count leaves RunRow here, before the loop could index past the shorter list. Later
    // rows of the test still run.
    ASSERT_EQ(world->Sends().size(), row.sends.size());
    for (size_t i = 0; i < row.sends.size(); ++i) {
        EXPECT_EQ(world->Sends()[i].slot, row.sends[i].slot);
        EXPECT_EQ(world->Sends()[i].stepId, row.sends[i].stepId);
        EXPECT_EQ(world->Sends()[i].value, row.sends[i].value);
        EXPECT_EQ(world->Sends()[i].payload, row.sends[i].payload);
    }
    ASSERT_EQ(services.chat.size(), row.chat.size());
    for (size_t i = 0; i < row.chat.size(); ++i) {
        EXPECT_EQ(services.chat[i].text, row.chat[i].text);
        EXPECT_EQ(services.chat[i].style, row.chat[i].style);
        EXPECT_EQ(services.chat[i].value, row.chat[i].value);
    }
    // Rows that never call Events leave the fakes' record unchecked, while Events with an empty
    // list demands that nothing was recorded.
    if (row.checkEvents) {
        EXPECT_EQ(services.events, row.events);
    }
}
