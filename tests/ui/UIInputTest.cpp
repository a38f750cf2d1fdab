// The UI manager's input routing through the real window procedure: the mouse over the draw list from
// the top, the event rule of the buttons, double clicks, the capture window, the mouse clamp, the
// device-loss block, the keyboard focus; and the cursor window with a scripted world under it.

#include "engine/InputStep.h"
#include "logic/ItemHolder.h"
#include "platform/sys/SysClock.h"
#include "platform/win/VirtualKeys.h"
#include "tests/ui/UIInputFixture.h"
#include "ui/Cursor.h"
#include "ui/TextBoxScrollBar.h"
#include "ui/UIHooks.h"

#include <SDL2/SDL_mouse.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The world under the pointer: a creature and a pile, each on a screen rectangle.
struct World {
    StubCreature wolf{100};
    ItemHolder pile{nullptr, 0.0f, 0.0f, 0.0f, nullptr};
    FRect wolfRect{300, 300, 340, 340};
    FRect pileRect{500, 300, 540, 340};
    int picks = 0;
    int32_t selected = 0;
    std::vector<D3DCOLOR> markerColours;
    bool battle = false;
};
World* g_world = nullptr;

bool pickInWorld(int x, int y, Model** creature, ItemHolder** pile) {
    ++g_world->picks;
    *creature = nullptr;
    *pile = nullptr;
    const FPoint point{static_cast<float>(x), static_cast<float>(y)};
    if (g_world->wolfRect.Contains(point)) {
        *creature = &g_world->wolf;
    } else if (g_world->pileRect.Contains(point)) {
        *pile = &g_world->pile;
    }
    return *creature || *pile;
}

UIHooks worldHooks() {
    UIHooks hooks;
    hooks.pickCreature = pickInWorld;
    hooks.findCreatureById = [](int32_t id) -> Model* { return id == 100 ? &g_world->wolf : nullptr; };
    hooks.selectedTargetId = [] { return g_world->selected; };
    hooks.setSelectedTargetId = [](int32_t id) { g_world->selected = id; };
    hooks.setSelectionMarkerColour = [](D3DCOLOR colour) { g_world->markerColours.push_back(colour); };
    hooks.playerInBattleMode = [] { return g_world->battle; };
    return hooks;
}

// The computer screen as the cursor and the routing see it.
class RecordingComputer : public RecordingModule {
public:
    using RecordingModule::RecordingModule;
    void ShowTargetView(Model* creature) override {
        own.push_back("target " + std::to_string(creature->m_iId));
    }
    void ClearTargetView() override { own.push_back("target cleared"); }
    void FadeOutTargetView() override { own.push_back("target fades"); }
    void OpenBackPack(ItemHolder* pile) override { own.push_back("backpack " + std::to_string(pile->m_iId)); }
    bool IsBackPackViewVisible() override { return backPackVisible; }
    void FadeOutBackPackView() override { own.push_back("backpack fades"); }
    bool IsBackPackViewShown() override { return backPackShown; }
    void SetBackPackViewShown(bool shown) override {
        backPackShown = shown;
        own.push_back(shown ? "shown flag set" : "shown flag cleared");
    }
    void SetBackPackOpenedByClick(bool byClick) override {
        own.push_back(byClick ? "opened by click" : "not opened by click");
    }
    void ClearBackPackSelection() override { own.push_back("selection cleared"); }

    bool backPackVisible = false;
    bool backPackShown = false;
};

class UIRoutingTest : public UIInputTest {
protected:
    void SetUp() override {
        UIInputTest::SetUp();
        g_world = &world;
        world.pile.m_iId = 7;
        setUIHooks(worldHooks());
        panel = probe("panel", kWndPlain, 100, 100, 200, 150, 0.9f);
        button = probe("button", kWndButton, 20, 20, 50, 30, 0.8f, panel);
        list = probe("list", kWndListView, 400, 100, 100, 100, 0.7f);
        cursor = new CCursor("cursor", 0, 0, 32, 32, nullptr, nullptr);
        g_pMousePointerWnd = cursor;
        computer = new RecordingComputer(nullptr, "computer");
        ui->SetModule(UIModuleKind::Computer, computer);
        g_hArmedCursor = nullptr;
        g_hTargetCursor = g_hCursors[kCursorTarget];
        g_iPendingAction = 0;
        g_aPendingActionParams[0] = 0;
        g_pHoveredCreature = nullptr;
        g_pHoveredPile = nullptr;
        g_bPileOpenedByClick = false;
    }
    void TearDown() override {
        setUIHooks(UIHooks{});
        g_world = nullptr;
        UIInputTest::TearDown();
    }

