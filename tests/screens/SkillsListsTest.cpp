// The attack skills bar and the skills lists: "ui\dings.ui" and "ui\skillslists.ui" read by the real
// loading; the bar's category buttons opening and closing the lists; the skills of a category and the
// owned steps of a skill in their order; the cool-down display on the replaceable clock; a step armed on
// the cursor and fired at a wolf by a click, or at the target view's creature by a right press; the
// chosen skill and the marked step across the periodic refresh.

#include "tests/screens/SkillsFixture.h"

#include "engine/InputStep.h"
#include "engine/SelectionColorFade.h"
#include "engine/TextureManager.h"
#include "logic/ActionInstance.h"
#include "logic/ActionStep.h"
#include "logic/ModelSkill.h"
#include "logic/Skill.h"
#include "screens/ChooseCharacterModule.h"
#include "screens/CustomizeModule.h"
#include "screens/MessageBox.h"
#include "screens/OptionsModule.h"
#include "screens/SkillListFill.h"
#include "screens/TargetStatsView.h"
#include "sound/BackgroundMusic.h"
#include "tools/gamedata/DemoRaces.h"
#include "ui/Button.h"
#include "ui/Cursor.h"
#include "ui/UIHooks.h"

#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The demo character's Light Weapon steps: the first list's hew (threshold 1) and lunge (2), and the
// second list's fast strike (2), which its sword grants; highest key first.
const std::vector<std::string> kLightWeaponSteps = {"Fast strike", "Lunge", "Hew"};
constexpr int32_t kHew = 70 * 16;
constexpr int32_t kLunge = 71 * 16;
constexpr int32_t kFastStrike = 73 * 16;

CCursor* cursor() {
    return dynamic_cast<CCursor*>(g_pMousePointerWnd);
}

// The icon of the step in the list now (the periodic refresh makes the icons anew), or null.
CItemIcon* stepIcon(const CListView* list, int32_t step) {
    for (CItemIcon* icon : listIcons(list)) {
        if (icon->GetData() == step) {
            return icon;
        }
    }
    return nullptr;
}

TEST_F(SkillsTest, EverySlotOfBothLayoutsHoldsAWindowOfItsType) {
    expectLayoutTypes("ui\\dings.ui", {kWndPlain, kWndButton, kWndButton, kWndButton});
    expectLayoutTypes("ui\\skillslists.ui", {kWndSlide, kWndListView, kWndSlide, kWndListView});
}

TEST_F(SkillsTest, TheGameRowsLoadBothModulesHiddenAndAttached) {
    CDingsModule* dings = bar();
    CSkillsListsModule* skills = lists();
    ASSERT_NE(dings, nullptr);
    ASSERT_NE(skills, nullptr);
    EXPECT_EQ(dings->GetModuleId(), 3);
    EXPECT_EQ(skills->GetModuleId(), 5);
    EXPECT_EQ(dings->GetSkillsListsModule(), skills);
    EXPECT_FALSE(dings->IsVisible());
    EXPECT_FALSE(skills->IsVisible());
    ASSERT_NE(dings->GetRootWindow(), nullptr);
    EXPECT_FALSE(dings->GetRootWindow()->IsVisible());
    EXPECT_EQ(skills->GetRootWindow(), skills->GetRoot());
    const char* buttons[] = {"SkillList1", "SkillList2", "SkillList3"};
    for (int i = 0; i < CDingsModule::kCategories; ++i) {
        ASSERT_NE(dings->GetListButton(i), nullptr);
        EXPECT_STREQ(dings->GetListButton(i)->GetName(), buttons[i]);
    }
    EXPECT_EQ(dings->GetListButton(3), nullptr);
    EXPECT_STREQ(dings->GetListButton(0)->GetTooltip(), "Attack Skills");
    EXPECT_STREQ(dings->GetListButton(1)->GetTooltip(), "");
    for (int i = 0; i < 2; ++i) {
        CListView* list = skills->GetList(i);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetHighlightColor(), 0xFF7CA070u);
        ASSERT_NE(list->GetSelectionWnd(), nullptr);
        EXPECT_STREQ(list->GetSelectionWnd()->GetName(), "InventorySelectionWindow");
        EXPECT_STREQ(list->GetSelectionWnd()->GetStateTextureName(0), "selicon.tga");
        ASSERT_NE(list->GetNextButton(), nullptr);
        EXPECT_STREQ(list->GetNextButton()->GetTooltip(), "Next");
        EXPECT_STREQ(list->GetPrevButton()->GetTooltip(), "Previous");
    }
    EXPECT_EQ(skills->GetList(2), nullptr);
    EXPECT_EQ(skills->GetSelectedSkill(), -1);
    const std::string log = debugLog();
    EXPECT_EQ(log.find("module: layout entry"), std::string::npos) << log;
    EXPECT_EQ(log.find("(ui\\dings.ui) is not built yet"), std::string::npos);
    EXPECT_EQ(log.find("(ui\\skillslists.ui) is not built yet"), std::string::npos);
}

