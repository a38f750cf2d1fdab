// The game's hot keys through the real window procedure, with recording screen modules: each key's
// work, the pending action it sets, what blocks it (a shop or tavern, a moving slide window, an open
// trade, the focus), the bindings of "config.ini" as they are at the time, and autorun.

#include "engine/InputStep.h"
#include "platform/win/VirtualKeys.h"
#include "tests/ui/UIInputFixture.h"
#include "ui/ChatWindow.h"
#include "ui/ConfigIni.h"
#include "ui/SlideWindow.h"
#include "ui/UIHooks.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// Points at the running test's log, from SetUp to TearDown. The recording modules and the hook
// lambdas hold no reference to the fixture, so they reach the log through this pointer. note()
// uses it unchecked, so nothing may be recorded outside that span.
Log* g_log = nullptr;

void note(const std::string& line) {
    g_log->push_back(line);
}

// Show and Update only write to the log and never touch the slide window. A test therefore moves
// the slide itself with Transit() and sets "pending" by hand to choose the branch the key takes.
class Inventory : public CInventoryModuleBase {
public:
    CSlideWindow* GetSlideWindow() override { return slide; }
    bool HasPendingFoundItem() override { return pending; }
    void Show(bool show) override { note(show ? "inventory show" : "inventory hide"); }
    void Update() override { note("inventory update"); }
    CSlideWindow* slide = nullptr;
    bool pending = false;
};

class MainPanel : public CMainPanelModuleBase {
public:
    CSlideWindow* GetSlideWindow() override { return slide; }
    // The flag goes into the text, so a test can tell whether the key found the panel on screen.
    void ShowLastPage(bool onScreen) override { note(onScreen ? "last page (on screen)" : "last page"); }
    bool IsPartyPageShown() override { return partyPage; }
    CSlideWindow* slide = nullptr;
    bool partyPage = false;
};

class Computer : public CComputerModuleBase {
public:
    CSlideWindow* GetSlideWindow() override { return slide; }
    void ShowTargetView(Model* creature) override { note("target view " + std::to_string(creature->m_iId)); }
    CSlideWindow* slide = nullptr;
};

class AttackSkills : public CDingsModuleBase {
public:
    // No range check: i must be 0 to 2. SetUp names the buttons from 1, so index 0 is
    // "skilllist1".
    CinWnd* GetListButton(int i) override { return buttons[i]; }
    void OnClick(CinWnd* widget) override { note(std::string("click ") + widget->GetName()); }
    CinWnd* buttons[3] = {};
};

class Trade : public CTradeModuleBase {
public:
    // Gives the fixture a way to set the base class's root window, whose visibility decides
    // whether a trade counts as open.
    void setRoot(CinWnd* root) { m_pRootWnd = root; }
};

class MapHud : public CWorldMapHudBase {
public:
    void RefreshMapWindows() override { note("maps refreshed"); }
};

// The target hook captures nothing, so it finds the creature to return here; SetUp points it at
// the fixture's own target.
StubCreature* g_target = nullptr;

class UIHotKeysTest : public UIInputTest {
protected:
    void SetUp() override {
        UIInputTest::SetUp();
        g_log = &log;
        // The bindings are global and tests change them with bind(), so each test starts from a
        // copy of the whole default table.
        std::memcpy(g_aKeyBindings, g_aDefaultKeyBindings, sizeof(g_aKeyBindings));
        inventory = new Inventory;
        mainPanel = new MainPanel;
        computer = new Computer;
        skills = new AttackSkills;
        trade = new Trade;
        ui->SetModule(UIModuleKind::Inventory, inventory);
        ui->SetModule(UIModuleKind::MainPanel, mainPanel);
        ui->SetModule(UIModuleKind::Computer, computer);
        ui->SetModule(UIModuleKind::Dings, skills);
        ui->SetModule(UIModuleKind::Trade, trade);
        inventory->slide = slide("inventoryslide");
        mainPanel->slide = slide("mainpanelslide");
        computer->slide = slide("computerslide");
        for (int i = 0; i < 3; ++i) {
            skills->buttons[i] = window(("skilllist" + std::to_string(i + 1)).c_str());
        }
        tradeRoot = window("traderoot");
        // Hidden at the start, because a visible trade root blocks the gear key.
        tradeRoot->Show(false, false, CinWnd::kNow);
        trade->setRoot(tradeRoot);
        // hud is a member of the fixture, so TearDown has to clear this global before the fixture
        // goes away.
        g_pWorldMapHud = &hud;
        g_target = &target;
        UIHooks hooks;
        hooks.selectTargetByKey = [](int kind) -> Model* {
            note("select target " + std::to_string(kind));
            // One kind finds no creature, which lets a test check a key that chooses nothing: "z"
            // logs "select target 3" and no target view follows.
            return kind == kTargetPrevious ? nullptr : g_target;
        };
        hooks.playerInBattleMode = [] { return g_battle; };
        setUIHooks(hooks);
        // These globals outlive a test, so a value left by one would block keys or look like a
        // result in the next.
        g_bShopOrTavernOpen = false;
        g_iAutoRun = 0;
        g_iPendingAction = 0;
        g_battle = false;
        // Most keys are ignored unless the game runs with its screens on, so that is the starting
        // state; tests of the other states change it afterwards.
        enterGame();
    }
    void TearDown() override {
        setUIHooks(UIHooks{});
        setInputHooks(InputHooks{});
        g_pWorldMapHud = nullptr;
        g_bShopOrTavernOpen = false;
        g_iAutoRun = 0;
        std::memcpy(g_aKeyBindings, g_aDefaultKeyBindings, sizeof(g_aKeyBindings));
        // The one test that makes a chat window does not add it to the UI manager, so it is
        // deleted here. In the other tests the pointer is null and the delete does nothing.
        delete chat;
        g_log = nullptr;
        UIInputTest::TearDown();
    }

