#include "screens/DingsModule.h"

#include "logic/Model.h"
#include "screens/ScreenBinding.h"
#include "screens/SkillListFill.h"
#include "screens/SkillsListsModule.h"
#include "ui/Button.h"
#include "ui/SlideWindow.h"

namespace {

constexpr const char* kDingsModuleName = "Attack skills module";

} // namespace

CDingsModule::CDingsModule() {
    m_iModuleId = kModuleId;
}

void CDingsModule::Bind(CinWnd* const* table) {
    m_pRootWnd = bindSlot<CinWnd>(table, kRootSlot, kWndPlain, kDingsModuleName);
    for (int i = 0; i < kCategories; ++i) {
        m_apButtons[i] = bindSlot<CButton>(table, kFirstButtonSlot + i, kWndButton, kDingsModuleName);
    }
    if (m_apButtons[0]) {
        m_apButtons[0]->SetTooltip("Attack Skills");
    }
}

CinWnd* CDingsModule::GetListButton(int i) {
    return i >= 0 && i < kCategories ? m_apButtons[i] : nullptr;
}

void CDingsModule::OnClick(CinWnd* window) {
    for (int i = 0; i < kCategories; ++i) {
        if (window && window == m_apButtons[i]) {
            Toggle(i + 1);
        }
    }
}

// The open category closes the lists; another opens them with its skills (the step list slides back in
// when a category was open), and the remembered skill is forgotten either way. The category the lists
// were closed on opens with the skill chosen then, its steps shown.
void CDingsModule::Toggle(int category) {
    if (!m_pLists) {
        return;
    }
    if (category == m_iOpenCategory) {
        Close();
        return;
    }
    const int chosenBefore = category == m_iClosedCategory ? m_iClosedSkill : -1;
    ForgetClosedSkill();
    m_pLists->Show(true);
    m_pLists->ForgetRememberedSkill();
    FillSkills(category - 1);
    CSlideWindow* inner = m_pLists->GetInner();
    if (m_iOpenCategory != 0 && inner && !inner->IsInFirstPosition()) {
        inner->Transit();
    }
    m_iOpenCategory = category;
    Update();
    if (chosenBefore != -1) {
        m_pLists->ChooseSkillAgain(chosenBefore);
    }
}

void CDingsModule::Close() {
    m_iClosedCategory = m_iOpenCategory;
    m_iClosedSkill = m_pLists->GetRememberedEntry(0);
    m_pLists->Show(false);
    clearList(m_pLists->GetStepList());
    m_iOpenCategory = 0;
}

void CDingsModule::ForgetClosedSkill() {
    m_iClosedCategory = 0;
    m_iClosedSkill = -1;
}

void CDingsModule::FillSkills(int category) {
    if (g_pPlayer) {
        fillSkillList(m_pLists->GetSkillList(), *g_pPlayer, category);
    }
    clearList(m_pLists->GetStepList());
}

// Hidden (the game screens go off: F5, Escape), the bar closes the lists and keeps their category and
// skill; shown again (F5, Resume), it opens them as they were. A second hide keeps what the first kept.
void CDingsModule::Show(bool show) {
    m_bVisible = show;
    if (m_pRootWnd) {
        m_pRootWnd->Show(show, false, CinWnd::kNow);
    }
    if (show) {
        Update();
        const int hidden = m_iHiddenCategory;
        m_iHiddenCategory = 0;
        if (hidden != 0) {
            Toggle(hidden);
        }
        return;
    }
    if (m_pLists && m_iOpenCategory != 0) {
        m_iHiddenCategory = m_iOpenCategory;
        Close();
    }
}

// A log-in or a leave: the next world starts with the lists closed, as at the first entry.
void CDingsModule::ForgetLists() {
    m_iHiddenCategory = 0;
    ForgetClosedSkill();
}

void CDingsModule::Update() {
    if (!m_pLists) {
        return;
    }
    if (m_iOpenCategory != 0) {
        FillSkills(m_iOpenCategory - 1);
    }
    m_pLists->SetSelectedSkill(-1);
    clearList(m_pLists->GetStepList());
}

// The steps the list shows already keep their places (a refresh while the skill is chosen).
void CDingsModule::Refresh(int skillId) {
    if (m_pLists && g_pPlayer) {
        m_pLists->SetShownSteps(skillId, fillStepList(m_pLists->GetStepList(), *g_pPlayer, skillId,
                                                      m_pLists->GetShownSteps(skillId)));
    }
}

void CDingsModule::UpdateKeepingSkill() {
    Update();
    if (m_pLists) {
        m_pLists->MarkRememberedSkill();
    }
}
