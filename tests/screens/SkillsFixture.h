#pragma once
// The attack skills bar's and the skills lists' tests: the two modules the game rows loaded, the icons
// of a list in page and cell order, and the player on the east road outside the town, where its steps
// reach the world's wolves.

#include "tests/screens/ChatFixture.h"
#include "tests/screens/ListIcons.h"

#include "net/ChatSystem.h"
#include "net/PlayerLogic.h"
#include "screens/DingsModule.h"
#include "screens/SkillsListsModule.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/testserver/WorldScript.h"
#include "ui/ItemGrid.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/SlideWindow.h"

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

inline std::vector<std::string> descriptions(const CListView* list) {
    std::vector<std::string> texts;
    for (const CItemIcon* icon : listIcons(list)) {
        texts.push_back(icon->GetDescription());
    }
    return texts;
}

// What the skills lists show: the open category (0 none), the lists slid in, the skills listed, the
// marked skill (-1 none), the steps listed and the steps plate slid out.
struct ListsShown {
    int category = 0;
    bool slidIn = false;
    std::vector<std::string> skills;
    int markedSkill = -1;
    std::vector<std::string> steps;
    bool plateOut = false;

    bool operator==(const ListsShown&) const = default;
};

inline void PrintTo(const ListsShown& shown, std::ostream* out) {
    *out << "{category " << shown.category << (shown.slidIn ? ", slid in" : ", slid out") << ", skills";
    for (const std::string& skill : shown.skills) {
        *out << " \"" << skill << "\"";
    }
    *out << ", marked " << shown.markedSkill << ", steps";
    for (const std::string& step : shown.steps) {
        *out << " \"" << step << "\"";
    }
    *out << (shown.plateOut ? ", plate out}" : ", plate in}");
}

template <typename Base> class SkillsFixtureOf : public ChatFixtureOf<Base> {
protected:
    // The wolf of the road's pack: the server names only what lies near the player, and the town's
    // wolves roam out of that range once the player stands on the road.
    static constexpr int32_t kWolf = testserver::WorldScript::kRoadWolf;

    CDingsModule* bar() const { return this->template module<CDingsModule>(UIModuleKind::Dings); }
    CSkillsListsModule* lists() const {
        return this->template module<CSkillsListsModule>(UIModuleKind::SkillsLists);
    }

    ListsShown listsShown() const {
        CSkillsListsModule* shown = lists();
        const CItemIcon* marked = shown->GetSkillList()->GetMarkedIcon();
        return ListsShown{bar()->GetOpenCategory(),
                          shown->GetRoot()->IsVisible() && shown->GetRoot()->IsInFirstPosition(),
                          descriptions(shown->GetSkillList()),
                          marked ? marked->GetItemIndex() : -1,
                          descriptions(shown->GetStepList()),
                          shown->GetInner()->IsVisible() && !shown->GetInner()->IsInFirstPosition()};
    }

    // The key of the category (1 to 3): "SkillList 1" to "SkillList 3".
    static SDL_Scancode categoryKey(int category) {
        return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + category - 1);
    }

    // Escape in the world: the menu in resume and leave mode.
    void escapeToTheMenu() {
        this->key(SDL_SCANCODE_ESCAPE, true);
        this->frame();
        this->key(SDL_SCANCODE_ESCAPE, false);
        this->frameFor(600);
        ASSERT_EQ(this->ui->m_iState, kStateMenu);
    }

    // The lists' slides over: a category opened, a skill chosen and so on.
    void settleSlides() {
        CSlideWindow* root = lists()->GetRoot();
        CSlideWindow* inner = lists()->GetInner();
        EXPECT_TRUE(this->frameUntil([&] { return !root->IsMoving() && !inner->IsMoving(); }, 60));
        this->frame();
    }

    // In the world with the creatures, the lists of category 1 open and Light Weapon chosen.
    void chooseLightWeapon() {
        ASSERT_NO_FATAL_FAILURE(this->enterWorldWithCreatures());
        this->click("SkillList1");
        settleSlides();
        const std::vector<CItemIcon*> skills = listIcons(lists()->GetSkillList());
        ASSERT_EQ(skills.size(), 1u);
        this->click(skills[0]);
        settleSlides();
        ASSERT_FALSE(listIcons(lists()->GetStepList()).empty());
    }

    // "TO THE ROAD": the server puts the player on the east road outside the town's protection.
    void goToTheRoad() {
        ASSERT_NE(g_pChatSystem, nullptr);
        g_pChatSystem->ProcessLine("TO THE ROAD");
        ASSERT_TRUE(this->frameUntil([] { return g_pPlayer->m_vPos.x == demo::kTownRoadPosition.x; }, 300));
        ASSERT_TRUE(this->frameUntil([] { return g_pPlayer->m_iCoreInfluence == 0; }, 300));
        // The world ticks until the road's pack is on the client.
        ASSERT_TRUE(this->tickUntil([this] { return this->creature(kWolf) != nullptr; }));
    }

    // The server read the step as a value packet aimed at the wolf.
    bool stepReachedTheWolf(int32_t step) const {
        return this->serverRead(testserver::ClientPacket::Kind::Value, step,
                                [](int32_t value) { return value == kWolf; });
    }

    // The attempt again, a second apart (the first may draw the weapon), until the step went out. The
    // frames run on the test's clock, far faster than real time: the server's thread, which a loaded
    // machine may not run for a while, is given up to five real seconds at the end to read the step.
    bool attackUntilSent(int32_t step, const std::function<void()>& attempt) {
        for (int i = 0; i < 8; ++i) {
            attempt();
            this->frameFor(1000, 50);
            if (stepReachedTheWolf(step)) {
                return true;
            }
        }
        for (int waited = 0; waited < 500; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (stepReachedTheWolf(step)) {
                return true;
            }
        }
        return false;
    }
};

using SkillsTest = SkillsFixtureOf<ScreenTest>;
using SkillsGLTest = SkillsFixtureOf<ScreenGLTest>;