TEST_F(SkillsTest, ANameShowsWithoutItsAtSignAndWithACapital) {
    const struct {
        const char* name;
        const char* shown;
    } rows[] = {{"@fast strike", "Fast strike"},
                {"hew", "Hew"},
                {"Light Weapon", "Light Weapon"},
                {"@", ""},
                {"", ""},
                {nullptr, ""}};
    for (const auto& row : rows) {
        EXPECT_EQ(skillListText(row.name), row.shown) << (row.name ? row.name : "null");
    }
}

// Owned steps sort by threshold x 10000 + icon, largest first, in 64 bits: a threshold above 214,748
// would overflow 32 bits and sort last.
TEST_F(SkillsTest, OwnedStepsAreListedHighestThresholdFirstThenLargerIcon) {
    const struct {
        int32_t stepId;
        int32_t icon;
        int32_t threshold;
        bool owned;
    } rows[] = {
        {3001, 40, 5, true},   {3002, 41, 10, true},     {3003, 45, 5, true},
        {3004, 46, 50, false}, {3005, 42, 300000, true},
    };
    std::vector<std::unique_ptr<ActionStep>> steps;
    SubSkill subSkill(99);
    Skill skill(99);
    skill.m_apSubSkills[0] = &subSkill;
    for (const auto& row : rows) {
        auto step = std::make_unique<ActionStep>();
        step->m_iStepId = row.stepId;
        step->m_iIconIndex = row.icon;
        SubSkill::StepList& list = row.stepId % 2 ? subSkill.m_First : subSkill.m_Second;
        list.steps.PushFront(step.get());
        list.thresholds[g_pPlayer->m_iType].PushFront(row.threshold);
        if (row.owned) {
            ASSERT_GE(g_pPlayer->m_Steps.Insert(new ActionInstance(g_pPlayer, step.get())), 0);
        }
        steps.push_back(std::move(step));
    }
    std::vector<int32_t> order;
    std::vector<int64_t> keys;
    for (const StepSortEntry& entry : ownedSkillSteps(*g_pPlayer, skill)) {
        order.push_back(entry.step->m_iStepId);
        keys.push_back(entry.key);
    }
    EXPECT_EQ(order, (std::vector<int32_t>{3005, 3002, 3003, 3001}));
    EXPECT_EQ(keys, (std::vector<int64_t>{3000000042LL, 100041, 50045, 50040}));
    for (const auto& row : rows) {
        if (row.owned && g_pPlayer->m_Steps.Find(row.stepId)->m_iStepId == row.stepId) {
            delete g_pPlayer->m_Steps.Find(row.stepId);
            g_pPlayer->m_Steps.EraseFound();
        }
    }
}

