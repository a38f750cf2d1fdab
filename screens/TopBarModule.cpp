/*
 * Binds the strip's root and two buttons from the layout table, then shows or hides them through
 * the root alone.
 */
#include "screens/TopBarModule.h"

#include "screens/ScreenBinding.h"
#include "screens/WidgetSteps.h"
#include "ui/ScreenSteps.h"

namespace {

constexpr const char* kTopBarModuleName = "Top bar module";

} // namespace

// Table slots 1 and 2 become buttons 0 and 1; a null button gets no tooltip.
void CTopBarModule::Bind(CinWnd* const* table) {
    m_pRootWnd = bindSlot<CinWnd>(table, kRootSlot, kWndPlain, kTopBarModuleName);
    for (int i = 0; i < 2; ++i) {
        m_apSlots[i] = bindSlot<CButton>(table, kFirstSlot + i, kWndButton, kTopBarModuleName);
        setEnabled(m_apSlots[i], false);
        if (m_apSlots[i]) {
            m_apSlots[i]->SetTooltip(kSlotTooltip);
        }
    }
}

void CTopBarModule::Show(bool show) {
    m_bVisible = show;
    showAtOnce(m_pRootWnd, show);
}
