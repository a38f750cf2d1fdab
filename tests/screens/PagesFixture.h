#pragma once
// The main panel's statistics, party, arena and missions pages under test: the modules the game rows
// loaded, the main panel slid out to bring its pages on the screen, a stand-in slide window where a test
// needs a panel of its own, the world's ticks of scenario
// "basic" (ComputerFixture.h) and the texts the pages show.

#include "tests/screens/ComputerFixture.h"
#include "tests/screens/GearFixture.h"

#include "logic/KnownCharacters.h"
#include "net/Party.h"
#include "screens/ArenaModule.h"
#include "screens/MissionsModule.h"
#include "screens/PartyMainPanelModule.h"
#include "screens/StatsBaseModule.h"
#include "screens/StatsProtectionModule.h"
#include "screens/StatsSwitchModule.h"
#include "ui/PanelColors.h"
#include "ui/ScreenSteps.h"
#include "ui/StaticText.h"

#include <initializer_list>
#include <string>

template <typename Base> class PagesFixtureOf : public ComputerFixtureOf<GearFixtureOf<Base>> {
protected:
    // The demo character and the cast of scenario "basic".
    static constexpr int32_t kOwn = 70001;
    static constexpr int32_t kArvel = 4101;
    static constexpr int32_t kBessa = 4102;
    static constexpr int32_t kCorrin = 4103;

    CStatsBaseModule* statsBase() const {
        return this->template module<CStatsBaseModule>(UIModuleKind::StatsBase);
    }
    CStatsProtectionModule* statsProtection() const {
        return this->template module<CStatsProtectionModule>(UIModuleKind::StatsProtection);
    }
    CStatsSwitchModule* statsSwitch() const {
        return this->template module<CStatsSwitchModule>(UIModuleKind::StatsSwitch);
    }
    CArenaModule* arena() const { return this->template module<CArenaModule>(UIModuleKind::Arena); }
    CMissionsModule* missions() const {
        return this->template module<CMissionsModule>(UIModuleKind::Missions);
    }

    // The main panel slid out, no page shown: the pages it adopted lie on the screen.
    void mainPanelOut() {
        CMainPanelModuleBase* panel = this->ui->GetMainPanelModule();
        CSlideWindow* slide = panel ? panel->GetSlideWindow() : nullptr;
        ASSERT_NE(slide, nullptr);
        showAtOnce(slide, true);
        if (slide->IsInFirstPosition()) {
            slide->Transit();
        }
        ASSERT_TRUE(this->frameUntil([&] { return !slide->IsMoving(); }, 100));
        ASSERT_FALSE(slide->IsInFirstPosition());
    }

    // A plain window in the main panel's place, shown, in the UI manager's list: the parent of pages
    // made by a test.
    CinWnd* standInSlide() {
        if (!m_pSlide) {
            m_pSlide = new CinWnd("StandInSlide", 10.0f, 40.0f, 380.0f, 470.0f, nullptr, nullptr);
            m_pSlide->SetDevice(this->device);
            m_pSlide->SetDepth(0.6f);
            m_pSlide->SetColor(0xFF202020);
            this->ui->AddWindow(m_pSlide);
        }
        return m_pSlide;
    }

    // The window's rectangle relative to its parent.
    static void expectRect(const CinWnd* window, float left, float top, float right, float bottom) {
        FRect rect;
        window->GetRect(rect);
        EXPECT_EQ(rect.left, left);
        EXPECT_EQ(rect.top, top);
        EXPECT_EQ(rect.right, right);
        EXPECT_EQ(rect.bottom, bottom);
    }

    // The panel out on the tab's page, its slide and fades over.
    void openTab(int tab) {
        ASSERT_NO_FATAL_FAILURE(this->panelOut());
        this->click(this->mainPanel()->GetTab(tab));
        this->frameFor(600);
    }

    // The text a page's value text shows ("<none>" without the text).
    static std::string textOf(const CStatsPageModule* page, const char* name) {
        const CStaticText* text = page ? page->FindText(name) : nullptr;
        return text && text->GetText() ? text->GetText() : "<none>";
    }
    static std::string textOf(const CStaticText* text) {
        return text && text->GetText() ? text->GetText() : "<none>";
    }

    // A pixel of a text in the panel text colour (its glyphs' edges blend into what lies behind).
    static bool isPanelText(D3DCOLOR color) { return ScreenTest::colorNear(color, g_dwPanelTextColor, 40); }

    // The character is known by that name (and an empty title).
    static void knowName(int32_t id, const char* name) {
        g_pPlayerLogic->m_pCharacterNames->Add(id, name, "");
    }

    // The player's party: {id, health, experience} in order, the leader first.
    static void giveParty(std::initializer_list<PartyMember> members) {
        delete g_pPlayer->m_pParty;
        auto* party = new CParty;
        party->m_iCount = 0;
        for (const PartyMember& member : members) {
            party->m_aMembers[party->m_iCount++] = member;
        }
        g_pPlayer->m_pParty = party;
    }

private:
    CinWnd* m_pSlide = nullptr;
};

using PagesTest = PagesFixtureOf<ScreenTest>;
using PagesGLTest = PagesFixtureOf<ScreenGLTest>;