// The same button twice closes the lists and empties the steps; another category keeps them open with
// its own skills (the demo character's Survival) and no steps.
TEST_F(SkillsTest, TheCategoryButtonsOpenSwitchAndCloseTheLists) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    CDingsModule* dings = bar();
    CSkillsListsModule* skills = lists();
    ASSERT_TRUE(dings->GetRootWindow()->IsVisible());
    EXPECT_TRUE(skills->GetRoot()->IsVisible());
    EXPECT_FALSE(skills->GetRoot()->IsInFirstPosition()) << "the lists rest beyond the edge";

    click("SkillList1");
    settleSlides();
    EXPECT_EQ(dings->GetOpenCategory(), 1);
    EXPECT_TRUE(skills->IsVisible());
    EXPECT_TRUE(skills->GetRoot()->IsInFirstPosition());
    EXPECT_EQ(descriptions(skills->GetSkillList()), (std::vector<std::string>{"Light Weapon"}));
    const CItemIcon* light = listIcons(skills->GetSkillList()).front();
    EXPECT_EQ(light->GetItemIndex(), demo::kSkillLightWeapon);
    EXPECT_EQ(light->GetData(), demo::kSkillLightWeapon) << "the owner value";
    EXPECT_EQ(light->GetTag(), 0) << "the category byte";
    click(listIcons(skills->GetSkillList()).front());
    settleSlides();
    EXPECT_EQ(skills->GetSelectedSkill(), demo::kSkillLightWeapon);
    EXPECT_EQ(descriptions(skills->GetStepList()), kLightWeaponSteps);
    EXPECT_FALSE(skills->GetInner()->IsInFirstPosition()) << "the steps slid out";

    click("SkillList2");
    settleSlides();
    EXPECT_EQ(dings->GetOpenCategory(), 2);
    EXPECT_TRUE(skills->GetRoot()->IsInFirstPosition());
    EXPECT_EQ(descriptions(skills->GetSkillList()), (std::vector<std::string>{"Survival"}));
    EXPECT_EQ(listIcons(skills->GetSkillList()).front()->GetTag(), 1);
    EXPECT_TRUE(listIcons(skills->GetStepList()).empty());
    EXPECT_EQ(skills->GetSelectedSkill(), -1);
    EXPECT_EQ(skills->GetRememberedEntry(0), -1);
    EXPECT_TRUE(skills->GetInner()->IsInFirstPosition()) << "the steps slid back in";

    click("SkillList2");
    settleSlides();
    EXPECT_EQ(dings->GetOpenCategory(), 0);
    EXPECT_FALSE(skills->IsVisible());
    EXPECT_TRUE(listIcons(skills->GetStepList()).empty());
    EXPECT_FALSE(skills->GetRoot()->IsInFirstPosition()) << "the lists slid out";
}

// The Light Weapon steps the demo character owns, highest threshold and icon first, with their ids and
// the skill's category.
TEST_F(SkillsTest, AChosenSkillListsItsOwnedStepsWithTheirIds) {
    ASSERT_NO_FATAL_FAILURE(chooseLightWeapon());
    const std::vector<CItemIcon*> steps = listIcons(lists()->GetStepList());
    ASSERT_EQ(descriptions(lists()->GetStepList()), kLightWeaponSteps);
    const int32_t ids[] = {kFastStrike, kLunge, kHew};
    const int32_t iconRecords[] = {demo::kIconFirstBladeStep + 3, demo::kIconFirstBladeStep + 1,
                                   demo::kIconFirstBladeStep};
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i]->GetData(), ids[i]) << kLightWeaponSteps[i];
        EXPECT_EQ(steps[i]->GetItemIndex(), iconRecords[i]);
        EXPECT_EQ(steps[i]->GetTag(), 0);
    }
    // An id no skill of the player has lists nothing.
    bar()->Refresh(demo::kSkillRangedWeapon + 40);
    EXPECT_TRUE(listIcons(lists()->GetStepList()).empty());
}

