#pragma once
// The test harness of the action handlers: a row gives the performer's starting state, the step and
// its parameters, and everything the step must leave behind (the answer of ActionInstance::Execute,
// the model fields, the request slot, the sends of the offline world, the chat lines and what the
// fakes saw). The harness runs the game model on the offline world over an action catalogue written
// by our ".akt" writer: the demo's, or one a test writes for itself.

#include "tests/logic/LogicFakes.h"
#include "tests/logic/LogicFiles.h"
#include "tests/sound/SoundTestSupport.h"
#include "tools/gamedata/ActionFileWriter.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <gtest/gtest.h>

class ActionInstance;

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// The performer before the step, set field by field: CreatureStart().Other(16).Physical(1.0f). A
// target creature (id kTargetId) is placed only when asked for.
struct CreatureStart {
    bool local = true; // the local player (65201), or another creature (id kOtherId)
    int32_t type = demo::kRaceHirudon;
    D3DXVECTOR3 position{200.0f, 0.0f, 200.0f};
    float heading = 0.0f;
    float stepTimer = 0.0f;
    int32_t currentStep = 0;
    int32_t queuedStep = 0;
    int32_t pendingStep = 0;
    int32_t approachTarget = 0;
    float health = 100.0f;
    float physical = 100.0f;
    float mental = 100.0f;
    bool active = true;
    bool combat = false;
    double lastUse = 0.0; // of the instance that runs
    float walkSpeed = 4.0f;
    float runSpeed = 8.0f;
    bool canRun = true;
    bool onGround = true;
    D3DXVECTOR3 velocity{0.0f, 0.0f, 0.0f};
    bool walkTo = false; // set the point and the pending parameter of a walk to a point
    int32_t moveParam = 0;
    float walkToPoint[2] = {};
    bool inTown = false;
    std::vector<int32_t> known; // further steps the performer has instances of
    bool withTarget = false;
    D3DXVECTOR3 targetAt{205.0f, 0.0f, 200.0f};
    int32_t targetType = demo::kCreatureWolf;
    bool targetInTown = false;
    bool targetActive = true;
    bool friends = false;         // the target is a member of the performer's party
    CreatureMesh* mesh = nullptr; // the performer's mesh (not owned)
    float radius = -1.0f;         // of the performer and of the target; below 0 their own

    CreatureStart& Other(int32_t creatureType) {
        local = false;
        type = creatureType;
        return *this;
    }
    CreatureStart& Type(int32_t value) { return Set(type, value); }
    CreatureStart& At(const D3DXVECTOR3& value) { return Set(position, value); }
    CreatureStart& Heading(float value) { return Set(heading, value); }
    CreatureStart& Timer(float value) { return Set(stepTimer, value); }
    CreatureStart& Current(int32_t value) { return Set(currentStep, value); }
    CreatureStart& Queued(int32_t value) { return Set(queuedStep, value); }
    CreatureStart& Pending(int32_t value) { return Set(pendingStep, value); }
    CreatureStart& Approach(int32_t value) { return Set(approachTarget, value); }
    CreatureStart& Health(float value) { return Set(health, value); }
    CreatureStart& Physical(float value) { return Set(physical, value); }
    CreatureStart& Mental(float value) { return Set(mental, value); }
    CreatureStart& Inactive() { return Set(active, false); }
    CreatureStart& InCombat() { return Set(combat, true); }
    CreatureStart& LastUse(double value) { return Set(lastUse, value); }
    CreatureStart& Speeds(float walk, float run) {
        walkSpeed = walk;
        return Set(runSpeed, run);
    }
    CreatureStart& CannotRun() { return Set(canRun, false); }
    CreatureStart& InAir() { return Set(onGround, false); }
    CreatureStart& Moving(const D3DXVECTOR3& value) { return Set(velocity, value); }
    CreatureStart& InTown() { return Set(inTown, true); }
    CreatureStart& Knows(std::initializer_list<int32_t> steps) {
        return Set(known, std::vector<int32_t>(steps));
    }
    CreatureStart& WalkTo(float x, float z, int32_t pendingParam) {
        walkToPoint[0] = x;
        walkToPoint[1] = z;
        moveParam = pendingParam;
        return Set(walkTo, true);
    }
    CreatureStart& TargetInTown() { return Set(targetInTown, true); }
    CreatureStart& TargetInactive() { return Set(targetActive, false); }
    CreatureStart& Friends() { return Set(friends, true); }
    CreatureStart& Mesh(CreatureMesh* value) { return Set(mesh, value); }
    CreatureStart& Radius(float value) { return Set(radius, value); }
    CreatureStart& Target(const D3DXVECTOR3& at, int32_t creatureType = demo::kCreatureWolf) {
        withTarget = true;
        targetAt = at;
        targetType = creatureType;
        return *this;
    }

private:
    template <class T, class V> CreatureStart& Set(T& field, V value) {
        field = value;
        return *this;
    }
};

