/*
 * Gives the module events empty defaults, so a screen overrides just those it needs; ToggleShow
 * alone has logic and drives the virtual Show.
 */
#include "ui/UIModule.h"

void CUIModule::Bind(CinWnd* const*) {}

void CUIModule::OnPress(CinWnd*) {}

void CUIModule::OnClick(CinWnd*) {}

void CUIModule::Show(bool) {}

bool CUIModule::OnValueChanged(CinWnd*) {
    return false;
}

void CUIModule::ToggleShow() {
    // Flipped first, so an override of Show already sees the new state.
    m_bVisible = !m_bVisible;
    Show(m_bVisible);
}

void CUIModule::OnItemSelect(CinWnd*, CinWnd*) {}

void CUIModule::OnItemHit(CinWnd*) {}

void CUIModule::OnItemActivate(CinWnd*) {}

void CUIModule::OnItemDeselect(CinWnd*) {}

void CUIModule::Update() {}

void CUIModule::OnMessageOk(CinWnd*) {}

void CUIModule::OnMessageCancel(CinWnd*) {}

void CUIModule::OnTextChanged(CinWnd*) {}