    // Rests on screen at y = 0 and has its second position at y = -200. Being 100 high, it then
    // covers -200 to -100, wholly above the screen.
    CSlideWindow* slide(const char* name) {
        auto* created = new CSlideWindow(name, 0, 0, 100, 100, nullptr, nullptr);
        created->SetSecondPositionX(0);
        created->SetSecondPositionY(-200);
        ui->AddWindow(created);
        return created;
    }
    CinWnd* window(const char* name) {
        auto* created = new CinWnd(name, 0, 0, 10, 10, nullptr, nullptr);
        ui->AddWindow(created);
        return created;
    }
    // Sends characters, as the letter hot keys need. The log is cleared first and swapped out
    // afterwards, so the result holds only what this text caused.
    Log typed(const char* utf8) {
        log.clear();
        type(utf8);
        Log out;
        out.swap(log);
        return out;
    }
    // Sends a key press and its release, for keys that give no letter. A toggle that acted on both
    // would cancel itself and fail the tests.
    Log pressed(SDL_Scancode scancode) {
        log.clear();
        tap(scancode);
        Log out;
        out.swap(log);
        return out;
    }
    // The newest line of the chat window.
    std::string chatLine() const {
        // Needs chat to be set. Only the first piece of the line is read, and a missing or empty
        // line gives an empty string.
        const TextLine* line = chat->GetTextArea()->GetNewestLine();
        return line && !line->pieces.empty() ? line->pieces[0].text : std::string();
    }
    // Changes the entries of the group whose name matches exactly. An unknown name changes nothing
    // and reports nothing, so a misspelt command leaves the default key in force.
    void bind(int group, const char* command, int key) {
        KeyBindingGroup& bindings = g_aKeyBindings[group];
        for (int i = 0; i < bindings.count; ++i) {
            if (std::strcmp(bindings.entries[i].name, command) == 0) {
                bindings.entries[i].virtualKey = key;
            }
        }
    }

    // Static because the battle mode hook captures nothing and could not read an ordinary member.
    static bool g_battle;
    Inventory* inventory = nullptr;
    MainPanel* mainPanel = nullptr;
    Computer* computer = nullptr;
    AttackSkills* skills = nullptr;
    Trade* trade = nullptr;
    CinWnd* tradeRoot = nullptr;
    MapHud hud;
    StubCreature target{42};
    CChatWindow* chat = nullptr;
};

bool UIHotKeysTest::g_battle = false;

} // namespace

TEST_F(UIHotKeysTest, InventoryShowsOrHidesAndAsksForAFoundItem) {
    // Resting in its first position (on screen): I hides it.
    EXPECT_EQ(typed("i"), (Log{"inventory hide"}));
    // Elsewhere: shown and updated; resting on screen with a found item waiting, 0x1FE0.
    inventory->slide->Transit();
    EXPECT_EQ(typed("I"), Log{}) << "not while it moves";
    // The test's clock moves only when told to. Advancing it and then building the draw list
    // brings the slide to rest; until then the key stays blocked.
    m_clock.advance(1000);
    ui->BuildDrawList();
    ASSERT_FALSE(inventory->slide->IsMoving());
    ASSERT_FALSE(inventory->slide->IsInFirstPosition());
    EXPECT_EQ(typed("i"), (Log{"inventory show", "inventory update"}));
    EXPECT_EQ(g_iPendingAction, 0);
    inventory->slide->Transit();
    m_clock.advance(1000);
    ui->BuildDrawList();
    ASSERT_TRUE(inventory->slide->IsInFirstPosition());
    inventory->pending = true;
    EXPECT_EQ(typed("i"), (Log{"inventory hide"}));
    EXPECT_EQ(g_iPendingAction, 0x1FE0);
}

