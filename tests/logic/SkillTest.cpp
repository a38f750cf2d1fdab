// Skills and sub-skills read from files of our writers, granting and revoking their steps, the points
// rule and the server's skill level.

#include "logic/Skill.h"
#include "engine/LittleEndian.h"
#include "engine/MemFile.h"
#include "logic/Action.h"
#include "logic/ActionInstance.h"
#include "logic/ModelSkill.h"
#include "logic/ThingPreset.h"
#include "tests/logic/HandlerHarness.h"
#include "tools/gamedata/DemoActions.h"
#include "tools/gamedata/LogicInfoWriter.h"
#include "tools/gamedata/SkillFileWriter.h"

#include <algorithm>

namespace {

// Thresholds that differ by race: race r gets r + base.
SubSkillStep rising(int32_t stepId, int32_t base) {
    // With base 1, race 2 gets threshold 3 and race 15 gets 16. A lookup that takes the wrong race
    // or the wrong row therefore shows in the number.
    SubSkillStep step{stepId, {}};
    for (int r = 0; r < 16; ++r) {
        step.thresholds[r] = base + r;
    }
    return step;
}

class SkillTest : public HandlerHarness {
protected:
    // Writes the demo's actions with these sub-skills and skills and their counts, then makes the world.
    void Load(const std::vector<SubSkillFile>& subSkills, const std::vector<SkillFile>& skills,
              int32_t subSkillCount = -1, int32_t skillCount = -1, bool counts = true,
              const std::vector<std::pair<std::string, SubSkillFile>>& renamed = {}) {
        const LogicInfoWriter info = demoLogicInfo();
        ProfilesArchive archive;
        for (const ActionFile& action : demoActions()) {
            archive.Add(info.Path("ActionsDirectory") + std::to_string(action.number) + ".akt",
                        actionFileBytes(action));
        }
        // A negative count stands for the size of the list. A larger count announces entries that
        // have no file, and without counts the two count files are left out altogether.
        if (counts) {
            archive.Add(
                info.Path("SubSkillsInfo"),
                countFileBytes(subSkillCount < 0 ? static_cast<int32_t>(subSkills.size()) : subSkillCount));
            archive.Add(info.Path("SkillsInfo"),
                        countFileBytes(skillCount < 0 ? static_cast<int32_t>(skills.size()) : skillCount));
        }
        for (const SubSkillFile& file : subSkills) {
            // Files are numbered from 1 and indexes from 0, so sub-skill 4 is in "5.ssl". The
            // skills below follow the same rule.
            archive.Add(info.Path("SubSkillsDirectory") + std::to_string(file.index + 1) + ".ssl",
                        subSkillFileBytes(file));
        }
        // These keep the name they are given whatever index they hold, which lets a test put a
        // file in the wrong place.
        for (const auto& [name, file] : renamed) {
            archive.Add(info.Path("SubSkillsDirectory") + name, subSkillFileBytes(file));
        }
        for (const SkillFile& file : skills) {
            archive.Add(info.Path("SkillsDirectory") + std::to_string(file.id + 1) + ".skl",
                        skillFileBytes(file));
        }
        // The files must be written before the world is made, because making it already loads the
        // skills; several tests read the loaded tables without calling LoadSkills.
        dir.writeGameData(info, archive);
        world = std::make_unique<OfflineWorld>(demo::kRaceHirudon, D3DXVECTOR3(0, 0, 0));
    }
    // The sub-skill 0 of the granting tests: first list 96 (threshold 3 for race 2 ...) and 112 (4), second
    // list 128 and 144; item category 0, kind 1.
    void LoadGrantingSkill() {
        SubSkillFile subSkill;
        subSkill.index = 0;
        subSkill.category = 0;
        subSkill.kind = 1;
        subSkill.first = {rising(96, 1), rising(112, 2)};
        subSkill.second = {rising(128, 1), rising(144, 2)};
        SkillFile empty;
        SkillFile skill;
        // The granting skill takes place 1, where Character picks it up; place 0 holds an empty
        // one.
        skill.id = 1;
        skill.subSkills[0] = 0;
        Load({subSkill}, {empty, skill});
    }
    // Counts instead of finding, because a model may hold several instances of the same step.
    int Instances(const Model& model, int32_t step) const {
        return static_cast<int>(
            std::count_if(model.m_Steps.begin(), model.m_Steps.end(),
                          [step](const ActionInstance* instance) { return instance->m_iStepId == step; }));
    }
    // Gives the model a new ModelSkill for skill 1 and leaves the member skill pointing at it, so
    // each call redirects what the tests grant and revoke through. Every model gets a fresh id,
    // since the cases of one test share a world.
    Model& Character(int32_t type, bool local, float level) {
        Model* model = world->AddCreature(next++, type, D3DXVECTOR3(0, 0, 0));
        model->m_bLocal = local ? 1 : 0;
        skill = new ModelSkill(g_apSkills[1], model);
        skill->m_fLevel = level;
        model->m_Skills.Append(skill);
        return *model;
    }

