#include "screens/MissionsModule.h"

#include "screens/ListedWindow.h"
#include "screens/MissionsWindow.h"

// A listed view lies on its parent without being among its children: it forgets it, so that the UI
// manager may delete the windows in any order. A view among its parent's children may be gone already.
CMissionsModule::~CMissionsModule() {
    if (m_pView && m_bListed) {
        m_pView->ExchangeParent(nullptr);
    }
}

void CMissionsModule::CreateView(CinWnd* parent) {
    if (!parent || m_pView) {
        return;
    }
    const FRect rect{21.0f, 103.0f, 376.0f, 470.0f};
    m_pView = new CMissionsWindow("MissionsFormView", rect, parent->GetDevice(), parent, this);
    m_pView->SetFadeDelay(kFadeDelay);
    m_pView->Show(false, false, CinWnd::kNow);
    m_bListed = listBesideParent(m_pView, parent);
}

void CMissionsModule::Show(bool show) {
    if (m_pView) {
        m_pView->Show(show, true, CinWnd::kNow);
    }
}
