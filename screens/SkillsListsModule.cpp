#include "screens/SkillsListsModule.h"

#include "engine/InputStep.h"
#include "engine/SelectionColorFade.h"
#include "logic/ActionInstance.h"
#include "logic/ActionStep.h"
#include "logic/Model.h"
#include "logic/Truncate.h"
#include "logic/WorldLogic.h"
#include "platform/sys/SysClock.h"
#include "screens/ComputerModule.h"
#include "screens/PendingStep.h"
#include "screens/ScreenBinding.h"
#include "screens/SelectionFrame.h"
#include "screens/TargetStatsView.h"
#include "sound/BackgroundMusic.h"
#include "ui/Button.h"
#include "ui/Cursor.h"
#include "ui/ItemGrid.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/SlideWindow.h"
#include "ui/UI.h"

#include <utility>

namespace {

constexpr const char* kListsModuleName = "Skills lists module";
constexpr const char* kListSelectionName = "InventorySelectionWindow";
constexpr float kMillisecondsPerSecond = 1000.0f;

CCursor* mouseCursor() {
    return dynamic_cast<CCursor*>(g_pMousePointerWnd);
}

// The creature the target view holds: 0 without one (its -1 included) or without the view.
int32_t targetViewTarget() {
    const CComputerModule* computer = computerScreen();
    const CTargetStatsView* view = computer ? computer->GetTargetView() : nullptr;
    const int32_t target = view ? view->GetTarget() : -1;
    return target == -1 ? 0 : target;
}

void setTooltip(CButton* button, const char* text) {
    if (button) {
        button->SetTooltip(text);
    }
}

double worldTime(const Model& player) {
    return player.m_pOwner ? player.m_pOwner->m_dGameTime : 0.0;
}

} // namespace

CSkillsListsModule::CSkillsListsModule() {
    m_iModuleId = kModuleId;
}

void CSkillsListsModule::Bind(CinWnd* const* table) {
    m_pRoot = bindSlot<CSlideWindow>(table, kRootSlot, kWndSlide, kListsModuleName);
    m_pSkillList = bindSlot<CListView>(table, kSkillListSlot, kWndListView, kListsModuleName);
    m_pInner = bindSlot<CSlideWindow>(table, kInnerSlot, kWndSlide, kListsModuleName);
    m_pStepList = bindSlot<CListView>(table, kStepListSlot, kWndListView, kListsModuleName);
    m_pRootWnd = m_pRoot;
    if (m_pRoot) {
        m_pRoot->Show(false, false, CinWnd::kNow);
    }
    if (m_pInner) {
        m_pInner->RecursiveShow();
        m_pInner->Transit();
        m_pInner->Show(false, false, CinWnd::kNow);
    }
    PrepareList(m_pSkillList);
    PrepareList(m_pStepList);
}

void CSkillsListsModule::PrepareList(CListView* list) {
    if (!list) {
        return;
    }
    list->SetHighlightColor(kHighlightColor);
    // The selection picture at its own size.
    list->SetSelectionWnd(makeSelectionFrame(kListSelectionName, this, list->GetDevice(), 0.0f));
    setTooltip(list->GetNextButton(), "Next");
    setTooltip(list->GetPrevButton(), "Previous");
    list->SetFadeDelay(kFadeDelay);
}

CListView* CSkillsListsModule::GetList(int i) {
    return i == 0 ? m_pSkillList : (i == 1 ? m_pStepList : nullptr);
}

int CSkillsListsModule::GetRememberedEntry(int i) {
    return i >= 0 && i < 2 ? m_aiRemembered[i] : -1;
}

void CSkillsListsModule::SetRememberedEntry(int i, int entry) {
    if (i >= 0 && i < 2) {
        m_aiRemembered[i] = entry;
    }
}

// The lists slide only when the flag changes: the start-up hides them twice before a frame has moved
// the root (its row, then the log-in state's switch of the game screens), and a second Transit would
// reverse the first slide and leave the empty lists on screen.
void CSkillsListsModule::Show(bool show) {
    const bool changed = show != m_bVisible;
    m_bVisible = show;
    m_iSelectedSkill = -1;
    if (!show) {
        ForgetRememberedSkill();
    }
    if (!changed) {
        return;
    }
    if (m_pRoot && show && !m_pRoot->IsInFirstPosition()) {
        m_pRoot->Transit();
    }
    if (m_pRoot && !show && m_pRoot->IsInFirstPosition()) {
        if (m_pInner && !m_pInner->IsInFirstPosition()) {
            m_pInner->Transit();
        }
        m_pRoot->Transit();
    }
}

bool CSkillsListsModule::OnValueChanged(CinWnd* window) {
    auto* icon = window && window->GetType() == kWndItemIcon ? dynamic_cast<CItemIcon*>(window) : nullptr;
    if (!icon) {
        return false;
    }
    if (CComputerModuleBase* computer = g_pUI ? g_pUI->GetComputerModule() : nullptr) {
        computer->SetTooltip(icon->GetDescription(), icon);
    }
    return true;
}

void CSkillsListsModule::OnItemSelect(CinWnd* window, CinWnd* list) {
    auto* icon = dynamic_cast<CItemIcon*>(window);
    if (!icon || !list) {
        return;
    }
    if (list == m_pSkillList) {
        ChooseSkill(icon);
    } else if (list == m_pStepList) {
        if (CCursor* cursor = mouseCursor()) {
            cursor->SetAction(static_cast<int>(icon->GetData()), icon->GetDescription(), icon->GetTag());
        }
    }
}

