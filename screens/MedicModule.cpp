/*
 * Takes a swinging panel and its six buttons from the table by slot, and keeps the panel hidden
 * whatever Show is asked.
 */
#include "screens/MedicModule.h"

#include "screens/ScreenBinding.h"
#include "ui/ArcSlideWindow.h"
#include "ui/Button.h"
#include "ui/ScreenSteps.h"

namespace {

constexpr const char* kMedicModuleName = "Medic module";

} // namespace

CMedicModule::~CMedicModule() {
    delete m_pRootWnd;
    m_pRootWnd = nullptr;
}

void CMedicModule::Bind(CinWnd* const* table) {
    m_pRoot = bindSlot<CArcSlideWindow>(table, kRootSlot, kWndArcSlide, kMedicModuleName);
    for (int i = 0; i < kButtons; ++i) {
        m_apButtons[i] = bindSlot<CButton>(table, kFirstButtonSlot + i, kWndButton, kMedicModuleName);
    }
    // The base's root pointer and m_pRoot name the same window, so the destructor deletes only
    // one.
    m_pRootWnd = m_pRoot;
    showAtOnce(m_pRoot, false);
}

void CMedicModule::Show(bool) {
    m_bVisible = false;
    showAtOnce(m_pRoot, false);
}