// The cool-down of the step icons on the clock: dim while the fatigue does not pay the step (also in its
// cool-down), the progress alpha through the cool-down, ready after it; across the clock's wrap the end
// is compared without sign.
TEST_F(SkillsTest, TheStepIconsShowTheirCoolDown) {
    CSkillsListsModule* skills = lists();
    bar()->Refresh(demo::kSkillLightWeapon);
    CItemIcon* hew = nullptr;
    for (CItemIcon* icon : listIcons(skills->GetStepList())) {
        hew = icon->GetData() == kHew ? icon : hew;
    }
    ASSERT_NE(hew, nullptr) << "the constructed player has the hew";
    ActionInstance* instance = g_pPlayer->m_Steps.Find(kHew);
    ASSERT_EQ(instance->m_iStepId, kHew);
    ASSERT_EQ(instance->m_pStep->m_fCooldown, 1.0f);
    ASSERT_EQ(instance->m_pStep->m_fPhysicalCost, 2.0f);
    const double now = 100.0;
    g_pPlayerLogic->m_dGameTime = now;
    const auto towards = [&](uint64_t clock) {
        const uint64_t at = m_clock.microseconds() / 1000;
        ASSERT_LE(at, clock);
        m_clock.advance(clock - at);
    };
    const struct {
        const char* what;
        uint64_t clock;
        float fatigue;
        double sinceUse;
        D3DCOLOR look;
    } rows[] = {
        {"cannot pay, cooling down", 1000000, 1.5f, 0.5, 0x33000000},
        {"cannot pay, ready", 1000000, 1.9f, 5.0, 0x33000000},
        {"just used", 1000000, 50.0f, 0.0, 0x00000000},
        {"half through", 1000000, 50.0f, 0.5, 0x7F000000},
        {"over", 1000000, 2.0f, 1.5, 0xFF000000},
        {"the end beyond the wrap", 0x100000000ULL - 200, 50.0f, 0.5, 0xFF000000},
        {"the start before the wrap", 0x100000000ULL + 200, 50.0f, 0.5, 0x7F000000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        towards(row.clock);
        g_pPlayer->m_PhysicalFatigue.fCurrent = row.fatigue;
        instance->m_dLastUse = now - row.sinceUse;
        hew->SetAlpha(0.6f);
        skills->Update();
        EXPECT_EQ(hew->GetFadeColor(), row.look);
    }
    // A step no longer owned keeps its look.
    hew->SetData(kHew + 1);
    hew->SetAlpha(0.6f);
    skills->Update();
    EXPECT_EQ(hew->GetFadeColor(), 0x99000000u);
}

// The game data's cool-down and the last use may be any number: a use longer ago than the cool-down is
// ready, one of no number too, and a cool-down beyond every clock runs from the last use.
TEST_F(SkillsTest, ACoolDownOrALastUseOfAnyNumberGivesALook) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    CSkillsListsModule* skills = lists();
    bar()->Refresh(demo::kSkillLightWeapon);
    CItemIcon* hew = nullptr;
    for (CItemIcon* icon : listIcons(skills->GetStepList())) {
        hew = icon->GetData() == kHew ? icon : hew;
    }
    ASSERT_NE(hew, nullptr);
    ActionInstance* instance = g_pPlayer->m_Steps.Find(kHew);
    ASSERT_EQ(instance->m_iStepId, kHew);
    ActionStep* step = instance->m_pStep;
    const float coolDown = step->m_fCooldown;
    g_pPlayerLogic->m_dGameTime = 100.0;
    g_pPlayer->m_PhysicalFatigue.fCurrent = 50.0f;
    const struct {
        const char* what;
        float coolDown;
        double lastUse;
        D3DCOLOR look;
    } rows[] = {
        {"used ages ago", 1.0f, -1e300, 0xFF000000},
        {"used at an infinite past", 1.0f, -kInf, 0xFF000000},
        {"a last use of no number", 1.0f, kNaN, 0xFF000000},
        {"a cool-down of no number", std::numeric_limits<float>::quiet_NaN(), 99.5, 0xFF000000},
        {"a cool-down past every clock", 1e30f, 99.5, 0x00000000},
        {"an infinite cool-down", std::numeric_limits<float>::infinity(), 99.5, 0x00000000},
        {"a cool-down of minus infinity", -std::numeric_limits<float>::infinity(), 99.5, 0xFF000000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        step->m_fCooldown = row.coolDown;
        instance->m_dLastUse = row.lastUse;
        hew->SetAlpha(0.6f);
        skills->Update();
        EXPECT_EQ(hew->GetFadeColor(), row.look);
    }
    step->m_fCooldown = coolDown;
}

// A right press on a step icon with the wolf in the target view attacks it at once: the attack fade,
// the fade's start, battle music for a combat step, and the step at the wolf on the server; without a
// target nothing happens.
TEST_F(SkillsTest, ARightPressOnAStepAttacksTheTargetViewsCreature) {
    BackgroundMusic music;
    g_pBgMusic = &music;
    ASSERT_NO_FATAL_FAILURE(chooseLightWeapon());
    ASSERT_NO_FATAL_FAILURE(goToTheRoad());
    CItemIcon* hew = stepIcon(lists()->GetStepList(), kHew);
    ASSERT_NE(hew, nullptr);
    CTargetStatsView* view = computer()->GetTargetView();
    Model* wolf = creature(kWolf);
    ASSERT_NE(wolf, nullptr);
    for (int32_t none : {-1, 0}) {
        SCOPED_TRACE(none);
        view->ClearTarget();
        if (none == 0) {
            // A creature of id 0 in the view.
            wolf->m_iId = 0;
            computer()->ShowTargetView(wolf);
            wolf->m_iId = kWolf;
            ASSERT_EQ(view->GetTarget(), 0);
        }
        ui->m_bAttackFade = false;
        g_iPendingAction = 0;
        lists()->OnItemHit(hew);
        EXPECT_EQ(g_iPendingAction, 0);
        EXPECT_FALSE(ui->m_bAttackFade);
    }
    EXPECT_EQ(music.m_iRequestedType, 0);
    const auto attempt = [&] {
        computer()->ShowTargetView(wolf);
        ASSERT_EQ(view->GetTarget(), kWolf);
        rightClick(stepIcon(lists()->GetStepList(), kHew));
        EXPECT_EQ(g_iPendingAction, kHew);
        EXPECT_EQ(g_aPendingActionParams[0], kWolf);
        EXPECT_TRUE(ui->m_bAttackFade);
        EXPECT_EQ(g_SelectionColorFade.start, timeGetTime());
        EXPECT_EQ(music.m_iRequestedType, MUSIC_TYPE_BATTLE);
    };
    EXPECT_TRUE(attackUntilSent(kHew, attempt));
    g_pBgMusic = nullptr;
}

// Key 1 opens the lists; a click on the skill and one on a step arm the cursor; a click on the wolf in
// the world fires the step at it.
TEST_F(SkillsTest, AStepArmedOnTheCursorGoesOutWithAClickOnAWolf) {
    ASSERT_NO_FATAL_FAILURE(enterWorldWithCreatures());
    tap(SDL_SCANCODE_1);
    settleSlides();
    EXPECT_EQ(bar()->GetOpenCategory(), 1);
    ASSERT_EQ(listIcons(lists()->GetSkillList()).size(), 1u);
    click(listIcons(lists()->GetSkillList()).front());
    settleSlides();
    ASSERT_EQ(descriptions(lists()->GetStepList()), kLightWeaponSteps);
    EXPECT_FALSE(cursor()->IsActionSet());
    click(listIcons(lists()->GetStepList()).back());
    frame();
    EXPECT_TRUE(cursor()->IsActionSet());
    EXPECT_EQ(cursor()->GetAction(), kHew);
    EXPECT_EQ(cursor()->GetCategory(), 0);
    ASSERT_NO_FATAL_FAILURE(goToTheRoad());
    // The wolf stands under the pointer wherever no window is.
    static Model* s_pWolf = nullptr;
    s_pWolf = creature(kWolf);
    ASSERT_NE(s_pWolf, nullptr);
    UIHooks hooks = uiHooks();
    hooks.pickCreature = [](int, int, Model** creature, ItemHolder** pile) {
        *creature = s_pWolf;
        *pile = nullptr;
        return true;
    };
    setUIHooks(hooks);
    EXPECT_TRUE(attackUntilSent(kHew, [&] { click(300, 200); }));
    EXPECT_TRUE(cursor()->IsActionSet()) << "the cursor stays armed";
}

// The real modules across the 3000 ms refresh: the chosen skill stays chosen with its steps, the marked
// step stays marked; the inventory's refresh keeps the skill too.
TEST_F(SkillsTest, TheChosenSkillAndTheMarkedStepSurviveTheRefresh) {
    ASSERT_NO_FATAL_FAILURE(chooseLightWeapon());
    CSkillsListsModule* skills = lists();
    click(listIcons(skills->GetStepList())[1]);
    frame();
    ASSERT_NE(skills->GetStepList()->GetMarkedIcon(), nullptr);
    ASSERT_EQ(skills->GetStepList()->GetMarkedIcon()->GetData(), kLunge);
    frameFor(3500, 100);
    const CItemIcon* skill = skills->GetSkillList()->GetMarkedIcon();
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill->GetItemIndex(), demo::kSkillLightWeapon);
    EXPECT_EQ(skills->GetRememberedEntry(0), demo::kSkillLightWeapon);
    EXPECT_EQ(descriptions(skills->GetStepList()), kLightWeaponSteps);
    const CItemIcon* marked = skills->GetStepList()->GetMarkedIcon();
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->GetData(), kLunge);
    EXPECT_TRUE(marked->IsMarked());
    bar()->UpdateKeepingSkill();
    ASSERT_NE(skills->GetSkillList()->GetMarkedIcon(), nullptr);
    EXPECT_EQ(skills->GetSkillList()->GetMarkedIcon()->GetItemIndex(), demo::kSkillLightWeapon);
    EXPECT_EQ(descriptions(skills->GetStepList()), kLightWeaponSteps);
}

