/*
 * Gives the creation screens what they share: a hidden root to build on, the hand-over to another
 * screen through the container, and wrapping steps through a list of choices.
 */
#include "screens/CreationScreen.h"

#include "logic/StartRaceParameters.h"
#include "screens/CustomizeModule.h"
#include "screens/OptionPageWindows.h"

CCreationScreen::CCreationScreen(CCustomizeModule* container, int moduleId, const char* rootName,
                                 CinWnd* menuRoot, float depth)
    : m_pContainer(container) {
    m_iModuleId = moduleId;
    m_bVisible = false;
    m_pRootWnd = makeScreenRoot(rootName, menuRoot, depth, this);
}

void CCreationScreen::GoTo(int screen) {
    Show(false);
    if (m_pContainer) {
        m_pContainer->Select(screen);
    }
}

int CCreationScreen::StepChoice(int value, int count, int direction) {
    if (count <= 0) {
        return 0;
    }
    // A direction of zero also steps back. The value must already lie in 0 to count - 1: with 3
    // choices, 2 steps forward to 0.
    if (direction > 0) {
        return (value + 1) % count;
    }
    return value == 0 ? count - 1 : value - 1;
}

void CCreationScreen::ApplyStartParameters() {
    if (g_pStartRaceParameters) {
        g_pStartRaceParameters->Apply();
    }
}
