/*
 * Builds a hidden root window for one creation screen and, when the menu's next button is clicked,
 * fades that root out and has the container select the choice screen.
 */
#include "screens/CustomizeStartTextModule.h"

#include "screens/CustomizeModule.h"
#include "screens/OptionPageWindows.h"
#include "screens/OptionsModule.h"
#include "ui/Button.h"

CCustomizeStartTextModule::CCustomizeStartTextModule(CCustomizeModule* container, CinWnd* menuRoot,
                                                     float depth)
    : m_pContainer(container) {
    m_iModuleId = kModuleId;
    m_bVisible = false;
    m_pRootWnd = makeScreenRoot("CustomizeStartTextMainWnd", menuRoot, depth, this);
}

void CCustomizeStartTextModule::Show(bool show) {
    fadeScreen(this, show);
}

void CCustomizeStartTextModule::OnClick(CinWnd* widget) {
    // Without a container there is no button to compare with, so the click is ignored.
    COptionsModule* options = m_pContainer ? m_pContainer->GetOptions() : nullptr;
    if (widget && options && widget == options->GetNextButton()) {
        Show(false);
        m_pContainer->Select(CCustomizeModule::kChoiceScreen);
    }
}