// The places a shown list keeps: the steps shown keep their order (one gone leaves the others in
// theirs), the others follow in their sorted order; with nothing shown the sorted order stays.
TEST_F(SkillsTest, TheStepsShownKeepTheirPlacesAndNewOnesFollow) {
    ActionStep steps[4];
    std::vector<StepSortEntry> sorted;
    for (int i = 0; i < 4; ++i) {
        steps[i].m_iStepId = 100 + i;
        sorted.push_back(StepSortEntry{&steps[i], 0, 4 - i});
    }
    const struct {
        const char* what;
        std::vector<int32_t> shown;
        std::vector<int32_t> listed;
    } rows[] = {
        {"nothing shown", {}, {100, 101, 102, 103}},
        {"two shown, two new", {102, 100}, {102, 100, 101, 103}},
        {"a shown step gone", {103, 999, 101, 100}, {103, 101, 100, 102}},
    };
    for (const auto& row : rows) {
        std::vector<int32_t> listed;
        for (const StepSortEntry& entry : keepShownPlaces(sorted, row.shown)) {
            listed.push_back(entry.step->m_iStepId);
        }
        EXPECT_EQ(listed, row.listed) << row.what;
    }
}

// A step learned while the steps show (the skill raised to Riposte's level) joins after them: the
// refreshes keep the places of the steps drawn, so a click where Hew was drawn arms Hew. Choosing the
// skill again lists the steps highest first, Riposte at the top.
TEST_F(SkillsTest, AStepLearnedWhileTheStepsShowLeavesTheClickedStepInItsPlace) {
    ASSERT_NO_FATAL_FAILURE(chooseLightWeapon());
    CListView* steps = lists()->GetStepList();
    ASSERT_NE(stepIcon(steps, kHew), nullptr);
    const FRect hewDrawn = screenRect(stepIcon(steps, kHew));
    g_pPlayer->ApplySkillLevel(demo::kSkillLightWeapon, 3);
    // The periodic refresh and the inventory's fill the list anew.
    frameFor(3500, 100);
    bar()->UpdateKeepingSkill();
    frame();
    EXPECT_EQ(descriptions(steps), (std::vector<std::string>{"Fast strike", "Lunge", "Hew", "Riposte"}));
    click(static_cast<int>((hewDrawn.left + hewDrawn.right) / 2),
          static_cast<int>((hewDrawn.top + hewDrawn.bottom) / 2));
    frame();
    EXPECT_TRUE(cursor()->IsActionSet());
    EXPECT_EQ(cursor()->GetAction(), kHew);
    click(listIcons(lists()->GetSkillList()).front());
    settleSlides();
    EXPECT_EQ(descriptions(steps), (std::vector<std::string>{"Riposte", "Fast strike", "Lunge", "Hew"}));
}