void CSkillsListsModule::ForgetRememberedSkill() {
    m_aiRemembered[0] = -1;
    m_iShownStepsSkill = -1;
    m_ShownSteps.clear();
}

const std::vector<int32_t>* CSkillsListsModule::GetShownSteps(int skillId) const {
    return skillId != -1 && skillId == m_iShownStepsSkill ? &m_ShownSteps : nullptr;
}

void CSkillsListsModule::SetShownSteps(int skillId, std::vector<int32_t> steps) {
    m_iShownStepsSkill = skillId;
    m_ShownSteps = std::move(steps);
}

// A skill chosen by the player lists its steps highest first, also when they showed already.
void CSkillsListsModule::ChooseSkill(CItemIcon* icon) {
    ListStepsOf(icon->GetItemIndex());
    if (CCursor* cursor = mouseCursor()) {
        cursor->ResetAction();
    }
    if (m_pInner && m_pInner->IsInFirstPosition()) {
        m_pInner->Transit();
    }
}

void CSkillsListsModule::ListStepsOf(int skillId) {
    m_iShownStepsSkill = -1;
    m_iSelectedSkill = skillId;
    m_aiRemembered[0] = skillId;
    if (CDingsModuleBase* bar = g_pUI ? g_pUI->GetDingsModule() : nullptr) {
        bar->Refresh(skillId);
    }
}

// The steps plate slid back under the skill plate when the lists closed; when the lists were hidden
// before it got there, its slide waits, still moving, and a Transit turns it back out.
void CSkillsListsModule::ChooseSkillAgain(int skillId) {
    if (!m_pSkillList) {
        return;
    }
    m_pSkillList->SelectByIndex(skillId);
    const CItemIcon* marked = m_pSkillList->GetMarkedIcon();
    if (!marked || marked->GetItemIndex() != skillId) {
        return;
    }
    ListStepsOf(skillId);
    if (m_pInner && (m_pInner->IsMoving() || m_pInner->IsInFirstPosition())) {
        m_pInner->Transit();
    }
}

void CSkillsListsModule::MarkRememberedSkill() {
    if (!m_pSkillList || m_aiRemembered[0] == -1) {
        return;
    }
    m_pSkillList->SelectByIndex(m_aiRemembered[0]);
    const CItemIcon* marked = m_pSkillList->GetMarkedIcon();
    CDingsModuleBase* bar = g_pUI ? g_pUI->GetDingsModule() : nullptr;
    if (marked && marked->GetItemIndex() == m_aiRemembered[0] && bar) {
        bar->Refresh(m_aiRemembered[0]);
    }
}

void CSkillsListsModule::OnItemHit(CinWnd* window) {
    auto* icon = dynamic_cast<CItemIcon*>(window);
    if (!icon || !m_pStepList || icon->GetParent() != m_pStepList) {
        return;
    }
    const int32_t target = targetViewTarget();
    if (target == 0) {
        return;
    }
    if (g_pUI) {
        g_pUI->m_bAttackFade = true;
    }
    requestPendingStep(static_cast<int32_t>(icon->GetData()), target);
    g_SelectionColorFade.start = timeGetTime();
    if (icon->GetTag() == 0 && g_pBgMusic) {
        g_pBgMusic->RequestPlay(MUSIC_TYPE_BATTLE, kDefaultMusicFade);
    }
}

void CSkillsListsModule::Update() {
    if (!m_pStepList || !g_pPlayer) {
        return;
    }
    const uint32_t now = timeGetTime();
    for (int page = 0; page < m_pStepList->GetPageCount(); ++page) {
        const CItemGrid* grid = m_pStepList->GetPage(page);
        for (int cell = 0; grid && cell < grid->GetCellCount(); ++cell) {
            if (CItemIcon* icon = grid->GetCell(cell)) {
                ShowCoolDown(icon, now);
            }
        }
    }
}

// Not paid: dim, even during the cool-down. Else the progress from the last use to its end while it
// runs (the end compared without sign, so that the clock's wrap does not stop it), then ready.
void CSkillsListsModule::ShowCoolDown(CItemIcon* icon, uint32_t now) {
    const Model& player = *g_pPlayer;
    const auto stepId = static_cast<int32_t>(icon->GetData());
    const ActionInstance* instance = g_pPlayer->m_Steps.Find(stepId);
    if (!instance || instance->m_iStepId != stepId || !instance->m_pStep) {
        return;
    }
    const ActionStep& step = *instance->m_pStep;
    if (player.m_PhysicalFatigue.fCurrent - step.m_fPhysicalCost < 0.0f) {
        icon->SetAlpha(static_cast<float>(kDimmed >> 24) / 255.0f);
        return;
    }
    const double since = (worldTime(player) - instance->m_dLastUse) * kMillisecondsPerSecond;
    const double length = step.m_fCooldown * kMillisecondsPerSecond;
    // The game data's cool-down and the times may be any number: a step used longer ago than its
    // cool-down is ready (so is one of no number); the others are held within the clock's 32 bits (a
    // cool-down of more than 24 days runs as one of 24 days).
    if (since < length) {
        const uint32_t start = now - static_cast<uint32_t>(truncateToInt32(since));
        const uint32_t end = start + static_cast<uint32_t>(truncateToInt32(length));
        if (now < end) {
            icon->SetAlphaByProgress(now, start, end);
            return;
        }
    }
    icon->SetAlpha(static_cast<float>(kReady >> 24) / 255.0f);
}
