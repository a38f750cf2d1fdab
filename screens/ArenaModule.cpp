/*
 * Drives a two-level button menu whose state is m_iMode, 0 or 1. Bind() must come first: it
 * fetches the windows from the layout's table and leaves the root hidden at level 0. Clicks then
 * switch the level through ShowLevel(), and Show() applies the kept level again, so a page that is
 * hidden and reopened returns to the level it was left on.
 */
#include "screens/ArenaModule.h"

#include "screens/ScreenBinding.h"
#include "ui/Frame.h"
#include "ui/ScreenSteps.h"
#include "ui/TextButton.h"

#include <algorithm>

namespace {

constexpr const char* kArenaModuleName = "Arena module";

} // namespace

CArenaModule::CArenaModule() {
    m_iModuleId = kModuleId;
}

CTextButton* CArenaModule::GetFirstLevelButton(int i) const {
    return i >= 0 && i < kLevelButtons ? m_apFirst[i] : nullptr;
}

CTextButton* CArenaModule::GetSecondLevelButton(int i) const {
    return i >= 0 && i < kLevelButtons ? m_apSecond[i] : nullptr;
}

void CArenaModule::Bind(CinWnd* const* table) {
    m_pRootWnd = bindSlot<CinWnd>(table, kRootSlot, kWndPlain, kArenaModuleName);
    for (int i = 0; i < kLevelButtons; ++i) {
        // With three buttons to a level, the first level takes slots 1 to 3 and the second 4 to 6,
        // followed by the spare at 7.
        m_apFirst[i] = bindSlot<CTextButton>(table, kFirstLevelSlot + i, kWndTextButton, kArenaModuleName);
        m_apSecond[i] = bindSlot<CTextButton>(table, kSecondLevelSlot + i, kWndTextButton, kArenaModuleName);
    }
    m_pSpare = bindSlot<CTextButton>(table, kSpareSlot, kWndTextButton, kArenaModuleName);
    m_pFrame = bindSlot<CFrame>(table, kFrameSlot, kWndFrame, kArenaModuleName);
    m_pBack = bindSlot<CTextButton>(table, kBackSlot, kWndTextButton, kArenaModuleName);
    if (m_pRootWnd) {
        m_pRootWnd->SetColor(kRootColor);
    }
    if (m_pFrame) {
        m_pFrame->SetColor(kFrameColor);
    }
    if (m_apSecond[0]) {
        for (CTextButton* button : m_apSecond) {
            showAtOnce(button, false);
        }
    }
    m_iMode = 0;
    showAtOnce(m_pRootWnd, false);
}

// Exactly one row is visible for level 0 or 1; another value would hide both.
void CArenaModule::ShowLevel(int level) {
    m_iMode = level;
    for (int i = 0; i < kLevelButtons; ++i) {
        showAtOnce(m_apFirst[i], level == 0);
        showAtOnce(m_apSecond[i], level == 1);
    }
}

void CArenaModule::OnClick(CinWnd* widget) {
    // A button that was not bound is null in the arrays, so a null widget would otherwise match
    // it.
    if (!widget) {
        return;
    }
    // Which of the three was clicked is not kept: each opens the same second level.
    if (std::find(std::begin(m_apFirst), std::end(m_apFirst), widget) != std::end(m_apFirst)) {
        ShowLevel(1);
    }
    if (widget == m_pBack && m_iMode == 1) {
        ShowLevel(0);
    }
}

void CArenaModule::Show(bool show) {
    m_bVisible = show;
    showAtOnce(m_pRootWnd, show);
    // Showing the root shows every button under it: the level not chosen is hidden again.
    if (show) {
        ShowLevel(m_iMode);
    }
}