TEST_F(UIHotKeysTest, GearShowsTheLastPageUnlessAShopATradeOrAMovingPanelBlocksIt) {
    EXPECT_EQ(typed("e"), (Log{"last page (on screen)"}));
    g_bShopOrTavernOpen = true;
    EXPECT_EQ(typed("e"), Log{});
    // Each block is lifted before the next is set, so every empty log has a single cause.
    g_bShopOrTavernOpen = false;
    tradeRoot->Show(true, false, CinWnd::kNow);
    EXPECT_EQ(typed("e"), Log{});
    tradeRoot->Show(false, false, CinWnd::kNow);
    mainPanel->slide->Transit();
    EXPECT_EQ(typed("e"), Log{});
    m_clock.advance(1000);
    ui->BuildDrawList();
    EXPECT_EQ(typed("e"), (Log{"last page"}));
}

TEST_F(UIHotKeysTest, ComputerSlidesItsPanelAndRefreshesTheMaps) {
    EXPECT_EQ(typed("c"), (Log{"maps refreshed"}));
    EXPECT_TRUE(computer->slide->IsMoving());
    // The first "c" set the panel moving and the clock has not advanced, so the second is dropped
    // whole, map refresh included.
    EXPECT_EQ(typed("c"), Log{});
}

TEST_F(UIHotKeysTest, BattleModeRequestsEnteringOrLeaving) {
    typed("b");
    EXPECT_EQ(g_iPendingAction, 0x1E00);
    g_battle = true;
    typed("B");
    EXPECT_EQ(g_iPendingAction, 0x1DE0);
    // Cleared because 0x1DE0 from the last key would otherwise still stand and hide whether the
    // blocked key set anything.
    g_iPendingAction = 0;
    g_bShopOrTavernOpen = true;
    typed("b");
    EXPECT_EQ(g_iPendingAction, 0);
}

TEST_F(UIHotKeysTest, TargetKeysChooseAndShowTheTarget) {
    // Set beforehand so that the key's clearing of it can be seen.
    ui->m_bAttackFade = true;
    EXPECT_EQ(typed("a"), (Log{"select target 1", "target view 42"}));
    EXPECT_FALSE(ui->m_bAttackFade);
    EXPECT_EQ(typed("x"), (Log{"select target 2", "target view 42"}));
    ui->m_bAttackFade = true;
    // Nothing chosen: nothing changes.
    EXPECT_EQ(typed("z"), (Log{"select target 3"}));
    EXPECT_TRUE(ui->m_bAttackFade);
    g_bShopOrTavernOpen = true;
    EXPECT_EQ(typed("a"), Log{});
}

TEST_F(UIHotKeysTest, KeysFollowTheCurrentBindingsAndWaitForTheGame) {
    bind(KEY_GROUP_INTERFACE, "Computer", 'K');
    EXPECT_EQ(typed("c"), Log{});
    EXPECT_EQ(typed("k"), (Log{"maps refreshed"}));
    // Outside the running game, with the game screens off or with a focus window: nothing.
    m_clock.advance(1000);
    // The "k" above started the computer panel's slide. It has to finish first, or the moving
    // panel alone would explain the empty logs below.
    ui->BuildDrawList();
    ui->m_iSubState = 0;
    EXPECT_EQ(typed("k"), Log{});
    enterGame();
    ui->m_bGameUiOn = false;
    EXPECT_EQ(typed("k"), Log{});
    ui->m_bGameUiOn = true;
    auto* edit = new CinWnd("edit", 0, 0, 10, 10, nullptr, nullptr);
    ui->AddWindow(edit);
    ui->SetFocus(edit);
    EXPECT_EQ(typed("k"), Log{});
    ui->ReleaseFocus(edit);
    // A Windows-1252 letter above 127 is not folded into another code: "é" is not "É" bound.
    bind(KEY_GROUP_INTERFACE, "Computer", 0xC9);
    // "é" is 0xE9 and "É" is 0xC9, the same distance of 0x20 as between "a" and "A". Folding case
    // by that offset would wrongly match the binding.
    EXPECT_EQ(typed("\xC3\xA9"), Log{});
    EXPECT_EQ(typed("\xC3\x89"), (Log{"maps refreshed"}));
}