// The game screens off and on again, by F5 twice or by Escape and Resume, show the lists as they were:
// the same category open with its skills, and the chosen skill marked with its steps plate out (a click
// on Hew arms Hew), or no skill and no steps.
TEST_F(SkillsTest, TheGameScreensOffAndOnShowTheListsAsTheyWere) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    CChooseCharacterModule* choice =
        module<COptionsModule>(UIModuleKind::Options)->GetCustomize()->GetChoice();
    const auto f5Twice = [this] {
        tap(SDL_SCANCODE_F5);
        frame();
        ASSERT_FALSE(ui->m_bGameUiOn);
        ASSERT_FALSE(lists()->GetRoot()->IsVisible());
        tap(SDL_SCANCODE_F5);
        frame();
        ASSERT_TRUE(ui->m_bGameUiOn);
    };
    const auto escapeAndResume = [this, choice] {
        ASSERT_NO_FATAL_FAILURE(escapeToTheMenu());
        ASSERT_TRUE(choice->IsResumeMode());
        ASSERT_FALSE(lists()->GetRoot()->IsVisible());
        click(choice->GetActionButton(CChooseCharacterModule::kPlay));
        ASSERT_TRUE(frameUntil(
            [this] { return ui->m_iState == kStateGame && ui->m_iSubState == kSubStateRunning; }, 100, 100));
    };
    const struct {
        const char* what;
        std::function<void()> offAndOn;
        int category;
        bool skillChosen;
    } rows[] = {
        {"F5 twice, category 2", f5Twice, 2, false},
        {"Escape and Resume, category 2", escapeAndResume, 2, false},
        {"F5 twice, category 1", f5Twice, 1, false},
        {"Escape and Resume, category 1", escapeAndResume, 1, false},
        {"F5 twice, Light Weapon chosen", f5Twice, 1, true},
        {"Escape and Resume, Light Weapon chosen", escapeAndResume, 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(server().sendPing());
        tap(categoryKey(row.category));
        settleSlides();
        if (row.skillChosen) {
            click(listIcons(lists()->GetSkillList()).front());
            settleSlides();
        }
        const ListsShown before = listsShown();
        ASSERT_EQ(before.category, row.category);
        ASSERT_EQ(before.markedSkill, row.skillChosen ? demo::kSkillLightWeapon : -1);
        ASSERT_EQ(before.plateOut, row.skillChosen);
        ASSERT_NO_FATAL_FAILURE(row.offAndOn());
        settleSlides();
        EXPECT_EQ(listsShown(), before);
        CItemIcon* hew = stepIcon(lists()->GetStepList(), kHew);
        EXPECT_EQ(hew != nullptr, row.skillChosen);
        if (hew) {
            click(hew);
            frame();
            EXPECT_TRUE(cursor()->IsActionSet());
            EXPECT_EQ(cursor()->GetAction(), kHew);
        }
        // The key closes them again for the next row (the steps plate waits under the skills plate
        // until they open again).
        if (bar()->GetOpenCategory() != 0) {
            tap(categoryKey(bar()->GetOpenCategory()));
            ASSERT_TRUE(frameUntil([this] { return !lists()->GetRoot()->IsMoving(); }, 60));
        }
        ASSERT_EQ(bar()->GetOpenCategory(), 0);
    }
}

