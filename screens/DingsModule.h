#pragma once
// CDingsModule (module id 3): the attack skills bar of "ui\dings.ui", a small HUD bar at the right edge
// with three category buttons. A button opens the skills lists with the player's skills of its category
// (button 1 the skills of category byte 0, the combat skills; 2 of 1; 3 of 2); the same button again
// closes them. The bar fills the lists: the skills of the open category, and the owned steps of a skill
// once one is chosen. The hot keys "SkillList 1" to "SkillList 3" click the buttons.

#include "ui/UIModuleBases.h"

class CButton;
class CSkillsListsModule;

class CDingsModule : public CDingsModuleBase {
public:
    static constexpr int kModuleId = 3;
    enum Slot { kRootSlot, kFirstButtonSlot, kSlots = kFirstButtonSlot + 3 };
    static constexpr int kCategories = 3;

    CDingsModule();

    // The root and the three buttons by their slots; the first button's tooltip "Attack Skills".
    void Bind(CinWnd* const* table) override;
    void OnPress(CinWnd*) override {}
    // A category button opens its category, or closes the lists when it is the open one; the category
    // they were closed on opens with the skill that was chosen then.
    void OnClick(CinWnd* window) override;
    // The root shown or hidden at once. Hiding (the game screens go off) closes the open category and
    // keeps it; showing updates and opens the kept category again, with the skill chosen in it then.
    void Show(bool show) override;
    // The kept category and the skill chosen in it forgotten: the first press of a button opens its
    // category, no skill chosen.
    void ForgetLists() override;
    // The skills of the open category again (none open: no refill), no skill chosen and no steps.
    void Update() override;
    CinWnd* GetListButton(int i) override;
    // The step list filled with the owned steps of the player's skill of that id.
    void Refresh(int skillId) override;

    // The inventory's Update calls this: the bar's Update, then the skills lists mark their remembered
    // skill again (which fills its steps).
    void UpdateKeepingSkill();

    void SetSkillsListsModule(CSkillsListsModule* lists) { m_pLists = lists; }
    CSkillsListsModule* GetSkillsListsModule() const { return m_pLists; }
    // 0 none, 1 to 3.
    int GetOpenCategory() const { return m_iOpenCategory; }

private:
    void Toggle(int category);
    // The lists hidden and the steps cleared; the open category and its chosen skill kept as the closed
    // ones.
    void Close();
    void ForgetClosedSkill();
    void FillSkills(int category);

    CButton* m_apButtons[kCategories] = {};
    int m_iOpenCategory = 0;
    // The category the lists were last closed on (0 none) and the skill chosen in it then (-1 none).
    int m_iClosedCategory = 0;
    int m_iClosedSkill = -1;
    // The category the lists showed when the bar was hidden (0 none), opened again when it is shown.
    int m_iHiddenCategory = 0;
    CSkillsListsModule* m_pLists = nullptr;
};
