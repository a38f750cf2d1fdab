#pragma once
// The character screens under test: the screen fixture with the race start parameters loaded for the
// local player (as start-up loads them), the main menu's creation container and its screens, and the
// way to the character choice a player takes (the first tab open, logged in, the character list there).

#include "tests/screens/ScreenFixture.h"

#include "logic/StartRaceParameters.h"
#include "screens/ChooseCharacterModule.h"
#include "screens/CustomizeModule.h"
#include "screens/OptionsModule.h"
#include "screens/RaceDescriptionModule.h"

#include <string>

class ChoiceTest : public ScreenTest {
protected:
    ChoiceTest() = default;
    explicit ChoiceTest(bool gl) : ScreenTest(gl) {}
    // On OpenGL, at another display mode than 800 x 600.
    ChoiceTest(int width, int height) : ScreenTest(true, width, height) {}

    void SetUp() override;
    void TearDown() override;

    // The first tab open, logged in (UI state 1) and the character list arrived: the wait box is gone
    // and the three slots are filled.
    void reachChoice();
    // The choice reached, New on the free third slot: the race screen of the local player's race.
    void startCreation();
    // In the world as "Tessaly", then Escape: the menu with the character choice in its Escape look.
    void escapeFromTheWorld();
    // The slot button of that slot (0 to 2), then Play, New or Delete clicked.
    void clickSlot(int slot);
    void clickAction(int action);
    static std::string textOf(const CEditBox* box);

    COptionsModule* options = nullptr;
    CCustomizeModule* customize = nullptr;
    CChooseCharacterModule* choice = nullptr;
    CRaceDescriptionModule* race = nullptr;
};

class ChoiceGLTest : public ChoiceTest {
protected:
    ChoiceGLTest() : ChoiceTest(true) {}
};