// A model field after the step, by name: "current step", "queued step", "pending step", "approach
// target", "step timer", "heading", "turn rate", "velocity x", "velocity y", "velocity z", "health",
// "physical", "mental", "combat", "anim", "anim mode", "camera factor", "regen factor", "sim time",
// "alive", "life state", "weapon state", "regen mental", "experience", "target id", "param 0" and
// "last use" (of the instance that ran).
struct FieldValue {
    const char* field;
    double value;
};

// One row: HandlerRow("name", start, step, {params}).At(now).Answer(500).Fields({...}) and so on.
struct HandlerRow {
    HandlerRow(const char* rowName, const CreatureStart& rowStart, int32_t rowStep,
               std::initializer_list<int32_t> rowParams = {})
        : name(rowName), start(rowStart), stepId(rowStep) {
        int i = 0;
        for (int32_t param : rowParams) {
            if (i < 3) {
                params[i++] = param;
            }
        }
    }
    HandlerRow& At(double time) {
        now = time;
        return *this;
    }
    HandlerRow& Answer(int value) {
        result = value;
        return *this;
    }
    HandlerRow& Fields(std::vector<FieldValue> values) {
        fields = std::move(values);
        return *this;
    }
    HandlerRow& Request(std::vector<uint8_t> bytes) {
        request = std::move(bytes);
        return *this;
    }
    HandlerRow& Sends(std::vector<OfflineSend> values) {
        sends = std::move(values);
        return *this;
    }
    HandlerRow& Chat(std::vector<ChatLine> lines) {
        chat = std::move(lines);
        return *this;
    }
    HandlerRow& Events(EventList values) {
        events = std::move(values);
        checkEvents = true;
        return *this;
    }

    const char* name;
    CreatureStart start;
    int32_t stepId;
    int32_t params[3] = {};
    double now = 10.0;
    int result = 0; // the answer of ActionInstance::Execute
    std::vector<FieldValue> fields;
    // Bytes 4 to 10 of the request slot when the step leaves a request (pending, length 11); empty when
    // no request may be pending.
    std::vector<uint8_t> request;
    std::vector<OfflineSend> sends;
    std::vector<ChatLine> chat;
    // What the fakes saw, checked when set.
    EventList events;
    bool checkEvents = false;
};

class HandlerHarness : public ::testing::Test {
public:
    static constexpr int32_t kOtherId = 100;
    static constexpr int32_t kTargetId = 101;

protected:
    // Writes the game data with this action catalogue and makes the offline world on it.
    void LoadActions(const std::vector<ActionFile>& actions);
    // The demo's game data.
    void LoadDemo();
    // A step of one action number, its handler index the action number, with a cooldown and costs.
    static ActionFile OneStepAction(int32_t number, float cooldown = 0.5f, float physical = 0.0f,
                                    float mental = 0.0f);

    // Puts the performer (and its target) into the starting state; the performer has an instance of
    // the step unless the step is 0 (its default instance).
    Model& Prepare(const CreatureStart& start, int32_t stepId);
    // Takes their meshes from the performers. The world outlives a fixture's own members, so a fixture
    // that gives a performer one of its meshes calls this in its TearDown.
    void TakeMeshes();
    // The model's instance of the step, made when it has none (the default instance for step 0).
    static ActionInstance* Grant(Model& model, int32_t stepId);
    // Bytes 4 to 10 of the request slot for step 0 of the action with its parameter.
    static std::vector<uint8_t> RequestBytes(int action, int32_t parameter);
    // Runs a row and checks everything it states.
    void RunRow(const HandlerRow& row);
    static double Field(const Model& model, const std::string& field, const int32_t* params,
                        const ActionInstance& instance);

    ScratchGameDir dir{"handlers"};
    FakeServices services;
    std::unique_ptr<OfflineWorld> world;
};
