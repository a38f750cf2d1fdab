/*
 * Drives the client by clicks and keys to the points where the character choice tests begin: the
 * choice with its list received, the race page of a new character, or the menu after leaving the
 * world. SetUp fetches the screens through the options module, and the other steps rely on those
 * pointers. startCreation goes through reachChoice first, so a test calls one or the other.
 */
#include "tests/screens/ChoiceFixture.h"

#include "logic/LogicServices.h"
#include "net/PlayerLogic.h"
#include "screens/ScreenCalls.h"
#include "ui/EditBox.h"
#include "ui/TextButton.h"

void ChoiceTest::SetUp() {
    ScreenTest::SetUp();
    loadStartRaceParameters();
    options = module<COptionsModule>(UIModuleKind::Options);
    ASSERT_NE(options, nullptr);
    customize = options->GetCustomize();
    ASSERT_NE(customize, nullptr);
    choice = customize->GetChoice();
    race = customize->GetRaceScreen();
    ASSERT_NE(choice, nullptr);
    ASSERT_NE(race, nullptr);
    // The character list reaches the choice as in the client.
    LogicServices services = logicServices();
    // Adds to a copy of the services already set and puts it back, so the ones installed before
    // stay in place.
    addScreenLogicServices(services);
    setLogicServices(services);
    settle();
}

void ChoiceTest::TearDown() {
    g_pStartRaceParameters = nullptr;
    ScreenTest::TearDown();
}

void ChoiceTest::reachChoice() {
    click("Connect");
    settle();
    // A fatal failure inside a helper only returns from that helper; the wrapper ends this step
    // too.
    ASSERT_NO_FATAL_FAILURE(logIn());
    frame();
    ASSERT_EQ(ui->m_iState, kStateMenu);
    ASSERT_TRUE(
        frameUntil([] { return g_iStartInforamtionsStatus == 4 && g_pCaptureWnd == nullptr; }, 400, 350))
        << "no character list";
}

void ChoiceTest::startCreation() {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    clickSlot(2);
    clickAction(CChooseCharacterModule::kNew);
    settle();
    ASSERT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kRaceScreen);
    ASSERT_TRUE(race->GetRootWindow()->IsVisible());
}

void ChoiceTest::escapeFromTheWorld() {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    // Held over one frame, so that a frame runs while the key is down.
    key(SDL_SCANCODE_ESCAPE, true);
    frame();
    key(SDL_SCANCODE_ESCAPE, false);
    frameFor(600);
    ASSERT_EQ(ui->m_iState, kStateMenu);
}

void ChoiceTest::clickSlot(int slot) {
    click(choice->GetSlotButton(slot));
}

void ChoiceTest::clickAction(int action) {
    click(choice->GetActionButton(action));
}

std::string ChoiceTest::textOf(const CEditBox* box) {
    // A missing box gives a readable text, so a comparison fails with it instead of dereferencing
    // null.
    return box ? box->Text() : "(no box)";
}
