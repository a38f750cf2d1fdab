#pragma once
// CSkillsListsModule (module id 5): the skills lists of "ui\skillslists.ui", a sliding window at the
// right edge with two icon lists: the player's skills of the category the attack skills bar opened, and,
// in an inner sliding window below, the owned attack steps of the chosen skill, highest level first.
// Choosing a step arms the mouse cursor with it (a click on a creature then attacks it); a right press
// on a step icon while the target view holds a creature attacks it at once. Every frame while shown the
// step icons show their cool-down, and dim while the player cannot pay their fatigue.
//
// The chosen skill is kept twice: the selected skill id, which the bar's Update clears, and the
// remembered entry that the periodic refresh and the inventory mark again, which only closing the lists
// or another category forgets. The attack skills bar keeps the skill chosen when its category closed
// the lists and chooses it again when that category opens them next.
//
// The step list keeps its places while it shows one skill's steps: the refreshes fill it anew, and a
// step learned meanwhile joins after the others, so that a click lands on the step that was drawn under
// the pointer. Choosing the skill again, or opening the lists again, lists the steps highest first.

#include "ui/UIModuleBases.h"

#include <cstdint>
#include <vector>

class CItemIcon;
class CListView;
class CSlideWindow;

class CSkillsListsModule : public CSkillsListsModuleBase {
public:
    static constexpr int kModuleId = 5;
    enum Slot { kRootSlot, kSkillListSlot, kInnerSlot, kStepListSlot, kSlots };
    static constexpr D3DCOLOR kHighlightColor = 0xFF7CA070;
    static constexpr int kFadeDelay = 250;
    // The step icons' looks: cannot be paid, ready.
    static constexpr D3DCOLOR kDimmed = 0x33000000;
    static constexpr D3DCOLOR kReady = 0xFF000000;

    CSkillsListsModule();

    // The windows by their slots; the root hidden; the inner window slid once and hidden; both lists
    // with the highlight colour, a selection window, their page buttons' tooltips and the fade delay.
    void Bind(CinWnd* const* table) override;
    void OnPress(CinWnd*) override {}
    void OnClick(CinWnd*) override {}
    // Showing slides the root in; hiding slides the inner window and then the root out (only when the
    // module's visible flag changes). No skill is selected afterwards; hiding also forgets the remembered
    // skill.
    void Show(bool show) override;
    // An icon under the pointer: its description in the computer screen's tooltip line (true).
    bool OnValueChanged(CinWnd* window) override;
    // A skill: chosen, its steps listed, the cursor disarmed, the steps slid out. A step: the cursor
    // armed with it. A re-selection without a list does neither.
    void OnItemSelect(CinWnd* icon, CinWnd* list) override;
    // A step icon while the target view holds a creature: the step at it at once.
    void OnItemHit(CinWnd* icon) override;
    // The cool-down display of the step icons.
    void Update() override;

    CListView* GetList(int i) override;
    int GetRememberedEntry(int i) override;
    void SetRememberedEntry(int i, int entry) override;

    // The remembered skill marked again in the skill list (the inventory's refresh).
    void MarkRememberedSkill();
    // The lists opened again on the category they were closed on: the skill chosen then is marked and
    // chosen again, its steps listed (highest first) and slid out; the cursor keeps its step.
    void ChooseSkillAgain(int skillId);
    // Another category opens: the remembered skill is forgotten, and the places of its steps.
    void ForgetRememberedSkill();
    // The step ids in the places the step list shows them, when it shows the steps of that skill; else
    // null.
    const std::vector<int32_t>* GetShownSteps(int skillId) const;
    // The step list now shows these steps of that skill, in this order.
    void SetShownSteps(int skillId, std::vector<int32_t> steps);

    CSlideWindow* GetRoot() const { return m_pRoot; }
    CSlideWindow* GetInner() const { return m_pInner; }
    CListView* GetSkillList() const { return m_pSkillList; }
    CListView* GetStepList() const { return m_pStepList; }
    int GetSelectedSkill() const { return m_iSelectedSkill; }
    void SetSelectedSkill(int id) { m_iSelectedSkill = id; }

private:
    void PrepareList(CListView* list);
    void ChooseSkill(CItemIcon* icon);
    // The skill becomes the selected and remembered one and its steps are listed.
    void ListStepsOf(int skillId);
    void ShowCoolDown(CItemIcon* icon, uint32_t now);

    CSlideWindow* m_pRoot = nullptr;
    CListView* m_pSkillList = nullptr;
    CSlideWindow* m_pInner = nullptr;
    CListView* m_pStepList = nullptr;
    int m_iSelectedSkill = -1;
    // The item index each list marks again (-1 none); the step list's is the UI's business.
    int m_aiRemembered[2] = {-1, -1};
    // The skill whose steps the step list shows in their kept places (-1 none), and those places.
    int m_iShownStepsSkill = -1;
    std::vector<int32_t> m_ShownSteps;
};