TEST_F(UIHotKeysTest, TheGameUiKeyFlipsTheScreensUnlessAShopOrThePartyPageIsOpen) {
    pressed(SDL_SCANCODE_F5);
    EXPECT_FALSE(ui->m_bGameUiOn);
    pressed(SDL_SCANCODE_F5);
    EXPECT_TRUE(ui->m_bGameUiOn);
    // The screens are on at this point, so a blocked key must leave them on; a flip would show as
    // false.
    g_bShopOrTavernOpen = true;
    pressed(SDL_SCANCODE_F5);
    EXPECT_TRUE(ui->m_bGameUiOn);
    g_bShopOrTavernOpen = false;
    mainPanel->partyPage = true;
    pressed(SDL_SCANCODE_F5);
    EXPECT_TRUE(ui->m_bGameUiOn);
}

TEST_F(UIHotKeysTest, SkillListKeysClickTheAttackSkillsButtons) {
    EXPECT_EQ(pressed(SDL_SCANCODE_1), (Log{"click skilllist1"}));
    EXPECT_EQ(pressed(SDL_SCANCODE_3), (Log{"click skilllist3"}));
    ui->m_bGameUiOn = false;
    EXPECT_EQ(pressed(SDL_SCANCODE_2), Log{});
}

TEST_F(UIHotKeysTest, CapsLockOrTheBoundLetterTogglesAutorunAndTheNextStepRuns) {
    chat = new CChatWindow("chat", 0, -183, 400, 200, nullptr, 2, nullptr);
    pressed(SDL_SCANCODE_CAPSLOCK);
    EXPECT_EQ(g_iAutoRun, 1);
    EXPECT_EQ(chatLine(), "Autorun ON\n");
    pressed(SDL_SCANCODE_CAPSLOCK);
    EXPECT_EQ(g_iAutoRun, 0);
    EXPECT_EQ(chatLine(), "Autorun OFF\n");

    // "Auto run= 82": R toggles it, Caps Lock no longer does.
    bind(KEY_GROUP_MOVEMENT, "Auto run", 82);
    // 82 is the code of "R", yet the small letter typed here matches, since plain letters are
    // compared without regard to case.
    typed("r");
    EXPECT_EQ(g_iAutoRun, 1);
    EXPECT_EQ(chatLine(), "Autorun ON\n");
    pressed(SDL_SCANCODE_CAPSLOCK);
    EXPECT_EQ(g_iAutoRun, 1);
    pressed(SDL_SCANCODE_CAPSLOCK);

    // The input step runs while autorun is on.
    static int s_move = -1;
    InputHooks input;
    // Reads the global at each call, so switching autorun off takes effect at the next
    // updateInput() without setting the hooks again.
    input.autoRun = [] { return g_iAutoRun != 0; };
    input.playerMayRun = [] { return true; };
    // Keeps only the move. s_move is static so that a lambda without captures can write it.
    input.playerStep = [](float, int move, int, int, int, int, int) { s_move = move; };
    setInputHooks(input);
    // Held down instead of tapped, because both input steps below must find the key pressed. It is
    // released at the end of the test.
    key(SDL_SCANCODE_UP, true);
    updateInput();
    EXPECT_EQ(s_move, kStepRunForward);
    typed("r");
    EXPECT_EQ(g_iAutoRun, 0);
    updateInput();
    EXPECT_EQ(s_move, kStepWalkForward);
    key(SDL_SCANCODE_UP, false);
}

TEST_F(UIHotKeysTest, TheKeyBindingPageTakesTheKeyWhileItCapturesOne) {
    static int s_key = 0;
    class ControlPage : public CGameControlOptionsModuleBase {
    public:
        // s_key is static because a local class cannot use the ordinary local variables of the
        // function around it.
        void OnKey(int key) override { s_key = key; }
    };
    class Options : public COptionsModuleBase {
    public:
        CGameControlOptionsModuleBase* GetGameControlModule() override { return &page; }
        ControlPage page;
    };
    ui->SetModule(UIModuleKind::Options, new Options);
    ui->m_bKeyCapture = true;
    ui->m_iState = 1;
    pressed(SDL_SCANCODE_Q);
    // The page gets the virtual key code, which for a letter key is its capital, here 81.
    EXPECT_EQ(s_key, 'Q');
}