    ModelSkill* skill = nullptr;
    int32_t next = 200;
};

TEST_F(SkillTest, ASubSkillFileMustHoldItsOwnIndex) {
    std::vector<SubSkillFile> files;
    // Index 4 is left out here and supplied below by the file with the wrong content.
    for (int32_t index : {0, 1, 2, 3, 5, 6}) {
        SubSkillFile file;
        file.index = index;
        files.push_back(file);
    }
    // "5.ssl" is the file of sub-skill 4; this one holds 5.
    SubSkillFile wrong;
    wrong.index = 5;
    wrong.first = {rising(96, 0)};
    Load(files, {SkillFile{}}, 7, 1, true, {{"5.ssl", wrong}});
    // Sub-skill 4 is created, but its file is refused and its step row is not taken over. Loading
    // stops there: 5 and 6 stay null although their files are right, and the skills, which come
    // after the sub-skills, are not reached.
    EXPECT_EQ(LoadSkills(), 1);
    ASSERT_EQ(g_iSubSkillCount, 7);
    ASSERT_NE(g_apSubSkills[3], nullptr);
    ASSERT_NE(g_apSubSkills[4], nullptr);
    EXPECT_EQ(g_apSubSkills[4]->m_First.steps.Count(), 0);
    EXPECT_EQ(g_apSubSkills[5], nullptr);
    EXPECT_EQ(g_apSubSkills[6], nullptr);
    EXPECT_EQ(g_apSkills[0], nullptr);
}

TEST_F(SkillTest, MissingFilesGiveEmptyDefinitionsAndAMissingCountFails) {
    // Two of each are announced without a single file. That is no failure: each entry exists,
    // knows its own index and is empty.
    Load({}, {}, 2, 2);
    EXPECT_EQ(LoadSkills(), 0);
    ASSERT_NE(g_apSubSkills[1], nullptr);
    EXPECT_EQ(g_apSubSkills[1]->m_iIndex, 1);
    EXPECT_EQ(g_apSubSkills[1]->m_First.steps.Count(), 0);
    ASSERT_NE(g_apSkills[1], nullptr);
    EXPECT_EQ(g_apSkills[1]->m_iId, 1);
    EXPECT_EQ(g_apSkills[1]->m_apSubSkills[0], nullptr);
    // The old world has to go first. In the assignment inside Load the new world would otherwise
    // be built while the old one still lived, and the old one would be torn down after the new
    // data was loaded.
    world.reset();
    Load({}, {}, 0, 0, false);
    CapturedLog log;
    EXPECT_EQ(LoadSkills(), 1);
    EXPECT_TRUE(log.contains("is missing or empty")) << log.text();
    // Without a count there is no table at all, unlike a failed sub-skill, which leaves a table
    // with empty places.
    EXPECT_EQ(g_apSkills, nullptr);
}

TEST_F(SkillTest, ListsWalkInReverseFileOrderInStepWithTheirThresholds) {
    SubSkillFile subSkill;
    subSkill.index = 0;
    subSkill.name = "Sixteen letters!";
    subSkill.category = 3;
    subSkill.kind = 9;
    // 31 << 4 is 496. The two rows that name no step stand between and after good ones, so a
    // threshold row kept by mistake would shift those that follow.
    subSkill.first = {rising(96, 10), rising(8191, 20), rising(112, 30), rising(31 << 4, 40)};
    subSkill.second = {rising(128, 50)};
    // Capturing starts before Load because the messages come while the world is being made.
    CapturedLog log;
    Load({subSkill}, {});
    const SubSkill& loaded = *g_apSubSkills[0];
    EXPECT_STREQ(loaded.m_szName, "Sixteen letters!");
    EXPECT_EQ(loaded.m_uCategory, 3);
    EXPECT_EQ(loaded.m_uKind, 9);
    // 8191 and 496 name no step: left out with their rows.
    ASSERT_EQ(loaded.m_First.steps.Count(), 2);
    EXPECT_EQ(loaded.m_First.steps[0]->m_iStepId, 112);
    EXPECT_EQ(loaded.m_First.steps[1]->m_iStepId, 96);
    int32_t threshold = 0;
    // Row 0 is step 112, the last good row of the file, with base 30: race 2 gives 32. Row 1 is
    // step 96 with base 10: race 15 gives 25.
    ASSERT_TRUE(loaded.m_First.Threshold(2, 0, threshold));
    EXPECT_EQ(threshold, 32);
    ASSERT_TRUE(loaded.m_First.Threshold(15, 1, threshold));
    EXPECT_EQ(threshold, 25);
    // Races run from 0 to 15, and with two steps kept the rows end at 1.
    EXPECT_FALSE(loaded.m_First.Threshold(16, 0, threshold));
    EXPECT_FALSE(loaded.m_First.Threshold(0, 2, threshold));
    EXPECT_EQ(loaded.m_Second.steps[0]->m_iStepId, 128);
    EXPECT_TRUE(log.contains("names step 8191, which does not exist")) << log.text();
    EXPECT_TRUE(log.contains("names step 496, which does not exist"));
}

TEST_F(SkillTest, CountsThatRunPastTheFileFailItsLoad) {
    SubSkillFile subSkill;
    subSkill.first = {rising(96, 1)};
    std::vector<uint8_t> bytes = subSkillFileBytes(subSkill);
    bytes.resize(bytes.size() - 8); // cut into the second list's count
    CMemFile file;
    file.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
    SubSkill cut(0);
    EXPECT_EQ(cut.LoadFrom(file, "cut.ssl"), 1);
    // The row of the first list lies whole before the cut, yet a failed load must not leave it
    // behind.
    EXPECT_EQ(cut.m_First.steps.Count(), 0);
    std::vector<uint8_t> huge = subSkillFileBytes(subSkill);
    // Puts the largest signed value in the place of a count. Multiplied by the size of a row it
    // would overflow 32 bits, so the check must not rest on such a product.
    writeLeI32(huge.data() + 24, 0x7FFFFFFF);
    CMemFile hugeFile;
    hugeFile.Attach(huge.data(), static_cast<int>(huge.size()), false);
    SubSkill counted(0);
    EXPECT_EQ(counted.LoadFrom(hugeFile, "huge.ssl"), 1);
    std::vector<uint8_t> shortSkill = skillFileBytes(SkillFile{});
    shortSkill.resize(131);
    CMemFile skillFile;
    skillFile.Attach(shortSkill.data(), 131, false);
    Skill skill(0);
    EXPECT_EQ(skill.LoadFrom(skillFile, "short.skl"), 1);
}

TEST_F(SkillTest, SkillsResolveTheirSubSkillsAndIgnoreTheObjectSlots) {
    SubSkillFile first;
    first.index = 0;
    SubSkillFile second;
    second.index = 1;
    SkillFile skill;
    skill.id = 0;
    skill.ownerValue = 77;
    skill.name = "Light Weapon";
    skill.category = 2;
    // Only sub-skills 0 and 1 are loaded. Slot 0 takes the second and slot 7 the first, while -1
    // and the index 2, one past the end, both give null.
    skill.subSkills[0] = 1;
    skill.subSkills[1] = -1;
    skill.subSkills[2] = 2;
    skill.subSkills[7] = 0;
    skill.stepIconValue = 31;
    Load({first, second}, {skill});
    const Skill& loaded = *g_apSkills[0];
    EXPECT_EQ(loaded.m_iOwnerValue, 77);
    EXPECT_STREQ(loaded.m_szName, "Light Weapon");
    EXPECT_EQ(loaded.m_cCategory, 2);
    EXPECT_EQ(loaded.m_apSubSkills[0], g_apSubSkills[1]);
    EXPECT_EQ(loaded.m_apSubSkills[1], nullptr);
    EXPECT_EQ(loaded.m_apSubSkills[2], nullptr);
    EXPECT_EQ(loaded.m_apSubSkills[7], g_apSubSkills[0]);
    EXPECT_EQ(loaded.m_iStepIconValue, 31);
    // Bytes in the 16 object slots change nothing and are never freed as objects.
    std::vector<uint8_t> bytes = skillFileBytes(skill);
    // Bytes 60 to 123 are the 16 slots of four bytes each. They get varying values that would be
    // wild pointers if they were ever used as such.
    for (int i = 60; i < 124; ++i) {
        bytes[i] = static_cast<uint8_t>(0xA5 + i);
    }
    CMemFile file;
    file.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
    Skill garbage(0);
    EXPECT_EQ(garbage.LoadFrom(file, "garbage.skl"), 0);
    EXPECT_EQ(garbage.m_iStepIconValue, 31);
    EXPECT_EQ(garbage.m_apSubSkills[0], g_apSubSkills[1]);
}

TEST_F(SkillTest, LevelStepsFollowTheThresholdsOfTheRace) {
    LoadGrantingSkill();
    const struct {
        const char* name;
        int32_t type;
        bool local;
        float level;
        int walk; // instances of 96 (race 2 threshold 3)
        int side; // instances of 112 (race 2 threshold 4)
    } cases[] = {
        {"local race 2 at level 3", 2, true, 3.0f, 1, 0}, {"local race 2 at level 4", 2, true, 4.0f, 1, 1},
        {"race 2 not local", 2, false, 3.0f, 1, 1},       {"local race 0 at level 1", 0, true, 1.0f, 1, 0},
        {"type 20 at level 0", 20, true, 0.0f, 1, 1},     {"type -1 at level 0", -1, true, 0.0f, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model& model = Character(c.type, c.local, c.level);
        skill->GrantLevelSteps(0);
        EXPECT_EQ(Instances(model, 96), c.walk);
        EXPECT_EQ(Instances(model, 112), c.side);
        // The argument 0 grants without noting the steps as new.
        EXPECT_TRUE(model.m_NewSteps.empty());
    }
}

TEST_F(SkillTest, GrantingTwiceGivesTwoInstancesAndRevokingRemovesOne) {
    LoadGrantingSkill();
    // Not local, so level 1 is enough for both steps.
    Model& model = Character(2, false, 1.0f);
    // The argument 1 notes both steps as new and the 0 of the next call does not, hence two
    // entries for four instances.
    skill->GrantLevelSteps(1);
    skill->GrantLevelSteps(0);
    EXPECT_EQ(Instances(model, 96), 2);
    ASSERT_EQ(model.m_NewSteps.size(), 2u);
    ActionInstance* instance = model.m_Steps.Find(96);
    EXPECT_EQ(instance->m_pSkill, skill);
    EXPECT_EQ(instance->m_pModel, &model);
    // One call takes away one instance of each step, so grants and revokes have to come in equal
    // numbers.
    skill->RevokeLevelSteps();
    EXPECT_EQ(Instances(model, 96), 1);
    EXPECT_EQ(Instances(model, 112), 1);
    skill->RevokeLevelSteps();
    // The third call finds no instance left and must do no harm. The notes of new steps are gone
    // along with the instances.
    skill->RevokeLevelSteps();
    EXPECT_EQ(Instances(model, 96), 0);
    EXPECT_TRUE(model.m_NewSteps.empty());
    EXPECT_NE(model.m_Steps.Sentinel(), nullptr);
}

TEST_F(SkillTest, SecondListGrants) {
    LoadGrantingSkill();
    const struct {
        const char* name;
        int32_t type;
        float level;
        // The lambdas capture nothing and so convert to plain function pointers; each gets the
        // skill of the model made for its case.
        void (*grant)(ModelSkill&);
        int first;  // instances of 128 (race 2 threshold 3)
        int second; // instances of 144 (race 2 threshold 4)
        size_t noted;
    } cases[] = {
        {"row kind 0", 2, 3.0f, [](ModelSkill& s) { s.GrantRow(0, 0); }, 1, 0, 0},
        {"row kind 1", 2, 3.0f, [](ModelSkill& s) { s.GrantRow(0, 1); }, 1, 0, 1},
        {"row kind 2", 2, 0.0f, [](ModelSkill& s) { s.GrantRow(0, 2); }, 1, 1, 0},
        {"row kind 0, creature", 20, 0.0f, [](ModelSkill& s) { s.GrantRow(0, 0); }, 1, 1, 0},
        {"empty row", 2, 9.0f, [](ModelSkill& s) { s.GrantRow(1, 2); }, 0, 0, 0},
        {"row outside", 2, 9.0f, [](ModelSkill& s) { s.GrantRow(9, 2); }, 0, 0, 0},
        {"bonus steps", 2, 0.0f, [](ModelSkill& s) { s.GrantBonusSteps(); }, 1, 1, 0},
        {"for the thing", 2, 3.0f, [](ModelSkill& s) { s.GrantForThing(0, 1); }, 1, 0, 0},
        {"for another thing", 2, 9.0f, [](ModelSkill& s) { s.GrantForThing(0, 2); }, 0, 0, 0},
        {"for the thing, creature", 20, 0.0f, [](ModelSkill& s) { s.GrantForThing(0, 1); }, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model& model = Character(c.type, true, c.level);
        c.grant(*skill);
        EXPECT_EQ(Instances(model, 128), c.first);
        EXPECT_EQ(Instances(model, 144), c.second);
        EXPECT_EQ(model.m_NewSteps.size(), c.noted);
        // Takes back the steps of the second list whichever of the calls granted them.
        skill->RevokeBonusSteps();
        EXPECT_EQ(Instances(model, 128), 0);
        EXPECT_EQ(Instances(model, 144), 0);
    }
    // Values that the sub-skill does not have, so the call is seen to set both.
    uint8_t category = 9;
    uint8_t kind = 9;
    EXPECT_TRUE(skill->GovernedKind(0, category, kind));
    EXPECT_EQ(category, 0);
    EXPECT_EQ(kind, 1);
    // Slot 1 holds no sub-skill and 8 is no slot; both are answered with false.
    EXPECT_FALSE(skill->GovernedKind(1, category, kind));
    EXPECT_FALSE(skill->GovernedKind(8, category, kind));
}

TEST_F(SkillTest, PointsRule) {
    LoadGrantingSkill();
    Model& model = Character(0, true, 1.0f);
    const struct {
        int32_t points;
        float level;
        int32_t left;
    } cases[] = {{1000, 2.0f, 1331}, {999, 1.0f, 1}, {0, 1.0f, 1000}, {2331, 3.0f, 1728}, {2330, 2.0f, 1}};
    for (const auto& c : cases) {
        skill->m_iPoints = c.points;
        skill->LevelFromPoints();
        EXPECT_EQ(skill->m_fLevel, c.level) << c.points;
        EXPECT_EQ(skill->m_iPointsLeft, c.left) << c.points;
    }
    skill->m_fLevel = 1.0f;
    skill->m_iPoints = 0;
    skill->m_iPointsLeft = 1000;
    model.m_iExperienceTotal = 50;
    // Returns the model's new experience total. One call rises by one level at most: 1000 - 5000
    // leaves -4000, and level 2 adds its 1331. The surplus stays as a negative rest.
    EXPECT_EQ(skill->AddPoints(5000), 5050);
    EXPECT_EQ(skill->m_fLevel, 2.0f);
    EXPECT_EQ(skill->m_iPointsLeft, -4000 + 1331);
    EXPECT_EQ(skill->m_iPoints, 5000);
    // Adding nothing still uses up the rest: -2669 is not above zero, so the next level comes and
    // adds 1728.
    skill->AddPoints(0);
    EXPECT_EQ(skill->m_fLevel, 3.0f);
    EXPECT_EQ(skill->m_iPointsLeft, -2669 + 1728);
}

TEST_F(SkillTest, TheServersSkillLevel) {
    LoadDemo();
    Model& model = *world->Local();
    // The five weapon skills are given by hand, each with the steps of its first list, before the
    // server's levels arrive.
    for (int32_t id = 3; id <= 7; ++id) {
        auto* held = new ModelSkill(g_apSkills[id], &model);
        model.m_Skills.Append(held);
        held->GrantLevelSteps(0);
    }
    const char* texts[] = {
        "You feel more competent in fighting. Your Hand To Hand combat skills grow.\n",
        "You realize that fighting has become much easier. Your Light Weapon skills improve.\n",
        "Your blows are more sure and strong. Your have improved your Heavy Weapon skills.\n",
        "You have become more deadly in combat. Your Dual Weapon combat skills get better.\n",
        "Your eye-hand coordination improves so do your Ranged Weapon skills.\n",
    };
    for (int32_t id = 3; id <= 7; ++id) {
        // Cleared so that exactly one line is expected for each skill.
        services.chat.clear();
        model.ApplySkillLevel(id, 2);
        ASSERT_EQ(services.chat.size(), 1u);
        EXPECT_EQ(services.chat[0].text, texts[id - 3]);
        EXPECT_EQ(services.chat[0].style, 2);
        EXPECT_EQ(services.chat[0].value, 0);
        EXPECT_EQ(model.FindSkill(id)->m_fLevel, 2.0f);
    }
    // A sword in the right hand: the Light Weapon rows come back with the new level.
    ThingPreset sword(demo::kPresetSword);
    sword.m_iCategory = 0;
    sword.m_iKind = demo::kWeaponKindBlade;
    Thing held(sword, 5);
    // The slot holds the thing's address as a number, and the thing is a local of this test.
    model.m_Slots.m_aSlots[CSlots::kFirstHand] = reinterpret_cast<uintptr_t>(&held);
    model.ApplySkillLevel(demo::kSkillLightWeapon, 2);
    // Level 2 is enough for step 73 << 4 (1168) but not for 74 << 4 (1184), which comes with level
    // 4 below.
    EXPECT_EQ(Instances(model, 73 << 4), 1);
    EXPECT_EQ(Instances(model, 74 << 4), 0);
    EXPECT_EQ(Instances(model, 71 << 4), 1);
    model.ApplySkillLevel(demo::kSkillLightWeapon, 4);
    // Still a single instance: applying a level takes back the weapon's steps before granting them
    // anew, so repeated levels do not pile them up.
    EXPECT_EQ(Instances(model, 73 << 4), 1);
    EXPECT_EQ(Instances(model, 74 << 4), 1);
    // The thing ends with this function while the world lives on in the fixture, so the slot must
    // not keep its address.
    model.m_Slots.m_aSlots[CSlots::kFirstHand] = 0;
    services.chat.clear();
    const int before = model.m_Steps.Count();
    // Skill 1 is not among the five given above. Its level brings no text and leaves the number of
    // steps as it was.
    model.ApplySkillLevel(1, 50);
    EXPECT_TRUE(services.chat.empty());
    EXPECT_EQ(model.m_Steps.Count(), before);
}

TEST_F(SkillTest, EveryModelGetsTheFirstSkillWithItsLevelSteps) {
    LoadDemo();
    // No skill is appended here, so the one found below and its steps come from the making of the
    // model itself.
    ProbeCreature wolf(world.get(), demo::kCreatureWolf, 300, D3DXVECTOR3(0, 0, 0));
    ASSERT_EQ(wolf.m_Skills.Count(), 1);
    EXPECT_EQ(wolf.m_Skills.Head()->value->m_iSkillId, demo::kSkillBasic);
    EXPECT_EQ(Instances(wolf, demo::kStepDie), 1);
    EXPECT_EQ(Instances(wolf, demo::kStepIntroduce), 1);
    EXPECT_EQ(Instances(wolf, demo::kStepShoutHeard), 1);
}

} // namespace