// The character leaves the world with the lists open and a skill chosen (Escape, Leave, Yes), or the
// session ends (Escape, Disconnect, Yes) and the player logs in again; then the character enters again:
// the lists start as at the first entry, closed with nothing chosen, and the first press of key 1 opens
// them with the category's skills and no steps.
TEST_F(SkillsTest, AfterTheCharacterLeftAndCameBackTheFirstKeyOpensTheLists) {
    ASSERT_NO_FATAL_FAILURE(chooseLightWeapon());
    auto* options = module<COptionsModule>(UIModuleKind::Options);
    CChooseCharacterModule* choice = options->GetCustomize()->GetChoice();
    const auto leave = [this, choice] {
        ASSERT_TRUE(choice->IsLeaveMode());
        click(choice->GetActionButton(CChooseCharacterModule::kNew));
        frameFor(600);
        ASSERT_EQ(choice->GetBoxPurpose(), CChooseCharacterModule::kPurposeLeave);
        click(choice->GetQuestionBox()->GetFirstButton());
        ASSERT_TRUE(
            frameUntil([] { return g_iStartInforamtionsStatus == 4 && g_pCaptureWnd == nullptr; }, 400, 350));
    };
    const auto logInAgain = [this] { disconnectAndLogInAgain(); };
    const struct {
        const char* what;
        std::function<void()> away;
    } rows[] = {{"the leave", leave}, {"a new log-in", logInAgain}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (bar()->GetOpenCategory() != 1) {
            tap(SDL_SCANCODE_1);
            settleSlides();
        }
        if (listsShown().markedSkill != demo::kSkillLightWeapon) {
            click(listIcons(lists()->GetSkillList()).front());
            settleSlides();
        }
        ASSERT_EQ(listsShown().markedSkill, demo::kSkillLightWeapon);
        ASSERT_NO_FATAL_FAILURE(escapeToTheMenu());
        ASSERT_NO_FATAL_FAILURE(row.away());
        ASSERT_NO_FATAL_FAILURE(enterWorld());
        EXPECT_FALSE(lists()->IsVisible());
        EXPECT_EQ(bar()->GetOpenCategory(), 0);
        tap(SDL_SCANCODE_1);
        settleSlides();
        EXPECT_EQ(bar()->GetOpenCategory(), 1);
        EXPECT_TRUE(lists()->IsVisible());
        EXPECT_TRUE(lists()->GetRoot()->IsInFirstPosition()) << "the lists slid in";
        EXPECT_EQ(descriptions(lists()->GetSkillList()), (std::vector<std::string>{"Light Weapon"}));
        EXPECT_EQ(lists()->GetSkillList()->GetMarkedIcon(), nullptr);
        EXPECT_TRUE(listIcons(lists()->GetStepList()).empty());
        EXPECT_TRUE(lists()->GetInner()->IsInFirstPosition()) << "the steps rest under the skills";
    }
}