    // The log since the last call.
    std::vector<std::string> taken() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    std::vector<std::string> computerSaid() {
        std::vector<std::string> out;
        out.swap(computer->own);
        return out;
    }
    void send(UINT message, int x, int y) { mainWndProc(window, message, 0, MAKELPARAM(x, y)); }

    World world;
    ProbeWindow* panel = nullptr;
    ProbeWindow* button = nullptr;
    ProbeWindow* list = nullptr;
    CCursor* cursor = nullptr;
    RecordingComputer* computer = nullptr;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(UIRoutingTest, APressGoesToTheTopmostWindowThatTakesItAndNotToTheWorld) {
    moveTo(130, 130);
    taken();
    mouseButton(SDL_BUTTON_LEFT, true);
    // The list view lies nearest but away from the point; the button takes it.
    EXPECT_EQ(taken(), (Log{"list down", "button down"}));
    mouseButton(SDL_BUTTON_LEFT, false);
    EXPECT_EQ(taken(), (Log{"list up", "button up"}));
    EXPECT_EQ(world.picks, 0);

    // Where the button does not take it, the panel below gets it; still no world click.
    button->takesPresses = false;
    mouseButton(SDL_BUTTON_LEFT, true);
    EXPECT_EQ(taken(), (Log{"list down", "button down", "panel down"}));
    mouseButton(SDL_BUTTON_LEFT, false);
    taken();
    EXPECT_EQ(world.picks, 0);
}

TEST_F(UIRoutingTest, APressWhereNoWindowLiesClicksTheWorld) {
    enterGame();
    moveTo(320, 320);
    world.picks = 0;
    taken();
    mouseButton(SDL_BUTTON_LEFT, true);
    // Every window was offered the press and none took it.
    EXPECT_EQ(taken(), (Log{"list down", "button down", "panel down"}));
    EXPECT_EQ(world.picks, 1);
    EXPECT_EQ(world.selected, 100);
    EXPECT_EQ(world.markerColours, (std::vector<D3DCOLOR>{0xFF00FF00}));
    // A click beside a capture window still reaches the world, and only the capture window is offered.
    g_pCaptureWnd = list;
    mouseButton(SDL_BUTTON_LEFT, false);
    mouseButton(SDL_BUTTON_LEFT, true);
    EXPECT_EQ(taken(), (Log{"list up", "list down"}));
    EXPECT_EQ(world.picks, 2);
    g_pCaptureWnd = nullptr;
}

TEST_F(UIRoutingTest, RepeatedPressesAreNoEventButRepeatedReleasesAre) {
    moveTo(130, 130);
    taken();
    send(WM_LBUTTONDOWN, 130, 130);
    send(WM_LBUTTONDOWN, 130, 130);
    EXPECT_EQ(taken(), (Log{"list down", "button down"}));
    EXPECT_TRUE(ui->IsLeftDown());
    send(WM_LBUTTONUP, 130, 130);
    send(WM_LBUTTONUP, 130, 130);
    EXPECT_EQ(taken(), (Log{"list up", "button up", "list up", "button up"}));
    send(WM_RBUTTONDOWN, 130, 130);
    send(WM_RBUTTONDOWN, 130, 130);
    send(WM_RBUTTONUP, 130, 130);
    EXPECT_EQ(taken(), (Log{"list rdown", "button rdown", "list rup", "button rup"}));
}

TEST_F(UIRoutingTest, OnlyListViewsAndItemIconsTakeDoubleClicks) {
    moveTo(130, 130);
    taken();
    doubleClick();
    // The second press of a double click comes as the double-click message: only the list view (away
    // from the point) is offered it, not the button.
    EXPECT_EQ(taken(), (Log{"list down", "button down", "list up", "button up", "list double"}));
    mouseButton(SDL_BUTTON_LEFT, false);
    taken();
    moveTo(450, 150);
    taken();
    doubleClick();
    EXPECT_EQ(taken(), (Log{"list down", "list up", "list double"}));
    mouseButton(SDL_BUTTON_LEFT, false);
}

TEST_F(UIRoutingTest, TheMouseStaysOnTheScreenAndNothingMovesWhileTheDeviceIsLost) {
    send(WM_MOUSEMOVE, 900, 650);
    EXPECT_FLOAT_EQ(g_fMouseX, 799.0f);
    EXPECT_FLOAT_EQ(g_fMouseY, 599.0f);
    moveTo(130, 130);
    taken();
    g_iDeviceResetState = 1;
    moveTo(450, 150);
    mouseButton(SDL_BUTTON_LEFT, true);
    mouseButton(SDL_BUTTON_LEFT, false);
    EXPECT_EQ(taken(), Log{});
    EXPECT_FLOAT_EQ(g_fMouseX, 130.0f);
    g_iDeviceResetState = 0;
}

TEST_F(UIRoutingTest, MovesGoToEveryWindowAndTheWorldHoverIsWhereNoWindowLies) {
    moveTo(130, 130);
    // The list view (interactive, nearest) does not take it and gets it a second time; the button
    // takes it; the panel gets it too, its answer not used.
    EXPECT_EQ(taken(), (Log{"list move", "list move", "button move", "panel move"}));
    EXPECT_FALSE(g_bWorldHover);
    EXPECT_TRUE(computerSaid().empty());
    moveTo(600, 500);
    // An interactive window that does not take the move gets it twice; the tooltip is cleared.
    EXPECT_EQ(taken(), (Log{"list move", "list move", "button move", "button move", "panel move"}));
    EXPECT_TRUE(g_bWorldHover);
    EXPECT_EQ(computerSaid(), (Log{"computer tooltip "}));
    // While the options menu must slide out first, moves are ignored.
    ui->m_bMenuSlidePending = true;
    moveTo(130, 130);
    EXPECT_EQ(taken(), Log{});
    ui->m_bMenuSlidePending = false;
}

TEST_F(UIRoutingTest, WithoutAMousePointerWindowTheWorldIsLeftAlone) {
    enterGame();
    g_pMousePointerWnd = nullptr;
    delete cursor;
    cursor = nullptr;
    world.picks = 0;
    moveTo(320, 320);
    click(320, 320);
    EXPECT_EQ(world.picks, 0);
    EXPECT_TRUE(g_bWorldHover);
}

TEST_F(UIRoutingTest, TheFocusWindowGetsTheCharactersAndBothGetTheKeys) {
    auto* edit = probe("edit", kWndEditBox, 10, 10, 80, 20, 0.5f);
    auto* other = probe("other", kWndEditBox, 10, 40, 80, 20, 0.5f);
    EXPECT_FALSE(ui->HasFocus());
    ui->SetFocus(edit);
    EXPECT_TRUE(ui->HasFocus());
    ui->SetFocus(other);
    EXPECT_EQ(taken(), (Log{"edit focus", "edit unfocus", "other focus"}));
    EXPECT_FALSE(ui->ReleaseFocus(edit));
    EXPECT_EQ(ui->GetFocusWindow(), other);

    enterGame();
    type("i");
    EXPECT_EQ(taken(), (Log{"other char 105"}));
    tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(taken(), (Log{"other key 13", "other char 13"}));
    // The key reached the UI manager too: Enter with the game screens on.
    EXPECT_TRUE(ui->m_bEnterPressed);

    EXPECT_TRUE(ui->ReleaseFocus(other));
    EXPECT_EQ(taken(), (Log{"other unfocus"}));
    type("i");
    EXPECT_EQ(taken(), Log{});
    // A deleted window keeps nothing routed to it.
    ui->SetFocus(edit);
    ui->RemoveWindow(edit);
    delete edit;
    EXPECT_FALSE(ui->HasFocus());
}

TEST_F(UIRoutingTest, ADragScrollableTextBoxShowsTheDragCursor) {
    const FRect rect{600, 400, 780, 500};
    auto* text = new CTextBoxScrollBar("text", &rect, device, nullptr, nullptr);
    text->SetDepth(0.3f);
    ui->AddWindow(text);
    moveTo(650, 450);
    EXPECT_EQ(GetCursor(), g_hCursors[kCursorDrag]);
    EXPECT_FALSE(g_bWorldHover);
    text->SetInteractive(false);
    moveTo(652, 450);
    EXPECT_EQ(GetCursor(), g_hCursors[kCursorNormal]);
    // A right press there disarms the cursor but keeps the drag cursor.
    text->SetInteractive(true);
    moveTo(650, 450);
    cursor->SetAction(0x300, "Hit", 1);
    moveTo(651, 450);
    ASSERT_EQ(GetCursor(), g_hCursors[kCursorDrag]);
    mouseButton(SDL_BUTTON_RIGHT, true);
    EXPECT_FALSE(cursor->IsArmed());
    EXPECT_EQ(GetCursor(), g_hCursors[kCursorDrag]);
    EXPECT_TRUE(text->IsDragging());
    mouseButton(SDL_BUTTON_RIGHT, false);
}

// ---------------------------------------------------------------------------------------------
// The cursor window

TEST_F(UIRoutingTest, AnArmedStepFiresAtACreatureOnEveryClickOnceReleased) {
    enterGame();
    cursor->SetAction(0x300, "Hit", 0);
    EXPECT_EQ(GetCursor(), g_hCursors[kCursorArmed]);
    EXPECT_TRUE(cursor->IsArmed());
    // The arming click's release.
    mouseButton(SDL_BUTTON_LEFT, false);
    EXPECT_TRUE(cursor->IsReleased());
    click(320, 320);
    EXPECT_EQ(g_iPendingAction, 0x300);
    EXPECT_EQ(g_aPendingActionParams[0], 100);
    // Only fired, not selected.
    EXPECT_EQ(world.selected, 0);
    g_iPendingAction = 0;
    m_clock.advance(1000);
    click(321, 320);
    EXPECT_EQ(g_iPendingAction, 0x300);
    // On the ground: the step with parameter 0.
    g_iPendingAction = 0;
    m_clock.advance(1000);
    click(100, 500);
    EXPECT_EQ(g_iPendingAction, 0x300);
    EXPECT_EQ(g_aPendingActionParams[0], 0);
}

// A pile clicked with an armed step: a combat step is not spent on no one, the pile opens and the step
// stays armed for a creature; a step of another category (a drink) goes as on the ground.
TEST_F(UIRoutingTest, AnArmedCombatStepClickedOnAPileOpensItAndStaysArmed) {
    enterGame();
    const struct {
        int category;
        int32_t fired;
    } cases[] = {{0, 0}, {2, 0x3A0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        cursor->SetAction(0x3A0, "Step", c.category);
        mouseButton(SDL_BUTTON_LEFT, false);
        g_bPileOpenedByClick = false;
        g_iPendingAction = 0;
        m_clock.advance(1000);
        click(520, 320);
        EXPECT_EQ(g_iPendingAction, c.fired);
        EXPECT_EQ(g_aPendingActionParams[0], 0);
        EXPECT_TRUE(g_bPileOpenedByClick);
        const Log said = computerSaid();
        EXPECT_NE(std::find(said.begin(), said.end(), "opened by click"), said.end());
        EXPECT_TRUE(cursor->IsArmed());
        // The armed step still fires at a creature, and on the ground.
        g_iPendingAction = 0;
        m_clock.advance(1000);
        click(320, 320);
        EXPECT_EQ(g_iPendingAction, 0x3A0);
        EXPECT_EQ(g_aPendingActionParams[0], 100);
        g_iPendingAction = 0;
        m_clock.advance(1000);
        click(100, 500);
        EXPECT_EQ(g_iPendingAction, 0x3A0);
        EXPECT_EQ(g_aPendingActionParams[0], 0);
        g_iPendingAction = 0;
    }
}

TEST_F(UIRoutingTest, AClickBeforeTheArmingReleaseOnlySelects) {
    enterGame();
    cursor->SetAction(0x300, "Hit", 0);
    moveTo(320, 320);
    computerSaid();
    mouseButton(SDL_BUTTON_LEFT, true);
    EXPECT_EQ(g_iPendingAction, 0);
    EXPECT_EQ(world.selected, 100);
    EXPECT_EQ(computerSaid(), (Log{"target 100"}));
    mouseButton(SDL_BUTTON_LEFT, false);
    EXPECT_TRUE(cursor->IsReleased());
}

TEST_F(UIRoutingTest, CursorsFollowTheHoverTheArmingAndTheRightPress) {
    enterGame();
    moveTo(320, 320);
    EXPECT_EQ(GetCursor(), g_hCursors[kCursorTarget]);
    EXPECT_EQ(g_pHoveredCreature, &world.wolf);
    moveTo(100, 500);
    EXPECT_EQ(GetCursor(), g_hCursors[kCursorNormal]);
    EXPECT_EQ(g_pHoveredCreature, nullptr);
    // A step of another category armed before any combat step shows the armed picture too.
    cursor->SetAction(0x400, "Heal", 1);
    EXPECT_EQ(GetCursor(), g_hCursors[kCursorArmed]);
    moveTo(320, 320);
    EXPECT_EQ(GetCursor(), g_hCursors[kCursorTarget]);
    // A combat step: the combat target cursor over creatures.
    cursor->SetAction(0x300, "Hit", 0);
    moveTo(321, 320);
    EXPECT_EQ(GetCursor(), g_hCursors[kCursorCombatTarget]);
    moveTo(100, 500);
    EXPECT_EQ(GetCursor(), g_hCursors[kCursorArmed]);
    mouseButton(SDL_BUTTON_RIGHT, true);
    EXPECT_FALSE(cursor->IsArmed());
    EXPECT_EQ(GetCursor(), g_hCursors[kCursorNormal]);
    EXPECT_EQ(g_hTargetCursor, g_hCursors[kCursorTarget]);
    mouseButton(SDL_BUTTON_RIGHT, false);
    // The cursor lock keeps the picture.
    g_bCursorLock = true;
    moveTo(320, 320);
    EXPECT_EQ(GetCursor(), g_hCursors[kCursorNormal]);
    g_bCursorLock = false;
}

TEST_F(UIRoutingTest, HoveringShowsTheTargetOrThePileAndFallsBackToTheSelectedTarget) {
    enterGame();
    computerSaid();
    moveTo(320, 320);
    EXPECT_EQ(computerSaid(), (Log{"computer tooltip ", "target 100"}));
    moveTo(520, 320);
    EXPECT_EQ(computerSaid(),
              (Log{"computer tooltip ", "backpack 7", "shown flag cleared", "not opened by click"}));
    EXPECT_EQ(g_pHoveredPile, &world.pile);
    // Off the pile: its view fades, and without a selected target the target view is cleared.
    moveTo(100, 500);
    EXPECT_EQ(computerSaid(), (Log{"computer tooltip ", "backpack fades", "target cleared"}));
    world.selected = 100;
    moveTo(101, 500);
    EXPECT_EQ(computerSaid(), (Log{"computer tooltip ", "target 100"}));
    world.selected = 55;
    moveTo(102, 500);
    EXPECT_EQ(computerSaid(), (Log{"computer tooltip ", "target fades"}));
    // A pile opened by a click keeps its view while it shows.
    click(520, 320);
    EXPECT_TRUE(g_bPileOpenedByClick);
    computerSaid();
    computer->backPackVisible = true;
    moveTo(521, 321);
    EXPECT_EQ(computerSaid(), (Log{"computer tooltip "}));
}

TEST_F(UIRoutingTest, ADoubleClickOnAPileTakesIt) {
    enterGame();
    moveTo(520, 320);
    computerSaid();
    doubleClick();
    // The first press opened the pile's view.
    ASSERT_TRUE(g_bPileOpenedByClick);
    EXPECT_EQ(g_iPendingAction, kTakePileAction);
    EXPECT_EQ(g_aPendingActionParams[0], 7);
    EXPECT_EQ(computerSaid(), (Log{"backpack 7", "opened by click", "backpack fades", "shown flag cleared",
                                   "selection cleared"}));
    mouseButton(SDL_BUTTON_LEFT, false);
}

TEST_F(UIRoutingTest, OutsideTheGameTheHoverChangesNothing) {
    world.picks = 0;
    moveTo(320, 320);
    EXPECT_EQ(world.picks, 0);
    EXPECT_EQ(g_pHoveredCreature, nullptr);
    EXPECT_EQ(computerSaid(), (Log{"computer tooltip "}));
    EXPECT_EQ(GetCursor(), g_hCursors[kCursorNormal]);
}

TEST_F(UIRoutingTest, TheCursorWindowKeepsFourNamedStatesAndDrawsNothing) {
    char name[CCursor::kStateNameSize];
    for (int state = 0; state < CCursor::kCursorStates; ++state) {
        cursor->SetTextureState(state);
        cursor->GetStateName(name);
        EXPECT_EQ(std::string(name), "Cursor_" + std::to_string(state));
    }
    cursor->SetStateName("a state name longer than the twenty-nine characters it keeps");
    cursor->GetStateName(name);
    EXPECT_EQ(std::string(name), "a state name longer than the ");
    cursor->SetStateValue(3, 42);
    EXPECT_EQ(cursor->GetStateValue(3), 42);
    EXPECT_EQ(cursor->GetStateValue(4), 0);
    cursor->SetStateTexCoords(FRect{0, 0, 0.5f, 0.5f}, 3);
    FRect coords;
    cursor->GetStateTexCoords(coords, 3);
    EXPECT_FLOAT_EQ(coords.right, 0.5f);
    WindowList list;
    cursor->CollectVisible(&list);
    ASSERT_EQ(list.Count(), 1);
    draws().clear();
    cursor->SetDevice(device);
    cursor->Render();
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(cursor->GetType(), kWndCursor);
}
