#pragma once
// CCreationScreen: a screen of the character creation chain, built in code on the main menu's root and
// made by the creation container, which hands it the menu's creation buttons. A screen moves the player
// on by hiding itself and letting the container show another; the appearance choices it makes reach
// the local player's model through the start parameters.

#include "ui/UIModule.h"

class CCustomizeModule;

class CCreationScreen : public CUIModule {
public:
    // A choice (a skin, head or variant) moved one step in the direction among `count` choices: forward
    // wraps to 0, back from 0 to count - 1; 0 when there are none.
    static int StepChoice(int value, int count, int direction);

protected:
    // The module id and the hidden root of the name on the menu's root at the depth (no root without a
    // menu root).
    CCreationScreen(CCustomizeModule* container, int moduleId, const char* rootName, CinWnd* menuRoot,
                    float depth);

    // This screen away, the container on another screen.
    void GoTo(int screen);
    // The start parameters applied to the local player's model, which rebuilds its appearance.
    static void ApplyStartParameters();

    CCustomizeModule* m_pContainer = nullptr;
};