// Every icon record of the demo shows its own picture in a list view, not the stand-in.
TEST_F(SkillsTest, EveryIconRecordOfTheDemoHasItsPicture) {
    CListView* list = lists()->GetSkillList();
    IDirect3DTexture8* dummy = g_pTextureManager->getTexture("dummy.tga", device, -1, 1, D3DFMT_UNKNOWN);
    ASSERT_NE(dummy, nullptr);
    for (const demo::NamedRecord& record : demo::kIcons) {
        list->Clear();
        CItemIcon* icon = list->AddItemIcon(record.number, "", "", 0, 0);
        ASSERT_NE(icon, nullptr) << record.name;
        EXPECT_NE(icon->GetStateTexture(0), dummy) << record.name;
    }
    list->Clear();
    g_pTextureManager->releaseTexture(dummy);
}

// Every step a character of the demo can hold shows its own icon and a name in the skills lists: the
// steps of the demo character's skills and of a new character's (each race's first skills), within the
// thresholds its race reaches, save Basic's moves, which the lists never show (every character holds
// Basic first). Survival lists its drink last, where the tour arms it.
TEST_F(SkillsTest, EveryStepADemoCharacterCanHoldHasItsIconAndAName) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    std::set<std::pair<int32_t, int32_t>> held; // race, skill
    const auto* first = g_pPlayer->m_Skills.Head();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value->m_pSkill->m_iId, demo::kSkillBasic);
    for (const auto* node = first; node != nullptr; node = node->next) {
        held.insert({g_pPlayer->m_iType, node->value->m_pSkill->m_iId});
    }
    for (const RaceFile& race : demoRaces()) {
        if (race.index < demo::kPlayerRaceCount) {
            ASSERT_EQ(race.firstSkills.front(), demo::kSkillBasic);
            for (int32_t skill : race.firstSkills) {
                held.insert({race.index, skill});
            }
        }
    }
    ASSERT_TRUE(held.count({demo::kRaceHirudon, demo::kSkillSurvival}));
    ASSERT_TRUE(held.count({demo::kRaceHumanM, demo::kSkillHandToHand}));
    CListView* list = lists()->GetStepList();
    IDirect3DTexture8* dummy = g_pTextureManager->getTexture("dummy.tga", device, -1, 1, D3DFMT_UNKNOWN);
    ASSERT_NE(dummy, nullptr);
    int checked = 0;
    for (const auto& [race, id] : held) {
        const Skill* skill = skillAt(id);
        ASSERT_NE(skill, nullptr) << id;
        if (id == demo::kSkillBasic) {
            continue;
        }
        for (const SubSkill* subSkill : skill->m_apSubSkills) {
            if (subSkill == nullptr) {
                continue;
            }
            for (const SubSkill::StepList* steps : {&subSkill->m_First, &subSkill->m_Second}) {
                int index = 0;
                for (const ActionStep* step : steps->steps) {
                    int32_t threshold = 0;
                    ASSERT_TRUE(steps->Threshold(race, index++, threshold));
                    if (threshold >= demo::kThresholdNever) {
                        continue;
                    }
                    list->Clear();
                    const std::string name = skillListText(step->m_pszText);
                    CItemIcon* icon =
                        list->AddItemIcon(step->m_iIconIndex, "", name.c_str(), step->m_iStepId, 0);
                    ASSERT_NE(icon, nullptr) << step->m_iStepId;
                    EXPECT_NE(icon->GetStateTexture(0), dummy)
                        << "step " << step->m_iStepId << " of skill " << id;
                    EXPECT_FALSE(name.empty()) << "step " << step->m_iStepId << " of skill " << id;
                    ++checked;
                }
            }
        }
    }
    list->Clear();
    g_pTextureManager->releaseTexture(dummy);
    EXPECT_GE(checked, 16) << "Survival's, Fists' and Blades' steps for both races";

    click("SkillList2");
    settleSlides();
    click(listIcons(lists()->GetSkillList()).front());
    settleSlides();
    EXPECT_EQ(descriptions(lists()->GetStepList()),
              (std::vector<std::string>{"Load arrows", "Give potion", "Drink potion"}));
    EXPECT_EQ(listIcons(lists()->GetStepList()).back()->GetData(), demo::kStepDrinkPotion);
}

} // namespace
