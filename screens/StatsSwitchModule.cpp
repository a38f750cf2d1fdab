/*
 * Lets two toggle buttons choose which of two pages is visible. CreateButtons has to come before
 * the page setters, because Adopt hands m_pSlide to each root as its new parent. From then on
 * m_pSelected alone decides: SelectedPage and OtherPage derive from it, and ShowSelected applies
 * the result after a press or when the switch is shown.
 */
#include "screens/StatsSwitchModule.h"

#include "ui/TextButton.h"

namespace {

constexpr const char* kStatsButtonFont = "Arial";
constexpr int kStatsButtonFontSize = -9;
constexpr float kStatsButtonTop = 75.0f;
constexpr float kStatsButtonWidth = 65.0f;
constexpr float kStatsButtonHeight = 20.0f;
// The buttons lie this much deeper than the slide window.
constexpr float kButtonsBehind = 0.05f;

void showPage(CUIModule* page, bool show) {
    if (page) {
        page->Show(show);
    }
}

} // namespace

// The adopted roots lie on the slide window without being among its children: they forget it, so that
// the UI manager may delete the windows in any order.
CStatsSwitchModule::~CStatsSwitchModule() {
    for (CinWnd* root : m_apAdopted) {
        // A root that has been given another parent since is left alone. The roots are read here,
        // so they must still exist when the switch is destroyed.
        if (root && root->GetParent() == m_pSlide) {
            root->ExchangeParent(nullptr);
        }
    }
}

CTextButton* CStatsSwitchModule::MakeButton(const char* name, float x, const char* caption, int state) {
    auto* button =
        new CTextButton(name, x, kStatsButtonTop, kStatsButtonWidth, kStatsButtonHeight,
                        m_pSlide->GetDevice(), kStatsButtonFont, kStatsButtonFontSize, 0, m_pSlide, this);
    button->SetText(caption);
    button->SetTextureState(state);
    button->SetDepth(m_pSlide->GetDepth() + kButtonsBehind);
    button->SetMode(CButton::kToggleButton);
    // Hidden at once, before the fade delay is set for later calls.
    button->Show(false, false, CinWnd::kNow);
    button->SetFadeDelay(kFadeDelay);
    m_pSlide->AddChild(button);
    return button;
}

void CStatsSwitchModule::CreateButtons(CinWnd* slideWindow) {
    // A second call is ignored, so the buttons are made once and the first slide window stays.
    if (!slideWindow || m_pSlide) {
        return;
    }
    m_pSlide = slideWindow;
    m_pBaseButton = MakeButton("BaseStats", 90.0f, "Base", 1);
    // The first button ends at 90 + 65 = 155, which leaves a gap of 5.5.
    m_pProtectionButton = MakeButton("ProtectionStats", 160.5f, "Protection", 0);
    m_pSelected = m_pBaseButton;
}

CinWnd* CStatsSwitchModule::Adopt(CUIModule* page) {
    CinWnd* root = page ? page->GetRootWindow() : nullptr;
    if (!root) {
        return nullptr;
    }
    // Taken out of the old parent's children while that parent can still be asked for; otherwise
    // it would keep listing a root that now belongs elsewhere.
    if (CinWnd* parent = root->GetParent()) {
        parent->RemoveChild(root);
    }
    root->ExchangeParent(m_pSlide);
    page->Show(false);
    root->SetFadeDelay(kFadeDelay);
    return root;
}

void CStatsSwitchModule::SetBaseModule(CUIModule* page) {
    m_pBasePage = page;
    m_apAdopted[0] = Adopt(page);
}

void CStatsSwitchModule::SetProtectionModule(CUIModule* page) {
    m_pProtectionPage = page;
    m_apAdopted[1] = Adopt(page);
}

CUIModule* CStatsSwitchModule::SelectedPage() const {
    // Before CreateButtons both pointers are null and would compare equal; the second test makes
    // the base page the answer then.
    return m_pSelected == m_pProtectionButton && m_pSelected ? m_pProtectionPage : m_pBasePage;
}

CUIModule* CStatsSwitchModule::OtherPage() const {
    return SelectedPage() == m_pBasePage ? m_pProtectionPage : m_pBasePage;
}

void CStatsSwitchModule::OnPress(CinWnd* widget) {
    if (!widget || (widget != m_pBaseButton && widget != m_pProtectionButton)) {
        return;
    }
    auto* pressed = static_cast<CTextButton*>(widget);
    // Releases the former button. When the selected button is pressed again this is skipped, and
    // setting state 1 below keeps it pressed.
    if (pressed->GetTextureState() == 1 && m_pSelected && m_pSelected != pressed) {
        m_pSelected->SetTextureState(0);
    }
    pressed->SetTextureState(1);
    m_pSelected = pressed;
    ShowSelected();
    Update();
}

void CStatsSwitchModule::ShowSelected() {
    for (CTextButton* button : {m_pBaseButton, m_pProtectionButton}) {
        if (button) {
            button->Show(true, true, CinWnd::kNow);
        }
    }
    CUIModule* selected = SelectedPage();
    CUIModule* other = OtherPage();
    // Both are the same only if both setters got the same page or none; hiding it would then undo
    // the choice.
    if (other != selected) {
        showPage(other, false);
    }
    showPage(selected, true);
}

void CStatsSwitchModule::Show(bool show) {
    m_bVisible = show;
    if (show) {
        ShowSelected();
        Update();
        return;
    }
    for (CTextButton* button : {m_pBaseButton, m_pProtectionButton}) {
        if (button) {
            button->Show(false, true, CinWnd::kNow);
        }
    }
    showPage(m_pBasePage, false);
    showPage(m_pProtectionPage, false);
}

void CStatsSwitchModule::Update() {
    // The hidden page is updated as well, so its values are current when it is switched to.
    for (CUIModule* page : {m_pBasePage, m_pProtectionPage}) {
        if (page) {
            page->Update();
        }
    }
}
