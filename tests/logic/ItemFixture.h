#pragma once
// The fixture of the item and slot tests: the offline world on the demo's game data with the local
// player as the wearer (its level and attributes set to 9), presets made in memory, things given to the
// wearer's backpack, steps whose handler records its parameters, and the four fighting skills made in
// memory, each with one sub-skill of a weapon kind and one step in each list.

#include "logic/ActionStep.h"
#include "logic/Model.h"
#include "logic/ModelSkill.h"
#include "logic/Skill.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "tests/logic/LogicFakes.h"
#include "tests/logic/LogicFiles.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoGameData.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class ItemFixture : public ::testing::Test {
public:
    // The parameters the recording steps received, in order.
    static std::vector<int32_t>& Received() {
        static std::vector<int32_t> received;
        return received;
    }
    static int Record(ActionSubject*, ActionStep*, int32_t* params, RecordReader*) {
        Received().push_back(params[0]);
        return 0;
    }

    // The step ids of the fighting skills' steps: skill s grants step kFirstListStep + s by level and
    // kSecondListStep + s with a thing.
    static constexpr int32_t kFirstListStep = 9000;
    static constexpr int32_t kSecondListStep = 9100;

protected:
    void SetUp() override {
        Received().clear();
        dir.writeGameData(demoLogicInfo(), demoProfilesArchive());
        world = std::make_unique<OfflineWorld>(demo::kRaceHirudon, D3DXVECTOR3(200.0f, 0.0f, 200.0f));
        model = world->Local();
        for (StatValue* value : {&model->m_Level, &model->m_aAttributes[0], &model->m_aAttributes[1],
                                 &model->m_aAttributes[2], &model->m_aAttributes[3], &model->m_aAttributes[4],
                                 &model->m_aAttributes[5], &model->m_aAttributes[6]}) {
            value->fBase = 9.0f;
        }
        model->UpdateDerivedStats();
    }

    // A preset for class bit 1 (the wearer's race 0) with the slot, alternative and slot mask.
    ThingPreset& Preset(int8_t slot, int8_t altSlot = -1, uint16_t mask = 0) {
        auto preset = std::make_unique<ThingPreset>(static_cast<int32_t>(1000 + presets.size()));
        preset->m_cSlot = slot;
        preset->m_cAltSlot = altSlot;
        preset->m_uSlotMask = mask;
        preset->m_uClassMask = 0xFF;
        presets.push_back(std::move(preset));
        return *presets.back();
    }
    // A weapon of category 0 held in the hands.
    ThingPreset& Weapon(int32_t kind, uint16_t mask = CSlots::kMaskHand10, int8_t slot = 10,
                        int8_t altSlot = 11) {
        ThingPreset& preset = Preset(slot, altSlot, mask);
        preset.m_iKind = kind;
        return preset;
    }
    // A thing of the preset in the wearer's backpack.
    Thing* Give(ThingPreset& preset, int32_t id) {
        auto* thing = new Thing(preset, id);
        model->m_Backpack.Insert(thing);
        return thing;
    }
    // Takes a given thing out of the backpack and places it.
    int PlaceFromBackpack(Thing* thing) {
        eraseThing(model->m_Backpack, thing);
        const int result = thing->Place(*model);
        if (result != 0) {
            model->m_Backpack.Insert(thing);
        }
        return result;
    }
    // A step of its own id whose handler records its first parameter.
    ActionStep* RecordingStep(int32_t stepId) {
        auto step = std::make_unique<ActionStep>();
        step->m_iStepId = stepId;
        step->m_pfnHandler = Record;
        steps.push_back(std::move(step));
        return steps.back().get();
    }
    // Gives the wearer skills 3 to 6: Hand To Hand with fists (kind 2), Light Weapon and Dual Weapon
    // with blades (kind 0), Heavy Weapon with heavy weapons (kind 1).
    void GiveFightingSkills() {
        const int32_t kinds[] = {2, 0, 1, 0};
        for (int32_t id = 3; id <= 6; ++id) {
            auto subSkill = std::make_unique<SubSkill>(id);
            subSkill->m_uCategory = 0;
            subSkill->m_uKind = static_cast<uint8_t>(kinds[id - 3]);
            subSkill->m_First.steps.PushFront(RecordingStep(kFirstListStep + id));
            subSkill->m_Second.steps.PushFront(RecordingStep(kSecondListStep + id));
            auto skill = std::make_unique<Skill>(id);
            skill->m_apSubSkills[0] = subSkill.get();
            auto* held = new ModelSkill(skill.get(), model);
            held->m_fLevel = 10.0f;
            model->m_Skills.Append(held);
            subSkills.push_back(std::move(subSkill));
            skills.push_back(std::move(skill));
        }
    }
    // Whether the wearer has an instance of the step.
    bool Has(int32_t stepId) const {
        const ActionInstance* found = model->m_Steps.Find(stepId);
        return !model->m_Steps.IsNil(model->m_Steps.Cursor()) && found->m_iStepId == stepId;
    }

    // Declared before the world: the model's things point at them until the model goes.
    std::vector<std::unique_ptr<ThingPreset>> presets;
    std::vector<std::unique_ptr<ActionStep>> steps;
    std::vector<std::unique_ptr<SubSkill>> subSkills;
    std::vector<std::unique_ptr<Skill>> skills;
    ScratchGameDir dir{"items"};
    FakeServices services;
    std::unique_ptr<OfflineWorld> world;
    Model* model = nullptr;
};
